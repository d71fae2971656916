// The state of one KERV run, grouped by subsystem, and the two ways a run ends.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/forms/input_file.h"
#include "engine/layout/numbers.h"
#include "engine/layout/pzones.h"
#include "engine/profile.h"
#include "engine/run/diagnostics.h"
#include "engine/run/ebuffer.h"
#include "engine/text.h"
#include "platform/console.h"
#include "platform/devices.h"

namespace kerv {

// Command line, start-up and end.
struct RunState {
  Text<65> OutdevName;
  Text<81> argv0;
  Text<20> argv5;
  Text<4> StringFileExt;
  Text<81> BufferFileName;
  Text<81> Pfilename;
  Text<81> Testfilename;
  Text<80> ErrorMessage;
  bool reverse_order = false;
  bool extra_trays = false;
  std::int16_t page_start_vpos = 0;
  std::uint16_t page_start_hpos = 0;
  std::unique_ptr<orba::OutputStream> outdev;
  bool stdout_closed = false;  // standard output was closed when the process started
  std::string forms_tried;  // the names find_form tried, for the no-form line
  bool ending = false;  // end_run has begun: a failure now cannot start another end
};

// LineBuffer keeps its length, as every code and text of a line is appended to it.
struct LineText : Text<3000> {
  std::size_t used = 0;
  std::size_t len() const { return used; }
  void clear() {
    d[0] = 0;
    used = 0;
  }
  void set(const char* s) {
    Text::set(s);
    used = Text::len();
  }
};

// The seven work buffers allocated at start-up.
struct Buffers {
  std::unique_ptr<LineText> LineBuffer;
  std::unique_ptr<Text<256>> ReadLineBuffer;
  std::unique_ptr<Text<1000>> FuncBuffer;
  std::unique_ptr<Text<20>> AlignBuffer;
  std::unique_ptr<Text<512>> ContinuedHeaderBuffer;
  std::unique_ptr<Text<512>> CurrentHeaderBuffer;
  std::unique_ptr<Text<1000>> WrapBuffer;
  bool allocated() const { return LineBuffer != nullptr; }
};

constexpr int kPages = 100;

struct PageEntry {
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  const char* header_top = nullptr;
  const char* header_bottom = nullptr;
  std::uint8_t pagetype = 0;
};

struct PageTable {
  PageEntry PagePointers[kPages + 1];  // the 101st entry is the guard
  std::int16_t page_count = 0;
  std::uint8_t page_kind = 0;
  bool auto_formfeed = true;
  bool ready_page = false;  // the current page holds a printer-ready copy
  std::vector<std::unique_ptr<char[]>> header_texts;  // continued headers, held to the end
  static constexpr char kNoHeader[1] = {0};
};

constexpr int kFieldStrings = 250;

struct StringsState {
  std::array<char*, kFieldStrings + 1> FieldStrings{};  // the last is the guard: null
  std::int16_t field_last = 0;
  std::vector<std::unique_ptr<char[]>> storage;
};

constexpr int kArgs = 10;

// The keyword that followed a keyword last time, as its bytes stood in the form: dense forms
// repeat the same few commands row after row, so the next line's keyword is nearly always
// known before it is read. Keywords of up to seven bytes are noted, with the byte that ended
// them ('(', the line end or a NUL).
struct KeywordGuess {
  std::uint64_t word = 1;  // those bytes as they stand behind the '.'; 0 past them
  std::uint64_t mask = 0;  // the bytes that count; no word matches while 0
  std::int16_t row = -1;
  std::uint8_t length = 0;
  std::uint8_t unused[11] = {};  // 32 bytes: the table takes whole pages, so the hot fields
                                 // behind it keep their places within a page
};
constexpr std::size_t kGuessRows = 128;  // one for each keyword row, and one more to start with

// Interpreter, keyword arguments and the current form file.
struct FormState {
  std::int16_t np[kArgs + 1] = {};  // the 11th is the guard
  const char* sp[kArgs + 1] = {};   // the 11th is the guard: null
  int arg_count = 0;   // np[arg_count] on are 0
  bool strings = true;  // some sp may be other than the empty text
  // The keyword as parse_dot_command leaves it (in upper case, cut at its '('), with its
  // length and its bytes in upper case for the table.
  const char* keyword = nullptr;
  std::size_t keyword_len = 0;
  std::uint64_t keyword_words[3] = {};
  KeywordGuess keyword_after[kGuessRows];
  std::int16_t last_row = kGuessRows - 1;  // the row of the last dot command taken straight
  std::uint8_t guess_line_end = 0;  // the line end the guesses were made with
  bool label_search = false;
  Text<33> LabelString;
  bool execute_commands = false;
  std::uint8_t form_kind = 0;  // 0 text lines, 1 addendum records
  InputFile file;              // the file being read: strings file or form
  std::string file_name;       // its DOS name, for messages
};

// Addendum record reader.
struct AddendumState {
  std::uint8_t record_type = 1;
  std::uint8_t prev_record_type = 1;
  std::int16_t block_mark = -1;
  std::int16_t para_end_mark = -1;
  std::uint8_t flags = 0;
  std::uint8_t prev_flags = 0;
  bool block_started = false;
  // The length of the record's text that next_addendum_line left in ReadLineBuffer for text_out,
  // or -1 when it is not known (text_out takes it once).
  std::int16_t text_length = -1;
};

struct SavedPos {
  std::int16_t vpos = 0;
  std::uint16_t hpos = 0;
};

// Output line and horizontal placement.
struct LineState {
  std::uint16_t hpos = 0;
  std::int16_t vpos = 0;
  std::uint16_t line_width = 0;
  std::int16_t pending_width = 0;
  std::uint8_t align_mode = 2;
  std::uint8_t prev_align_mode = 2;
  std::uint16_t center_pos = 0;
  std::uint16_t left_margin = 0;
  std::uint16_t right_margin = 2390;
  std::uint16_t left_text_end = 0;
  std::uint16_t right_text_start = 0;
  bool leader_pending = false;
  SavedPos saved[11];  // the 11th is the guard
  bool header_overflow = false;
  std::int16_t header_font = 0;
  bool box_text_active = false;
  std::uint16_t box_text_width = 0;
  bool only_page_codes = false;  // LineBuffer holds nothing but the font codes of a new page
  // AlignBuffer holds the code of an absolute move to align_target (the back-end's value).
  bool align_ready = false;
  std::int16_t align_target = 0;
  std::size_t align_len = 0;
};

constexpr std::uint8_t kAlignCentre = 1;
constexpr std::uint8_t kAlignLeft = 2;
constexpr std::uint8_t kAlignRight = 3;

// Text insertion settings.
struct TextState {
  std::uint8_t case_mode = 0;
  bool bold_flag = false;
  bool justify_flag = false;
  bool wrap_flag = false;
  bool wrap_lock = false;
  std::int16_t saved_font = 0;
  std::uint8_t fill_char = 0;
  std::int16_t fill_pitch = 0;
  std::int16_t fill_origin = 0;
  std::int16_t fill_adjust = 0;
  std::int16_t fill_font = 0;
  std::int16_t box_center = 0;
  std::int16_t box_top = 0;
  std::int16_t box_pad_top = 0;
  std::int16_t box_pad_bottom = 0;
  std::int16_t box_pad_left = 0;
  std::int16_t box_pad_right = 0;
  std::int16_t box_rule = 0;
};

// Line breaks and pagination.
struct PaginationState {
  std::int16_t std_page_len = 67;
  std::int16_t max_page_len = 70;
  std::int16_t min_widows = 3;
  std::int16_t min_orphans = 3;
  std::int16_t header_padding = 1;
  bool auto_crlf = false;
  bool auto_new_page = false;
  std::int16_t page_line_count = 0;
  std::int16_t block_lines = 0;
  std::int16_t para_lines = 0;
  std::uint32_t para_start = 0;
  std::int16_t para_count = 0;
  std::uint32_t block_start = 0;
  std::uint32_t prev_block_start = 0;
  bool break_pending = false;
  bool header_capture = false;
  bool header_blank_after = false;
  std::int16_t header_lines = 0;
};

// Spacing and font state of the printer command interface.
struct PrinterState {
  std::int16_t hmi = 0;
  std::int16_t vmi = 0;
  std::int16_t logical_font = 0;
  std::int16_t physical_font = 0;
  bool font_reload = false;
  std::int16_t h_abs_shift = 0;  // option letter 3 of the PCL build
};

struct Engine {
  std::uint8_t null_area[8] = {};  // never written; tested last by end_run

