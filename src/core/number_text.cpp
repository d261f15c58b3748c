#include "core/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ht {

std::string ShortestNumberText(float nr) {
    if (std::isnan(nr)) return "0";
    if (std::isinf(nr)) return nr > 0 ? "inf" : "-inf";
    if (nr == 0) return "0";  // also for -0
    // Fixed notation with the fewest fraction digits that read back as the same float; at
    // that count the correctly rounded digits are the closest, as the shortest form asks. The
    // largest float has 39 digits, the smallest needs 45 after the point. Written with printf
    // rather than std::to_chars, which not every standard library has for floats.
    char buffer[128];
    for (int digits = 0;; ++digits) {
        int length = std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(nr));
        if (digits >= 50 || std::strtof(buffer, nullptr) == nr) return std::string(buffer, static_cast<std::size_t>(length));
    }
}

float RoundHalfToEven(float value) {
    float down = std::floor(value);
    float rest = value - down;
    if (rest > 0.5f) return down + 1;
    if (rest < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

}  // namespace ht
