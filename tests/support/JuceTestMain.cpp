// Entry point of the tests that run the plug-in's code in-process: the framework is set up once,
// as a host would have it, for the whole run.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
/** Hosts keep X errors from ending the process, and so does the framework in an application
        of its own; Xlib's default handler exits instead. Tests that share one X server (and its
        window manager, whose frame windows come and go) need the host's tolerance: a request
        on a window that has just been destroyed elsewhere is no failure of ours.
    */
void tolerateXErrorsLikeAHost()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    tolerateXErrorsLikeAHost();
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
