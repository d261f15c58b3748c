/*
 * Runs the world map, a row of level icons 5 units apart along x that the camera slides over.
 * onStart loads settings and progress, copies the icons from the first one, applies the game mode
 * and places the camera. Each frame update takes the selected level, lvlCheck, from the camera's
 * x, then either plays the fade into a level or handles colours, dragging and the scroll tick.
 * RootScript::doChangeLevel chooses between the two; a tap in the middle of the screen sets it
 * through Release. saveProgressLevelReached, set by SetUpLevelBadges for the current mode, decides
 * which icons are open, so it has to be refreshed whenever mode or progress changes.
 */
#include "frontend/world_scene_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "frontend/achievements_check_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "frontend/saved_progress.hpp"
#include "frontend/trigger_click_on_escape_script.hpp"
#include "hud/reference_layout.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ht {

Handle<WorldSceneScript> WorldSceneScript::instance;
// Set while the game mode menu or the settings lie over the map. It is a flag and not a count:
// whichever menu closes first frees the map.
bool WorldSceneScript::disableLevelSelect = false;

namespace {

/// The interface is laid out for a screen this many pixels high and scaled to the real one.

/// Nearest integer, halves to the even neighbour.
int RoundToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// An empty handle is skipped, so a scene without the node still works.
void Show(const Handle<SceneNode>& node, bool shown) {
    if (SceneNode* n = node.get()) n->setActive(shown);
}

}  // namespace

const FieldTable& WorldSceneScript::fields() {
    static const FieldTable table = {
        HT_FIELD(WorldSceneScript, mainMenuAudioMixerSnapshot), HT_FIELD(WorldSceneScript, normalAudioMixerSnapshot),
        HT_FIELD(WorldSceneScript, worldFogColor),              HT_FIELD(WorldSceneScript, topGlowColor),
        HT_FIELD(WorldSceneScript, bottomGlowColor),            HT_FIELD(WorldSceneScript, worldIconColor),
        HT_FIELD(WorldSceneScript, levelScrollSound),           HT_FIELD(WorldSceneScript, buttonSound),
        HT_FIELD(WorldSceneScript, moreGamesUrl),               HT_FIELD(WorldSceneScript, nrOfLevels),
        HT_FIELD(WorldSceneScript, targetXPos),                 HT_FIELD(WorldSceneScript, dragMomentum),
        HT_FIELD(WorldSceneScript, saveProgressLevelReached),   HT_FIELD(WorldSceneScript, lvlCheck),
        HT_FIELD(WorldSceneScript, blackFadeValue),             HT_FIELD(WorldSceneScript, nrOfUnlockAllLevelsCheatTaps),
        HT_FIELD(WorldSceneScript, doingCheckpointLevelAnim),
    };
    return table;
}

void WorldSceneScript::RegisterOperations() {
    ButtonOperations::add<WorldSceneScript>("ShowGameModeMenu", &WorldSceneScript::ShowGameModeMenu);
    ButtonOperations::add<WorldSceneScript>("HideGameModeMenu", &WorldSceneScript::HideGameModeMenu);
    // The two mode operations go through lambdas because the methods take an argument. A button
    // passes false, so pressing the mode already in use just closes the menu.
    ButtonOperations::add("WorldSceneScript.ActivateGameModeRegular",
                          [](Component& c) { static_cast<WorldSceneScript&>(c).ActivateGameModeRegular(false); });
    ButtonOperations::add("WorldSceneScript.ActivateGameModeVidevOdiv",
                          [](Component& c) { static_cast<WorldSceneScript&>(c).ActivateGameModeVidevOdiv(false); });
    ButtonOperations::add<WorldSceneScript>("ReturnToStart", &WorldSceneScript::ReturnToStart);
    ButtonOperations::add<WorldSceneScript>("UnlockAllLevels", &WorldSceneScript::UnlockAllLevels);
    ButtonOperations::add<WorldSceneScript>("MoreZumboButton", &WorldSceneScript::MoreZumboButton);
    ButtonOperations::add<WorldSceneScript>("PlayButtonPressSound", &WorldSceneScript::PlayButtonPressSound);
    ButtonOperations::add<WorldSceneScript>("PlayButtonReleaseSound", &WorldSceneScript::PlayButtonReleaseSound);
}

bool WorldSceneScript::IsStoryLevel(int level) { return AchievementsCheckScript::IsStoryLevel(level); }

// Levels 0 to 12 are world 0, 13 to 24 world 1 and the rest world 2. The result indexes the colour
// lists, whose length the callers check themselves.
int WorldSceneScript::WorldOf(int level) { return level < 13 ? 0 : level < 25 ? 1 : 2; }

// An empty address is accepted, since MoreZumboButton then does nothing. field and problem are
// filled in only when the check fails.
bool WorldSceneScript::checkContent(const NodeFinder&, std::string& field, std::string& problem) const {
    if (moreGamesUrl.empty()) return true;
    bool web = moreGamesUrl.rfind("https://", 0) == 0 || moreGamesUrl.rfind("http://", 0) == 0;
    if (web && moreGamesUrl.size() <= 2000 && moreGamesUrl.find_first_of(" \t\r\n\"'`<>\\") == std::string::npos) return true;
    field = "WorldSceneScript.moreGamesUrl";
    problem = "expects an http:// or https:// address without spaces or quotes";
    return false;
}

