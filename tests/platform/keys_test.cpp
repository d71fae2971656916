/*
 * Turns raw terminal bytes and the words of a key script into 16-bit PC key codes and compares
 * them with tables. The high byte is the scan code and the low byte the character: P is 0x1950,
 * with 0x50 for the letter. A decoder keeps the bytes it is fed until decode() can append finished
 * keys to the caller's queue; the settled flag tells it to stop waiting for the rest of a
 * sequence.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/keycodes.h"

namespace {

std::vector<std::uint16_t> decode(const std::string& bytes, bool settled = true) {
  orba::KeyDecoder d;
  d.feed(bytes);
  std::deque<std::uint16_t> keys;
  d.decode(settled, keys);
  return {keys.begin(), keys.end()};
}

using Codes = std::vector<std::uint16_t>;

TEST(KeyDecoder, TerminalBytesBecomePcKeyCodes) {
  const std::pair<const char*, Codes> cases[] = {
      {"Py", {0x1950, 0x1579}},
      {"YNn C", {0x1559, 0x314E, 0x316E, 0x3920, 0x2E43}},
      {"!~|", {0x0221, 0x297E, 0x2B7C}},
      {"\r\n\t\x7f\x08", {0x1C0D, 0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
      {"\x01\x1a", {0x1E01, 0x2C1A}},  // Ctrl-A, Ctrl-Z
      {"\x1bOP\x1b[13~\x1bOR\x1b[21~", {0x3B00, 0x3D00, 0x3D00, 0x4400}},
      {"\x1b[[A\x1b[15~", {0x3B00, 0x3F00}},  // Linux console F1, F5
      {"\x1b[A\x1b[B\x1bOC\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"\x1b[1;5Ax", {0x2D78}},  // an unknown sequence goes whole
      {"\x1b", {0x011B}},
      {"\x1bx", {0x011B, 0x2D78}},
      {"\x1b\x1b[A", {0x011B, 0x4800}},
      {"\xc3\xa9\xe2\x95\x94", {0x0082, 0x00C9}},  // é and ╔ as CP437 characters
      {"\xff"
       "a",
       {0x1E61}},  // a stray byte is dropped
  };
  for (const auto& [bytes, codes] : cases) EXPECT_EQ(decode(bytes), codes) << bytes;
}

TEST(KeyDecoder, UnfinishedSequenceWaitsForItsRest) {
  orba::KeyDecoder d;
  std::deque<std::uint16_t> keys;
  d.feed("a\x1b[");
  d.decode(false, keys);
  EXPECT_EQ(keys, (std::deque<std::uint16_t>{0x1E61}));
  EXPECT_TRUE(d.has_pending_bytes());
  // The B completes the ESC [ kept from the first feed. The queue is not cleared in between, so
  // 0x5000 is appended behind 0x1E61.
  d.feed("B");
  d.decode(false, keys);
  EXPECT_EQ(keys, (std::deque<std::uint16_t>{0x1E61, 0x5000}));
  EXPECT_FALSE(d.has_pending_bytes());
  d.feed("\x1b");
  // A lone ESC may still begin a longer sequence, so unsettled decoding adds no key and the queue
  // stays at two.
  d.decode(false, keys);
  EXPECT_EQ(keys.size(), 2u);
  d.decode(true, keys);  // nothing more came: the Esc key
  EXPECT_EQ(keys.back(), 0x011B);
}

TEST(KeyScript, WordsAndTypedAheadMarks) {
  std::vector<std::string> bad;
  // A leading + marks a key as typed ahead, but + alone is the plus key itself, and ++ is that key
  // typed ahead. 0x12345 is refused because it does not fit in 16 bits.
  auto keys = orba::parse_key_script(
      "P y Y N n C Enter esc Space TAB Backspace F1 F3 F10 Up Down Left Right "
      "0x3D00 0x1b +x + ++ \xe2\x95\x94 Foo 0xZZ F11 0x12345",
      bad);
  const std::pair<std::uint16_t, bool> expected[] = {
      {0x1950, false}, {0x1579, false}, {0x1559, false}, {0x314E, false}, {0x316E, false},
      {0x2E43, false}, {0x1C0D, false}, {0x011B, false}, {0x3920, false}, {0x0F09, false},
      {0x0E08, false}, {0x3B00, false}, {0x3D00, false}, {0x4400, false}, {0x4800, false},
      {0x5000, false}, {0x4B00, false}, {0x4D00, false}, {0x3D00, false}, {0x001B, false},
      {0x2D78, true},  {0x0D2B, false}, {0x0D2B, true},  {0x00C9, false},
  };
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].code, expected[i].first) << i;
    EXPECT_EQ(keys[i].ahead, expected[i].second) << i;
  }
  EXPECT_EQ(bad, (std::vector<std::string>{"Foo", "0xZZ", "F11", "0x12345"}));
}

}  // namespace
