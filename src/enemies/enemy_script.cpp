// The enemy brain, in the order of its frame: the active window around the screen, the sight
// check, engagement with its reaction phase and countdown, the tap that makes the hero shoot
// it, hits and score, the marker's health dots; then death, its fall and the body's exit.
#include "enemies/enemy_script.hpp"

#include <algorithm>
#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "platform/text_room.hpp"
#include "platform/ui.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

// Weapon number that ChooseDifficulty tests on the hero: with it in hand an enemy gets difficulty
// 1 and a long countdown.
constexpr int kBazooka = 5;

// Null while no hub is bound, so each caller tests the result before using it.
RootScript* hub() { return RootScript::rootInstance.get(); }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

void shake(float strength) {
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->Screenshake(strength);
}

}  // namespace

const FieldTable& EnemyScript::fields() {
    // Built on the first call and shared by all enemies after that. It holds plain values; the
    // handles that onStart binds are left out.
    static const FieldTable table = {
        HT_FIELD(EnemyScript, deathAudioClips),
        HT_FIELD(EnemyScript, health),
        HT_FIELD(EnemyScript, maxHealth),
        HT_FIELD(EnemyScript, allowWalking),
        HT_FIELD(EnemyScript, autoWalkDist),
        HT_FIELD(EnemyScript, walkDistR),
        HT_FIELD(EnemyScript, walkDistL),
        HT_FIELD(EnemyScript, clampDetectDist),
        HT_FIELD(EnemyScript, reactionTimeMultiplier),
        HT_FIELD(EnemyScript, difficultyColors),
        HT_FIELD(EnemyScript, doubleExclamationMark),
        HT_FIELD(EnemyScript, playerDist),
        HT_FIELD(EnemyScript, playerCheckTimer),
        HT_FIELD(EnemyScript, playerSpotted),
        HT_FIELD(EnemyScript, canSeePlayer),
        HT_FIELD(EnemyScript, engagedWithPlayer),
        HT_FIELD(EnemyScript, timeSincePlayerSeen),
        HT_FIELD(EnemyScript, shootTimer),
        HT_FIELD(EnemyScript, shootTimerMax),
        HT_FIELD(EnemyScript, doShoot),
        HT_FIELD(EnemyScript, dead),
        HT_FIELD(EnemyScript, bulletHit),
        HT_FIELD(EnemyScript, isDoorSpawning),
        HT_FIELD(EnemyScript, difficultyLevel),
        HT_FIELD(EnemyScript, enemyScreenPos),
        HT_FIELD(EnemyScript, motorcycleBossSpecial),
        HT_FIELD(EnemyScript, runLogic),
    };
    return table;
}

bool EnemyScript::InMotorcycleLevel() const { return RootScript::InMotorcycleLevel(); }

// --- Start ----------------------------------------------------------------------------------------

void EnemyScript::onStart() {
    SceneNode& self = node();
    deathAudioSource = componentOf<AudioSource>(RequireChild(&self, "DeathAudioSource"));
    // StartDeath later assigns one of deathAudioClips to this clip, so room for the longest name
    // is taken here and not at the moment of the kill.
    if (AudioSource* voice = deathAudioSource.get()) reserveForLongest(voice->clip, deathAudioClips);
    gunShotSound = self.getComponent<AudioSource>();
    thePlayer = RequireInScene("Player");
    // Anything on these layers between the enemy and the hero blocks the sight line that
    // CheckSight casts.
    layerMaskLevel = LayerSet::of({8, 12, 13});

    RootScript* root = hub();
    // Theme 0 uses Body, theme 1 Body2 and theme 2 or higher Body3. A motorcycle stage has its
    // body directly under the node, except for the boss special. A body that is not found is not
    // logged, and lateUpdate then goes by the node's own position.
    const char* bodyPath = "EnemyIn/Body";
    if (InMotorcycleLevel() && !motorcycleBossSpecial) bodyPath = "Body";
    else if (root && root->theme == 1) bodyPath = "EnemyIn/Body2";
    else if (root && root->theme >= 2) bodyPath = "EnemyIn/Body3";
    if (SceneNode* body = self.find(bodyPath)) theMeshRenderer = body->getComponent<MeshRenderer>();
    theCapsuleCollider = self.getComponent<CapsuleCollider2D>();

    // The marker comes first because BuildHealthDots looks for its first dot inside it.
    BindMarker();
    // The starting health is the full health, whatever value maxHealth was loaded with;
    // PlaceHealthDots takes its dot margins from it.
    maxHealth = health;
    BuildHealthDots();

    // Zero counts as unset. RunShootTimer multiplies each step by this value, so a zero left here
    // would stop the countdown for good.
    if (reactionTimeMultiplier == 0) reactionTimeMultiplier = 1;
    shootTimer = 1;
    // madeAhead_ tells the list whether prepareAhead has already counted this enemy among those to
    // come.
    if (root) JoinStartedList(root->enemyList, Handle<EnemyScript>(this), root->enemiesAhead, madeAhead_);
    tapScript = self.getComponent<TapScript>();
}

