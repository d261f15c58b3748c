#pragma once
// The world map, scene 0: the row of level icons (one every 5 units along x) that the camera
// slides along as the player drags, coasts after a flick and snaps to the nearest icon; a tap
// in the middle starts the level under the camera (fade to black, background load), taps at
// the sides step to the neighbours. Badges show progress and stars, the colours follow the
// world under the camera, the bottom bar shows the game mode and the level's top score.
// Every start of the map begins a new run and loads the settings from the preferences.

#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/component.hpp"
#include "platform/fields.hpp"
#include "platform/math.hpp"
#include "platform/storage.hpp"

namespace ht {

class Camera;
class CanvasGroup;
class Image;
class Label;
class RectTransform;
class SpriteRenderer;
class TextMesh;

class WorldSceneScript : public Component {
public:
    HT_COMPONENT(WorldSceneScript)
    /// Blocks dragging and tapping of the map while a menu (game mode, settings, credits) is open.
    static bool disableLevelSelect;
    static Handle<WorldSceneScript> instance;

    // --- Designer-set -------------------------------------------------------------------------
    ResourceRef mainMenuAudioMixerSnapshot, normalAudioMixerSnapshot;
    /// Fog, top glow and bottom glow colours of the three worlds (levels 0-12, 13-24, 25-).
    std::vector<Rgba> worldFogColor, topGlowColor, bottomGlowColor;
    /// Colour of the reached icons of each world.
    std::vector<Rgba> worldIconColor;
    /// The tick when the camera passes an icon (on the map's own node).
    Handle<AudioSource> levelScrollSound;
    /// The shared menu click.
    Handle<AudioSource> buttonSound;
    /// The page the "more" button opens in the system's browser.
    std::string moreGamesUrl;

    // --- State ----------------------------------------------------------------------------------
    float nrOfLevels = 0;
    std::vector<Handle<SceneNode>> lvl;
    std::vector<Handle<SpriteRenderer>> lvlStar1, lvlStar2, lvlStar3;
    bool dragDoOnce = false;
    float dragTimer = 0;
    Vec2 dragAmount;
    Vec2 inputPos, prevInputPos;
    float targetXPos = 0;
    Handle<SceneNode> cameraTransform;
    bool doingCheckpointLevelAnim = false;
    float checkpointAnimTimer = 0;
    float saveProgressLevelReached = 0;
    Handle<SceneNode> lvlSelectorIndicator;
    Handle<Image> topGlow, bottomGlow;
    Vec2 initialInputPos;
    bool startedTouchInDragZone = false;
    bool dragWorldDoOnce = false;
    float dragMomentum = 0;
    Handle<Label> gameModeSelectedText;
    Handle<SceneNode> gameModeMenu, gameModeMenuTick1, gameModeMenuTick2;
    Rgba orgSkyColor, orgGroundColor;
    Handle<TextMesh> startLvlTxt;
    bool levelScrollSoundDoOnce = false;
    Handle<SceneNode> topScoreObject;
    Handle<Label> topScoreText;
    /// The level under the camera: the nearest integer to camera x / 5.
    int lvlCheck = 0;
    SyncedInt lvlReached, lvlReachedVidevOdiv;
    std::vector<SyncedInt> lvlRatings, lvlScores;
    SyncedBool finishedGame, finishedGameVidevOdiv;
    SyncedInt lastLvlPlayedSave;
    Handle<CanvasGroup> menuCanvasGroup;
    Handle<SceneNode> blackFadeCanvasNode;
    Handle<Image> blackFade;
    float blackFadeValue = 0;
    bool changeLevelDoOnce = false;
    /// Counter of the hidden unlock; 999 once used.
    int nrOfUnlockAllLevelsCheatTaps = 0;

    // --- Operations (bound to the scene's buttons) -------------------------------------------------
    void ShowGameModeMenu();
    void HideGameModeMenu();
    void ActivateGameModeRegular(bool forceActivate);
    void ActivateGameModeVidevOdiv(bool forceActivate);
    /// The mode text and the start label in the current language (also after a language change).
    void UpdateTextOnLanguageChange();
    /// Builds (onStart) and refreshes the icons from the synchronised store.
    void SetUpLevelBadges(bool onStart);
    void ShowTopScore();
    /// The camera glides back to level 0.
    void ReturnToStart();
    /// The hidden unlock: the tenth call makes every level available in both modes.
    void UnlockAllLevels();
    /// Opens the makers' web page in the system's browser.
    void MoreZumboButton();
    void PlayButtonPressSound();
    void PlayButtonReleaseSound();

    /// Levels 0, 11, 23 and 35 are story levels.
    static bool IsStoryLevel(int level);
    /// The world (0, 1, 2) a level belongs to.
    static int WorldOf(int level);

    void onCreate() override;
    void onStart() override;
    void update() override;
    /// The "more" page must be a plain web address (http or https, no spaces or quotes).
    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;

    static void RegisterOperations();

private:
    void FindNodes();
    void LoadSettings();
    void FitInterface();
    void UpdateLevelStart();
    void UpdateColours();
    void UpdateCamera();
    void UpdateScrollTick();
    void UpdateIconScales();
    void Release(SceneNode& cam);
    void PlayClick(float pitch, float volume);
    SceneNode& CameraNode() const;
    float LastIconX() const { return (nrOfLevels - 1) * 5; }
};

}  // namespace ht
