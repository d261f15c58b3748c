// Every scene of the build loads and plays; every level has its hero, binds what its pieces
// need, and has no solid pieces overlapping by accident.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics2d.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

class ContentCheck : public testing::GameTest {
protected:
    template <class T>
    static void collect(SceneNode& node, std::vector<T*>& out) {
        for (int i = 0; i < node.componentCount(); ++i)
            if (auto* c = dynamic_cast<T*>(node.component(i))) out.push_back(c);
        for (int i = 0; i < node.childCount(); ++i) collect(*node.child(i), out);
    }
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        Scene& scene = engine->activeScene();
        for (int i = 0; i < scene.rootCount(); ++i) collect(*scene.root(i), out);
        return out;
    }
};

// Solid blocks may touch and overlap by a hair where they meet; more than this on both axes
// is two pieces in one place.
constexpr float kAllowedOverlap = 0.05f;

bool unrotated(const SceneNode& node) {
    Quat q = node.rotation();
    return std::fabs(q.x) < 1e-4f && std::fabs(q.y) < 1e-4f && std::fabs(q.z) < 1e-4f;
}

TEST_F(ContentCheck, EveryLevelLoadsWithItsHeroAndEverythingItBinds) {
    ASSERT_EQ(engine->sceneCountInBuild(), 38) << "the world map and 37 levels";
    for (int index = 1; index < engine->sceneCountInBuild(); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index) + ": " + engine->buildScenePath(index));
        size_t logged = engine->log().lines().size();
        ASSERT_NO_THROW(engine->loadSceneNow(index));
        run(120);
        EXPECT_TRUE(engine->pendingContentError().empty()) << engine->pendingContentError();
        for (size_t i = logged; i < engine->log().lines().size(); ++i) {
            const std::string& line = engine->log().lines()[i];
            EXPECT_EQ(line.find("missing"), std::string::npos) << line;
        }
        EXPECT_EQ(all<PlayerScript>().size(), 1u) << "one hero";

        std::vector<BoxCollider2D*> solids;
        for (BoxCollider2D* box : all<BoxCollider2D>())
            if (!box->isTrigger && box->node().layer() == 8 && unrotated(box->node())) solids.push_back(box);
        EXPECT_GE(solids.size(), 2u) << "a floor and a wall at least";
        for (size_t a = 0; a < solids.size(); ++a)
            for (size_t b = a + 1; b < solids.size(); ++b) {
                Collider2D::Bounds p = solids[a]->bounds(), q = solids[b]->bounds();
                float x = std::min(p.max.x, q.max.x) - std::max(p.min.x, q.min.x);
                float y = std::min(p.max.y, q.max.y) - std::max(p.min.y, q.min.y);
                EXPECT_FALSE(x > kAllowedOverlap && y > kAllowedOverlap)
                    << solids[a]->node().path() << " and " << solids[b]->node().path() << " overlap by " << x << " x " << y;
            }
    }
}

// A level's exit is reachable when its recorded solution reaches it (the solution tests replay
// them): every level of the build has one.
TEST_F(ContentCheck, EveryLevelOfTheBuildHasASolution) {
    for (int index = 1; index < engine->sceneCountInBuild(); ++index) {
        const std::string path = engine->buildScenePath(index);
        EXPECT_TRUE(testing::hasSolution(index - 1)) << path << " has no content/solutions/level_NN.txt";
    }
}

}  // namespace
}  // namespace ht
