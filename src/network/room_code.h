// The short codes that name the rooms of a relay: six capital letters and digits without look-alikes,
// and the relay's few messages of its own about a room and its seats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace network {

// No 0, O, 1 or I: a code read aloud or copied by hand comes out the same. 32 signs, 5 bits each.
inline constexpr std::string_view kCodeSigns = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t kCodeLength = 6;
// What a player asks for to open a room rather than join one.
inline constexpr std::string_view kNewRoom = "NEW";
// The path after a room's own that a player who lost its connection returns by: /room/CODE/back.
inline constexpr std::string_view kReturnPath = "/back";

// A seat's secret: 128 random bits in 22 signs of base64url (RFC 4648's URL-safe alphabet, no
// padding). Whoever holds it may take the seat back after a drop.
inline constexpr std::size_t kSecretBytes = 16;
inline constexpr std::size_t kSecretLength = 22;
using SecretBits = std::array<std::uint8_t, kSecretBytes>;
std::string secretText(const SecretBits& bits);
// True for the 22 signs secretText writes, and no other text: the last sign carries 2 bits, the
// four bits below them always clear.
bool isSecret(std::string_view text);

// The relay's first message to a player who takes a seat: "room CODE SECRET". Besides the three
// below, it is the only message that is the relay's own; every other one comes from the opponent.
struct RoomOpening {
    std::string code;
    std::string secret;
};
std::string roomOpening(const RoomOpening& opening);
// The code and secret of a room's opening; none for any other text.
std::optional<RoomOpening> readRoomOpening(std::string_view text);

// A returning player's first message, "back SECRET": the seat's secret.
std::string returnMessage(std::string_view secret);
// The secret of a returning player's first message; none for any other text.
std::optional<std::string> secretOfReturn(std::string_view text);

// The relay's word to the player who stays when the other's connection was lost, and to both when
// the seat is taken back.
inline constexpr std::string_view kOpponentGone = "gone";
inline constexpr std::string_view kOpponentBack = "back";

// True for six signs of the code's alphabet, capitals only.
bool isRoomCode(std::string_view text);
// The code of 30 random bits (the lowest of `bits`).
std::string roomCode(std::uint64_t bits);
// The text a player typed, in capitals: codes are told and typed in either case.
std::string capitals(std::string_view text);

}  // namespace network
