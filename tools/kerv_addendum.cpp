// kerv-addendum DESCRIPTION OUTPUT: writes an addendum file from its readable description
// (one record a line: block mark, paragraph-end mark, flags, |text; see tools/addendum.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/version.h"
#include "tools/addendum.h"

namespace {

constexpr const char* kUsage = "usage: kerv-addendum DESCRIPTION OUTPUT\n";
constexpr const char* kHelp =
    "Writes the addendum file OUTPUT from DESCRIPTION, a text file of one item a line\n"
    "(blank lines and lines starting with # are ignored):\n"
    "  version N          the version byte the file starts with (1 when not given)\n"
    "  B E FLAGS |TEXT    a record: its block mark, its paragraph-end mark, its flags,\n"
    "                     then its text from behind the | to the end of the line\n"
    "  raw HH HH ...      bytes as they are, in hexadecimal\n"
    "A mark is B or E for -1 (B: the record starts a block; E: it ends its paragraph),\n"
    ". for 0, or a decimal number. FLAGS is the sum of: 1 the line ends its paragraph (not\n"
    "justified), 2 a header line (bold; the block's header), 4 read on to the next record\n"
    "whose paragraph-end mark is -1 and print that one instead, 16 skip the record.\n"
    "In TEXT, \\t \\r \\n \\f \\\\ and \\xHH stand for their bytes. A file ends with two\n"
    "bytes behind its last record, or that record is not printed:\n"
    "  B . 2 |Terms of delivery\n"
    "  . . 0 |Goods remain our property until\n"
    "  . E 0 |they are paid in full.\n"
    "  raw 00 00\n"
    "Name OUTPUT with an A at its end (TERMS.A), as KERV knows addendum files by it.\n";

// Writes a new file of its own beside the target and renames it over the target when it is
// complete: an existing file (or a link in its place) is replaced whole, never written into.
bool write_whole(const std::string& target, const std::string& bytes) {
  // mkstemp replaces the six X in place, which is why it gets the writable tmp.data(). Keeping the
  // target's directory in the name puts both files on one file system, without which rename would
  // fail.
  std::string tmp = target + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = true;
  // One write may take fewer bytes than asked: if 4096 of 10000 are taken, the next call starts at
  // byte 4096 and asks for 5904. A return of 0 counts as failure, so the loop cannot spin without
  // progress.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file readable by its owner only, hence the wider mode. Here and in the
  // next line the call stands before "&& ok", so it is made even when an earlier step failed;
  // otherwise the descriptor would stay open.
  ok = fchmod(fd, 0644) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), target.c_str()) == 0) return true;
  // unlink may change errno, and main prints the reason from errno after this returns.
  const int err = errno;
  ::unlink(tmp.c_str());
  errno = err;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  // Counts only as the sole argument; with a second one the word is taken as the name of
  // DESCRIPTION.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return orba::print_version("kerv-addendum");
  // Exit status 2 means a wrong call, 1 a file or description that failed.
  if (argc != 3) {
    std::fprintf(stderr, "%skerv-addendum --help describes the description format.\n", kUsage);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kerv-addendum: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes;
  // The whole description is converted before anything is written, so a bad line leaves an
  // existing OUTPUT as it was.
  try {
    bytes = orba_tools::addendum_bytes(text.str());
  } catch (const std::invalid_argument& bad) {
    std::fprintf(stderr, "kerv-addendum: %s: %s\n", argv[1], bad.what());
    return 1;
  }
  if (!write_whole(argv[2], bytes)) {
    std::fprintf(stderr, "kerv-addendum: cannot write %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  return 0;
}
