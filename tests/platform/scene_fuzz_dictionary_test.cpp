// The words of the scene format, which the scene fuzzers add to their dictionary: every key,
// every component type and field and every template, so that a new one needs no list kept by
// hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

class SceneFormatWordsTest : public testing::GameTest {};

TEST_F(SceneFormatWordsTest, HoldEveryKeyTypeFieldAndTemplate) {
    std::vector<std::string> words = engine->sceneFiles().formatWords();
    auto has = [&](const std::string& word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    for (const char* word : {"\"nodes\":", "\"children\":", "\"set\":", "\"fogColor\":", "\"CameraScript\"",
                             "\"BoxCollider2D\"", "\"fieldOfView\":", "\"levelTimer\":", "\"Hub\"", "\"UI/EnemyHighlighter\""})
        EXPECT_TRUE(has(word)) << word;
    for (const std::string& type : ComponentRegistry::global().typeNames()) EXPECT_TRUE(has("\"" + type + "\"")) << type;
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()) && std::adjacent_find(words.begin(), words.end()) == words.end())
        << "each once";
}

}  // namespace
}  // namespace ht