// --- Start-up ----------------------------------------------------------------------------------------------

void WorldSceneScript::onCreate() {
    Application& app = Engine::current().application();
    app.analyticsEnabled = false;
    app.performanceReportingEnabled = false;
    // The settings menu reaches the map through this handle to have its texts redrawn after a
    // change of language.
    instance = this;
    // The music plays on from here through every scene.
    if (!MusicHandlerScript::instance) Engine::current().instantiate("MusicHandler").setName("MusicHandler");
}

void WorldSceneScript::onStart() {
    Engine& engine = Engine::current();
    // The credits after the end of the game bring the music in themselves.
    if (!CreditsScript::showCredits) engine.transitionTo(mainMenuAudioMixerSnapshot, 0);

    // These handles have to be made before SetUpLevelBadges and the choice of the starting view,
    // which both read them.
    lvlReached = saved::LevelReached();
    lvlReachedVidevOdiv = saved::LevelReachedVidevOdiv();
    finishedGame = saved::FinishedGame();
    finishedGameVidevOdiv = saved::FinishedGameVidevOdiv();
    lastLvlPlayedSave = saved::LastLvlPlayed();

    // Every visit to the map starts a new run.
    RootScript::haventDiedSinceFirstLevel = false;
    // Static, so it outlives the scene: a flag left set on an earlier visit would keep the map
    // locked.
    disableLevelSelect = false;
    RootScript::haveVisitedWorldScene = true;
    engine.screen().targetFrameRate = 60;
    engine.time().setTimeScale(1);
    engine.time().setFixedDeltaTime(0.08f);
    RootScript::timescale = RootScript::timescaleUnscaled = 1;
    // Release set this to leave the map. Left true, the next visit would go straight into the
    // fade.
    RootScript::doChangeLevel = false;
    RootScript::health = 3;

    FindNodes();
    // Has to come before the badges and the mode below, since both branch on the game mode read
    // here.
    LoadSettings();

    // One less than the scenes in the build, and at least 1. With 40 scenes there are 39 icons, 0
    // to 38, and tapping icon n loads level n + 1.
    nrOfLevels = static_cast<float>(std::max(1, engine.sceneCountInBuild() - 1));
    const int levels = static_cast<int>(nrOfLevels);
    lvlRatings.clear();
    lvlScores.clear();
    for (int n = 0; n < levels; ++n) {
        lvlRatings.push_back(saved::LvlRating(n));
        lvlScores.push_back(saved::TopScoreLvl(n));
    }

    // Icon 0 is the start and the model for the others. It has no rating, so the star lists get an
    // empty first entry, which keeps index i the same level in every list.
    SceneNode* icon0 = engine.find("LvlIcon");
    lvl.assign(1, icon0);
    lvlStar1.assign(1, {});
    lvlStar2.assign(1, {});
    lvlStar3.assign(1, {});
    if (icon0)
        for (const char* star : {"Star1", "Star2", "Star3"})
            if (SceneNode* holder = icon0->find(star)) holder->setActive(false);
    // This call with true creates the copies. Later calls pass false and just restyle them, so it
    // must run once and before the mode is activated below.
    SetUpLevelBadges(true);
    if (icon0) startLvlTxt = icon0->getComponent<TextMesh>("Txt");
    UpdateTextOnLanguageChange();

    // Forced, because the loaded mode is by definition the current one; without force the call
    // would return before drawing texts, badges and score.
    if (RootScript::useHealthPoints) ActivateGameModeRegular(true);
    else ActivateGameModeVidevOdiv(true);
    RootScript::SetSFXVolume();
    RootScript::SetMusicVolume();

    if (SceneNode* line = engine.find("LvlLine")) {
        // The row begins at x 0, so the line is as long as the last icon's x and centred at half
        // of it.
        line->setLocalScale({LastIconX(), 0.2f, 1});
        line->setLocalPosition({LastIconX() * 0.5f, 0, 0});
    }

    // The starting view: the level just played, else the furthest reached, else (all reached)
    // the level started last. Kept on the row whatever the stored values say.
    float x;
    // Levels count from 1 and icons from 0: a last played level of 8 gives (8 - 1) * 5 = 35, the
    // place of icon 7. Zero means that no level has been played.
    if (RootScript::lastPlayedLevel != 0) x = mathf::clamp(static_cast<float>(RootScript::lastPlayedLevel - 1), 0, nrOfLevels + 1) * 5;
    else if (saveProgressLevelReached < nrOfLevels - 1) x = saveProgressLevelReached * 5;
    else x = static_cast<float>(lastLvlPlayedSave.value() - 1) * 5;
    // Catches the odd cases above: a level started last that was never stored is 0 and would give
    // -5.
    x = mathf::clamp(x, 0, LastIconX());
    // Target and camera start at the same x, so the settling step in UpdateCamera does not move
    // the view.
    targetXPos = x;
    CameraNode().setPosition({x, 0, -10});
    // update has not run yet, and ShowTopScore needs the selected level.
    lvlCheck = RoundToEven(x / 5);
    ShowTopScore();

    if (MusicHandlerScript* music = MusicHandlerScript::instance.get()) music->targetVolume = 1;
    FitInterface();
}

