#include "check/form_check.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "check/arguments.h"
#include "check/drive_as.h"
#include "check/nearest.h"
#include "check/read_file.h"
#include "check/sheet.h"
#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/forms/interpreter.h"
#include "engine/run/startup.h"
#include "install/words.h"
#include "platform/console.h"
#include "platform/private_dirs.h"
#include "render/composer.h"

namespace orba_check {

const std::vector<CheckBuild>& all_builds() {
  static const std::vector<CheckBuild> builds = {{"8ii", kerv::profile_8ii()},
                                                 {"cn2", kerv::profile_cn2()},
                                                 {"hp2", kerv::profile_hp2()}};
  return builds;
}

namespace {

constexpr std::size_t kReadLineKeep = 255;  // what ReadLineBuffer keeps of a line
constexpr std::size_t kLabelKeep = 31;      // what LabelString keeps of a label behind its colon
constexpr char kCtrlZ = 26;

// The name a label line gives, as the interpreter compares it: blanks at its end off, upper case.
std::string label_name(std::string_view text) {
  while (!text.empty() && (text.back() == 9 || text.back() == 10 || text.back() == 12 ||
                           text.back() == 13 || text.back() == 32))
    text.remove_suffix(1);
  return install::upper_case(text.substr(0, kLabelKeep));
}

std::string ordinal(std::size_t n) {
  const char* suffix = n % 10 == 1 && n % 100 != 11   ? "st"
                       : n % 10 == 2 && n % 100 != 12 ? "nd"
                       : n % 10 == 3 && n % 100 != 13 ? "rd"
                                                      : "th";
  return std::to_string(n) + suffix;
}

const std::vector<std::string_view>& keyword_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const kerv::Keyword& k : kerv::kKeywords) v.emplace_back(k.name);
    return v;
  }();
  return names;
}

struct Jump {
  int line;
  std::string keyword;
  std::string label;  // as LabelString holds it behind its colon
  std::string written;
};

// Watches one run of the engine on one form: every line the interpreter reads, every message
// it shows, every line it places left of the page's edge.
class Watcher : public kerv::Diagnostics {
 public:
  // shown: the form's name in findings; engine_name: the name the engine reads it by.
  Watcher(std::string shown, std::string engine_name, const std::string& bytes,
          std::string strings_shown, std::string background_shown)
      : shown_(std::move(shown)),
        engine_name_(std::move(engine_name)),
        bytes_(bytes),
        strings_shown_(std::move(strings_shown)),
        background_shown_(std::move(background_shown)),
        next_nl_(bytes.find('\n')) {}

  void line_read(kerv::Engine& e) override;
  void command(kerv::Engine& e, int row) override;
  void message(kerv::Engine& e, const char* text) override;
  void negative_move(kerv::Engine& e, std::int16_t h, bool aligned) override;
  void text_cut(kerv::Engine& e, std::size_t kept, std::size_t whole) override;
  // The label findings, once the form has run.
  void finish();

  std::vector<Finding> findings;
  FieldUses uses;
  int field_last = -1;
  bool form_started = false;

 private:
  void add(int line, Severity s, std::string code, std::string message) {
    findings.push_back(Finding{shown_, line, 0, s, std::move(code), std::move(message), {}});
  }
  // The form's own run has begun: what the strings file gave is known.
  void started(const kerv::Engine& e);
  int line_number(kerv::Engine& e);
  void dot_line(kerv::Engine& e, const char* line, std::size_t length);
  void check_command(kerv::Engine& e, int row);

  bool in_form(const kerv::Engine& e) const { return e.forms.file_name == engine_name_; }

  std::string shown_;
  std::string engine_name_;
  const std::string& bytes_;
  std::string strings_shown_;
  std::string background_shown_;
  std::size_t line_start_ = 0;  // where the line found last starts
  std::size_t line_index_ = 0;
  std::size_t next_nl_;  // the first LF at or after line_start_
  int long_line_ = 0;
  int measured_line_ = 0;  // the line whose length was looked at last
  int records_ = 0;
  int line_ = 0;           // the line being run
  int align_line_ = 0;     // the last line that chose an alignment
  std::set<int> negative_lines_;
  std::string text_line_;  // the last text line, as it was read
  int cut_line_ = 0;
  std::vector<Jump> jumps_;
  std::multimap<std::string, int> labels_;  // name, line
};

