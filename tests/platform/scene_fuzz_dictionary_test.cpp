// The scene fuzzer's dictionary (fuzz/scene.dict) holds every word of the scene format: the
// keys, every component type and field, every template. Without them the fuzzer rarely
// writes a scene that gets past the first unknown key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/scene_file.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

/// The entries of a libFuzzer dictionary, unquoted (only \" and \\ escapes are used).
std::set<std::string> dictionaryEntries(const std::string& path) {
    std::ifstream in(path);
    std::set<std::string> entries;
    for (std::string line; std::getline(in, line);) {
        size_t open = line.find('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
        std::string entry;
        for (size_t i = open + 1; i + 1 < line.size(); ++i) entry += line[i] == '\\' ? line[++i] : line[i];
        entries.insert(entry);
    }
    return entries;
}

class SceneFuzzDictionaryTest : public testing::GameTest {};

TEST_F(SceneFuzzDictionaryTest, HoldsEveryKeyTypeFieldAndTemplate) {
    std::set<std::string> words = {"\"format\":", "\"name\":", "\"buildIndex\":", "\"renderSettings\":",
                                   "\"nodes\":", "\"node\":", "\"position\":", "\"rotation\":", "\"scale\":",
                                   "\"layer\":", "\"tag\":", "\"active\":", "\"components\":", "\"children\":",
                                   "\"template\":", "\"set\":", "\"type\":", "\"enabled\":"};
    const ComponentRegistry& registry = ComponentRegistry::global();
    for (const std::string& type : registry.typeNames()) {
        words.insert("\"" + type + "\"");
        std::unique_ptr<Component> component = registry.make(type);
        for (const FieldInfo& field : component->fieldTable()) words.insert("\"" + std::string(field.name) + "\":");
    }
    const std::filesystem::path templates = std::filesystem::path(engine->contentDir()) / "templates";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(templates))
        if (entry.path().extension() == ".json")
            words.insert("\"" + std::filesystem::relative(entry.path(), templates).replace_extension().generic_string() + "\"");

    std::set<std::string> entries = dictionaryEntries(std::string(HT_TEST_DIR) + "/../fuzz/scene.dict");
    std::string missing;
    for (const std::string& word : words)
        if (!entries.count(word)) {
            std::string quoted;
            for (char c : word) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
            missing += "\"" + quoted + "\"\n";
        }
    EXPECT_TRUE(missing.empty()) << "add to fuzz/scene.dict:\n" << missing;
}

}  // namespace
}  // namespace ht
