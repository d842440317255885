// The short codes that name the rooms of a relay: six capital letters and digits without look-alikes,
// and the relay's few messages of its own about a room and its seats.
#include "network/room_code.h"

#include <algorithm>

namespace network {

namespace {

// Turns random bits into room codes and seat secrets, and writes and reads the short messages that
// carry them. The writers join the parts as given, without checking them. The readers are strict:
// they match the opening word, then leave the rest to isRoomCode and isSecret, and return nothing
// unless the whole text fits. No state is kept between calls.
constexpr std::string_view kOpening = "room ";
// The space at the end keeps a returning player's message apart from the bare kOpponentBack.
constexpr std::string_view kReturn = "back ";
constexpr std::string_view kSecretSigns = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// 22 signs of 6 bits hold 132: the last sign's lowest 4 are past the secret's 128.
constexpr std::size_t kSpareBits = kSecretLength * 6 - kSecretBytes * 8;

}  // namespace

// Bits are taken from the top, six to a sign. The 128 bits fill 21 signs with 126 and leave 2,
// which the last line shifts up by 4 to make the 22nd.
std::string secretText(const SecretBits& bits) {
    std::string text;
    std::uint32_t held = 0;
    int count = 0;
    for (const std::uint8_t byte : bits) {
        held = (held << 8U) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kSecretSigns[(held >> static_cast<unsigned>(count)) & 63U];
        }
    }
    text += kSecretSigns[(held << static_cast<unsigned>(6 - count)) & 63U];
    return text;
}

bool isSecret(std::string_view text) {
    if (text.size() != kSecretLength || !std::all_of(text.begin(), text.end(), [](char sign) {
            return kSecretSigns.find(sign) != std::string_view::npos;
        })) {
        return false;
    }
    // With 4 spare bits the mask is 15, so only signs at multiples of 16 may end a secret: A, Q, g
    // or w. Otherwise several texts would stand for the same bits.
    const std::size_t last = kSecretSigns.find(text.back());
    return (last & ((1U << kSpareBits) - 1U)) == 0;
}

std::string roomOpening(const RoomOpening& opening) {
    return std::string(kOpening) + opening.code + ' ' + opening.secret;
}

std::optional<RoomOpening> readRoomOpening(std::string_view text) {
    if (!text.starts_with(kOpening)) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(kOpening.size());
    // The exact length, 6 + 1 + 22 = 29, is tested first, so the index and both cuts below stay
    // within the text.
    if (rest.size() != kCodeLength + 1 + kSecretLength || rest[kCodeLength] != ' ') {
        return std::nullopt;
    }
    const std::string_view code = rest.substr(0, kCodeLength);
    const std::string_view secret = rest.substr(kCodeLength + 1);
    if (!isRoomCode(code) || !isSecret(secret)) {
        return std::nullopt;
    }
    return RoomOpening{std::string(code), std::string(secret)};
}

std::string returnMessage(std::string_view secret) {
    return std::string(kReturn) + std::string(secret);
}

std::optional<std::string> secretOfReturn(std::string_view text) {
    if (!text.starts_with(kReturn) || !isSecret(text.substr(kReturn.size()))) {
        return std::nullopt;
    }
    return std::string(text.substr(kReturn.size()));
}

bool isRoomCode(std::string_view text) {
    return text.size() == kCodeLength && std::all_of(text.begin(), text.end(), [](char sign) {
               return kCodeSigns.find(sign) != std::string_view::npos;
           });
}

// The lowest 5 bits give the first sign: 33 is 1 + 1 * 32 and reads "332222". Bits above the
// thirtieth are ignored.
std::string roomCode(std::uint64_t bits) {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        code += kCodeSigns[bits & 31U];
        bits >>= 5U;
    }
    return code;
}

// Only a to z change; any other sign stays for isRoomCode to refuse.
std::string capitals(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char sign) {
        return sign >= 'a' && sign <= 'z' ? static_cast<char>(sign - 'a' + 'A') : sign;
    });
    return upper;
}

}  // namespace network