int Watcher::line_number(kerv::Engine& e) {
  const kerv::InputFile& f = e.forms.file;
  if (e.forms.form_kind == 1) return ++records_;
  // Lines as an editor counts them; the engine reads them in order, so the line found last
  // is where the search starts.
  const std::size_t last = f.pos() > 0 ? static_cast<std::size_t>(f.pos() - 1) : 0;
  if (last < line_start_) {
    line_start_ = 0;
    line_index_ = 0;
    next_nl_ = bytes_.find('\n');
  }
  while (next_nl_ < last) {
    line_start_ = next_nl_ + 1;
    ++line_index_;
    next_nl_ = bytes_.find('\n', line_start_);
  }
  const int number = static_cast<int>(line_index_) + 1;
  // A line longer than ReadLineBuffer: the engine keeps its first 255 characters. Its end is
  // looked for once a line (the line and its command both come here), past the kept length
  // only when it is not within.
  if (number == measured_line_) return number;
  measured_line_ = number;
  const char eol = static_cast<char>(f.line_end());
  const std::size_t near = std::min(bytes_.size() - line_start_, kReadLineKeep + 1);
  std::size_t end = line_start_;
  // A line end at hand: the LF found already, or the CR in front of it.
  std::size_t known = std::string::npos;
  if (next_nl_ != std::string::npos && eol == '\n')
    known = next_nl_;
  else if (next_nl_ != std::string::npos && next_nl_ > line_start_ && bytes_[next_nl_ - 1] == eol)
    known = next_nl_ - 1;
  if ((known == std::string::npos || known - line_start_ >= near) &&
      std::memchr(bytes_.data() + line_start_, eol, near) == nullptr) {
    end = bytes_.find(eol, line_start_);
    if (end == std::string::npos) end = bytes_.size();
  }
  if (end - line_start_ > kReadLineKeep && number != long_line_) {
    long_line_ = number;
    add(number, Severity::warning, "line-too-long",
        "line of " + std::to_string(end - line_start_) +
            " characters: the engine reads the first 255 of it and drops the rest");
  }
  return number;
}

void Watcher::started(const kerv::Engine& e) {
  form_started = true;
  field_last = e.strings.field_last;
  uses.values = field_last + 1;
}

void Watcher::line_read(kerv::Engine& e) {
  if (!in_form(e)) return;  // the background's lines
  started(e);
  line_ = line_number(e);
  const char* text = e.ReadLineBuffer().d;
  if (text[0] != ':' && text[0] != '.' && text[0] != ';') text_line_ = text;
  if (text[0] == ':') {
    labels_.emplace(label_name(text + 1), line_);
  } else if (text[0] == '.' && e.forms.label_search) {
    // Passed over in this run, taken apart here all the same: it runs when the jump does not.
    dot_line(e, text, std::strlen(text));
  }
}

void Watcher::command(kerv::Engine& e, int row) {
  if (!in_form(e)) return;
  started(e);
  // An addendum's records all come through line_read, which counted this one.
  if (e.forms.form_kind == 0) line_ = line_number(e);
  check_command(e, row);
}

// What the watcher needs of each keyword, worked out once.
struct RowFacts {
  std::string name;
  const KeywordArguments* args = nullptr;
  std::string letters;  // the positions, without the '|'
  std::size_t needed = 0;
  std::vector<std::string> names;  // of the positions
  bool numbers_only = true;  // every position a number, none a field
  bool aligns = false;       // chooses the alignment of the lines that follow
};

