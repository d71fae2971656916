#include "render/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/version.h"
#include "render/builds.h"
#include "render/composer.h"
#include "render/painter.h"
#include "tools/sequence.h"

namespace orba_render {

namespace {

constexpr const char* kUsage =
    "usage: orba-render [-p 8ii|cn2|hp2] [-r DPI] [-o FILE.pdf | -o FILE.png] [--list] "
    "[--strict] [INPUT]\n"
    "  Shows the pages of a KERV output file (INPUT, or standard input) as the printer prints\n"
    "  them: a PDF of all pages, one PNG per page (FILE-1.png, FILE-2.png, ...; -r dots per\n"
    "  inch, default 100), or with --list the display list as text.\n"
    "  -p       the build that wrote the bytes; guessed from them when not given\n"
    "  --strict a sequence the printer model does not know is an error (exit code 1)\n";

// Unknown sequences shown one by one before only their number is given.
constexpr std::size_t kShownUnknowns = 100;
constexpr int kDefaultDpi = 100;
constexpr int kMaxDpi = 600;

struct Options {
  const RenderBuild* build = nullptr;
  int dpi = kDefaultDpi;
  std::string output;
  bool png = false;
  bool list = false;
  bool strict = false;
  std::string input = "-";
};

void say(const std::string& text) { std::fprintf(stderr, "orba-render: %s\n", text.c_str()); }

int usage_error(const std::string& text) {
  say(text);
  std::fputs(kUsage, stderr);
  return 2;
}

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
      o.png = ends_with_nocase(o.output, ".png");
      if (!o.png && !ends_with_nocase(o.output, ".pdf"))
        return usage_error("-o " + o.output + ": the name must end in .pdf or .png");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option " + a);
    } else {
      if (have_input) return usage_error("one input file at most");
      o.input = a;
      have_input = true;
    }
  }
  if (o.list && !o.output.empty()) return usage_error("--list prints the pages instead of -o");
  return -1;
}

bool read_input(const std::string& name, std::string& bytes, std::string& error) {
  FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!f) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f);
  const int err = errno;
  if (f != stdin) std::fclose(f);
  if (failed) error = (name == "-" ? std::string("standard input") : name) + ": " + std::strerror(err);
  return !failed;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int render_main(int argc, char** argv) {
  // Before any file is opened: none may take the place of standard output or error.
  orba::reserve_standard_descriptors();
  Options o;
  if (const int code = parse(argc, argv, o); code >= 0) return code;

  std::string bytes, error;
  if (!read_input(o.input, bytes, error)) {
    say("cannot read " + error);
    return 1;
  }
  if (!o.build) {
    const BuildGuess g = guess_build(bytes);
    o.build = g.build;
    say(std::string("printer ") + o.build->name + ", recognised from the bytes (" + g.reason +
        "); -p chooses another");
  }

  const DecodeResult r = decode(bytes, *o.build);
  for (std::size_t i = 0; i < r.unknowns.size() && i < kShownUnknowns; ++i)
    say("byte " + std::to_string(r.unknowns[i].offset) + ": unknown sequence " +
        orba_tools::notation(r.unknowns[i].bytes));
  if (r.unknowns.size() > kShownUnknowns)
    say("further unknown sequences not shown: " + std::to_string(r.unknowns.size() - kShownUnknowns));

  const Counts c = count_marks(r.list);
  std::string summary = plural(c.pages, "page", "pages") + ", " +
                        plural(c.runs, "text run", "text runs") + ", " +
                        plural(c.rects, "rectangle", "rectangles") + ", " +
                        plural(r.unknowns.size(), "unknown sequence", "unknown sequences");

  if (o.list) std::fputs(format_list(r.list).c_str(), stdout);
  if (o.strict && !r.unknowns.empty()) {
    say(summary + "; --strict: nothing written");
    return 1;
  }
  if (!o.output.empty()) {
    if (r.list.pages.empty()) {
      say(summary + "; the input prints no page, nothing written");
      return 1;
    }
    std::vector<std::string> written;
    std::string base = o.output.substr(0, o.output.size() - 4);
    const bool ok = o.png ? write_pngs(r.list, *o.build, o.dpi, base, written, error)
                          : write_pdf(r.list, *o.build, o.output, error);
    release_font_caches();
    if (!ok) {
      say("cannot write " + error);
      return 1;
    }
    if (!o.png) written.push_back(o.output);
    summary += "; written: " + written.front();
    if (written.size() > 1) summary += " to " + written.back();
  }
  say(summary);
  return 0;
}

}  // namespace orba_render
