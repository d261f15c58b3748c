#pragma once
// Drawing as data: cameras, lights, mesh and sprite renderers, 3D text. The backends read
// these; the headless one shows nothing, so every conversion here works without a window.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/services.hpp"

namespace ht {

class ComponentRegistry;
class Scene;

/// A 4×4 matrix, column-major (element (row, col) at m[col * 4 + row]), as OpenGL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Mat4 identity() { return {}; }
    /// Translation, then rotation, then scale applied to a point (the model matrix of a node).
    static Mat4 trs(Vec3 translation, Quat rotation, Vec3 scale);
    /// OpenGL perspective projection: vertical field of view in degrees, clip distances in world units.
    static Mat4 perspective(float fieldOfViewDeg, float aspect, float nearPlane, float farPlane);
    Mat4 operator*(const Mat4& o) const;
    /// The point transformed with the perspective divide (w = 1 in, divided by the resulting w).
    Vec3 multiplyPoint(Vec3 p) const;
};

/// A half-line: origin and unit direction, both in world units.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 point(float distance) const { return origin + direction * distance; }
};

/// A perspective camera looking along its node's forward axis (+z of the node), with the
/// node's right and up axes as the screen's right and up. Viewport units run 0..1 from the
/// bottom-left corner of the camera's viewport; screen points are pixels from the bottom-left
/// corner of the screen; the z of a viewport or screen point is the distance along forward.
class Camera : public Component {
public:
    HT_COMPONENT(Camera)
    enum ClearFlags : int { Skybox = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    /// Clip distances along forward in world units.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int clearFlags = Skybox;
    Rgba backgroundColor{0.19f, 0.3f, 0.47f, 1};
    /// Draw order among cameras: lower first.
    float depth = 0;
    /// Bit n set: the camera draws layer n.
    int cullingMask = -1;
    /// Bottom-left corner and size of the part of the screen drawn to, in screen fractions 0..1.
    Vec2 viewportPosition{0, 0};
    Vec2 viewportSize{1, 1};

    /// The part of the screen drawn to, in pixels from the bottom-left corner.
    Rect pixelRect() const;
    /// Width over height of pixelRect().
    float aspect() const;
    bool drawsLayer(int layer) const { return (cullingMask >> layer) & 1; }

    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    /// From the near plane at the viewport point, away from the camera.
    Ray viewportPointToRay(Vec2 viewport) const;
    Ray screenPointToRay(Vec2 screen) const;

    /// World to OpenGL eye space (right-handed, looking down −z); the node's scale is ignored.
    Mat4 viewMatrix() const;
    /// Eye space to OpenGL clip space for aspect().
    Mat4 projectionMatrix() const;

    /// The enabled camera whose node is tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every enabled camera, in the order they were enabled (sort by depth to draw).
    static const std::vector<Camera*>& allCameras();

    void onEnable() override;
    void onDisable() override;
    /// A field of view of 0 or 180 degrees or more, or clip planes out of order, would put
    /// infinities into every projection: such a camera is refused when its scene loads.
    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;
};

/// Light of a directional light (shining along its node's forward axis) or a point light.
class Light : public Component {
public:
    HT_COMPONENT(Light)
    enum Type : int { Directional = 0, Point = 1 };

    int type = Directional;
    Rgba color = Rgba::white();
    /// Multiplier of color; 1 is the usual brightness.
    float intensity = 1;
    /// Reach of a point light in world units.
    float range = 10;
    /// Bit n set: the light lights layer n.
    int cullingMask = -1;

    bool lightsLayer(int layer) const { return (cullingMask >> layer) & 1; }
    Vec3 direction() const;
};

/// A look that many renderers share, named by its node: every mesh renderer naming it takes
/// its main texture and adds its texture offset, so changing it here changes them all. A sky
/// material colours the sky from the zenith over the horizon to the ground below.
class Material : public Component {
public:
    HT_COMPONENT(Material)
    /// Main texture by name (empty: the renderer's own).
    std::string mainTexture;
    /// Shift of the main texture in texture units (0..1 wraps).
    Vec2 mainTextureOffset;
    Rgba skyZenithColor{0.35f, 0.55f, 0.85f, 1};
    Rgba skyHorizonColor{0.75f, 0.82f, 0.9f, 1};
    Rgba skyGroundColor{0.3f, 0.3f, 0.32f, 1};

    const std::string& materialName() const;
    /// The enabled material of that name (the first enabled), or nullptr.
    static Material* find(const std::string& name);
    /// The first material of that name in the scene, enabled or not yet (while a scene is
    /// being woken, later nodes are not enabled yet), or nullptr.
    static Material* findInScene(const Scene& scene, const std::string& name);

    void onEnable() override;
    void onDisable() override;
};

/// Draws a mesh at its node's world transform, on its node's layer, while enabled.
/// mesh: "box", "quad", "cylinder", "sphere", "capsule" (unit sized, centred on the node) or
/// a mesh file name under content/meshes.
class MeshRenderer : public Component {
public:
    HT_COMPONENT(MeshRenderer)
    std::string mesh = "box";
    Rgba color = Rgba::white();
    /// How much the mesh glows, 0..1: 0 is lit by the scene alone, 1 shows its colour whatever
    /// the light (neon tubes and lit windows at night).
    float emission = 0;
    /// Main texture by name (empty: none), shifted by textureOffset in texture units (0..1 wraps).
    std::string texture;
    Vec2 textureOffset;
    /// A shared Material by name (empty: none); its texture replaces texture when it names one,
    /// and its offset adds to textureOffset.
    std::string material;

    /// The texture and offset drawn, after the material.
    const std::string& shownTexture() const;
    Vec2 shownTextureOffset() const;

    /// One of the primitives rather than a mesh file.
    bool isPrimitive() const;
};

/// A flat picture facing −z at its node's transform; size is in world units.
class SpriteRenderer : public Component {
public:
    HT_COMPONENT(SpriteRenderer)
    std::string sprite;
    Rgba color = Rgba::white();
    /// Mirrors the picture left to right.
    bool flipX = false;
    Vec2 size{1, 1};
};

/// Where text sits relative to its anchor point or box; shared by 3D text and labels.
struct TextAnchor {
    enum : int {
        UpperLeft = 0, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };
    /// Column 0 left .. 2 right, and row 0 top .. 2 bottom, of an anchor value.
    static int column(int anchor) { return mathf::clampInt(anchor, 0, 8) % 3; }
    static int row(int anchor) { return mathf::clampInt(anchor, 0, 8) / 3; }
};

/// Text in the world, facing −z at its node's transform. A glyph's height in world units is
/// fontSize × characterSize / 10 (fontSize 10 and characterSize 1 give one unit).
class TextMesh : public Component {
public:
    HT_COMPONENT(TextMesh)
    std::string text;
    Rgba color = Rgba::white();
    float fontSize = 10;
    float characterSize = 1;
    int anchor = TextAnchor::MiddleCenter;

    float glyphHeight() const { return fontSize * characterSize / 10; }
};

/// Registers Camera, Light, Material, MeshRenderer, SpriteRenderer and TextMesh.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace ht
