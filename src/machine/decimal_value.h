// The float nearest to a decimal number, worked out exactly, without the C++ library's reader.
#pragma once

#include <string_view>

namespace machine {

// digits × 10^power rounded once to the nearest float (a tie to the even one); beyond the float
// range an infinity, below half the smallest subnormal 0. `digits` holds decimal digits only;
// an empty text counts as 0.
float nearestFloat(std::string_view digits, long power);

}  // namespace machine
