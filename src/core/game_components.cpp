/*
 * Fills a component registry with the game's script types, so that scene files can create them by
 * name, and then lets five of the screens add their own operations. Control is one straight pass:
 * the caller hands in the registry, each type is added through a template call that passes no
 * name, and a few types carry an explicit limit on how often they may occur. No component is
 * created here; the types are only made known, so the registry has to be filled before a scene
 * that uses them is loaded. A new component type needs its header and its add line.
 */
#include "core/game_components.hpp"

#include "camera/background_camera_script.hpp"
#include "camera/camera_script.hpp"
#include "camera/camera_zone_script.hpp"
#include "camera/cutscene_camera_script.hpp"
#include "camera/world_settings_script.hpp"
#include "core/bullet_script.hpp"
#include "core/missile_script.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/enemy_motorcycle_script.hpp"
#include "enemies/enemy_type1_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "enemies/motorcycle_wave_script.hpp"
#include "enemies/spawn_door_script.hpp"
#include "enemies/truck_boss_script.hpp"
#include "frontend/cloud_load_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/localised_text_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "frontend/right_to_left_mirror_script.hpp"
#include "frontend/settings_script.hpp"
#include "frontend/trigger_click_on_escape_script.hpp"
#include "frontend/world_scene_script.hpp"
#include "hud/achievement_toast.hpp"
#include "hud/canvas_helper.hpp"
#include "hud/dnum_script.hpp"
#include "hud/health_ui_script.hpp"
#include "hud/hud_weapon_script.hpp"
#include "hud/level_complete_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "hud/generic_zumbo_lvl_intro_handler_script.hpp"
#include "hud/jump_tutorial_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "hud/speech_stopper_script.hpp"
#include "hud/speech_trigger_handler_script.hpp"
#include "hud/speech_trigger_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/tutorial_thumb_script.hpp"
#include "hud/voice_controller.hpp"
#include "hud/zumbo_script.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "hud/split_time_script.hpp"
#include "hud/timer_script.hpp"
#include "level/arena_cleared_script.hpp"
#include "level/button_script.hpp"
#include "level/canister_script.hpp"
#include "level/countdown_digits_script.hpp"
#include "level/countdown_timer_script.hpp"
#include "level/crate_script.hpp"
#include "level/custom_function_script.hpp"
#include "level/door_script.hpp"
#include "level/exit_door_script.hpp"
#include "level/force_jump_script.hpp"
#include "level/hide_on_play_script.hpp"
#include "level/io_door_script.hpp"
#include "level/io_logic_script.hpp"
#include "level/io_script.hpp"
#include "level/player_follow_script.hpp"
#include "level/tall_canister_dispencer_script.hpp"
#include "level/tall_canister_script.hpp"
#include "level/trigger_zone_script.hpp"
#include "level/conveyor_script.hpp"
#include "level/grind_rail_script.hpp"
#include "level/practice_target_script.hpp"
#include "level/roll_table_script.hpp"
#include "level/rope_script.hpp"
#include "level/shuttle_move_script.hpp"
#include "level/skateboard_script.hpp"
#include "level/wobble_script.hpp"
#include "level/zipline_script.hpp"
#include "level/barbed_wire_script.hpp"
#include "level/breakable_wall_script.hpp"
#include "level/breakable_window_script.hpp"
#include "level/bullet_bounce_sign_script.hpp"
#include "level/fryingpan_script.hpp"
#include "level/movement_audio_script.hpp"
#include "level/pickup_script.hpp"
#include "level/push_object_script.hpp"
#include "level/weighted_platform_door_script.hpp"
#include "level/weighted_platform_script.hpp"
#include "platform/scene_file.hpp"
#include "player/ghost_run_script.hpp"
#include "player/player_script.hpp"