const std::vector<RowFacts>& row_facts() {
  static const std::vector<RowFacts> rows = [] {
    std::vector<RowFacts> v(kerv::kKeywordCount);
    for (std::size_t i = 0; i < kerv::kKeywordCount; ++i) {
      RowFacts& r = v[i];
      r.name = kerv::kKeywords[i].name;
      r.aligns = r.name == "RIGHT_TO" || r.name == "CENTER_ON" || r.name == "LEFT_FROM" ||
                 r.name == "RIGHT_MARGIN";
      r.args = arguments_of(static_cast<int>(i));
      if (!r.args) continue;
      const std::string_view sig = r.args->args;
      const std::size_t bar = sig.find('|');
      r.needed = bar == std::string_view::npos ? sig.size() : bar;
      for (char c : sig)
        if (c != '|') r.letters += c;
      for (char c : r.letters) r.numbers_only = r.numbers_only && c == 'n';
      for (std::string_view rest = r.args->names; !rest.empty();) {
        const std::size_t comma = rest.find(", ");
        r.names.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
      }
    }
    return v;
  }();
  return rows;
}

// A dot command taken apart by the engine's own parser on the line, which is put back as it
// was for the interpreter.
void Watcher::dot_line(kerv::Engine& e, const char* text, std::size_t length) {
  kerv::Text<256>& buffer = e.ReadLineBuffer();
  char line[256];
  std::memcpy(line, text, length + 1);
  kerv::parse_dot_command(e);
  const kerv::FormState& f = e.forms;
  check_command(e, kerv::find_keyword_words(f.keyword_words, f.keyword_len));
  std::memcpy(buffer.d, line, length + 1);
}

// A dot command as the parser left it: its keyword's row (-1: printed as text), np, sp.
void Watcher::check_command(kerv::Engine& e, int row) {
  kerv::Text<256>& buffer = e.ReadLineBuffer();
  const kerv::FormState& f = e.forms;
  if (row < 0) {
    // The keyword as it is printed: cut at its '(' and then in upper case.
    const std::string written(f.keyword, f.keyword_len);
    std::string m = "unknown dot command ." + written + ", printed as text";
    const std::string near = nearest_name(written, keyword_names());
    if (!near.empty()) m += " (did you mean ." + near + "?)";
    add(line_, Severity::warning, "unknown-command", m);
    return;
  }
  const RowFacts& r = row_facts()[static_cast<std::size_t>(row)];
  if (r.aligns) align_line_ = line_;
  if (!r.args) return;
  const std::size_t given = static_cast<std::size_t>(f.arg_count);
  // The usual line: numbers where numbers are read, as many as are read.
  if (r.numbers_only && !f.strings && given == r.letters.size()) return;
  const std::string& name = r.name;
  const std::string& letters = r.letters;
  // A string argument is a reference into the line; the others share the empty text.
  const auto is_text = [&](std::size_t k) {
    return f.sp[k] >= buffer.d && f.sp[k] < buffer.d + sizeof buffer.d;
  };
  const auto arg_name = [&](std::size_t k) {
    return ordinal(k + 1) + " argument" + (k < r.names.size() ? " (" + r.names[k] + ")" : "");
  };
  // FILLCHAR with an empty text turns the leader off: the rest is not needed.
  const bool off = name == "FILLCHAR" && given >= 1 && is_text(0) && f.sp[0][0] == 0;
  if (given < r.needed && !off) {
    std::string m = "." + name + " takes " + count_of(r.needed, "argument") + " (" +
                    std::string(r.args->names) + "), " + std::to_string(given) +
                    " given: the engine takes";
    bool numbers = false, texts = false;
    for (std::size_t k = given; k < r.needed; ++k)
      (letters[k] == 'n' || letters[k] == 'f' ? numbers : texts) = true;
    m += numbers && texts ? " 0 and the empty text" : numbers ? " 0" : " the empty text";
    m += " for the rest";
    add(line_, Severity::warning, "missing-argument", m);
  } else if (given > letters.size()) {
    add(line_, Severity::warning, "extra-argument",
        "." + name + " takes " + count_of(letters.size(), "argument") +
            (letters.empty() ? "" : " (" + std::string(r.args->names) + ")") + ", " +
            std::to_string(given) + " given: the rest are ignored");
  }
  for (std::size_t k = 0; k < std::min(given, letters.size()); ++k) {
    const bool number = letters[k] == 'n' || letters[k] == 'f';
    if (number && is_text(k))
      add(line_, Severity::warning, "not-a-number",
          "the " + arg_name(k) + " of ." + name +
              " is a text where a number is read: the engine takes 0");
    else if (!number && !is_text(k))
      add(line_, Severity::warning, "not-a-text",
          "the " + arg_name(k) + " of ." + name +
              " is a number where a text in double quotes is read: the engine takes the "
              "empty text");
  }
  for (std::size_t k = 0; k < letters.size(); ++k) {
    if (letters[k] == 'f' && k < given && !is_text(k)) {
      const int n = f.np[k];
      uses.used.insert(n);
      if (!strings_shown_.empty() && n > field_last)
        add(line_, Severity::warning, "field-beyond-strings",
            "field " + std::to_string(n) + " is beyond the " +
                count_of(static_cast<std::size_t>(field_last + 1), "value") + " of " +
                strings_shown_ + ": it is the empty text");
    }
    if (letters[k] == 'l') {
      const std::string label = k < given && is_text(k) ? std::string(f.sp[k]) : "";
      jumps_.push_back(Jump{line_, name, install::upper_case(label.substr(0, kLabelKeep)), label});
    }
  }
}

