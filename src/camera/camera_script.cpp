/*
 * Steers fakePos in update and writes the node's position from it at the end. The order matters:
 * choose the follow point, creep back in z, back away for points near the screen's edge, pan by
 * the dead zone, let a cut-scene override the result, then add springs, shake and a slight pull to
 * the hero. Zones join cameraZoneList once, while focusPos and activeCutsceneCamera are requests
 * that update clears, so their setters must repeat them every frame.
 */
#include "camera/camera_script.hpp"

#include "camera/camera_zone_script.hpp"
#include "camera/cutscene_camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

Handle<CameraScript> CameraScript::cameraScriptInstance;

const FieldTable& CameraScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CameraScript, safeZoneBottomRef), HT_FIELD(CameraScript, safeZoneTopRef),
        HT_FIELD(CameraScript, focusPos),          HT_FIELD(CameraScript, focusPosSmoothed),
        HT_FIELD(CameraScript, fakePos),           HT_FIELD(CameraScript, kickbackPos),
        HT_FIELD(CameraScript, kickbackSoftPos),   HT_FIELD(CameraScript, screenshakeAmount),
        HT_FIELD(CameraScript, glassMaterial),     HT_FIELD(CameraScript, glassMaterialBright),
        HT_FIELD(CameraScript, startPos),
    };
    return table;
}

namespace {
Vec3 randomJitter(float amount) {
    Random& r = Engine::current().random();
    return {r.range(-amount, amount), r.range(-amount, amount), r.range(-amount, amount)};
}
}  // namespace

// The push goes into the speed, not the position, so it adds to motion already under way and
// update turns it into an offset.
void CameraScript::Kickback(Vec3 dir) { kickbackSpeed += dir + randomJitter(0.025f); }

void CameraScript::KickbackSoft(Vec3 dir) { kickbackSoftSpeed += dir + randomJitter(0.025f); }

void CameraScript::Screenshake(float strength) { screenshakeAmount += strength; }

void CameraScript::onStart() {
    Engine& engine = Engine::current();
    thePlayer = engine.activeScene().find("Player");
    theCamera = node().getComponent<Camera>();
    Vec3 here = node().position();
    SceneNode* hero = thePlayer.get();
    if (RootScript::InMotorcycleLevel() || !hero) fakePos = here;
    else fakePos = {hero->position().x, hero->position().y + 1.8f, here.z};
    startPos = fakePos;
    safeZoneBottomRef = {0.4f, 0.2f};
    safeZoneTopRef = {0.6f, 0.6f};
    RenderSettings& rs = engine.renderSettings();
    // The base distances are taken once here, because update overwrites the render settings with
    // base plus retreat; a start below 18 is raised to 18.
    fogStart = mathf::clamp(rs.fogStartDistance, 18.0f, 9999.0f);
    fogEnd = rs.fogEndDistance;
    Vec2 heroXY = hero ? Vec2(hero->position().x, hero->position().y) : Vec2(fakePos.x, fakePos.y);
    focusPos = focusPosSmoothed = heroXY;
    node().setPosition(fakePos);
    // Screens narrower than 16:9 show the same width of the level.
    if (Camera* camera = theCamera.get(); camera && !RootScript::InMotorcycleLevel()) {
        Screen& screen = engine.screen();
        float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
        // The factor never drops below 1, so wider screens keep the set angle; at 4:3 it is 1.333,
        // turning 60 degrees into 80.
        camera->fieldOfView *= mathf::clamp(1.7777778f / aspect, 1.0f, 47.0f);
    }
}

