// Addendum files written from a readable description, so that fixtures stay legible.
//
// One item a line; blank lines and lines starting with '#' are ignored:
//   version N          the version byte, which the file starts with (1 when not given)
//   B E FLAGS |TEXT    a record: block mark, paragraph-end mark, flags, then its text
//   raw HH HH ...      bytes as they are, in hexadecimal (incomplete records, file tails)
// A mark is B or E for -1, '.' for 0, or a decimal number. FLAGS is their sum in decimal
// (1 ends the paragraph, 2 header, 4 read on to the paragraph end, 16 skipped). The text
// runs from behind the '|' to the end of the line; \t, \r, \n, \f, \\ and \xHH stand for
// their bytes. Each record is written as: reserved byte 0, the two marks as little-endian
// words, the text and its NUL, the flags, reserved byte 0.
#pragma once
#include <string>
#include <string_view>

namespace orba_tools {

std::string addendum_bytes(std::string_view description);

}  // namespace orba_tools