void Watcher::message(kerv::Engine& e, const char* text) {
  const std::string_view m(text);
  const auto starts = [&](std::string_view s) { return m.substr(0, s.size()) == s; };
  // A missing label is found where its jump stands.
  if (starts("Missing label")) return;
  if (starts("Strings file has more than")) {
    Finding f;
    f.file = strings_shown_;
    f.line = 251;
    f.severity = Severity::warning;
    f.code = "strings-limit";
    f.message = std::string(m);
    findings.push_back(std::move(f));
    return;
  }
  if (!background_shown_.empty() && !form_started && e.forms.file_name != engine_name_) {
    Finding f;
    f.file = background_shown_;
    f.severity = Severity::error;
    f.code = "background";
    f.message = "the background shows: " + std::string(m);
    findings.push_back(std::move(f));
    return;
  }
  const int line = form_started ? line_ : 1;
  if (starts("Bad Shade Value"))
    add(line, Severity::warning, "shade-value", std::string(m));
  else if (starts("Can't process Addendum file version"))
    add(1, Severity::error, "addendum-version", std::string(m) + " The file prints nothing.");
  else if (starts("Invalid KVF file version") || starts("No KVF header end"))
    add(1, Severity::error, "kvf-version", std::string(m) + " The run stops.");
  else if (starts("Max of"))
    add(line, Severity::error, "limit", std::string(m) + " The run stops here.");
  else if (starts("Buffer Overrun"))
    add(0, Severity::error, "buffer-overrun", std::string(m));
  else
    add(line, Severity::error, "engine-message", std::string(m));
}

void Watcher::negative_move(kerv::Engine& e, std::int16_t h, bool aligned) {
  if (!in_form(e)) return;
  // An alignment is told at the command that chose it; a move within a line where it stands.
  const bool after_alignment = aligned || e.line.align_mode != kerv::kAlignLeft;
  const int line = after_alignment && align_line_ ? align_line_ : line_;
  if (!negative_lines_.insert(line).second) return;
  std::string m;
  if (aligned) {
    const char* what = e.line.align_mode == kerv::kAlignRight    ? "right-aligned"
                       : e.line.align_mode == kerv::kAlignCentre ? "centred"
                                                                 : "left-aligned";
    m = std::string("a line ") + what + " here would start at " + std::to_string(h) +
        ", left of the logical page's edge (a line wider than its margin)";
  } else if (after_alignment) {
    m = "a rule or box drawn on a line aligned here is placed from the line's start, not "
        "where the aligned text lands: it moves to " + std::to_string(h);
    if (line != line_) m += " (the drawing on line " + std::to_string(line_) + ")";
  } else {
    m = "a move to " + std::to_string(h) + ", left of the logical page's edge";
  }
  add(line, Severity::warning, "negative-move", m + ": the printer is sent a negative move");
}

