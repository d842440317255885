// Rounding of game numbers to whole pixels, text positions, colours and indexes.
#pragma once

namespace machine {

// Nearest whole number; an exact half goes away from zero. NaN gives 0 and values beyond the
// int range are clamped to it, so a wild number never turns into an undefined conversion.
int nearest(float value);

// The whole-number part of a value: the largest whole number not above it (floor), as a float.
float wholePart(float value);

}  // namespace machine