// Does the costly parts of onStart early: it builds the marker and its extra dots and reserves
// room in the lists. BindMarker and BuildHealthDots later use up what is ready and build the rest
// themselves, so a start without this call works too.
void EnemyScript::prepareAhead() {
    Engine& engine = Engine::current();
    // The death sound's name gets its room now, as the start would give it.
    if (SceneNode* voiceNode = node().find("DeathAudioSource"))
        if (AudioSource* voice = voiceNode->getComponent<AudioSource>()) reserveForLongest(voice->clip, deathAudioClips);
    // A repeated call must not build a second marker over one still waiting to be used.
    if (!readyMarker_) {
        readyMarker_ = engine.buildAhead(kMarkerTemplate);
        // Room on the canvas for the marker too: a level with many enemies outgrows its room.
        if (RootScript* root = hub())
            if (SceneNode* canvas = root->uiCanvasTransform.get()) canvas->reserveChildren(1);
        // Room for the double exclamation mark's name, so that a fight turning hard allocates nothing.
        if (SceneNode* mark = readyMarker_.tree->find("ExclamationMark"))
            if (Image* image = mark->getComponent<Image>()) image->sprite.reserve(doubleExclamationMark.size());
        // The dots after the first are copies of it, made as they would be at the start.
        readyDots_.clear();
        if (SceneNode* first = readyMarker_.tree->find("HealthPointHolder")) {
            // Starts at 1 because the marker template already contains the first dot: a health of
            // 3 needs two copies, a health of 1 or less none.
            for (int i = 1; i < std::max(health, 1); ++i) readyDots_.push_back(engine.copyAhead(*first));
            if (SceneNode* holder = first->parent()) holder->reserveChildren(static_cast<int>(readyDots_.size()));
        }
        // BuildHealthDots takes dots from the back of the list. Copies made in the order 1, 2, 3
        // are stored as 3, 2, 1, so they still come out as 1, 2, 3.
        std::reverse(readyDots_.begin(), readyDots_.end());
        if (SceneNode* mark = readyMarker_.tree->find("ExclamationMark"))
            if (Image* image = mark->getComponent<Image>()) image->sprite.reserve(doubleExclamationMark.size());
    }
    // Guarded separately from the marker so that the enemy is counted once, however often this
    // runs.
    if (RootScript* root = hub(); root && !madeAhead_) {
        madeAhead_ = true;
        CountMadeAhead(root->enemyList, root->enemiesAhead);
        // Its marker joins the interface canvas when it starts: the canvas makes room for it now.
        if (SceneNode* canvas = root->uiCanvasTransform.get()) canvas->reserveChildren(1);
    }
    // The same count as in BuildHealthDots, at least one, so that filling the five dot lists does
    // not make them grow.
    const size_t count = static_cast<size_t>(std::max(health, 1));
    healthPoints.reserve(count);
    healthPointsDotHolderRect.reserve(count);
    healthPointsDotHolder.reserve(count);
    healthPointsDot.reserve(count);
    healthPointsDotImage.reserve(count);
}

// Without a hub or a canvas the marker handles stay null. The enemy still fights, as the code that
// draws the marker tests each handle first.
void EnemyScript::BindMarker() {
    RootScript* root = hub();
    SceneNode* canvas = root ? root->uiCanvasTransform.get() : nullptr;
    if (!canvas) return;
    Engine& engine = Engine::current();
    SceneNode& marker = readyMarker_ ? engine.instantiate(std::move(readyMarker_), canvas) : engine.instantiate(kMarkerTemplate, canvas);
    uiHighlighterObj = &marker;
    uiHighlighter = marker.getComponent<RectTransform>();
    SceneNode* ring = RequireChild(&marker, "OuterCircle");
    uiOuterCircle = componentOf<Image>(ring);
    uiOuterCircleTransform = componentOf<RectTransform>(ring);
    uiCountdown = componentOf<Image>(RequireChild(&marker, "Countdown"));
    SceneNode* mark = RequireChild(&marker, "ExclamationMark");
    exclamationMark = componentOf<RectTransform>(mark);
    exclamationMarkImage = componentOf<Image>(mark);
    // The hardest difficulty swaps in the double mark during play: room for its name now.
    if (Image* image = exclamationMarkImage.get()) image->sprite.reserve(doubleExclamationMark.size());
    // Stays hidden until StartEngagement shows it.
    marker.setActive(false);
}

