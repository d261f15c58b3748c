#pragma once
// One of a fixed set of named level actions, run each frame while its input is on (or always,
// without an input):
//   "ActivateObject"                activates the first reference node;
//   "ActivateObjectIfNotVidevOdiv"  the same, in the regular mode only;
//   "CheckForDeadEnemy"             turns the output on once enemyScript is dead;
//   "CrateCheck"                    once every crate of the scene is broken, places the three
//                                   reference nodes where the last intact crate stood and turns
//                                   the output on;
//   "PlayCrateOnTruck"              plays "CrateLoadedOnTruck" on this node's animator.
// An unknown name does nothing and counts as done.

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ht {

class CrateScript;
class EnemyScript;
class IOScript;
class SceneNode;

class CustomFunctionScript : public Component {
public:
    HT_COMPONENT(CustomFunctionScript)

    /// Gate of the action; none: the action runs every frame.
    Handle<IOScript> inputScript;
    /// Which action (see above).
    std::string functionName;
    /// Scene paths of the nodes the action works on.
    std::vector<std::string> referenceObj;
    /// The enemy "CheckForDeadEnemy" watches.
    Handle<EnemyScript> enemyScript;
    /// Disable this component once its action has completed.
    bool disableOnTrigger = false;

    Handle<IOScript> outputScript;
    /// Every crate of the scene, for "CrateCheck".
    std::vector<Handle<CrateScript>> crates;
    /// The crate found intact most recently by "CrateCheck".
    Handle<SceneNode> lastCrateAlive;

    void onStart() override;
    void update() override;

private:
    /// Runs the named action; true when it has completed.
    bool RunAction();
    bool CrateCheck();
    SceneNode* Reference(size_t index) const;

    std::vector<Handle<SceneNode>> references_;
};

}  // namespace ht