void CameraScript::update() {
    SceneNode* hero = thePlayer.get();
    Camera* camera = theCamera.get();
    if (!hero || !camera) return;
    PlayerScript* heroScript = PlayerScript::playerScriptInstance.get();
    Vec3 heroPos = hero->position();

    if (focusPos.x == -999) {
        float lookAhead = heroScript ? mathf::clamp(heroScript->speed.x * 200, -1.0f, 1.0f) : 0.0f;
        focusPos = Vec2(heroPos.x, heroPos.y) + Vec2(lookAhead, 0);
        panSmoothAmount = 0.075f;
        bool grounded = heroScript && heroScript->onGround;
        safeZoneTopRef = Dampen::DampUnscaled(Vec2(0.6f, grounded ? 0.4f : 0.6f), safeZoneTopRef, 0.05f);
    } else {
        panSmoothAmount = 0.15f;
        safeZoneTopRef = Dampen::DampUnscaled(Vec2(0.6f, 0.6f), safeZoneTopRef, 0.08f);
    }

    // After every zoom-out the camera creeps back to its resting distance.
    fakePos = Dampen::DampUnscaled(Vec3(fakePos.x, fakePos.y, startPos.z), fakePos, 0.002f);
    // ZoomToFit measures with the camera node, which keeps last frame's pose until the end of
    // update, so these calls do not see each other's effect and their retreats add up.
    ZoomToFit(heroPos, 0.1f, 1, 0);
    // The fight stays in view: every living enemy engaged with the hero.
    if (RootScript* root = RootScript::rootInstance.get())
        for (const Handle<EnemyScript>& entry : root->enemyList)
            if (EnemyScript* enemy = entry.get(); enemy && !enemy->dead && enemy->engagedWithPlayer)
                ZoomToFit(enemy->node().position(), 0.125f, 1, 0);

    // Active zones keep their points in view; the first point of each also draws the follow point.
    for (const Handle<CameraZoneScript>& entry : cameraZoneList) {
        CameraZoneScript* zone = entry.get();
        if (!zone || !zone->activated) continue;
        Vec3 origin = zone->node().position();
        for (size_t i = 0; i < zone->focusPoints.size(); ++i) {
            Vec2 p = Vec2(origin.x, origin.y) + zone->focusPoints[i];
            ZoomToFit({p.x, p.y, 0}, zone->edgeSize, zone->actualZoomStrength, i == 0 ? zone->actualMoveStrength : 0);
        }
    }

    focusPosSmoothed = Dampen::DampUnscaled(focusPos, focusPosSmoothed, panSmoothAmount / 3);

    // For a camera looking along +z, -fakePos.z is the distance to the plane z = 0, so the corners
    // lie on the play plane.
    Vec3 bottom = camera->viewportToWorldPoint({safeZoneBottomRef.x, safeZoneBottomRef.y, -fakePos.z});
    Vec3 top = camera->viewportToWorldPoint({safeZoneTopRef.x, safeZoneTopRef.y, -fakePos.z});
    safeZoneBottom = {bottom.x, bottom.y};
    safeZoneTop = {top.x, top.y};

    float f = RootScript::timescaleUnscaled;
    // Only part of the overshoot past an edge is corrected: 2 units past it with a pan of 0.15
    // moves the camera 0.3 at a frame factor of 1. Inside the zone the pan does nothing.
    if (focusPosSmoothed.x < safeZoneBottom.x) fakePos.x -= (safeZoneBottom.x - focusPosSmoothed.x) * panSmoothAmount * f;
    else if (focusPosSmoothed.x > safeZoneTop.x) fakePos.x += (focusPosSmoothed.x - safeZoneTop.x) * panSmoothAmount * f;
    if (focusPosSmoothed.y < safeZoneBottom.y) fakePos.y -= (safeZoneBottom.y - focusPosSmoothed.y) * panSmoothAmount * f;
    else if (focusPosSmoothed.y > safeZoneTop.y) fakePos.y += (focusPosSmoothed.y - safeZoneTop.y) * panSmoothAmount * f;

    if (CutsceneCameraScript* cutscene = activeCutsceneCamera.get()) {
        // A slow hand-held sway around the cut-scene camera's place.
        float t = static_cast<float>(Engine::current().time().timeSinceLevelLoad());
        // This replaces all steering done above; once the requests stop, the camera pans and
        // creeps back from this place instead of jumping.
        fakePos = cutscene->node().position() + Vec3(std::sin(t * 0.8f) * 0.05f, std::cos(t * 1.2f + 1) * 0.06f, 0);
        activeCutsceneCamera.reset();
    }

    // Fog keeps its distance from the play plane while the camera backs away.
    RenderSettings& rs = Engine::current().renderSettings();
    float backedAway = startPos.z - fakePos.z;
    rs.fogStartDistance = fogStart + backedAway;
    rs.fogEndDistance = fogEnd + backedAway;

    float glassScroll = fakePos.x + fakePos.y;
    if (Material* glass = glassMaterial.empty() ? nullptr : Material::find(glassMaterial))
        glass->mainTextureOffset = {0, glassScroll * 0.025f};
    if (Material* glass = glassMaterialBright.empty() ? nullptr : Material::find(glassMaterialBright))
        glass->mainTextureOffset = {0, glassScroll * 0.075f};

    float t = RootScript::timescale;
    // The pull towards zero joins the speed before damping: an offset of 1 at rest, with t = 1,
    // gets a pull of -0.36, a speed of -0.25 and ends near 0.75. At t = 0 nothing changes, so both
    // springs freeze.
    kickbackSpeed += Dampen::DampAdd(Vec3(), kickbackPos, 0.45f);
    kickbackSpeed *= std::pow(0.7f, t);
    kickbackPos += kickbackSpeed * t;
    kickbackSoftSpeed += Dampen::DampAdd(Vec3(), kickbackSoftPos, 0.085f);
    kickbackSoftSpeed *= std::pow(0.7f, t);
    kickbackSoftPos += kickbackSoftSpeed * t;

    // The shake fades in unscaled time, about 26 percent per sixtieth of a second, so it dies out
    // even while the springs are frozen.
    screenshakeAmount = Dampen::DampUnscaled(0.0f, screenshakeAmount, 0.3f);

    Random& random = Engine::current().random();
    Vec3 shake{random.range(-screenshakeAmount, screenshakeAmount), random.range(-screenshakeAmount, screenshakeAmount), 0};
    // The offsets go to the node and are not stored in fakePos, so they vanish once springs and
    // shake settle. The 0.05 pull starts from last frame's node position and acts in z too.
    node().setPosition(fakePos + (heroPos - node().position()) * 0.05f + kickbackPos + kickbackSoftPos + shake * 0.3f);

    focusPos = {-999, -999};
}

