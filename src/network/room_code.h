// The short codes that name the rooms of a relay: six capital letters and digits without look-alikes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace network {

// No 0, O, 1 or I: a code read aloud or copied by hand comes out the same. 32 signs, 5 bits each.
inline constexpr std::string_view kCodeSigns = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t kCodeLength = 6;
// What a player asks for to open a room rather than join one.
inline constexpr std::string_view kNewRoom = "NEW";

// The relay's first message to a player who takes a seat: "room CODE". It is the only message
// that is the relay's own; every other one comes from the opponent.
std::string roomOpening(std::string_view code);
// The code in a room's opening; empty for any other text.
std::string codeOfOpening(std::string_view text);

// True for six signs of the code's alphabet, capitals only.
bool isRoomCode(std::string_view text);
// The code of 30 random bits (the lowest of `bits`).
std::string roomCode(std::uint64_t bits);
// The text a player typed, in capitals: codes are told and typed in either case.
std::string capitals(std::string_view text);

}  // namespace network
