#pragma once
// The camera of a distant backdrop: as the main camera backs away from the play plane, it
// rises, retreats further and narrows its view, a parallax that keeps the backdrop far.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class Camera;

class BackgroundCameraScript : public Component {
public:
    HT_COMPONENT(BackgroundCameraScript)
    Handle<Camera> thisCamera;
    /// Local position and field of view (degrees) at start.
    Vec3 startPos;
    float startFOV = 60;
    Handle<SceneNode> mainCam;
    Vec3 mainCamStartPos;

    void onStart() override;
    void update() override;
};

}  // namespace ht