void Watcher::text_cut(kerv::Engine& e, std::size_t kept, std::size_t whole) {
  if (!in_form(e) || cut_line_ == line_) return;
  cut_line_ = line_;
  std::string m = "text runs past the right margin (" + std::to_string(e.line.right_margin) +
                  ") and is cut there";
  // The line's own text, when that is what was cut (a field's value is not on the line).
  if (text_line_.size() == whole && whole > kept)
    m += ": \"" + text_line_.substr(kept, 40) + (whole - kept > 40 ? "..." : "") +
         "\" is not printed";
  else
    m += ": " + std::to_string(whole - kept) + " of its " + std::to_string(whole) +
         " characters are not printed";
  add(line_, Severity::warning, "text-cut", m);
}

void Watcher::finish() {
  std::set<std::string> reached;
  for (const Jump& j : jumps_) {
    reached.insert(j.label);
    if (j.label.empty()) {
      add(j.line, Severity::warning, "missing-label",
          "." + j.keyword + " names no label: when it jumps, every later line is skipped");
      continue;
    }
    bool below = false, above = false;
    for (auto [it, end] = labels_.equal_range(j.label); it != end; ++it)
      (it->second > j.line ? below : above) = true;
    if (!below)
      add(j.line, Severity::warning, "missing-label",
          std::string("label ") + j.written + (above ? " stands above this line" : " is not in the form") +
              " (jumps go forward only): when it jumps, every later line is skipped and the run "
              "shows \"Missing label \":" + j.label + "\".\"");
  }
  std::map<std::string, int> first;
  for (const auto& [name, line] : labels_) {
    auto [it, fresh] = first.emplace(name, line);
    if (!fresh)
      add(line, Severity::warning, "duplicate-label",
          "label " + name + " is defined twice (first on line " + std::to_string(it->second) +
              "): a jump from above ends at the first");
  }
  for (const auto& [name, line] : first)
    if (!reached.count(name))
      add(line, Severity::note, "unused-label", "label " + name + " is reached by no jump");
}

