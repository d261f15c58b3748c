/*
 * Draws the world for each camera. Each frame the enabled components of the active nodes go into
 * lists that keep their memory, and every camera then draws from those lists: opaque meshes near
 * to far, the sky, and last the blended things far to near. Meshes are drawn at once, while sky,
 * sprites, text and particles gather in the shared triangle batch, which has to be flushed before
 * the program or the blend state changes. The members holding the current program, the light layer
 * of each lit program and the sampler mirror OpenGL's state to spare calls, so code that changes
 * that state directly must update them too.
 */
#include "platform/sdl/world_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/sdl/gpu_cache.hpp"
#include "platform/sdl/shaders.hpp"
#include "platform/sdl/text_renderer.hpp"
#include "platform/sdl/triangle_batch.hpp"

namespace ht::gl {

namespace {

// The dynamic_cast also accepts classes derived from T. The pointers are borrowed, so a component
// must outlive the frame that collected it.
template <class T>
void collect(SceneNode& node, std::vector<T*>& out) {
    for (int i = 0; i < node.componentCount(); ++i) {
        Component* c = node.component(i);
        if (c->enabled() && !c->destroyRequested())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
}

// Measures along the view axis, not straight to the point, and is negative behind the camera. From
// the origin looking along +z, the point (3, 0, 4) has depth 4, though it is 5 away.
float depthAlong(const Camera& camera, Vec3 world) {
    return Vec3::dot(world - camera.node().position(), camera.node().forward());
}

// Writes to the program in use, so the caller binds the one these locations belong to first. The
// third component switches the fog on (1) or off (0).
void setFog(int location, int colorLocation, const RenderSettings& s) {
    glUniform3f(location, s.fogStartDistance, s.fogEndDistance, s.fog ? 1.0f : 0.0f);
    glUniform3f(colorLocation, s.fogColor.r, s.fogColor.g, s.fogColor.b);
}

/// Sky colour along a view direction: the equator's at the horizon, blending to the sky
/// above and the ground below.
/// The sky along a view direction of height y (−1..1): the scene's sky material, or without one
/// its ambient gradient.
Rgba skyColor(const RenderSettings& s, const Material* sky, float y) {
    Rgba zenith = sky ? sky->skyZenithColor : s.ambientSkyColor;
    Rgba horizon = sky ? sky->skyHorizonColor : s.ambientEquatorColor;
    Rgba ground = sky ? sky->skyGroundColor : s.ambientGroundColor;
    // The square root makes the colour leave the horizon quickly: at y = 0.25 it is already
    // halfway to the zenith. Both branches give the horizon colour at y = 0, so no seam shows.
    return y >= 0 ? Rgba::lerp(horizon, zenith, std::sqrt(y)) : Rgba::lerp(horizon, ground, std::sqrt(-y));
}

}  // namespace

// Must run before the first draw. The four objects are kept by pointer and not owned, so they have
// to outlive the drawing. The reserved sizes are no limits; the lists grow beyond them when
// needed.
void WorldRenderer::open(Shaders& shaders, GpuCache& cache, TextRenderer& text, TriangleBatch& batch) {
    shaders_ = &shaders;
    cache_ = &cache;
    text_ = &text;
    batch_ = &batch;
    lights_.reserve(16);
    meshes_.reserve(256);
    sprites_.reserve(64);
    texts_.reserve(32);
    particles_.reserve(32);
    transparent_.reserve(256);
    opaque_.reserve(256);
    cameras_.reserve(8);
}

// --- Gathering ------------------------------------------------------------------------------------

void WorldRenderer::gatherNode(SceneNode& node) {
    // Stopping here leaves out the node's children too, whatever their own active flag says.
    if (!node.activeSelf()) return;
    collect(node, lights_);
    collect(node, meshes_);
    collect(node, sprites_);
    collect(node, texts_);
    collect(node, particles_);
    for (int i = 0; i < node.childCount(); ++i) gatherNode(*node.child(i));
}

// A component's place in its list follows the walk: active scene before persistent scene, parent
// before children. The sorts in drawCamera use that place to settle equal depths.
void WorldRenderer::gather(Engine& engine) {
    lights_.clear();
    meshes_.clear();
    sprites_.clear();
    texts_.clear();
    particles_.clear();
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (int i = 0; i < scene->rootCount(); ++i) gatherNode(*scene->root(i));
    cameras_.clear();
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) cameras_.push_back(c);
    // Insertion sort: stable, and no allocation.
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j) std::swap(cameras_[j - 1], cameras_[j]);
}

