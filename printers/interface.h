// The printer command interface: what differs between printer languages.
// A back-end only formats bytes and answers the few questions that really differ;
// every effect on the engine's position, spacing and font state is shared engine code.
#pragma once
#include <cstdint>

#include "engine/text.h"

namespace kerv {

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;

  // Dots to move an absolute horizontal position to the left (PCL's option letter 3).
  virtual std::int16_t h_abs_shift(const char* options) const = 0;
  // The moves and spacings, the codes of nearly every line, give the length they wrote.
  virtual std::size_t h_abs(TextRef out, std::int16_t h) const = 0;
  virtual std::size_t v_abs(TextRef out, std::int16_t v) const = 0;
  virtual std::size_t h_rel(TextRef out, std::int16_t d) const = 0;
  virtual std::size_t v_rel(TextRef out, std::int16_t d) const = 0;
  virtual std::size_t hmi(TextRef out, std::int16_t n) const = 0;
  virtual std::size_t vmi(TextRef out, std::int16_t n) const = 0;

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
