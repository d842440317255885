// The bits of a float, for comparing results to the last bit (and telling −0 from 0).
#pragma once

#include <cstdint>
#include <cstring>

namespace test_support {

inline std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace test_support
