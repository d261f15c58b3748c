#include "hud/pause_menu_script.hpp"

#include "core/root_script.hpp"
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
}

void PauseMenuScript::onCreate() {
    pauseMenuScriptInstance = this;
    showPauseMenu = false;
}

void PauseMenuScript::onStart() {
    menuSound = node().getComponent<AudioSource>();
    if (SceneNode* bg = node().find("BlackBackground")) blackBackground = bg->getComponent<Image>();
    if (SceneNode* panel = node().find("PauseMenu")) pauseMenu = panel->getComponent<RectTransform>();
    if (RectTransform* panel = pauseMenu.get()) {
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
    if (showPauseMenu && transitionValue < 1) {
        // The panel accelerates as it opens.
        transitionValue = mathf::clamp01(transitionValue + (0.04f + 0.5f * transitionValue) * f);
    } else if (!showPauseMenu && transitionValue > 0) {
        transitionValue = mathf::clamp01(transitionValue - 0.1f * f);
    }
    if (transitionValue > 0) {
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
    if (!root || root->dead) return;
    RootScript::interactiveTap = true;
    showPauseMenu = !showPauseMenu;
    if (!root->levelCompleted) root->paused = showPauseMenu;
    if (showPauseMenu) TransitionMixer(root->pausedAudioMixerSnapshot, 0.25f);
    else TransitionMixer(root->normalAudioMixerSnapshot, 1);
}

void PauseMenuScript::ForcePause() {
    RootScript* root = RootScript::rootInstance.get();
    if (!root || root->dead) return;
    showPauseMenu = true;
    root->paused = true;
    TransitionMixer(root->pausedAudioMixerSnapshot, 0.25f);
}

void PauseMenuScript::ShowDeathScreen() {
    RootScript* root = RootScript::rootInstance.get();
    if (RectTransform* panel = pauseMenu.get()) {
        if (SceneNode* play = panel->node().find("Play")) play->setActive(false);
        if (RectTransform* restart = panel->node().getComponent<RectTransform>("Restart")) restart->anchoredPosition = {-180, 0};
        if (RectTransform* quit = panel->node().getComponent<RectTransform>("Quit")) quit->anchoredPosition = {180, 0};
    }
    if (root) {
        TransitionMixer(root->pausedAudioMixerSnapshot, 1);
        root->paused = true;
    }
    showPauseMenu = true;
}

void PauseMenuScript::Play() {
    RootScript* root = RootScript::rootInstance.get();
    if (!showPauseMenu || !root || root->dead) return;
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
    RootScript::health = RootScript::health <= 0 ? 3 : healthAtStartOfLevel;
    RootScript::restartedLevel = true;
    RootScript::restartedLevelWhenDead = root && root->dead;
    if (root) TransitionMixer(root->normalAudioMixerSnapshot, 1);
    Engine::current().reloadActiveScene();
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
