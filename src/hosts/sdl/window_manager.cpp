// Whether the desktop has a window manager that takes a request for fullscreen.
#include "hosts/sdl/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <span>

namespace hosts::sdl {
namespace {

// The values of a property of the root window, as X hands them out; empty when it has none.
class RootProperty {
public:
    RootProperty(Display* display, const char* name, Atom type) {
        const Atom property = XInternAtom(display, name, True);
        if (property == None) {
            return;
        }
        Atom actualType = None;
        int format = 0;
        unsigned long after = 0;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, kLongest, False, type,
                               &actualType, &format, &count_, &after, &data_) != Success ||
            actualType != type || format != 32) {
            count_ = 0;
        }
    }
    ~RootProperty() {
        if (data_ != nullptr) {
            XFree(data_);
        }
    }
    RootProperty(const RootProperty&) = delete;
    RootProperty& operator=(const RootProperty&) = delete;

    // Format 32 comes as an array of longs, whatever their size.
    std::span<const unsigned long> values() const {
        return {reinterpret_cast<const unsigned long*>(data_), count_};
    }

private:
    static constexpr long kLongest = 1024;  // in 32-bit units: more atoms than any manager names
    unsigned char* data_ = nullptr;
    unsigned long count_ = 0;
};

}  // namespace

bool windowManagerTakesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* const display = info.info.x11.display;
    // A manager that follows the desktop's conventions names its own window on the root window,
    // and lists the fullscreen state among those it supports.
    const RootProperty check(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.values().empty()) {
        return false;
    }
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    const RootProperty supported(display, "_NET_SUPPORTED", XA_ATOM);
    return fullscreen != None && std::ranges::any_of(supported.values(), [fullscreen](unsigned long atom) {
               return atom == fullscreen;
           });
}

}  // namespace hosts::sdl
