// A whole file read into memory.
#pragma once
#include <string>

namespace orba_check {

// The bytes of a regular file; false (errno set) when it cannot be opened or read, or is no
// regular file (a directory: EISDIR; a FIFO or a device is never waited for: EINVAL).
bool read_whole(const std::string& path, std::string& out);

}  // namespace orba_check