CameraZoneScript* CameraScript::ActiveZone() const {
    for (const Handle<CameraZoneScript>& entry : cameraZoneList)
        if (CameraZoneScript* zone = entry.get(); zone && zone->activated) return zone;
    return nullptr;
}

// Backs fakePos away in proportion to how far pos lies outside the band, leaving x and y alone. It
// relies on update having checked that the camera exists.
void CameraScript::ZoomToFit(Vec3 pos, float edgeSize, float zoomStrength, float moveStrength) {
    Camera* camera = theCamera.get();
    Vec3 v3 = camera->worldToViewportPoint(pos);
    Vec2 v{v3.x, v3.y};
    if (moveStrength > 0) focusPosSmoothed = Dampen::DampUnscaled(Vec2(pos.x, pos.y), focusPosSmoothed, moveStrength);
    Vec2 inBand{mathf::clamp(v.x, edgeSize, 1 - edgeSize), mathf::clamp(v.y, edgeSize, 1 - edgeSize)};
    if (zoomStrength > 0 && (v.x != inBand.x || v.y != inBand.y)) {
        // With an edge of 0.1, a point at x = 1.0 is clamped to 0.9, so e is 0.1; at strength 1,
        // full ramp and a frame factor of 1 the camera backs away 0.15 units.
        float e = Vec2::distance(v, inBand);
        // Zoom-outs ramp in over the first four seconds of a level.
        float rampIn = mathf::clamp01(static_cast<float>(Engine::current().time().timeSinceLevelLoad()) * 0.25f);
        fakePos -= Vec3::forward() * (e * rampIn * 1.5f * zoomStrength * RootScript::timescaleUnscaled);
    }
}

}  // namespace ht
