// A rider's frame while alive: sideways (veering off the hero), depth (riding up to its place),
// aim, the pose of body and gun arm, and the shot.
#include "enemies/enemy_motorcycle_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& EnemyMotorcycleScript::fields() {
    static const FieldTable table = {
        HT_FIELD(EnemyMotorcycleScript, theme1Mesh),
        HT_FIELD(EnemyMotorcycleScript, theme1Materials),
        HT_FIELD(EnemyMotorcycleScript, theme2Mesh),
        HT_FIELD(EnemyMotorcycleScript, theme2Materials),
        HT_FIELD(EnemyMotorcycleScript, theme3Mesh),
        HT_FIELD(EnemyMotorcycleScript, theme3Materials),
        HT_FIELD(EnemyMotorcycleScript, aimDir),
    };
    return table;
}

void EnemyMotorcycleScript::onStart() {
    SceneNode& self = node();
    Random& random = Engine::current().random();
    if (AudioSource* motor = componentOf<AudioSource>(RequireChild(&self, "Motor Audio"))) {
        motorAudio = motor;
        motor->loop = true;
        motor->play();
        // A random start point and pitch keep several riders' motors from sounding in unison.
        motor->setTime(random.range(0.0f, std::max(motor->clipLength(), 0.0f)));
        motor->pitch = random.range(0.7f, 0.85f);
    }
    body = RequireChild(&self, "Body");
    arm = RequireChild(&self, "Arm1");
    firePos = RequireChild(arm.get(), "FirePos");
    // Needs body to be bound already, as the mesh and colour go on its renderer.
    DressForTheme();
    enemyScript = self.getComponent<EnemyScript>();
    // Pose works from this resting size and place every frame; mirroring the arm's current values
    // instead would compound from frame to frame.
    if (SceneNode* a = arm.get()) {
        armStartSize = a->localScale();
        armStartPos = a->localPosition();
        armStartRot = a->localRotation();
    }
}

// Theme 0 takes the theme1 fields, 1 the theme2 and 2 the theme3 ones. Any other theme, an empty
// mesh name or an empty colour list leaves that part of the look as it was; otherwise one colour
// is drawn at random from the list.
void EnemyMotorcycleScript::DressForTheme() {
    RootScript* root = RootScript::rootInstance.get();
    MeshRenderer* look = componentOf<MeshRenderer>(body.get());
    if (!root || !look) return;
    const std::string* mesh = nullptr;
    const std::vector<Rgba>* colours = nullptr;
    switch (root->theme) {
        case 0: mesh = &theme1Mesh, colours = &theme1Materials; break;
        case 1: mesh = &theme2Mesh, colours = &theme2Materials; break;
        case 2: mesh = &theme3Mesh, colours = &theme3Materials; break;
        default: return;
    }
    if (!mesh->empty()) look->mesh = *mesh;
    if (!colours->empty())
        look->color = (*colours)[static_cast<size_t>(Engine::current().random().range(0, static_cast<int>(colours->size()) - 1))];
}

// --- The frame --------------------------------------------------------------------------------------

void EnemyMotorcycleScript::update() {
    EnemyScript* brain = enemyScript.get();
    SceneNode* hero = RootScript::thePlayer.get();
    // A dead rider, or one without a hero to face, keeps its last position and pose.
    if (!brain || brain->dead || !hero) return;
    Steer(*hero);
    // Tends to -1 with the hero at greater x and to 1 otherwise. The damping carries it through
    // the values between, so a turn takes several frames, and Pose must run after it to show this
    // frame's value. Before the rider is engaged it keeps its side.
    if (brain->engagedWithPlayer) aimDir = Dampen::Damp(hero->position().x > node().position().x ? -1.0f : 1.0f, aimDir, 0.3f);
    Pose(*hero);
    // doShoot is only read here, not cleared: a bullet leaves on each frame it stays set. Shooting
    // comes after Pose because the muzzle hangs under the arm that Pose has just aimed.
    if (brain->doShoot) Shoot(*hero);
}

// Works out a sideways and a depth step and applies both in one move. With the hero at x 0, a
// rider at x 1 heads for 2 and one at x -1 for -2; at exactly the same x it goes to the lower
// side.
void EnemyMotorcycleScript::Steer(SceneNode& hero) {
    const float f = RootScript::timescale;
    const float speed = MotorcycleLevelMoveScript::moveSpeed;
    Vec3 pos = node().position();
    const Vec3 at = hero.position();
    float dx = 0;
    // Too close beside him, and level with him in depth: veer off to 2 units on its own side.
    if (std::fabs(at.x - pos.x) < 2 && pos.z < 1.5f) dx = Dampen::DampAdd(at.x + (pos.x > at.x ? 2.0f : -2.0f), pos.x, 0.075f);
    // The road's edge wins over the 2 unit gap, so a rider beside a hero near the edge may stay
    // closer.
    pos.x = mathf::clamp(pos.x + dx, -kRoadHalfWidth, kRoadHalfWidth);
    // No faster than the scenery when arriving from ahead; a little faster when catching up.
    float dz = mathf::clamp(Dampen::DampAdd(kRideDepth, pos.z, 0.1f), -speed * f, 0.1f * speed * f);
    // With a moveSpeed of 0.5 and a timescale of 1, this step lies between -0.5 and 0.05.
    pos.z += dz;
    node().setPosition(pos);
}

void EnemyMotorcycleScript::Pose(SceneNode& hero) {
    // The last angle runs from 0 at aimDir 1 through 90 at 0 to 180 at -1, so the body rolls over
    // as the side changes.
    if (SceneNode* b = body.get()) b->setLocalRotation(Quat::euler(38.467f, -3.815f, 90 - 90 * aimDir));
    SceneNode* a = arm.get();
    if (!a) return;
    // The arm is mirrored to the hero's side.
    a->setLocalScale({armStartSize.x, armStartSize.y * aimDir, armStartSize.z * std::fabs(aimDir)});
    a->setLocalPosition({armStartPos.x * aimDir, armStartPos.y, armStartPos.z});
    // Measured after the arm has been moved to its side, since the move changes where it points
    // from.
    Vec3 toHero = hero.position() - a->position();
    // A direction of almost no length gives no facing, so the arm is not turned towards it.
    if (toHero.length() > 1e-5f) a->setForward(toHero);
    // Multiplied on the right, the fixed turn acts in the arm's own axes, after it has been
    // pointed at the hero.
    a->setLocalRotation(a->localRotation() * Quat::euler(180, 0, 90));
}

// Without a root or a muzzle no shot is made; without a player script the bullet still flies, with
// a null target.
void EnemyMotorcycleScript::Shoot(SceneNode& hero) {
    RootScript* root = RootScript::rootInstance.get();
    PlayerScript* rider = PlayerScript::playerScriptInstance.get();
    SceneNode* muzzle = firePos.get();
    if (!root || !muzzle) return;
    Vec3 from = muzzle->position(), to = hero.position();
    // Aimed at the hero's own target, so the shot always reaches him.
    root->FireBullet(from, to, 1, false, false, rider ? rider->tapScript.get() : nullptr);
    root->FireMuzzleFlash(from, to - from);
}

}  // namespace ht
