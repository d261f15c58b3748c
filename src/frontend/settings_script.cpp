/*
 * Drives the settings panel: its buttons change a value, keep it in the preferences or the
 * localisation, and redraw the label, bars or ticks that show it. onStart finds the nodes, draws
 * the current values and folds the panel flat. After that doShow is the wish and appearAmount the
 * state: ShowSettings and CloseSettings set the wish, and update moves the state towards it and
 * switches the node off once it is folded. Blood, drag direction and volumes live in RootScript
 * and are copied to the preferences, while ghosts and the frame rate cap are read from the
 * preferences each time.
 */
#include "frontend/settings_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "frontend/saved_progress.hpp"
#include "frontend/world_scene_script.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"

namespace ht {

// Lists just the two plain values; the handles to nodes are looked up again by onStart.
const FieldTable& SettingsScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SettingsScript, appearAmount),
        HT_FIELD(SettingsScript, doShow),
    };
    return table;
}

// The strings are the names under which the operations are registered, so a method renamed in C++
// should keep its string.
void SettingsScript::RegisterOperations() {
    ButtonOperations::add<SettingsScript>("ShowSettings", &SettingsScript::ShowSettings);
    ButtonOperations::add<SettingsScript>("CloseSettings", &SettingsScript::CloseSettings);
    ButtonOperations::add<SettingsScript>("ToggleBlood", &SettingsScript::ToggleBlood);
    ButtonOperations::add<SettingsScript>("ToggleInvertControls", &SettingsScript::ToggleInvertControls);
    ButtonOperations::add<SettingsScript>("ToggleGhosts", &SettingsScript::ToggleGhosts);
    ButtonOperations::add<SettingsScript>("ToggleLanguage", &SettingsScript::ToggleLanguage);
    ButtonOperations::add<SettingsScript>("ToggleSFXVolume", &SettingsScript::ToggleSFXVolume);
    ButtonOperations::add<SettingsScript>("ToggleMusicVolume", &SettingsScript::ToggleMusicVolume);
    ButtonOperations::add<SettingsScript>("ToggleFrameRate", &SettingsScript::ToggleFrameRate);
    ButtonOperations::add<SettingsScript>("ShowPopUpBlockerNotice", &SettingsScript::ShowPopUpBlockerNotice);
}

void SettingsScript::onStart() {
    SceneNode& menu = node();
    bloodTick = menu.find("Background/Blood/Tick/Check");
    invertControlsTick = menu.find("Background/InvertControls/Tick/Check");
    ghostsTick = menu.find("Background/Ghosts/Tick/Check");
    // Emptied first, so that a second start would not add the same bars twice. The order v1, v2,
    // v3 matters: RefreshBars takes the index as the volume step.
    sfxBar.clear();
    musicBar.clear();
    for (const char* bar : {"v1", "v2", "v3"}) {
        sfxBar.push_back(menu.getComponent<Image>(std::string("Background/Sound/Icon/") + bar));
        musicBar.push_back(menu.getComponent<Image>(std::string("Background/Music/Icon/") + bar));
    }
    appearCover = menu.getComponent<Image>("Background/AppearCover");
    background = menu.getComponent<RectTransform>("Background");
    backgroundBlackFade = menu.getComponent<Image>();
    langText = menu.getComponent<Label>("Background/Language/Text");
    frameRateText = menu.getComponent<Label>("Background/FrameRate/Text");

    RefreshLanguageText();
    RefreshBars();
    RefreshTicks();
    if (Image* dark = backgroundBlackFade.get()) dark->color = {0, 0, 0, 0};
    if (RectTransform* panel = background.get()) panel->node().setLocalScale({1, 0, 1});
    appearAmount = 0;
    // ShowSettings may have run before this first frame (a button pressed at once).
    if (!doShow) menu.setActive(false);
}

// --- Operations ---------------------------------------------------------------------------------------

void SettingsScript::ShowSettings() {
    // One flag shared with the game mode menu; while it is set the map ignores drags and taps,
    // which would otherwise reach it through the panel.
    WorldSceneScript::disableLevelSelect = true;
    node().setActive(true);
    doShow = true;
}

void SettingsScript::CloseSettings() {
    // The toggles only set values in memory through setInt; this writes them out together. The map
    // takes presses again at once, while update is still folding the panel away.
    Engine::current().preferences().save();
    WorldSceneScript::disableLevelSelect = false;
    doShow = false;
}

void SettingsScript::ToggleBlood() {
    if (!doShow) return;
    // Any non-zero value counts as on here, so the result is 0 or 1 whatever was stored.
    RootScript::bloodEnabled = RootScript::bloodEnabled == 0 ? 1 : 0;
    Engine::current().preferences().setInt(saved::kBloodEnabled.key, RootScript::bloodEnabled);
    RefreshTicks();
}

void SettingsScript::ToggleInvertControls() {
    if (!doShow) return;
    RootScript::invertDrag = !RootScript::invertDrag;
    Engine::current().preferences().setInt(saved::kInvertDrag.key, RootScript::invertDrag ? 1 : 0);
    RefreshTicks();
}

void SettingsScript::ToggleGhosts() {
    if (!doShow) return;
    // No copy is kept in RootScript: the stored value is read, flipped and written back, and
    // RefreshTicks reads it again.
    const bool on = saved::ReadPreference(saved::kGhostsEnabled) != 0;
    Engine::current().preferences().setInt(saved::kGhostsEnabled.key, on ? 0 : 1);
    RefreshTicks();
}

