// The PC character set (code page 437) and its Unicode characters.
#pragma once
#include <cstdint>
#include <string>

namespace orba {

// The Unicode character a CP437 byte shows as; 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);
// The CP437 byte that shows the Unicode character, or -1 when there is none.
int unicode_to_cp437(char32_t ch);
// Appends the UTF-8 bytes of a Unicode character.
void append_utf8(std::string& out, char32_t ch);
// Decodes one UTF-8 character at the front of s (n bytes). Returns the bytes it takes,
// 0 when s ends inside the character, or -1 when the bytes are no valid UTF-8.
int decode_utf8(const char* s, std::size_t n, char32_t& ch);

}  // namespace orba
