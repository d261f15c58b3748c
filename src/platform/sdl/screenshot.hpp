#pragma once
// Reading back the drawn frame (before it is presented) and saving it as PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace ht::gl {

/// RGBA pixels of the default framebuffer's back buffer, rows from the top (as images are
/// stored), alpha forced opaque.
void readFrame(int width, int height, std::vector<std::uint8_t>& rgba);
/// False with the reason in error.
bool savePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace ht::gl
