#pragma once
// Room in a string for the longest of the names it will be set to, so that switching among
// them during play never allocates.

#include <algorithm>
#include <string>
#include <vector>

namespace ht {

/// Reserves room in text for the longest of names (nothing shrinks).
inline void reserveForLongest(std::string& text, const std::vector<std::string>& names) {
    size_t longest = text.size();
    for (const std::string& name : names) longest = std::max(longest, name.size());
    text.reserve(longest);
}

}  // namespace ht
