// Fuzzes a scene's start and first frames: any bytes as a scene file must load and run three
// frames or be refused with a ContentError, never crash. Each input gets an engine of its own,
// so every run starts alike (ht_fuzz_scene fuzzes the building alone, much faster). Build with
// -DHT_FUZZ=ON and clang (see fuzz/README.md).
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/scene_file.hpp"
#include "scene_words.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ht::fuzzing::addSceneWordsToDictionary(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/ht_scene_run_fuzz_" + std::to_string(getpid()) + ".json";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ht::RootScript::ResetClassFields();
    ht::Engine engine;
    try {
        engine.loadSceneFileNow(path);
        for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    } catch (const ht::ContentError&) {
    }
    return 0;
}
