/*
 * Tests for turning the text of a field into a printed number or into words. A field goes through
 * normalize_number, which leaves sign, digits and fraction, and then through group_thousands,
 * which adds the commas and blanks a zero. Both rewrite the buffer they are given, so their order
 * matters and both get the same decimal count. amount_in_words takes the raw field instead. The
 * helpers comma, words and normalize run these calls in guarded texts and check the guards
 * afterwards, while Exact supplies buffers without a spare byte for the tests of cut results and
 * of very long input.
 */
#include "engine/layout/numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using kerv::NumberWork;
using kerv::Text;
using kerv::TextRef;

// A heap buffer of exactly cap bytes, so that the sanitizer sees any write past it.
struct Exact {
  // Copies at most n - 1 characters of s and closes them with a zero byte, so a longer text is cut
  // to fit: Exact(8, "1234567") just holds its seven digits.
  explicit Exact(std::size_t n, const std::string& s = "") : cap(n), d(new char[n]) {
    // With n at zero, n - 1 would wrap round to the largest size and the zero byte would be
    // written outside the empty array.
    if (n == 0) return;
    std::size_t l = std::min(s.size(), n - 1);
    std::memcpy(d.get(), s.data(), l);
    d[l] = 0;
  }
  TextRef ref() { return TextRef{d.get(), cap}; }
  // The search for the end stops at cap, so a result without its zero byte does not make the test
  // itself read past the buffer.
  std::string str() const { return std::string(d.get(), strnlen(d.get(), cap)); }
  std::size_t cap;
  std::unique_ptr<char[]> d;
};

// What COMMA prints: normalised with rounding, then grouped, in a FuncBuffer-sized text.
std::string comma(const std::string& field, int decimals) {
  Text<1000> f;
  f.set(field.c_str());
  NumberWork w;
  const auto d = static_cast<std::int8_t>(decimals);
  // The field is source and destination at once: f.d is the memory that f.ref() describes.
  kerv::normalize_number(f.ref(), f.d, d, true);
  kerv::group_thousands(f.ref(), d, w);
  EXPECT_TRUE(w.intact());
  EXPECT_TRUE(f.intact());
  return f.c_str();
}

std::string words(const std::string& field) {
  Text<1000> f;
  f.set(field.c_str());
  kerv::amount_in_words(f.ref());
  EXPECT_TRUE(f.intact());
  return f.c_str();
}

std::string normalize(const std::string& src, int decimals, bool rounding) {
  // Results are cut to 49 characters, so a hundred bytes leave that cut to normalize_number and
  // not to the buffer.
  Text<100> out;
  const std::size_t len =
      kerv::normalize_number(out.ref(), src.c_str(), static_cast<std::int8_t>(decimals), rounding);
  // The returned length must be that of the stored text, after any cut.
  EXPECT_EQ(len, out.len()) << src;
  EXPECT_TRUE(out.intact());
  return out.c_str();
}

struct CommaCase {
  const char* field;
  int decimals;
  const char* printed;
};

