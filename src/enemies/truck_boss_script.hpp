#pragma once
// The armoured truck that ends a riding stage. It fights in a cycle of attack modes, each full
// cycle a round: a pause, bombs dropped at the hero, a pause, a gunman at its open back doors,
// a pause, volleys of bombs across the road, a pause, two riders. Rounds drop more bombs and
// bring tougher enemies; the gunman's death in the third round destroys the truck: it blows up
// and tumbles away, the stage runs down to a halt and a big crate drops onto the road, breaks
// and raises its signal. The truck itself never hurts the hero: its bombs stream like any
// obstacle and its gunman and riders are ordinary enemies.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/fields.hpp"
#include "platform/math.hpp"
#include "platform/services.hpp"

namespace ht {

class AudioSource;
class EnemyScript;
class IOScript;
class SceneNode;
class TapScript;

/// How the rounds run. The fight opens in a pause with no round counted yet; leaving that pause
/// counts round 1, so the first cycle is round 1 (7 single bombs, a 1-hit gunman, 4 volleys,
/// 1-hit riders), the second round 2 (10 bombs, 5 volleys) and the third round 3 (13 bombs, then
/// the gunman whose death ends the fight). Gaps are in frames at 60 frames per second.
struct TruckRounds {
    /// The mode the fight opens in (a pause) and the round counted before the first cycle.
    static constexpr int kStartMode = 0;
    static constexpr float kStartRound = 0;
    /// The round whose gunman's death destroys the truck.
    static constexpr int kFinalRound = 3;
    /// Round as it counts hit points and bombs: truncated, and at least 1 (a fight that a
    /// designer opens in an attack mode gets round 1's numbers).
    static int Counted(float round);
    /// A pause: a random 120..180 frames, the whole of it divided by the round.
    static float PauseFrames(float round, Random& random);
    /// Single bombs of a bomb drop, and the gap before each next one.
    static int BombCount(float round);
    static float BombGapFrames(float round, Random& random);
    /// Volleys of four of a bomb volley, and the gap before each next one: a random 100..130
    /// frames, shortened by 4 frames a round.
    static int VolleyCount(float round);
    static float VolleyGapFrames(float round, Random& random);
};

class TruckBossScript : public Component {
public:
    HT_COMPONENT(TruckBossScript)
    /// After the gameplay camera, whose place the destruction step takes over.
    int executionOrder() const override { return 20; }
    /// Bombs a volley spreads across the road, and its first lane's x (world units).
    static constexpr int kVolleyBombs = 4;
    /// Bombs made when the fight is set up; more are made only if they all fly at once.
    static constexpr int kBombPool = 16;

    enum Mode { kPause = 0, kBombDrop = 1, kGunman = 2, kVolley = 3, kRiders = 4 };

    // --- Designer-set ---------------------------------------------------------------------------
    /// Node paths of sounds faded out after the truck's destruction.
    std::vector<std::string> fadeOutAudioSourcesAtEnd;
    /// The fight runs while this signal is on.
    Handle<IOScript> inputScript;
    /// Templates: the gunman (EnemyScript and body), the enemy rider and the bomb.
    std::string enemyTemplate, motoEnemyTemplate, bombTemplate;
    /// Mixer state for the ending.
    ResourceRef endOfGameAudioMixerSnapshot;
    /// The current attack mode; a designer may set the one the fight opens in.
    int mode = TruckRounds::kStartMode;
    /// The round whose gunman's death destroys the truck; a harder fight runs more rounds.
    int finalRound = TruckRounds::kFinalRound;
    /// How many times faster than usual the rounds run: pauses and the gaps between launches
    /// are divided by it.
    float tempo = 1;
    /// Hit points the gunman and the riders of every round have beyond their round's own.
    int extraHealth = 0;
    /// Seeds the truck's own random numbers; 0 draws from the game's shared ones. With its own,
    /// its attacks come the same however the hero's moves fall in time.
    int randomSeed = 0;

    // --- State ----------------------------------------------------------------------------------
    float fadeOutAudioSourcesAtEndAmount = 1;
    Handle<AudioSource> bombLaunchSound;
    Handle<SceneNode> enemySpawnPos, door1, door2, doorRoof;
    /// Degrees, target degrees and degrees per frame of the back doors and the roof hatch.
    float door1Rot = 0, door1TargetRot = 0, door1RotSpeed = 0;
    float door2Rot = 0, door2TargetRot = 0, door2RotSpeed = 0;
    float doorRoofRot = 0, doorRoofTargetRot = 0, doorRoofRotSpeed = 0;
    /// World units per frame.
    Vec3 speed;
    /// Where the truck steers to (x and z used).
    Vec3 targetPos;
    /// The mode whose entry step has run; −1 before any.
    int prevMode = -1;
    int nextMode = 0;
    /// Frames left in the pause or until the next launch.
    float timer = 0;
    int nrOfBombsToDrop = 0;
    Handle<SceneNode> spawnedEnemy;
    Handle<EnemyScript> spawnedEnemyScript;
    Handle<SceneNode> motoEnemy1, motoEnemy2;
    Handle<EnemyScript> motoEnemy1Script, motoEnemy2Script;
    float round = TruckRounds::kStartRound;
    bool dead = false;
    bool deadDoOnce = false;
    /// Progress 0..1 of the final camera move.
    float deadTimer = 0, deadTimerSmoothed = 0;
    float camStartFov = 60;
    Vec3 camDeadRefPos;
    /// "EndCrateHolder", hidden until the end, its crate's target and its signal.
    Handle<SceneNode> endCrate;
    float endCrateYSpeed = 0;
    Handle<TapScript> endCrateTapScript;
    Handle<IOScript> endCrateIOScript;
    std::vector<Handle<AudioSource>> fadeOutSources;
    /// Bombs thrown so far, each volley's four counted once each.
    int bombsThrown = 0;
    std::vector<Handle<SceneNode>> bombPool;
    /// The gunmen and riders of the rounds to come, built when the level starts, the next last.
    std::vector<Engine::ReadyTree> readyGunmen, readyRiders;
    /// The truck's own random numbers, when randomSeed is set.
    Random ownRandom;

    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;
    void onStart() override;
    void update() override;
    void lateUpdate() override;

private:
    /// The truck's random numbers: its own stream, or the game's.
    Random& Rng();
    /// Frames of a pause or gap at the fight's tempo.
    float AtTempo(float frames) const;
    void Pause();
    void DropBombs();
    void SendGunman();
    void ThrowVolleys();
    void SendRiders();
    void SteerTo(float x, float sx, float z, float sz);
    void PlayBombLaunch();
    void NamePooledBomb(SceneNode& bomb) const;
    void LaunchBomb(float landX);
    void Drive();
    void SwingDoors();
    void Destroyed();
    /// Room for an enemy's name, "Round<n><role>".
    static constexpr int kEnemyNameSize = 32;
    static void EnemyName(char (&name)[kEnemyNameSize], int round, const char* role);
    /// Builds the gunmen and riders of every round when the fight's level starts.
    void BuildEnemiesAhead();
    static void PrepareEnemy(SceneNode& enemy, const char* role, int round, int health);
    /// An enemy of the fight: the next of ready (built when the level started) if there is one,
    /// else one built now from the template name.
    EnemyScript* MakeEnemy(const std::string& name, std::vector<Engine::ReadyTree>& ready, const char* role, Vec3 position,
                           SceneNode* parent, Handle<SceneNode>& made);
};

}  // namespace ht
