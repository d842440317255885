// The plain number format and "#" fields of printed numbers.
#pragma once

#include <string>
#include <string_view>

namespace machine {

// The plain print format of a number: a leading space for a number not below zero or a minus
// sign, up to seven significant digits, no point for a whole number, then one trailing space.
std::string plainNumber(float value);

// A "#" field of n signs: the value rounded to a whole number, right-aligned in n characters.
// A value too wide for its field is printed whole after a "%" sign.
std::string usingField(std::string_view format, float value);

}  // namespace machine
