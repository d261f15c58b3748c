/*
 * Button handlers and the death sequence record what is wanted in showPauseMenu; update then moves
 * transitionValue towards it on unscaled time and draws the panel and the dark background from
 * that value. The handlers also set the root script's paused flag and the audio mix, which change
 * at once while the panel is still unfolding. RestartLevel, ShowMe and QuitToMenu leave by loading
 * a scene. onStart has to run before update, because it records the full height that the animation
 * scales.
 */
#include "hud/pause_menu_script.hpp"

#include "core/root_script.hpp"
#include "core/show_the_way.hpp"
#include "frontend/saved_progress.hpp"
#include "hud/reference_layout.hpp"
#include "platform/engine.hpp"

namespace ht {

Handle<PauseMenuScript> PauseMenuScript::pauseMenuScriptInstance;
bool PauseMenuScript::showPauseMenu = false;

const FieldTable& PauseMenuScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PauseMenuScript, transitionValue),
        HT_FIELD(PauseMenuScript, pausedDoOnce),
        HT_FIELD(PauseMenuScript, healthAtStartOfLevel),
    };
    return table;
}

void PauseMenuScript::RegisterOperations() {
    ButtonOperations::add<PauseMenuScript>("TogglePause", &PauseMenuScript::TogglePause);
    ButtonOperations::add<PauseMenuScript>("Play", &PauseMenuScript::Play);
    ButtonOperations::add<PauseMenuScript>("RestartLevel", &PauseMenuScript::RestartLevel);
    ButtonOperations::add<PauseMenuScript>("QuitToMenu", &PauseMenuScript::QuitToMenu);
    ButtonOperations::add<PauseMenuScript>("ShowMe", &PauseMenuScript::ShowMe);
}

void PauseMenuScript::onCreate() {
    pauseMenuScriptInstance = this;
    // The flag is static and outlives the scene, and the restart, demonstration and quit paths
    // load a scene with it still set. Without this reset the next level would come up with its
    // menu open.
    showPauseMenu = false;
}

void PauseMenuScript::onStart() {
    menuSound = node().getComponent<AudioSource>();
    if (SceneNode* bg = node().find("BlackBackground")) blackBackground = bg->getComponent<Image>();
    if (SceneNode* panel = node().find("PauseMenu")) pauseMenu = panel->getComponent<RectTransform>();
    if (RectTransform* panel = pauseMenu.get()) {
        // The full height must be read before the next line folds the panel to zero.
        pauseMenuStartHeight = panel->sizeDelta.y;
        panel->sizeDelta.y = 0;
        panel->node().setActive(false);
    }
    if (Image* bg = blackBackground.get()) {
        bg->color = Rgba::clear();
        bg->node().setActive(false);
    }
    transitionValue = 0;
    healthAtStartOfLevel = RootScript::health;
}

void PauseMenuScript::update() {
    FitToScreen();
    float f = RootScript::timescaleUnscaled;
    // The constant 0.04 gets the value off zero, where the proportional part adds nothing. With f
    // at 1 it runs 0.04, 0.1, 0.19, 0.325, 0.5275, 0.83125 and then 1, clamped, so opening takes
    // seven updates.
    if (showPauseMenu && transitionValue < 1) {
        // The panel accelerates as it opens.
        transitionValue = mathf::clamp01(transitionValue + (0.04f + 0.5f * transitionValue) * f);
    } else if (!showPauseMenu && transitionValue > 0) {
        // Closing is linear, about ten updates from fully open with f at 1.
        transitionValue = mathf::clamp01(transitionValue - 0.1f * f);
    }
    if (transitionValue > 0) {
        // pausedDoOnce remembers that the nodes are switched on, so the sound and the activation
        // happen once per opening and not on every frame.
        if (!pausedDoOnce) {
            PlayMenuSound(1);
            if (RectTransform* panel = pauseMenu.get()) panel->node().setActive(true);
            if (Image* bg = blackBackground.get()) bg->node().setActive(true);
            pausedDoOnce = true;
        }
        if (Image* bg = blackBackground.get()) bg->color = {0, 0, 0, 0.7f * transitionValue};
        if (RectTransform* panel = pauseMenu.get()) panel->sizeDelta.y = pauseMenuStartHeight * transitionValue;
    } else if (pausedDoOnce) {
        PlayMenuSound(0.8f);
        if (RectTransform* panel = pauseMenu.get()) panel->node().setActive(false);
        if (Image* bg = blackBackground.get()) bg->node().setActive(false);
        pausedDoOnce = false;
    }
}

void PauseMenuScript::FitToScreen() {
    // The panel grows and shrinks with the screen, and narrows on an upright one, so that all
    // three buttons show.
    if (RectTransform* panel = pauseMenu.get()) fitPanelToScreen(*panel, Engine::current().screen());
}

void PauseMenuScript::TogglePause() {
    RootScript* root = RootScript::rootInstance.get();
    if (!root || root->dead || ShowTheWay::ended) return;  // after a demonstration only the choices remain
    RootScript::interactiveTap = true;
    showPauseMenu = !showPauseMenu;
    if (showPauseMenu) LayOutButtons(true);
    // On a completed level the flag stays as it is, so closing the menu does not set the world
    // running.
    if (!root->levelCompleted) root->paused = showPauseMenu;
    if (showPauseMenu) TransitionMixer(root->pausedAudioMixerSnapshot, 0.25f);
    else TransitionMixer(root->normalAudioMixerSnapshot, 1);
}

