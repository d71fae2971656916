// Form selection and printer-ready files.
#pragma once
#include <string>

#include "engine/text.h"

namespace kerv {

struct Engine;

// Resolves a form argument into result (empty when no candidate exists), noting the names
// it tries in forms_tried behind those noted before. Ends the run with code 0 when a name
// without a period finds no file, after the line of report_no_form.
const char* find_form(Engine& e, const char* kind, const char* argument, TextRef result);
// Processes one form and ends its last page.
void process_form(Engine& e, const char* kind, const char* name);
void copy_printer_ready(Engine& e, const char* name);
// The line on standard error of a run that ends without printing because no form exists.
void report_no_form(const std::string& tried);
// The file name part of a DOS path: what follows its last backslash, slash or drive colon.
const char* last_component(const char* path);
// True when the DOS name can be opened for reading.
bool form_exists(const char* name);

}  // namespace kerv
