// One KERV run made twice, by the engine's fast paths and by its step-by-step build, from
// forms generated out of a stream of choice bytes. Both must print the same.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orba_paths {

// The files and the command line of one run.
struct Case {
  int build = 0;              // 0 8II, 1 CN2, 2 HP2
  std::string strings;        // the strings file's bytes
  std::string foreground;     // the foreground form's bytes (a KVF form or an addendum file)
  bool addendum = false;      // the foreground is an addendum file
  bool text_form = false;     // the foreground is a plain text form
  std::string background;     // the background KVF form's bytes
  std::string options;        // option letters, empty for none
  std::string ebufram;        // EBUFRAM, empty for none
  bool clock = false;         // a form prints the date or the time (DATE, SYSTIME)
};

// What the run printed and how it ended.
struct Outcome {
  int code = 0;
  std::string output;         // Outdev's bytes
  std::string screen;         // the message row at every wait and at the end
};

// The foreground's file name.
inline std::string foreground_name(const Case& c) {
  return c.addendum ? "F.ADA" : c.text_form ? "F.TXT" : "F.KVF";
}

// The pages of an output, as the printer takes them: the bytes up to and with each form feed.
std::vector<std::string> pages_of(const std::string& output);

// Generates a case from the bytes (a fuzzer's input, or a seeded random stream): every keyword
// in any order with its kind of arguments, texts of lengths around the block sizes, fields,
// labels and conditions, wrap and justification, addendum records. Bytes that run out end the
// form where it stands.
Case generate(const std::uint8_t* bytes, std::size_t n);

// The text of a case for a failure report: the command line and each file.
std::string describe(const Case& c);

// The first difference of two outcomes in words (page, byte, both sides in the sequence
// notation), or empty when they are the same.
std::string difference(const Outcome& fast, const Outcome& steps);

// Runs the case through both engines in dir and gives their first difference. A case that
// prints the clock is run once more when they differ: the second may have turned between
// the two runs, but not again at once.
std::string compare_paths(const Case& c, const std::string& dir);

}  // namespace orba_paths

// The run in a fresh directory below dir (the process's current directory is changed for it
// and put back).
namespace kerv {
orba_paths::Outcome run_case(const orba_paths::Case& c, const std::string& dir);
}
namespace kerv_steps {
orba_paths::Outcome run_case(const orba_paths::Case& c, const std::string& dir);
}
