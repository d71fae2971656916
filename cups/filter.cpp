/*
 * Takes one job from its arguments to a PDF on standard output. The options and the queue's PPD
 * are read first, then the whole document goes into memory, is painted to a file in a private
 * directory, and is copied out from there. Because painting ends before copying starts, a job
 * refused on the way puts no PDF bytes on standard output. Messages go to standard error, and each
 * failure in the job ends in exit code 1.
 */
#include "cups/filter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>

#include "cups/options.h"
#include "cups/printout.h"
#include "platform/counts.h"
#include "platform/files.h"
#include "platform/version.h"

namespace orba_cups {

namespace {

constexpr const char* kName = "orbatopdf";
constexpr const char* kUsage =
    "usage: orbatopdf job-id user title copies options [file]\n"
    "  The CUPS filter for KERV output: prints the document (the file, else standard input)\n"
    "  as a PDF of the sheets the printer would print, on standard output. Options:\n"
    "  orba-build=8ii|cn2|hp2 (the build that wrote the bytes; else recognised from them),\n"
    "  media=A4|Letter|Legal (the paper of the pages whose paper the document does not\n"
    "  choose; else the queue's PPD's default, else the system's paper, else letter).\n";

// A line for CUPS: "INFO: text", "ERROR: text", "DEBUG: text".
void tell(const char* level, const std::string& text) {
  // Standard output carries the PDF, so messages must stay off it.
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
}

// Returns the exit code, so that a caller can report and leave in one statement.
int job_error(const std::string& text) {
  tell("ERROR", text);
  return 1;
}

// err is handed over by the caller, since a later call may change errno. EFBIG is the value
// read_all sets for input over the limit; the shift by 20 turns bytes into MiB.
int read_error(const std::string& what, int err) {
  if (err == EFBIG)
    return job_error(what + " is larger than " + std::to_string(kMaxInputBytes >> 20) +
                     " MiB, the most the filter reads");
  return job_error("cannot read " + what + ": " + std::strerror(err));
}

// Reads to the end, at most kMaxInputBytes (EFBIG beyond).
bool read_all(int fd, std::string& bytes) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // Tested before the append, so bytes never grows past the limit; input of exactly
      // kMaxInputBytes is still accepted.
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
        errno = EFBIG;
        return false;
      }
      bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

// A write to a pipe may take only part of the data, so the loop goes on from where it stopped. A
// result of 0 counts as failure, or the loop might never end.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// A directory of our own for the PDF while it is painted, removed with what it holds.
class WorkDir {
 public:
  bool make(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orbatopdf-XXXXXX";
    // mkdtemp replaces the X's in path_ itself, and the new directory is open to its owner only.
    if (!::mkdtemp(path_.data())) {
      error = "cannot make a work directory in " + path_.substr(0, path_.rfind('/')) + ": " +
              std::strerror(errno);
      // The empty path tells the destructor that there is nothing to remove. The message above
      // needs the path, so it is built first.
      path_.clear();
      return false;
    }
    return true;
  }
  std::string file() const { return path_ + "/job.pdf"; }
  ~WorkDir() {
    if (path_.empty()) return;
    ::unlink(file().c_str());
    ::rmdir(path_.c_str());
  }

 private:
  std::string path_;
};

// CUPS ends a cancelled job's filters with SIGTERM: held off while the work directory
// exists, so that it never stays behind, and taken when the guard goes.
class HoldTerm {
 public:
  // A blocked SIGTERM stays pending instead of being lost. The old mask is kept and put back, so a
  // signal that was already blocked before remains so.
  HoldTerm() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &old_);
  }
  ~HoldTerm() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Paints the PDF into a work directory and opens it: the descriptor of the PDF, whose name
// and directory are gone already, or -1 with the reason.
int paint(std::string_view bytes, const JobOptions& options, Printout& p, std::string& error) {
  // The guard must be declared before the directory: locals are destroyed in reverse order, so the
  // directory is removed first and only then can a pending SIGTERM end the process.
  HoldTerm hold;
  WorkDir dir;
  if (!dir.make(error)) return -1;
  if (!print_pdf(bytes, options.build, options.media, dir.file(), p, error)) return -1;
  orba::FileKind kind;
  const int fd = orba::open_regular_file(dir.file(), kind);
  if (fd < 0) error = "cannot read the PDF back: " + std::string(std::strerror(errno));
  // The open descriptor keeps the file's data alive after the destructor of dir has unlinked its
  // name. The caller closes it.
  return fd;
}

