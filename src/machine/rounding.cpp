// Rounding of game numbers to whole pixels, text positions, colours and indexes.
#include "machine/rounding.h"

#include <climits>
#include <cmath>

namespace machine {

int nearest(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // std::round takes an exact half away from zero.
    const float rounded = std::round(value);
    // 2^31 is exact in single precision; every float below it and above -2^31 fits an int.
    if (rounded >= 2147483648.0F) {
        return INT_MAX;
    }
    if (rounded <= -2147483648.0F) {
        return INT_MIN;
    }
    return static_cast<int>(rounded);
}

float wholePart(float value) {
    return std::floor(value);
}

}  // namespace machine
