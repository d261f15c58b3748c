/*
 * Shows the weapon icon and a pool of ammunition bars that is created once and reused. onCreate
 * binds the nodes, clones the bars and hides the display. doPrepare then lays out as many bars as
 * there are rounds and shows it, hideBullet blackens single bars, and doHide switches the whole
 * node off.
 */
#include "hud/hud_weapon_script.hpp"

#include <algorithm>
#include <cmath>

#include "core/scene_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/text_room.hpp"

namespace ht {

Handle<HudWeaponScript> HudWeaponScript::instance;

const FieldTable& HudWeaponScript::fields() {
    static const FieldTable table = {
        HT_FIELD(HudWeaponScript, weaponIcons),
        HT_FIELD(HudWeaponScript, hudAmmoHolderWidth),
    };
    return table;
}

void HudWeaponScript::onCreate() {
    instance = this;
    // Bound on creation, so the hero may equip a weapon before anything's first frame.
    iconImage = RequireComponent<Image>(RequireChild(&node(), "Icon"), "weapon icon");
    if (Image* icon = iconImage.get()) reserveForLongest(icon->sprite, weaponIcons);
    SceneNode* holder = RequireChild(&node(), "Icon/Ammo");
    SceneNode* firstBar = holder ? RequireChild(holder, "Bullet") : nullptr;
    if (RectTransform* holderRect = holder ? holder->getComponent<RectTransform>() : nullptr)
        hudAmmoHolderWidth = holderRect->size().x - 10;
    b.clear();
    bImg.clear();
    if (firstBar) {
        b.reserve(kBarCount);
        bImg.reserve(kBarCount);
        for (int i = 0; i < kBarCount; ++i) {
            // The scene's own bar serves as bar 0 and as the template for the other 79, which
            // become children of the same holder.
            SceneNode& bar = i == 0 ? *firstBar : Engine::current().instantiate(*firstBar, holder);
            b.emplace_back(RequireComponent<RectTransform>(&bar, "ammunition bar"));
            bImg.emplace_back(RequireComponent<Image>(&bar, "ammunition bar"));
        }
    }
    // Hidden last, once everything is bound, and it stays so until doPrepare is called.
    doHide();
}

void HudWeaponScript::doPrepare(int nrOfBullets, int weaponNr) {
    // Weapon numbers start at 1. A number without an icon in the list leaves the previous sprite
    // in place.
    if (Image* icon = iconImage.get(); icon && weaponNr >= 1 && weaponNr <= static_cast<int>(weaponIcons.size()))
        icon->sprite = weaponIcons[static_cast<size_t>(weaponNr - 1)];

    // Rounds beyond the pool get no bar, and a negative count shows none.
    int shown = std::clamp(nrOfBullets, 0, static_cast<int>(b.size()));
    // Two rows share the width; an odd count's extra bar still fits.
    int columns = (shown + 1) / 2;
    // With 5 rounds and a width of 240 there are 3 columns of 80: bars 0, 2 and 4 stand at x 0, 80
    // and 160 in the row at -35, bars 1 and 3 at x 0 and 80 in the row at 0, each 75 wide.
    float d = columns > 0 ? hudAmmoHolderWidth / static_cast<float>(columns) : 0;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        RectTransform* bar = b[static_cast<size_t>(i)].get();
        if (!bar) continue;
        if (i >= shown) {
            bar->node().setActive(false);
            continue;
        }
        bar->anchoredPosition = {d * static_cast<float>(i / 2), i % 2 == 0 ? -35.0f : 0.0f};
        bar->setSizeWithCurrentAnchors(RectAxis::Horizontal, std::max(0.0f, d - 5));
        // Bars blackened by hideBullet keep that colour, so a reused bar has to be whitened again.
        if (Image* image = bImg[static_cast<size_t>(i)].get()) image->color = Rgba::white();
        bar->node().setActive(true);
    }
    node().setActive(true);
}

void HudWeaponScript::doHide() { node().setActive(false); }

// Bars count from 0, so the rounds left after a shot are the index of the bar just spent: going
// from 5 to 4 darkens bar 4, the last one. An index outside the pool is ignored.
void HudWeaponScript::hideBullet(int bulletNr) {
    if (bulletNr < 0 || bulletNr >= static_cast<int>(bImg.size())) return;
    if (Image* image = bImg[static_cast<size_t>(bulletNr)].get()) image->color = Rgba::black();
}

}  // namespace ht
