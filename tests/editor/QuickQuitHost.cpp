// A host that quits the moment it is done with the plug-in, as a user's "close the project, quit"
// does: it opens the editor and gives it idle time until its standard input closes, then closes
// the editor, closes the instance, unloads the binary and returns from main at once, whatever
// the editor's update check is doing. A crash shows in its exit status.
#include "RawVstPlugin.h"
#include "XHostWindow.h"

#include <poll.h>
#include <unistd.h>

#include <iostream>

using namespace casmira::test;

namespace
{
bool inputHasClosed()
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    char ignored;

    return ::poll (&input, 1, 0) != 0 && ::read (STDIN_FILENO, &ignored, 1) <= 0;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <plug-in binary>\n";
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

    while (! inputHasClosed())
        plugin->idleEditorFor (5);

    plugin->dispatch (Vst2::effEditClose);
    plugin.reset(); // effClose, then dlclose

    return 0;
}