void PauseMenuScript::ForcePause() {
    RootScript* root = RootScript::rootInstance.get();
    if (!root || root->dead) return;
    // Set rather than toggled, so a menu that is already open stays open.
    showPauseMenu = true;
    root->paused = true;
    TransitionMixer(root->pausedAudioMixerSnapshot, 0.25f);
}

bool PauseMenuScript::ShowMeOffered(bool dead) const {
    Engine& engine = Engine::current();
    // Levels count from zero here, one below the build index. At build index 3 level is 2, the
    // deaths must have been counted for 3, and the saved progress must have reached at least 4.
    const int level = engine.activeScene().buildIndex() - 1;
    if (!RootScript::useHealthPoints || !ShowTheWay::HasSolution(engine, level)) return false;
    const bool stuck = dead && RootScript::deathsLevel == level + 1 && RootScript::deathsInLevel >= ShowTheWay::kDeathsBeforeOffer;
    const bool completed = saved::LevelReached().value() >= level + 2;
    return stuck || completed;
}

void PauseMenuScript::LayOutButtons(bool withPlay) {
    RectTransform* panel = pauseMenu.get();
    if (!panel) return;
    SceneNode& menu = panel->node();
    SceneNode* showMe = menu.find("ShowMe");
    // Activation comes before the row is gathered, since the loop below takes only active buttons.
    // A menu without Play counts as the death menu for the offer.
    if (showMe) showMe->setActive(ShowMeOffered(!withPlay));
    if (SceneNode* play = menu.find("Play")) play->setActive(withPlay);
    // The buttons shown, spread evenly across the panel.
    RectTransform* row[4];
    int count = 0;
    for (const char* name : {"Play", "Restart", "ShowMe", "Quit"})
        if (SceneNode* button = menu.find(name); button && button->activeSelf())
            if (RectTransform* rect = button->getComponent<RectTransform>()) row[count++] = rect;
    // The row is centred on zero: three buttons stand at -340, 0 and 340, four narrower ones at
    // -420, -140, 140 and 420.
    const float width = count > 3 ? 260 : 300, gap = count > 3 ? 280 : count > 2 ? 340 : 360;
    for (int i = 0; i < count; ++i) {
        row[i]->anchoredPosition = {(static_cast<float>(i) - (count - 1) / 2.0f) * gap, 0};
        row[i]->sizeDelta.x = width;
    }
}

void PauseMenuScript::ShowDeathScreen() {
    RootScript* root = RootScript::rootInstance.get();
    LayOutButtons(false);
    if (root) {
        TransitionMixer(root->pausedAudioMixerSnapshot, 1);
        root->paused = true;
    }
    // While root->dead is set, TogglePause and Play return early, so neither can close the menu
    // again.
    showPauseMenu = true;
}

void PauseMenuScript::Play() {
    RootScript* root = RootScript::rootInstance.get();
    // The panel stays active while it folds, so a press that comes after showPauseMenu was cleared
    // is ignored.
    if (!showPauseMenu || !root || root->dead || ShowTheWay::ended) return;
    PlayMenuSound(1);
    RootScript::interactiveTap = true;
    if (root->levelCompleted) {
        // The world stays paused under the level-complete screen.
        TransitionMixer(root->levelCompleteAudioMixerSnapshot, 1);
    } else {
        TransitionMixer(root->normalAudioMixerSnapshot, 1);
        root->paused = false;
    }
    showPauseMenu = false;
}

void PauseMenuScript::RestartLevel() {
    RootScript* root = RootScript::rootInstance.get();
    if (!showPauseMenu) return;
    PlayMenuSound(1);
    // A hero without health restarts with 3. Otherwise the level's opening health returns:
    // entering with 2 and losing 1 restarts with 2.
    RootScript::health = RootScript::health <= 0 ? 3 : healthAtStartOfLevel;
    RootScript::restartedLevel = true;
    RootScript::restartedLevelWhenDead = root && root->dead;
    if (root) TransitionMixer(root->normalAudioMixerSnapshot, 1);
    Engine::current().reloadActiveScene();
}

void PauseMenuScript::ShowMe() {
    if (!showPauseMenu) return;
    Engine& engine = Engine::current();
    const bool dead = RootScript::rootInstance && RootScript::rootInstance->dead;
    // Start is called only if the offer still holds, and a false result leaves this method before
    // health, flags or scene are touched. An ended demonstration counts like a death here.
    if (!ShowMeOffered(dead || ShowTheWay::ended) || !ShowTheWay::Start(engine, engine.activeScene().buildIndex() - 1))
        return;
    PlayMenuSound(1);
    // The level as a first try starts it (the intro and its music included), with full
    // health: the solution was recorded so, and the level's random numbers run the same.
    RootScript::health = 3;
    RootScript::restartedLevel = false;
    RootScript::restartedLevelWhenDead = false;
    if (RootScript* root = RootScript::rootInstance.get()) TransitionMixer(root->normalAudioMixerSnapshot, 1);
    engine.reloadActiveScene();
}

void PauseMenuScript::QuitToMenu() {
    RootScript* root = RootScript::rootInstance.get();
    if (!showPauseMenu) return;
    PlayMenuSound(1);
    if (root) TransitionMixer(root->mainMenuAudioMixerSnapshot, 1);
    Engine::current().loadScene(0);
}

void PauseMenuScript::PlayMenuSound(float pitch) {
    if (AudioSource* sound = menuSound.get()) {
        sound->pitch = pitch;
        sound->play();
    }
}

void PauseMenuScript::TransitionMixer(const ResourceRef& snapshot, float seconds) {
    Engine::current().transitionTo(snapshot, seconds);
}

}  // namespace ht
