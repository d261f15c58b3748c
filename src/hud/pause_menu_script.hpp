#pragma once
// The pause menu of a level, which is also its death menu: a panel with resume, restart,
// the shown way (where offered) and quit that unfolds over a darkened screen, on unscaled time.

#include "platform/audio.hpp"
#include "platform/ui.hpp"

namespace ht {

class PauseMenuScript : public Component {
public:
    HT_COMPONENT(PauseMenuScript)
    static Handle<PauseMenuScript> pauseMenuScriptInstance;
    /// The menu is wanted open.
    static bool showPauseMenu;

    Handle<Image> blackBackground;
    Handle<RectTransform> pauseMenu;
    float pauseMenuStartHeight = 0;
    /// How far the menu is open, 0..1.
    float transitionValue = 0;
    bool pausedDoOnce = false;
    float healthAtStartOfLevel = 3;
    Handle<AudioSource> menuSound;

    /// The pause button and the back key: opens or closes the menu (not while dead).
    void TogglePause();
    /// The application was suspended: opens the menu (not while dead).
    void ForcePause();
    /// The death sequence: opens the menu without its resume button.
    void ShowDeathScreen();
    void Play();
    void RestartLevel();
    void QuitToMenu();
    /// Plays the level's recorded solution from the start as a demonstration (offered after
    /// three deaths in the level, and for a level already completed).
    void ShowMe();
    /// Whether the menu offers the shown way: on the death menu (dead) or the pause menu.
    bool ShowMeOffered(bool dead) const;

    void onCreate() override;
    void onStart() override;
    void update() override;

    /// Registers the button operations ("PauseMenuScript.Play", ...).
    static void RegisterOperations();

private:
    /// Scales the panel to the screen (its safe area).
    void FitToScreen();
    /// Shows the buttons that apply (resume only when withPlay) spread across the panel.
    void LayOutButtons(bool withPlay);
    void PlayMenuSound(float pitch);
    static void TransitionMixer(const ResourceRef& snapshot, float seconds);
};

}  // namespace ht