  const BuildProfile& profile;
  const PrinterBackend& backend;
  const MoveCodes& moves;  // the back-end's moves and spacings
  const FontSet& fonts;
  orba::Console& console;

  RunState run;
  Buffers buf;
  PageStore store;
  PageTable pages;
  StringsState strings;
  FormState forms;
  AddendumState addendum;
  LineState line;
  TextState text;
  NumberState numbers;
  PaginationState pag;
  ZoneState zones;
  PrinterState printer;
  Diagnostics* diag = nullptr;  // a checker watching the run; null in a normal run

  Engine(const BuildProfile& p, orba::Console& c);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The dynamic buffers, once allocated.
  LineText& LineBuffer() { return *buf.LineBuffer; }
  Text<256>& ReadLineBuffer() { return *buf.ReadLineBuffer; }
  Text<1000>& FuncBuffer() { return *buf.FuncBuffer; }
  Text<20>& AlignBuffer() { return *buf.AlignBuffer; }
  Text<512>& ContinuedHeaderBuffer() { return *buf.ContinuedHeaderBuffer; }
  Text<512>& CurrentHeaderBuffer() { return *buf.CurrentHeaderBuffer; }
  Text<1000>& WrapBuffer() { return *buf.WrapBuffer; }
};

// How a run ends: thrown by end_run and caught only by the program entry.
struct RunEnd {
  int code;
};

// The orderly end: tests the guards, removes the spill file, ends with code modulo 256.
[[noreturn]] void end_run(Engine& e, int code);
// Formats the message into ErrorMessage, shows it waiting for a key, ends with 255.
[[noreturn]] void fatal_error(Engine& e, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Formats into ErrorMessage (cut at its size) and returns it.
const char* format_message(Engine& e, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kerv