// Makes one dot for each health point, and one at least. All five lists get an entry for every
// dot, null where a part is missing, so that one index means the same dot in each of them.
void EnemyScript::BuildHealthDots() {
    SceneNode* marker = uiHighlighterObj.get();
    SceneNode* first = marker ? RequireChild(marker, "HealthPointHolder") : nullptr;
    if (!first) return;
    Engine& engine = Engine::current();
    const int count = std::max(health, 1);
    for (int i = 0; i < count; ++i) {
        SceneNode* holder = first;
        // When health has grown since prepareAhead, the ready dots run out early and the remaining
        // ones are copied from the first dot.
        if (i > 0 && !readyDots_.empty()) {
            holder = &engine.instantiate(std::move(readyDots_.back()), first->parent());
            readyDots_.pop_back();
        } else if (i > 0) {
            holder = &engine.instantiate(*first, first->parent());
        }
        // Fanned out in 20 degree steps about the top of the ring; in floating point so that an
        // even number of dots is centred too.
        float angle = 180 - 20 * (static_cast<float>(i) - static_cast<float>(count - 1) / 2);
        // Three dots stand at 200, 180 and 160 degrees, two at 190 and 170.
        holder->setLocalRotation(Quat::angleAxis(angle, Vec3::forward()));
        SceneNode* frame = holder->find("HealthPoint");
        // Sets the frame upright again after the holder's turn, which would otherwise tilt it. The
        // order matters, because turning the holder afterwards would carry the frame with it.
        if (frame) frame->setRotation(Quat::identity());
        SceneNode* dot = frame ? frame->find("Point") : nullptr;
        healthPoints.emplace_back(holder->getComponent<RectTransform>());
        healthPointsDotHolderRect.emplace_back(frame ? frame->getComponent<RectTransform>() : nullptr);
        healthPointsDotHolder.emplace_back(frame ? frame->getComponent<Image>() : nullptr);
        healthPointsDot.emplace_back(dot);
        healthPointsDotImage.emplace_back(dot ? dot->getComponent<Image>() : nullptr);
    }
}

// --- The frame --------------------------------------------------------------------------------------

void EnemyScript::update() {
    // A dead enemy does nothing but fall. If dead was set without StartDeath having run, the death
    // begins here.
    if (dead) {
        if (!deadDoOnce) StartDeath();
        MoveDeadBody();
        return;
    }
    // Comes first because it decides runLogic and refreshes the screen position that Engage gives
    // to the marker.
    UpdateActiveWindow();
    // Outside the window the whole fight stands still: no sight check, no countdown and no
    // handling of hits.
    if (!runLogic) return;

    CheckSight();
    if (MayEngage()) Engage();
    else Disengage();

    RootScript* root = hub();
    // Must follow Engage, which puts the marker on the enemy every frame. Moving it off the screen
    // instead of hiding it lets it return by itself in the first engaged frame after the pause.
    if (root && root->paused)
        if (RectTransform* marker = uiHighlighter.get(); marker && marker->node().activeSelf())
            marker->anchoredPosition = {-999, -999};
    // After 300 scaled frames without engagement (5 s at normal speed) the enemy forgets the hero,
    // and CheckSight goes back to its slower checks that depend on distance.
    if (timeSincePlayerSeen > 300) playerSpotted = false;

    AnswerTap();
    TakeHits();
    if (dead) {
        // The killing frame already begins the fall.
        StartDeath();
        MoveDeadBody();
        return;
    }
    PlaceHealthDots();
    // Holds off the sight check for one full frame at a time; to delay it longer the flag has to
    // be set again before each update.
    isDoorSpawning = false;
}

void EnemyScript::UpdateActiveWindow() {
    // Kept before the new position overwrites it: RunShootTimer measures from the two how fast the
    // enemy sweeps across the screen.
    prevEnemyScreenPos = enemyScreenPos;
    RootScript* root = hub();
    Camera* camera = root ? root->mainCamera.get() : nullptr;
    // Without a camera runLogic and the screen position keep their last values.
    if (!camera) return;
    Vec3 screen = camera->worldToScreenPoint(node().position());
    enemyScreenPos = {screen.x, screen.y};
    const Screen& display = Engine::current().screen();
    Vec2 v{enemyScreenPos.x / static_cast<float>(display.width()), enemyScreenPos.y / static_cast<float>(display.height())};
    // The window reaches a fifth of the screen beyond each edge. On a screen 1000 pixels wide the
    // enemy is active from -200 to 1200.
    runLogic = v.x > -0.2f && v.x < 1.2f && v.y > -0.2f && v.y < 1.2f;
    if (runLogic && !runLogicDoOnce) {
        // A hit that arrived while the enemy was far off screen does not count.
        if (TapScript* target = tapScript.get()) target->bulletHit = false;
        // Marks the entry as handled, so that later hits inside the window count. Leaving the
        // window clears it for the next entry.
        runLogicDoOnce = true;
    } else if (!runLogic) {
        runLogicDoOnce = false;
    }
}

