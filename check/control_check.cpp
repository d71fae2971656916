/*
 * Checks an installer control file by cutting it into the same reads the installer takes, then
 * walking them once from top to bottom. The reads first pass through the installer's own reader to
 * find where its limits are met. The walk carries state from line to line: the diskette now in the
 * drive, the answers accepted so far and the files already copied. It does not follow jumps, so
 * each line is judged as if all the lines above it had run. Jumps and labels are only collected on
 * the way and matched at the end, because a target normally stands further down.
 */
#include "check/control_check.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "check/drive_as.h"
#include "check/nearest.h"
#include "install/archives.h"
#include "install/commands_table.h"
#include "install/control.h"
#include "install/files.h"
#include "install/volumes.h"
#include "install/words.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"

namespace orba_check {

// The kinds steer two steps of the walk: the test for missing arguments and the switch on limits
// and labels. COPY, for example, needs both its arguments, so "COPY X" is told that its second is
// missing, while STATUS may go without its second.
const CommandArguments kCommandArguments[] = {
    {"TITLE", Arg::text, Arg::none},
    {"STATUS", Arg::text, Arg::optional},
    {"COPYSUBS", Arg::volume, Arg::optional},
    {"COPY_CHILD", Arg::tree, Arg::optional},
    {"ADOPT_CHILD", Arg::tree, Arg::optional},
    {"LOAD_VOL", Arg::volume, Arg::optional},
    {"LOAD_APPLICATION", Arg::none, Arg::none},
    {"NEXT_APPLICATION", Arg::none, Arg::none},
    {"LOG", Arg::optional, Arg::none},
    {"LOG_UPDATE", Arg::optional, Arg::optional},
    {"SYSTEM", Arg::text, Arg::none},
    {"SAVE_SCREEN", Arg::none, Arg::none},
    {"RESTORE_SCREEN", Arg::none, Arg::none},
    {"CLEAR_SCREEN", Arg::none, Arg::none},
    {"COPY", Arg::source_file, Arg::dest_file},
    {"CLONE", Arg::dest_file, Arg::dest_file},
    {"DEL", Arg::dest_file, Arg::none},
    {"REN", Arg::dest_file, Arg::dest_file},
    {"GOTO", Arg::label, Arg::none},
    {"IFMONO", Arg::label, Arg::none},
    {"IFEXIST", Arg::dest_file, Arg::label},
    {"IF_NOT_EXIST", Arg::dest_file, Arg::label},
    {"IFCURRENT", Arg::dest_file, Arg::label},
    {"INSTRUCT", Arg::optional, Arg::none},
    {"ASK", Arg::optional, Arg::chars},
    {"IFRESPONSE", Arg::chars, Arg::label},
    {"TOUCH_FILE", Arg::none, Arg::none},
    {"IFREMOTE", Arg::label, Arg::none},
    {"CD_DEST", Arg::dir, Arg::none},
    {"UNZIP", Arg::archive, Arg::optional},
    {"PAUSE", Arg::optional, Arg::none},
    {"EXIT", Arg::none, Arg::none},
    {"REM", Arg::none, Arg::none},
    {";", Arg::none, Arg::none},
};
const std::size_t kCommandArgumentRows = sizeof kCommandArguments / sizeof kCommandArguments[0];

namespace {

constexpr char kSource = 'A';  // the drive the installer reads its diskettes from by default
constexpr char kDest = 'C';

// Compares names with the installer's own word test. Null means no row, and the walk then leaves
// the line without argument checks.
const CommandArguments* arguments_for(std::string_view name) {
  for (std::size_t i = 0; i < kCommandArgumentRows; ++i)
    if (install::same_word(kCommandArguments[i].name, name)) return &kCommandArguments[i];
  return nullptr;
}

bool needed(Arg a) { return a != Arg::none && a != Arg::optional; }

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The name is looked up as a path on drive A with the given directory in the drive's place, so it
// is found by DOS rules and not by the host's.
bool on_diskette(const std::string& dir, std::string_view name) {
  DriveAs as(kSource, dir);
  return orba::can_open_for_reading(std::string(1, kSource) + ":" + std::string(name));
}

bool tree_on_diskette(const std::string& dir, std::string_view name) {
  DriveAs as(kSource, dir);
  // Trailing separators are dropped before the lookup, so "\FORMS\" is sought as "\FORMS". The
  // size test keeps a lone "\", which is the root.
  std::string n(name);
  while (n.size() > 1 && (n.back() == '\\' || n.back() == '/')) n.pop_back();
  return orba::resolve_existing(std::string(1, kSource) + ":" + n).ok();
}

// The volume name of a diskette's VOLID, or nothing when it has none.
bool volume_of(const std::string& dir, std::string& name) {
  DriveAs as(kSource, dir);
  const orba::HostPath p = orba::resolve_existing(std::string(1, kSource) + ":\\VOLID");
  if (!p.ok()) return false;
  std::FILE* f = std::fopen(p.path.c_str(), "rb");
  if (!f) return false;
  // Only the first 256 bytes are read, and the name is taken from them. When VOLID is missing or
  // cannot be opened, name is left as it was.
  char buf[256];
  const std::size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  name = std::string(install::volume_name(install::volid_line(std::string_view(buf, n))));
  return true;
}

// The two numbers part after a line too long for one read: its pieces share a file_line but each
// has its own number. Findings are placed by file_line, while number appears in messages that
// quote the installer. The text is a view into the caller's converted copy and must not outlive
// it.
struct Piece {
  int file_line;  // the line of the file it was read from
  int number;     // its number in the table, as the installer's messages count
  std::string_view text;
};

}  // namespace

void check_control_file(const std::string& path, const std::string& bytes, const Drives& drives,
                        Findings& out) {
  const auto add = [&](int line, Severity s, const char* code, std::string m) {
    out.add(path, line, s, code, std::move(m));
  };
  // Text after a Ctrl-Z is never read.
  const std::size_t z = bytes.find('\x1A');
  if (z != std::string::npos && bytes.find_first_not_of(std::string_view("\x1a\r\n", 3), z) != std::string::npos)
    add(static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(z), '\n')) + 1,
        Severity::note, "text-after-ctrl-z", "text after a Ctrl-Z (byte 26) is never read");

  // The reads as the installer takes them, each with the file's line it came from.
  const std::string text = install::text_mode(bytes);
  std::vector<Piece> pieces;
  {
    std::string_view rest = text;
    int line = 1;
    while (!rest.empty()) {
      const std::string_view piece = install::next_control_read(rest);
      // The size is taken before the push, so the first piece is number 1.
      pieces.push_back(Piece{line, static_cast<int>(pieces.size()) + 1, piece});
      // The file's line number moves only at a newline, so every piece of a long line reports the
      // same line. A last line that merely lacks its newline leaves nothing in rest and is not
      // called long.
      if (piece.back() == '\n') {
        ++line;
      } else if (!rest.empty()) {
        // The count already includes this piece, so one more is the number of the piece that was
        // cut off. A line of 300 characters is read as 127, 127 and the rest, and so is told
        // twice.
        add(line, Severity::warning, "long-line",
            "line longer than 126 characters: the installer reads what follows the 127th as a "
            "line of its own (line " + std::to_string(pieces.size() + 1) + " of its table)");
      }
    }
  }
  // The table's limits, as the installer's reader meets them.
  {
    auto control = std::make_unique<install::ControlState>();
    const install::ReadResult r = install::read_control_text(*control, bytes);
    if (r != install::ReadResult::Ok) {
      // Lines stored so far are counted from zero upwards, so the count is also the index of the
      // first piece that did not fit. This holds only while the pieces above are cut exactly as
      // the reader cuts them.
      const Piece& at = pieces[static_cast<std::size_t>(control->line_count)];
      if (r == install::ReadResult::TooManyLines)
        add(at.file_line, Severity::error, "too-many-lines",
            "more than " + std::to_string(install::kMaxControlLines) +
                " lines: the installer stops here, before any command runs, with \"Too many "
                "control lines.\"");
      else
        add(at.file_line, Severity::error, "text-store-full",
            "the lines up to here hold more than " + std::to_string(install::kTextStoreSize) +
                " bytes of text: the installer stops before any command runs");
    }
  }

  const auto table = install::command_table();
  std::vector<std::string_view> names;
  for (const install::Command& c : table) names.push_back(c.name);

  // The installer itself, for the rules that need one (the extraction program's path).
  const std::vector<std::string>* disks = nullptr;
  // Stays null when no directory was given for A, and the walk then skips everything that needs a
  // diskette.
  if (auto d = drives.find(kSource); d != drives.end() && !d->second.empty()) disks = &d->second;
  // Starts at the first directory given and moves only when LOAD_VOL or COPYSUBS finds its volume.
  // After a volume that is not found, the lines below are still held against the old diskette.
  std::size_t current = 0;  // the diskette in the source drive
  std::string dest_dir;
  // Only the first directory given for C is used.
  if (auto d = drives.find(kDest); d != drives.end() && !d->second.empty()) dest_dir = d->second[0];
  std::set<std::string> copied;  // destination names COPY writes, in upper case

  struct JumpAt {
    int line;
    std::string label;
  };
  std::vector<JumpAt> jumps;
  std::vector<std::pair<std::string, int>> labels;
  // This only grows as the walk meets each ASK, so an IFRESPONSE is judged by the ASK lines above
  // it and not by those below.
  std::string accepted = "N";  // the response before any ASK
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    std::string_view word, a1, a2;
    install::split_control_line(p.text, word, a1, a2);
    const int line = p.file_line;
    if (!word.empty() && word[0] == ':') {
      // Labels and jump targets are both put in upper case, so "GOTO done" finds ":Done". A label
      // line holds no command, and the rest of the walk is skipped for it.
      labels.emplace_back(install::upper_case(word.substr(1)), line);
      continue;
    }
    const install::Command* command = install::find_command(table, word);
    if (!command) {
      std::string m = word.empty() ? std::string("a line with no command word (empty, or led by a blank)")
                                   : "unknown command " + std::string(word);
      m += ": unless it is passed over in a jump, the installer stops with \"Unrecognized "
           "INSTALL command on line " + std::to_string(p.number) + ":\"";
      const std::string near = nearest_name(word, names);
      if (!near.empty()) m += " (did you mean " + near + "?)";
      add(line, Severity::error, "unknown-command", m);
      continue;
    }
    // Taken from the table's entry and put in upper case, so the plain comparisons below work
    // however the file writes the command.
    const std::string name = install::upper_case(command->name);
    // A quote opened and not closed: the argument runs to the end of its line.
    std::string_view body = p.text.substr(0, p.text.find('\n'));
    // Quotes are counted only up to the newline or a zero byte. An odd count means one was left
    // open; REM and ";" lines are free text, where a single quote mark is harmless.
    body = body.substr(0, body.find('\0'));
    if (std::count(body.begin(), body.end(), '"') % 2 == 1 && name != "REM" && name != ";")
      add(line, Severity::warning, "unclosed-quote",
          "an argument without its closing quote: it runs to the end of the line");
    const CommandArguments* a = arguments_for(name);
    if (!a) continue;
    const std::string_view args[2] = {a1, a2};
    const Arg kinds[2] = {a->first, a->second};
    for (int k = 0; k < 2; ++k) {
      if (!needed(kinds[k]) || !args[k].empty()) continue;
      // An ASK without its characters gets an error of its own further down, so the weaker warning
      // is held back.
      if (name == "ASK" && k == 1) continue;  // told below
      add(line, Severity::warning, "missing-argument",
          name + " needs its " + (k == 0 ? "first" : "second") + " argument, which is empty or "
          "missing");
    }
    for (int k = 0; k < 2; ++k) {
      const std::string_view v = args[k];
      switch (kinds[k]) {
        case Arg::label:
          if (v.size() > install::kMaxJumpTarget)
            add(line, Severity::error, "label-too-long",
                "a jump target longer than " + std::to_string(install::kMaxJumpTarget) +
                    " characters: the installer stops here");
          // Only noted here, with its line, because the label may not have been read yet.
          if (!v.empty()) jumps.push_back(JumpAt{line, install::upper_case(v)});
          break;
        case Arg::source_file:
        case Arg::dest_file: {
          // COPY and CLONE hold their two paths to these limits.
          const std::size_t limit = k == 0 ? install::kMaxPathA : install::kMaxPathB;
          if ((name == "COPY" || name == "CLONE") && v.size() + 2 > limit)
            add(line, Severity::warning, "path-too-long",
                name + "'s " + (k == 0 ? "first" : "second") + " path is longer than the " +
                    std::to_string(limit) + " characters (with its drive) the file operations take: it is refused");
          // Kept for UNZIP, which may rely on an extraction program that an earlier COPY puts in
          // place. Names are compared as text, so the set holds them in upper case.
          if (name == "COPY" && k == 1) copied.insert(install::upper_case(v));
          break;
        }
        case Arg::tree:
          if (v.size() + 2 > install::kMaxTreePath)
            add(line, Severity::warning, "path-too-long",
                name + "'s directory is longer than the " +
                    std::to_string(install::kMaxTreePath) + " characters (with its drive) a tree copy takes: it is refused");
          break;
        default:
          break;
      }
    }
    if (name == "ASK") {
      if (a2.empty())
        add(line, Severity::error, "ask-no-characters",
            "ASK names no characters to accept: no key answers it");
      // Characters are added and not replaced, since a jump may pass over an ASK and leave an
      // earlier answer standing.
      accepted += a2;
    }
    if (name == "IFRESPONSE" && !a1.empty()) {
      // Gathers the tested characters that no ASK so far accepts, with case kept. After ASK with
      // "YN", accepted is "NYN": a test for "Yy" leaves only "y", one of two, and is not told,
      // while a test for "Q" leaves all of it and is.
      std::string never;
      for (char c : a1)
        if (accepted.find(c) == std::string::npos && never.find(c) == std::string::npos) never += c;
      // Characters of both cases, one of which no ASK takes, are the usual way of writing
      // one answer: only a test that no answer meets is told.
      if (never.size() == a1.size())
        add(line, Severity::warning, "response-never-given",
            "IFRESPONSE for " + never + ", which no ASK before it accepts: it never jumps");
    }
    // Against the diskettes given.
    if (!disks) continue;
    if (name == "LOAD_VOL" || name == "COPYSUBS") {
      bool found = false;
      for (std::size_t d = 0; d < disks->size() && !found; ++d) {
        std::string volume;
        // Diskettes are tried in the order given, starting from the first each time, and the first
        // whose volume matches wins. One without a readable VOLID is passed over.
        if (volume_of((*disks)[d], volume) && install::volume_name_matches(a1, volume)) {
          current = d;
          found = true;
        }
      }
      if (!found)
        add(line, Severity::warning, "no-such-volume",
            name + " waits for a diskette named " + std::string(a1) +
                ", which no diskette given carries");
    } else if (name == "COPY" && !a1.empty() && !has_wildcard(a1)) {
      // Looks only at the diskette now in the drive, not at the others given. A source with a
      // wildcard does not come here, because the lookup opens a single file by its name.
      if (!on_diskette((*disks)[current], a1))
        add(line, Severity::warning, "source-missing",
            "COPY's source " + std::string(a1) + " is not on the diskette " + (*disks)[current]);
    } else if (name == "COPY_CHILD" || name == "ADOPT_CHILD") {
      if (!a1.empty() && !tree_on_diskette((*disks)[current], a1))
        add(line, Severity::warning, "source-missing",
            name + "'s directory " + std::string(a1) + " is not on the diskette " + (*disks)[current]);
    } else if (name == "UNZIP" && !a1.empty()) {
      if (!on_diskette((*disks)[current], a1))
        add(line, Severity::warning, "source-missing",
            "UNZIP's archive " + std::string(a1) + " is not on the diskette " + (*disks)[current]);
      // Where the installer looks for the extraction program: the product directory's copy,
      // else the root of the diskette.
      const std::string product = "\\ORBA.PRG\\PKUNZIP.EXE";
      // Any one place is enough: the root of the current diskette, a COPY higher up that writes
      // the product path, the same path on any diskette given, or the destination directory. The
      // set holds only copies above this line, so one that follows the UNZIP does not count.
      bool program = on_diskette((*disks)[current], "\\PKUNZIP.EXE") || copied.count(product);
      for (const std::string& d : *disks) program = program || on_diskette(d, product);
      // The destination is looked at only when nothing was found yet and a directory was given for
      // C.
      if (!program && !dest_dir.empty()) {
        DriveAs as(kDest, dest_dir);
        program = orba::can_open_for_reading(std::string(1, kDest) + ":" + product);
      }
      if (!program)
        add(line, Severity::warning, "no-extraction-program",
            "UNZIP finds no extraction program: neither " + std::string(1, kDest) + ":" + product +
                " nor \\PKUNZIP.EXE on the diskette " + (*disks)[current]);
    }
  }
  // Jumps go forward only.
  for (const JumpAt& j : jumps) {
    bool below = false, above = false;
    for (const auto& [name, at] : labels)
      if (name == j.label) (at > j.line ? below : above) = true;
    if (!below)
      add(j.line, Severity::warning, "missing-label",
          "label " + j.label + (above ? " stands above this line" : " is not in the file") +
              " (jumps go forward only): when it jumps, the rest of the file is passed over");
  }
  // Holds each label with the line of its first definition. Labels were collected in file order,
  // so a second and a third definition are each told, and both point back to the first.
  std::vector<std::pair<std::string, int>> first;
  for (const auto& [name, at] : labels) {
    auto it = std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.first == name; });
    if (it == first.end())
      first.emplace_back(name, at);
    else
      add(at, Severity::warning, "duplicate-label",
          "label " + name + " is defined twice (first on line " + std::to_string(it->second) +
              "): a jump from above ends at the first");
  }
}

}  // namespace orba_check
