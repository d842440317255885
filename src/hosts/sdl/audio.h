// The sound device: plays the speaker's queue from SDL's audio thread.
#pragma once

#include <SDL.h>

#include <atomic>

#include "machine/speaker.h"
#include "machine/square_wave.h"

namespace hosts::sdl {

class Audio {
public:
    // Opens the device; without one, one warning goes to standard error and the game runs silently.
    explicit Audio(bool muted);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The device plays this queue from now on, until stop; the queue must outlive that.
    void start(machine::SoundQueue& queue);
    void stop();
    // Waits while the queue is full and being played; empties it when nothing plays it, or when
    // the program is about to end (`ending`, or the window closed meanwhile), so the game never
    // waits for sound that will not be heard.
    void makeRoom(machine::SoundQueue& queue, bool ending);

    // Returns whether the sound is now off.
    bool toggleMute();
    bool muted() const { return muted_.load(); }

private:
    static void SDLCALL fill(void* user, Uint8* stream, int length);

    // The callback touches only `wave_`, `queue_` and `muted_`.
    SDL_AudioDeviceID device_ = 0;
    machine::SquareWave wave_;
    std::atomic<machine::SoundQueue*> queue_{nullptr};
    std::atomic<bool> muted_{false};
};

}  // namespace hosts::sdl
