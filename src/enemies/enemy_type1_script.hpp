#pragma once
// The walking gunman's body: turns towards what he looks at, looks around while idle, aims
// his gun arm at the engaged hero and recoils, steps with two feet that carry the body, and is
// thrown about by hits and death. It fires his bullets when the brain raises doShoot. Its
// loose parts (arms, head, torso) are spring followers of his bones.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class EnemyScript;
class ParticleSystem;
class Random;
class SceneNode;
class WobbleScript;

class EnemyType1Script : public Component {
public:
    HT_COMPONENT(EnemyType1Script)
    /// Runs after the brain, whose decisions of this frame it carries out.
    int executionOrder() const override { return 10; }

    // --- Designer-set ---------------------------------------------------------------------------
    bool dontRandomizeMaterial = false;
    /// Body colours for world theme 0, 1 and 2 (a skin picked at random unless told not to).
    std::vector<Rgba> charMaterials, theme2CharMaterials, theme3CharMaterials;
    /// Arm and foot meshes for world themes 1 and 2 (empty: keep the template's).
    std::string theme2MeshArm, theme2MeshLeg, theme3MeshArm, theme3MeshLeg;

    // --- State ------------------------------------------------------------------------------------
    Handle<EnemyScript> enemyScript;
    Handle<SceneNode> aimArm;
    Handle<WobbleScript> aimArmWobbleScript, otherArmWobbleScript, headWobbleScript, bodyWobbleScript;
    Quat aimArmStartRot, headStartRot, bodyStartRot;
    bool doAim = false;
    Vec3 lookAtPos;
    /// Frames until the next idle look target.
    float lookAroundTimer = 0;
    Handle<SceneNode> head, body, legL, legR;
    /// Height of the root above his feet (world units).
    float bodyYOffset = 0;
    float groundYPos = 0;
    /// World units per frame.
    Vec3 legLSpeed, legRSpeed;
    bool moveRightLeg = false;
    float stepTimer = 10;
    /// 0 standing; negative to the left.
    float walkSpeed = 0;
    float walkTimer = 0;
    float walkDir = 0;
    bool playerOnRight = false;
    Vec3 startPos;
    bool engagedWithPlayerDoOnce = false;
    float timeSincePlayerSeen = 999;
    Handle<SceneNode> firePosTransform;
    /// 1 right after a shot, decaying to 0.
    float fireKickBack = 0;
    int theme = 0;
    bool deadDoOnce = false;
    bool runLogicDoOnce = false;

    void onCreate() override;
    void onStart() override;
    void prepareAhead() override;
    void update() override;

private:
    void DressForTheme();
    void SwitchWobble(bool on);
    void Attend();
    void Turn(float& cx, float& cy);
    void AimGunArm(float cx, float cy);
    void PoseTorsoAndHead();
    void MoveFeet();
    void Patrol();
    void Step();
    void CarryBody();
    void ShootAndTakeHits();
    /// Emits minCount..maxCount particles from emitter here, sprayed along dir (none: as the
    /// emitter points), drawn from the random numbers `from`.
    void Spray(ParticleSystem* emitter, Vec3 dir, int minCount, int maxCount, Random& from);
    void Die();
    /// Makes room now for the nodes that dying moves, so the killing frame does not allocate.
    void ReserveRoomForDeath(SceneNode* aimArm, SceneNode* otherArm, SceneNode* head, SceneNode* torso);
    bool RidesTruck() const;
};

}  // namespace ht