// --- Cameras ----------------------------------------------------------------------------------------

void WorldRenderer::draw(Engine& engine, int width, int height, float scale) {
    gather(engine);
    program_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys both the scissor rectangle and the depth mask; with either left over from
    // earlier drawing, the clear below would miss pixels or skip the depth.
    glDepthMask(GL_TRUE);
    if (cameras_.empty()) {  // nothing sees the world
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The cameras are sorted by rising depth value, so one with a higher value draws over those
    // before it.
    for (Camera* camera : cameras_) drawCamera(*camera, engine.renderSettings(), scale);
    batch_->flush();
    if (level0Bound_) glBindSampler(0, 0);  // the interface chooses its own
    level0Bound_ = false;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

void WorldRenderer::drawCamera(const Camera& camera, const RenderSettings& settings, float scale) {
    Rect r = camera.pixelRect();  // in the screen's pixels
    r = {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    // Rounds the edges rather than the size, so neighbouring views meet without a gap. At scale
    // 0.5, a view 101 pixels wide from 0 ends at 50.5, rounded to 51, and one starting at 101
    // begins at 51 too.
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.xMax())), y1 = static_cast<int>(std::lround(r.yMax()));
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    // The viewport does not confine glClear; the scissor does, and keeps this camera from wiping
    // the views of others.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case Camera::Skybox:  // the sky is drawn behind the opaque meshes once they are in
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::SolidColor: {
        Rgba c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    // Keeps the colours of the cameras before and forgets their depths, so this camera's things
    // lie on top of the picture.
    case Camera::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    default:
        break;
    }

    Mat4 view = camera.viewMatrix(), projection = camera.projectionMatrix();
    // Taking the planes from projection times view puts them in world space, where drawMesh tests
    // its bounds. The planes, eye_, forward_ and pixelsAtUnit_ must all be set before this
    // camera's first mesh.
    setViewPlanes(projection * view);
    eye_ = camera.node().position();
    forward_ = camera.node().forward();
    // Pixels covered by one world unit at distance one. A view 720 pixels high with a 90 degree
    // field gives 360 / tan 45° = 360, so a unit seen from 10 away covers 36 pixels.
    pixelsAtUnit_ = 0.5f * static_cast<float>(y1 - y0) / std::tan(camera.fieldOfView * mathf::kDegToRad * 0.5f);
    // Uniform values belong to a program, so each one is bound in turn to receive them. Later
    // draws then set only what differs from mesh to mesh.
    for (const LitProgram* lit : {&shaders_->lit, &shaders_->litUntextured}) {
        glUseProgram(lit->id);
        glUniformMatrix4fv(lit->view, 1, GL_FALSE, view.m);
        glUniformMatrix4fv(lit->projection, 1, GL_FALSE, projection.m);
        glUniform3f(lit->ambientSky, settings.ambientSkyColor.r, settings.ambientSkyColor.g, settings.ambientSkyColor.b);
        glUniform3f(lit->ambientEquator, settings.ambientEquatorColor.r, settings.ambientEquatorColor.g, settings.ambientEquatorColor.b);
        glUniform3f(lit->ambientGround, settings.ambientGroundColor.r, settings.ambientGroundColor.g, settings.ambientGroundColor.b);
        setFog(lit->fog, lit->fogColor, settings);
    }
    for (const UnlitProgram* unlit : {&shaders_->unlit, &shaders_->particles}) {
        glUseProgram(unlit->id);
        glUniformMatrix4fv(unlit->view, 1, GL_FALSE, view.m);
        glUniformMatrix4fv(unlit->projection, 1, GL_FALSE, projection.m);
        setFog(unlit->fog, unlit->fogColor, settings);
    }
    // The loops above bound programs without useLit or useUnlit. Zero makes the next of those
    // calls bind its program and set the culling that goes with it.
    program_ = 0;
    // No light set counts as uploaded now, so the first mesh of each lit program sends the lights
    // again; they may have moved or changed since.
    uploadedLayer_[0] = uploadedLayer_[1] = -1;

    // Opaque meshes, near state: depth written, back faces culled, no blending.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    transparent_.clear();
    opaque_.clear();
    for (int i = 0; i < static_cast<int>(meshes_.size()); ++i) {
        const MeshRenderer& m = *meshes_[static_cast<size_t>(i)];
        if (!camera.drawsLayer(m.node().layer())) continue;
        // Either cause is enough: an opaque colour over a translucent picture is blended too. An
        // alpha of 0.9995 still counts as opaque.
        bool translucent = m.color.a < 0.999f || cache_->texture(m.shownTexture()).translucent;
        (translucent ? transparent_ : opaque_).push_back({depthAlong(camera, m.node().position()), Kind::Mesh, i});
    }
    // Near to far: what stands in front fills its pixels first, and the depth test then spares
    // the wall behind it the texture reads and lighting there.
    std::sort(opaque_.begin(), opaque_.end(), [](const Queued& a, const Queued& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
    });
    int opaqueDraws = 0;
    for (const Queued& o : opaque_) {
        drawMesh(*meshes_[static_cast<size_t>(o.index)]);
        // A software renderer rasterizes what was flushed on its own threads while this one
        // goes on submitting: the frame then costs about the longer of the two, not their sum.
        if (++opaqueDraws % kDrawsPerFlush == 0) glFlush();
    }
    // Has to come before the blended things, which mix with the colour already behind them.
    if (camera.clearFlags == Camera::Skybox) drawSky(camera, settings);
    // Sprites, texts and particles are queued for blending without an opacity test; only meshes
    // are divided between the two queues.
    auto addTransparent = [&](const auto& list, Kind kind) {
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const SceneNode& n = list[static_cast<size_t>(i)]->node();
            if (camera.drawsLayer(n.layer())) transparent_.push_back({depthAlong(camera, n.position()), kind, i});
        }
    };
    addTransparent(sprites_, Kind::Sprite);
    addTransparent(texts_, Kind::Text);
    addTransparent(particles_, Kind::Particles);
    // Returning here is fine for the next camera: blending is off, depth writing is on and the
    // batch holds nothing.
    if (transparent_.empty()) return;

    // Queued things far to near, blended, without writing depth.
    std::sort(transparent_.begin(), transparent_.end(), [](const Queued& a, const Queued& b) {
        // Blending depends on order, and std::sort may swap equals. Kind and index make the order
        // complete, so overlapping things at one depth do not change places from frame to frame.
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.index < b.index;
    });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 leaves 0.5 + 0.5 *
    // 0.5 = 0.75, where the colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so opaque meshes still hide what is behind them, but one blended
    // thing cannot cut out another.
    glDepthMask(GL_FALSE);
    for (const Queued& t : transparent_) {
        size_t i = static_cast<size_t>(t.index);
        switch (t.kind) {
        case Kind::Mesh:
            // Drawn immediately, while the other kinds only gather triangles. The far to near
            // order still holds because useLit flushes the batch when it takes over from an unlit
            // program.
            drawMesh(*meshes_[i]);
            break;
        case Kind::Sprite:
            useUnlit(shaders_->unlit);
            drawSprite(*sprites_[i]);
            break;
        case Kind::Text:
            useUnlit(shaders_->unlit);
            drawText(*texts_[i]);
            break;
        case Kind::Particles:
            useUnlit(shaders_->particles);
            drawParticles(*particles_[i], camera);
            break;
        }
    }
    // The last gathered triangles need blending on and depth writing off, so they go out before
    // both are restored.
    batch_->flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void WorldRenderer::drawSky(const Camera& camera, const RenderSettings& settings) {
    // A grid over the viewport on the far plane, coloured by each corner's view direction.
    // Drawn after the opaque meshes, it colours only the pixels they left empty.
    constexpr int kRows = 16;
    batch_->flush();
    glUseProgram(shaders_->plain.id);
    // Recording this program makes the next useLit or useUnlit see a change. Without it a
    // translucent mesh could follow with culling still off.
    program_ = shaders_->plain.id;
    glEnable(GL_DEPTH_TEST);
    // The quads lie at the very depth the buffer was cleared to, so a strict GL_LESS would reject
    // them everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Half the size of the view at distance one. For a level camera with a 90 degree field and
    // aspect 2, the top right corner looks along (2, 1, 1), whose normalized height is about 0.41.
    float halfHeight = std::tan(camera.fieldOfView * mathf::kDegToRad * 0.5f);
    float halfWidth = halfHeight * camera.aspect();
    const SceneNode& n = camera.node();
    Vec3 f = n.forward(), r = n.right(), u = n.up();
    const Material* sky = settings.skyMaterial.empty() ? nullptr : Material::find(settings.skyMaterial);
    auto corner = [&](float x, float y) {
        float dirY = (f + r * (x * halfWidth) + u * (y * halfHeight)).normalized().y;
        return TriangleBatch::vertex({x, y, 1}, {0.5f, 0.5f}, skyColor(settings, sky, dirY));
    };
    for (int row = 0; row < kRows; ++row) {
        // Colours are blended in straight lines between corners, so the rows are what follows the
        // curve of skyColor. Row 0 spans −1 to −0.875, and each row ends exactly where the next
        // begins.
        float y0 = -1 + 2.0f * static_cast<float>(row) / kRows, y1 = -1 + 2.0f * static_cast<float>(row + 1) / kRows;
        batch_->quad(corner(-1, y0), corner(1, y0), corner(1, y1), corner(-1, y1));
    }
    batch_->flush();
    glDepthMask(GL_TRUE);
}

// --- Meshes -------------------------------------------------------------------------------------------

void WorldRenderer::useLit(const LitProgram& lit) {
    // Culling changes along with the program: on here, off in useUnlit. Since an unchanged program
    // returns early, code that switches culling elsewhere must also change program_.
    if (program_ == lit.id) return;
    batch_->flush();
    glUseProgram(lit.id);
    glEnable(GL_CULL_FACE);
    program_ = lit.id;
}

// Also hands texture unit 0 back to the textures' own filtering. useLit has no such step, because
// drawMesh settles the sampler for each mesh.
void WorldRenderer::useUnlit(const UnlitProgram& unlit) {
    if (program_ == unlit.id) return;
    batch_->flush();
    glUseProgram(unlit.id);
    glDisable(GL_CULL_FACE);  // sprites and text show from both sides
    if (level0Bound_) glBindSampler(0, 0);  // their pictures keep their own filtering
    level0Bound_ = false;
    program_ = unlit.id;
}

void WorldRenderer::uploadLights(const LitProgram& lit, int layer) {
    // The slot is picked by address, so lit must be one of the two programs inside shaders_, not a
    // copy. It must also be in use, as the uniforms below go to the current program.
    int& uploaded = uploadedLayer_[&lit == &shaders_->lit ? 0 : 1];
    if (layer == uploaded) return;
    uploaded = layer;
    float vectors[kMaxLights * 4], colors[kMaxLights * 4];
    int count = 0;
    for (const Light* light : lights_) {
        // Lights past the limit are dropped in gathering order, not by distance or brightness.
        if (count == kMaxLights) break;
        if (!light->lightsLayer(layer)) continue;
        float* v = vectors + count * 4;
        float* c = colors + count * 4;
        if (light->type == Light::Point) {
            Vec3 p = light->node().position();
            // The fourth component tells the two kinds apart: 1 for a position, 0 for a direction.
            v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = 1;
        } else {
            Vec3 d = light->direction().normalized();
            v[0] = d.x, v[1] = d.y, v[2] = d.z, v[3] = 0;
        }
        // Intensity is multiplied in here, which leaves the fourth component free for the range.
        // Colour (1, 0.5, 0) at intensity 2 is sent as (2, 1, 0).
        c[0] = light->color.r * light->intensity;
        c[1] = light->color.g * light->intensity;
        c[2] = light->color.b * light->intensity;
        c[3] = light->range;
        ++count;
    }
    // Sent even when zero, or the lights of the layer before would go on shining.
    glUniform1i(lit.lightCount, count);
    if (count > 0) {
        glUniform4fv(lit.lightVectors, count, vectors);
        glUniform4fv(lit.lightColors, count, colors);
    }
}

void WorldRenderer::setViewPlanes(const Mat4& m) {
    // Each plane is the last row of the matrix plus or minus one of the others.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // A point is inside where −w <= x <= w in clip space, that is w + x >= 0 and w − x >=
            // 0, and likewise for y and z. All six planes are therefore positive towards the
            // inside.
            float sign = side == 0 ? 1.0f : -1.0f;
            float* plane = viewPlanes_[axis * 2 + side];
            for (int col = 0; col < 4; ++col) plane[col] = m.at(3, col) + sign * m.at(axis, col);
            float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            // With a normal of length one the plane gives true distances in world units, which
            // inView compares with a radius.
            if (length > 0)
                for (int col = 0; col < 4; ++col) plane[col] /= length;
        }
}

