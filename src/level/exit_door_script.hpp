#pragma once
// The level's exit. As the hero comes within 5 units (not from below) the next scene starts
// loading; within 1 unit the level ends: the level-complete step in the regular mode, straight
// on to the next level in the clock mode (or when the screen is skipped). The last level's door
// also records the finished game and asks for the credits. The hero is then drawn into the
// doorway, unless the door ends the level on a signal.

#include "platform/component.hpp"
#include "platform/storage.hpp"

namespace ht {

class IOScript;

class ExitDoorScript : public Component {
public:
    HT_COMPONENT(ExitDoorScript)
    /// When set, the level also ends when this signal turns on, and the hero is not pulled in.
    Handle<IOScript> changeLevelOnInput;
    /// Go straight on without the level-complete step.
    bool skipLevelCompleteScreen = false;
    /// The background load of the next scene has started.
    bool startLevelLoading = false;
    /// The level has ended.
    bool changeLevel = false;
    /// Distance from the hero to the doorway this frame (world units).
    float playerDist = 0;

    SyncedBool finishedGame, finishedGameVidevOdiv;

    void onStart() override;
    void update() override;

private:
    void EndLevel();
};

}  // namespace ht
