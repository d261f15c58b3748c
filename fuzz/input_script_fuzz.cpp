// Fuzzes the recorded-input reader: any text is read or refused, never a crash.
#include <cstdint>
#include <string>

#include "platform/headless/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ht::InputScript script;
    std::string error;
    if (script.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
        ht::Input input;
        for (long frame = 1; frame <= 8; ++frame) script.apply(frame, 1280, 720, input);
    }
    return 0;
}
