#pragma once
// Coloured, textured triangles gathered on the CPU and drawn together while the texture
// stays the same: sprites, particles, 3D text, the sky and the interface.

#include <vector>

#include "platform/math.hpp"

namespace ht::gl {

struct BatchVertex {
    float x, y, z, u, v, r, g, b, a;
};

class TriangleBatch {
public:
    /// Needs a current context.
    void open();
    /// Deletes the buffers (while the context is current).
    void release();
    /// A new frame starts: the buffers of the frame before last may be written again.
    void beginFrame();

    /// Following triangles use this texture, read through this sampler object (0: the
    /// texture's own filtering), flushing those before when either changes.
    void useTexture(unsigned int texture, unsigned int sampler = 0);
    void triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
    /// Two triangles: a b c and a c d.
    void quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d);
    /// Draws what was gathered with the bound program (call before changing its uniforms).
    void flush();
    /// Draw calls since the last reset.
    int drawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }

    static BatchVertex vertex(Vec3 p, Vec2 uv, Rgba c) { return {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a}; }

private:
    /// A vertex buffer with its vertex array: each draw of a frame takes the next one, so no
    /// draw waits for the driver to finish reading a buffer, and no buffer is made anew.
    struct Stream {
        unsigned int vertexArray = 0, buffer = 0;
        size_t capacity = 0;  // vertices
    };
    Stream makeStream() const;

    /// Most draws of one frame with buffers of their own; beyond, buffers are renewed per draw.
    static constexpr size_t kMaxStreams = 256;
    std::vector<BatchVertex> vertices_;
    std::vector<Stream> streams_[2];  // for even and odd frames
    int parity_ = 0;
    size_t nextStream_ = 0;
    bool overflowed_ = false;  // this frame has used every stream once already
    unsigned int texture_ = 0, sampler_ = 0;
    int drawCalls_ = 0;
};

}  // namespace ht::gl
