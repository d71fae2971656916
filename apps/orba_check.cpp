// orba-check: finds what would print or install wrong in forms, addenda, strings files and
// INSTALL.CTL, before they print or install.
#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check/control_check.h"
#include "check/findings.h"
#include "check/form_check.h"
#include "check/read_file.h"
#include "install/words.h"
#include "platform/version.h"

namespace {

constexpr const char* kUsage =
    "usage: orba-check [-p 8ii|cn2|hp2] [--strings FILE] [--background FORM] [--drive X=DIR ...]\n"
    "                  [--json] FILE...\n";

void help() {
  std::printf(
      "%s"
      "Checks forms (.KVF, .TXT), addendum files (names ending in A), strings files (.STR)\n"
      "and INSTALL.CTL with the programs' own readers, and prints what would print or\n"
      "install wrong, one finding a line: FILE:LINE: SEVERITY: MESSAGE, then the counts.\n"
      "  -p BUILD        check forms for one build only (default: all three)\n"
      "  --strings FILE  the strings file the forms are run with\n"
      "  --background FORM  the background the forms are run on (its own findings are\n"
      "                  not told: check it as a FILE)\n"
      "  --drive X=DIR   a diskette (or drive) for INSTALL.CTL: A= may be given once per\n"
      "                  diskette, C= is the destination\n"
      "  --json          one JSON object a finding: file, line, severity, code, message\n"
      "  --help, --version\n"
      "Exit status: 0 no warnings or errors, 1 only warnings, 2 an error, 3 a file could\n"
      "not be read.\n",
      kUsage);
}

std::string upper_base(const std::string& path) {
  // A path without a slash is taken whole. With one, only the last part counts, so
  // "disk1/install.ctl" gives "INSTALL.CTL" and the suffix tests in main need not care about case.
  const std::size_t slash = path.find_last_of('/');
  return install::upper_case(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

// The work runs in a fixed order: options first, then the drives, strings file and background that
// the checks share, then each FILE, and last the strings file named by --strings. Usage errors
// return 2 before anything is checked. From there on a problem becomes a finding and the run goes
// on, so one bad file does not hide what is wrong in the others.
int main(int argc, char** argv) {
  using namespace orba_check;
  // A check's large buffers (the file, the engine's, the printed bytes) come from the heap and
  // stay there when freed: the next ones reuse pages already touched, and no call unmaps them.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  FormOptions options;
  Drives drives;
  bool json = false;
  std::vector<std::string> files;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Holds i by reference and steps it, so the loop does not meet the option's value again as an
    // argument of its own. A missing value ends the program with status 2.
    const auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orba-check: %s needs a value\n%s", what, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help") {
      help();
      return 0;
    } else if (a == "--version") {
      return orba::print_version("orba-check");
    } else if (a == "-p") {
      only = value("-p");
    } else if (a == "--strings") {
      options.strings_path = value("--strings");
    } else if (a == "--background") {
      options.background_path = value("--background");
    } else if (a == "--drive") {
      const std::string d = value("--drive");
      // At least three characters are needed: the letter, the equals sign and one of the
      // directory, so "A=" alone is refused. The cast matters because isalpha is undefined for
      // negative char values.
      if (d.size() < 3 || d[1] != '=' || !std::isalpha(static_cast<unsigned char>(d[0]))) {
        std::fprintf(stderr, "orba-check: --drive takes X=DIR, not %s\n", d.c_str());
        return 2;
      }
      // The letter is folded to upper case, so a=one and A=two land in the same list, in the order
      // given. That order decides which diskette is in the drive first.
      drives[install::upper(d[0])].push_back(d.substr(2));
    } else if (a == "--json") {
      json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "orba-check: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      // A lone "-" also comes here, since the option test above wants more than one character, and
      // is taken as a file name.
      files.push_back(a);
    }
  }
  // --strings alone is enough to go on, because that file is checked on its own after the loop.
  if (files.empty() && options.strings_path.empty()) {
    std::fprintf(stderr, "orba-check: no file to check\n%s", kUsage);
    return 2;
  }
  for (const CheckBuild& b : all_builds()) {
    // Without -p every build is kept. A name that matches none leaves the list empty, which the
    // next test reports.
    if (only.empty() || ::strcasecmp(only.c_str(), b.name) == 0) options.builds.push_back(b);
  }
  if (options.builds.empty()) {
    std::fprintf(stderr, "orba-check: no build %s (8ii, cn2 or hp2)\n", only.c_str());
    return 2;
  }

  Findings findings;
  const auto unreadable = [&](const std::string& path, const std::string& what) {
    findings.add(path, 0, Severity::error, "unreadable", what);
    findings.unreadable = true;
  };
  for (const auto& [letter, dirs] : drives)
    for (const std::string& d : dirs) {
      struct stat st;
      if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        unreadable(d, std::string("--drive ") + letter + "= names no directory");
    }
  bool strings_ok = false;
  if (!options.strings_path.empty()) {
    strings_ok = read_whole(options.strings_path, options.strings_bytes);
    if (!strings_ok) {
      unreadable(options.strings_path,
                 std::string("the strings file cannot be read (") + std::strerror(errno) +
                     "): every field prints as the empty text");
      // The path is cleared so that the forms run as if no strings file had been named. strings_ok
      // stays false, which also skips the check after the loop.
      options.strings_path.clear();
    }
  }
  if (!options.background_path.empty() &&
      !read_whole(options.background_path, options.background_bytes)) {
    unreadable(options.background_path,
               std::string("the background form cannot be read (") + std::strerror(errno) + ")");
    options.background_path.clear();
  }
  remove_stale_run_directories();
  // Gathers the field uses of the forms, across all of them, so the strings file can be held
  // against them only once the loop is done.
  FieldUses uses;
  bool forms = false;
  for (const std::string& path : files) {
    std::string bytes;
    if (!read_whole(path, bytes)) {
      unreadable(path, std::string("cannot be read (") + std::strerror(errno) + ")");
      continue;
    }
    const std::string base = upper_base(path);
    if (base.ends_with(".CTL")) {
      check_control_file(path, bytes, drives, findings);
    } else if (base.ends_with(".STR") || path == options.strings_path) {
      // The file named by --strings is passed over here. It is checked once after the loop, where
      // the forms' uses are known, so its findings are not told twice.
      if (path != options.strings_path) check_strings_file(path, bytes, findings, nullptr);
    } else {
      // Whatever is neither a control file nor a strings file is read as a form, whatever its
      // suffix.
      check_form(path, bytes, options, findings, uses);
      forms = true;
    }
  }
  // When no form was checked, uses is empty for want of forms and not of references, so null is
  // passed to keep the two cases apart.
  if (strings_ok) check_strings_file(options.strings_path, options.strings_bytes, findings,
                                     forms ? &uses : nullptr);
  findings.sort();
  if (json)
    findings.print_json(stdout);
  else
    findings.print_text(stdout);
  std::fflush(stdout);
  return findings.exit_status();
}
