// The gunman's body, in the order of its frame: attention (engaged or looking around),
// turning, the gun arm, torso and head, the feet and the patrol, the body carried by its feet,
// then shots and hits; the death step once he is dead.
//
// The model faces along its local −x: at a turn of 0 he looks left, at −180 right. The gun
// arm's barrel points along its muzzle's −right axis.
#include "enemies/enemy_type1_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "enemies/enemy_script.hpp"
#include "level/wobble_script.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"

namespace ht {

namespace {

// Carries out, frame by frame, what the EnemyScript on the same node decides through flags such as
// runLogic, engagedWithPlayer, doShoot and dead. onCreate finds the spring followers; onStart
// takes their bones, dresses the man and frees his feet, and update relies on both. Attend sets
// lookAtPos and doAim, which the turn, the gun arm, the torso and the head then read. The feet
// lead and the root follows: Step, hops, shots and hits change the foot speeds, MoveFeet applies
// them, and CarryBody puts the root between the feet. Loose parts are knocked about by adding to
// their follower's posSpeed.
constexpr const char* kTorso = "EnemyIn/Armature/Center/Body1";

RootScript* hub() { return RootScript::rootInstance.get(); }
Random& random() { return Engine::current().random(); }

/// Gives every mesh under node the colour (skins of one gunman match).
void paint(SceneNode* node, Rgba colour) {
    // Null is accepted so that callers can pass the result of a find directly.
    if (!node) return;
    if (MeshRenderer* mesh = node->getComponent<MeshRenderer>()) mesh->color = colour;
    for (int i = 0; i < node->childCount(); ++i) paint(node->child(i), colour);
}

// Unlike paint, this reaches only the direct children, not the node itself or anything deeper. An
// empty mesh name leaves the template's meshes in place.
void setMesh(SceneNode* node, const std::string& mesh) {
    if (!node || mesh.empty()) return;
    for (int i = 0; i < node->childCount(); ++i)
        if (MeshRenderer* r = node->child(i)->getComponent<MeshRenderer>()) r->mesh = mesh;
}

}  // namespace

const FieldTable& EnemyType1Script::fields() {
    static const FieldTable table = {
        HT_FIELD(EnemyType1Script, dontRandomizeMaterial),
        HT_FIELD(EnemyType1Script, charMaterials),
        HT_FIELD(EnemyType1Script, theme2CharMaterials),
        HT_FIELD(EnemyType1Script, theme3CharMaterials),
        HT_FIELD(EnemyType1Script, theme2MeshArm),
        HT_FIELD(EnemyType1Script, theme2MeshLeg),
        HT_FIELD(EnemyType1Script, theme3MeshArm),
        HT_FIELD(EnemyType1Script, theme3MeshLeg),
        HT_FIELD(EnemyType1Script, doAim),
        HT_FIELD(EnemyType1Script, lookAtPos),
        HT_FIELD(EnemyType1Script, walkSpeed),
        HT_FIELD(EnemyType1Script, walkDir),
        HT_FIELD(EnemyType1Script, walkTimer),
        HT_FIELD(EnemyType1Script, stepTimer),
        HT_FIELD(EnemyType1Script, legLSpeed),
        HT_FIELD(EnemyType1Script, legRSpeed),
        HT_FIELD(EnemyType1Script, startPos),
        HT_FIELD(EnemyType1Script, timeSincePlayerSeen),
        HT_FIELD(EnemyType1Script, fireKickBack),
    };
    return table;
}

// Gives false until onStart has set enemyScript. A rider keeps his feet parented to him and skips
// MoveFeet and CarryBody, so his root is not moved here.
bool EnemyType1Script::RidesTruck() const {
    EnemyScript* brain = enemyScript.get();
    return brain && brain->motorcycleBossSpecial;
}

// --- Start ------------------------------------------------------------------------------------------

void EnemyType1Script::onCreate() {
    SceneNode& self = node();
    SceneNode* torso = RequireChild(&self, kTorso);
    aimArmWobbleScript = componentOf<WobbleScript>(RequireChild(torso, "Arm2"));
    otherArmWobbleScript = componentOf<WobbleScript>(RequireChild(torso, "Arm"));
    headWobbleScript = componentOf<WobbleScript>(RequireChild(torso, "Body2"));
    bodyWobbleScript = componentOf<WobbleScript>(torso);
    // The muzzle hangs under the follower's node, not its bone, so shots leave from where the
    // springing arm really is.
    if (WobbleScript* arm = aimArmWobbleScript.get()) firePosTransform = RequireChild(&arm->node(), "Pistol/FirePos");
}

void EnemyType1Script::onStart() {
    SceneNode& self = node();
    enemyScript = self.getComponent<EnemyScript>();
    // The bones are the followers' targets; they may not have started yet.
    if (WobbleScript* f = aimArmWobbleScript.get()) aimArm = f->EnsureTarget();
    if (WobbleScript* f = headWobbleScript.get()) head = f->EnsureTarget();
    if (WobbleScript* f = bodyWobbleScript.get()) body = f->EnsureTarget();
    if (WobbleScript* f = otherArmWobbleScript.get()) f->EnsureTarget();
    if (SceneNode* b = aimArm.get()) aimArmStartRot = b->localRotation();
    legL = RequireChild(&self, "EnemyIn/Leg2");
    legR = RequireChild(&self, "EnemyIn/Leg");

    // Has to run before the feet are detached below, because it finds them by their path under
    // this node, and after EnsureTarget, because it shifts the aimArm bone.
    DressForTheme();

    if (!RidesTruck()) {
        // The feet walk in the world; the body follows them.
        if (SceneNode* f = legL.get()) f->setParent(nullptr, true);
        if (SceneNode* f = legR.get()) f->setParent(nullptr, true);
    }
    if (SceneNode* f = legR.get()) {
        // The right foot's starting height serves as the ground for both feet. With the root at
        // 1.0 and the foot at 0.2, bodyYOffset becomes 0.8, which CarryBody adds to the mean foot
        // height.
        groundYPos = f->position().y;
        bodyYOffset = self.position().y - f->position().y;
    }
    if (SceneNode* b = body.get()) bodyStartRot = b->localRotation();
    if (SceneNode* h = head.get()) headStartRot = h->localRotation();
    startPos = self.position();
    EnemyScript* brain = enemyScript.get();
    // Patrol is skipped for a man who may not walk, so this zero lasts and Step's timer does not
    // run down.
    if (!brain || !brain->allowWalking) walkSpeed = 0;
    auto at = [](const Handle<WobbleScript>& f) { return f.get() ? &f.get()->node() : nullptr; };
    ReserveRoomForDeath(at(aimArmWobbleScript), at(otherArmWobbleScript), at(headWobbleScript), at(bodyWobbleScript));
}

void EnemyType1Script::prepareAhead() {
    // An enemy a door or a wave lets out: the room dying needs, made before it joins the level.
    SceneNode* torso = node().find(kTorso);
    // The parts are looked up by path, since the handles are only filled by onCreate and onStart.
    // A missing part is passed as null and skipped.
    ReserveRoomForDeath(torso ? torso->find("Arm2") : nullptr, torso ? torso->find("Arm") : nullptr,
                        torso ? torso->find("Body2") : nullptr, torso);
}

void EnemyType1Script::ReserveRoomForDeath(SceneNode* aimArm, SceneNode* otherArm, SceneNode* head, SceneNode* torso) {
    // Dying hangs the feet back under the body and each follower under its bone (the target it
    // follows); a second call finds the room there.
    SceneNode& self = node();
    // The same choice of parent as in Die; the two must agree, or the room is reserved on a node
    // the feet do not go to.
    SceneNode* body = self.find("EnemyIn") ? self.find("EnemyIn") : &self;
    body->ensureRoomForChildren(2);
    for (SceneNode* part : {aimArm, otherArm, head, torso}) {
        WobbleScript* follower = part ? part->getComponent<WobbleScript>() : nullptr;
        if (!follower) continue;
        follower->prepareAhead();  // its bone, if it has none yet
        if (SceneNode* bone = follower->TargetOrMadeAhead()) bone->ensureRoomForChildren(4);
    }
}

void EnemyType1Script::DressForTheme() {
    RootScript* root = hub();
    // Without a hub he wears theme 0. A theme other than 0 or 1 takes the third look, skins and
    // meshes.
    theme = root ? root->theme : 0;
    SceneNode& self = node();
    const char* keep = theme == 0 ? "EnemyIn/Body" : theme == 1 ? "EnemyIn/Body2" : "EnemyIn/Body3";
    // The two looks not worn are destroyed, not hidden, so the theme cannot be changed on this
    // gunman afterwards. Theme 1, for example, keeps Body2 and loses Body and Body3.
    for (const char* look : {"EnemyIn/Body", "EnemyIn/Body2", "EnemyIn/Body3"})
        if (std::string(look) != keep)
            if (SceneNode* n = self.find(look)) Engine::current().destroyImmediate(*n);

    const std::vector<Rgba>& skins = theme == 0 ? charMaterials : theme == 1 ? theme2CharMaterials : theme3CharMaterials;
    SceneNode* arms[] = {aimArmWobbleScript ? &aimArmWobbleScript->node() : nullptr,
                         otherArmWobbleScript ? &otherArmWobbleScript->node() : nullptr};
    SceneNode* feet[] = {self.find("EnemyIn/Leg2"), self.find("EnemyIn/Leg")};
    if (theme >= 1) {
        const std::string& armMesh = theme == 1 ? theme2MeshArm : theme3MeshArm;
        const std::string& legMesh = theme == 1 ? theme2MeshLeg : theme3MeshLeg;
        for (SceneNode* a : arms) setMesh(a, armMesh);
        for (SceneNode* f : feet) setMesh(f, legMesh);
    }
    if (!skins.empty()) {
        // One draw serves body, sleeves and trousers. With three skins the bounds are 0 and 2;
        // with dontRandomizeMaterial the first skin is taken and no random number is used.
        size_t pick = dontRandomizeMaterial ? 0 : static_cast<size_t>(random().range(0, static_cast<int>(skins.size()) - 1));
        Rgba skin = skins[pick];
        paint(self.find(keep), skin);
        // Only the Sleeve and Trouser parts take the skin; the rest of each arm and foot keeps its
        // own colour.
        for (SceneNode* a : arms) paint(a ? a->find("Sleeve") : nullptr, skin);
        for (SceneNode* f : feet) paint(f ? f->find("Trouser") : nullptr, skin);
    }
    if (SceneNode* arm = aimArm.get()) {
        // Theme 1 lowers the bone by 0.15 along its own up axis from where it stands, while later
        // themes set a fixed local position. The first is relative, so running it twice would
        // lower the arm twice.
        if (theme == 1) arm->setPosition(arm->position() - arm->up() * 0.15f);
        else if (theme >= 2) arm->setLocalPosition({-0.163f, -0.247f, -0.035f});
    }
}

// --- The frame ------------------------------------------------------------------------------------------

void EnemyType1Script::update() {
    EnemyScript* brain = enemyScript.get();
    if (!brain) return;
    if (brain->runLogic != runLogicDoOnce) {
        // Outside the active window the loose parts freeze with the rest of him.
        SwitchWobble(brain->runLogic);
        runLogicDoOnce = brain->runLogic;
    }
    // Tested before runLogic, so that a man killed outside the active window still goes through
    // his death. Die runs on every later frame too, as it keeps easing the arms.
    if (brain->dead) {
        Die();
        return;
    }
    if (!brain->runLogic) return;

    Attend();
    float cx = 0, cy = 0;
    // cx and cy are filled here for AimGunArm, so the turn has to come first.
    Turn(cx, cy);
    AimGunArm(cx, cy);
    PoseTorsoAndHead();
    if (!RidesTruck()) MoveFeet();
    if (brain->allowWalking) Patrol();
    // Comes after MoveFeet, so a step begun now first moves the foot on the next frame.
    Step();
    if (!RidesTruck()) CarryBody();
    ShootAndTakeHits();
}

void EnemyType1Script::SwitchWobble(bool on) {
    for (WobbleScript* f : {aimArmWobbleScript.get(), otherArmWobbleScript.get(), headWobbleScript.get(), bodyWobbleScript.get()})
        if (f) f->allowWobble = on;
}

void EnemyType1Script::Attend() {
    EnemyScript& brain = *enemyScript.get();
    SceneNode* hero = RootScript::thePlayer.get();
    Vec3 root = node().position();
    Vec3 heroPos = hero ? hero->position() : root;
    // Without a hero heroPos equals root, and this comes out false.
    playerOnRight = root.x < heroPos.x;
    const float f = RootScript::timescale;

    if (brain.engagedWithPlayer) {
        if (!engagedWithPlayerDoOnce) {
            // The counter starts at 999, so the first sight of the hero startles him. Losing the
            // hero for 100 frames and finding him again does not.
            if (timeSincePlayerSeen > 300) {
                // Startled: a hop of surprise.
                walkSpeed = 0;
                // Only the speeds are set; MoveFeet lifts the feet later in this same frame, and
                // CarryBody lifts the root with them.
                legLSpeed.y += random().range(0.04f, 0.06f);
                legRSpeed.y += random().range(0.04f, 0.06f);
                if (WobbleScript* torso = bodyWobbleScript.get()) torso->posSpeed.y += random().range(0.1f, 0.2f);
            }
            engagedWithPlayerDoOnce = true;
        }
        // Reset only after the startle test above, which needs the old count.
        timeSincePlayerSeen = 0;
        lookAtPos = heroPos;
        float rightX = node().right().x;
        // He faces along −right, so a negative rightX means he faces right. The gun comes up once
        // he has turned to the hero's side, and doAim then holds while he stays engaged, even if
        // the hero jumps across him.
        if ((playerOnRight && rightX < 0) || (!playerOnRight && rightX >= 0)) doAim = true;
        return;
    }

    engagedWithPlayerDoOnce = false;
    if (lookAroundTimer > 0) {
        // Once the hero has been spotted he glances about three times as fast: a wait of 120 lasts
        // 40 frames at a timescale of 1.
        lookAroundTimer -= (brain.playerSpotted ? 3.0f : 1.0f) * f;
    } else {
        bool right;
        // For the first 400 frames after losing the hero he looks towards the hero's side, then
        // the way he walks, and when standing the way he already faces.
        if (timeSincePlayerSeen < 400) right = playerOnRight;
        else if (walkSpeed != 0) right = walkSpeed > 0;
        else right = node().right().x < 0;
        float x = right ? random().range(1.5f, 3.5f) : random().range(-3.5f, -1.5f);
        lookAtPos = root + Vec3(x, random().range(-1.0f, 1.0f), 0);
        lookAroundTimer = random().range(80.0f, 200.0f);
    }
    doAim = false;
    timeSincePlayerSeen += f;
}

void EnemyType1Script::Turn(float& cx, float& cy) {
    Vec3 root = node().position();
    // Full turn is reached 2 units to the side. A target 1 unit to the right gives 0.5 and a turn
    // of −135; at 2 units or more it gives 1 and −180. Themes 1 and 2 stop at 0.6, so they turn no
    // further than −144 or −36.
    cx = mathf::clamp((lookAtPos.x - root.x) * 0.5f, -1.0f, 1.0f);
    if (theme == 1 || theme == 2) cx *= 0.6f;
    cy = mathf::clamp((lookAtPos.y - root.y) * 0.5f, -1.0f, 1.0f);
    node().setRotation(Dampen::Damp(Quat::euler(0, -90 * cx - 90, 0), node().rotation(), 0.05f));
}

void EnemyType1Script::AimGunArm(float cx, float /*cy*/) {
    SceneNode* arm = aimArm.get();
    EnemyScript* brain = enemyScript.get();
    if (!arm || !brain) return;
    if (doAim) {
        // The barrel (the arm's −x) swings onto the hero, kicked up a little by each shot; the
        // arm comes up as the countdown runs and snaps during recoil.
        Vec3 toTarget = lookAtPos - arm->position();
        float a = std::atan2(toTarget.y, toTarget.x) * mathf::kRadToDeg;
        // cx carries the sign of the side he faces, so the kick lifts the barrel both ways: it
        // adds to the angle when he aims right and takes from it when he aims left. At full turn
        // and full kick it is 45 degrees.
        float kick = cx * fireKickBack * 45;
        // The half turn is there because the barrel lies along −x: a hero straight to the right
        // gives a = 0, and the arm must stand at 180 to point at him.
        Quat aimed = Quat::angleAxis(a + 180 + kick, Vec3::forward());
        // With no kick and shootTimer at 1 or more the factor is 0 and the arm holds still; at 0.5
        // it is 0.15. Right after a shot fireKickBack alone can bring it to the full 0.3.
        float s = 0.3f * mathf::clamp01(1 - brain->shootTimer + fireKickBack);
        arm->setRotation(Dampen::Damp(aimed, arm->rotation(), s));
    } else {
        // Hanging down, held half raised once he knows the hero is about.
        Quat rest = aimArmStartRot * Quat::euler(theme == 2 ? -30.0f : 0.0f, 0, brain->playerSpotted ? 40.0f : 0.0f);
        // The resting pose is local and swings with the body, whereas the aimed pose above is set
        // in world space.
        arm->setLocalRotation(Dampen::Damp(rest, arm->localRotation(), 0.2f));
    }
}

void EnemyType1Script::PoseTorsoAndHead() {
    float dy = lookAtPos.y - node().position().y;
    // Built on the starting rotation each frame, so the lean cannot add up. A target 1 unit higher
    // gives 8 degrees, and the limit of 15 is met at 1.875 units.
    if (SceneNode* b = body.get())
        b->setLocalRotation(Dampen::Damp(bodyStartRot * Quat::euler(0, mathf::clamp(8 * dy, -10.0f, 15.0f), 0), b->localRotation(), 0.3f));
    if (SceneNode* h = head.get())
        h->setLocalRotation(Dampen::Damp(headStartRot * Quat::euler(0, mathf::clamp(-10 * dy, -20.0f, 25.0f), 0), h->localRotation(), 0.1f));
}

void EnemyType1Script::MoveFeet() {
    const float f = RootScript::timescale;
    auto fall = [&](SceneNode* foot, Vec3& speed) {
        if (!foot) return;
        // The foot moves by the old speed before gravity is taken off. A resting foot therefore
        // swings between −0.008 and 0 at a timescale of 1: one frame gravity pulls at it, the next
        // the ground stops it.
        Vec3 p = foot->position() + speed * f;
        speed.y -= 0.008f * f;
        if (p.y < groundYPos) {
            p.y = groundYPos;
            // Landing clears the sideways speed as well, so a foot does not slide along the
            // ground.
            speed = {};
        }
        foot->setPosition(p);
    };
    fall(legL.get(), legLSpeed);
    fall(legR.get(), legRSpeed);
}

void EnemyType1Script::Patrol() {
    EnemyScript& brain = *enemyScript.get();
    float x = node().position().x;
    // He turns 0.6 before the edge. With startPos.x at 10 and walkDistL at −3 that is below 7.6,
    // while CarryBody holds him at 7. Flipping walkDir keeps this from firing again while he is
    // still near the edge.
    if (walkDir <= 0 && x < startPos.x + brain.walkDistL + 0.6f) {
        walkDir = 1;
        walkSpeed = 0;
    } else if (walkDir >= 0 && x > startPos.x + brain.walkDistR - 0.6f) {
        walkDir = -1;
        walkSpeed = 0;
    }
    walkTimer -= RootScript::timescale;
    if (walkTimer > 0) return;
    // Taken from the way he faces: right().x near −1 gives 1. Facing nearly straight out rounds to
    // 0, which leaves walkSpeed at 0 until the next try.
    if (walkDir == 0) walkDir = std::nearbyint(-node().right().x);
    // Walking and standing take turns each time the timer runs out.
    walkSpeed = walkSpeed == 0 ? random().range(0.5f, 1.0f) * walkDir : 0;
    walkTimer = random().range(90.0f, 250.0f);
}

void EnemyType1Script::Step() {
    // Faster walking means quicker steps: a timer of 30 takes 30 frames at a walkSpeed of 1 and 40
    // at 0.5. Standing still, the timer is frozen.
    if (walkSpeed != 0) stepTimer -= (0.5f + 0.5f * std::fabs(walkSpeed)) * RootScript::timescale;
    if (stepTimer > 0) return;
    // Waits while both feet have vertical speed, as in a hop, so that a step starts with at least
    // one foot at rest.
    if (legLSpeed.y != 0 && legRSpeed.y != 0) return;
    Vec3& speed = moveRightLeg ? legRSpeed : legLSpeed;
    speed.y = random().range(0.05f, 0.1f);
    speed.x = random().range(0.02f, 0.035f) * walkSpeed;
    moveRightLeg = !moveRightLeg;
    stepTimer = random().range(25.0f, 30.0f);
}

void EnemyType1Script::CarryBody() {
    SceneNode* left = legL.get();
    SceneNode* right = legR.get();
    if (!left || !right) return;
    Vec3 root = node().position();
    auto keep = [&](SceneNode* foot, float back, float ahead) {
        Vec3 p = foot->position();
        // Left and right foot get mirrored ranges about the root, 0.25 to their own side and 0.15
        // to the other, which keeps the stance from crossing far or splitting.
        p.x = mathf::clamp(p.x, root.x - back, root.x + ahead);
        p.y = mathf::clamp(p.y, groundYPos, groundYPos + 0.25f);
        p.z = mathf::clamp(p.z, root.z - 0.1f, root.z + 0.1f);
        foot->setPosition(p);
        // The leg stretches down from the hip to the foot.
        foot->setLocalScale({1, 1, (root.y - 0.6f - p.y) / 0.2f});
    };
    keep(left, 0.25f, 0.15f);
    keep(right, 0.15f, 0.25f);
    EnemyScript& brain = *enemyScript.get();
    Vec3 l = left->position(), r = right->position();
    // The root takes the middle of the feet but stays within the patrol bounds, even if a hit
    // throws the feet beyond them.
    float x = mathf::clamp((l.x + r.x) / 2, startPos.x + brain.walkDistL, startPos.x + brain.walkDistR);
    // One foot raised by 0.2 lifts the body by 0.1, which gives the walk its bob.
    node().setPosition({x, bodyYOffset + (l.y + r.y) / 2, (l.z + r.z) / 2});
}

void EnemyType1Script::ShootAndTakeHits() {
    EnemyScript& brain = *enemyScript.get();
    RootScript* root = hub();
    // Fades over ten frames at a timescale of 1. It is lowered before the shot below sets it to 1,
    // so the next AimGunArm sees the full kick.
    fireKickBack = mathf::clamp01(fireKickBack - 0.1f * RootScript::timescale);
    SceneNode* muzzle = firePosTransform.get();
    SceneNode* hero = RootScript::thePlayer.get();
    if (brain.doShoot && root && muzzle && hero) {
        root->FireBullet(muzzle->position(), hero->position(), 1, false, false);
        root->FireMuzzleFlash(muzzle->position(), -muzzle->right());
        // The muzzle's right axis points back along the barrel, so torso and arm are pushed away
        // from the shot.
        if (WobbleScript* torso = bodyWobbleScript.get()) torso->posSpeed += muzzle->right() * 0.15f;
        if (WobbleScript* arm = aimArmWobbleScript.get()) arm->posSpeed += muzzle->right() * 0.2f;
        legLSpeed.y += random().range(0.02f, 0.04f);
        legRSpeed.y += random().range(0.02f, 0.04f);
        fireKickBack = 1;
        // Clearing the flag makes one request one bullet. If hub, muzzle or hero is missing, the
        // request stays raised.
        brain.doShoot = false;
    }
    if (!brain.bulletHit || !hero) return;
    Vec3 d = (node().position() - hero->position()).normalized();
    if (WobbleScript* torso = bodyWobbleScript.get()) torso->posSpeed += d * 0.1f;
    if (WobbleScript* h = headWobbleScript.get()) h->posSpeed += d * 0.2f + Vec3(0, 0.2f, 0);
    if (WobbleScript* arm = aimArmWobbleScript.get()) arm->posSpeed += d * random().range(0.0f, 0.2f);
    if (WobbleScript* arm = otherArmWobbleScript.get()) arm->posSpeed += d * random().range(0.0f, 0.2f);
    for (auto [foot, speed] : {std::pair{legL.get(), &legLSpeed}, std::pair{legR.get(), &legRSpeed}}) {
        if (!foot) continue;
        // Only a foot on the ground is kicked up, so hits in quick succession do not stack lift on
        // one already in the air.
        if (foot->position().y <= groundYPos) speed->y += random().range(0.015f, 0.03f);
        if (brain.allowWalking) speed->x += random().range(0.025f, 0.08f) * d.x;
    }
    RootScript* effects = hub();
    if (!effects || RootScript::bloodEnabled != 1) return;
    // Blood draws from its own random numbers, so switching it off leaves the sequence from
    // random() unchanged.
    Random& blood = Engine::current().effectsRandom();
    Spray(effects->bloodParticles.get(), -d, 1, 2, blood);
    Spray(effects->bloodParticles.get(), d, 2, 4, blood);
    Spray(effects->bloodParticlesSmall.get(), -d, 1, 2, blood);
    Spray(effects->bloodParticlesSmall.get(), d, 8, 11, blood);
}

void EnemyType1Script::Spray(ParticleSystem* emitter, Vec3 dir, int minCount, int maxCount, Random& from) {
    if (!emitter) return;
    // The emitter belongs to the hub and is moved here for each burst, so position and direction
    // must be set before emit.
    emitter->node().setPosition(node().position());
    if (dir.length() > 0) emitter->node().setForward(dir);
    emitter->emit(from.range(minCount, maxCount), from);
}

// --- Death -----------------------------------------------------------------------------------------------

void EnemyType1Script::Die() {
    if (!deadDoOnce) {
        SceneNode& self = node();
        // The feet were set free in the world by onStart; under the body again, they go with it as
        // it spins.
        for (SceneNode* foot : {legL.get(), legR.get()})
            if (foot) foot->setParent(self.find("EnemyIn") ? self.find("EnemyIn") : &self, true);
        for (WobbleScript* f : {aimArmWobbleScript.get(), otherArmWobbleScript.get(), headWobbleScript.get(), bodyWobbleScript.get()}) {
            if (!f) continue;
            // Each part is hung on its bone and its follower switched off, so from here it moves
            // rigidly with the bone instead of springing after it.
            if (SceneNode* bone = f->target.get()) f->node().setParent(bone, true);
            f->setEnabled(false);
        }
        SceneNode* hero = RootScript::thePlayer.get();
        Vec3 d = hero ? (self.position() - hero->position()).normalized() : Vec3(1, 0, 0);
        RootScript* root = hub();
        if (root && RootScript::bloodEnabled == 1) {
            Random& blood = Engine::current().effectsRandom();
            Spray(root->bloodParticles.get(), -d, 15, 19, blood);
            Spray(root->bloodParticles.get(), -d, 15, 19, blood);
            Spray(root->bloodParticlesSmall.get(), -d, 15, 24, blood);
            Spray(root->bloodParticlesSmall.get(), d, 15, 24, blood);
        }
        // Emitted whether or not blood is enabled. The empty direction has no length, so Spray
        // leaves the emitter's own direction alone.
        if (root) Spray(root->deadParticles.get(), {}, 15, 24, random());
        deadDoOnce = true;
    }
    // Arms flung up while the brain spins the body away.
    if (SceneNode* arm = aimArm.get()) arm->setLocalRotation(Dampen::Damp(Quat::euler(-30, 90, 0), arm->localRotation(), 0.1f));
    // The other arm's bone has no handle of its own in this class, so it is reached through its
    // follower's target.
    if (WobbleScript* other = otherArmWobbleScript.get())
        if (SceneNode* bone = other->target.get())
            bone->setLocalRotation(Dampen::Damp(Quat::euler(-150, 92, 180), bone->localRotation(), 0.15f));
}

}  // namespace ht
