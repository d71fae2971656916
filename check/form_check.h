// Forms, addenda and strings files, checked by running the engine on them with a watcher.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/findings.h"
#include "engine/profile.h"

namespace orba_check {

struct CheckBuild {
  const char* name;  // "8ii", "cn2", "hp2"
  const kerv::BuildProfile& profile;
};
// The three builds, in the order they are named.
const std::vector<CheckBuild>& all_builds();

struct FormOptions {
  std::vector<CheckBuild> builds;  // those the form is checked for
  std::string strings_path;        // --strings: the strings file, as given; empty for none
  std::string strings_bytes;       // its bytes, read by the caller
  std::string background_path;     // --background: the form run before each form; empty for none
  std::string background_bytes;
};

// The field numbers the forms checked so far read, and how many values the strings file gave
// the engine (-1 before a form has run), for the fields no form uses.
struct FieldUses {
  std::set<int> used;
  int values = -1;
};

// Removes the run directories that a check ended by a signal left behind.
void remove_stale_run_directories();
// Checks one form (text form, KVF form or addendum file, by its name as KERV tells them) for
// each build, and notes the fields it reads. bytes: the file's bytes.
void check_form(const std::string& path, const std::string& bytes, const FormOptions& options,
                Findings& out, FieldUses& uses);
// Checks a strings file on its own: its line ends and its length. The fields no form reads
// are noted when uses is given.
void check_strings_file(const std::string& path, const std::string& bytes, Findings& out,
                        const FieldUses* uses);
// Line ends of a text file: LF only (note), CR LF and LF mixed, text after a Ctrl-Z (note).
// from: where the text starts (behind a KVF header).
void check_line_ends(const std::string& path, const std::string& bytes, std::size_t from,
                     Findings& out);

}  // namespace orba_check