// Errs towards drawing: a sphere beyond a corner of the view may pass all six tests, but one that
// reaches into the view is not refused. A centre 3 outside a plane is dropped with radius 2 and
// kept with radius 4.
bool WorldRenderer::inView(Vec3 center, float radius) const {
    for (const auto& plane : viewPlanes_)
        if (plane[0] * center.x + plane[1] * center.y + plane[2] * center.z + plane[3] < -radius) return false;
    return true;
}

void WorldRenderer::drawMesh(const MeshRenderer& renderer) {
    const SceneNode& node = renderer.node();
    Vec3 scale = node.lossyScale();
    // A mesh flattened to nothing along an axis is not drawn; the inverse scale for the normals
    // would divide by zero.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return;
    const GpuMesh* mesh = cache_->mesh(renderer.mesh);
    if (!mesh) return;
    Vec3 position = node.position();
    Quat rotation = node.rotation();
    float largestScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    Vec3 center = position + rotation * Vec3::scale(scale, mesh->boundsCenter);
    // The largest factor keeps the sphere around the mesh under uneven scale: radius 2 with scale
    // (1, 3, 1) becomes 6.
    float radius = mesh->boundsRadius * largestScale;
    if (!inView(center, radius)) return;  // wholly outside the view
    if (!mesh->coarser.empty()) {
        // Seen small, a round mesh with fewer segments shows the same outline to a fraction of a pixel.
        float nearest = Vec3::dot(center - eye_, forward_) - radius;
        // Passes the radius in pixels at the sphere's nearest depth: 0.5 scaled by 2, at 360
        // pixels per unit and depth 10, is 36 pixels. When the sphere reaches the eye's plane, the
        // full mesh stays.
        if (nearest > 0) mesh = &mesh->detailFor(mesh->roundRadius * largestScale * pixelsAtUnit_ / nearest, kOutlineTolerancePixels);
    }
    // A mesh without a picture is drawn by the program that reads none.
    const GpuTexture& picture = cache_->texture(renderer.shownTexture());
    const LitProgram& lit = picture.id == cache_->white().id ? shaders_->litUntextured : shaders_->lit;
    useLit(lit);
    uploadLights(lit, node.layer());
    Mat4 model = Mat4::trs(position, rotation, scale);
    // Normals go through the inverse transpose: the rotation with the inverse scale.
    Vec3 nx = rotation * Vec3(1 / scale.x, 0, 0), ny = rotation * Vec3(0, 1 / scale.y, 0), nz = rotation * Vec3(0, 0, 1 / scale.z);
    // Stored by columns, nx first, as OpenGL expects it; neverMinified reads it in the same order.
    const float normalMatrix[9] = {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z};
    glUniformMatrix4fv(lit.model, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, normalMatrix);
    Rgba c = renderer.color;
    glUniform4f(lit.color, c.r, c.g, c.b, c.a);
    glUniform1f(lit.emission, renderer.emission);
    Vec2 offset = renderer.shownTextureOffset();
    glUniform2f(lit.textureOffset, offset.x, offset.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.id);
    // Choosing the mipmap costs a software renderer about as much as reading it: walls and
    // floors seen close up are read from the full-size level alone.
    bool level0 = &lit == &shaders_->lit && neverMinified(*mesh, picture, model, rotation, scale, normalMatrix);
    // A bound sampler object overrides the texture's own filtering, and 0 gives that back. The
    // call is made only on a change.
    if (level0 != level0Bound_) {
        glBindSampler(0, level0 ? cache_->level0Sampler() : 0);
        level0Bound_ = level0;
    }
    // A mirroring scale turns the winding around.
    bool mirrored = scale.x * scale.y * scale.z < 0;
    // One or three negative factors mirror the mesh; two amount to a rotation and leave the
    // winding alone.
    if (mirrored) glFrontFace(GL_CW);
    glBindVertexArray(mesh->vertexArray);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // The other draws count on the counter-clockwise default.
    if (mirrored) glFrontFace(GL_CCW);
}

