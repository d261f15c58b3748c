/*
 * Switches its own node off on creation if RootScript::restartedLevelWhenDead is set, and
 * otherwise leaves it alone.
 */
#include "hud/generic_zumbo_lvl_intro_handler_script.hpp"

#include "core/root_script.hpp"

namespace ht {

const FieldTable& GenericZumboLvlIntroHandlerScript::fields() {
    static const FieldTable table = {};
    return table;
}

void GenericZumboLvlIntroHandlerScript::onCreate() {
    if (RootScript::restartedLevelWhenDead) node().setActive(false);
}

}  // namespace ht