void WorldSceneScript::FindNodes() {
    Engine& engine = Engine::current();
    cameraTransform = engine.find("Main Camera");
    // Falls back to this component's own node, so CameraNode has something to return.
    if (!cameraTransform) cameraTransform = &node();
    lvlSelectorIndicator = engine.find("Main Camera/LvlSelector");
    if (SceneNode* n = engine.find("HUD/Canvas/LineTop/RadialGradient")) topGlow = n->getComponent<Image>();
    if (SceneNode* n = engine.find("HUD/Canvas/LineBottom/RadialGradientBottom")) bottomGlow = n->getComponent<Image>();
    if (SceneNode* n = engine.find("HUD/Canvas/LineBottom/SafeArea/GameMode/Text")) gameModeSelectedText = n->getComponent<Label>();
    gameModeMenu = engine.find("HUD/Canvas/SafeArea/GameModeMenu");
    if (SceneNode* menu = gameModeMenu.get()) {
        gameModeMenuTick1 = menu->find("Menu/Regular/Checkbox/Check");
        gameModeMenuTick2 = menu->find("Menu/VidevOdiv/Checkbox/Check");
    }
    topScoreObject = engine.find("HUD/Canvas/LineBottom/TopScore");
    if (SceneNode* score = topScoreObject.get()) topScoreText = score->getComponent<Label>("Score");
    if (SceneNode* canvas = engine.find("HUD/Canvas")) menuCanvasGroup = canvas->getComponent<CanvasGroup>();
    blackFadeCanvasNode = engine.find("HUD/BlackfadeCanvas");
    if (SceneNode* fade = blackFadeCanvasNode.get()) {
        blackFade = fade->getComponent<Image>("Blackfade");
        // Kept off until UpdateLevelStart needs it.
        fade->setActive(false);
    }
    if (Image* fade = blackFade.get()) fade->color = {0, 0, 0, 0};
    RenderSettings& render = engine.renderSettings();
    // UpdateColours tints the live ambient colours in the clock mode; these copies are what it
    // returns to in the regular mode.
    orgSkyColor = render.ambientSkyColor;
    orgGroundColor = render.ambientGroundColor;
    // A sound source set in the scene takes precedence over the one on this node.
    if (!levelScrollSound) levelScrollSound = node().getComponent<AudioSource>();
}

void WorldSceneScript::LoadSettings() {
    RootScript::bloodEnabled = saved::ReadPreference(saved::kBloodEnabled);
    RootScript::sfxVol = saved::ReadPreference(saved::kSfxVol);
    RootScript::musicVol = saved::ReadPreference(saved::kMusicVol);
    // Only 0 is the regular mode; any other stored value selects the clock mode. Likewise just 1
    // inverts the drag.
    RootScript::useHealthPoints = saved::ReadPreference(saved::kGameMode) == 0;
    RootScript::invertDrag = saved::ReadPreference(saved::kInvertDrag) == 1;
}

// --- Badges, texts and modes -------------------------------------------------------------------------