bool WorldRenderer::neverMinified(const GpuMesh& mesh, const GpuTexture& picture, const Mat4& model, Quat rotation, Vec3 scale,
                                  const float (&normalMatrix)[9]) const {
    // Without recorded faces nothing can be proved about the texel sizes, so the answer is no.
    if (mesh.faces.empty()) return false;
    const float* m = normalMatrix;
    for (const GpuMesh::Face& face : mesh.faces) {
        Vec3 n = face.normal;
        Vec3 normal(m[0] * n.x + m[3] * n.y + m[6] * n.z, m[1] * n.x + m[4] * n.y + m[7] * n.z, m[2] * n.x + m[5] * n.y + m[8] * n.z);
        ViewPolygon shown;
        for (Vec3 corner : face.corners) shown.points[shown.count++] = model.multiplyPoint(corner);
        // Only the sign counts, so the normal needs no scaling to length one, and as the face is
        // flat any of its corners will do.
        if (Vec3::dot(normal, eye_ - shown.points[0]) <= 0) continue;  // turned away: culled
        clipToView(shown);
        // A texel's reach across and up, in world units.
        Vec3 texelU = rotation * Vec3::scale(scale, face.alongU) * (1.0f / static_cast<float>(picture.width));
        // alongV divided by the picture's height is one texel's step: 4 units over 256 texels make
        // 1/64 unit.
        Vec3 texelV = rotation * Vec3::scale(scale, face.alongV) * (1.0f / static_cast<float>(picture.height));
        // Texels show smallest at the corners of what is in view: farthest, or most slantwise.
        for (int i = 0; i < shown.count; ++i) {
            Vec3 ray = shown.points[i] - eye_;
            float distance = ray.length();
            // Too near to divide by the distance; the mesh then keeps the usual filtering.
            if (distance < 1e-4f) return false;
            Vec3 r = ray * (1 / distance);
            // Only the part square to the line of sight shows; it shrinks with the distance.
            for (Vec3 texel : {texelU, texelV}) {
                Vec3 across = texel - r * Vec3::dot(texel, r);
                // Compares pixels per texel with the limit, without dividing. A texel of 1/64 unit
                // seen squarely at 640 pixels per unit from distance 5 shows 10 / 5 = 2 pixels.
                if (across.length() * pixelsAtUnit_ < distance * kLeastTexelPixels) return false;
            }
        }
    }
    // Also reached when no face is turned to the eye or left in view.
    return true;
}

