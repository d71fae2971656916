// Why a file cannot be used: the DOS error texts and the one-line diagnosis of a path.
#pragma once
#include <string>
#include <string_view>

namespace install {

// The text of a DOS error code (0 the empty text; codes above 31 have none of their own).
std::string dos_error_text(int code);
// The diagnosis of a DOS path: an invalid drive, a full disk, or the file's attributes (or
// why they cannot be read). err: the errno of the failure being reported, or 0; it is the
// reason given when no file stands at the path.
std::string describe_file_problem(std::string path, int err = 0);
// The diagnosis of a path that is longer than it may be.
std::string too_long_text();
// The report's second line for a system error: its number and text.
std::string errno_text(int err);

}  // namespace install