void WorldSceneScript::SetUpLevelBadges(bool onStart) {
    // Styles the icons for the current mode and, when onStart is true, creates them first. Run it
    // again after a change of mode or progress.
    Engine& engine = Engine::current();
    const bool regular = RootScript::useHealthPoints;
    int v = regular ? lvlReached.value() : lvlReachedVidevOdiv.value();
    // The saved value counts available levels, so 5 means that icons 0 to 4 are open. Both 0 and 1
    // leave just the start.
    saveProgressLevelReached = v < 1 ? 0 : static_cast<float>(v - 1);
    // Both modes are checked, whichever is on show, because their progress is kept separately.
    AchievementsCheckScript::DoLevelCheck(lvlReached.value(), true, finishedGame.value());
    AchievementsCheckScript::DoLevelCheck(lvlReachedVidevOdiv.value(), false, finishedGameVidevOdiv.value());
    engine.log().info("lvlReachedVidevOdiv.Value: " + std::to_string(lvlReachedVidevOdiv.value()) +
                      "     lvlReached.Value: " + std::to_string(lvlReached.value()));
    // A saved value larger than this build's number of levels must not point past the last icon.
    saveProgressLevelReached = mathf::clamp(saveProgressLevelReached, 0, nrOfLevels - 1);
    // Starts true in the regular mode only, and any level that is unreached or short of three
    // stars clears it.
    bool allStars = regular;

    SceneNode* icon0 = lvl.empty() ? nullptr : lvl[0].get();
    if (!icon0) return;
    auto colourIcon = [&](SceneNode& icon, int i, bool reached) {
        if (MeshRenderer* disc = icon.getComponent<MeshRenderer>("Disc")) {
            size_t w = static_cast<size_t>(WorldOf(i));
            // A world without a colour of its own gets white.
            Rgba c = w < worldIconColor.size() ? worldIconColor[w] : Rgba::white();
            // Unreached discs keep a hint of their world's colour: a channel of 1 becomes 0.65 and
            // one of 0 becomes 0.35.
            disc->color = reached ? c : Rgba{0.35f + 0.3f * c.r, 0.35f + 0.3f * c.g, 0.35f + 0.3f * c.b, 1};
        }
        if (SceneNode* mark = icon.find("StoryMark")) mark->setActive(i != 0 && IsStoryLevel(i));
    };
    colourIcon(*icon0, 0, true);
    const int levels = static_cast<int>(nrOfLevels);
    for (int i = 1; i < levels; ++i) {
        if (onStart) {
            // Each copy goes 5 units further right, so icon 3 stands at x 15. The four lists grow
            // together here; an entry missed in one would shift the stars of all later levels.
            SceneNode& copy = engine.instantiate(*icon0, icon0->parent());
            copy.setName("LvlIcon" + std::to_string(i));
            copy.setPosition({5.0f * static_cast<float>(i), 0, 0});
            lvl.push_back(&copy);
            lvlStar1.push_back(copy.getComponent<SpriteRenderer>("Star1/Fill"));
            lvlStar2.push_back(copy.getComponent<SpriteRenderer>("Star2/Fill"));
            lvlStar3.push_back(copy.getComponent<SpriteRenderer>("Star3/Fill"));
        }
        SceneNode* icon = lvl[static_cast<size_t>(i)].get();
        if (!icon) continue;
        SceneNode* holders[3] = {icon->find("Star1"), icon->find("Star2"), icon->find("Star3")};
        auto showStars = [&](bool shown) {
            for (SceneNode* h : holders)
                if (h) h->setActive(shown);
        };
        // There are no star ratings in the clock mode. The switch is made here because an earlier
        // call in the regular mode may have left them showing.
        if (!regular) showStars(false);
        TextMesh* text = icon->getComponent<TextMesh>("Txt");
        const bool reached = static_cast<float>(i) <= saveProgressLevelReached;
        colourIcon(*icon, i, reached);
        if (!reached) {
            if (text) text->text.clear();
            // This size stays, since UpdateIconScales goes no further than the last reached icon.
            icon->setLocalScale({0.6f, 0.6f, 0.4f});
            if (regular) showStars(false);
            allStars = false;
            continue;
        }
        if (text) text->text = std::to_string(i);
        if (!regular) continue;
        // Story levels have no stars and do not count against the achievement for having them all.
        if (IsStoryLevel(i)) {
            showStars(false);
            continue;
        }
        showStars(true);
        int r = lvlRatings[static_cast<size_t>(i)].value();
        SpriteRenderer* fills[3] = {lvlStar1[static_cast<size_t>(i)].get(), lvlStar2[static_cast<size_t>(i)].get(),
                                    lvlStar3[static_cast<size_t>(i)].get()};
        // A rating of 2 gives two white stars and a black third.
        for (int k = 0; k < 3; ++k)
            if (fills[k]) fills[k]->color = r >= k + 1 ? Rgba::white() : Rgba{0, 0, 0, 1};
        allStars = allStars && r > 2;
    }
    if (allStars) AchievementsCheckScript::Unlock("AllStars");
}

void WorldSceneScript::UpdateTextOnLanguageChange() {
    Localisation& loc = Engine::current().localisation();
    const bool rtl = loc.isRightToLeft();
    if (Label* text = gameModeSelectedText.get()) {
        // Two lines in one label: a small caption and, below it, the mode in use. Switching mode
        // therefore calls this as well as a change of language.
        text->text = "<size=20>" + loc.termForDisplay("mGamMode") + " </size>\n" +
                     loc.termForDisplay(RootScript::useHealthPoints ? "mGMReg" : "mGMBlRu");
        text->alignment = rtl ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    }
    if (TextMesh* start = startLvlTxt.get()) {
        start->text = loc.termForDisplay("mStart");
        const std::string& language = loc.currentLanguage();
        bool longWords = language == "Brazilian" || language == "Russian" || language == "French France" || language == "Canadian";
        // The start icon's word is set smaller in the languages listed above.
        start->fontSize = longWords ? 140.0f : 170.0f;
    }
}

void WorldSceneScript::ShowGameModeMenu() {
    disableLevelSelect = true;
    Show(gameModeMenu, true);
    // Exactly one tick shows, taken from the current mode each time the menu opens.
    Show(gameModeMenuTick1, RootScript::useHealthPoints);
    Show(gameModeMenuTick2, !RootScript::useHealthPoints);
}

void WorldSceneScript::HideGameModeMenu() {
    disableLevelSelect = false;
    Show(gameModeMenu, false);
}

void WorldSceneScript::ActivateGameModeRegular(bool forceActivate) {
    // The menu closes in either case; without force, choosing the current mode does nothing more.
    HideGameModeMenu();
    if (!forceActivate && RootScript::useHealthPoints) return;
    // The mode has to change before the calls below, which all branch on it. ShowTopScore comes
    // last because it also reads the progress that SetUpLevelBadges works out.
    RootScript::useHealthPoints = true;
    Engine::current().preferences().setInt(saved::kGameMode.key, 0);
    UpdateTextOnLanguageChange();
    SetUpLevelBadges(false);
    ShowTopScore();
}

