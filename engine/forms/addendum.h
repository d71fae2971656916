// Addendum files: records with paragraph and block marks.
#pragma once

namespace kerv {

struct Engine;

// Reads one record into the record fields and ReadLineBuffer; false at the end of data.
bool read_record(Engine& e);
// The reader for form_kind 1: kEndOfData or the line's first character.
int next_addendum_line(Engine& e);

}  // namespace kerv
