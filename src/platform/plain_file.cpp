/*
 * Reads and writes whole files through POSIX descriptors and reports failures as a result plus an
 * errno value. A read checks the kind and size of the opened descriptor before taking any bytes,
 * then checks the size again as it goes. A write loops until the last byte is handed over and
 * counts a failing close as a failed write.
 */
#include "platform/plain_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ht {

FileRead readPlainFile(const std::string& path, std::size_t limit, std::string& text, int& error) {
    text.clear();
    error = 0;
    // Without blocking: opening a pipe waits for a writer otherwise.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st{};
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        result = FileRead::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        result = FileRead::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        result = FileRead::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        // The stated size is refused here, so a file known to be too large costs no reading at
        // all.
        result = FileRead::TooLarge;
    }
    char buffer[65536];
    while (result == FileRead::Ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            result = FileRead::Failed;
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(n) > limit) {
            result = FileRead::TooLarge;  // it grew while we read
        } else {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A caller gets the whole file or an empty string, so a part read before a failure cannot pass
    // for content.
    if (result != FileRead::Ok) text.clear();
    return result;
}

std::string sizeText(std::size_t bytes) {
    // Only exact multiples are shortened: 16777216 gives "16 MiB", 1572864 gives "1536 KiB" and
    // 1000 stays "1000 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool writeWholeFile(const std::string& path, const std::string& bytes, int& error) {
    error = 0;
    // A pipe without a reader fails at once (ENXIO) instead of blocking the exit.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = errno;
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // a pipe's reader may be slow
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it.
            error = n < 0 ? errno : EIO;
            ::close(fd);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace ht