void WorldSceneScript::ActivateGameModeVidevOdiv(bool forceActivate) {
    HideGameModeMenu();
    if (!forceActivate && !RootScript::useHealthPoints) return;
    RootScript::useHealthPoints = false;
    Engine::current().preferences().setInt(saved::kGameMode.key, 1);
    UpdateTextOnLanguageChange();
    SetUpLevelBadges(false);
    // Top scores belong to the regular mode, so the score is simply hidden.
    Show(topScoreObject, false);
}

void WorldSceneScript::ShowTopScore() {
    // The start, story levels and levels not yet reached have no score to show. The last test
    // keeps the index within lvlScores.
    bool shown = RootScript::useHealthPoints && lvlCheck != 0 && !IsStoryLevel(lvlCheck) &&
                 saveProgressLevelReached >= static_cast<float>(lvlCheck) && lvlCheck < static_cast<int>(lvlScores.size());
    Show(topScoreObject, shown);
    if (!shown) return;
    if (Label* score = topScoreText.get())
        score->text = RootScript::addCommasToNumber(static_cast<float>(lvlScores[static_cast<size_t>(lvlCheck)].value()));
}

void WorldSceneScript::ReturnToStart() {
    // Only prepares the ride back, which UpdateCamera then plays. Momentum left over from a flick
    // would otherwise carry the camera off again once it has arrived.
    dragMomentum = 0;
    checkpointAnimTimer = 0;
    doingCheckpointLevelAnim = true;
}

void WorldSceneScript::UnlockAllLevels() {
    // 999 marks the unlocking as done, so further taps are ignored. The first nine taps just
    // count, and the tenth unlocks.
    if (nrOfUnlockAllLevelsCheatTaps == 999) return;
    if (++nrOfUnlockAllLevelsCheatTaps < 10) return;
    // As the value counts levels, the full number opens the row up to its last icon in both modes.
    lvlReached.setValue(static_cast<int>(nrOfLevels));
    lvlReachedVidevOdiv.setValue(static_cast<int>(nrOfLevels));
    SetUpLevelBadges(false);
    ShowTopScore();
    // Saved at once, as the achievements it may bring are: a restart must not lock the levels again.
    Engine::current().cloudStore().save();
    nrOfUnlockAllLevelsCheatTaps = 999;
}

void WorldSceneScript::MoreZumboButton() {
    Engine& engine = Engine::current();
    if (moreGamesUrl.empty()) return;
    engine.log().info("Opening the web page " + moreGamesUrl);
    engine.application().openUrl(moreGamesUrl);
}

void WorldSceneScript::PlayClick(float pitch, float volume) {
    if (AudioSource* click = buttonSound.get()) {
        // One source plays all the clicks and keeps its last pitch and volume, so both are set
        // each time.
        click->pitch = pitch;
        click->volume = volume;
        click->play();
    }
}

void WorldSceneScript::PlayButtonPressSound() { PlayClick(1, 1); }
void WorldSceneScript::PlayButtonReleaseSound() { PlayClick(0.7f, 1); }

// --- Each frame ----------------------------------------------------------------------------------------

SceneNode& WorldSceneScript::CameraNode() const {
    SceneNode* cam = cameraTransform.get();
    return cam ? *cam : const_cast<WorldSceneScript*>(this)->node();
}

void WorldSceneScript::update() {
    Engine& engine = Engine::current();
    // No level hub here: the map keeps the frame factors itself.
    RootScript::timescale = engine.time().deltaTime() * 60;
    // Both factors count frames of 1/60 second: a frame lasting 1/30 second gives 2. The unscaled
    // one ignores the game's time scale and drives the fade and the speed of a flick.
    RootScript::timescaleUnscaled = engine.time().unscaledDeltaTime() * 60;
    SceneNode& cam = CameraNode();
    // The icon nearest to the camera is the selected one: x 12.4 gives 2.48 and so level 2. A
    // camera exactly halfway goes to the even neighbour, so 12.5 also gives 2 and 17.5 gives 4.
    lvlCheck = RoundToEven(cam.position().x / 5);
    FitInterface();

    // The back key quits, unless a back button on screen takes it.
    if (!TriggerClickOnEscapeScript::anyBackButtonEnabled && engine.input().backKeyDown()) engine.application().quit();
    TriggerClickOnEscapeScript::anyBackButtonEnabled = false;

    // Once a level is starting, dragging and taps are no longer read, so a second level cannot be
    // chosen during the fade.
    if (RootScript::doChangeLevel) {
        UpdateLevelStart();
    } else {
        UpdateColours();
        UpdateCamera();
        UpdateScrollTick();
    }
    UpdateIconScales();
}

