/*
 * Hands a successful cloud load on to the world map, if there is one, so that it sets up its
 * badges again. Creation registers one listener with the cloud store, and destruction takes it
 * off.
 */
#include "frontend/cloud_load_script.hpp"

#include "frontend/world_scene_script.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"

namespace ht {

Handle<CloudLoadScript> CloudLoadScript::initializationCheck;

const FieldTable& CloudLoadScript::fields() {
    static const FieldTable table = {};
    return table;
}

void CloudLoadScript::onCreate() {
    Engine& engine = Engine::current();
    if (initializationCheck && initializationCheck.get() != this) {
        engine.destroy(node());
        return;
    }
    initializationCheck = this;
    // The listener holds a handle, not a bare pointer, and does nothing when the component is
    // gone.
    Handle<CloudLoadScript> self(this);
    listenerId_ = engine.cloudStore().addLoadListener([self](bool success) {
        if (CloudLoadScript* script = self.get()) script->OnCloudLoadComplete(success);
    });
}

void CloudLoadScript::onDestroy() {
    // An id of 0 means nothing was registered, as in a duplicate that returned early.
    if (listenerId_ != 0 && Engine::exists()) Engine::current().cloudStore().removeLoadListener(listenerId_);
    listenerId_ = 0;
}

void CloudLoadScript::OnCloudLoadComplete(bool success) {
    // A failed load leaves this computer's values in force: nothing new to show.
    if (!success) return;
    if (WorldSceneScript* map = WorldSceneScript::instance.get()) map->SetUpLevelBadges(false);
}

}  // namespace ht
