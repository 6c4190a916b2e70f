#pragma once

// A plain X window standing in for a host's plug-in window, and a pointer driven through the X
// server as a user's would be: for tests that talk to the built binary with no framework around.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace casmira::test
{

/** While it lives, X errors on this connection are ignored rather than ending the process, as
    Xlib's default handler would: windows of the plug-in and of other programs may go away at
    any moment while a test looks at them, and a call on a vanished window simply fails.
*/
class XErrorsIgnored
{
public:
    explicit XErrorsIgnored (Display* d) : display (d)
    {
        XSync (display, False);
        previous = XSetErrorHandler (ignore);
    }

    ~XErrorsIgnored()
    {
        // Errors arrive with the replies: all of them are in before the old handler is back.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

private:
    static int ignore (Display*, XErrorEvent*) { return 0; }

    Display* display;
    XErrorHandler previous = nullptr;

    XErrorsIgnored (const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator= (const XErrorsIgnored&) = delete;
};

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

    /** True once a window inside this one, the plug-in's, is on screen and so takes the pointer. */
    bool holdsAWindowOnScreen() const
    {
        const XErrorsIgnored vanishingWindows (display);

        for (const auto child : childrenOf (window))
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, child, &attributes) != 0 && attributes.map_state == IsViewable)
                return true;
        }

        return false;
    }

    /** How bright each pixel of a column of this window is on screen, top down, as the
        brightest of its red, green and blue (0 to 255); empty while no window inside this one
        is on screen, since only then is there anything to read.
    */
    std::vector<int> brightnessDown (int x, int top, int height) const
    {
        std::vector<int> column;
        const XErrorsIgnored vanishingWindows (display);

        if (! holdsAWindowOnScreen())
            return column;

        XImage* image = XGetImage (display, window, x, top, 1, (unsigned int) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return column;

        const auto channel = [] (unsigned long pixel, unsigned long mask) {
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                pixel >>= 1;
            }

            return (int) (pixel & mask);
        };

        for (int y = 0; y < height; ++y)
        {
            const auto pixel = XGetPixel (image, 0, y);
            column.push_back (std::max ({ channel (pixel, image->red_mask), channel (pixel, image->green_mask), channel (pixel, image->blue_mask) }));
        }

        XDestroyImage (image);
        return column;
    }

    /** True while some window on the screen carries this title. */
    bool anyWindowTitled (const std::string& title) const
    {
        const XErrorsIgnored vanishingWindows (display);
        return hasTitledWindowBelow (DefaultRootWindow (display), title);
    }

    Display* display = nullptr;
    Window window {};

private:
    std::vector<Window> childrenOf (Window parent) const
    {
        Window root {}, parentOfParent {};
        Window* children = nullptr;
        unsigned int numChildren = 0;
        std::vector<Window> found;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren) != 0)
            found.assign (children, children + numChildren);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    bool hasTitledWindowBelow (Window parent, const std::string& title) const
    {
        for (const auto child : childrenOf (parent))
        {
            // The title's bytes, whatever encoding the window declares: ASCII reads the same in all.
            XTextProperty name {};
            bool found = false;

            if (XGetWMName (display, child, &name) != 0 && name.value != nullptr)
            {
                found = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
                XFree (name.value);
            }

            if (found || hasTitledWindowBelow (child, title))
                return true;
        }

        return false;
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
