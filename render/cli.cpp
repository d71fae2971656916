/*
 * Parses the command line, takes the whole input into memory and decodes it at least once before
 * any output. The first decoding only counts, so strict mode, the sheet limit and an input without
 * pages can end the run while nothing is written yet. A second decoding of the same bytes, with
 * the same build and options, then lists or paints the sheets. The options filled by the parser
 * drive each step, and failures come back as exit codes, with the messages going to standard error
 * so that a listing on standard output stays clean of them.
 */
#include "render/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/counts.h"
#include "platform/files.h"
#include "platform/printable.h"
#include "platform/version.h"
#include "render/builds.h"
#include "render/composer.h"
#include "render/painter.h"
#include "render/paper.h"
#include "render/sheets.h"
#include "tools/sequence.h"

namespace orba_render {

namespace {

// The defaults of -r and --max-sheets are written out here as text, so a change to kDefaultDpi or
// kDefaultMaxSheets has to be made here too.
constexpr const char* kUsage =
    "usage: orba-render [-p 8ii|cn2|hp2] [-r DPI] [-o FILE.pdf | -o FILE.png] [--list] "
    "[--strict]\n"
    "                   [--paper letter|legal|a4] [--max-sheets N] [INPUT]\n"
    "  Shows the pages of a KERV output file (INPUT, or standard input) as the printer prints\n"
    "  them: a PDF of all pages, one PNG per page (FILE-1.png, FILE-2.png, ...; -r dots per\n"
    "  inch, default 100), or with --list the display list as text.\n"
    "  -p           the build that wrote the bytes; guessed from them when not given\n"
    "  --strict     a sequence the printer model does not know is an error (exit code 1)\n"
    "  --paper      the paper when the file names none; default the system's, else letter\n"
    "  --max-sheets the most sheets an input may print (default 10000)\n";

// Unknown sequences shown one by one before only their number is given.
constexpr std::size_t kShownUnknowns = 10;
constexpr int kDefaultDpi = 100;
constexpr int kMaxDpi = 600;
constexpr std::size_t kDefaultMaxSheets = 10000;
// The input is held whole while it is read: its size is bounded so that memory is.
constexpr std::size_t kMaxInputMiB = 32;
// 32 << 20 is 33554432 bytes.
constexpr std::size_t kMaxInputBytes = kMaxInputMiB << 20;

// A null build means that it is guessed from the input, an empty output that no file is written,
// and the input "-" standard input.
struct Options {
  const RenderBuild* build = nullptr;
  int dpi = kDefaultDpi;
  std::string output;
  bool png = false;
  bool list = false;
  bool strict = false;
  std::optional<Paper> paper;
  std::size_t max_sheets = kDefaultMaxSheets;
  std::string input = "-";
};

void say(const std::string& text) {
  std::fprintf(stderr, "orba-render: %s\n", orba::printable(text).c_str());
}

// Gives the exit code 2, so that the parser can report and leave in one return statement.
int usage_error(const std::string& text) {
  say(text);
  std::fputs(kUsage, stderr);
  return 2;
}

// The ending must be given in lower case, because only the characters of s are folded: 'P' (0x50)
// | 0x20 is 'p' (0x70), while '.' (0x2E) has that bit already and stays as it is.
bool ends_with_nocase(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char a = s[s.size() - end.size() + i];
    if ((a | 0x20) != end[i]) return false;
  }
  return true;
}

// Fills the options; returns -1 to go on, else the exit code.
int parse(int argc, char** argv, Options& o) {
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i onto the option's value, so the loop does not read it again as an argument. The
    // value is taken even if it begins with a dash: in "-o --list" the file name is "--list",
    // which the check of the ending then refuses.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      return orba::print_version("orba-render");
    } else if (a == "--list") {
      o.list = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "-p") {
      const char* v = value();
      if (!v) return usage_error("-p needs a build: 8ii, cn2 or hp2");
      o.build = find_build(v);
      if (!o.build) return usage_error(std::string("no such build: ") + v + " (8ii, cn2 or hp2)");
    } else if (a == "--paper") {
      const char* v = value();
      // A missing value and an unknown name both leave the paper empty, so one test and one
      // message serve for the two.
      o.paper = v ? paper_named(v) : std::nullopt;
      if (!o.paper) return usage_error("--paper needs letter, legal or a4");
    } else if (a == "--max-sheets") {
      const char* v = value();
      char* end = nullptr;
      // An end that is not the terminating zero refuses "12x"; an empty value gives 0 and fails
      // the lower bound; a number too large for the type comes back as its maximum and fails the
      // upper one. A missing value is tested first, since end is still null then.
      const long long n = v ? std::strtoll(v, &end, 10) : 0;
      if (!v || *end != 0 || n < 1 || n > 1000000000)
        return usage_error("--max-sheets needs a number of sheets from 1 to 1000000000");
      o.max_sheets = static_cast<std::size_t>(n);
    } else if (a == "-r") {
      const char* v = value();
      char* end = nullptr;
      const long dpi = v ? std::strtol(v, &end, 10) : 0;
      if (!v || *end != 0 || dpi < 1 || dpi > kMaxDpi)
        return usage_error("-r needs a resolution from 1 to " + std::to_string(kMaxDpi) +
                           " dots per inch");
      o.dpi = static_cast<int>(dpi);
    } else if (a == "-o") {
      const char* v = value();
      if (!v) return usage_error("-o needs a file name ending in .pdf or .png");
      o.output = v;
      // The ending alone chooses between PNG and PDF. The PNG branch of run later cuts four
      // characters off this name and relies on this check for it.
      o.png = ends_with_nocase(o.output, ".png");
      if (!o.png && !ends_with_nocase(o.output, ".pdf"))
        return usage_error("-o " + o.output + ": the name must end in .pdf or .png");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option " + a);
    } else {
      // A lone "-" also arrives here, as the option test above wants more than one character, and
      // it counts as the one input allowed.
      if (have_input) return usage_error("one input file at most");
      o.input = a;
      have_input = true;
    }
  }
  // Tested after the loop, so that the two options conflict in either order.
  if (o.list && !o.output.empty()) return usage_error("--list prints the pages instead of -o");
  return -1;
}

