#pragma once
// Files named from outside (a scene, a recorded input, a save file, a report or picture to
// write): read only when they are plain files of a bounded size, so a pipe or a device in their
// place never blocks the game or pours out bytes without end, and written without waiting for a
// reader that may never come.

#include <cstddef>
#include <string>

namespace ht {

enum class FileRead {
    Ok,
    Missing,     // nothing of that name
    Folder,      // a folder stands there
    NotRegular,  // a pipe, a device or a socket
    TooLarge,    // more than the limit
    Failed,      // could not be opened or read (error says why)
};

/// Reads the whole file at path into text if it is a plain file of at most limit bytes;
/// error is the errno value for Missing and Failed.
FileRead readPlainFile(const std::string& path, std::size_t limit, std::string& text, int& error);

/// A size limit as people read it ("16 MiB").
std::string sizeText(std::size_t bytes);

/// Writes bytes to path (created or emptied), whatever it is, without waiting for a pipe's
/// reader; false with error set (an errno value) when any of it did not reach the file.
bool writeWholeFile(const std::string& path, const std::string& bytes, int& error);

}  // namespace ht
