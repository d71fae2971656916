// Number formatting (COMMA) and amounts in words (TXTNUM).
#include "engine/layout/numbers.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/text_insert.h"

namespace kerv {

namespace {

// Digits read from a field; later ones are dropped. Enough for every number whose
// normalised form fits kNumberMax, rounding digit included.
constexpr std::size_t kScanDigits = 64;
// Room for the read digits, the zeros of a K, up to 127 fraction zeros and a carry.
constexpr std::size_t kDigitRoom = kScanDigits + 3 + 127 + 1;
// Longest normalised number that is grouped; longer ones are printed as they are.
constexpr std::size_t kGroupMax = 29;
// An amount in words is read from exactly this many characters.
constexpr std::size_t kWordsWidth = 12;

constexpr const char* kOnes[21] = {
    "",         "One",     "Two",     "Three",     "Four",     "Five",     "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",   "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};
constexpr const char* kTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                   "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
constexpr const char* kGroupNames[4] = {" Billion ", " Million ", " Thousand ", ""};

// Put in front of the words of a negative amount; a zero amount stays without words.
constexpr const char kMinus[] = "Minus ";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a group of three characters as an integer: blanks, an optional sign, digits.
int read_group(const char* g) {
  std::size_t k = 0;
  while (k < 3 && g[k] == ' ') ++k;
  bool negative = false;
  if (k < 3 && (g[k] == '+' || g[k] == '-')) negative = g[k++] == '-';
  int v = 0;
  while (k < 3 && is_digit(g[k])) v = v * 10 + (g[k++] - '0');
  return negative ? -v : v;
}

}  // namespace

std::size_t normalize_number(TextRef dest, const char* src, std::int8_t decimals, bool rounding) {
  char dig[kDigitRoom];
  std::size_t n = 0;  // digits held
  int f = 0;          // fraction digits among them
  bool point = false;
  const char* p = src;

  while (*p && !is_digit(*p) && *p != ',' && *p != '.' && *p != '+' && *p != '-') ++p;
  char sign = 0;
  if (*p == '+' || *p == '-') sign = *p++;

  // Only the first kScanDigits digits are kept, so the held digits are always a prefix.
  auto put = [&](char c) {
    if (n >= kScanDigits) return false;
    dig[n++] = c;
    return true;
  };
  for (;; ++p) {
    const char c = *p;
    if (c == ',') continue;
    if (c == '.') {
      if (point) break;
      point = true;
      if (n == 0) put('0');
      continue;
    }
    if (!is_digit(c)) break;
    if (c == '0' && n == 0 && !point) continue;
    if (put(c) && point) ++f;
  }

  // A K multiplies by 1000.
  if ((*p == 'k' || *p == 'K') && (n > 0 || point)) {
    f -= 3;
    for (; f < 0; ++f) dig[n++] = '0';
  }
  if (n == 0) dig[n++] = '0';
  for (; f < decimals; ++f) dig[n++] = '0';

  int d = decimals;
  int i = static_cast<int>(n) - f;
  if (i + d < 1) {  // every integer digit is dropped: zero
    dig[0] = '0';
    n = 1;
    f = d = 0;
    i = 1;
  }

  if (rounding) {
    const int at = i + d;
    if (static_cast<std::size_t>(at) < n && dig[at] >= '5') {
      int k = at - 1;
      for (; k >= 0 && dig[k] == '9'; --k) dig[k] = '0';
      if (k >= 0) {
        ++dig[k];
      } else {
        std::memmove(dig + 1, dig, n);
        dig[0] = '1';
        ++n;
        ++i;
      }
    }
  }

  if (d > 0) {
    n = static_cast<std::size_t>(i + d);
    f = d;
  } else {
    std::fill(dig + i + d, dig + i, '0');
    n = static_cast<std::size_t>(i);
    f = 0;
  }

  // The source is read in full: dest may now be written even when it is src.
  if (dest.cap == 0) return 0;
  const std::size_t limit = std::min(kNumberMax, dest.cap - 1);
  std::size_t len = 0;
  auto out = [&](char c) {
    if (len < limit) dest.d[len++] = c;
  };
  if (sign) out(sign);
  const std::size_t point_at = n - static_cast<std::size_t>(f);
  for (std::size_t k = 0; k < n; ++k) {
    if (f > 0 && k == point_at) out('.');
    out(dig[k]);
  }
  // A cut right behind the point, or one that leaves only the sign, drops it.
  if (len > 0 && dest.d[len - 1] == '.') --len;
  if (len == 1 && sign) len = 0;
  dest.d[len] = 0;
  return len;
}

void group_thousands(TextRef text, std::int8_t decimals, NumberWork& w) {
  const std::size_t len = text.len();
  if (len == 0 || len > kGroupMax) return;
  if (std::none_of(text.d, text.d + len, [](char c) { return c >= '1' && c <= '9'; })) {
    text.clear();
    return;
  }

  w.clear();
  w.append(text.d, len);
  const char* s = w.d;
  const bool negative = *s == '-';
  if (*s == '+' || *s == '-') ++s;
  const char* dot = std::strchr(s, '.');
  const char* int_end = dot ? dot : s + std::strlen(s);
  while (int_end - s > 1 && *s == '0') ++s;

  text.clear();
  if (negative) text.push('-');
  const std::size_t digits = static_cast<std::size_t>(int_end - s);
  for (std::size_t k = 0; k < digits; ++k) {
    if (k > 0 && (digits - k) % 3 == 0) text.push(',');
    text.push(s[k]);
  }
  if (decimals > 0) {
    text.push('.');
    if (dot) text.append(dot + 1);
  }
}

void group_words(int v, TextRef out) {
  out.clear();
  if (v < 1 || v > 999) return;
  const int h = v / 100;
  int t = v % 100;
  if (h > 0) {
    out.append(kOnes[h]);
    out.append(" Hundred");
    if (t != 0) out.append(" ");
  }
  if (t > 20) {
    out.append(kTens[t / 10]);
    t %= 10;
    if (t != 0) out.append(" ");
  }
  out.append(kOnes[t]);
}

// A negative amount reads as its absolute value after "Minus ": its "-" takes the place
// in the twelve characters that a "+" would take, and reads as nothing.
void amount_in_words(TextRef text) {
  Text<kNumberMax + 1> number;
  normalize_number(number.ref(), text.d, 0, false);
  const bool negative = number.d[0] == '-';
  if (negative) number.d[0] = '+';

  char fit[kWordsWidth + 1];
  const std::size_t len = number.len();
  const std::size_t pad = len < kWordsWidth ? kWordsWidth - len : 0;
  std::memset(fit, ' ', pad);
  std::memcpy(fit + pad, number.d, kWordsWidth - pad);
  fit[kWordsWidth] = 0;

  Text<160> words;
  Text<32> group;
  for (std::size_t g = 0; g < 4; ++g) {
    group_words(read_group(fit + 3 * g), group.ref());
    if (group.empty()) continue;
    words.append(group.d);
    words.append(kGroupNames[g]);
  }

  text.clear();
  if (negative && !words.empty()) text.append(kMinus);
  text.append(words.d);
}

// Decimal counts beyond the signed 8-bit range are held at its ends.
void op_comma(Engine& e) {
  const std::int8_t d = static_cast<std::int8_t>(std::clamp<int>(e.forms.np[1], -128, 127));
  TextRef f = e.FuncBuffer().ref();
  field_value(e, f, e.forms.np[0]);
  normalize_number(f, f.d, d, true);
  group_thousands(f, d, e.numbers.w);
  text_out(e, f);
}

void op_txtnum(Engine& e) {
  TextRef f = e.FuncBuffer().ref();
  field_value(e, f, e.forms.np[0]);
  amount_in_words(f);
  text_out(e, f);
}

}  // namespace kerv
