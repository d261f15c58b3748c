// The truck's frame while its signal is on: the hero's aim projection eased down, then the
// current attack mode and the driving step, or once destroyed the destruction step; late, the
// ending's sounds fade out.
#include "enemies/truck_boss_script.hpp"

#include <cmath>
#include <cstdio>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

// --- Rounds ------------------------------------------------------------------------------------------

int TruckRounds::Counted(float round) { return std::max(1, static_cast<int>(round)); }

// Counted never gives less than 1, so the division holds even before the first round. Round 1
// pauses 120 to 180 frames, round 3 only 40 to 60. The caller still has to apply the tempo.
float TruckRounds::PauseFrames(float round, Random& random) {
    return random.range(120.0f, 180.0f) / static_cast<float>(Counted(round));
}

// Round 1 drops 7 bombs, round 6 drops 22.
int TruckRounds::BombCount(float round) { return 3 * Counted(round) + 4; }

// Both ends of the range shrink, the upper one faster: 9 to 35 frames in round 1, 4 to 10 in round
// 6. This is what ties the limit on finalRound in checkContent to these numbers.
float TruckRounds::BombGapFrames(float round, Random& random) {
    const float r = static_cast<float>(Counted(round));
    return random.range(10 - r, 40 - 5 * r);
}

int TruckRounds::VolleyCount(float round) { return Counted(round) + 3; }

// Falls by 4 frames a round: 96 to 126 in round 1, 76 to 106 in round 6.
float TruckRounds::VolleyGapFrames(float round, Random& random) {
    return random.range(100.0f, 130.0f) - 4 * static_cast<float>(Counted(round));
}

namespace {

// Height at which Drive holds the truck on every frame of the fight.
constexpr float kRoadY = -2.8f;
// Furthest a bomb is aimed to either side: single bombs are clamped to it and a volley is spread
// across it.
constexpr float kRoadEdge = 5.8f;
/// Where riders start behind the hero, and their height.
constexpr float kRiderX = 3, kRiderY = -2.3f;

/// Seconds since the level started: the truck's weaving is the same however the level was reached.
float clock() { return static_cast<float>(Engine::current().time().timeSinceLevelLoad()); }

// A handle that no longer resolves, or was never set, counts as dead, so a mode waiting for an
// enemy's death cannot wait for one that does not exist.
bool alive(const Handle<EnemyScript>& enemy) {
    EnemyScript* e = enemy.get();
    return e && !e->dead;
}

/// One door or hatch: a spring towards its target angle that bounces off its limits.
void swing(float& angle, float& speed, float target, float s, float d, float maxAngle, float f) {
    // The pull is added before the damping, and the damping is raised to the frame's timescale so
    // that slow motion damps in proportion.
    speed = (speed + Dampen::DampAdd(target, angle, s)) * std::pow(d, f);
    angle += speed * f;
    // At a limit the angle is put back and half the speed is returned the other way. With angle 3,
    // a damped speed of -8 and f 1, the angle reaches -5, is set to 0, and the speed becomes 4.
    if (angle < 0 || angle > maxAngle) {
        angle = mathf::clamp(angle, 0.0f, maxAngle);
        speed *= -0.5f;
    }
}

}  // namespace

const FieldTable& TruckBossScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TruckBossScript, fadeOutAudioSourcesAtEnd),
        HT_FIELD(TruckBossScript, fadeOutAudioSourcesAtEndAmount),
        HT_FIELD(TruckBossScript, inputScript),
        HT_FIELD(TruckBossScript, enemyTemplate),
        HT_FIELD(TruckBossScript, motoEnemyTemplate),
        HT_FIELD(TruckBossScript, bombTemplate),
        HT_FIELD(TruckBossScript, endOfGameAudioMixerSnapshot),
        HT_FIELD(TruckBossScript, mode),
        HT_FIELD(TruckBossScript, finalRound),
        HT_FIELD(TruckBossScript, tempo),
        HT_FIELD(TruckBossScript, extraHealth),
        HT_FIELD(TruckBossScript, randomSeed),
        HT_FIELD(TruckBossScript, prevMode),
        HT_FIELD(TruckBossScript, nextMode),
        HT_FIELD(TruckBossScript, timer),
        HT_FIELD(TruckBossScript, nrOfBombsToDrop),
        HT_FIELD(TruckBossScript, round),
        HT_FIELD(TruckBossScript, speed),
        HT_FIELD(TruckBossScript, targetPos),
        HT_FIELD(TruckBossScript, door1Rot),
        HT_FIELD(TruckBossScript, door2Rot),
        HT_FIELD(TruckBossScript, doorRoofRot),
        HT_FIELD(TruckBossScript, dead),
        HT_FIELD(TruckBossScript, deadTimer),
        HT_FIELD(TruckBossScript, deadTimerSmoothed),
        HT_FIELD(TruckBossScript, endCrateYSpeed),
        HT_FIELD(TruckBossScript, bombsThrown),
    };
    return table;
}

