#include "platform/keycodes.h"

#include <array>
#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"

namespace orba {

namespace {

// Scan codes of the US keyboard for the printable ASCII characters 0x20..0x7E.
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr std::uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100,
                        kIns = 0x5200, kDel = 0x5300;

struct Sequence {
  const char* bytes;
  std::uint16_t code;
};

// What xterm, tmux/screen, rxvt and the Linux console send, in normal and application mode.
constexpr Sequence kSequences[] = {
    {"\x1b[A", keys::kUp},    {"\x1b[B", keys::kDown}, {"\x1b[C", keys::kRight},
    {"\x1b[D", keys::kLeft},  {"\x1bOA", keys::kUp},   {"\x1bOB", keys::kDown},
    {"\x1bOC", keys::kRight}, {"\x1bOD", keys::kLeft}, {"\x1bOP", 0x3B00},
    {"\x1bOQ", 0x3C00},       {"\x1bOR", 0x3D00},      {"\x1bOS", 0x3E00},
    {"\x1b[11~", 0x3B00},     {"\x1b[12~", 0x3C00},    {"\x1b[13~", 0x3D00},
    {"\x1b[14~", 0x3E00},     {"\x1b[15~", 0x3F00},    {"\x1b[17~", 0x4000},
    {"\x1b[18~", 0x4100},     {"\x1b[19~", 0x4200},    {"\x1b[20~", 0x4300},
    {"\x1b[21~", 0x4400},     {"\x1b[[A", 0x3B00},     {"\x1b[[B", 0x3C00},
    {"\x1b[[C", 0x3D00},      {"\x1b[[D", 0x3E00},     {"\x1b[[E", 0x3F00},
    {"\x1b[H", kHome},        {"\x1bOH", kHome},       {"\x1b[1~", kHome},
    {"\x1b[7~", kHome},       {"\x1b[F", kEnd},        {"\x1bOF", kEnd},
    {"\x1b[4~", kEnd},        {"\x1b[8~", kEnd},       {"\x1b[5~", kPgUp},
    {"\x1b[6~", kPgDn},       {"\x1b[2~", kIns},       {"\x1b[3~", kDel},
};

struct KeyName {
  const char* name;
  std::uint16_t code;
};

constexpr KeyName kKeyNames[] = {
    {"ENTER", keys::kEnter},
    {"ESC", keys::kEsc},
    {"SPACE", keys::kSpace},
    {"TAB", keys::kTab},
    {"BACKSPACE", keys::kBackspace},
    {"F1", 0x3B00},
    {"F2", 0x3C00},
    {"F3", 0x3D00},
    {"F4", 0x3E00},
    {"F5", 0x3F00},
    {"F6", 0x4000},
    {"F7", 0x4100},
    {"F8", 0x4200},
    {"F9", 0x4300},
    {"F10", 0x4400},
    {"UP", keys::kUp},
    {"DOWN", keys::kDown},
    {"LEFT", keys::kLeft},
    {"RIGHT", keys::kRight},
};

bool same_upper(std::string_view word, const char* name) {
  std::size_t n = std::strlen(name);
  if (word.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key a CP437 character is typed as when no US key gives it: the character, scan code 0.
std::uint16_t key_for_unicode(char32_t ch) {
  if (ch < 0x80) return key_for_char(static_cast<unsigned char>(ch));
  int b = unicode_to_cp437(ch);
  return b > 0 ? static_cast<std::uint16_t>(b) : 0;
}

// The key of one script word without its '+', or -1 when the word is no key.
int script_word_key(std::string_view w) {
  char32_t ch;
  if (!w.empty() && decode_utf8(w.data(), w.size(), ch) == static_cast<int>(w.size())) {
    std::uint16_t k = key_for_unicode(ch);
    return k != 0 ? k : -1;
  }
  for (const KeyName& k : kKeyNames)
    if (same_upper(w, k.name)) return k.code;
  if (w.size() >= 3 && w.size() <= 6 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    int v = 0;
    for (char c : w.substr(2)) {
      int d = hex_digit(c);
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }
  return -1;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::uint16_t key_for_char(unsigned char c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<std::uint16_t>(kPrintableScan[c - 0x20] << 8 | c);
  switch (c) {
    case '\r':
    case '\n':
      return keys::kEnter;
    case '\t':
      return keys::kTab;
    case 0x08:
    case 0x7F:
      return keys::kBackspace;
    case 0x1B:
      return keys::kEsc;
    default:
      break;
  }
  if (c >= 1 && c <= 26) {  // Ctrl-A .. Ctrl-Z: the letter's scan code
    return static_cast<std::uint16_t>(kPrintableScan['A' + c - 1 - 0x20] << 8 | c);
  }
  return 0;
}

void KeyDecoder::decode(bool settled, std::deque<std::uint16_t>& keys) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const char* s = pending_.data() + at;
    std::size_t n = pending_.size() - at;
    auto b = static_cast<unsigned char>(s[0]);
    if (b != 0x1B) {
      char32_t ch;
      int len = decode_utf8(s, n, ch);
      if (len == 0 && !settled) break;
      if (len <= 0) {  // a stray byte
        ++at;
        continue;
      }
      if (std::uint16_t k = key_for_unicode(ch)) keys.push_back(k);
      at += static_cast<std::size_t>(len);
      continue;
    }
    std::string_view rest(s, n);
    bool matched = false, prefix = false;
    for (const Sequence& q : kSequences) {
      std::string_view seq(q.bytes);
      if (rest.substr(0, seq.size()) == seq) {
        keys.push_back(q.code);
        at += seq.size();
        matched = true;
        break;
      }
      if (seq.substr(0, rest.size()) == rest) prefix = true;
    }
    if (matched) continue;
    // An unfinished CSI (ESC [ parameters) may still become a known or droppable sequence.
    std::size_t end = 0;
    if (n >= 2 && rest[1] == '[') {
      std::size_t i = 2;
      while (i < n && static_cast<unsigned char>(rest[i]) >= 0x20 &&
             static_cast<unsigned char>(rest[i]) <= 0x3F)
        ++i;
      if (i < n && static_cast<unsigned char>(rest[i]) >= 0x40 &&
          static_cast<unsigned char>(rest[i]) <= 0x7E)
        end = i + 1;
      else if (i == n)
        prefix = true;
    } else if (n >= 3 && rest[1] == 'O') {
      end = 3;
    } else if (n < 3 && (n == 1 || rest[1] == 'O')) {
      prefix = true;
    }
    if (prefix && !settled) break;
    if (end != 0) {  // an escape sequence of a key we do not know
      at += end;
      continue;
    }
    keys.push_back(keys::kEsc);
    ++at;
  }
  pending_.erase(0, at);
}

std::vector<ScriptedKey> parse_key_script(std::string_view script, std::vector<std::string>& bad) {
  std::vector<ScriptedKey> out;
  std::size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && is_blank(script[i])) ++i;
    std::size_t start = i;
    while (i < script.size() && !is_blank(script[i])) ++i;
    if (i == start) break;
    std::string_view word = script.substr(start, i - start);
    ScriptedKey k;
    if (word.size() > 1 && word[0] == '+') {
      k.ahead = true;
      word.remove_prefix(1);
    }
    int code = script_word_key(word);
    if (code < 0) {
      bad.emplace_back(script.substr(start, i - start));
      continue;
    }
    k.code = static_cast<std::uint16_t>(code);
    out.push_back(k);
  }
  return out;
}

}  // namespace orba