// A directory of our own for one run, removed with what the run left in it.
constexpr std::string_view kRunDirPrefix = "orba-check.";
class RunDir {
 public:
  RunDir() : path_(orba::make_private_directory(kRunDirPrefix)) {}
  ~RunDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // A new file of our own in the directory.
  bool write(const std::string& name, const std::string& bytes) const {
    const int fd = ::open((path_ + "/" + name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == bytes.size();
  }

 private:
  std::string path_;
};

// The name the engine is given for a file: its own name in upper case, as DOS keeps it; one
// without a period ends in one, so that it is read as it is and not as a form's stem.
std::string engine_name(const std::string& path) {
  std::string base = std::filesystem::path(path).filename().string();
  if (base.empty() || base == "." || base == "..") base = "FORM";
  base = install::upper_case(base);
  if (base.find('.') == std::string::npos) base += '.';
  return base;
}

struct BuildRun {
  std::vector<Finding> findings;
  FieldUses uses;
  bool ran = false;
};

// A run that could not be done: an error of the form, and nothing else of it.
BuildRun check_failed(const std::string& path, std::string message) {
  BuildRun r;
  r.findings.push_back(
      Finding{path, 0, 0, Severity::error, "check-failed", std::move(message), {}});
  return r;
}

// The drive the engine reads the form from, where it stands: it is read, never copied.
constexpr char kFormDrive = 'Q';

BuildRun run_build(const std::string& path, const std::string& bytes, const FormOptions& o,
                   const CheckBuild& build) {
  BuildRun result;
  RunDir dir;
  std::filesystem::path where = std::filesystem::path(path).parent_path();
  if (where.empty()) where = ".";
  const DriveAs form_drive(kFormDrive, std::filesystem::absolute(where).string());
  // Its name as given (the engine finds it whatever the case), in upper case as KERV takes it.
  const std::string form = std::string(1, kFormDrive) + ":" + engine_name(path);
  std::string strings = "NUL";
  if (!o.strings_path.empty()) {
    strings = engine_name(o.strings_path);
  }
  std::string background = "0";  // names no form: an empty background page
  if (!o.background_path.empty()) {
    background = engine_name(o.background_path);
    if (background == strings) background = "B" + background;
  }
  if (!dir.ok() ||
      (strings != "NUL" && !dir.write(strings, o.strings_bytes)) ||
      (background != "0" && !dir.write(background, o.background_bytes))) {
    return check_failed(path, "the checker could not lay out its run in a temporary directory");
  }
  Watcher watch(path, form, bytes, o.strings_path, o.background_path);
  orba::HeadlessSettings hs;
  hs.mirror_to_stderr = false;
  auto console = orba::open_headless_console(hs);
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here >= 0 && ::chdir(dir.path().c_str()) == 0) {
    kerv::run_kerv(build.profile, {"kerv", strings, form, background, "OUT.PRN"}, *console, false,
                   &watch);
    result.ran = true;
    if (::fchdir(here) != 0) std::abort();  // nowhere to go back to: nothing more is sound
  }
  if (here >= 0) ::close(here);
  watch.finish();
  result.findings = std::move(watch.findings);
  result.uses = std::move(watch.uses);
  if (const orba_render::RenderBuild* rb = orba_render::find_build(build.name)) {
    std::string printed;
    if (read_whole(dir.path() + "/OUT.PRN", printed) && !printed.empty())
      check_sheets(orba_render::decode(printed, *rb).list, path, result.findings);
  }
  return result;
}

// A build's findings as bytes, for the process that ran it to hand them over: each text with
// its length before it, each number followed by ';'.
void pack_text(std::string& out, const std::string& s) {
  out += std::to_string(s.size()) + ":" + s;
}
void pack_number(std::string& out, long n) { out += std::to_string(n) + ";"; }

std::string pack(const BuildRun& r) {
  std::string out;
  pack_number(out, static_cast<long>(r.findings.size()));
  for (const Finding& f : r.findings) {
    pack_text(out, f.file);
    pack_number(out, f.line);
    pack_number(out, f.page);
    pack_number(out, static_cast<long>(f.severity));
    pack_text(out, f.code);
    pack_text(out, f.message);
  }
  pack_number(out, static_cast<long>(r.uses.used.size()));
  for (int n : r.uses.used) pack_number(out, n);
  pack_number(out, r.uses.values);
  return out;
}

class Unpacker {
 public:
  explicit Unpacker(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  long number(char end = ';') {
    const std::size_t at = in_.find(end);
    if (at == std::string_view::npos || at == 0 || at > 20) return fail();
    long n = 0;
    bool negative = in_[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < at; ++i) {
      if (in_[i] < '0' || in_[i] > '9') return fail();
      n = n * 10 + (in_[i] - '0');
    }
    in_.remove_prefix(at + 1);
    return negative ? -n : n;
  }
  std::string text() {
    const long n = number(':');
    if (!ok_ || n < 0 || static_cast<std::size_t>(n) > in_.size()) return fail(), std::string();
    std::string s(in_.substr(0, static_cast<std::size_t>(n)));
    in_.remove_prefix(static_cast<std::size_t>(n));
    return s;
  }

 private:
  long fail() {
    ok_ = false;
    in_ = {};
    return 0;
  }
  std::string_view in_;
  bool ok_ = true;
};

bool unpack(std::string_view in, BuildRun& r) {
  Unpacker u(in);
  const long count = u.number();
  for (long i = 0; u.ok() && i < count; ++i) {
    Finding f;
    f.file = u.text();
    f.line = static_cast<int>(u.number());
    f.page = static_cast<int>(u.number());
    const long severity = u.number();
    f.severity = severity == 0 ? Severity::note : severity == 1 ? Severity::warning : Severity::error;
    f.code = u.text();
    f.message = u.text();
    r.findings.push_back(std::move(f));
  }
  const long used = u.number();
  for (long i = 0; u.ok() && i < used; ++i) r.uses.used.insert(static_cast<int>(u.number()));
  r.uses.values = static_cast<int>(u.number());
  return u.ok();
}

BuildRun failed_run(const std::string& path, const CheckBuild& b, const std::string& why) {
  return check_failed(path, std::string("the check for the ") + b.name + " build " + why);
}

// The builds' runs, each in a process of its own when there are several, side by side. A run
// that ends abnormally is told as a finding of its build; the others stand.
std::vector<BuildRun> run_builds(const std::string& path, const std::string& bytes,
                                 const FormOptions& o) {
  std::vector<BuildRun> runs(o.builds.size());
  if (o.builds.size() == 1) {
    runs[0] = run_build(path, bytes, o, o.builds[0]);
    return runs;
  }
  struct Child {
    pid_t pid = -1;
    int fd = -1;
  };
  std::vector<Child> children(o.builds.size());
  std::fflush(nullptr);
  for (std::size_t i = 0; i < o.builds.size(); ++i) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) continue;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      const std::string packed = pack(run_build(path, bytes, o, o.builds[i]));
      std::size_t done = 0;
      while (done < packed.size()) {
        const ssize_t n = ::write(p[1], packed.data() + done, packed.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(1);
        done += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(p[1]);
    if (pid < 0) {
      ::close(p[0]);
      continue;
    }
    children[i] = Child{pid, p[0]};
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const CheckBuild& b = o.builds[i];
    if (children[i].pid < 0) {  // no process to be had: run it here
      runs[i] = run_build(path, bytes, o, b);
      continue;
    }
    std::string packed;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(children[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      packed.append(buf, static_cast<std::size_t>(n));
    }
    ::close(children[i].fd);
    int status = 0;
    while (::waitpid(children[i].pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
      runs[i] = failed_run(path, b, "ended with signal " + std::to_string(WTERMSIG(status)));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !unpack(packed, runs[i]))
      runs[i] = failed_run(path, b, "ended before it was done");
  }
  return runs;
}

}  // namespace

void remove_stale_run_directories() { orba::remove_stale_private_directories(kRunDirPrefix); }

void check_form(const std::string& path, const std::string& bytes, const FormOptions& o,
                Findings& out, FieldUses& uses) {
  // Each finding once, with the builds it holds for when not all.
  std::vector<std::pair<Finding, std::vector<std::string>>> merged;
  std::vector<BuildRun> runs = run_builds(path, bytes, o);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const CheckBuild& b = o.builds[i];
    BuildRun& r = runs[i];
    uses.used.insert(r.uses.used.begin(), r.uses.used.end());
    if (r.uses.values >= 0) uses.values = r.uses.values;
    for (Finding& f : r.findings) {
      auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& m) {
        const Finding& g = m.first;
        return g.file == f.file && g.line == f.line && g.page == f.page && g.code == f.code &&
               g.message == f.message && g.severity == f.severity;
      });
      if (same == merged.end())
        merged.emplace_back(std::move(f), std::vector<std::string>{b.name});
      else if (same->second.back() != b.name)
        same->second.push_back(b.name);
    }
  }
  for (auto& [f, names] : merged) {
    if (names.size() < o.builds.size()) {
      for (const std::string& n : names) f.builds += (f.builds.empty() ? "" : ", ") + n;
    }
    out.add(std::move(f));
  }
  // A text form's line ends; a KVF form's text begins behind its header.
  const std::string shown = engine_name(path);
  if (!shown.empty() && shown.back() != 'A') {
    std::size_t from = 0;
    if (shown.find(".KVF") != std::string::npos) {
      const std::size_t marker = bytes.find(static_cast<char>(kerv::kvf_marker()));
      from = marker == std::string::npos ? bytes.size() : std::min(bytes.size(), marker + 4);
    }
    check_line_ends(path, bytes, from, out);
  }
}

