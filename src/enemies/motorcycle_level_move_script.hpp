#pragma once
// One object of a riding stage streaming towards the hero: it moves towards him in depth at the
// stage speed, hurts him when it passes his depth while overlapping him (or wooshes past him),
// and once well past him comes back to the far end (looping scenery) or switches itself off.
// It also flies the bombs the truck throws: up out of the truck, growing, onto the road.

#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class BoxCollider;
class MeshRenderer;
class ParticleSystem;
class SceneNode;

class MotorcycleLevelMoveScript : public Component {
public:
    HT_COMPONENT(MotorcycleLevelMoveScript)
    /// Depth behind the hero past which an object is recycled or retired (world units).
    static constexpr float kRetireDepth = -20;
    /// Depth ahead at which a looping object comes back (world units).
    static constexpr float kLoopDepth = 120;
    /// Height at which a thrown bomb lands on the road.
    static constexpr float kBombLandHeight = -3;

    // --- Class-wide ---------------------------------------------------------------------------
    /// Speed of the world streaming towards the riding hero, world units per frame.
    static float moveSpeed;

    // --- Designer-set ---------------------------------------------------------------------------
    /// Sound of the object breaking on the hero.
    std::string breakAudioClip;
    /// Comes back to the far end instead of retiring.
    bool loop = false;
    /// 0: harmless; otherwise the damage factor passed to the hero (× 10).
    float hurtOnCollision = 0;
    /// Particles emitted from the child "Particles" when it hits the hero.
    int nrOfParticlesToEmit = 0;
    /// Random spread of a looping object's new position (world units per axis).
    Vec3 ranPos;
    /// Explodes when it hits the hero.
    bool isBomb = false;

    // --- State ----------------------------------------------------------------------------------
    /// The hero has been tested against this pass.
    bool hurtOnCollisionDoOnce = false;
    /// Set by the truck on a bomb it throws, with the x where it lands.
    bool isBossBomb = false;
    float bossBombLandXPosTarget = 0;
    /// The thrown bomb has landed and streams like any object.
    bool bossBombFinishedSpawning = false;
    /// The truck that threw the bomb is destroyed: the bomb flies and streams on, but passes
    /// the hero harmlessly.
    bool bossBombDisarmed = false;
    /// World units per frame.
    Vec3 bossBombSpeed;
    float bossBombSpawnTimer = 0;
    Handle<SceneNode> bombGlow;
    Vec3 startPos;
    Handle<BoxCollider> boxCollider;
    Handle<MeshRenderer> meshRenderer;
    Handle<ParticleSystem> particles;

    /// Starts a thrown bomb's flight from where it is now (the truck calls it on a bomb taken
    /// again from its pool; a new bomb starts it itself).
    void LaunchBossBomb(float landX);
    /// The fight is won: this thrown bomb no longer hurts the hero.
    void DisarmBossBomb() { bossBombDisarmed = true; }

    void onStart() override;
    void update() override;

private:
    void FlyBossBomb();
    void PassHero(float depthBefore);
    void HitHero(SceneNode& hero);
    void WooshPast();
    void RecycleOrRetire();
    void StartBossBomb();
};

}  // namespace ht