bool TruckBossScript::checkContent(const NodeFinder& /*findNode*/, std::string& field, std::string& problem) const {
    // Beyond the sixth round the gaps between single bombs would run out.
    if (finalRound < 1 || finalRound > 6) {
        field = "finalRound";
        problem = "the fight must end in round 1 to 6, not " + std::to_string(finalRound);
        return false;
    }
    // Written as a negation so that a NaN is refused too; AtTempo divides by this value.
    if (!(tempo > 0)) {
        field = "tempo";
        problem = "the tempo must be above 0";
        return false;
    }
    // The chain stops at the first template that fails, so field and problem are left describing
    // that one.
    return TemplateFieldExists(enemyTemplate, "enemyTemplate", field, problem) &&
           TemplateFieldExists(motoEnemyTemplate, "motoEnemyTemplate", field, problem) &&
           TemplateFieldExists(bombTemplate, "bombTemplate", field, problem);
}

void TruckBossScript::onStart() {
    SceneNode& self = node();
    bombLaunchSound = componentOf<AudioSource>(RequireChild(&self, "Bomb Spawn Sound"));
    // The crate's parts are looked up now, while the holder is still shown; it then stays hidden
    // until Destroyed places it over the truck and switches it on.
    if (SceneNode* holder = RequireInScene("EndCrateHolder")) {
        endCrate = holder;
        endCrateIOScript = holder->getComponent<IOScript>();
        endCrateTapScript = componentOf<TapScript>(RequireChild(holder, "CrateBig"));
        holder->setActive(false);
    }
    enemySpawnPos = RequireChild(&self, "EnemySpawnPoint");
    door1 = RequireChild(&self, "Door1");
    door2 = RequireChild(&self, "Door2");
    doorRoof = RequireChild(&self, "DoorRoof");
    // The target starts where the truck stands, so the first steering eases away from there.
    targetPos = self.position();
    if (randomSeed != 0) ownRandom.setSeed(static_cast<std::uint64_t>(randomSeed));
    RootScript* root = RootScript::rootInstance.get();
    // Kept as the starting point of the zoom in Destroyed.
    if (Camera* camera = root ? root->mainCamera.get() : nullptr) camStartFov = camera->fieldOfView;
    Scene& scene = Engine::current().activeScene();
    for (const std::string& path : fadeOutAudioSourcesAtEnd)
        if (AudioSource* source = componentOf<AudioSource>(RequireNode(scene.find(path), path))) fadeOutSources.emplace_back(source);
    // The bombs wait hidden, so that a throw makes nothing new.
    Engine& engine = Engine::current();
    // Each bomb is named before it joins the pool, because its number is the pool's size at that
    // moment: the first is 0. LaunchBomb takes an inactive bomb as a free one, so they must be
    // switched off here.
    for (int i = 0; i < kBombPool; ++i) {
        SceneNode& bomb = engine.instantiate(bombTemplate, self.position(), Quat::identity());
        bomb.setActive(false);
        engine.prepareAhead(bomb);
        NamePooledBomb(bomb);
        bombPool.emplace_back(&bomb);
    }
    BuildEnemiesAhead();
}