namespace {

struct LineEndCount {
  std::size_t lf = 0;    // LFs
  std::size_t crlf = 0;  // of them, those right after a CR
};

// The line ends in bytes[from, end), sixteen bytes at a time, each block beside the block
// one byte before it (for the CR in front of each LF): a large form has many thousand.
LineEndCount count_line_ends(std::string_view bytes, std::size_t from, std::size_t end) {
  LineEndCount n;
  std::size_t i = from;
  if (i == 0 && i < end) n.lf += bytes[i++] == '\n';  // no byte before it
  using Block = unsigned char __attribute__((vector_size(16)));
  while (i + 16 <= end) {
    // Counts by lane, emptied before any can pass 255.
    Block lfs{}, crlfs{};
    for (const std::size_t stop = std::min(end, i + 16 * 255); i + 16 <= stop; i += 16) {
      Block w, before;
      std::memcpy(&w, bytes.data() + i, 16);
      std::memcpy(&before, bytes.data() + i - 1, 16);
      const Block lf = reinterpret_cast<Block>(w == '\n');  // 0xFF where it holds
      lfs -= lf;
      crlfs -= lf & reinterpret_cast<Block>(before == '\r');
    }
    for (int k = 0; k < 16; ++k) {
      n.lf += lfs[k];
      n.crlf += crlfs[k];
    }
  }
  for (; i < end; ++i)
    if (bytes[i] == '\n') {
      ++n.lf;
      if (bytes[i - 1] == '\r') ++n.crlf;
    }
  return n;
}

}  // namespace

