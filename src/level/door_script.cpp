/*
 * Watches the hero's position until he stands close on one side, then latches that side in openDir
 * and stops looking for him. The same update plays the sound and switches the collider off once,
 * and from then on turns the leaf a little each frame.
 */
#include "level/door_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/audio.hpp"
#include "platform/physics2d.hpp"

namespace ht {

const FieldTable& DoorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(DoorScript, openDir),
        HT_FIELD(DoorScript, openDoOnce),
    };
    return table;
}

void DoorScript::onStart() {
    SceneNode& self = node();
    openSound = componentOf<AudioSource>(RequireChild(&self, "OpenSound"));
    graphic = RequireChild(&self, "Graphic");
    theBoxCollider = RequireComponent<BoxCollider2D>(&self, "the door's collider");
}

void DoorScript::update() {
    if (openDir == 0) {
        SceneNode* hero = RootScript::thePlayer.get();
        if (!hero) return;
        Vec3 h = hero->position(), d = node().position();
        // He must be above the door's own height by less than 2 units. Standing exactly at d.x
        // picks no side, so the test simply repeats next frame.
        if (h.y > d.y && h.y < d.y + 2) {
            if (h.x > d.x - 1.1f && h.x < d.x) openDir = 1;
            else if (h.x > d.x && h.x < d.x + 1.1f) openDir = -1;
        }
        if (openDir == 0) return;
    }
    if (!openDoOnce) {
        Random& random = Engine::current().random();
        if (AudioSource* sound = openSound.get()) {
            sound->pitch = random.range(0.7f, 1.1f);
            sound->volume = random.range(0.2f, 0.3f);
            sound->play();
        }
        if (BoxCollider2D* collider = theBoxCollider.get()) collider->setEnabled(false);
        openDoOnce = true;
    }
    // The leaf swings away from the side the hero came from.
    if (SceneNode* leaf = graphic.get()) {
        // Side 1 gives -90 - 90 = -180 degrees about z and side -1 gives 90 - 90 = 0, so the two
        // end poses lie half a turn apart.
        Quat open = Quat::euler(-90, 0, -90.0f * static_cast<float>(openDir) - 90);
        leaf->setLocalRotation(Dampen::Damp(open, leaf->localRotation(), 0.2f));
    }
}

}  // namespace ht
