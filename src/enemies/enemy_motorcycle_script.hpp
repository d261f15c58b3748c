#pragma once
// The body of an enemy rider: it rides up from behind to its place ahead of the hero, keeps
// beside him and veers off when he comes too close sideways, turns its gun arm towards him and
// fires when its brain (EnemyScript) says so. Death is the brain's.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;
class EnemyScript;
class SceneNode;

class EnemyMotorcycleScript : public Component {
public:
    HT_COMPONENT(EnemyMotorcycleScript)
    /// Runs after the brain, whose decisions of this frame it carries out.
    int executionOrder() const override { return 10; }
    /// Depth ahead of the hero at which a rider settles (world units).
    static constexpr float kRideDepth = 2.1f;
    /// Sideways limits of the road (world units).
    static constexpr float kRoadHalfWidth = 6;

    // --- Designer-set ---------------------------------------------------------------------------
    /// Body looks for world themes 0, 1 and 2: a mesh and colours, one picked at random.
    std::string theme1Mesh, theme2Mesh, theme3Mesh;
    std::vector<Rgba> theme1Materials, theme2Materials, theme3Materials;

    // --- State ----------------------------------------------------------------------------------
    Handle<EnemyScript> enemyScript;
    /// −1 aims right, +1 aims left, eased in between.
    float aimDir = 0;
    Handle<SceneNode> body, arm, firePos;
    Vec3 armStartSize, armStartPos;
    Quat armStartRot;
    Handle<AudioSource> motorAudio;

    void onStart() override;
    void update() override;

private:
    void DressForTheme();
    void Steer(SceneNode& hero);
    void Pose(SceneNode& hero);
    void Shoot(SceneNode& hero);
};

}  // namespace ht