TEST(Comma, FormatsFieldValues) {
  // Leading text is skipped and reading ends where the number cannot go on: 12-34 gives 12, 1.2.3
  // gives 1.2. Zero prints as blank, also when rounding made it zero, as with -0.004. Negative
  // decimals round digits before the point: 1235 at -1 gives 1,240. A value with no digit left of
  // the rounded places becomes zero and prints blank, 5 at -1 or 99 at -2, whereas 950 at -2 still
  // carries up to 1,000.
  const CommaCase cases[] = {
      {"$1,234.5", 2, "1,234.50"},
      {"999.995", 2, "1,000.00"},
      {"0.005", 2, "0.01"},
      {"-0.5", 2, "-0.50"},
      {"+5", 2, "5.00"},
      {"(12.50)", 2, "12.50"},
      {"1.5k", 2, "1,500.00"},
      {"0.5K", 2, "500.00"},
      {"abc", 2, ""},
      {"0", 2, ""},
      {"", 2, ""},
      {"-0.004", 2, ""},
      {"12-34", 2, "12.00"},
      {"1.2.3", 2, "1.20"},
      {"Total: 1 234", 2, "1.00"},
      {"12.5", 0, "13"},
      {"1234.56", 0, "1,235"},
      {"12K", 0, "12,000"},
      {"-0.5", 0, "-1"},
      {"0.4", 0, ""},
      {"123456", 0, "123,456"},
      {"1234", -1, "1,230"},
      {"1235", -1, "1,240"},
      {"5", -1, ""},
      {"1250", -2, "1,300"},
      {"950", -2, "1,000"},
      {"99", -2, ""},
      {"50", -2, ""},
      {"1.2345", 3, "1.235"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(comma(c.field, c.decimals), c.printed) << c.field << " with " << c.decimals;
}

TEST(Comma, GroupsUpToTwentyNineCharacters) {
  // The 26 digits and ".00" make 29 characters, the longest text that is grouped. It gains eight
  // commas.
  const std::string d26 = "12345678901234567890123456";
  EXPECT_EQ(comma(d26, 2), "12,345,678,901,234,567,890,123,456.00");
  // One more digit, or a sign, makes the text too long to group: printed as it is.
  EXPECT_EQ(comma(d26 + "7", 2), d26 + "7.00");
  EXPECT_EQ(comma("-" + d26, 2), "-" + d26 + ".00");
  // Grouping is also the step that drops a plus sign, so the sign stays on a text too long to
  // group.
  EXPECT_EQ(comma("+" + d26, 2), "+" + d26 + ".00");
  EXPECT_EQ(comma("+" + std::string(27, '0') + ".5", 3), "0.500");  // leading zeros do not count
}

struct NormalizeCase {
  const char* src;
  int decimals;
  bool rounding;
  const char* normalised;
};

// K moves the point three places to the right, and a zero written before the point stays in front:
// 0.5K becomes 0500, which group_thousands later trims to 500. Commas between digits are skipped.
// Unlike the grouped form, a zero keeps its sign here and is not blanked, so -7 at -1 gives -0.
TEST(NormalizeNumber, WritesSignDigitsAndFraction) {
  const NormalizeCase cases[] = {
      {"0.5K", 0, true, "0500"},        {"-0.5K", 0, true, "-0500"},
      {"12.5K", 0, false, "12500"},     {"1234.5678K", 2, true, "1234567.80"},
      {"+5", 2, true, "+5.00"},         {"-0", 2, true, "-0.00"},
      {"abc", 1, true, "0.0"},          {"K", 0, true, "0"},
      {".5", 1, true, "0.5"},           {"000123.4500", 3, true, "123.450"},
      {"1,2,3.4,5", 2, true, "123.45"}, {"999.995", 2, false, "999.99"},
      {"999.995", 2, true, "1000.00"},  {"-12.5", -1, true, "-10"},
      {"-7", -1, true, "-0"},           {"19.99", 0, false, "19"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize(c.src, c.decimals, c.rounding), c.normalised) << c.src;
    // The same in place: the source is the destination.
    Text<100> t;
    // The result can be longer than its source, as .5 becomes 0.5, so characters not yet read must
    // not be overwritten.
    t.set(c.src);
    kerv::normalize_number(t.ref(), t.d, static_cast<std::int8_t>(c.decimals), c.rounding);
    EXPECT_STREQ(t.c_str(), c.normalised) << c.src << " in place";
  }
}

TEST(NormalizeNumber, CutsLongFormsToFortyNineCharacters) {
  std::string digits;
  for (int k = 0; k < 10; ++k) digits += "1234567890";
  EXPECT_EQ(normalize(digits, 2, true), digits.substr(0, 49));
  EXPECT_EQ(normalize(digits + "K", -3, true), digits.substr(0, 49));
  // Three characters and 46 zeros make 49: the cut also applies to zeros that fill up the
  // decimals.
  EXPECT_EQ(normalize("1.5", 100, true), "1.5" + std::string(46, '0'));
  EXPECT_EQ(normalize("-1", 60, true), "-1." + std::string(46, '0'));
  // Digits far past what is kept do not disturb a short result.
  EXPECT_EQ(normalize("0." + std::string(80, '0') + "9", 2, true), "0.00");
  // The carry runs through both kept decimals into the whole part.
  EXPECT_EQ(normalize("0." + std::string(80, '9'), 2, true), "1.00");

  // A small destination takes what fits.
  Exact small(6);
  // Six bytes hold five characters and the zero byte. The return value counts what was stored, not
  // the nine digits of the source.
  EXPECT_EQ(kerv::normalize_number(small.ref(), "123456789", 0, true), 5u);
  EXPECT_EQ(small.str(), "12345");
  Exact one(1);
  EXPECT_EQ(kerv::normalize_number(one.ref(), "123", 2, true), 0u);
  EXPECT_EQ(one.str(), "");
}

struct GroupCase {
  const char* normalised;
  int decimals;
  const char* grouped;
};

TEST(GroupThousands, InsertsSeparators) {
  const GroupCase cases[] = {
      {"1234567.89", 2, "1,234,567.89"},
      {"-1234.50", 2, "-1,234.50"},
      {"-123.50", 2, "-123.50"},
      {"0.50", 2, "0.50"},
      {"0.00", 2, ""},
      {"-0", 0, ""},
      {"+5.00", 2, "5.00"},
      {"0500", 0, "500"},
      {"1000", 0, "1,000"},
      {"100", 0, "100"},
      {"", 2, ""},
  };
  // One work area serves all cases in turn, so nothing left from an earlier number may show up in
  // a later one.
  NumberWork w;
  for (const auto& c : cases) {
    Text<64> t;
    t.set(c.normalised);
    kerv::group_thousands(t.ref(), static_cast<std::int8_t>(c.decimals), w);
    EXPECT_STREQ(t.c_str(), c.grouped) << c.normalised;
  }
  EXPECT_TRUE(w.intact());
}

TEST(GroupThousands, LongestGroupedNumberFitsItsBuffers) {
  // 29 characters: sign and 28 digits give 38 characters, built in a 39-byte buffer.
  const std::string n = "-1234567890123456789012345678";
  Exact t(39, n);
  NumberWork w;
  kerv::group_thousands(t.ref(), 0, w);
  EXPECT_EQ(t.str(), "-1,234,567,890,123,456,789,012,345,678");
  EXPECT_TRUE(w.intact());

  // Thirty characters stay as they are, a zero one included.
  const std::string zero = "+" + std::string(29, '0');
  // Forty bytes would have room for the commas, so it is the length of thirty that keeps the text
  // as it is. The length is decided before the value, or this zero would come out blank.
  Exact z(40, zero);
  kerv::group_thousands(z.ref(), 0, w);
  EXPECT_EQ(z.str(), zero);

  // A caller buffer too small for the separators gets what fits.
  Exact cut(8, "1234567");
  // 1,234,567 needs nine characters; eight bytes take seven of them and the zero byte.
  kerv::group_thousands(cut.ref(), 0, w);
  EXPECT_EQ(cut.str(), "1,234,5");
  EXPECT_TRUE(w.intact());
}

TEST(GroupWords, SpellsOneToNineHundredNinetyNine) {
  const std::pair<int, const char*> cases[] = {
      {105, "One Hundred Five"},
      {120, "One Hundred Twenty"},
      {21, "Twenty One"},
      {40, "Forty"},
      {999, "Nine Hundred Ninety Nine"},
      {20, "Twenty"},
      {13, "Thirteen"},
      {100, "One Hundred"},
      {1, "One"},
      {0, ""},
      {-1, ""},
      {1000, ""},
  };
  for (const auto& [v, text] : cases) {
    Text<40> out;
    // The old text shows that a number outside 1 to 999 empties the buffer instead of leaving it
    // alone.
    out.set("old");
    kerv::group_words(v, out.ref());
    EXPECT_STREQ(out.c_str(), text) << v;
  }
}

TEST(AmountInWords, SpellsTheWholePart) {
  // Scale words bring a blank after them, so round amounts end in one. Twelve characters of the
  // whole part are used at most: 1000000000000 is read as 100000000000, one hundred billion. A
  // plus takes up one of the twelve, so +999999999999 loses its last nine. An amount whose whole
  // part is zero gives no words and no "Minus " either.
  const std::pair<const char*, const char*> cases[] = {
      {"1234.56", "One Thousand Two Hundred Thirty Four"},
      {"1000", "One Thousand "},
      {"2000000", "Two Million "},
      {"1001", "One Thousand One"},
      {"0", ""},
      {"", ""},
      {"no amount", ""},
      {"12.5K", "Twelve Thousand Five Hundred"},
      {"19.99", "Nineteen"},
      {"1,234,567.89", "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven"},
      {"999999999999",
       "Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety "
       "Nine Thousand Nine Hundred Ninety Nine"},
      {"1000000000000", "One Hundred Billion "},
      {"+1234", "One Thousand Two Hundred Thirty Four"},
      {"+999999999999",
       "Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred "
       "Ninety Nine Thousand Nine Hundred Ninety Nine"},
      // Negative amounts: the words of the absolute value after "Minus ".
      {"-1234", "Minus One Thousand Two Hundred Thirty Four"},
      {"-123", "Minus One Hundred Twenty Three"},
      {"-1000000", "Minus One Million "},
      {"-12.9", "Minus Twelve"},
      {"-0.75", ""},
  };
  for (const auto& [field, text] : cases) EXPECT_EQ(words(field), text) << field;
}

TEST(AmountInWords, SmallBufferTakesWhatFits) {
  // The buffer holds the amount first and the words afterwards; "Two Million " is cut to nine
  // characters.
  Exact t(10, "2000000");
  kerv::amount_in_words(t.ref());
  EXPECT_EQ(t.str(), "Two Milli");
}

// Hundreds of digits, points, K's and signs, in buffers of every size, for every decimal
// count: nothing is written past a buffer and every result keeps its shape.
TEST(Numbers, HostileInputStaysInsideItsBuffers) {
  std::vector<std::string> inputs = {
      std::string(400, '9'),
      "-" + std::string(300, '9') + "." + std::string(300, '9') + "K",
      "." + std::string(500, '9') + "K",
      std::string(200, 'K'),
      std::string(300, ','),
      "$(" + std::string(300, '0') + "1)",
  };
  std::string mixed;
  for (int k = 0; k < 120; ++k) mixed += "9.9K,0-+";
  inputs.push_back(mixed);
  std::string points;
  for (int k = 0; k < 200; ++k) points += "99.";
  inputs.push_back(points + "K");

  // At least one digit is required, and one after a point, so a cut may not leave a lone sign or
  // end in a point.
  const std::regex number("[+-]?[0-9]+(\\.[0-9]+)?");
  const std::regex grouped("-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]*)?");
  const std::regex spelled("[A-Za-z ]*");
  const std::size_t caps[] = {1, 2, 5, 13, 30, 39, 50, 1000};
  NumberWork w;
  for (const auto& in : inputs) {
    // The counter is an int because an 8-bit one could not pass 127 and the loop would not end.
    for (int d = -128; d <= 127; ++d) {
      const auto d8 = static_cast<std::int8_t>(d);
      for (std::size_t cap : caps) {
        Exact out(cap);
        const std::size_t len = kerv::normalize_number(out.ref(), in.c_str(), d8, true);
        ASSERT_LE(len, std::min<std::size_t>(kerv::kNumberMax, cap - 1));
        ASSERT_EQ(len, out.str().size());
        if (len > 0) {
          ASSERT_TRUE(std::regex_match(out.str(), number)) << out.str();
        }

        // Kept before group_thousands rewrites the buffer, as the length before grouping decides
        // what may be expected.
        const std::string normalised = out.str();
        kerv::group_thousands(out.ref(), d8, w);
        ASSERT_TRUE(w.intact());
        // Up to 29 characters grow to at most 38, so from 39 bytes on nothing is cut and the shape
        // must be complete. Longer texts stay ungrouped, and a zero is blank.
        if (cap >= 39 && normalised.size() <= 29 && !out.str().empty()) {
          ASSERT_TRUE(std::regex_match(out.str(), grouped)) << out.str();
        }
      }
      // The longest input has 960 characters, so it fits uncut and must give the same result as a
      // separate destination.
      Exact inplace(1000, in);
      kerv::normalize_number(inplace.ref(), inplace.d.get(), d8, true);
      ASSERT_EQ(inplace.str(), normalize(in, d, true));
    }
    for (std::size_t cap : caps) {
      Exact t(cap, in);
      kerv::amount_in_words(t.ref());
      ASSERT_TRUE(std::regex_match(t.str(), spelled)) << t.str();
    }
  }
}

}  // namespace
