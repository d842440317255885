// The game in a desktop window: the emulated screen, the keyboard and the speaker's sound.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosts/sdl/window_settings.h"
#include "machine/machine.h"
#include "machine/speaker.h"

namespace hosts::sdl {

// One window with its sound device. Closing the window, Ctrl+Q, or an interrupt from the terminal
// ends the program: the game then runs to its end without waiting. Alt+Enter and F11 switch
// fullscreen, F12 saves a screenshot in the screenshot folder, Ctrl+M switches the sound off and on,
// each with a short note over the picture; F1 shows these keys. While a line is typed the cursor
// blinks in its cell. Notes, keys and cursor are drawn over the picture, never into the screen.
class WindowHost final : public machine::SoundDevice {
public:
    // None when no window can be opened, with the reason in `error`. A missing sound device is
    // not an error: one warning goes to standard error and the game runs silently.
    static std::unique_ptr<WindowHost> open(const WindowSettings& settings, std::string& error);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Runs the game on the machine, from where it waits, until it waits for nothing more, in the
    // window's one loop: the window's events, its keys handed to the machine when it waits for
    // one, the time let pass that it waits for, and its screen shown.
    void loop(machine::Machine& machine);
    // What is run is a replay: while it plays, Space pauses and resumes it and + and - make it
    // faster or slower (×1/2 to ×8), each told in a note; the keyboard plays on once it has run out.
    void showReplay();
    // A note from the game over the picture: for the usual short while, or `held` until the next
    // note replaces it (a state the player must keep in view, such as an opponent awaited).
    void showNote(std::string text, bool held);
    // Keeps the screen in view until a key is pressed or the window is closed.
    void holdUntilKey(const machine::Screen& screen);
    void makeRoom(machine::SoundQueue& queue) override;

    // The sound device plays this queue from now on, until stopSound; the queue must outlive that.
    void startSound(machine::SoundQueue& queue);
    void stopSound();

    // True once an F12 picture could not be written; the run then ends with a non-zero status.
    bool pictureFailed() const;

    // The settings as the player has left the window: the scale the windowed size comes nearest
    // (the opening scale while the window keeps its opening size), fullscreen and the sound.
    WindowSettings currentSettings() const;

private:
    struct Impl;
    explicit WindowHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace hosts::sdl