void EnemyScript::CheckSight() {
    SceneNode* hero = thePlayer.get();
    if (!hero) return;
    Vec3 here = node().position();
    playerDist = Vec2::distance(xy(here), xy(hero->position()));
    // Time also adds up while the enemy comes through a door, so a check may be due as soon as
    // that ends.
    playerCheckTimer += RootScript::timescale;
    if (isDoorSpawning) return;
    // Once the hero is spotted, a check is due after more than 5 scaled frames. Before that the
    // wait grows with distance: none to speak of within 7 units, 30 frames at 10 units, and 140 at
    // 21 units or more. A clampDetectDist of 0 sets no limit; otherwise a hero at or beyond it is
    // not looked for.
    bool due = playerSpotted
                   ? playerCheckTimer > 5
                   : (clampDetectDist == 0 || playerDist < clampDetectDist) &&
                         playerCheckTimer * 0.1f > mathf::clamp(playerDist - 7, 0.0f, 14.0f);
    if (!due) return;
    playerCheckTimer = 0;
    // Motorcycle stages go by depth alone; no line is cast there.
    if (InMotorcycleLevel()) {
        canSeePlayer = here.z > -0.5f && here.z < 15;
    } else {
        Vec2 eye = xy(here - node().up() * 0.1f);
        canSeePlayer = !Engine::current().physics2d().lineCast(eye, xy(hero->position()), layerMaskLevel);
    }
    // Losing sight does not clear playerSpotted here, so the quick checks go on until the timeout
    // in update.
    if (canSeePlayer) playerSpotted = true;
}

// Outside motorcycle stages one enemy may engage on each side of the hero. The holder of a side
// may go on, others there must wait until it is free, and an enemy at exactly the hero's x belongs
// to neither side.
bool EnemyScript::MayEngage() const {
    if (!canSeePlayer) return false;
    if (InMotorcycleLevel()) return true;
    RootScript* root = hub();
    SceneNode* hero = thePlayer.get();
    if (!root || !hero) return false;
    float x = node().position().x, heroX = hero->position().x;
    EnemyScript* left = root->engagedEnemyLeft.get();
    EnemyScript* right = root->engagedEnemyRight.get();
    return ((!left || left == this) && x < heroX) || ((!right || right == this) && x > heroX);
}

void EnemyScript::Engage() {
    // Runs once per engagement, until Disengage clears the flag.
    if (!canSeePlayerDoOnce) StartEngagement();
    engagedWithPlayer = true;

    RootScript* root = hub();
    SceneNode* hero = thePlayer.get();
    if (root && hero) {
        float x = node().position().x, heroX = hero->position().x;
        // Takes the side in this same update, so that an enemy updated later in the frame finds it
        // occupied in MayEngage.
        if (!root->engagedEnemyLeft && x < heroX) root->engagedEnemyLeft = this;
        if (!root->engagedEnemyRight && x > heroX) root->engagedEnemyRight = this;
    }

    if (difficultyLevel >= 2) {
        if (Image* mark = exclamationMarkImage.get()) {
            // The mark swells and fades during the reaction phase: at a timer of 1.5 it is opaque
            // at scale 1, at 1.25 half faded at scale 1.5, and at 1 gone at scale 2.
            float r = mathf::clamp01(shootTimer - 1);
            mark->color = {uiCountdownColor.r, uiCountdownColor.g, uiCountdownColor.b, 2 * r};
            mark->node().setLocalScale(Vec3::one() * (2 - 2 * r));
        }
    }

    if (RectTransform* ring = uiOuterCircleTransform.get()) {
        float s = Dampen::Damp(1.0f, ring->node().localScale().x, 0.2f);
        ring->node().setLocalScale(Vec3::one() * s);
    }
    // Easing to white also raises the alpha from the 0 set by StartEngagement. Disengage and
    // PlaceHealthDots read that alpha to tell whether the marker can still be seen.
    if (Image* ring = uiOuterCircle.get()) ring->color = Dampen::Damp(Rgba::white(), ring->color, 0.025f);
    if (RectTransform* marker = uiHighlighter.get()) marker->anchoredPosition = enemyScreenPos;

    // Runs after the marker is placed, because the score display is tested against its position,
    // and before the countdown circle is drawn from the new timer.
    RunShootTimer();

    if (Image* countdown = uiCountdown.get()) {
        // The circle fades in during the reaction phase: alpha 0 at a timer of 1.5, 0.5 at 1.25
        // and 1 at 1. From there its fill runs down to empty at 0.
        countdown->color = {uiCountdownColor.r, uiCountdownColor.g, uiCountdownColor.b,
                            1 - mathf::clamp01(2 * (shootTimer - 1))};
        countdown->fillAmount = mathf::clamp01(shootTimer);
    }
    timeSincePlayerSeen = 0;
    RootScript::engagedEnemies += 1;
}

