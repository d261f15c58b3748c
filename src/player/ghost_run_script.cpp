/*
 * Records the hero's pose on each frame the clock runs and replays a stored best run beside it,
 * frame by frame. onStart loads the best run, and lateUpdate then drives the rest: it makes the
 * figure once, records, shows the ghost and finally finishes the run. clockFrames ties the two
 * runs together, since it counts the recorded frames and also picks the pose the ghost shows. An
 * empty best run stands for "nothing to race", which the figure, the splits and the finish all
 * rely on.
 */
#include "player/ghost_run_script.hpp"

#include <cstdio>

#include "camera/camera_script.hpp"
#include "camera/camera_zone_script.hpp"
#include "core/root_script.hpp"
#include "frontend/saved_progress.hpp"
#include "hud/split_time_script.hpp"
#include "hud/timer_script.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& GhostRunScript::fields() {
    static const FieldTable table = {
        HT_FIELD(GhostRunScript, level),        HT_FIELD(GhostRunScript, clockFrames),
        HT_FIELD(GhostRunScript, finished),     HT_FIELD(GhostRunScript, keptAsBest),
        HT_FIELD(GhostRunScript, ghost),
    };
    return table;
}

void GhostRunScript::onStart() {
    Engine& engine = Engine::current();
    // Build index 1 is level 0; build index 0 gives -1, for which no best run is looked up.
    level = engine.activeScene().buildIndex() - 1;
    RootScript* hub = RootScript::rootInstance.get();
    if (!hub || !hub->timerActivated || level < 0) return;
    // Room for the longest run kept, made once: recording a frame never allocates.
    run.bytesPerFrame = HeroPose::kBytes;
    run.frames.reserve(static_cast<std::size_t>(kBestRunMaxFrames) * HeroPose::kBytes);
    run.splits.reserve(kBestRunMaxSplits);
    // A stored run with another frame size would be misread by HeroPose::Read, so it is cleared
    // like a missing one. The ghost preference decides only about the figure: with ghosts off,
    // best stays loaded and the split times still work.
    if (engine.bestRuns().find(level, best) && best.bytesPerFrame == HeroPose::kBytes && best.frameCount() > 0) {
        ghostWanted_ = saved::ReadPreference(saved::kGhostsEnabled) != 0;
    } else {
        best = BestRun();
    }
}

void GhostRunScript::lateUpdate() {
    RootScript* hub = RootScript::rootInstance.get();
    if (!hub || !hub->timerActivated || finished) return;
    if (ghostWanted_) {
        // Cleared before the attempt, so a missing hero means no ghost for this level rather than
        // a new try every frame.
        ghostWanted_ = false;
        MakeGhostFigure();  // once the hero is set up: made in the first frame, never again
    }
    // RecordFrame must come first, because it advances the clockFrames that ShowGhost reads. On
    // frames where the clock stands still, neither the recording nor the ghost moves.
    if (hub->clockRanThisFrame) {
        RecordFrame();
        ShowGhost();
    }
    // Checked after recording, so the frame that reaches the exit is part of the run offered.
    if ((hub->levelCompleted || RootScript::doChangeLevel) && !hub->dead) Finish();
}

HeroPose GhostRunScript::GhostPose(int index) const {
    const int count = best.frameCount();
    if (count <= 0) return HeroPose();
    // With 200 stored frames, index 250 reads frame 199: a ghost that has finished stands in its
    // last pose.
    return HeroPose::Read(best.frames, index < count ? index : count - 1);
}

void GhostRunScript::RecordFrame() {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    RootScript* hub = RootScript::rootInstance.get();
    // Stopping at the limit keeps the frames within the room reserved in onStart.
    if (!hero || clockFrames >= kBestRunMaxFrames) return;
    HeroPose::Of(*hero).appendTo(run.frames);
    run.seconds += hub->clockSecondsThisFrame;
    ++clockFrames;
    // Where the run first reaches each camera zone, for the split times.
    CameraScript* camera = CameraScript::cameraScriptInstance.get();
    const CameraZoneScript* zone = camera ? camera->ActiveZone() : nullptr;
    // Comparing with the last zone spares building the path on every frame, and the search through
    // the splits then catches returns. Going through zones A, B and A again records A and B once
    // each, with the time of the first visit.
    if (zone && zone != lastZone_ && static_cast<int>(run.splits.size()) < kBestRunMaxSplits) {
        std::string path = zone->node().path();  // only when the zone changes
        bool reached = false;
        for (const BestRunSplit& split : run.splits) reached = reached || split.zone == path;
        if (!reached) {
            run.splits.push_back({std::move(path), clockFrames, run.seconds});
            ShowSplit(run.splits.back());
        }
    }
    // Also set when there is no zone, so coming back to the same one later is checked again.
    lastZone_ = zone;
}

