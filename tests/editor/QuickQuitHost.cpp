// A host that quits the moment it is done with the plug-in, as a user's "close the project, quit"
// does: it opens the editor, closes it a moment later, closes the instance, unloads the binary
// and returns from main, whatever the editor's update check is doing. A crash shows in its exit
// status.
#include "RawVstPlugin.h"
#include "XHostWindow.h"

#include <cstdlib>
#include <iostream>

using namespace casmira::test;

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <plug-in binary> <milliseconds the editor stays open>\n";
        return 2;
    }

    HostWindow host;

    if (host.display == nullptr)
        return 6;

    std::string error;
    auto plugin = RawVstPlugin::load (argv[1], error);

    if (plugin == nullptr)
    {
        std::cerr << error << "\n";
        return 6;
    }

    plugin->dispatch (Vst2::effOpen);

    if (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()) != 1)
        return 6;

    plugin->idleEditorFor (std::atoi (argv[2]));
    plugin->dispatch (Vst2::effEditClose);
    plugin.reset(); // effClose, then dlclose

    return 0;
}