// Both lists are filled backwards because MakeEnemy takes from the end. With finalRound 3 the
// riders are stored as right 2, left 2, right 1, left 1, and so come out as left 1, right 1, left
// 2, right 2, the order in which SendRiders asks for them.
void TruckBossScript::BuildEnemiesAhead() {
    // A gunman every round, two riders every round but the last, taken in that order; each
    // copy gets the name and hit points of its round, so that sending it makes nothing new.
    Engine& engine = Engine::current();
    readyGunmen.clear();
    readyRiders.clear();
    // The next one to send last.
    for (int round = finalRound; round >= 1; --round) {
        // Must stay the same sum as in MakeEnemy, which sets the hit points again when the enemy
        // is sent.
        const int health = round + extraHealth;
        readyGunmen.push_back(engine.buildAhead(enemyTemplate, [round, health](SceneNode& e) { PrepareEnemy(e, "Gunman", round, health); }));
        // The last round ends with its gunman's death, before any riders would be sent.
        if (round == finalRound) continue;
        readyRiders.push_back(
            engine.buildAhead(motoEnemyTemplate, [round, health](SceneNode& e) { PrepareEnemy(e, "RiderRight", round, health); }));
        readyRiders.push_back(
            engine.buildAhead(motoEnemyTemplate, [round, health](SceneNode& e) { PrepareEnemy(e, "RiderLeft", round, health); }));
    }
}

void TruckBossScript::PrepareEnemy(SceneNode& enemy, const char* role, int round, int health) {
    char name[kEnemyNameSize];
    EnemyName(name, round, role);
    enemy.setName(name);
    if (EnemyScript* brain = enemy.getComponent<EnemyScript>()) brain->health = health;
}

// With a seed of its own the truck's draws are not shifted by other users of the engine's
// generator. Every draw made through here advances the sequence, so adding or reordering one
// changes the rest of a seeded fight.
Random& TruckBossScript::Rng() { return randomSeed != 0 ? ownRandom : Engine::current().random(); }

// A tempo of 2 turns 120 frames into 60. It applies to waiting times only, not to the truck's
// movement.
float TruckBossScript::AtTempo(float frames) const { return frames / tempo; }

// Taking the array by reference fixes the buffer's size at compile time; a longer name would be
// cut to fit, not overrun it.
void TruckBossScript::EnemyName(char (&name)[kEnemyNameSize], int round, const char* role) {
    std::snprintf(name, kEnemyNameSize, "Round%d%s", round, role);
}

// --- The frame --------------------------------------------------------------------------------------

void TruckBossScript::update() {
    // With the signal off no timer runs and the truck does not drive. The clock behind the weaving
    // keeps counting, so the truck picks up the weave wherever it then is.
    if (!SignalOn(inputScript)) return;
    if (PlayerScript* hero = PlayerScript::playerScriptInstance.get())
        hero->motorcycleJumpProjectorMultiplierValue = Dampen::Damp(0.5f, hero->motorcycleJumpProjectorMultiplierValue, 0.05f);
    // SendGunman sets this during a frame that still ends in Drive, so the destruction starts on
    // the following frame. Drive must not run after that: it would force the height and rotation
    // back and undo the tumbling.
    if (dead) {
        Destroyed();
        return;
    }
    // Each mode compares prevMode with itself to do its entry work once, then stores itself there.
    // A mode ends by setting mode to kPause, and Pause reads prevMode to learn which one just
    // finished.
    switch (mode) {
        case kPause: Pause(); break;
        case kBombDrop: DropBombs(); break;
        case kGunman: SendGunman(); break;
        case kVolley: ThrowVolleys(); break;
        case kRiders: SendRiders(); break;
        // A value outside the known modes falls back to a pause on the next frame.
        default: mode = kPause; break;
    }
    Drive();
}

// Moves only the target. Drive then pulls the truck after it with a spring, so the motion is
// smoothed twice and a change of mode causes no jump.
void TruckBossScript::SteerTo(float x, float sx, float z, float sz) {
    targetPos.x = Dampen::Damp(x, targetPos.x, sx);
    targetPos.z = Dampen::Damp(z, targetPos.z, sz);
}

