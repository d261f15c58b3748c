#include "core/number_text.hpp"

#include <charconv>
#include <cmath>

namespace ht {

std::string ShortestNumberText(float nr) {
    if (std::isnan(nr)) return "0";
    if (std::isinf(nr)) return nr > 0 ? "inf" : "-inf";
    if (nr == 0) return "0";  // also for -0
    // Fixed notation with the fewest digits that read back as the same float; the largest
    // float has 39 digits.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, nr, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

float RoundHalfToEven(float value) {
    float down = std::floor(value);
    float rest = value - down;
    if (rest > 0.5f) return down + 1;
    if (rest < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

}  // namespace ht