void EnemyScript::StartEngagement() {
    if (Speechbubble* bubble = Speechbubble::instance.get()) bubble->active = false;
    if (RectTransform* ring = uiOuterCircleTransform.get()) ring->node().setLocalScale(Vec3::one() * 4);
    if (Image* countdown = uiCountdown.get()) countdown->fillAmount = 1;
    // The part above 1 is the reaction phase. At 0.09 per scaled frame it lasts about 6 frames for
    // an enemy that stands still with a reaction multiplier of 1.
    shootTimer = 1.5f;
    // Must come before the colouring below, since it picks uiCountdownColor.
    ChooseDifficulty();
    for (size_t i = 0; i < healthPointsDotHolder.size(); ++i) {
        // Keeps the frame's own alpha, because TakeHits dims the frames of lost points and they
        // must stay dim in a new engagement.
        if (Image* frame = healthPointsDotHolder[i].get()) frame->color = {uiCountdownColor.r, uiCountdownColor.g, uiCountdownColor.b, frame->color.a};
        if (Image* dot = healthPointsDotImage[i].get()) dot->color = uiCountdownColor;
    }
    if (Image* ring = uiOuterCircle.get()) ring->color = {uiCountdownColor.r, uiCountdownColor.g, uiCountdownColor.b, 0};
    ShowMarker(true);
    canSeePlayerDoOnce = true;
}

// Draws the difficulty at the first engagement; later ones find it set and keep it. Sets the
// countdown length, the colour and the exclamation mark to match.
void EnemyScript::ChooseDifficulty() {
    RootScript* root = hub();
    Random& random = Engine::current().random();
    if (root && root->isTutorial) {
        difficultyLevel = 1;
    } else if (difficultyLevel == 0 && root) {
        // These counters belong to the hub, so all enemies share them and the harder types are
        // spread over the level, not over one enemy's fights.
        int& m = root->enemyEngagementsSinceMediumDifficultyType;
        int& h = root->enemyEngagementsSinceHardDifficultyType;
        m += 1;
        h += 1;
        // With the count already raised, the sixth and seventh draws since the last medium enemy
        // give one on a random value above 0.5, and the eighth gives one for certain. Hard works
        // the same way at nine and ten, but is tried when medium was not chosen.
        if ((m > 5 && random.value() > 0.5f) || m > 7) {
            difficultyLevel = 2;
            m = 0;
        } else if ((h > 8 && random.value() > 0.5f) || h > 9) {
            difficultyLevel = 3;
            h = 0;
        } else {
            difficultyLevel = 1;
        }
    }
    // Reached with 0 when there is no hub to draw from. The table below is indexed by level minus
    // one, so the level must be 1 to 3 from here on.
    if (difficultyLevel == 0) difficultyLevel = 1;
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    const bool bazooka = hero && hero->weapon == kBazooka;
    // Overwrites a level drawn before. Being no longer 0, it also stays at 1 in later engagements,
    // whatever weapon the hero then holds.
    if (bazooka) difficultyLevel = 1;

    static const float kCountdowns[] = {11, 9.5f, 8};
    const int index = difficultyLevel - 1;
    // RunShootTimer divides by this, so a higher level with its smaller number shoots sooner. With
    // the other factors at 1, level 1 counts from 1 to 0 in 11 scaled frames and level 3 in 8.
    shootTimerMax = kCountdowns[index];
    if (index < static_cast<int>(difficultyColors.size())) uiCountdownColor = difficultyColors[static_cast<size_t>(index)];
    if (RectTransform* mark = exclamationMark.get()) mark->node().setActive(difficultyLevel >= 2);
    if (Image* mark = exclamationMarkImage.get(); mark && difficultyLevel == 3 && !doubleExclamationMark.empty())
        mark->sprite = doubleExclamationMark;
    // Placed last because the table would otherwise overwrite it.
    if (bazooka) shootTimerMax = 40;
}