void TruckBossScript::Pause() {
    if (prevMode != kPause) {
        switch (prevMode) {
            case kBombDrop: nextMode = kGunman; break;
            case kGunman: nextMode = kVolley; break;
            case kVolley: nextMode = kRiders; break;
            default:
                // The start, or the riders done: a new round.
                nextMode = kBombDrop;
                // Raised before the pause is drawn, so the pause that opens a round already has
                // that round's length.
                round += 1;
                break;
        }
        timer = AtTempo(TruckRounds::PauseFrames(round, Rng()));
        prevMode = kPause;
    }
    // The pause runs only once the truck has come into range.
    if (timer > 0) {
        // Volleys are thrown with the target 33 to 37 away, so the pause after one starts counting
        // only when the truck has come back nearer than 30.
        if (node().position().z < 30) timer -= RootScript::timescale;
    } else {
        mode = nextMode;
    }
    const float t = clock();
    // Weaves up to 3 to each side, at a depth of 12 to 16.
    SteerTo(3 * std::sin(2 * t), 0.01f, 2 * std::cos(1.2f * t) + 14, 0.01f);
    doorRoofTargetRot = door1TargetRot = door2TargetRot = 0;
}

void TruckBossScript::DropBombs() {
    if (prevMode != kBombDrop) {
        // The wait before the first bomb; later waits come from the round's gap.
        timer = AtTempo(Rng().range(100.0f, 130.0f));
        nrOfBombsToDrop = TruckRounds::BombCount(round);
        prevMode = kBombDrop;
    }
    timer -= RootScript::timescale;
    if (timer <= 0) {
        // The count is checked only when the timer has run out, so a full gap also passes between
        // the last bomb and the pause.
        if (nrOfBombsToDrop < 1) {
            mode = kPause;
        } else {
            SceneNode* hero = RootScript::thePlayer.get();
            // Without a hero the bombs are aimed at the middle of the road.
            float heroX = hero ? hero->position().x : 0;
            PlayBombLaunch();
            LaunchBomb(mathf::clamp(heroX, -kRoadEdge, kRoadEdge));
            nrOfBombsToDrop -= 1;
            timer = AtTempo(TruckRounds::BombGapFrames(round, Rng()));
        }
    }
    SceneNode* hero = RootScript::thePlayer.get();
    // Follows the hero sideways with a factor of 0.05 against 0.01 in the other modes, so the
    // truck lines up with him, at a depth of 27 to 31.
    SteerTo(hero ? hero->position().x : 0, 0.05f, 2 * std::sin(clock()) + 29, 0.01f);
    // The roof hatch is opened for the throws; Pause sets it back to 0.
    doorRoofTargetRot = 90;
    door1TargetRot = door2TargetRot = 0;
}

void TruckBossScript::SendGunman() {
    if (prevMode != kGunman) {
        // A gunman still alive is kept and no second one is made.
        if (!alive(spawnedEnemyScript)) {
            SceneNode* at = enemySpawnPos.get();
            spawnedEnemyScript = MakeEnemy(enemyTemplate, readyGunmen, "Gunman", at ? at->position() : node().position(), &node(), spawnedEnemy);
            if (EnemyScript* gunman = spawnedEnemyScript.get()) gunman->motorcycleBossSpecial = true;
        }
        prevMode = kGunman;
    }
    // Also true if the enemy made has no EnemyScript, so the fight moves on instead of stalling.
    // In the final round the gunman's death is what destroys the truck.
    if (!alive(spawnedEnemyScript)) {
        if (static_cast<int>(round) >= finalRound) dead = true;
        else mode = kPause;
    }
    const float t = clock();
    SteerTo(6 * std::sin(2 * t), 0.01f, std::sin(t) + 8, 0.03f);
    doorRoofTargetRot = 0;
    const float x = node().position().x;
    // Each rear door folds from 160 towards 90 as the truck nears its own side of the road. At x
    // 3.8 door 1 is still at 160, at 4.3 it is at 125, and at 4.8, the furthest Drive allows, at
    // 90. Door 2 mirrors this on the negative side.
    door1TargetRot = 160 - 70 * mathf::clamp(x - 3.8f, 0.0f, 1.0f);
    door2TargetRot = 160 - 70 * mathf::clamp(-3.8f - x, 0.0f, 1.0f);
}