void check_line_ends(const std::string& path, const std::string& bytes, std::size_t from,
                     Findings& out) {
  std::size_t first_lf = 0, line = 1;
  from = std::min(from, bytes.size());
  line += static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + from, '\n'));
  // The text ends at the first Ctrl-Z.
  const std::size_t ctrl_z = bytes.find(kCtrlZ, from);
  const std::size_t end = ctrl_z == std::string::npos ? bytes.size() : ctrl_z;
  const auto [lf, crlf] = count_line_ends(bytes, from, end);
  if (lf > crlf)  // the first line ended by LF alone, looked for only when there is one
    for (std::size_t i = bytes.find('\n', from), n = line; i < end; i = bytes.find('\n', i + 1), ++n)
      if (i == 0 || bytes[i - 1] != '\r') {
        first_lf = n;
        break;
      }
  line += lf;
  if (ctrl_z != std::string::npos &&
      bytes.find_first_not_of(std::string_view("\x1a\r\n", 3), ctrl_z) != std::string::npos)
    out.add(path, static_cast<int>(line), Severity::note, "text-after-ctrl-z",
            "text after a Ctrl-Z (byte 26)");
  if (lf > crlf && crlf > 0)
    out.add(path, static_cast<int>(first_lf), Severity::warning, "mixed-line-ends",
            "lines end with CR LF and with LF alone (" + std::to_string(lf - crlf) +
                " of them, the first here): the engine parts lines at CR only, so a line "
                "ended by LF alone runs on into the next");
  else if (lf > crlf)
    out.add(path, static_cast<int>(first_lf), Severity::note, "lf-line-ends",
            "lines end with LF alone: the engine reads them, DOS programs of the product "
            "may not");
}

void check_strings_file(const std::string& path, const std::string& bytes, Findings& out,
                        const FieldUses* uses) {
  check_line_ends(path, bytes, 0, out);
  // The values as the engine read them, known once a form has run.
  if (!uses || uses->values < 0) return;
  // A run of such fields is told once, at its first.
  for (int n = 0; n < uses->values; ++n) {
    if (uses->used.count(n)) continue;
    int last = n;
    while (last + 1 < uses->values && !uses->used.count(last + 1)) ++last;
    out.add(path, n + 1, Severity::note, "unused-field",
            n == last ? "field " + std::to_string(n) + " is read by no form checked"
                      : "fields " + std::to_string(n) + " to " + std::to_string(last) +
                            " (lines " + std::to_string(n + 1) + " to " +
                            std::to_string(last + 1) + ") are read by no form checked");
    n = last;
  }
}

}  // namespace orba_check
