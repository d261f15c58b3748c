// Fuzzes the scene loader: any bytes as a scene file must be built or refused with a
// ContentError, never crash. One engine serves every input and the bytes are built straight
// from memory, so only what a scene file drives runs per input (parsing, templates, fields,
// references, each component's checks): many times faster than starting an engine for each.
// ht_fuzz_scene_run also starts the built scenes and plays them. Build with -DHT_FUZZ=ON and
// clang (see fuzz/README.md).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"
#include "scene_words.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ht::fuzzing::addSceneWordsToDictionary(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ht::Engine* engine = new ht::Engine();  // lives as long as the fuzzer
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        std::unique_ptr<ht::Scene> scene = engine->sceneFiles().buildSceneFromText(text, "fuzzed.json", -1);  // never started
    } catch (const ht::ContentError&) {
    }
    return 0;
}