// Runs after paint has released SIGTERM, so a cancelled job can end in the middle of the copy with
// no directory left over.
bool copy_out(int fd) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !write_all(1, buf, static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

int filter_main(int argc, char** argv) {
  orba::reserve_standard_descriptors();
  // A reader that goes away is a write error, reported as one.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return orba::print_version(kName);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The program's name and five arguments make 6; the optional file makes 7.
  if (argc < 6 || argc > 7) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  char* end = nullptr;
  const long copies = std::strtol(argv[4], &end, 10);
  // end at the start means no digits were found, as in an empty argument; a character left over
  // refuses input such as "2x".
  if (end == argv[4] || *end != 0 || copies < 1)
    return job_error(std::string("copies must be a number from 1 on, not \"") + argv[4] + "\"");
  // The queue's PPD, which CUPS names in PPD, for its default paper.
  std::string ppd;
  if (const char* path = std::getenv("PPD")) {
    orba::FileKind kind;
    const int fd = orba::open_regular_file(path, kind);
    if (fd >= 0) {
      // The PPD only supplies a default, so one that cannot be read in full is dropped and the job
      // goes on without it.
      if (!read_all(fd, ppd)) ppd.clear();
      ::close(fd);
    }
  }
  const JobOptions options = read_job_options(argv[5], ppd);
  if (!options.ignored_media.empty())
    tell("DEBUG", "media " + options.ignored_media + " names no sheet of ours; the pages keep the document's paper");

  std::string bytes;
  if (argc == 7) {
    orba::FileKind kind;
    const int fd = orba::open_regular_file(argv[6], kind);
    if (fd < 0) return read_error(argv[6], errno);
    const bool ok = read_all(fd, bytes);
    // Kept before close, which may set errno itself.
    const int err = errno;
    ::close(fd);
    if (!ok) return read_error(argv[6], err);
  } else if (!read_all(0, bytes)) {
    return read_error("standard input", errno);
  }

  std::string error;
  Printout p;
  // A failure is not reported at once: p may already hold the build, paper and counts, and the
  // lines below tell them to CUPS before the error ends the job.
  const int pdf = paint(bytes, options, p, error);
  if (!p.build.empty())
    tell("DEBUG", p.recognised.empty() ? "printer " + p.build + ", as orba-build says"
                                       : "printer " + p.build + ", recognised from the bytes (" +
                                             p.recognised + "); orba-build=8ii|cn2|hp2 chooses another");
  if (!p.paper.empty()) tell("DEBUG", "paper " + p.paper);
  for (const std::string& u : p.unknowns) tell("DEBUG", u);
  // unknowns holds only the listed sequences, unknown_count all of them: with 20 listed of 25, the
  // line tells of 5 further ones.
  if (p.unknown_count > p.unknowns.size())
    tell("DEBUG", orba::count_text(p.unknown_count - p.unknowns.size(), "further unknown sequence",
                         "further unknown sequences") + " not listed");
  const std::string summary = orba::count_text(p.pages, "page", "pages") + ", " +
                              orba::count_text(p.runs, "text run", "text runs") + ", " +
                              orba::count_text(p.rects, "rectangle", "rectangles") + ", " +
                              orba::count_text(p.unknown_count, "unknown sequence", "unknown sequences");
  // Without a build nothing was counted, so the summary of zeros is left out.
  if (pdf < 0) return job_error(p.build.empty() ? error : error + " (" + summary + ")");
  const bool sent = copy_out(pdf);
  const int err = errno;
  ::close(pdf);
  if (!sent) return job_error(std::string("cannot write the PDF: ") + std::strerror(err));
  tell("INFO", "printed as the " + p.build + " build's printer prints it: " + summary);
  return 0;
}

}  // namespace orba_cups
