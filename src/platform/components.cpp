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

// A new engine component type must be added here or in one of the functions called below. copyTree
// makes components by type name from the global registry and throws ContentError when the registry
// returns none.
void registerPlatformComponents(ComponentRegistry& registry) {
    registry.add<BoxCollider2D>();
    registry.add<CapsuleCollider2D>();
    registry.add<CircleCollider2D>();
    registry.add<PolygonCollider2D>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<AudioSource>();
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