// Cuts the polygon by one plane after another, each cut working on what the last one kept. A
// convex polygon gains at most one corner per plane, so the array in ViewPolygon needs room for a
// face's corners plus six.
void WorldRenderer::clipToView(ViewPolygon& polygon) const {
    for (const auto& plane : viewPlanes_) {
        ViewPolygon kept;
        auto side = [&](Vec3 p) { return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3]; };
        for (int i = 0; i < polygon.count; ++i) {
            Vec3 a = polygon.points[i], b = polygon.points[(i + 1) % polygon.count];
            float sa = side(a), sb = side(b);
            if (sa >= 0) kept.points[kept.count++] = a;
            // The edge crosses the plane where the distance falls to zero: from 3 to −1, that is
            // 3/4 of the way from a to b. As the two signs differ, the divisor cannot be zero.
            if ((sa >= 0) != (sb >= 0)) kept.points[kept.count++] = a + (b - a) * (sa / (sa - sb));
        }
        polygon = kept;
        if (polygon.count == 0) return;
    }
}

// --- Sprites, text, particles ------------------------------------------------------------------------

void WorldRenderer::drawSprite(const SpriteRenderer& sprite) {
    // Corners are moved to world space here, so sprites of different nodes can share one draw. The
    // caller has already chosen the program.
    const SceneNode& n = sprite.node();
    float hx = sprite.size.x * 0.5f, hy = sprite.size.y * 0.5f;
    float u0 = sprite.flipX ? 1.0f : 0.0f, u1 = 1 - u0;
    batch_->useTexture(cache_->texture(sprite.sprite).id);
    Rgba c = sprite.color;
    batch_->quad(TriangleBatch::vertex(n.transformPoint({-hx, -hy, 0}), {u0, 0}, c),
                 TriangleBatch::vertex(n.transformPoint({hx, -hy, 0}), {u1, 0}, c),
                 TriangleBatch::vertex(n.transformPoint({hx, hy, 0}), {u1, 1}, c),
                 TriangleBatch::vertex(n.transformPoint({-hx, hy, 0}), {u0, 1}, c));
}

