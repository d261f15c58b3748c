#include "platform/sdl/triangle_batch.hpp"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/sdl/shaders.hpp"

namespace ht::gl {

void TriangleBatch::open() {
    vertices_.reserve(8192);
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    glEnableVertexAttribArray(kCoord);
    glVertexAttribPointer(kCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, r)));
    glBindVertexArray(0);
}

void TriangleBatch::release() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    buffer_ = vertexArray_ = texture_ = 0;
    bufferCapacity_ = 0;
    vertices_.clear();
}

void TriangleBatch::useTexture(unsigned int texture) {
    if (texture == texture_) return;
    flush();
    texture_ = texture;
}

void TriangleBatch::triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void TriangleBatch::quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void TriangleBatch::flush() {
    if (vertices_.empty()) return;
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(BatchVertex));
    if (vertices_.size() > bufferCapacity_) bufferCapacity_ = vertices_.capacity();
    // A fresh store each time: the driver need not wait for the draws still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_ * sizeof(BatchVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    vertices_.clear();
    ++drawCalls_;
}

}  // namespace ht::gl
