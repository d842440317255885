// The sound device: plays the speaker's queue from SDL's audio thread.
#include "hosts/sdl/audio.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>

#include "hosts/sdl/quiet_stderr.h"

namespace hosts::sdl {
namespace {

constexpr Uint16 kBufferSamples = 512;    // about 11 ms at 48000 Hz
constexpr int kRoomWaitMilliseconds = 2;  // how long a full queue waits between looks

void drain(machine::SoundQueue& entries) {
    machine::SoundEntry dropped;
    while (entries.tryPop(dropped)) {
    }
}

}  // namespace

Audio::Audio(bool muted) : wave_(machine::kSampleRate), muted_(muted) {
    const auto warn = [] {
        std::cerr << "shellduel: no sound device (" << SDL_GetError() << "); playing without sound\n";
    };
    std::optional<QuietStandardError> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        warn();
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = machine::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &Audio::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the wave keeps its rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    quiet.reset();
    if (device_ == 0) {
        warn();
    }
}

Audio::~Audio() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
}

// The audio thread: renders the queue, nothing else. No locks of ours, no allocation.
void SDLCALL Audio::fill(void* user, Uint8* stream, int length) {
    Audio& audio = *static_cast<Audio*>(user);
    const std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(std::int16_t));
    machine::SoundQueue* const entries = audio.queue_.load(std::memory_order_acquire);
    if (entries == nullptr) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    // Muted sound is rendered all the same and thrown away, so the music keeps its time.
    audio.wave_.render(*entries, out);
    if (audio.muted_.load(std::memory_order_relaxed)) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
    }
}

void Audio::start(machine::SoundQueue& queue) {
    queue_.store(&queue, std::memory_order_release);
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 0);
    }
}

void Audio::stop() {
    if (device_ != 0) {
        SDL_LockAudioDevice(device_);
        queue_.store(nullptr, std::memory_order_release);
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 1);
    } else {
        queue_.store(nullptr, std::memory_order_release);
    }
}

void Audio::makeRoom(machine::SoundQueue& queue, bool ending) {
    const bool playing =
        device_ != 0 && queue_.load() == &queue && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
    if (!playing) {
        // Nothing plays this queue: it is emptied so the game never waits for it.
        drain(queue);
        return;
    }
    while (queue.full()) {
        if (!ending) {
            SDL_PumpEvents();
            ending = SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
        }
        if (ending) {
            // The program ends: the rest of the music is dropped, with the callback held off.
            SDL_LockAudioDevice(device_);
            drain(queue);
            SDL_UnlockAudioDevice(device_);
            return;
        }
        SDL_Delay(kRoomWaitMilliseconds);
    }
}

bool Audio::toggleMute() {
    const bool nowMuted = !muted_.load();
    muted_.store(nowMuted);
    return nowMuted;
}

}  // namespace hosts::sdl
