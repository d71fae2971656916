// The strings file and the line reader shared with text forms.
#pragma once
#include <cstdint>

#include "engine/text.h"

namespace kerv {

struct Engine;

constexpr int kEndOfData = -1;

// Reads the strings file named by the DOS name into FieldStrings.
void read_strings_file(Engine& e, const char* name);
// Copies value n into dest; a number without a value gives the empty text.
void field_value(Engine& e, TextRef dest, int n);
// Reads the next line of the current file into ReadLineBuffer: kEndOfData, or its first
// character (0 for an empty line).
int read_form_line(Engine& e);

}  // namespace kerv
