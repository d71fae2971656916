// Placeholders until the page store and the strings file are written; this file goes then.
#include "engine/engine.h"
#include "engine/forms/strings_file.h"
namespace kerv {
bool ebuffer_open_spill(Engine&) { return true; }
void ebuffer_init(Engine&, std::uint16_t) {}
void ebuffer_put(Engine&, std::uint32_t, std::uint8_t) {}
std::uint8_t ebuffer_get(Engine&, std::uint32_t) { return 0; }
void ebuffer_close(Engine&) {}
void ebuffer_append(Engine&, const char*, std::size_t) {}
std::uint16_t ebufram_paragraphs(const char*) { return 0; }
void read_strings_file(Engine&, const char*) {}
void field_value(Engine&, TextRef d, int) { d.clear(); }
int read_form_line(Engine&) { return kEndOfData; }
}  // namespace kerv
