// What the page keeps for as long as its tab lives, a reload included: the browser's
// sessionStorage, which no other tab shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hosts::web {

// None when nothing is kept under the key, or the browser keeps nothing for the page.
std::optional<std::string> sessionItem(std::string_view key);
void keepSessionItem(std::string_view key, std::string_view value);
void dropSessionItem(std::string_view key);
// The page's address names the room from now on in place of what it asked for (NEW), so that a
// reload of the page comes back to that room; the run's time of day goes with the kept seat.
void addressRoom(std::string_view code);

}  // namespace hosts::web
