// Form selection and printer-ready files.
#pragma once
#include <string>
#include <vector>

#include "engine/text.h"

namespace kerv {

struct Engine;

// The names in the current directory, in upper case, read once for the candidates of the form
// arguments looked up together. A name without a directory part that is not among them does
// not exist under any case, and is passed over without a reading of the directory of its own
// (each missing candidate would otherwise read the whole directory); any other name is
// looked for as always.
class CurrentNames {
 public:
  CurrentNames();
  bool may_exist(const char* name) const;

 private:
  std::vector<std::string> names_;
  bool read_ = false;
};

// Resolves a form argument into result (empty when no candidate exists), noting the names
// it tries in forms_tried behind those noted before; names: the current directory's, when
// read already. Ends the run with code 0 when a name without a period finds no file, after
// the line of report_no_form.
const char* find_form(Engine& e, const char* kind, const char* argument, TextRef result,
                      const CurrentNames* names = nullptr);
// Processes one form and ends its last page.
void process_form(Engine& e, const char* kind, const char* name);
// The line on standard error of a run that ends without printing because no form exists.
void report_no_form(const std::string& tried);
// The file name part of a DOS path: what follows its last backslash, slash or drive colon.
const char* last_component(const char* path);
// True when the DOS name can be opened for reading.
bool form_exists(const char* name);

}  // namespace kerv