void GhostRunScript::ShowGhost() {
    SceneNode* figure = ghost.get();
    if (!figure) return;
    // RecordFrame has already counted this frame, so the first frame on the clock shows pose 0.
    const HeroPose pose = GhostPose(clockFrames - 1);
    const float depth = figure->position().z;
    figure->setPosition(Vec3(pose.position.x, pose.position.y, depth));
    figure->setRotation(Quat::angleAxis(pose.angle, Vec3::forward()) * Quat::angleAxis(pose.facing, Vec3::up()));
    // Only these flags are recorded, not the animation itself: the copied animator works out its
    // own motion from them. Their names must match the parameters of the hero's animator.
    if (Animator* animator = ghostAnimator_.get()) {
        animator->setBool("onGround", pose.flags & HeroPose::kOnGround);
        animator->setBool("jumping", pose.flags & HeroPose::kJumping);
        animator->setBool("isSliding", pose.flags & HeroPose::kSliding);
        animator->setBool("wallSliding", pose.flags & HeroPose::kWallSliding);
        animator->setBool("isSwinging", pose.flags & HeroPose::kSwinging);
        animator->setBool("railGrinding", pose.flags & HeroPose::kRailGrinding);
    }
}

// Strips a node and everything below it. The components to remove are gathered first, so that
// destroying them cannot disturb the loop over their indices.
void GhostRunScript::KeepOnlyTheLook(SceneNode& node) {
    // Whatever the figure may carry one day (a collider, a script), the ghost keeps only its
    // meshes and its animator.
    std::vector<Component*> others;
    for (int i = 0; i < node.componentCount(); ++i) {
        Component* c = node.component(i);
        if (!dynamic_cast<MeshRenderer*>(c) && !dynamic_cast<Animator*>(c)) others.push_back(c);
    }
    for (Component* c : others) Engine::current().destroy(*c);  // before the copy ever runs
    for (int i = 0; i < node.childCount(); ++i) KeepOnlyTheLook(*node.child(i));
}

void GhostRunScript::MakeGhostFigure() {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    SceneNode* visuals = hero ? hero->theVisuals.get() : nullptr;
    if (!visuals) return;
    // A copy of the figure alone, as a root of the level: the hero's collider, triggers and
    // guns' logic stay on the hero.
    SceneNode& copy = Engine::current().instantiate(*visuals, nullptr);
    copy.setName("HeroGhost");
    KeepOnlyTheLook(copy);
    std::vector<MeshRenderer*> meshes;
    copy.getComponentsInChildren(meshes);
    // The tint keeps some of each mesh's own red and green, so parts stay distinct: white becomes
    // (0.75, 0.9, 1) and black (0.45, 0.7, 1).
    for (MeshRenderer* mesh : meshes) {
        // A pale blue that reads as the same figure against any wall.
        mesh->color = Rgba{0.45f + 0.3f * mesh->color.r, 0.7f + 0.2f * mesh->color.g, 1.0f, kGhostAlpha};
        mesh->emission = 0.6f;
    }
    ghostAnimator_ = Handle<Animator>(copy.getComponent<Animator>());
    // Behind the hero, so that he is always drawn in front of his ghost.
    copy.setPosition(visuals->position() + Vec3(0, 0, 0.6f));
    ghost = Handle<SceneNode>(&copy);
    char line[96];
    std::snprintf(line, sizeof line, "Ghost: racing the best run of level %d (%.2f s)", level, best.seconds);
    Engine::current().log().info(line);
    // Until the clock starts it waits where the best run began.
    const HeroPose start = GhostPose(0);
    // Only x and y come from the pose. The z set above stays, and ShowGhost reads it back from the
    // figure each frame, so the ghost remains behind the hero.
    copy.setPosition(Vec3(start.position.x, start.position.y, copy.position().z));
    copy.setRotation(Quat::angleAxis(start.angle, Vec3::forward()) * Quat::angleAxis(start.facing, Vec3::up()));
}

// Zones are matched by node path, and one the best run never reached shows nothing. Negative means
// ahead: 12.4 s here against 12.9 s in the best run gives -0.5.
void GhostRunScript::ShowSplit(const BestRunSplit& split) {
    for (const BestRunSplit& theirs : best.splits)
        if (theirs.zone == split.zone) {
            lastSplit = split.seconds - theirs.seconds;
            ++splitsShown;
            if (SplitTimeScript* display = SplitDisplay()) display->Show(lastSplit);
            return;
        }
}

// Returns nullptr when the clock, its "Split" node or the component is missing; callers then still
// update lastSplit and splitsShown, only without a display.
SplitTimeScript* GhostRunScript::SplitDisplay() const {
    TimerScript* clock = TimerScript::TimerScriptInstance.get();
    SceneNode* split = clock ? clock->node().find("Split") : nullptr;
    return split ? split->getComponent<SplitTimeScript>() : nullptr;
}

void GhostRunScript::Finish() {
    // Set before anything else, so lateUpdate stops here for good and the run is offered at most
    // once, even when no frame was recorded.
    finished = true;
    if (clockFrames <= 0) return;
    if (best.frameCount() > 0) {
        // best is this script's own copy from the level's start, so the difference and the log
        // line below still refer to the run that was raced, whatever the offer changes in the
        // store.
        lastSplit = run.seconds - best.seconds;
        ++splitsShown;
        if (SplitTimeScript* display = SplitDisplay()) display->Show(lastSplit);
    }
    Engine& engine = Engine::current();
    keptAsBest = engine.bestRuns().offer(level, run);
    char line[128];
    std::snprintf(line, sizeof line, "Best run: level %d in %.2f s (%d frames)%s", level, run.seconds, clockFrames,
                  keptAsBest ? ", kept as the best" : best.frameCount() > 0 ? ", not faster than the best" : "");
    engine.log().info(line);
}

}  // namespace ht