void WorldSceneScript::FitInterface() {
    // Each part of the menu is laid out on a screen 720 units high and scaled to the real
    // one, so it reads the same on a phone's dense screen as in a small window.
    Engine& engine = Engine::current();
    // Done each frame, so the layout follows a resized window or a turned screen.
    SceneNode* canvas = engine.find("HUD/Canvas");
    if (!canvas) return;
    const Screen& screen = engine.screen();
    const float w = static_cast<float>(std::max(1, screen.width())), h = static_cast<float>(std::max(1, screen.height()));
    const float k = referenceLayoutScale(screen);
    Rect safe = screen.safeArea();
    for (int i = 0; i < canvas->childCount(); ++i) {
        SceneNode* part = canvas->child(i);
        RectTransform* rect = part->getComponent<RectTransform>();
        if (!rect) continue;
        // The child named SafeArea keeps clear of notches; the other parts span the full screen.
        Rect area = part->name() == "SafeArea" ? safe : Rect{0, 0, w, h};
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->pivot = {0, 0};
        rect->anchoredPosition = {area.x, area.y};
        // The size is divided by the scale that is applied next. With k at 1.5, a width of 1920
        // becomes 1280 units and fills 1920 pixels again once scaled.
        rect->sizeDelta = {area.width / k, area.height / k};
        part->setLocalScale({k, k, 1});
    }
    // The bars reach under notches at the sides; what sits in them keeps clear: the bottom
    // bar's own safe area, and the pieces pinned to either end of a bar (the title, the gear,
    // the buttons, the top score) move in to the safe area's edge.
    const Anchors a = safeAreaAnchors(screen);
    if (SceneNode* barArea = engine.find("HUD/Canvas/LineBottom/SafeArea"))
        if (RectTransform* rect = barArea->getComponent<RectTransform>()) {
            // Just the sides move in; vertically the area still fills the bar.
            rect->anchorMin = {a.min.x, 0};
            rect->anchorMax = {a.max.x, 1};
        }
    for (const char* bar : {"HUD/Canvas/LineTop", "HUD/Canvas/LineBottom"}) {
        SceneNode* line = engine.find(bar);
        if (!line) continue;
        for (int i = 0; i < line->childCount(); ++i) {
            RectTransform* rect = line->child(i)->getComponent<RectTransform>();
            // Stretched pieces and those anchored at the centre stay as they are.
            if (!rect || rect->anchorMin.x != rect->anchorMax.x || rect->anchorMin.x == 0.5f) continue;
            // The side is read from the anchor this line wrote in the last frame. That works as
            // long as each edge stays in its own half: a left piece moved from 0 to 0.05 is still
            // below 0.5.
            rect->anchorMin.x = rect->anchorMax.x = rect->anchorMin.x < 0.5f ? a.min.x : a.max.x;
        }
    }
}

void WorldSceneScript::UpdateLevelStart() {
    Engine& engine = Engine::current();
    SceneNode& cam = CameraNode();
    if (!changeLevelDoOnce) {
        Show(blackFadeCanvasNode, true);
        changeLevelDoOnce = true;
    }
    // Takes 40 frames of 1/60 second, about two thirds of a second, from clear to black.
    blackFadeValue = mathf::clamp01(blackFadeValue + RootScript::timescaleUnscaled / 40);
    if (Image* fade = blackFade.get()) fade->color = {0, 0, 0, blackFadeValue};
    // The menu fades three times as fast and is gone when the screen is one third dark.
    if (CanvasGroup* group = menuCanvasGroup.get()) group->alpha = mathf::clamp01(1 - 3 * blackFadeValue);
    // The camera moves in towards the row as the screen darkens.
    Vec3 p = cam.position();
    cam.setPosition(Dampen::Damp(p, Vec3(p.x, p.y, 8 * blackFadeValue - 10), 0.3f));
    if (blackFadeValue >= 1) {
        engine.setBackgroundLoadingPriority(LoadPriority::High);
        // The new scene may take over only when the screen is fully black and the load has come to
        // 0.9. Until both hold, this is tried again each frame.
        if (RootScript::levelAsyncLoad && RootScript::levelAsyncLoad->progress() >= 0.9f)
            RootScript::levelAsyncLoad->allowSceneActivation = true;
    }
}

void WorldSceneScript::UpdateColours() {
    Engine& engine = Engine::current();
    RenderSettings& render = engine.renderSettings();
    Rgba top, bottom, fog, sky = orgSkyColor, ground = orgGroundColor;
    if (RootScript::useHealthPoints) {
        size_t w = static_cast<size_t>(WorldOf(lvlCheck));
        // Takes the last colour when the list is shorter than the worlds: with two colours, world
        // 2 gets the second. An empty list gives white.
        auto pick = [w](const std::vector<Rgba>& list) { return list.empty() ? Rgba::white() : list[std::min(w, list.size() - 1)]; };
        top = pick(topGlowColor);
        bottom = pick(bottomGlowColor);
        fog = pick(worldFogColor);
    } else {
        // The clock mode turns the whole map red.
        top = bottom = fog = sky = ground = {1, 0.4f, 0.4f, 0.3f};
    }
    // Each colour eases from the value it has now, so a change of world or mode blends over many
    // frames instead of jumping.
    if (Image* glow = topGlow.get()) glow->color = Dampen::Damp(top, glow->color, 0.01f);
    if (Image* glow = bottomGlow.get()) glow->color = Dampen::Damp(bottom, glow->color, 0.025f);
    render.fogColor = Dampen::Damp(fog, render.fogColor, 0.05f);
    render.ambientSkyColor = Dampen::Damp(sky, render.ambientSkyColor, 0.01f);
    render.ambientGroundColor = Dampen::Damp(ground, render.ambientGroundColor, 0.01f);
    // The sky behind the row is the fog's colour, so the world shows around the icons too.
    if (Camera* camera = CameraNode().getComponent<Camera>()) {
        Rgba bg = render.fogColor;
        // The fog colour's alpha can be well below 1, 0.3 in the clock mode; the background is
        // made opaque.
        bg.a = 1;
        camera->backgroundColor = bg;
    }
}

