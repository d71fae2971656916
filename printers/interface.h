// The printer command interface: what differs between printer languages.
// A back-end only formats bytes and answers the few questions that really differ;
// every effect on the engine's position, spacing and font state is shared engine code.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/text.h"

namespace kerv {

// A few fixed bytes of a code, as one word (the first byte lowest, zero behind them).
struct CodeBytes {
  std::uint64_t word = 0;
  std::uint8_t len = 0;
};
constexpr CodeBytes code_bytes(const char* s) {
  CodeBytes b;
  for (; s[b.len]; ++b.len)
    b.word |= std::uint64_t{static_cast<unsigned char>(s[b.len])} << (8 * b.len);
  return b;
}

// A move or spacing, the codes of nearly every line: fixed bytes around one number, [0] for
// a value of at least 0 and [1] for one below 0. The engine formats it in place from this.
struct MoveCode {
  CodeBytes lead[2];
  CodeBytes tail[2];
  std::int16_t scale = 1;   // the number is the value times scale (in 16 bits)
  bool magnitude = false;   // a number below 0 is sent negated (in 16 bits)
  bool hundredths = false;  // sent as hundredths: the units, a period, two digits
};
constexpr MoveCode move_code(const char* lead, const char* tail) {
  return MoveCode{{code_bytes(lead), code_bytes(lead)}, {code_bytes(tail), code_bytes(tail)}};
}
struct MoveCodes {
  MoveCode h_abs, v_abs, h_rel, v_rel, hmi, vmi;
};

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;

  // Dots to move an absolute horizontal position to the left (PCL's option letter 3).
  virtual std::int16_t h_abs_shift(const char* options) const = 0;
  virtual const MoveCodes& moves() const = 0;

  virtual void paper(TextRef out, bool legal) const = 0;
  // PCL sends the page size with a line spacing of 50 dots and restores it afterwards.
  virtual bool paper_with_vmi() const = 0;
  virtual bool tray_allowed(std::int16_t n, bool extra_trays) const = 0;
  virtual void tray(TextRef out, std::int16_t n) const = 0;
  virtual void download_font(TextRef out, std::int16_t n) const = 0;
  // The option-letter rule of font mapping, applied to the physical font of the table.
  virtual std::int16_t map_physical(std::int16_t physical, bool reverse_order) const = 0;

  // A rule is: begin codes, the relative move along it, end codes.
  virtual void h_rule_begin(TextRef out, std::int16_t length, std::int16_t thickness) const = 0;
  virtual void h_rule_end(TextRef out, std::int16_t length, std::int16_t thickness) const = 0;
  virtual void v_rule_begin(TextRef out, std::int16_t length, std::int16_t thickness) const = 0;
  virtual void v_rule_end(TextRef out, std::int16_t length, std::int16_t thickness) const = 0;
  // The pattern or level for a shade percentage, -1 when the percentage is not allowed.
  virtual int shade_pattern(std::int16_t percent) const = 0;
  virtual void shade(TextRef out, std::int16_t height, std::int16_t width, int pattern) const = 0;

  // Leader: Canon surrounds plain fill characters with spacing-mode codes;
  // PCL follows each fill character with a move onto the grid and refuses long leaders.
  virtual void leader_mode_on(TextRef out) const = 0;
  virtual void leader_mode_off(TextRef out) const = 0;
  virtual bool leader_steps() const = 0;
  virtual bool leader_too_long(std::int16_t count) const = 0;
};

const PrinterBackend& canon_backend();
const PrinterBackend& pcl_backend();

}  // namespace kerv
