#pragma once
// The world as the cameras see it: cameras in increasing depth, each clearing its viewport
// as its flags say, then lit opaque meshes near to far, then the sky, then everything
// transparent far to near (meshes with a transparent colour or picture, sprites, particles,
// 3D text).

#include <vector>

#include "platform/math.hpp"

namespace ht {
class Engine;
class SceneNode;
class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;
class TextMesh;
class ParticleSystem;
struct Mat4;
struct RenderSettings;
}  // namespace ht

namespace ht::gl {

class Shaders;
struct LitProgram;
struct UnlitProgram;
struct GpuMesh;
struct GpuTexture;
class GpuCache;
class TextRenderer;
class TriangleBatch;

class WorldRenderer {
public:
    void open(Shaders& shaders, GpuCache& cache, TextRenderer& text, TriangleBatch& batch);
    /// Draws the active and the kept scenes into a drawable of width × height pixels, which
    /// holds `scale` of the screen's pixels along each side (1: the screen itself).
    void draw(Engine& engine, int width, int height, float scale = 1);

    /// 3D text pictures are made at this glyph size in pixels.
    static constexpr float kTextMeshPixels = 64;

private:
    enum class Kind { Mesh, Sprite, Text, Particles };
    /// A thing queued to be drawn in order of its depth (world units along the camera's view).
    struct Queued {
        float depth;
        Kind kind;
        int index;
    };

    /// Pixels a texel must show at least, across and up, to be read without mipmaps: a margin
    /// over one for the slant the renderer's choice of mipmap sees and this test does not.
    static constexpr float kLeastTexelPixels = 1.0f;
    /// Pixels the outline of a round mesh drawn with fewer segments may stray from the finest one's.
    static constexpr float kOutlineTolerancePixels = 0.25f;
    /// Opaque meshes handed to the driver between flushes.
    static constexpr int kDrawsPerFlush = 64;

    void gather(Engine& engine);
    void gatherNode(SceneNode& node);
    void drawCamera(const Camera& camera, const RenderSettings& settings, float scale);
    void drawSky(const Camera& camera, const RenderSettings& settings);
    void useLit(const LitProgram& lit);
    void useUnlit(const UnlitProgram& unlit);
    void uploadLights(const LitProgram& lit, int layer);
    void drawMesh(const MeshRenderer& renderer);
    /// Every flat side of the mesh that faces the camera shows a texel of the picture at least
    /// a pixel long across and up, at each of its corners: no smaller mipmap is ever read there,
    /// and the full-size level alone draws the same for less work.
    bool neverMinified(const GpuMesh& mesh, const GpuTexture& picture, const Mat4& model, Quat rotation, Vec3 scale,
                       const float (&normalMatrix)[9]) const;
    /// The six planes of the camera's view (normals inward, as a, b, c, d of ax + by + cz + d).
    void setViewPlanes(const Mat4& viewProjection);
    /// Some part of the sphere (world units) may be in view.
    bool inView(Vec3 center, float radius) const;
    /// A convex polygon: a quad cut by the six planes of the view gains at most one corner per plane.
    struct ViewPolygon {
        Vec3 points[10];
        int count = 0;
    };
    /// Cuts off what lies outside the view (nothing is left when none of it is inside).
    void clipToView(ViewPolygon& polygon) const;
    void drawSprite(const SpriteRenderer& sprite);
    void drawText(const TextMesh& text);
    void drawParticles(const ParticleSystem& system, const Camera& camera);

public:
    /// How far out (0..1 of the half width) a particle's soft dot of this alpha changes the
    /// picture at all: its quad is drawn no larger. 0: it shows nowhere.
    static float particleReach(float alpha);

private:

    Shaders* shaders_ = nullptr;
    GpuCache* cache_ = nullptr;
    TextRenderer* text_ = nullptr;
    TriangleBatch* batch_ = nullptr;

    // This frame's things to draw, gathered once and reused (no allocation once warm).
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<TextMesh*> texts_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Queued> transparent_;
    std::vector<Queued> opaque_;  // meshes, drawn near to far
    float viewPlanes_[6][4] = {};
    Vec3 eye_;                  // the camera's position
    Vec3 forward_;              // and the way it looks
    float pixelsAtUnit_ = 0;    // pixels across a world unit one unit in front of the camera
    bool level0Bound_ = false;  // meshes are read through the full-size level's sampler

    unsigned int program_ = 0;
    int uploadedLayer_[2] = {-1, -1};  // of lit, of litUntextured
};

}  // namespace ht::gl