void EnemyScript::RunShootTimer() {
    const Screen& display = Engine::current().screen();
    const float w = static_cast<float>(display.width()), h = static_cast<float>(display.height());
    // Stricter than the active window: an enemy just beyond the edge is engaged, but its countdown
    // waits.
    const bool onScreen = enemyScreenPos.x > 0 && enemyScreenPos.x < w && enemyScreenPos.y > 0 && enemyScreenPos.y < h;
    if (onScreen) {
        RootScript* root = hub();
        RectTransform* marker = uiHighlighter.get();
        // The score display dims while it would hide this enemy's marker.
        if (RootScript::useHealthPoints && root && marker && root->ScoreDisplayHides(*marker)) root->dimScoreHud = true;
        // An enemy sweeping across the screen (the camera swinging) holds its countdown.
        Vec2 now{enemyScreenPos.x / w, enemyScreenPos.y / h};
        Vec2 before{prevEnemyScreenPos.x / w, prevEnemyScreenPos.y / h};
        float d = Vec2::distance(now, before);
        // Full speed below half a percent of the screen per frame, then slower: 0.5 at one
        // percent, and a standstill at two percent or more.
        float u = d < 0.005f ? 1 : 1 - mathf::clamp01(d / 0.02f);
        if (shootTimer > 1) {
            // The reaction phase ignores the difficulty; the level's countdown length and the
            // hub's multiplier apply from 1 downwards.
            shootTimer -= 0.09f * u * reactionTimeMultiplier * RootScript::timescale;
        } else {
            float m = root ? root->difficultyMultiplier : 1;
            shootTimer -= u * reactionTimeMultiplier * m / shootTimerMax * RootScript::timescale;
        }
    }

    // Raised again below in the one run where the timer first passes zero, so a countdown gives
    // one shot.
    doShoot = false;
    if (shootTimer < 0) {
        if (!shootDoOnce) {
            if (AudioSource* shot = gunShotSound.get()) {
                Random& random = Engine::current().random();
                shot->pitch = random.range(0.9f, 1.1f);
                shot->volume = random.range(0.8f, 1.0f);
                shot->play();
            }
            doShoot = true;
            shootDoOnce = true;
        }
        // The next countdown starts at once, without a reaction phase.
        if (shootTimer < -0.5f) shootTimer = 1;
    } else {
        // Allows the next shot. After firing, the timer runs on to -0.5 and jumps back to 1, so
        // the following run arrives here and the next crossing of zero fires again.
        shootDoOnce = false;
    }
}

void EnemyScript::Disengage() {
    // A new engagement therefore starts over with the reaction phase, however far the last
    // countdown had come.
    canSeePlayerDoOnce = false;
    Image* ring = uiOuterCircle.get();
    if (!ring || ring->color.a <= 0) {
        ShowMarker(false);
    } else {
        // The alpha aims below zero so that the fade really ends.
        ring->color = Dampen::Damp(Rgba(1, 1, 1, -0.5f), ring->color, 0.3f);
        // The countdown circle copies the ring's colour so that both fade out together.
        if (Image* countdown = uiCountdown.get()) countdown->color = ring->color;
    }
    engagedWithPlayer = false;
    timeSincePlayerSeen += RootScript::timescale;
}

void EnemyScript::AnswerTap() {
    TapScript* target = tapScript.get();
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!target || !target->isTapped || !hero) return;
    // Replaces the finger's position with the enemy's own, so that a tap anywhere within the
    // target's radius aims at the enemy itself.
    hero->fireToPos = RootScript::tapPos = node().position();
    hero->doFire = true;
    if (engagedWithPlayer) hero->fireAtEngagedEnemy = target;
}

