// Binding a scene's parts: a part that is there is found quietly, without building its log line
// (nodes that appear during play bind without allocating); a missing one is logged by its path.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/scene_bindings.hpp"
#include "platform/ui.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Looks parts up by path, by component and from the scene root against a small overlay tree, once
// where they exist and once where they don't. SetUp builds TutorialOverlay, TextBackground and
// ExtraInformation nested in that order, with a Label on the innermost node. The first test wraps
// the lookups in an allocation count and compares the log's length; the second expects null and
// finds the exact log line through logged().
class SceneBindings : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SceneNode& overlay = engine->createNode("TutorialOverlay");
        overlay.addChild("TextBackground").addChild("ExtraInformation").addComponent<Label>();
    }
    bool logged(const std::string& line) const {
        const auto& lines = engine->log().lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(SceneBindings, APartThatIsThereIsFoundWithoutAllocating) {
    SceneNode* overlay = engine->find("TutorialOverlay");
    const size_t linesBefore = engine->log().lines().size();
    testing::startCountingAllocations();
    SceneNode* note = RequireChild(overlay, "TextBackground/ExtraInformation");
    Label* label = RequireComponent<Label>(note, "inverted aiming note");
    SceneNode* inScene = RequireInScene("TutorialOverlay/TextBackground");
    // Counting stops before the expectations, so nothing they allocate can enter the count.
    const long allocations = testing::stopCountingAllocations();
    EXPECT_NE(label, nullptr);
    EXPECT_NE(inScene, nullptr);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(engine->log().lines().size(), linesBefore) << "nothing logged";
}

TEST_F(SceneBindings, AMissingPartIsLoggedByItsPath) {
    SceneNode* overlay = engine->find("TutorialOverlay");
    EXPECT_EQ(RequireChild(overlay, "TextBackground/Thumb"), nullptr);
    EXPECT_TRUE(logged("Scene is missing TutorialOverlay/TextBackground/Thumb"));
    EXPECT_EQ(RequireChild(nullptr, "Thumb"), nullptr);
    EXPECT_TRUE(logged("Scene is missing Thumb")) << "no parent: the path alone";
    EXPECT_EQ(RequireInScene("Nowhere"), nullptr);
    EXPECT_TRUE(logged("Scene is missing Nowhere"));
    // The overlay's Label sits two levels down, so null here also shows that the lookup does not
    // search descendants.
    EXPECT_EQ(RequireComponent<Label>(overlay, "tutorial tip"), nullptr);
    EXPECT_TRUE(logged("Scene node TutorialOverlay is missing its Label (tutorial tip)"));
}

}  // namespace
}  // namespace ht