// On failure the error is filled and bytes may hold the part read so far, which the caller must
// not use.
bool read_input(const std::string& name, std::string& bytes, std::string& error) {
  const std::string shown = name == "-" ? std::string("standard input") : name;
  const int fd = name == "-" ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  const std::string too_large = shown + " is larger than " + std::to_string(kMaxInputMiB) +
                                " MiB, the most orba-render reads";
  struct stat st;
  bool ok = true;
  // A regular file tells its size, so one that is too large is refused before reading and the
  // buffer is allocated once. For a pipe, or a file that grows meanwhile, the check in the loop
  // below keeps the bound.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes) {
      error = too_large;
      ok = false;
    } else {
      bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
  }
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the call before any data came, so the read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + shown + ": " + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      // The sum is tested before the append, so the buffer never grows past the bound; an input of
      // exactly the bound still passes.
      error = too_large;
      ok = false;
    } else {
      bytes.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Standard input was not opened here and is left open.
  if (fd != 0) ::close(fd);
  return ok;
}

// The unknown sequences: the first ones each on a line, then how many more there are.
void report_unknowns(const DecodeResult& r) {
  // The decoder must have kept at least kShownUnknowns sequences for the remainder below to be
  // right, and run asks for just that many. With 25 unknown sequences, ten lines are followed by a
  // count of 15.
  for (std::size_t i = 0; i < r.unknowns.size() && i < kShownUnknowns; ++i)
    say("byte " + std::to_string(r.unknowns[i].offset) + ": unknown sequence " +
        orba_tools::notation(r.unknowns[i].bytes));
  if (r.unknown_count > kShownUnknowns)
    say(orba::count_text(r.unknown_count - kShownUnknowns, "further unknown sequence", "further unknown sequences") +
        " not shown");
}

// Unknown sequences under the build asked for: when another build reads the bytes with far
// fewer (a tenth or less), the file most likely came from that one.
void hint_other_build(std::string_view bytes, const RenderBuild& asked, std::size_t unknowns,
                      Paper paper) {
  const RenderBuild* best = nullptr;
  std::size_t fewest = unknowns;
  for (const RenderBuild* b : {&build_8ii(), &build_cn2(), &build_hp2()}) {
    if (b == &asked) continue;
    // Only the count matters here: no unknown sequence is kept and the sink drops each sheet, so a
    // trial reading holds one sheet at most.
    const DecodeResult r = decode(bytes, *b, {paper, 0}, [](Page&&, std::size_t) { return true; });
    // With 40 unknown sequences under the build asked for, a build with 4 qualifies (40 <= 40) and
    // one with 5 does not (50 > 40). The second condition keeps the lowest count, and a tie stays
    // with the build tried first.
    if (r.unknown_count * 10 <= unknowns && r.unknown_count < fewest) {
      best = b;
      fewest = r.unknown_count;
    }
  }
  if (best)
    say(std::string("this reads as ") + best->name + " output (" +
        orba::count_text(fewest, "unknown sequence", "unknown sequences") + "): try -p " + best->name);
}

