// Reading decimal numbers out of typed text, in single precision.
#pragma once

#include <string_view>

namespace machine {

// The value of the decimal number at the start of the text: leading blanks are skipped, then an
// optional sign, digits, an optional point and fraction and an optional exponent (E or D).
// Characters after the number are ignored; text that does not begin with a number gives 0.
// A value beyond single precision becomes an infinity of its sign. Words such as "nan" or
// "inf" are not numbers.
float leadingNumber(std::string_view text);

// True when the whole text, blanks around it aside, is one decimal number as above (an empty
// text counts as the number 0). Stores the value in `value` when it is.
bool wholeNumber(std::string_view text, float& value);

}  // namespace machine
