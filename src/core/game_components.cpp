#include "core/game_components.hpp"

#include "camera/camera_script.hpp"
#include "core/bullet_script.hpp"
#include "core/missile_script.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/enemy_type1_script.hpp"
#include "frontend/cloud_load_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "frontend/world_scene_script.hpp"
#include "hud/achievement_toast.hpp"
#include "hud/hud_weapon_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "level/conveyor_script.hpp"
#include "level/grind_rail_script.hpp"
#include "level/practice_target_script.hpp"
#include "level/roll_table_script.hpp"
#include "level/rope_script.hpp"
#include "level/shuttle_move_script.hpp"
#include "level/skateboard_script.hpp"
#include "level/wobble_script.hpp"
#include "level/zipline_script.hpp"
#include "platform/scene_file.hpp"
#include "player/player_script.hpp"

namespace ht {

void registerGameComponents(ComponentRegistry& registry) {
    registry.add<RootScript>();
    registry.add<PlayerScript>();
    registry.add<TapScript>();
    registry.add<BulletScript>();
    registry.add<MissileScript>();
    registry.add<ShuttleMoveScript>();
    registry.add<PracticeTargetScript>();
    registry.add<EnemyScript>();
    registry.add<EnemyType1Script>();
    registry.add<WobbleScript>();
    registry.add<RopeScript>();
    registry.add<ZiplineScript>();
    registry.add<GrindRailScript>();
    registry.add<ConveyorScript>();
    registry.add<SkateboardScript>();
    registry.add<RollTableScript>();
    registry.add<CameraScript>();
    registry.add<PauseMenuScript>();
    registry.add<MusicHandlerScript>();
    registry.add<CreditsScript>();
    registry.add<Speechbubble>();
    registry.add<TimerIncreaseUIScript>();
    registry.add<HudWeaponScript>();
    registry.add<WorldSceneScript>();
    registry.add<CloudLoadScript>();
    registry.add<AchievementToast>();
    PauseMenuScript::RegisterOperations();
    WorldSceneScript::RegisterOperations();
}

}  // namespace ht
