// ht_format_scenes: rewrites scene and template files into their compact form.
//   ht_format_scenes FILE|FOLDER...          rewrite in place (folders: every .json below)
//   ht_format_scenes --check FILE|FOLDER...  list the files it would change; exit 1 if any
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene_format.hpp"

namespace fs = std::filesystem;

namespace {

// A folder yields its regular files ending in exactly ".json". A file argument is taken whatever
// its extension and even if it does not exist, so that readText's failure reports it later.
std::vector<fs::path> jsonFiles(const std::vector<std::string>& args) {
    std::vector<fs::path> files;
    for (const std::string& arg : args) {
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        } else {
            files.emplace_back(arg);
        }
    }
    // Directory iteration has no set order; sorting keeps the report the same from run to run. A
    // path given twice stays in twice.
    std::sort(files.begin(), files.end());
    return files;
}

bool readText(const fs::path& path, std::string& text) {
    // Binary mode keeps the bytes as they are, so a file with CRLF line ends differs from the
    // formatted text and gets rewritten.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check") check = true;
        else args.push_back(arg);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: ht_format_scenes [--check] FILE|FOLDER...\n");
        return 2;
    }
    // broken outranks unformatted in the exit code: one unreadable file gives 2 even if --check
    // also found files to change.
    int unformatted = 0, broken = 0;
    for (const fs::path& path : jsonFiles(args)) {
        std::string text;
        if (!readText(path, text)) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            ++broken;
            continue;
        }
        std::string formatted;
        try {
            formatted = scenes::formatSceneText(text);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            ++broken;
            continue;
        }
        // An already compact file is never opened for writing, so its modification time stays.
        if (formatted == text) continue;
        ++unformatted;
        if (check) {
            std::printf("%s: not in the compact form (run ht_format_scenes on it)\n", path.c_str());
            continue;
        }
        // Written beside and renamed over, so an interrupted run leaves the file whole.
        fs::path temporary = path;
        temporary += ".formatting";
        {
            // The inner block closes the stream before the rename below.
            std::ofstream out(temporary, std::ios::binary);
            out << formatted;
            // Flushing here brings out a write error, such as a full disk, while it can still stop
            // the rename; the destructor would swallow it.
            if (!out.flush()) {
                std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
                ++broken;
                continue;
            }
        }
        fs::rename(temporary, path);
        std::printf("%s: formatted\n", path.c_str());
    }
    if (broken) return 2;
    return check && unformatted ? 1 : 0;
}
