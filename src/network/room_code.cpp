// The short codes that name the rooms of a relay: six capital letters and digits without look-alikes.
#include "network/room_code.h"

#include <algorithm>

namespace network {

namespace {

constexpr std::string_view kOpening = "room ";

}  // namespace

std::string roomOpening(std::string_view code) {
    return std::string(kOpening) + std::string(code);
}

std::string codeOfOpening(std::string_view text) {
    if (!text.starts_with(kOpening) || !isRoomCode(text.substr(kOpening.size()))) {
        return {};
    }
    return std::string(text.substr(kOpening.size()));
}

bool isRoomCode(std::string_view text) {
    return text.size() == kCodeLength && std::all_of(text.begin(), text.end(), [](char sign) {
               return kCodeSigns.find(sign) != std::string_view::npos;
           });
}

std::string roomCode(std::uint64_t bits) {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        code += kCodeSigns[bits & 31U];
        bits >>= 5U;
    }
    return code;
}

std::string capitals(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char sign) {
        return sign >= 'a' && sign <= 'z' ? static_cast<char>(sign - 'a' + 'A') : sign;
    });
    return upper;
}

}  // namespace network
