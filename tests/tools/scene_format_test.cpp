// The compact form of scene files: a line per piece, and never a change of meaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "scene_format.hpp"

namespace {

using Json = nlohmann::ordered_json;

TEST(SceneFormat, PiecesStandOneALineAndLongOnesBreakUp) {
    // The name alone is as long as the line width, so with its key and quotes the node cannot fit
    // whatever the limit is and has to break up; its short neighbours stay on one line.
    std::string longName(static_cast<size_t>(scenes::kLineWidth), 'x');
    std::string text = "{\"format\": 1, \"nodes\": [{\"template\": \"Block\", \"position\": [5.0, -0.5, 0]},"
                       "{\"name\": \"" + longName + "\", \"scale\": [1, 2, 3]}], \"renderSettings\": {\"fog\": true}}";
    // Numbers keep their written kind: 5.0 stays 5.0 and 1 stays 1.
    EXPECT_EQ(scenes::formatSceneText(text),
              "{\n"
              "  \"format\": 1,\n"
              "  \"nodes\": [\n"
              "    {\"template\": \"Block\", \"position\": [5.0, -0.5, 0]},\n"
              "    {\n"
              "      \"name\": \"" + longName + "\",\n"
              "      \"scale\": [1, 2, 3]\n"
              "    }\n"
              "  ],\n"
              "  \"renderSettings\": {\"fog\": true}\n"
              "}\n");
}

TEST(SceneFormat, ChildrenAlwaysListOneNodeALine) {
    std::string out = scenes::formatSceneText("{\"node\": {\"name\": \"A\", \"children\": [{\"name\": \"B\"}, {\"name\": \"C\"}]}}");
    EXPECT_NE(out.find("\n      {\"name\": \"B\"},\n      {\"name\": \"C\"}\n"), std::string::npos) << out;
}

// The text stops after a comma; the error must be a std::runtime_error, which the JSON library's
// own parse error is not.
TEST(SceneFormat, NotJsonIsSaid) { EXPECT_THROW(scenes::formatSceneText("{\"format\": 1,"), std::runtime_error); }

TEST(SceneFormat, EveryContentFileKeepsItsMeaningAndFormatsToItself) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* folder : {"/../content", "/scenes"})
        for (const auto& entry : fs::recursive_directory_iterator(std::string(HT_TEST_DIR) + folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string once = scenes::formatSceneText(text.str());
            // The ordered JSON type compares keys in sequence, so a formatter that sorted them
            // would fail here.
            EXPECT_EQ(Json::parse(once), Json::parse(text.str())) << entry.path() << ": keys, order and values kept";
            // Formatting its own output must change nothing, or repeated runs would keep altering
            // the files.
            EXPECT_EQ(scenes::formatSceneText(once), once) << entry.path();
            ++files;
        }
    // Without a lower bound the test would pass on empty folders, having compared nothing.
    EXPECT_GT(files, 10);
}

}  // namespace
