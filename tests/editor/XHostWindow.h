#pragma once

// A plain X window standing in for a host's plug-in window, and a pointer driven through the X
// server as a user's would be: for tests that talk to the built binary with no framework around.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>

namespace casmira::test
{

/** A plain top-level X window for the plug-in to put its editor in. */
struct HostWindow
{
    HostWindow()
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 256, 480, 0, 0, 0);
        XMapRaised (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    void* handle() const { return reinterpret_cast<void*> ((uintptr_t) window); }

    /** True while some window on the screen carries this title. */
    bool anyWindowTitled (const std::string& title) const
    {
        XSync (display, False);
        return hasTitledWindowBelow (DefaultRootWindow (display), title);
    }

    Display* display = nullptr;
    Window window {};

private:
    bool hasTitledWindowBelow (Window parent, const std::string& title) const
    {
        Window root {}, parentOfParent {};
        Window* children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren) == 0)
            return false;

        bool found = false;

        for (unsigned int i = 0; i < numChildren && ! found; ++i)
        {
            // The title's bytes, whatever encoding the window declares: ASCII reads the same in all.
            XTextProperty name {};

            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                found = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
                XFree (name.value);
            }

            found = found || hasTitledWindowBelow (children[i], title);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }
};

/** A real pointer on the host's window, through the X server, as a user's would be. */
struct FakePointer
{
    Display* display;
    Window window;

    void moveTo (int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child {};
        XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XFlush (display);
    }

    void press()
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
    }
    void release()
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }
};

} // namespace casmira::test
