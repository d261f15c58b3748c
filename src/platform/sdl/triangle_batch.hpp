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

    /// Following triangles use this texture (flushing those before when it changes).
    void useTexture(unsigned int texture);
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
    std::vector<BatchVertex> vertices_;
    unsigned int vertexArray_ = 0, buffer_ = 0;
    unsigned int texture_ = 0;
    size_t bufferCapacity_ = 0;  // vertices
    int drawCalls_ = 0;
};

}  // namespace ht::gl