void EnemyScript::TakeHits() {
    const int dots = static_cast<int>(healthPointsDotHolderRect.size());
    // The dot at index health is the one lost last: with 2 of 3 points left it is index 2. Its
    // frame eases back here from the double size given by the hit. At full health no such dot
    // exists.
    if (health < dots)
        if (RectTransform* frame = healthPointsDotHolderRect[static_cast<size_t>(health)].get())
            frame->node().setLocalScale(Vec3::one() * Dampen::Damp(1.0f, frame->node().localScale().x, 0.2f));
    bulletHit = false;
    TapScript* target = tapScript.get();
    if (!target || !target->bulletHit) return;

    // Finishes the previous dot's easing at once. Once health drops, the index moves on and that
    // frame would stay enlarged.
    if (health < dots)
        if (RectTransform* frame = healthPointsDotHolderRect[static_cast<size_t>(health)].get())
            frame->node().setLocalScale(Vec3::one());
    const int before = health;
    // Several pellets in one frame each take a point, and the clamp keeps a surplus from going
    // below zero.
    health = std::clamp(health - target->nrOfBulletHits, 0, 99);
    if (target->hitByExplosion) health = 0;
    // Covers every point lost at once: going from 3 to 1 puts out the dots 1 and 2, and the lower
    // one then pops to double size.
    for (int i = health; i < dots; ++i) {
        if (Image* frame = healthPointsDotHolder[static_cast<size_t>(i)].get()) frame->color.a = 0.3f;
        if (SceneNode* dot = healthPointsDot[static_cast<size_t>(i)].get()) dot->setActive(false);
    }
    if (health < dots)
        if (RectTransform* frame = healthPointsDotHolderRect[static_cast<size_t>(health)].get())
            frame->node().setLocalScale(Vec3::one() * 2);

    RootScript* root = hub();
    // Needs the timer as it was at the hit, so it must stay ahead of the reset to 1 below. Two
    // pellets at a timer of 0.4 give 80 points; an explosion gives 100 for each point the enemy
    // still had, 300 for a health of 3.
    if (RootScript::useHealthPoints && root) {
        // Early in the countdown a bullet is worth up to 100, just before the shot almost nothing.
        float points = target->hitByExplosion ? static_cast<float>(before) * 100
                                               : mathf::clamp01(shootTimer) * 100 * static_cast<float>(target->nrOfBulletHits);
        float spread = 0.7f * static_cast<float>(health);
        // Both offsets shrink with the health left, so the points of a kill appear exactly at the
        // enemy.
        Vec3 at = node().position() + Vec3(Engine::current().random().range(-spread, spread), 0.8f * static_cast<float>(health), 0);
        root->GiveScore(points, health < 1, at);
    }
    timeSincePlayerSeen = 0;
    playerSpotted = true;
    // Every hit restarts the countdown, without a reaction phase, and so puts off the enemy's
    // shot.
    shootTimer = 1;
    if (health < 1) dead = true;
    shake(0.3f);
    bulletHit = true;
    // Marks the hit as handled; otherwise the same hit would be taken again in the next frame.
    target->bulletHit = false;
}

// Pushes dots that would leave the screen back inside while the marker stays on the enemy. Works
// from the marker's position of this frame, so it has to run after Engage.
void EnemyScript::PlaceHealthDots() {
    Image* ring = uiOuterCircle.get();
    RootScript* root = hub();
    RectTransform* marker = uiHighlighter.get();
    if (!ring || ring->color.a <= 0 || !marker || (root && root->paused)) return;
    const Screen& display = Engine::current().screen();
    const float w = static_cast<float>(display.width()), h = static_cast<float>(display.height());
    for (int i = 0; i < maxHealth && i < static_cast<int>(healthPointsDotHolderRect.size()); ++i) {
        RectTransform* frame = healthPointsDotHolderRect[static_cast<size_t>(i)].get();
        RectTransform* holder = healthPoints[static_cast<size_t>(i)].get();
        if (!frame || !holder) continue;
        // Drops the shift of the frame before, so that a dot back inside the screen returns to its
        // place in the fan.
        frame->anchoredPosition = {0, 0};
        // Where the fan puts the dot on screen: below the holder's centre, turned with it.
        Quat turn = holder->node().localRotation();
        Vec2 local{0, -holder->sizeDelta.y * 0.5f};
        Vec3 turned = turn * Vec3(local, 0);
        Vec2 onScreen = marker->anchoredPosition + holder->anchoredPosition + Vec2(turned.x, turned.y);
        // The side margin differs from dot to dot so that they do not pile up at the edge: with a
        // full health of 3 they keep 105, 80 and 55 pixels away.
        const float margin = 30 + 25 * static_cast<float>(maxHealth - i);
        Vec2 kept{mathf::clamp(onScreen.x, margin, w - margin), mathf::clamp(onScreen.y, 30.0f, h - 30)};
        if (kept == onScreen) continue;
        // The frame moves in its holder's turned axes, so the screen shift is turned back first.
        // Under a holder turned by 180 degrees, 10 pixels to the right become -10.
        Vec3 back = turn.inverse() * Vec3(kept - onScreen, 0);
        frame->anchoredPosition = {back.x, back.y};
    }
}

void EnemyScript::ShowMarker(bool shown) {
    // Disengage calls this every frame, so the state is compared first and setActive is called for
    // a real change alone.
    if (SceneNode* marker = uiHighlighterObj.get(); marker && marker->activeSelf() != shown) marker->setActive(shown);
}

// --- Death ---------------------------------------------------------------------------------------------

