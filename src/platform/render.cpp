/*
 * Works out where cameras see, as conversions between world, viewport and screen points and as
 * OpenGL matrices, and which texture a mesh renderer shows. Enabled cameras and materials enter
 * shared lists in onEnable and leave them in onDisable; the lookups by tag and by name read those
 * lists, so they depend on the two calls being paired. The field tables name the members a scene
 * file may set, and the registration at the end makes the component types known to the loader.
 */
#include "platform/render.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"

namespace ht {

// --- Matrices ----------------------------------------------------------------------------------

Mat4 Mat4::trs(Vec3 translation, Quat rotation, Vec3 scale) {
    // The columns of the matrix are the node's axes, scaled first and then rotated; without
    // rotation, a scale of (2, 1, 1) gives the x column (2, 0, 0). The bottom row keeps the 0, 0,
    // 0, 1 of a fresh Mat4.
    Vec3 x = rotation * Vec3(scale.x, 0, 0), y = rotation * Vec3(0, scale.y, 0), z = rotation * Vec3(0, 0, scale.z);
    Mat4 r;
    r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
    r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
    r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
    r.at(0, 3) = translation.x; r.at(1, 3) = translation.y; r.at(2, 3) = translation.z;
    return r;
}

Mat4 Mat4::perspective(float fieldOfViewDeg, float aspect, float nearPlane, float farPlane) {
    // The cotangent of half the angle: 90 degrees gives 1 and 60 degrees about 1.73, so a narrower
    // view enlarges the picture.
    float f = 1.0f / std::tan(fieldOfViewDeg * mathf::kDegToRad * 0.5f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // These two terms map eye depth -nearPlane to -1 and -farPlane to 1 after the divide. With
    // planes 1 and 3 they are -2 and -3: a point at z = -3 gets 6 - 3 = 3, divided by w = 3, which
    // is 1.
    r.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // Puts -z into w, so the later divide shrinks what is far away; the identity's 1 in the corner
    // has to go for that.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

// Rows of this matrix times columns of o, so the product applies o to a point first and this
// matrix second.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

Vec3 Mat4::multiplyPoint(Vec3 p) const {
    float out[4];
    for (int row = 0; row < 4; ++row) out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
    // A w of 0 has no finite point; the undivided coordinates are returned instead of infinities.
    float w = out[3] != 0 ? out[3] : 1;
    return {out[0] / w, out[1] / w, out[2] / w};
}

// --- Camera ------------------------------------------------------------------------------------

namespace {
// Borrowed pointers in the order of enabling. The list is a local static, so it exists from its
// first use, whatever the order in which other statics are set up.
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

Vec2 screenSize() {
    // Without an engine the conversions still need a size, so a fixed 1280 by 720 is used.
    if (!Engine::exists()) return {1280, 720};
    Screen& s = Engine::current().screen();
    return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

// Keeps points in the camera's plane from dividing by zero.
float nonZeroDepth(float depth) { return std::fabs(depth) < 1e-6f ? (depth < 0 ? -1e-6f : 1e-6f) : depth; }
}  // namespace

// A viewport at (0.5, 0) of size (0.5, 1) on a 1280 by 720 screen gives x 640, y 0, width 640 and
// height 720.
Rect Camera::pixelRect() const {
    Vec2 screen = screenSize();
    return {viewportPosition.x * screen.x, viewportPosition.y * screen.y, viewportSize.x * screen.x,
            viewportSize.y * screen.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height counts as square, so nothing divides by zero.
    return r.height > 0 ? r.width / r.height : 1;
}

// At depth z the view reaches z * tan(fieldOfView / 2) up from its centre. With 90 degrees, a
// point 5 up and 10 ahead lands at 0.5 + 0.5 * 5 / 10 = 0.75. The returned z is the true depth,
// negative behind the camera, where x and y come out mirrored.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec3 local = node().rotation().inverse() * (world - node().position());
    float halfHeight = std::tan(fieldOfView * mathf::kDegToRad * 0.5f);
    float depthAlong = nonZeroDepth(local.z);
    return {0.5f + 0.5f * local.x / (depthAlong * halfHeight * aspect()),
            0.5f + 0.5f * local.y / (depthAlong * halfHeight), local.z};
}

// Undoes worldToViewportPoint: with 90 degrees, y 0.75 at depth 10 gives (1.5 - 1) * 10 = 5 up. At
// depth 0 every viewport point falls on the camera itself.
Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    float halfHeight = std::tan(fieldOfView * mathf::kDegToRad * 0.5f);
    Vec3 local{(viewport.x * 2 - 1) * halfHeight * aspect() * viewport.z, (viewport.y * 2 - 1) * halfHeight * viewport.z,
               viewport.z};
    return node().position() + node().rotation() * local;
}

Vec3 Camera::viewportToScreenPoint(Vec3 viewport) const {
    Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    Rect r = pixelRect();
    // A viewport without width or height cannot be divided by; that coordinate becomes 0.
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Ray Camera::viewportPointToRay(Vec2 viewport) const {
    // The direction runs from the camera through this point, so nearClipPlane must be above 0: at
    // 0 both points coincide and no direction is left. checkContent enforces that for loaded
    // cameras.
    Vec3 origin = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    return {origin, (origin - node().position()).normalized()};
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    // The depth of 0 is not used further, since viewportPointToRay puts in the near plane itself.
    Vec3 v = screenToViewportPoint({screen.x, screen.y, 0});
    return viewportPointToRay({v.x, v.y});
}

// The inverse of the camera's placement: its axes are the rows, and each offset is minus the
// camera's position along that axis. Forward is negated because eye space looks down -z; a camera
// at (0, 0, -5) facing +z sees the world's origin at eye z -5.
Mat4 Camera::viewMatrix() const {
    Vec3 r = node().right(), u = node().up(), f = node().forward(), p = node().position();
    Mat4 m;
    m.at(0, 0) = r.x;  m.at(0, 1) = r.y;  m.at(0, 2) = r.z;  m.at(0, 3) = -Vec3::dot(r, p);
    m.at(1, 0) = u.x;  m.at(1, 1) = u.y;  m.at(1, 2) = u.z;  m.at(1, 3) = -Vec3::dot(u, p);
    m.at(2, 0) = -f.x; m.at(2, 1) = -f.y; m.at(2, 2) = -f.z; m.at(2, 3) = Vec3::dot(f, p);
    return m;
}

Mat4 Camera::projectionMatrix() const { return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane); }

// With several tagged cameras the one enabled first wins.
Camera* Camera::main() {
    for (Camera* c : liveCameras())
        if (c->node().compareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return liveCameras(); }

bool Camera::checkContent(const NodeFinder& /*findNode*/, std::string& field, std::string& problem) const {
    // Written as a negated "in range" so that NaN, which fails every comparison, is refused as
    // well.
    if (!(fieldOfView > 0 && fieldOfView < 180)) {
        field = "Camera.fieldOfView";
        problem = "expected degrees between 0 and 180 (both excluded)";
        return false;
    }
    if (!(nearClipPlane > 0 && farClipPlane > nearClipPlane)) {
        // Blames the near plane unless it is valid by itself: 0.3 with a far plane of 0.1 names
        // farClipPlane.
        field = nearClipPlane > 0 ? "Camera.farClipPlane" : "Camera.nearClipPlane";
        problem = "expected 0 < nearClipPlane < farClipPlane";
        return false;
    }
    return true;
}

void Camera::onEnable() { liveCameras().push_back(this); }

void Camera::onDisable() {
    auto& cameras = liveCameras();
    // Keeps the order of the remaining cameras, and does nothing if this one is not in the list.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

// --- Lights and renderers --------------------------------------------------------------------------

Vec3 Light::direction() const { return node().forward(); }

namespace {
std::vector<Material*>& liveMaterials() {
    static std::vector<Material*> materials;
    return materials;
}
}  // namespace

const std::string& Material::materialName() const { return node().name(); }

// Names are compared at the time of the call, so a renamed node is found under its new name at
// once.
Material* Material::find(const std::string& name) {
    for (Material* m : liveMaterials())
        if (m->materialName() == name) return m;
    return nullptr;
}

Material* Material::findInScene(const Scene& scene, const std::string& name) {
    std::vector<Material*> found;
    for (int i = 0; i < scene.rootCount(); ++i) {
        // One vector serves all roots, so the finds of the previous root are dropped first.
        found.clear();
        scene.root(i)->getComponentsInChildren<Material>(found);
        for (Material* m : found)
            if (m->materialName() == name) return m;
    }
    return nullptr;
}

void Material::onEnable() { liveMaterials().push_back(this); }

void Material::onDisable() {
    auto& materials = liveMaterials();
    materials.erase(std::remove(materials.begin(), materials.end(), this), materials.end());
}

// The result refers to the material's string or this renderer's own, so it must not be kept beyond
// either. A material that is not enabled, or names no texture, leaves the renderer's texture in
// use.
const std::string& MeshRenderer::shownTexture() const {
    if (!material.empty())
        if (const Material* m = Material::find(material); m && !m->mainTexture.empty()) return m->mainTexture;
    return texture;
}

// The two offsets add up: 0.25 here and 0.5 on the material give 0.75. Unlike the texture, the
// material's offset counts even when it names no texture.
Vec2 MeshRenderer::shownTextureOffset() const {
    if (!material.empty())
        if (const Material* m = Material::find(material)) return textureOffset + m->mainTextureOffset;
    return textureOffset;
}

bool MeshRenderer::isPrimitive() const {
    static const char* const kPrimitives[] = {"box", "quad", "cylinder", "sphere", "capsule"};
    // The match is exact, so "Box" counts as a mesh file name.
    return std::any_of(std::begin(kPrimitives), std::end(kPrimitives), [&](const char* p) { return mesh == p; });
}

// --- Field tables ------------------------------------------------------------------------------------

const FieldTable& Camera::fields() {
    // Built once, on the first call. The loader refuses a key that is not in this table, so a new
    // member can be set from a scene file only after it is added here.
    static const FieldTable table = {
        HT_FIELD(Camera, fieldOfView),      HT_FIELD(Camera, nearClipPlane),   HT_FIELD(Camera, farClipPlane),
        HT_FIELD(Camera, clearFlags),       HT_FIELD(Camera, backgroundColor), HT_FIELD(Camera, depth),
        HT_FIELD(Camera, cullingMask),      HT_FIELD(Camera, viewportPosition), HT_FIELD(Camera, viewportSize),
    };
    return table;
}

const FieldTable& Light::fields() {
    static const FieldTable table = {
        HT_FIELD(Light, type),  HT_FIELD(Light, color),       HT_FIELD(Light, intensity),
        HT_FIELD(Light, range), HT_FIELD(Light, cullingMask),
    };
    return table;
}

const FieldTable& Material::fields() {
    static const FieldTable table = {
        HT_FIELD(Material, mainTexture),    HT_FIELD(Material, mainTextureOffset), HT_FIELD(Material, skyZenithColor),
        HT_FIELD(Material, skyHorizonColor), HT_FIELD(Material, skyGroundColor),
    };
    return table;
}

const FieldTable& MeshRenderer::fields() {
    static const FieldTable table = {
        HT_FIELD(MeshRenderer, mesh),
        HT_FIELD(MeshRenderer, color),
        HT_FIELD(MeshRenderer, emission),
        HT_FIELD(MeshRenderer, texture),
        HT_FIELD(MeshRenderer, textureOffset),
        HT_FIELD(MeshRenderer, material),
    };
    return table;
}

const FieldTable& SpriteRenderer::fields() {
    static const FieldTable table = {
        HT_FIELD(SpriteRenderer, sprite),
        HT_FIELD(SpriteRenderer, color),
        HT_FIELD(SpriteRenderer, flipX),
        HT_FIELD(SpriteRenderer, size),
    };
    return table;
}

const FieldTable& TextMesh::fields() {
    static const FieldTable table = {
        HT_FIELD(TextMesh, text),          HT_FIELD(TextMesh, color),  HT_FIELD(TextMesh, fontSize),
        HT_FIELD(TextMesh, characterSize), HT_FIELD(TextMesh, anchor),
    };
    return table;
}

// The loader creates components by type name through the registry, and a type missing from it is
// refused as unknown.
void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>();
    registry.add<Light>();
    registry.add<Material>();
    registry.add<MeshRenderer>();
    registry.add<SpriteRenderer>();
    registry.add<TextMesh>();
}

}  // namespace ht
