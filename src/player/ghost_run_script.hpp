#pragma once
// The race against the level's best run, on the VidevOdiv clock. While the clock runs, the
// hero's pose is kept every frame; a run that reaches the exit faster than the stored best
// becomes the level's best run. When a best run is stored, a translucent copy of the hero's
// figure replays it frame for frame on the clock: a figure only, with no collider, trigger or
// gun, so it never touches the level. At each camera zone both runs reached, and at the exit,
// the split time under the clock shows how far ahead or behind the best run this one is. Made
// by the hub at level start.

#include <string>
#include <vector>

#include "platform/scene_node.hpp"
#include "platform/storage.hpp"
#include "player/hero_pose.hpp"

namespace ht {

class Animator;
class CameraZoneScript;
class MeshRenderer;
class SplitTimeScript;

class GhostRunScript : public Component {
public:
    HT_COMPONENT(GhostRunScript)
    /// After the hero's late step has posed him.
    static constexpr int kExecutionOrder = 200;
    int executionOrder() const override { return kExecutionOrder; }
    /// How translucent the ghost is drawn.
    static constexpr float kGhostAlpha = 0.4f;

    /// The level's build index − 1 (the key of its best run).
    int level = -1;
    /// This run so far: frames on the clock, their poses, and the camera zones reached.
    BestRun run;
    /// The best run replayed (frames empty: no ghost).
    BestRun best;
    /// Frames of this run the clock has counted.
    int clockFrames = 0;
    /// The run has reached the exit and was offered as the best.
    bool finished = false;
    /// The run became the level's best.
    bool keptAsBest = false;
    /// The ghost's figure (a copy of the hero's), or none.
    Handle<SceneNode> ghost;

    void onStart() override;
    void lateUpdate() override;

    /// The last split time shown: this run's seconds less the best run's at the same place.
    float lastSplit = 0;
    /// Splits shown so far (the zones both runs reached, and the exit).
    int splitsShown = 0;

    /// The ghost's pose in frame index of the best run (the last one past its end).
    HeroPose GhostPose(int index) const;

private:
    void RecordFrame();
    void ShowGhost();
    void MakeGhostFigure();
    static void KeepOnlyTheLook(SceneNode& node);
    /// Shows how far ahead of or behind the best run this run reached split's zone.
    void ShowSplit(const BestRunSplit& split);
    void Finish();
    SplitTimeScript* SplitDisplay() const;

    Handle<Animator> ghostAnimator_;
    const CameraZoneScript* lastZone_ = nullptr;
    bool ghostWanted_ = false;
};

}  // namespace ht
