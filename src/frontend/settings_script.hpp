#pragma once
// The settings menu on the world map: blood, inverted drag aiming, the ghost of the best run,
// the language and the two volumes (four steps each, shown as three bars). Every change applies at once and is written
// to the local preferences; closing the menu flushes them. The panel unfolds over a darkened
// screen and folds away again.

#include <vector>

#include "platform/component.hpp"

namespace ht {

class Image;
class Label;
class RectTransform;

class SettingsScript : public Component {
public:
    HT_COMPONENT(SettingsScript)

    Handle<SceneNode> bloodTick;
    Handle<SceneNode> invertControlsTick;
    Handle<SceneNode> ghostsTick;
    std::vector<Handle<Image>> sfxBar, musicBar;
    Handle<Image> appearCover;
    /// How far the panel is open, 0..1.
    float appearAmount = 0;
    /// The panel is wanted open; the toggles only work while it is set.
    bool doShow = false;
    Handle<RectTransform> background;
    Handle<Image> backgroundBlackFade;
    Handle<Label> langText;
    Handle<Label> frameRateText;

    void ShowSettings();
    void CloseSettings();
    void ToggleBlood();
    void ToggleInvertControls();
    /// The best run's ghost on the VidevOdiv clock, on or off.
    void ToggleGhosts();
    void ToggleLanguage();
    void ToggleSFXVolume();
    void ToggleMusicVolume();
    /// The frame rate cap's next step: 60, 30, none (as fast as the screen refreshes), 60...
    void ToggleFrameRate();
    void ShowPopUpBlockerNotice();

    void onStart() override;
    void update() override;

    static void RegisterOperations();

private:
    void RefreshLanguageText();
    void RefreshFrameRateText();
    void RefreshBars();
    void RefreshTicks();
    /// The next of the four volume steps, kept and applied at once.
    void CycleVolume(int& step, const char* key, void (*apply)());
};

}  // namespace ht
