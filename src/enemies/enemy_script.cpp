#include "enemies/enemy_script.hpp"

namespace ht {

const FieldTable& EnemyScript::fields() {
    static const FieldTable table = {HT_FIELD(EnemyScript, engagedWithPlayer), HT_FIELD(EnemyScript, dead)};
    return table;
}

}  // namespace ht
