// The SDL2 display: the desktop shown in a real window on X11 or Wayland.
// One thread of its own owns every SDL call: it turns SDL's keyboard,
// mouse and window events into PM input, presents the desktop image when
// it changed, and keeps the desktop clipboard's text.
#include "os2/display/EndSignals.h"
#include "os2/internal/Display.h"
#include "os2/internal/PmInput.h"
#include "os2/pmwin.h"
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os2 {

namespace {

USHORT VirtualKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_BACKSPACE: return VK_BACKSPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_NEWLINE;
    case SDLK_KP_ENTER: return VK_ENTER;
    case SDLK_ESCAPE: return VK_ESC;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CTRL;
    case SDLK_LALT: return VK_ALT;
    case SDLK_RALT: return VK_ALTGRAF;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPSLOCK;
    case SDLK_PAGEUP: return VK_PAGEUP;
    case SDLK_PAGEDOWN: return VK_PAGEDOWN;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_PRINTSCRN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_SCROLLLOCK: return VK_SCRLLOCK;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SPACE: return VK_SPACE;
    default:
        if (k >= SDLK_F1 && k <= SDLK_F12) return USHORT(VK_F1 + (k - SDLK_F1));
        return 0;
    }
}

SDL_SystemCursor CursorFor(long sptr) {
    switch (sptr) {
    case SPTR_TEXT: return SDL_SYSTEM_CURSOR_IBEAM;
    case SPTR_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case SPTR_SIZE: case SPTR_MOVE: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SPTR_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SPTR_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SPTR_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SPTR_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SPTR_ILLEGAL: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlDisplay : public Display {
public:
    SdlDisplay(int w, int h) : desktop_(w, h) {}
    ~SdlDisplay() override {
        stop_ = true;
        Poke();
        if (thread_.joinable()) thread_.join();
    }

    // Starts the SDL thread; false when no window can be opened.
    bool Start() {
        std::unique_lock lock(startMutex_);
        thread_ = std::thread([this] { Run(); });
        startCv_.wait(lock, [this] { return startState_ != 0; });
        if (startState_ < 0) {
            thread_.join();
            return false;
        }
        return true;
    }

    std::string StartError() {
        std::lock_guard lock(startMutex_);
        return startError_;
    }

    const char* Name() const override { return "sdl"; }
    Surface& Desktop() override { return desktop_; }
    void MarkDirty(const RECTL&) override {
        if (!dirty_.exchange(true)) Poke();
    }
    bool HasDesktopClipboard() const override { return true; }
    std::optional<std::string> DesktopClipboardText() override {
        std::lock_guard lock(clipMutex_);
        return clipText_;
    }
    void SetDesktopClipboardText(const std::string& text) override {
        {
            std::lock_guard lock(clipMutex_);
            clipText_ = text;
            clipPending_ = text;
        }
        Poke();
    }
    void SetPointerShape(long sptr) override {
        pointer_ = sptr;
        Poke();
    }
    void SetTitle(const std::string& title) override {
        {
            std::lock_guard lock(clipMutex_);
            title_ = title;
        }
        Poke();
    }
    void Beep() override {}

private:
    void Poke() {
        if (!eventType_) return;
        SDL_Event e{};
        e.type = eventType_;
        SDL_PushEvent(&e);  // thread-safe: wakes the SDL thread
    }

    void Run() {
        // The end signals are ours (EndSignals.h), and only the desktop
        // window's close button asks to close: no quit when it goes.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (ok && !std::getenv("SDL_VIDEODRIVER")) {
            // Without a reachable window system SDL falls back to drivers
            // that show nothing; only a driver asked for by name may do that.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
                SDL_SetError("no window system answers on DISPLAY=%s", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
                ok = false;
            }
        }
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        bool direct = false;  // the desktop goes straight into the window's own surface
        if (ok) {
            // On X11 the desktop image is put into the window as it is (shared
            // memory), without an OpenGL texture in between: no GL stack is
            // loaded, no second copy of the image is kept, and a change is on
            // the screen sooner. Elsewhere, or when set otherwise, a renderer.
            const char* driver = SDL_GetCurrentVideoDriver();
            const bool x11 = driver && std::string(driver) == "x11";
            if (x11 && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            window = SDL_CreateWindow("Tarnwell/2 desktop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop_.width,
                                      desktop_.height, SDL_WINDOW_RESIZABLE);
            direct = window && x11 && SDL_GetWindowSurface(window) != nullptr;
            if (!direct) {
                renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
                texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                       desktop_.width, desktop_.height)
                                   : nullptr;
            }
            ok = direct || texture != nullptr;
        }
        if (ok) {
            eventType_ = SDL_RegisterEvents(1);
            SDL_DisplayMode mode;
            // Room for the largest desktop up front, so that a resize never moves the pixels.
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
                desktop_.pixels.reserve(size_t(std::max(mode.w, desktop_.width)) * std::max(mode.h, desktop_.height));
            if (char* t = SDL_GetClipboardText()) {
                std::lock_guard lock(clipMutex_);
                if (*t) clipText_ = t;
                SDL_free(t);
            }
            SDL_StartTextInput();
        }
        {
            std::lock_guard lock(startMutex_);
            startState_ = ok ? 1 : -1;
            if (!ok) startError_ = SDL_GetError();
        }
        startCv_.notify_all();
        if (!ok) {
            if (texture) SDL_DestroyTexture(texture);
            if (renderer) SDL_DestroyRenderer(renderer);
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }
        long shownPointer = -1;
        SDL_Cursor* cursor = nullptr;
        std::string shownTitle;
        CatchEndSignals();
        while (!stop_) {
            ServeEndSignals();
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 50)) {
                do Handle(e, &texture, renderer);
                while (SDL_PollEvent(&e));
            }
            {
                std::optional<std::string> pending;
                std::string title;
                {
                    std::lock_guard lock(clipMutex_);
                    pending.swap(clipPending_);
                    title = title_;
                }
                if (pending) SDL_SetClipboardText(pending->c_str());
                if (!title.empty() && title != shownTitle) { SDL_SetWindowTitle(window, title.c_str()); shownTitle = title; }
            }
            long want = pointer_;
            if (want != shownPointer) {
                if (cursor) SDL_FreeCursor(cursor);
                cursor = SDL_CreateSystemCursor(CursorFor(want));
                SDL_SetCursor(cursor);
                shownPointer = want;
            }
            if (dirty_.exchange(false)) {
                if (direct) PresentDirect(window);
                else if (texture) {
                    if (desktop_.width > 0 && desktop_.height > 0) {
                        std::lock_guard pixels(DesktopPixelsLock());
                        SDL_UpdateTexture(texture, nullptr, desktop_.pixels.data(), desktop_.width * 4);
                    }
                    SDL_RenderClear(renderer);
                    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                    SDL_RenderPresent(renderer);
                }
            }
        }
        RestoreEndSignals();
        if (cursor) SDL_FreeCursor(cursor);
        SDL_StopTextInput();
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        // The video subsystem stays up: quitting it unloads the X libraries
        // it opened, and what they keep to the end could then not even be
        // named. The process is ending when the display goes.
    }

    // The desktop into the window's surface (which follows the window's
    // size), converted to its pixel format.
    void PresentDirect(SDL_Window* window) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        const int w = std::min(surface->w, desktop_.width), h = std::min(surface->h, desktop_.height);
        if (w > 0 && h > 0) {
            std::lock_guard pixels(DesktopPixelsLock());
            if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, desktop_.pixels.data(), desktop_.width * 4,
                              surface->format->format, surface->pixels, surface->pitch);
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        }
        SDL_UpdateWindowSurface(window);
    }

    void Handle(const SDL_Event& e, SDL_Texture** texture, SDL_Renderer* renderer) {
        switch (e.type) {
        case SDL_QUIT: pm::InjectQuit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) pm::InjectClose();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = e.window.data1, h = e.window.data2;
                if (w > 0 && h > 0 && (w != desktop_.width || h != desktop_.height)) {
                    pm::DesktopResized(w, h);
                    if (renderer) {
                        SDL_DestroyTexture(*texture);
                        *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
                    }
                }
            }
            dirty_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            UCHAR scan = UCHAR(e.key.keysym.scancode);
            USHORT vk = VirtualKey(k);
            bool withMods = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
            if (vk == VK_SPACE && !withMods) break;  // comes as text input
            if (vk) { pm::InjectKey(vk, vk == VK_SPACE ? ' ' : 0, scan, down); break; }
            // Characters with Ctrl or Alt give no text input: send the key itself.
            if (withMods && k > 0 && k < 0x7f) pm::InjectKey(0, USHORT(k), scan, down);
            break;
        }
        case SDL_TEXTINPUT: {
            if (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) break;
            std::u32string text;
            const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
            while (*s) {
                char32_t u = *s;
                int n = u < 0x80 ? 1 : (u >> 5) == 6 ? 2 : (u >> 4) == 14 ? 3 : 4;
                u = n == 1 ? u : n == 2 ? (u & 0x1F) : n == 3 ? (u & 0x0F) : (u & 0x07);
                for (int i = 1; i < n && s[i]; ++i) u = (u << 6) | (s[i] & 0x3F);
                text += u;
                for (int i = 0; i < n && *s; ++i) ++s;
            }
            pm::InjectText(text);
            break;
        }
        case SDL_MOUSEMOTION: pm::InjectMouseMove(e.motion.x, desktop_.height - 1 - e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : e.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
            if (!b) break;
            pm::InjectMouseMove(e.button.x, desktop_.height - 1 - e.button.y);
            pm::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_DROPBEGIN: dropped_.clear(); break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                dropped_.emplace_back(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE: DeliverDrop(e.drop.windowID); break;
        case SDL_CLIPBOARDUPDATE:
            if (char* t = SDL_GetClipboardText()) {
                std::lock_guard lock(clipMutex_);
                clipText_ = std::string(t);
                SDL_free(t);
            }
            break;
        default: break;
        }
    }

    // The drop lands where the pointer is; during a desktop drag the window
    // sees no motion events, so the position is read from the desktop.
    void DeliverDrop(Uint32 windowId) {
        if (dropped_.empty()) return;
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int gx, gy, wx, wy;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(w, &wx, &wy);
            pm::InjectMouseMove(gx - wx, desktop_.height - 1 - (gy - wy));
        }
        pm::InjectFileDrop(dropped_);
        dropped_.clear();
    }

    std::vector<std::string> dropped_;  // display thread only: files of the drop in progress
    Surface desktop_;
    std::thread thread_;
    std::atomic<bool> stop_{false};   // written by the destructor
    std::atomic<bool> dirty_{true};   // written by painting threads, read by the SDL thread
    std::atomic<long> pointer_{SPTR_ARROW};
    std::atomic<Uint32> eventType_{0};  // written once by the SDL thread before start completes
    std::mutex startMutex_;
    std::condition_variable startCv_;
    int startState_ = 0;  // startMutex_
    std::string startError_;  // SDL's reason when the window could not be made
    std::mutex clipMutex_;
    std::optional<std::string> clipText_;     // clipMutex_
    std::optional<std::string> clipPending_;  // clipMutex_
    std::string title_;                       // clipMutex_
};

}  // namespace

std::unique_ptr<Display> MakeSdlDisplay(int width, int height) {
    auto d = std::make_unique<SdlDisplay>(width, height);
    if (!d->Start()) {
        // The caller falls back to a desktop in memory: a user waiting for a
        // window must learn why none comes.
        std::fprintf(stderr, "the desktop window could not be opened (%s): running headless, without a window\n",
                     d->StartError().c_str());
        return nullptr;
    }
    return d;
}

}  // namespace os2
