#include "enemies/motorcycle_level_move_script.hpp"

namespace ht {

float MotorcycleLevelMoveScript::moveSpeed = 0;

}  // namespace ht
