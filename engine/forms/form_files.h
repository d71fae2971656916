// Opening text forms, KVF forms and addendum files.
#pragma once

namespace kerv {

struct Engine;

// Opens, checks and interprets one form file.
void open_form(Engine& e, const char* name);
// The same for a form that open_input has opened as the current file.
void interpret_open_form(Engine& e, const char* name);
// Opens the form or strings file named for reading as the current file. False when it cannot
// be opened; one that is no regular file (a FIFO, a device) is refused with a fatal message.
bool open_input(Engine& e, const char* name);
// The byte that ends a KVF header: SCANTO (low 8 bits) or 26.
unsigned char kvf_marker();

}  // namespace kerv