void SettingsScript::ToggleLanguage() {
    if (!doShow) return;
    Localisation& loc = Engine::current().localisation();
    const std::vector<Language>& languages = loc.languages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].name == loc.currentLanguage()) {
            loc.setCurrentLanguage(languages[(i + 1) % languages.size()].name);
            // Needed because the loop compares with the current language, which has just changed:
            // with three languages the next entries would match in turn and the choice would end
            // on the first. A current language that is not in the list changes nothing.
            break;
        }
    RefreshLanguageText();
}

void SettingsScript::ToggleSFXVolume() { CycleVolume(RootScript::sfxVol, saved::kSfxVol.key, &RootScript::SetSFXVolume); }

void SettingsScript::ToggleMusicVolume() { CycleVolume(RootScript::musicVol, saved::kMusicVol.key, &RootScript::SetMusicVolume); }

void SettingsScript::ToggleFrameRate() {
    if (!doShow) return;
    Preferences& preferences = Engine::current().preferences();
    // Narrowed before the choice, so a stray stored 45 counts as 60 and the next step is 30.
    const int cap = saved::FrameRateCap(preferences.getInt(saved::kFrameRateCap.key, saved::kFrameRateCap.defaultValue));
    preferences.setInt(saved::kFrameRateCap.key, cap == 60 ? 30 : cap == 30 ? 0 : 60);
    RefreshFrameRateText();
}

// step refers to the volume in RootScript itself. apply takes no arguments, so the new step has to
// be in place before it is called.
void SettingsScript::CycleVolume(int& step, const char* key, void (*apply)()) {
    if (!doShow) return;
    step = (step + 1) % 4;  // 3 -> 0: silent
    Engine::current().preferences().setInt(key, step);
    RefreshBars();
    apply();
}

void SettingsScript::ShowPopUpBlockerNotice() {
    if (SceneNode* notice = Engine::current().find("HUD/Canvas/Settings/Background/SafeArea/PopUpNotice")) notice->setActive(true);
}

// --- Views ------------------------------------------------------------------------------------------------

void SettingsScript::RefreshLanguageText() {
    Localisation& loc = Engine::current().localisation();
    if (Label* text = langText.get()) {
        text->text = "<size=18>" + loc.termForDisplay("mLang") + "</size>\n" + loc.termForDisplay("LangName");
        text->alignment = loc.isRightToLeft() ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    }
    // The frame rate label is translated too and follows the language; so do the map's own texts,
    // when there is a map.
    RefreshFrameRateText();
    if (WorldSceneScript* map = WorldSceneScript::instance.get()) map->UpdateTextOnLanguageChange();
}

void SettingsScript::RefreshFrameRateText() {
    Localisation& loc = Engine::current().localisation();
    Label* text = frameRateText.get();
    if (!text) return;
    const int cap = saved::FrameRateCap(
        Engine::current().preferences().getInt(saved::kFrameRateCap.key, saved::kFrameRateCap.defaultValue));
    // These are the keys of translated terms, not the text that is shown.
    const char* value = cap == 30 ? "mFrameRate30" : cap == 0 ? "mFrameRateNone" : "mFrameRate60";
    text->text = "<size=18>" + loc.termForDisplay("mFrameRate") + "</size>\n" + loc.termForDisplay(value);
    text->alignment = loc.isRightToLeft() ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
}

void SettingsScript::RefreshBars() {
    auto paint = [](const std::vector<Handle<Image>>& bars, int step) {
        // Bar k is lit when the step is at least k + 1: step 2 lights the first two and leaves the
        // third at 0.2 opacity, and step 0 dims all three.
        for (size_t k = 0; k < bars.size(); ++k)
            if (Image* bar = bars[k].get()) bar->color = {1, 1, 1, step >= static_cast<int>(k) + 1 ? 1.0f : 0.2f};
    };
    paint(sfxBar, RootScript::sfxVol);
    paint(musicBar, RootScript::musicVol);
}

void SettingsScript::RefreshTicks() {
    if (SceneNode* tick = bloodTick.get()) tick->setActive(RootScript::bloodEnabled == 1);
    if (SceneNode* tick = invertControlsTick.get()) tick->setActive(RootScript::invertDrag);
    if (SceneNode* tick = ghostsTick.get()) tick->setActive(saved::ReadPreference(saved::kGhostsEnabled) != 0);
}

// --- Each frame --------------------------------------------------------------------------------------------

void SettingsScript::update() {
    // 1 for a frame of 1/60 second, so the constant parts below keep their speed at other frame
    // rates.
    const float f = RootScript::timescale;
    if (doShow) {
        appearAmount = mathf::clamp01(Dampen::Damp(1, appearAmount, 0.3f) + 0.01f * f);
    } else {
        // Damping alone only creeps towards 0. The constant part makes sure it gets there, which
        // the test below needs in order to switch the node off.
        appearAmount = mathf::clamp01(Dampen::Damp(0, appearAmount, 0.3f) - 0.1f * f);
        if (appearAmount <= 0) {
            node().setActive(false);
            return;
        }
    }
    // One number drives all three: at 0.5 the cover is half clear, the screen behind is darkened
    // by 0.3 and the panel has half its height.
    if (Image* cover = appearCover.get()) cover->color.a = 1 - appearAmount;
    if (Image* dark = backgroundBlackFade.get()) dark->color = {0, 0, 0, 0.6f * appearAmount};
    if (RectTransform* panel = background.get()) panel->node().setLocalScale({1, appearAmount, 1});
}

}  // namespace ht
