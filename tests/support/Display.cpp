#include "support/TestSupport.h"

#include <X11/Xlib.h>

namespace Kelvra::Testing
{
void prepareDisplayForWindows()
{
    static bool prepared = false;

    if (prepared)
        return;

    prepared = true;

    // JUCE looks these up without creating them and sets window properties with what it found;
    // on a bare X server (Xvfb without a window manager) an atom nobody made yet is None, and
    // setting a property named None is an X error that ends the process.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    // Kept open: an X server that loses its last client resets and forgets every atom.
    XSync (display, False);
}
} // namespace Kelvra::Testing