void WorldSceneScript::UpdateCamera() {
    SceneNode& cam = CameraNode();
    // Comes before the test of disableLevelSelect, so the ride back plays on even if a menu is
    // opened.
    if (doingCheckpointLevelAnim) {
        checkpointAnimTimer += RootScript::timescale;
        // Waits 10 frames and then runs from 0 to 1 over 60.
        float t = mathf::clamp01((checkpointAnimTimer - 10) / 60);
        // The curve starts and ends gently. From x 50 at timer 40, t is 0.5, the curve gives 0.5
        // and the camera is at 25.
        float x = targetXPos + (0 - targetXPos) * (3 * t * t - 2 * t * t * t);
        cam.setPosition({x, 0, -10});
        // Ten frames of rest follow the arrival, and with the target already at the start there is
        // nothing to play.
        if (checkpointAnimTimer > 80 || targetXPos == 0) {
            doingCheckpointLevelAnim = false;
            targetXPos = 0;
        }
        return;
    }
    if (disableLevelSelect) return;
    Engine& engine = Engine::current();
    Input& input = engine.input();
    const Screen& screen = engine.screen();
    const float w = static_cast<float>(std::max(1, screen.width())), h = static_cast<float>(std::max(1, screen.height()));

    // 1. The press: the mouse while its button is down, else the first touch.
    bool pressed = input.mouseButtonHeld() || input.touchCount() > 0;
    if (pressed) {
        // When the button is released inputPos keeps its last value, which Release uses to judge
        // the tap.
        inputPos = input.mouseButtonHeld() ? input.mousePosition() : input.touch(0).position;
        if (!dragDoOnce) {
            initialInputPos = inputPos;
            // Presses in the top and bottom bars, and on any button or panel, never move the map.
            startedTouchInDragZone = 0.2f * h < inputPos.y && inputPos.y < 0.8f * h && !interfaceNodeAt(inputPos);
            // The starting place is judged once per press, so a drag begun on the map may wander
            // over the bars, and one begun on a bar does not turn into a drag.
            dragDoOnce = true;
        }
    } else {
        dragDoOnce = false;
    }
    // Swings between 2.8 and 3.2, about once in two seconds, to make the marker breathe. Over a
    // level that is not yet open the marker shrinks to 0.2 instead.
    const float pulse = 3 + 0.2f * std::sin(3 * static_cast<float>(engine.time().time()));
    const bool beyondReached = static_cast<float>(lvlCheck) > saveProgressLevelReached;

    if (pressed && startedTouchInDragZone) {
        // 2. Dragging: a full screen width is 20 units (four levels); left moves to later levels.
        if (!dragWorldDoOnce) {
            PlayClick(0.8f, 0.6f);
            dragWorldDoOnce = true;
            // Without this the first step would be measured from where the previous drag ended,
            // and the map would jump.
            prevInputPos = inputPos;
        }
        dragTimer += RootScript::timescale;
        // On a screen 1280 wide, moving the finger 64 pixels to the left gives 64 / 1280 * 20 = 1
        // unit to the right. The vertical part does not move the camera; it only counts when
        // Release tells a tap from a drag.
        dragAmount = {(prevInputPos.x - inputPos.x) / w * 20, (prevInputPos.y - inputPos.y) / h * 20};
        prevInputPos = inputPos;
        Vec3 p = cam.position();
        cam.setPosition({p.x + dragAmount.x, p.y, p.z});
        if (SceneNode* marker = lvlSelectorIndicator.get()) {
            float m = beyondReached ? 0.2f : 2.8f;
            marker->setLocalScale(Dampen::Damp(Vec3(m, m, 0.5f), marker->localScale(), 0.3f));
        }
    } else {
        // 3. Not dragging: release, coasting or settling.
        if (dragWorldDoOnce) Release(cam);
        if (SceneNode* marker = lvlSelectorIndicator.get()) {
            float m = beyondReached ? 0.2f : pulse;
            marker->setLocalScale(Dampen::Damp(Vec3(m, m, 0.5f), marker->localScale(), 0.3f));
        }
        if (std::fabs(dragMomentum) > 0.05f) {
            float step = 0.03f * RootScript::timescale;
            // Friction takes 0.03 per 1/60 second; max and min stop it at 0, so the direction
            // cannot flip.
            dragMomentum = dragMomentum > 0 ? std::max(0.0f, dragMomentum - step) : std::min(0.0f, dragMomentum + step);
            Vec3 p = cam.position();
            float x = p.x + dragMomentum * RootScript::timescale;
            cam.setPosition({x, p.y, p.z});
            // Reaching either end of the row stops the coasting.
            if (x < 0 || x > LastIconX()) dragMomentum = 0;
            targetXPos = 5.0f * static_cast<float>(RoundToEven(x / 5));
            // Draws the coasting camera towards the nearest icon, which may change as it passes
            // along the row.
            dragMomentum += Dampen::DampAdd(targetXPos, x, 0.05f);
            // Slow coasting brakes harder: at 0.5 the factor is 0.95 per 1/60 second, and from 1
            // upwards there is no extra braking. The power makes the result depend on the time
            // passed and not on the number of frames.
            dragMomentum *= std::pow(0.9f + 0.1f * mathf::clamp01(std::fabs(dragMomentum)), RootScript::timescale);
        } else {
            Vec3 p = cam.position();
            // Too slow to coast: the camera settles on the target icon, so it comes to rest on a
            // level and not between two.
            cam.setPosition(Dampen::Damp(Vec3(targetXPos, p.y, p.z), p, 0.3f));
        }
    }
    // 4. The camera never leaves the row.
    cam.setPosition({mathf::clamp(cam.position().x, 0, LastIconX()), 0, -10});
}

