#pragma once
// Files that are read whole or as a stream, such as pictures, settings and resources. Each is
// opened only when it is a regular file: a FIFO in its place would hold the reader until something
// wrote to it, and a device or a link to one could feed it without end. One thread at a time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "foundation/Paths.h"

namespace Kelpin {

class RegularFile {
public:
    /// Opens `path` for reading. `name` is how messages show the file, such as "in.png" or "the
    /// picture \"in.png\"", and `wanted` what it should be, such as "a PNG file". Throws
    /// std::runtime_error "Cannot read NAME: REASON" when it cannot be opened, and "NAME is a FIFO,
    /// not WANTED" (a folder, a character device, ...) when it is no regular file; without waiting
    /// for a writer or reading a byte.
    RegularFile(const ioPath& path, std::string name, std::string_view wanted);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    std::FILE* Stream() const { return stream_; }
    const std::string& Name() const { return name_; }
    /// The size when it was opened.
    uint64_t Size() const { return size_; }

    /// The rest of the file. Throws std::runtime_error "NAME holds N bytes; WANTED may hold at most
    /// M" without reading when it is larger, and "Cannot read NAME" when the reading fails.
    std::string ReadAll(std::size_t maxBytes);

private:
    std::string name_;
    std::string wanted_;
    std::FILE* stream_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace Kelpin