namespace ht {

// The registry is borrowed for the length of the call and no reference to it is kept here. A type
// left out has no entry to be found by, even when its header is included above.
void registerGameComponents(ComponentRegistry& registry) {
    // Each component drives its node alone; the hub, the hero and the camera script are
    // reached through their one instance, so a scene holds one of each.
    registry.add<RootScript>(ComponentLimit::OnePerScene);
    // Gameplay code such as the hub's clock and death sequence reads the hero through
    // playerScriptInstance, a single slot that cannot stand for two heroes.
    registry.add<PlayerScript>(ComponentLimit::OnePerScene);
    // The hub adds this one itself at level start in the timer mode, after checking that it does
    // not carry one already; the check goes with the limit set here.
    registry.add<GhostRunScript>(ComponentLimit::OnePerScene);
    registry.add<TapScript>();
    // The hub fills its pool with 20 instances of the Bullet prefab at level start, so this type
    // cannot be held to one per scene.
    registry.add<BulletScript>();
    // The same holds here, with 8 pooled missiles.
    registry.add<MissileScript>();
    registry.add<ShuttleMoveScript>();
    registry.add<PracticeTargetScript>();
    // Several may fight at once: the hub keeps one handle for an engaged enemy on the left and one
    // for the right, and slows time while the engaged count is at least 1.
    registry.add<EnemyScript>();
    registry.add<EnemyType1Script>();
    // Spawn doors, the riding stages and the truck.
    registry.add<SpawnDoorScript>();
    registry.add<MotorcycleLevelMoveScript>();
    registry.add<MotorcycleWaveScript>();
    registry.add<EnemyMotorcycleScript>();
    registry.add<TruckBossScript>();
    registry.add<WobbleScript>();
    registry.add<RopeScript>();
    registry.add<ZiplineScript>();
    registry.add<GrindRailScript>();
    registry.add<ConveyorScript>();
    registry.add<SkateboardScript>();
    registry.add<RollTableScript>();
    registry.add<CameraScript>(ComponentLimit::OnePerScene);
    registry.add<PauseMenuScript>();
    // The handler may outlive a level: the hub instantiates the MusicHandler prefab only when no
    // instance exists, and otherwise goes on using the one that plays.
    registry.add<MusicHandlerScript>();
    registry.add<CreditsScript>();
    registry.add<Speechbubble>();
    registry.add<TimerIncreaseUIScript>();
    registry.add<HudWeaponScript>();
    registry.add<WorldSceneScript>();
    registry.add<CloudLoadScript>();
    registry.add<AchievementToast>();
    registry.add<CameraZoneScript>();
    registry.add<CutsceneCameraScript>();
    registry.add<BackgroundCameraScript>();
    // Applies the theme in onCreate, which has to come before the hub's onStart captures the
    // light, fog and ambient colours as the values to restore.
    registry.add<WorldSettingsScript>();
    registry.add<dNumScript>();
    registry.add<TimerScript>();
    registry.add<SplitTimeScript>();
    registry.add<HealthUIScript>();
    registry.add<CanvasHelper>();
    registry.add<LevelCompleteScript>();
    registry.add<ArenaClearedScript>();
    // The signal network and the props.
    registry.add<ButtonScript>();
    registry.add<CanisterScript>();
    registry.add<CountdownTimerScript>();
    registry.add<CountdownDigitsScript>();
    registry.add<CrateScript>();
    registry.add<CustomFunctionScript>();
    registry.add<DoorScript>();
    registry.add<ExitDoorScript>();
    registry.add<ForceJumpScript>();
    registry.add<HideOnPlayScript>();
    registry.add<IODoorScript>();
    registry.add<IOLogicScript>();
    registry.add<IOScript>();
    registry.add<PlayerFollowScript>();
    registry.add<TallCanisterDispencerScript>();
    registry.add<TallCanisterScript>();
    registry.add<TriggerZoneScript>();
    registry.add<SettingsScript>();
    registry.add<LocalisedTextScript>();
    registry.add<RightToLeftMirrorScript>();
    registry.add<TriggerClickOnEscapeScript>();
    // Speech, the companion and the tutorial.
    registry.add<VoiceController>();
    registry.add<SpeechTriggerScript>(ComponentLimit::Many);  // a node may start several speeches
    registry.add<SpeechTriggerHandlerScript>();
    registry.add<SpeechStopperScript>();
    registry.add<ZumboScript>();
    registry.add<ReactionZumboScript>();
    registry.add<GenericZumboLvlIntroHandlerScript>();
    // The hub searches each root of the scene for this type at level start and has it lay out its
    // tips while still hidden.
    registry.add<JumpTutorialScript>();
    registry.add<TutorialThumbScript>();
    // Breakables, hazards, ricochet surfaces, platforms, pushers and pickups.
    registry.add<BarbedWireScript>();
    registry.add<BreakableWallScript>();
    registry.add<BreakableWindowScript>();
    registry.add<BulletBounceSignScript>();
    registry.add<FryingpanScript>();
    registry.add<MovementAudioScript>();
    registry.add<PickupScript>();
    registry.add<PushObjectScript>();
    registry.add<WeightedPlatformDoorScript>();
    registry.add<WeightedPlatformScript>();
    // These calls take neither the registry nor an instance, so they do not depend on a component
    // having been created. A further class that offers button operations needs its own call here.
    PauseMenuScript::RegisterOperations();
    WorldSceneScript::RegisterOperations();
    LevelCompleteScript::RegisterOperations();
    SettingsScript::RegisterOperations();
    CreditsScript::RegisterOperations();
}

}  // namespace ht