void WorldSceneScript::Release(SceneNode& cam) {
    Engine& engine = Engine::current();
    const Screen& screen = engine.screen();
    const float w = static_cast<float>(std::max(1, screen.width())), h = static_cast<float>(std::max(1, screen.height()));
    // The nearest icon is the default goal; a tap near either side shifts it by one.
    targetXPos = 5.0f * static_cast<float>(RoundToEven(cam.position().x / 5));
    Vec2 moved{(inputPos.x - initialInputPos.x) / w, (inputPos.y - initialInputPos.y) / h};
    // A tap lasts under a second, is nearly still in its last frame and has moved less than 5
    // percent of the screen in all, which is 64 pixels on a width of 1280.
    bool tap = dragTimer < 60 && dragAmount.length() < 0.08f && moved.length() < 0.05f;
    if (tap) {
        PlayClick(0.7f, 0.5f);
        float x = inputPos.x / w;
        // The left 30 percent steps back a level and the right 40 percent steps on. The part
        // between starts the selected level, if it has been reached.
        if (x < 0.3f) {
            targetXPos -= 5;
        } else if (x > 0.6f) {
            targetXPos += 5;
        } else if (static_cast<float>(lvlCheck) <= saveProgressLevelReached) {
            engine.transitionTo(normalAudioMixerSnapshot, 1);
            RootScript::LoadLevel(lvlCheck + 1);
            // From the next frame on, update plays the fade instead of reading input.
            RootScript::doChangeLevel = true;
        }
        // A tap on the left at the first icon would give -5 and stays at 0.
        targetXPos = mathf::clamp(targetXPos, 0, LastIconX());
    } else {
        // A flick coasts on; a frame of no time passing gives no speed rather than infinity.
        dragMomentum = RootScript::timescaleUnscaled > 0 ? dragAmount.x / RootScript::timescaleUnscaled : 0;
    }
    // Cleared so that this runs once per drag and the next press times itself from zero.
    dragWorldDoOnce = false;
    dragTimer = 0;
}

void WorldSceneScript::UpdateScrollTick() {
    float x = CameraNode().position().x;
    // The distance past the last multiple of 5. Below 1 or above 4 the camera is within one unit
    // of an icon: x 9.3 gives 4.3, close to the icon at 10.
    float r = std::fmod(x, 5.0f);
    // fmod keeps the sign of x, so a negative x would give a negative remainder.
    if (r < 0) r += 5;
    if (r < 1 || r > 4) {
        if (!levelScrollSoundDoOnce) {
            // The score follows the selected level, so it is redrawn as an icon comes near and not
            // each frame.
            ShowTopScore();
            if (AudioSource* tick = levelScrollSound.get()) {
                // The pitch climbs along the row, from 1.1 at the start towards 2.1 at the far
                // end, and rises further with the speed of coasting.
                float pitch = 1.1f + 0.2f * x / nrOfLevels + std::fabs(0.3f * dragMomentum);
                // Half a step of tolerance: with level 4 as the last one reached, ticks up to x
                // 22.5 sound as open. Beyond that they are lower and quieter.
                bool reached = x / 5 < saveProgressLevelReached + 0.5f;
                tick->pitch = reached ? pitch : pitch * 0.6f;
                tick->volume = reached ? 0.6f : 0.3f;
                tick->play();
            }
            levelScrollSoundDoOnce = true;
        }
    } else {
        // The tick is armed again between icons, so resting on an icon does not repeat it.
        levelScrollSoundDoOnce = false;
    }
}

void WorldSceneScript::UpdateIconScales() {
    float camX = CameraNode().position().x;
    int reached = static_cast<int>(saveProgressLevelReached);
    // Stops at the last reached icon; the rest keep the small fixed size given by
    // SetUpLevelBadges.
    for (int i = 0; i <= reached && i < static_cast<int>(lvl.size()); ++i) {
        SceneNode* icon = lvl[static_cast<size_t>(i)].get();
        if (!icon) continue;
        // 0 right under the camera and 1 from two units away, so an icon shrinks from 2 to 1.1 as
        // the camera leaves it. One unit away, s is 0.775 and the size 1.55.
        float d = mathf::clamp01(0.5f * std::fabs(camX - icon->position().x));
        float s = 0.55f + 0.45f * (1 - d);
        icon->setLocalScale({2 * s, 2 * s, 0.59f * s});
    }
}

}  // namespace ht
