#pragma once
// The ammunition display (placeholder until the display lands).

#include "platform/component.hpp"

namespace ht {

class HudWeaponScript : public Component {
public:
    HT_COMPONENT(HudWeaponScript)
    static Handle<HudWeaponScript> instance;
    /// Shows the weapon's icon and nrOfBullets bars.
    void doPrepare(int nrOfBullets, int weaponNr);
    void doHide();
    /// Darkens bar bulletNr (the remaining count after a shot).
    void hideBullet(int bulletNr);
};

}  // namespace ht