void TruckBossScript::ThrowVolleys() {
    if (prevMode != kVolley) {
        timer = AtTempo(Rng().range(100.0f, 130.0f));
        nrOfBombsToDrop = TruckRounds::VolleyCount(round);
        prevMode = kVolley;
    }
    timer -= RootScript::timescale;
    if (timer <= 0) {
        if (nrOfBombsToDrop < 1) {
            mode = kPause;
        } else {
            PlayBombLaunch();
            // Spreads the bombs evenly from -5.8 to 5.8, one on each edge. The division needs
            // kVolleyBombs to be at least 2.
            for (int i = 0; i < kVolleyBombs; ++i) LaunchBomb(-kRoadEdge + static_cast<float>(i) * (2 * kRoadEdge / (kVolleyBombs - 1)));
            nrOfBombsToDrop -= 1;
            timer = AtTempo(TruckRounds::VolleyGapFrames(round, Rng()));
        }
    }
    SteerTo(3 * std::sin(5 * clock()), 0.01f, 2 * std::sin(clock()) + 35, 0.01f);
    doorRoofTargetRot = 90;
    door1TargetRot = door2TargetRot = 0;
}

void TruckBossScript::SendRiders() {
    if (prevMode != kRiders) {
        Random& r = Rng();
        // The left rider goes first because the ready list hands them out in that order; asking
        // the other way round would force both to be renamed.
        motoEnemy1Script = MakeEnemy(motoEnemyTemplate, readyRiders, "RiderLeft", {-kRiderX, kRiderY, r.range(-13.0f, -10.0f)}, nullptr, motoEnemy1);
        motoEnemy2Script = MakeEnemy(motoEnemyTemplate, readyRiders, "RiderRight", {kRiderX, kRiderY, r.range(-13.0f, -10.0f)}, nullptr, motoEnemy2);
        prevMode = kRiders;
    }
    // Both must be gone; one surviving rider holds the mode.
    if (!alive(motoEnemy1Script) && !alive(motoEnemy2Script)) mode = kPause;
    const float t = clock();
    SteerTo(6 * std::sin(2 * t), 0.01f, std::sin(t) + 15, 0.005f);
    doorRoofTargetRot = door1TargetRot = door2TargetRot = 0;
}

EnemyScript* TruckBossScript::MakeEnemy(const std::string& name, std::vector<Engine::ReadyTree>& ready, const char* role,
                                        Vec3 position, SceneNode* parent, Handle<SceneNode>& made) {
    Engine& engine = Engine::current();
    SceneNode* built = nullptr;
    // Takes the copy built for this round if one is left, otherwise makes one from the template,
    // so an empty list costs only the allocation.
    if (!ready.empty()) {
        built = &engine.instantiate(std::move(ready.back()), parent);
        ready.pop_back();
    }
    SceneNode& enemy = built ? *built : engine.instantiate(name, parent);
    // "Round2Gunman", "Round1RiderLeft": each enemy of the fight can be found by name (a
    // copy built ahead has its name already).
    char wanted[kEnemyNameSize];
    EnemyName(wanted, TruckRounds::Counted(round), role);
    // Renamed only when the copy was built for another round or role, or comes fresh from the
    // template.
    if (enemy.name() != wanted) enemy.setName(wanted);
    enemy.setPosition(position);
    made = &enemy;
    EnemyScript* brain = enemy.getComponent<EnemyScript>();
    // Before the enemy's own start step, so that its health dots match.
    if (brain) brain->health = TruckRounds::Counted(round) + extraHealth;
    // Null when the enemy has no EnemyScript; the callers then treat it as dead.
    return brain;
}

void TruckBossScript::PlayBombLaunch() {
    if (AudioSource* sound = bombLaunchSound.get()) {
        // These draws share the fight's generator, so a seeded fight depends on them as well.
        sound->pitch = Rng().range(0.6f, 1.0f);
        sound->volume = Rng().range(0.8f, 1.0f);
        sound->play();
    }
}

void TruckBossScript::NamePooledBomb(SceneNode& bomb) const {
    // "TruckBomb0", "TruckBomb1": each bomb of the pool can be found by name (a report, a test).
    bomb.setName("TruckBomb" + std::to_string(bombPool.size()));
}

void TruckBossScript::LaunchBomb(float landX) {
    const Vec3 from = node().position() + Vec3(0, 4.2f, -3.7f);
    SceneNode* bomb = nullptr;
    // A bomb in use is active, so one still in flight is never pulled back to the truck.
    for (const Handle<SceneNode>& pooled : bombPool)
        if (SceneNode* b = pooled.get(); b && !b->activeSelf()) {
            bomb = b;
            break;
        }
    // With every bomb in use the pool grows by one for good. The new bomb joins the pool, so it is
    // reused later and is also reached when Destroyed disarms them.
    if (!bomb) {
        bomb = &Engine::current().instantiate(bombTemplate, from, Quat::identity());
        NamePooledBomb(*bomb);
        bombPool.emplace_back(bomb);
    }
    // The position is set before the launch because the flight starts from wherever the bomb is at
    // that moment.
    bomb->setPosition(from);
    bomb->setRotation(Quat::identity());
    bomb->setActive(true);
    if (MotorcycleLevelMoveScript* flight = bomb->getComponent<MotorcycleLevelMoveScript>()) flight->LaunchBossBomb(landX);
    bombsThrown += 1;
}

