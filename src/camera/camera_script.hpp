#pragma once
// The gameplay camera on "Main Camera": follows the hero with a dead zone that rises while he
// is in the air, looks a little ahead of his running, backs away to keep him, the enemies he
// fights and the active camera zones' points inside the screen, and adds a stiff and a soft
// kickback spring and a random shake on top. A cut-scene camera may take over its position.
// It also keeps the fog's distance from the play plane and scrolls the glass materials.
// fakePos is where the camera steers; the node sits at fakePos plus the transient offsets.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class Camera;
class CameraZoneScript;
class CutsceneCameraScript;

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
    /// Materials (by name) whose texture scrolls with the camera, a reflection's parallax;
    /// empty or missing: none.
    std::string glassMaterial, glassMaterialBright;
    Vec3 fakePos;
    Vec3 kickbackPos, kickbackSpeed;
    Vec3 kickbackSoftPos, kickbackSoftSpeed;
    /// The cut-scene camera that asked for control this frame; cleared every frame.
    Handle<CutsceneCameraScript> activeCutsceneCamera;
    float screenshakeAmount = 0;
    /// Zones registered by themselves.
    std::vector<Handle<CameraZoneScript>> cameraZoneList;

    /// The first active zone, or nullptr.
    CameraZoneScript* ActiveZone() const;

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
