#include "platform/content_location.hpp"

#include <filesystem>
#include <system_error>

#ifndef HT_CONTENT_DIR
#define HT_CONTENT_DIR "content"
#endif

namespace ht {

std::string installedContentDir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) return {};
    // Installed as <prefix>/bin/hangtime beside <prefix>/share/hangtime/content. A build list
    // marks the folder as the game's, so a stray folder of that name is not taken for it.
    const fs::path content = executable.parent_path().parent_path() / "share" / "hangtime" / "content";
    if (!fs::is_regular_file(content / "build.json", error)) return {};
    return content.string();
}

std::string defaultContentDir() {
    static const std::string dir = [] {
        std::string installed = installedContentDir();
        return installed.empty() ? std::string(HT_CONTENT_DIR) : installed;
    }();
    return dir;
}

}  // namespace ht
