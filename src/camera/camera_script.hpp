#pragma once
// The gameplay camera on "Main Camera": follows the hero with a dead zone that rises while he
// is in the air, looks a little ahead of his running, backs away to keep him inside the
// screen, and adds a stiff and a soft kickback spring and a random shake on top.
// fakePos is where the camera steers; the node sits at fakePos plus the transient offsets.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class Camera;

class CameraScript : public Component {
public:
    HT_COMPONENT(CameraScript)
    static Handle<CameraScript> cameraScriptInstance;

    Handle<SceneNode> thePlayer;
    /// The dead zone's corners in the world this frame, and in viewport units.
    Vec2 safeZoneBottom;
    Vec2 safeZoneBottomRef{0.4f, 0.2f};
    Vec2 safeZoneTop;
    Vec2 safeZoneTopRef{0.6f, 0.6f};
    /// The point to follow this frame; (−999, −999): nothing set it, follow the hero.
    Vec2 focusPos{-999, -999};
    Vec2 focusPosSmoothed;
    float panSmoothAmount = 0.075f;
    /// Position at start-up; its z is the resting distance.
    Vec3 startPos;
    float fogStart = 18, fogEnd = 60;
    Handle<Camera> theCamera;
    Vec3 fakePos;
    Vec3 kickbackPos, kickbackSpeed;
    Vec3 kickbackSoftPos, kickbackSoftSpeed;
    float screenshakeAmount = 0;

    /// Pushes the stiff spring (recoil, hits), in world units per frame.
    void Kickback(Vec3 dir);
    /// Pushes the soft spring (explosions, landings).
    void KickbackSoft(Vec3 dir);
    /// Adds to the shake strength (world units × 0.3 of random offset).
    void Screenshake(float strength);

    void onCreate() override { cameraScriptInstance = this; }
    void onStart() override;
    void update() override;

private:
    void ZoomToFit(Vec3 pos, float edgeSize, float zoomStrength, float moveStrength);
};

}  // namespace ht
