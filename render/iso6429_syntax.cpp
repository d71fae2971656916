#include "render/iso6429_syntax.h"

namespace orba_render {

ControlSequence parse_control_sequence(std::string_view s, std::size_t at) {
  ControlSequence q;
  std::size_t i = at + (static_cast<unsigned char>(s[at]) == 0x9B ? 1 : 2);
  const std::size_t p0 = i;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t i0 = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  q.params = s.substr(p0, i0 - p0);
  q.intermediates = s.substr(i0, i - i0);
  bool sound = true;
  // Parameter bytes after an intermediate (a minus sign in front of a number, for one) break
  // the syntax; the sequence still runs to its final byte.
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) {
    sound = false;
    ++i;
  }
  if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7E) {
    q.final = s[i++];
    q.complete = sound;
  }
  // Without a final byte the length stops before the byte that did not fit, so ESC [ 1 2 CR has
  // length 4 and the CR is still to be read.
  q.length = i - at;
  return q;
}

ControlSequence parse_escape(std::string_view s, std::size_t at) {
  ControlSequence q;
  std::size_t i = at + 1;
  const std::size_t i0 = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  q.intermediates = s.substr(i0, i - i0);
  if (i < s.size() && s[i] >= 0x30 && s[i] <= 0x7E) {
    q.final = s[i++];
    q.complete = true;
  }
  q.length = i - at;
  return q;
}

std::optional<Numbers> numbers(std::string_view params) {
  // Built where the caller holds it (every return is of `out`): a copy of the parameters
  // just written would wait on the writes.
  std::optional<Numbers> out(std::in_place);
  std::optional<long> value;
  int digits = 0;
  for (char c : params) {
    if (c == ';') {
      if (!out->add(value)) break;
      value.reset();
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 9) break;
      value = value.value_or(0) * 10 + (c - '0');
    } else {
      out.reset();
      return out;
    }
  }
  if (digits > 9 || !out->add(value)) out.reset();
  return out;
}

}  // namespace orba_render
