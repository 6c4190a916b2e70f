// A minimal VST2 host, run once per process by EditorThroughBinaryTests: it opens the editor,
// clicks the logo for the about box, then ends the plug-in in the order its argument names
// while that dialog is open. A crash shows in its exit status.
#include "RawVstPlugin.h"
#include "XHostWindow.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

using namespace casmira::test;

namespace
{
enum Outcome
{
    endedCleanly = 0,
    badArguments = 2,
    noDialog = 3,
    dialogOutlivedThePlugIn = 4,
    dialogClosedWithTheEditor = 5,
    cannotStart = 6
};

const char* const aboutBoxTitle = "About Casmira";

void pause (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <plug-in binary> <order>\n";
        return badArguments;
    }

    const std::string order = argv[2];
    const bool editorFirst = order != "instance-library";

    if (order != "editor-wait-instance-library" && order != "editor-instance-library"
        && order != "editor-instance-wait-library" && order != "instance-library")
        return badArguments;

    setenv ("LC_ALL", "C", 1); // the English about box, whatever the caller's language

    HostWindow host;

    if (host.display == nullptr)
        return cannotStart;

    std::string error;
    auto plugin = RawVstPlugin::load (argv[1], error);

    if (plugin == nullptr)
    {
        std::cerr << error << "\n";
        return cannotStart;
    }

    plugin->dispatch (Vst2::effOpen);

    if (plugin->dispatch (Vst2::effEditOpen, 0, 0, host.handle()) != 1)
        return cannotStart;

    // The click counts only once the editor's window is there to take it. The editor then runs
    // a while first, as it does before any user clicks: ending the plug-in right after it has
    // opened is another case than this one.
    if (! plugin->idleEditorUntil ([&host] { return host.holdsAWindowOnScreen(); }))
        return cannotStart;

    plugin->idleEditorFor (300);

    FakePointer pointer { host.display, host.window };
    pointer.moveTo (167, 35);
    pointer.press();
    pointer.release();

    if (! plugin->idleEditorUntil ([&host] { return host.anyWindowTitled (aboutBoxTitle); }))
        return noDialog;

    if (editorFirst)
    {
        plugin->dispatch (Vst2::effEditClose);

        if (order == "editor-wait-instance-library")
        {
            pause (1000);

            if (! host.anyWindowTitled (aboutBoxTitle))
                return dialogClosedWithTheEditor;
        }
    }

    plugin->closeInstance();

    if (host.anyWindowTitled (aboutBoxTitle))
        return dialogOutlivedThePlugIn;

    if (order == "editor-instance-wait-library")
        pause (1000);

    plugin.reset();

    if (order != "editor-instance-library")
        pause (500);

    return endedCleanly;
}