// --- Driving ---------------------------------------------------------------------------------------------

void TruckBossScript::Drive() {
    const float f = RootScript::timescale;
    // A living gunman is set on the spawn point each frame, so he rides with the truck; a dead one
    // is left alone.
    if (SceneNode* gunman = spawnedEnemy.get(); gunman && alive(spawnedEnemyScript))
        if (SceneNode* at = enemySpawnPos.get()) gunman->setPosition(at->position());
    Vec3 pos = node().position();
    // As a power of the timescale, two half-speed frames damp as much as one full one.
    const float damping = std::pow(0.8f, f);
    speed.x = (speed.x + Dampen::DampAdd(targetPos.x, pos.x, 0.04f)) * damping;
    speed.z = (speed.z + Dampen::DampAdd(targetPos.z, pos.z, 0.06f)) * damping;
    pos += speed * f;
    // It leans into its sideways motion.
    node().setRotation(Quat::euler(0, 0, 5 * speed.x));
    // The weaving aims up to 6 to each side, but the truck itself is held within 4.8.
    pos.x = mathf::clamp(pos.x, -4.8f, 4.8f);
    pos.y = kRoadY;
    node().setPosition(pos);
    // Comes last because the doors react to the speed just worked out.
    SwingDoors();
}

void TruckBossScript::SwingDoors() {
    const float f = RootScript::timescale;
    // The doors swing and rattle with the truck's moves.
    door1RotSpeed -= 10 * speed.x * f;
    // The two doors are mirrored, so the same sideways push opens one and closes the other.
    door2RotSpeed += 10 * speed.x * f;
    // Speed in depth pushes the doors one way while door 1 is less than half open and the other
    // way beyond that. Door 1's angle decides for both.
    const float j = speed.z * (door1Rot < 90 ? 7.0f : -7.0f);
    door1RotSpeed += j * f;
    door2RotSpeed += j * f;
    doorRoofRotSpeed += -10 * speed.z * f;
    // The pushes above must already be in the speeds here. The limits of 180 and 100 leave room
    // beyond the open targets of at most 160 and 90, so the doors can overshoot before they
    // bounce.
    swing(door1Rot, door1RotSpeed, door1TargetRot, 0.05f, 0.85f, 180, f);
    swing(door2Rot, door2RotSpeed, door2TargetRot, 0.05f, 0.85f, 180, f);
    swing(doorRoofRot, doorRoofRotSpeed, doorRoofTargetRot, 0.1f, 0.9f, 100, f);
    // At angle 0 both doors have a yaw of 180; at 90 door 1 stands at 90 and door 2 at 270, so
    // they turn opposite ways.
    if (SceneNode* d = door1.get()) d->setLocalRotation(Quat::euler(-180, 180 - door1Rot, -180));
    if (SceneNode* d = door2.get()) d->setLocalRotation(Quat::euler(-180, door2Rot + 180, -180));
    if (SceneNode* d = doorRoof.get()) d->setLocalRotation(Quat::euler(-270 - doorRoofRot, 180, -270));
}

// --- Destruction -------------------------------------------------------------------------------------------

