#pragma once
// The ammunition display: the icon of the weapon in hand and one small bar per round left, in two
// rows filling the holder's width; a spent round's bar turns black.

#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ht {

class HudWeaponScript : public Component {
public:
    HT_COMPONENT(HudWeaponScript)
    /// Bars in the holder: enough for the largest magazine.
    static constexpr int kBarCount = 80;

    /// The level's ammunition display (empty in a scene without the HUD: test before use).
    static Handle<HudWeaponScript> instance;

    /// Icon sprite of weapon n at index n − 1 (designer-set).
    std::vector<std::string> weaponIcons;
    /// The bars, and their images.
    std::vector<Handle<RectTransform>> b;
    std::vector<Handle<Image>> bImg;
    /// Width the bars share, in pixels: the holder's width − 10.
    float hudAmmoHolderWidth = 0;
    Handle<Image> iconImage;

    /// Shows the display for weapon weaponNr (1..5) with nrOfBullets white bars: bar i at
    /// (d × floor(i / 2), −35 for even i, 0 for odd i), d wide less a 5-pixel gap. Called by the
    /// hero when he takes up a special weapon (ChangeWeapon).
    void doPrepare(int nrOfBullets, int weaponNr);
    /// Hides the display (the pistols need none).
    void doHide();
    /// Darkens bar bulletNr; the hero calls it with the rounds left after each shot.
    void hideBullet(int bulletNr);

    void onCreate() override;
};

}  // namespace ht
