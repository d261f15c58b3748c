#pragma once
// The shader programs: lit meshes (lights, hemisphere ambient, linear fog; a variant without a
// picture for meshes of one colour), unlit coloured,
// textured triangles (sprites and 3D text), particles (unlit, their soft dot worked out per
// pixel rather than read from a picture), the interface (a picture times a colour), and plain
// coloured triangles given in clip space (the sky).

#include <string>

namespace ht::gl {

/// Most lights that reach one mesh.
constexpr int kMaxLights = 8;

struct LitProgram {
    unsigned int id = 0;
    int model = -1, view = -1, projection = -1, normalMatrix = -1;
    int color = -1, texture = -1, textureOffset = -1;
    /// emission: the share of the light replaced by full light (a glowing mesh).
    int emission = -1;
    int ambientSky = -1, ambientEquator = -1, ambientGround = -1;
    /// lightVectors[i]: xyz the direction light travels (w 0) or the position (w 1);
    /// lightColors[i]: rgb colour × intensity, a the range in world units.
    int lightCount = -1, lightVectors = -1, lightColors = -1;
    /// fog: start and end distance in world units, 1 when on.
    int fog = -1, fogColor = -1;
};

/// Also the particles' program: the same inputs, the texture left unread.
struct UnlitProgram {
    unsigned int id = 0;
    int view = -1, projection = -1, texture = -1, fog = -1, fogColor = -1;
};

/// The interface: pixel positions through one matrix, the vertex colour times the picture.
struct InterfaceProgram {
    unsigned int id = 0;
    int projection = -1, texture = -1;
};

/// Positions are clip coordinates and the colour is the vertex's: nothing to read per pixel.
struct PlainProgram {
    unsigned int id = 0;
};

/// Vertex attribute slots shared by the programs.
enum Attribute : unsigned int { kPosition = 0, kNormal = 1, kCoord = 2, kColor = 3 };

class Shaders {
public:
    /// Compiles them for desktop OpenGL 3.3 or OpenGL ES 3; false with the compiler's log.
    bool build(bool gles, std::string& error);
    /// Deletes the programs (while the context is current: nothing is freed on destruction).
    void release();

    LitProgram lit;
    /// The same as lit for a mesh without a picture: nothing read per pixel but the colour.
    LitProgram litUntextured;
    UnlitProgram unlit;
    UnlitProgram particles;
    InterfaceProgram interface;
    PlainProgram plain;
};

}  // namespace ht::gl