int run(int argc, char** argv) {
  Options o;
  if (const int code = parse(argc, argv, o); code >= 0) return code;
  // Noted before a guess fills o.build, as afterwards a build asked for and a guessed one look the
  // same.
  const bool build_given = o.build != nullptr;

  const PaperChoice paper = choose_paper(o.paper);
  say(std::string("paper ") + paper_name(paper.paper) + ", " + paper.reason +
      ", where the file names none");
  std::string bytes, error;
  if (!read_input(o.input, bytes, error)) {
    say(error);
    return 1;
  }
  if (!o.build) {
    const BuildGuess g = guess_build(bytes);
    o.build = g.build;
    say(std::string("printer ") + o.build->name + ", recognised from the bytes (" + g.reason +
        "); -p chooses another");
  }

  // A first reading counts the sheets and finds the unknown sequences, keeping no sheet, so
  // that a limit stops the run before anything is written.
  Counts counts;
  const DecodeOptions options{paper.paper, kShownUnknowns};
  const DecodeResult r = count_sheets(bytes, *o.build, options, o.max_sheets, counts);
  // Reported ahead of the checks below, so the sequences are shown even when the run ends without
  // output.
  report_unknowns(r);
  // Only a build given with -p can be contradicted by the bytes; a guessed one was drawn from them
  // already.
  if (build_given && r.unknown_count > 0) hint_other_build(bytes, *o.build, r.unknown_count, paper.paper);
  if (!r.limit.empty()) {
    say(r.limit + ": the input is not printed");
    return 1;
  }
  // The limit itself is allowed: with the default, 10000 sheets pass and 10001 do not.
  if (r.sheets > o.max_sheets) {
    say("the input prints more than " + orba::count_text(o.max_sheets, "sheet", "sheets") +
        " (--max-sheets): nothing written");
    return 1;
  }

  std::string summary = orba::count_text(counts.pages, "page", "pages") + ", " +
                        orba::count_text(counts.runs, "text run", "text runs") + ", " +
                        orba::count_text(counts.rects, "rectangle", "rectangles") + ", " +
                        orba::count_text(r.unknown_count, "unknown sequence", "unknown sequences");
  if (o.strict && r.unknown_count > 0) {
    say(summary + "; --strict: nothing written");
    return 1;
  }
  // This check also protects the PNG branch: without a sheet no path would be recorded, and
  // written.front() below would read an empty vector.
  if (r.sheets == 0) {
    say(summary + "; the input prints no page, nothing written");
    return 1;
  }

  if (o.list) {
    std::fputs((std::string("paper ") + paper_name(paper.paper) + " " + paper.reason + "\n").c_str(),
               stdout);
    decode(bytes, *o.build, options, [](Page&& page, std::size_t n) {
      std::fputs(format_page(page, n).c_str(), stdout);
      return true;
    });
  } else if (!o.output.empty()) {
    // The second reading paints each sheet as it is ended: one sheet's marks at a time.
    std::vector<std::string> written;
    bool ok = true;
    if (o.png) {
      PngWriter png(*o.build, o.dpi);
      // Takes off the four characters of ".png" in whatever case they were typed: "out.PNG" gives
      // "out-1.png", "out-2.png" and so on.
      const std::string base = o.output.substr(0, o.output.size() - 4);
      decode(bytes, *o.build, options, [&](Page&& page, std::size_t n) {
        const std::string path = base + "-" + std::to_string(n) + ".png";
        // Returning the result to the decoder stops it at the first sheet that cannot be written;
        // the files of earlier sheets stay on disk.
        ok = png.write(page, path, error);
        if (ok) written.push_back(path);
        return ok;
      });
    } else {
      ok = paint_pdf(bytes, *o.build, options, o.output, error);
      if (ok) written.push_back(o.output);
    }
    // Comes before the test of ok, so the caches are released after a failed painting as well.
    release_font_caches();
    if (!ok) {
      say("cannot write " + error);
      return 1;
    }
    // One file is named alone, several as a range such as "out-1.png to out-3.png".
    summary += "; written: " + written.front();
    if (written.size() > 1) summary += " to " + written.back();
  }
  // Without --list and -o the run ends here with the counts alone, which makes it a check of the
  // input.
  say(summary);
  return 0;
}

}  // namespace

int render_main(int argc, char** argv) {
  // Before any file is opened: none may take the place of standard output or error.
  orba::reserve_standard_descriptors();
  // By the time the handler runs, unwinding has destroyed run's locals, the input buffer among
  // them, which leaves memory for building the message.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    say("out of memory: nothing more written");
    return 1;
  }
}

}  // namespace orba_render
