// The music macro player: settings commands, notes and pauses queued on the speaker.
#include "effects/music.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "effects/macro_text.h"

namespace effects {

namespace {

constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 6;
constexpr int kSlowestTempo = 32;
constexpr int kFastestTempo = 255;
constexpr int kLongestLength = 1;  // a whole note
constexpr int kShortestLength = 64;
constexpr float kConcertA = 440.0F;  // A of octave 3
constexpr int kConcertOctave = 3;

// Semitones from A within the same octave, for the note letters A to G.
std::optional<int> semitonesFromA(char letter) {
    switch (letter) {
        case 'C':
            return -9;
        case 'D':
            return -7;
        case 'E':
            return -5;
        case 'F':
            return -4;
        case 'G':
            return -2;
        case 'A':
            return 0;
        case 'B':
            return 2;
        default:
            return std::nullopt;
    }
}

// 2^(j/12) for j = 0..11, each the nearest float: the steps of the equal-tempered octave.
constexpr std::array<float, 12> kSemitoneRatios = {1.0F,        1.05946314F, 1.12246203F, 1.18920708F,
                                                   1.25992107F, 1.33483982F, 1.41421354F, 1.49830711F,
                                                   1.58740103F, 1.68179286F, 1.78179741F, 1.8877486F};

// A's pitch times 2^(n/12) for n semitones from it: the ratio of n's step within its octave,
// scaled by whole octaves exactly, so the pitch is the same on every machine.
float noteFrequency(int semitones, int octave) {
    const int fromConcertA = semitones + 12 * (octave - kConcertOctave);
    const int octaves = (fromConcertA >= 0 ? fromConcertA : fromConcertA - 11) / 12;
    const int step = fromConcertA - 12 * octaves;
    return kConcertA * std::ldexp(kSemitoneRatios[static_cast<std::size_t>(step)], octaves);
}

// A note or pause of 1/n of a whole note; a whole note is four quarter notes at `tempo` a minute.
double lengthSeconds(float tempo, int n) {
    return 240.0 / (static_cast<double>(tempo) * n);
}

double soundingPart(Articulation articulation) {
    switch (articulation) {
        case Articulation::staccato:
            return 3.0 / 4.0;
        case Articulation::legato:
            return 1.0;
        case Articulation::normal:
            break;
    }
    return 7.0 / 8.0;
}

void queueNote(machine::Speaker& speaker, const MusicState& music, int semitones, int length) {
    const double seconds = lengthSeconds(music.tempo, length);
    const double sounding = seconds * soundingPart(music.articulation);
    speaker.queue({noteFrequency(semitones, music.octave), sounding, seconds - sounding});
}

void queuePause(machine::Speaker& speaker, const MusicState& music, int length) {
    speaker.queue({0.0F, 0.0, lengthSeconds(music.tempo, length)});
}

// The two-letter commands: MB and MS. Any other letter after M is passed over with it.
void applyMode(MusicState& music, char mode) {
    if (mode == 'B') {
        music.background = true;
    } else if (mode == 'S') {
        music.articulation = Articulation::staccato;
    }
}

}  // namespace

// Every setting is clamped into its range. A command letter whose number is missing changes
// nothing; characters that are no command are passed over one by one. A number written right after a
// note letter is that note's own length, 1/n of a whole note, as in the classic macro players;
// `noteLength` stays as it was.
//
// Every note and pause is queued, in the foreground as in the background: the speaker plays the
// queue in order while the game goes on, and only a full queue makes the caller wait for room.
void playMacro(machine::Speaker& speaker, MusicState& music, std::string_view text) {
    MacroReader reader(text);
    while (!reader.atEnd()) {
        const char command = reader.next();
        switch (command) {
            case 'M':
                applyMode(music, reader.next());
                break;
            case 'O':
                if (const auto octave = reader.number(kLowestOctave, kHighestOctave)) {
                    music.octave = *octave;
                }
                break;
            case 'T':
                if (const auto tempo = reader.number(kSlowestTempo, kFastestTempo)) {
                    music.tempo = static_cast<float>(*tempo);
                }
                break;
            case 'L':
                if (const auto length = reader.number(kLongestLength, kShortestLength)) {
                    music.noteLength = *length;
                }
                break;
            case 'P':
                if (const auto length = reader.number(kLongestLength, kShortestLength)) {
                    queuePause(speaker, music, *length);
                }
                break;
            default:
                if (const auto semitones = semitonesFromA(command)) {
                    const int length =
                        reader.number(kLongestLength, kShortestLength).value_or(music.noteLength);
                    queueNote(speaker, music, *semitones, length);
                }
                break;
        }
    }
}

}  // namespace effects
