// The command line: orba-unzip -o ARCHIVE.
#include "unzip/unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <new>

#include "platform/counts.h"
#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/help.h"
#include "unzip/exit_codes.h"
#include "unzip/names.h"

namespace orba_unzip {

namespace {

// The archive argument: a DOS path (drive letters mapped by ORBA_DRIVE_X, names found without
// regard to case), found one name at a time and opened without following a link; else a path
// of this system as it stands. Only a regular file is opened: a FIFO or a device is never
// waited on.
int open_archive_argument(const char* arg, std::string& message) {
  const orba::Place p = orba::find_place(arg, false);
  int fd;
  if (p.ok() && p.exists) {
    struct stat st;
    fd = orba::open_regular_at(p.fd(), p.name.c_str(), st);
  } else {
    orba::FileKind kind;
    fd = orba::open_regular_file(arg, kind);
    if (fd < 0 && kind == orba::FileKind::Directory) errno = EISDIR;
    if (fd < 0 && kind == orba::FileKind::Other) errno = EINVAL;
  }
  if (fd < 0)
    message = errno == EISDIR   ? "a directory, not an archive"
              : errno == EINVAL ? "not a regular file"
                                : std::strerror(errno);
  return fd;
}

void finish(Unzip& u, int c) {
  if (c == code::kDone)
    say(u, "orba-unzip: " + orba::count_text(u.files, "file", "files") + " (" +
               orba::count_text(u.bytes, "byte", "bytes") + ") and " +
               orba::count_text(u.directories, "directory", "directories") + " extracted");
  else
    say(u, "orba-unzip: exit code " + std::to_string(c) + ": " + exit_code_text(c));
}

int run(Unzip& u, int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "-o") != 0 && std::strcmp(argv[1], "-O") != 0)) {
    say(u, "usage: orba-unzip -o ARCHIVE   (extracts every entry into the current directory)");
    return code::kBadArguments;
  }
  const char* name = argv[2];
  std::string message;
  const int fd = open_archive_argument(name, message);
  if (fd < 0) {
    say(u, "orba-unzip: " + printable(name) + ": " + message);
    return code::kNoArchive;
  }
  int c = u.archive.open_file(fd, message);
  if (c != code::kDone) {
    say(u, "orba-unzip: " + printable(name) + ": " + message);
    return c;
  }
  char cwd[PATH_MAX];
  u.dest_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (u.dest_fd < 0 || !getcwd(cwd, sizeof cwd)) {
    say(u, std::string("orba-unzip: the current directory: ") + std::strerror(errno));
    return code::kCannotWrite;
  }
  u.dest_path = cwd;
  c = check_archive(u);
  if (c != code::kDone) return c;
  say(u, "orba-unzip: extracting " + orba::count_text(u.entries.size(), "entry", "entries") +
             " from " + printable(name));
  return extract_all(u);
}

constexpr std::string_view kHelp =
    "usage: orba-unzip -o ARCHIVE\n"
    "  Extracts every entry of the ZIP archive into the current directory, overwriting\n"
    "  files without asking; entries that would land outside it (absolute paths, ..) and\n"
    "  links are refused, and nothing is written then. ARCHIVE is a DOS path (drives\n"
    "  mapped by ORBA_DRIVE_X, names found in any letter case) or a path of this system.\n"
    "  The installer's UNZIP starts it in the place of a DOS extraction program.\n"
    "Exit codes: 0 done, 1 damaged data, 3 not a usable archive, 4 out of memory,\n"
    "9 no archive, 10 wrong arguments, 11 no entries, 50 disk full, 51 the archive ends\n"
    "early, 52 cannot write. man orba-unzip says more.\n";

}  // namespace

int unzip_main(int argc, char** argv) {
  if (const int c = orba::answer_help_or_version(argc, argv, "orba-unzip", kHelp); c >= 0) return c;
  // Before any file is opened: none may take the place of standard output or error.
  orba::reserve_standard_descriptors();
  // A file-size limit or a closed output pipe gives a failed write, not the end of the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  int c;
  {
    Unzip u;
    u.out = stdout;
    try {
      c = run(u, argc, argv);
    } catch (const std::bad_alloc&) {
      c = code::kNoMemory;
    }
    finish(u, c);
  }
  std::fflush(stdout);
  return c;
}

}  // namespace orba_unzip