void EnemyScript::StartDeath() {
    // Both TakeHits, by way of update, and a dead flag found at the start of a frame can lead
    // here; the sound, the shake and the excitement must happen once.
    if (deadDoOnce) return;
    Engine& engine = Engine::current();
    Random& random = engine.random();
    if (AudioSource* voice = deathAudioSource.get(); voice && !deathAudioClips.empty()) {
        voice->clip = deathAudioClips[static_cast<size_t>(random.range(0, static_cast<int>(deathAudioClips.size()) - 1))];
        voice->pitch = random.range(0.8f, 1.2f);
        voice->volume = random.range(0.9f, 1.0f);
        voice->playDelayed(random.range(0.15f, 0.2f));
    }
    SceneNode* hero = thePlayer.get();
    float dx = hero ? node().position().x - hero->position().x : 0;
    // The body spins and flies away from the hero. At 3 units to his right the distance is capped
    // at 2, which gives a sideways speed of 0.08 and a negative spin.
    deadSpinVel = random.range(4.0f, 10.0f) * (dx > 0 ? -1.0f : 1.0f);
    deadVel = {mathf::clamp(dx, -2.0f, 2.0f) * 0.04f, random.range(0.08f, 0.11f), 0};
    // The companion gets more excited by kills in the air, on a device, by ricochet or blast.
    if (PlayerScript* player = PlayerScript::playerScriptInstance.get()) {
        TapScript* killed = tapScript.get();
        bool stunt = player->isRailGrinding || player->isSkateboarding || player->isStickingToObject || player->isSwinging ||
                     (killed && (killed->isBouncedBullet || killed->hitByExplosion));
        // A kill adds 0.2 from the ground or 0.4 in the air, and 0.4 more for a stunt, so 0.8 at
        // most.
        ReactionZumboScript::wowFactor += (player->onGround ? 0.2f : 0.4f) + (stunt ? 0.4f : 0.0f);
    }
    if (!InMotorcycleLevel())
        if (CapsuleCollider2D* collider = theCapsuleCollider.get()) collider->setEnabled(false);
    shake(1);
    RootScript* root = hub();
    if (root) root->FreezeFrame(5);
    if (root && InMotorcycleLevel() && !motorcycleBossSpecial) root->Explode(node().position());
    if (root && root->timerActivated)
        if (TimerIncreaseUIScript* popUp = TimerIncreaseUIScript::TimerIncreaseUIScriptInstance.get())
            popUp->doTrigger(node().position(), 1.5f, false);
    ShowMarker(false);
    if (TapScript* target = tapScript.get()) target->setEnabled(false);
    deadDoOnce = true;
}

void EnemyScript::MoveDeadBody() {
    const float f = RootScript::timescale;
    // With a starting speed of 0.08 to 0.11 upwards, the body rises for about 10 to 14 scaled
    // frames before it falls.
    deadVel.y -= 0.008f * f;
    // A power of the frame's length makes the slowing independent of the frame rate: two half
    // frames brake as much as one whole frame.
    deadVel.x *= std::pow(0.99f, f);
    Vec3 pos = node().position();
    // Off the play plane, away from the camera.
    Vec3 away{pos.x, pos.y, InMotorcycleLevel() ? -20.0f : -2.0f};
    // The target shares the body's x and y, so the easing acts on depth alone and deadVel does the
    // rest.
    pos = Dampen::Damp(away, pos, 0.1f) + deadVel * f;
    node().setPosition(pos);
    node().setRotation(node().rotation() * Quat::euler(0, -0.5f * deadSpinVel * f, deadSpinVel * f));
}

void EnemyScript::lateUpdate() {
    // A living enemy off the screen must stay active, or it could not come back into the fight.
    if (!dead) return;
    if (InMotorcycleLevel()) {
        // MoveDeadBody eases the depth towards -20 here, so the body is sure to pass this mark.
        if (node().position().z < -10) node().setActive(false);
        return;
    }
    // Gone once no camera shows the body any more.
    RootScript* root = hub();
    Camera* camera = root ? root->mainCamera.get() : nullptr;
    MeshRenderer* body = theMeshRenderer.get();
    Vec3 at = body ? body->node().position() : node().position();
    // With no camera to judge by, the body stays active.
    if (!camera) return;
    Vec3 v = camera->worldToViewportPoint(at);
    const float margin = 0.15f;
    // A depth of zero or less lies behind the camera. The margin of 15 percent lets the whole body
    // leave the picture, as the test looks at a single point of it.
    if (v.z <= 0 || v.x < -margin || v.x > 1 + margin || v.y < -margin || v.y > 1 + margin) node().setActive(false);
}

}  // namespace ht
