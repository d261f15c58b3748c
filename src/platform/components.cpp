// The engine's own component types, by the names scene files use.
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics2d.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui.hpp"

namespace ht {

void registerPlatformComponents(ComponentRegistry& registry) {
    // A body may be made of several shapes, and a node may play several sounds.
    registry.add<BoxCollider2D>(ComponentLimit::Many);
    registry.add<CapsuleCollider2D>(ComponentLimit::Many);
    registry.add<CircleCollider2D>(ComponentLimit::Many);
    registry.add<PolygonCollider2D>(ComponentLimit::Many);
    registry.add<BoxCollider>(ComponentLimit::Many);
    registry.add<SphereCollider>(ComponentLimit::Many);
    registry.add<AudioSource>(ComponentLimit::Many);
    registerRenderComponents(registry);
    registerInterfaceComponents(registry);
    registerAnimationComponents(registry);
    registerParticleComponents(registry);
}

const FieldTable& AudioSource::fields() {
    // Built on the first call and shared afterwards. copyFields copies the listed fields, so one
    // left out keeps its default in a copy.
    static const FieldTable table = {
        HT_FIELD(AudioSource, clip),   HT_FIELD(AudioSource, volume),       HT_FIELD(AudioSource, pitch),
        HT_FIELD(AudioSource, loop),   HT_FIELD(AudioSource, playOnCreate), HT_FIELD(AudioSource, music),
    };
    return table;
}

}  // namespace ht