void WorldRenderer::drawText(const TextMesh& text) {
    int column = TextAnchor::column(text.anchor), row = TextAnchor::row(text.anchor);
    const TextLayout& laidOut = text_->layout(text.text, kTextMeshPixels, column);
    if (laidOut.glyphs.empty()) return;
    // The layout is made at one fixed pixel size and scaled to the glyph height in world units.
    float unitsPerTexel = text.glyphHeight() / kTextMeshPixels;
    float w = static_cast<float>(laidOut.width) * unitsPerTexel, h = static_cast<float>(laidOut.height) * unitsPerTexel;
    // Shifts the block so that the anchor lies on the node's origin. Column 1 and row 1 centre it:
    // a text 4 wide and 2 high starts at left −2 and top 1.
    float left = -0.5f * static_cast<float>(column) * w, top = 0.5f * static_cast<float>(row) * h;
    const SceneNode& n = text.node();
    Rgba c = text.color;
    for (const GlyphQuad& g : laidOut.glyphs) {
        float x0 = left + g.left * unitsPerTexel, x1 = left + g.right * unitsPerTexel;
        // Layout rows count downwards and the node's y upwards, hence the subtraction; y0 is the
        // lower edge.
        float y1 = top - g.top * unitsPerTexel, y0 = top - g.bottom * unitsPerTexel;
        // Asked for each glyph, as each names its own texture; a run of glyphs with the same one
        // stays in one draw.
        batch_->useTexture(g.texture);
        batch_->quad(TriangleBatch::vertex(n.transformPoint({x0, y0, 0}), {g.u0, g.v0}, c),
                     TriangleBatch::vertex(n.transformPoint({x1, y0, 0}), {g.u1, g.v0}, c),
                     TriangleBatch::vertex(n.transformPoint({x1, y1, 0}), {g.u1, g.v1}, c),
                     TriangleBatch::vertex(n.transformPoint({x0, y1, 0}), {g.u0, g.v1}, c));
    }
}

