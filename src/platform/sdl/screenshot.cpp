/*
 * Copies the back buffer into a byte vector, top row first, and encodes such a vector as PNG
 * before writing it to disk. The two steps share only the layout: four bytes a pixel, rows packed
 * without gaps. readFrame() needs the context current; savePng() makes no OpenGL call.
 */
#include "platform/sdl/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/plain_file.hpp"

namespace ht::gl {

void readFrame(int width, int height, std::vector<std::uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    if (rgba.empty()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding: at an alignment of 8, a width of 3 would have
    // its 12 bytes padded to 16 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows start at the bottom.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool savePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    // Also keeps the encoder from reading past the end of a vector too short for the size.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "nothing was drawn";
        return false;
    }
    // Encoded in memory first: the writer then knows whether every byte reached the file (a
    // full disk otherwise leaves an empty picture behind a success).
    std::string png;
    // The encoder may hand over its output in pieces, so each is added to the end.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    int problem = 0;
    if (!writeWholeFile(path, png, problem)) {
        error = "cannot write " + path + " (" + std::strerror(problem) + ")";
        return false;
    }
    return true;
}

}  // namespace ht::gl
