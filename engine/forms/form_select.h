// Form selection and printer-ready files.
#pragma once
#include "engine/text.h"

namespace kerv {

struct Engine;

// Resolves a form argument into result (empty when no candidate exists). Ends the run with
// code 0 when a name without a period finds no file.
const char* find_form(Engine& e, const char* kind, const char* argument, TextRef result);
// Processes one form and ends its last page.
void process_form(Engine& e, const char* kind, const char* name);
void copy_printer_ready(Engine& e, const char* name);
// True when the DOS name can be opened for reading.
bool form_exists(const char* name);

}  // namespace kerv
