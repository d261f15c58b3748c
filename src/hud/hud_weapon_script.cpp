#include "hud/hud_weapon_script.hpp"

namespace ht {

Handle<HudWeaponScript> HudWeaponScript::instance;

const FieldTable& HudWeaponScript::fields() {
    static const FieldTable table;
    return table;
}

void HudWeaponScript::doPrepare(int, int) {}
void HudWeaponScript::doHide() {}
void HudWeaponScript::hideBullet(int) {}

}  // namespace ht
