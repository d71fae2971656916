// The Canon decoder's short way for the commonest sequences (8-bit CSI with a number and a
// move, or the spacing) against its general parser, which reads the same sequence written
// with ESC [: generated streams must give the same sheets.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"
#include "tests/support/sequence.h"

namespace {

// A stream of moves, spacings, numbers of every length, near misses and text, with CSI as
// `csi`.
std::string stream(std::mt19937& random, const std::string& csi) {
  static const char* finals[] = {"`", "a", "j", "d", "e", "k", " G", "m", "x", "\r\n", "\f"};
  static const char* numbers[] = {"", "0", "7", "250", "3000", "123456789", "1234567890", "-5", "00012"};
  std::string s;
  const int n = 1 + static_cast<int>(random() % 40);
  for (int i = 0; i < n; ++i) {
    switch (random() % 6) {
      case 0: s += "Text "; break;
      case 1: s += "\r\n"; break;
      case 2: s += csi + numbers[random() % 9] + ";" + numbers[random() % 9] + " G"; break;
      default: {
        const char* f = finals[random() % 11];
        if (f[0] == '\r' || f[0] == '\f') {
          s += f;
        } else {
          s += csi + numbers[random() % 9] + f;
        }
      }
    }
  }
  return s;
}

TEST(CanonPaths, TheShortWayPlacesWhatTheGeneralParserPlaces) {
  std::mt19937 random(11);
  for (const orba_render::RenderBuild* b : {&orba_render::build_8ii(), &orba_render::build_cn2()}) {
    for (int k = 0; k < 3000; ++k) {
      std::mt19937 copy = random;
      const std::string fast = stream(random, "\x9B");
      const std::string general = stream(copy, "\x1B[");
      const orba_render::DecodeResult a = orba_render::decode(fast, *b);
      const orba_render::DecodeResult g = orba_render::decode(general, *b);
      ASSERT_EQ(orba_render::format_list(g.list), orba_render::format_list(a.list))
          << b->name << " case " << k << ": " << orba_test::notation(fast);
      ASSERT_EQ(g.unknown_count, a.unknown_count) << b->name << " case " << k << ": " << orba_test::notation(fast);
    }
  }
}

}  // namespace
