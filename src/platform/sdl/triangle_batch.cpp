/*
 * Triangles collect in one CPU array and go out in a single draw when the texture or sampler
 * changes or the caller flushes. Each draw uploads into the next buffer of the current frame's
 * pool, and beginFrame() swaps the two pools. The caller binds the program and sets its uniforms
 * before a flush, and must flush the last batch itself.
 */
#include "platform/sdl/triangle_batch.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "platform/sdl/shaders.hpp"

namespace ht::gl {

// Reserves CPU memory only; flush() makes the GL buffers as draws first need them.
void TriangleBatch::open() {
    vertices_.reserve(8192);
    for (auto& pool : streams_) pool.reserve(kMaxStreams);
}

TriangleBatch::Stream TriangleBatch::makeStream() const {
    Stream s;
    glGenVertexArrays(1, &s.vertexArray);
    glBindVertexArray(s.vertexArray);
    glGenBuffers(1, &s.buffer);
    // The attribute pointers below record the buffer bound at that moment, so it must be bound
    // first. Giving the buffer a new store later keeps its name, and the vertex array stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    glEnableVertexAttribArray(kCoord);
    glVertexAttribPointer(kCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, r)));
    glBindVertexArray(0);
    return s;
}

void TriangleBatch::release() {
    for (auto& pool : streams_) {
        for (Stream& s : pool) {
            glDeleteBuffers(1, &s.buffer);
            glDeleteVertexArrays(1, &s.vertexArray);
        }
        pool.clear();
    }
    texture_ = sampler_ = 0;
    nextStream_ = 0;
    vertices_.clear();
}

// Vertices gathered but not yet flushed are kept and would be drawn in the new frame.
void TriangleBatch::beginFrame() {
    // Each swap waits for the frame before it, so the frame before last is done with the other
    // set of buffers.
    parity_ ^= 1;
    nextStream_ = 0;
    overflowed_ = false;
}

void TriangleBatch::useTexture(unsigned int texture, unsigned int sampler) {
    if (texture == texture_ && sampler == sampler_) return;
    // Must come before the assignments: flush() binds the stored texture and sampler, which still
    // belong to the gathered triangles.
    flush();
    texture_ = texture;
    sampler_ = sampler;
}

void TriangleBatch::triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

// The corners must follow the outline in order, since a and c are the ends of the shared diagonal.
void TriangleBatch::quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void TriangleBatch::flush() {
    if (vertices_.empty()) return;
    std::vector<Stream>& pool = streams_[parity_];
    // The 257th draw of a frame returns to stream 0, and from then on each flush renews its
    // buffer's store.
    if (nextStream_ == kMaxStreams) {
        nextStream_ = 0;
        overflowed_ = true;
    }
    if (nextStream_ == pool.size()) pool.push_back(makeStream());  // a frame with more draws than any before
    Stream& stream = pool[nextStream_++];
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(BatchVertex));
    if (vertices_.size() > stream.capacity || overflowed_) {
        // A fresh store: the draw of this frame still reading the old one need not be waited for.
        stream.capacity = std::max(stream.capacity, vertices_.capacity());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity * sizeof(BatchVertex)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (sampler_) glBindSampler(0, sampler_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    if (sampler_) glBindSampler(0, 0);  // meshes draw with their textures' own filtering
    glBindVertexArray(0);
    // Keeps the array's memory, so the next batch fills it without allocating.
    vertices_.clear();
    ++drawCalls_;
}

}  // namespace ht::gl
