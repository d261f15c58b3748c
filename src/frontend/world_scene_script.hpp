#pragma once
// The world map. For now: it resets the run and loads the settings when it starts, keeps the
// frame factors (it has no level hub), and a start button loads the first level.

#include "platform/component.hpp"

namespace ht {

class WorldSceneScript : public Component {
public:
    HT_COMPONENT(WorldSceneScript)
    static Handle<WorldSceneScript> instance;
    /// Blocks the map's own input while a menu is open.
    static bool disableLevelSelect;

    /// Build index of the level the start button loads.
    int startLevelBuildIndex = 1;

    /// Starts the background load of the chosen level; it replaces the map once loaded.
    void StartLevel();
    /// Sets up the level badges from the synchronised store (for now: the achievements that
    /// depend on them); again with firstTime false when progress arrives from the cloud.
    void SetUpLevelBadges(bool firstTime);

    void onCreate() override;
    void onStart() override;
    void update() override;

    static void RegisterOperations();

private:
    bool starting_ = false;
};

}  // namespace ht
