/*
 * Runs one level action, chosen by name, in each frame that its input allows. onStart turns the
 * scene paths into handles and, for the crate action, gathers the crates; update then asks
 * RunAction whether the action is done. Without disableOnTrigger a finished action runs again
 * every frame while the input is on.
 */
#include "level/custom_function_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "enemies/enemy_script.hpp"
#include "level/crate_script.hpp"
#include "level/io_script.hpp"
#include "platform/animation.hpp"

namespace ht {

const FieldTable& CustomFunctionScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CustomFunctionScript, inputScript),
        HT_FIELD(CustomFunctionScript, functionName),
        HT_FIELD(CustomFunctionScript, referenceObj),
        HT_FIELD(CustomFunctionScript, enemyScript),
        HT_FIELD(CustomFunctionScript, disableOnTrigger),
        HT_FIELD(CustomFunctionScript, lastCrateAlive),
    };
    return table;
}

void CustomFunctionScript::onStart() {
    Engine& engine = Engine::current();
    outputScript = node().getComponent<IOScript>();
    references_.clear();
    // Handles are stored in the order of the paths, so Reference(0) belongs to the first path.
    for (const std::string& path : referenceObj) references_.emplace_back(RequireNode(engine.find(path), path));
    // The list is made once, so crates added to the scene later are not checked.
    if (functionName == "CrateCheck") {
        crates.clear();
        Scene& scene = engine.activeScene();
        std::vector<CrateScript*> found;
        for (int i = 0; i < scene.rootCount(); ++i) scene.root(i)->getComponentsInChildren<CrateScript>(found);
        for (CrateScript* crate : found) crates.emplace_back(crate);
    }
}

void CustomFunctionScript::update() {
    if (inputScript && !inputScript->activated) return;
    // An action still waiting for its condition returns false and keeps the component enabled.
    if (RunAction() && disableOnTrigger) setEnabled(false);
}

SceneNode* CustomFunctionScript::Reference(size_t index) const {
    // An index past the list gives null, and the actions skip that node.
    return index < references_.size() ? references_[index].get() : nullptr;
}

bool CustomFunctionScript::RunAction() {
    if (functionName == "ActivateObject" || functionName == "ActivateObjectIfNotVidevOdiv") {
        // When not allowed, the action still counts as done, so disableOnTrigger switches the
        // component off with nothing activated.
        bool allowed = functionName == "ActivateObject" || RootScript::useHealthPoints;
        if (SceneNode* target = Reference(0); target && allowed) target->setActive(true);
        return true;
    }
    if (functionName == "CheckForDeadEnemy") {
        EnemyScript* enemy = enemyScript.get();
        // An empty enemy handle counts as not dead and leaves the output alone.
        if (!enemy || !enemy->dead) return false;
        SetSignal(outputScript, true);
        return true;
    }
    if (functionName == "CrateCheck") return CrateCheck();
    if (functionName == "PlayCrateOnTruck") {
        if (Animator* animator = node().getComponent<Animator>()) animator->play("CrateLoadedOnTruck");
        return true;
    }
    return true;
}

bool CustomFunctionScript::CrateCheck() {
    for (const Handle<CrateScript>& entry : crates) {
        CrateScript* crate = entry.get();
        if (crate && !crate->dead) {
            // Overwritten on each call with the first intact crate in the list, so it ends on the
            // last one standing. A broken crate's node is deactivated rather than destroyed by
            // CrateScript, so its position can still be read.
            lastCrateAlive = &crate->node();
            return false;
        }
    }
    // Every crate is broken (or gone). If none was ever seen intact, the first crate of the
    // scene stands in for the last one; with no crate at all the nodes stay where they are.
    SceneNode* last = lastCrateAlive.get();
    if (!last)
        for (const Handle<CrateScript>& entry : crates)
            if (CrateScript* crate = entry.get()) {
                last = &crate->node();
                break;
            }
    if (last) {
        const Vec3 at = last->position();
        // A crate at (10, 0, 0) puts the three nodes at (8, 1, -2), (10, 1, -2) and (9, 1, -16).
        const Vec3 offsets[] = {{-2, 1, -2}, {0, 1, -2}, {-1, 1, -16}};
        for (size_t i = 0; i < 3; ++i)
            if (SceneNode* target = Reference(i)) target->setPosition(at + offsets[i]);
    }
    // Also reached when the list is empty, so a scene without crates turns the output on at the
    // first check.
    SetSignal(outputScript, true);
    return true;
}

}  // namespace ht
