// hangtime: parses the options, picks a backend and runs the frame loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/options.hpp"
#include "app/run.hpp"

// Turns the command line into one run and returns its exit code. Bad options end with 2 before
// anything starts; help wins over an overview file, which wins over the headless or windowed
// choice.
int main(int argc, char** argv) {
    ht::Options options;
    std::string error;
    if (!ht::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "hangtime: %s\n(see hangtime --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ht::helpText().c_str(), stdout);
        return 0;
    }
    if (!options.overviewFile.empty()) return ht::runOverview(options);
    return options.headless ? ht::runHeadless(options) : ht::runWindowed(options);
}
