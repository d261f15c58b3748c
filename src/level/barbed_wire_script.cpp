// The wire, in the order of its frame: caught, torn free or hurt again; then each segment's
// spring, sag under the hero and push on its neighbours; then the strand's shape.
#include "level/barbed_wire_script.hpp"

#include <cmath>
#include <string>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/prop_sound.hpp"
#include "level/segment_line.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// Within this 2D distance of a segment the caught hero pulls it towards him.
constexpr float kSagReach = 1.5f;
/// Share of a segment's velocity passed to each neighbour per frame.
constexpr float kCoupling = 0.05f;

}  // namespace

const FieldTable& BarbedWireScript::fields() {
    static const FieldTable table = {
        HT_FIELD(BarbedWireScript, width),
        HT_FIELD(BarbedWireScript, playerTouchTimer),
        HT_FIELD(BarbedWireScript, playerTouchingDoOnce),
    };
    return table;
}

// Rest positions are taken once, in world space, so a strand moved later would still spring back
// to where it started. w, wStartPos and wSpeed share one index and must stay the same length.
void BarbedWireScript::onStart() {
    SceneNode& self = node();
    tangleAudioTransform = RequireChild(&self, "TangleAudio");
    tangleAudio = componentOf<AudioSource>(tangleAudioTransform.get());
    end2 = RequireChild(&self, "End2");
    // Width 2.3 gives three segments, "Visual", v1 and v2; a width of 0 still gives one.
    const int n = std::max(1, static_cast<int>(std::ceil(width)));
    w.clear();
    w.emplace_back(RequireChild(&self, "Visual"));
    for (int i = 1; i < n; ++i) w.emplace_back(RequireChild(&self, "VisualCopies/v" + std::to_string(i)));
    wStartPos.clear();
    for (const Handle<SceneNode>& segment : w) wStartPos.push_back(segment ? segment->position() : self.position());
    wSpeed.assign(w.size(), Vec3());
}

bool BarbedWireScript::Caught(Vec3 local) const {
    // The box reaches half a unit past each end and to either side: for width 4, x from −0.5 to
    // 4.5. Local z is not tested.
    return local.x > -0.5f && local.y > -0.5f && local.y < 0.5f && local.x < width + 0.5f;
}

void BarbedWireScript::update() {
    SceneNode* heroNode = RootScript::thePlayer.get();
    const Vec3 heroLocal = heroNode ? node().inverseTransformPoint(heroNode->position()) : Vec3(-999, -999, 0);
    const bool caught = heroNode && Caught(heroLocal);
    UpdateContact(caught);
    MoveSegments(caught, heroLocal);
    // Comes last because it measures the gaps between the positions MoveSegments() has just set.
    Shape();
}

void BarbedWireScript::Tangle(float pitchMin, float pitchMax, float volumeMin, float volumeMax) {
    SceneNode* heroNode = RootScript::thePlayer.get();
    if (SceneNode* sound = tangleAudioTransform.get(); sound && heroNode) sound->setPosition(heroNode->position());
    PlayVaried(tangleAudio.get(), {}, {pitchMin, pitchMax, volumeMin, volumeMax, 0});
}

void BarbedWireScript::UpdateContact(bool caught) {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (caught) {
        // The latch gives the first contact its larger hurt once; staying caught then brings the
        // smaller ones below.
        if (!playerTouchingDoOnce) {
            Tangle(1.3f, 1.6f, 0.8f, 1.0f);
            if (hero) hero->HurtPlayer(5, 13, 1.5f, Vec3(0, 0, -1));
            playerTouchTimer = 0;
            playerTouchingDoOnce = true;
        }
        playerTouchTimer += RootScript::timescale;
        if (playerTouchTimer > kHurtInterval) {
            Tangle(1.3f, 1.6f, 0.3f, 0.5f);
            if (hero) hero->HurtPlayer(1, 5, 0.7f, Vec3(0, 0, -1));
            playerTouchTimer = 0;
        }
    } else if (playerTouchingDoOnce) {
        // Torn free.
        Tangle(1.8f, 2.0f, 0.8f, 1.0f);
        // Re-arms the first hurt; the timer can stay as it is, since the next contact zeroes it.
        playerTouchingDoOnce = false;
    }
}

void BarbedWireScript::MoveSegments(bool caught, Vec3 heroLocal) {
    const float ts = RootScript::timescale;
    const int n = static_cast<int>(w.size());
    SceneNode* heroNode = RootScript::thePlayer.get();
    const Vec3 up = node().up();
    for (int i = 0; i < n; ++i) {
        SceneNode* segment = w[static_cast<size_t>(i)].get();
        if (!segment) continue;
        Vec3& v = wSpeed[static_cast<size_t>(i)];
        Vec3 pos = segment->position();
        v += Dampen::DampAdd(wStartPos[static_cast<size_t>(i)], pos, 0.2f);
        // The power makes friction follow the timescale: two steps at 0.5 keep 0.85 of the speed,
        // as one step at 1 does.
        v *= std::pow(0.85f, ts);
        pos += v * ts;
        if (i >= 1 && caught && heroNode) {
            const float d = Vec2::distance(heroNode->position().xy(), pos.xy());
            // At d = 0.5 the pull is (1.5 − 0.5) × 0.4 = 0.4; it fades to 0 at kSagReach, so a
            // segment is let go without a jerk.
            if (d < kSagReach) {
                // Pulled towards the side the hero is on, the harder the closer he is.
                pos = Dampen::Damp(pos + up * (heroLocal.y > 0 ? d : -d), pos, (kSagReach - d) * 0.4f);
                // Slows the segment more the nearer he is: at d = 0 it keeps 0.3 of its speed a
                // frame, at d = 1.5 all of it.
                v *= std::pow(0.3f + 0.7f * d / kSagReach, ts);
            }
        }
        segment->setPosition(pos);
        // Motion travels along the strand; the first segment, at the post, never takes any.
        if (i >= 2) wSpeed[static_cast<size_t>(i - 1)] += v * (kCoupling * ts);
        // The next segment uses this push later in the same pass; the one before waits for the
        // next frame.
        if (i < n - 1) wSpeed[static_cast<size_t>(i + 1)] += v * (kCoupling * ts);
    }
}

void BarbedWireScript::Shape() {
    const int n = static_cast<int>(w.size());
    for (int i = 0; i < n; ++i) {
        SceneNode* segment = w[static_cast<size_t>(i)].get();
        // The last segment aims at end2, which nothing here moves, so that end of the strand stays
        // put.
        SceneNode* next = i == n - 1 ? end2.get() : w[static_cast<size_t>(i + 1)].get();
        if (!segment || !next) continue;
        Vec3 toNext = next->position() - segment->position();
        PointSegment(*segment, toNext);
        Vec3 scale = segment->localScale();
        // x takes the gap's length, so stretched segments still meet; this fits a segment one unit
        // long at scale 1.
        segment->setLocalScale(Vec3(toNext.length(), scale.y, scale.z));
    }
}

}  // namespace ht