float WorldRenderer::particleReach(float alpha) {
    // The dot's alpha is alpha * smoothstep(s) with s = 1 - r, and smoothstep(s) <= 3s^2: out
    // where that stays under half a step of 8 bits it changes no colour.
    constexpr float kNoChange = 0.5f / 255;
    if (alpha <= kNoChange) return 0;
    // Solves 3 * alpha * s^2 = kNoChange for s. Alpha 1 reaches about 0.97 of the radius, alpha
    // 0.01 about 0.74. The early return above keeps the root below one, so the result stays
    // positive.
    return 1 - std::sqrt(kNoChange / alpha / 3);
}

void WorldRenderer::drawParticles(const ParticleSystem& system, const Camera& camera) {
    if (system.particleCount() == 0) return;
    // The quads are spanned by the camera's own axes and so face it, which is why they are built
    // anew for each camera.
    Vec3 right = camera.node().right(), up = camera.node().up();
    batch_->useTexture(cache_->dot().id);
    for (int i = 0; i < system.particleCount(); ++i) {
        const Particle& p = system.particle(i);
        float half = p.size * 0.5f;
        Rgba c = p.color;
        // A particle aged 1 of 4 keeps 0.75 of its alpha. A lifetime of zero or less means no
        // fading, and avoids the division.
        c.a *= p.lifetime > 0 ? mathf::clamp01(1 - p.age / p.lifetime) : 1;  // fade out over the life
        float reach = particleReach(c.a);
        if (reach <= 0) continue;
        // The quad and its texture coordinates shrink by the same reach, so the dot keeps its size
        // and only the invisible rim is left out. Reach 0.5 gives half the quad, with coordinates
        // 0.25 to 0.75.
        Vec3 rx = right * (half * reach), uy = up * (half * reach);
        float low = 0.5f - 0.5f * reach, high = 0.5f + 0.5f * reach;
        batch_->quad(TriangleBatch::vertex(p.position - rx - uy, {low, low}, c),
                     TriangleBatch::vertex(p.position + rx - uy, {high, low}, c),
                     TriangleBatch::vertex(p.position + rx + uy, {high, high}, c),
                     TriangleBatch::vertex(p.position - rx + uy, {low, high}, c));
    }
}

}  // namespace ht::gl
