// Host files opened the safe way. The programs run as root in directories that others can
// write to: a file they create is a new file of their own, never opened through a link; a
// file they read is a regular file, opened without waiting on a FIFO or a device; a lock
// counts only while the name still stands for the file locked.
#pragma once
#include <sys/types.h>

#include <string>

namespace orba {

// Creates a new file for reading and writing: never an existing file, never through a
// symbolic link. -1 with errno (EEXIST when something stands at the name) when it cannot.
int create_new_file(const std::string& host_path, mode_t mode = 0666);
// The same for a name inside a held directory (held_dirs.h).
int create_new_file_at(int dirfd, const std::string& name, mode_t mode = 0666);

// What stands at a name: nothing, a regular file, a directory, or another kind (a FIFO, a
// device, a socket).
enum class FileKind { None, Regular, Directory, Other };

// Opens a regular file for reading without blocking on a FIFO or a device: the descriptor,
// or -1 with errno. found tells what stands at the name, also when it was not opened; size,
// when given, receives the length of the file opened.
int open_regular_file(const std::string& host_path, FileKind& found, off_t* size = nullptr);

bool is_regular(int fd);
// Whether two descriptors are the one file (same device and inode).
bool same_file(int a, int b);
// Whether the name, not followed through a link, still stands for the open file.
bool names_file(const std::string& host_path, int fd);
// The same for a name inside a held directory.
bool names_file_at(int dirfd, const std::string& name, int fd);
// An exclusive lock on the open file for this descriptor's holders alone (flock). Without
// wait it fails at once while another holds it.
bool lock_file(int fd, bool wait);

// Descriptors 0 to 2 that are closed are opened on /dev/null, so that no file the program
// opens later takes their number (and receives what is meant for standard output or error).
// Returns which were closed: bit n for descriptor n. Call first thing in main().
unsigned reserve_standard_descriptors();

}  // namespace orba