void TruckBossScript::Destroyed() {
    const float f = RootScript::timescale;
    RootScript* root = RootScript::rootInstance.get();
    CameraScript* camera = CameraScript::cameraScriptInstance.get();
    Vec3 pos = node().position();
    // Runs once, on the first destroyed frame, and records the state the rest of the method works
    // from.
    if (!deadDoOnce) {
        Engine::current().transitionTo(endOfGameAudioMixerSnapshot, 0.5f);
        if (root)
            for (Vec3 at : {Vec3(), Vec3(-2, 2, -4), Vec3(2, 2, -4), Vec3(0, 1, -10)}) root->Explode(pos + at);
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) hero->allowPlayerInput = false;
        // The fight is won and the hero's hands are off the controls: bombs still on their way
        // fly on but can no longer hurt him.
        for (const Handle<SceneNode>& pooled : bombPool)
            if (SceneNode* bomb = pooled.get())
                if (MotorcycleLevelMoveScript* flight = bomb->getComponent<MotorcycleLevelMoveScript>()) flight->DisarmBossBomb();
        // The camera glides from here, so it must be stored before the first move below.
        if (camera) camDeadRefPos = camera->node().position();
        // The driving speed is reused for the wreck: thrown upwards, and back past the hero at 0.4
        // a frame. From a depth of 8 it needs about 70 frames at normal speed to reach -20, where
        // it stops moving.
        speed = {0.1f, 1.5f, -0.4f};
        if (SceneNode* crate = endCrate.get()) {
            crate->setPosition(pos + Vec3(0, 3, 0));
            crate->setActive(true);
        }
        endCrateYSpeed = 0.2f;
        deadDoOnce = true;
    }

    if (pos.z > -20) {
        // It bounces off the road as it tumbles away.
        speed.y -= 0.1f * f;
        pos += speed * f;
        if (pos.y < 0) {
            pos.y = 0;
            speed.y = -speed.y;
        }
        node().setPosition(pos);
        // Multiplied onto the current rotation, so the turns add up into a tumble.
        node().setRotation(node().rotation() * Quat::euler(10 * speed.z * f, 2 * speed.z * f, speed.y * f));
    }

    if (SceneNode* crate = endCrate.get()) {
        Vec3 at = crate->position();
        if (at.y >= -2) {
            endCrateYSpeed -= 0.0035f;
            // The crate drifts towards x 1.3 and z 5 while it rises and falls, so it comes down
            // near the same spot wherever the truck was destroyed.
            at += Vec3(Dampen::DampAdd(1.3f, at.x, 0.1f), endCrateYSpeed * f, Dampen::DampAdd(5.0f, at.z, 0.1f));
            crate->setPosition(at);
            crate->setRotation(crate->rotation() * Quat::angleAxis(10 * f, Vec3::forward()));
        } else {
            // On the road: it breaks and signals.
            if (TapScript* target = endCrateTapScript.get()) {
                // The crate stays below -2 once it has landed, so this branch is taken again on
                // later frames and sets the same flags and signal each time.
                target->hitByExplosion = true;
                target->bulletHit = true;
            }
            SetSignal(endCrateIOScript, true);
        }
    }

    // Reaches 1 after 200 frames at normal speed; the smoothed copy trails behind it, so the zoom
    // and the camera move start and end gently.
    deadTimer = mathf::clamp01(deadTimer + 0.005f * f);
    deadTimerSmoothed = Dampen::Damp(deadTimer, deadTimerSmoothed, 0.05f);
    if (Camera* main = root ? root->mainCamera.get() : nullptr) main->fieldOfView = mathf::lerp(camStartFov, 60, deadTimerSmoothed);
    if (camera) camera->node().setPosition(Vec3::lerp(camDeadRefPos, Vec3(), deadTimerSmoothed));

    // The speed is shared by every streaming object, so the whole road slows together, from 1 to a
    // standstill in 100 frames. Being static, it keeps that value beyond this truck's life.
    MotorcycleLevelMoveScript::moveSpeed = mathf::clamp01(MotorcycleLevelMoveScript::moveSpeed - 0.01f * f);
}

void TruckBossScript::lateUpdate() {
    // Depends on the destruction alone, so the fade goes on even if the input signal is switched
    // off.
    if (!dead) return;
    const float f = RootScript::timescale;
    fadeOutAudioSourcesAtEndAmount = mathf::clamp01(fadeOutAudioSourcesAtEndAmount - 0.01f * f);
    // The falling amount multiplies what is left of the volume each frame, so the fade gathers
    // pace: starting from 1, ten frames leave about 0.57 of the volume, not 0.9. At timescale 0
    // the factor is 1 and the volume holds.
    for (const Handle<AudioSource>& entry : fadeOutSources)
        if (AudioSource* source = entry.get()) source->volume *= std::pow(fadeOutAudioSourcesAtEndAmount, f);
}

}  // namespace ht
