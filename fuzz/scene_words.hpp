#pragma once
// The scene fuzzers' dictionary: fuzz/scene.dict (the format's words and values, written by
// hand) and, added when the fuzzer starts, every component type, field and template the build
// knows, so that no list needs keeping up as the game grows. Call from LLVMFuzzerInitialize:
// the -dict= option (added if missing) is pointed at a file holding both.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_components.hpp"
#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht::fuzzing {

inline void addSceneWordsToDictionary(int* argc, char*** argv) {
    registerGameComponents(ComponentRegistry::global());
    std::string given;
    int dictArg = -1;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-dict=", 6) == 0) dictArg = i;
    std::string text;
    if (dictArg >= 0) {
        std::ifstream in((*argv)[dictArg] + 6);
        std::stringstream read;
        read << in.rdbuf();
        text = read.str() + "\n";
    }
    Engine engine;
    for (const std::string& word : engine.sceneFiles().formatWords()) {
        std::string quoted = "\"";
        for (char c : word) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        text += quoted + "\"\n";
    }
    static const std::string path = "/tmp/ht_scene_fuzz_" + std::to_string(getpid()) + ".dict";
    std::ofstream(path) << text;
    static const std::string option = "-dict=" + path;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    if (dictArg >= 0) args[dictArg] = const_cast<char*>(option.c_str());
    else args.push_back(const_cast<char*>(option.c_str()));
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

}  // namespace ht::fuzzing
