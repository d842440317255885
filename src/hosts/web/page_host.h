// The game in a web page: the emulated screen on a canvas, the page's keys and Web Audio sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/pace/replay_pace.h"
#include "machine/machine.h"
#include "machine/speaker.h"
#include "machine/square_wave.h"

namespace hosts::web {

// The page the game runs in. The browser's frames step the game, which hands the page's only
// thread back at every wait, so the page stays responsive however long the game waits. The
// speaker's notes are rendered here, note by note as they are queued, with the same square wave as the
// window's; the page's audio worklet plays the samples on its own thread, so music already queued plays on
// while the game is busy.
class PageHost final : public machine::SoundDevice {
public:
    // The page's keys are taken from now on; sound starts muted when `mute`.
    explicit PageHost(bool mute);
    ~PageHost() override;
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Starts the game on the machine from where it waits, a step at every frame of the browser,
    // until it waits for nothing more; then calls `ended`. Returns at once: the browser's frames
    // go on with it. The machine must outlive that.
    void start(machine::Machine& machine, std::function<void()> ended);
    void makeRoom(machine::SoundQueue& queue) override;
    // One step as at a frame of the browser, between them, while the game runs.
    void step();

    // A replay is watched from now on: the page's keys are its controls, and its note says how it goes.
    void showReplay();

    // The speaker's queue is played from now on, until stopSound; it must outlive that.
    void startSound(machine::SoundQueue& queue);
    void stopSound();

    // The program is over: the final screen is shown and the page says so.
    void finish(const machine::Screen& screen);

private:
    void show(const machine::Screen& screen);
    void showIfChanged(const machine::Screen& screen);
    // The typing cursor over the picture, blinking where the next character goes while a line is typed.
    void showCursor(const machine::Screen& screen);
    // Space, + and - typed while a replay is watched pause it and change its speed; other keys are dropped.
    void replayControls();
    // Renders what the speaker has queued, as far as the page's sound buffer has room.
    void pumpSound();

    std::vector<std::uint32_t> frame_;  // the screen as 0xFFRRGGBB
    std::vector<std::uint8_t> rgba_;    // the same as the canvas takes it
    std::uint64_t shownVersion_ = 0;
    bool shownOnce_ = false;
    machine::SoundQueue* queue_ = nullptr;
    machine::SquareWave wave_{machine::kSampleRate};
    std::vector<std::int16_t> samples_;
    bool frame();

    machine::Machine* machine_ = nullptr;
    std::function<void()> ended_;
    bool timing_ = false;    // a time wait is under way
    double timeLeft_ = 0.0;  // how much of it is still to pass, in the game's milliseconds
    double lastLook_ = 0.0;  // when it was last looked at, in the page's milliseconds
    pace::ReplayPace replay_;
    int stepsUnshown_ = 0;  // animation steps run since the picture was last shown
    int holdPictures_ = 0;  // browser frames the last step is still shown for, slower than played
};

}  // namespace hosts::web
