#pragma once
// A grind rail: a chain of straight segments (children named "Rail..." in order, each running
// from its position along its right axis for its x scale). The hero who lands on a segment is
// carried along the chain, pushed down slopes and slowed on the flat unless he rides a board,
// until he runs off an end, stalls, or jumps; he leaves with the rail's velocity.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;
class PlayerScript;
class SceneNode;
class SkateboardScript;

class GrindRailScript : public Component {
public:
    HT_COMPONENT(GrindRailScript)
    /// "Grind Sound" and its source.
    Handle<SceneNode> grindSoundTransform;
    Handle<AudioSource> grindSound;
    /// Top speed along the rail, world units per frame.
    float maxSpeed = 0.15f;
    /// The segments in child order.
    std::vector<Handle<SceneNode>> rails;
    Handle<PlayerScript> playerScript;
    bool playerStickDoOnce = false;
    /// The hero's distance along the whole chain.
    float curPos = 0;
    /// Signed speed along the chain, per frame.
    float moveSpeed = 0;
    /// Slope factor of the current segment, −1..1 (positive runs towards the chain's end).
    float moveDir = 0;
    /// Sum of the segments' x scales.
    float totalLength = 0;
    /// Frames since the hero got on.
    float fallOffTimer = 0;

    void onStart() override;
    void update() override;

private:
    bool CarriesHero() const;
    void Board(PlayerScript& hero);
    /// The point trackValue along the chain; for the hero's own point also the segment's slope
    /// (moveDir) and the rail's velocity handed to him.
    Vec3 GetPos(float trackValue, bool isPlayerPos);
    bool RidesGrindingBoard(const PlayerScript& hero) const;
};

}  // namespace ht
