#pragma once
// The game's component types, by the names scene files use.

namespace ht {

class ComponentRegistry;

/// Registers every game component type and the operations buttons can be bound to.
void registerGameComponents(ComponentRegistry& registry);

}  // namespace ht
