#pragma once
// Numbers as the player reads them: the shortest text that gives the number back, never in
// exponent form (a whole number prints as its digits).

#include <string>

namespace ht {

/// 1234 → "1234", 1.5 → "1.5", 0.1 → "0.1", 1e6 → "1000000", -2 → "-2".
std::string ShortestNumberText(float nr);

/// Half-way values go to the even neighbour (2.5 → 2, 3.5 → 4), as the score rounds.
float RoundHalfToEven(float value);

}  // namespace ht
