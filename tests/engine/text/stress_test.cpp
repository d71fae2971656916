// Random texts under random settings: every call returns, no buffer is overrun, the page store
// only grows. The seed is fixed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <random>

#include "engine/layout/text_insert.h"
#include "tests/engine/text/text_fixture.h"

namespace {

using orba_test::TextEngine;

// Commands that change what text_out does with a text, with values from harmless to absurd.
const char* const kSettings[] = {
    ".HMI(0)",
    ".HMI(1)",
    ".HMI(2)",
    ".HMI(24)",
    ".HMI(300)",
    ".HMI(-5)",
    ".HMI(32767)",
    ".RIGHT_MARGIN(0)",
    ".RIGHT_MARGIN(260)",
    ".RIGHT_MARGIN(851)",
    ".RIGHT_MARGIN(2390)",
    ".RIGHT_MARGIN(-1)",
    ".LEFT_FROM(0)",
    ".LEFT_FROM(250)",
    ".LEFT_FROM(2389)",
    ".LEFT_FROM(2500)",
    ".LEFT_FROM(-2)",
    ".HABS(0)",
    ".HABS(2380)",
    ".HABS(2390)",
    ".HABS(5000)",
    ".HABS(-100)",
    ".HREL(-3000)",
    ".CENTER_ON(1200)",
    ".RIGHT_TO(900)",
    ".WRAP_ON",
    ".WRAP_OFF",
    ".JUSTIFY_ON",
    ".JUSTIFY_OFF",
    ".AUTO_CRLF_ON",
    ".AUTO_CRLF_OFF",
    ".BOLD_ON",
    ".BOLD_OFF",
    ".FONT(0)",
    ".FONT(2)",
    ".FONT(4)",
    ".FONT(9)",
    ".FONT(13)",
    ".FONT(18)",
    ".UPPERCASE",
    ".LOWERCASE",
    ".CRLF",
    ".FORMFEED",
    ".FILLCHAR(\".\",7,0,0,-1)",
};

std::string random_text(std::mt19937& rng, std::size_t max_len) {
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_int_distribution<std::size_t> length(0, max_len);
  const std::size_t n = length(rng);
  switch (kind(rng)) {
    case 0:
      return "";
    case 1:
      return std::string(n, ' ');  // blank only
    case 2:
      return std::string(n, 'W');  // no place to break
    case 3: {                      // blanks of every kind
      std::string s;
      const char blanks[] = {' ', '\t', '\f', ' '};
      for (std::size_t i = 0; i < n; ++i) s += blanks[rng() % 4];
      return s;
    }
    default: {  // words, hyphens and runs of spaces
      const char chars[] = "abcdefghij klmnop-qrs  tuvwxyzABC.,- i";
      std::string s;
      for (std::size_t i = 0; i < n; ++i) s += chars[rng() % (sizeof chars - 1)];
      return s;
    }
  }
}

bool buffers_whole(kerv::Engine& e) {
  return e.LineBuffer().intact() && e.ReadLineBuffer().intact() && e.FuncBuffer().intact() &&
         e.AlignBuffer().intact() && e.ContinuedHeaderBuffer().intact() &&
         e.CurrentHeaderBuffer().intact() && e.WrapBuffer().intact() &&
         e.forms.LabelString.intact() && e.run.ErrorMessage.intact();
}

TEST(Stress, RandomTextsUnderRandomSettings) {
  std::mt19937 rng(1963);
  const kerv::BuildProfile* profiles[] = {&kerv::profile_8ii(), &kerv::profile_cn2(),
                                          &kerv::profile_hp2()};
  for (int round = 0; round < 60; ++round) {
    TextEngine t(*profiles[round % 3]);
    kerv::Engine& e = t.e();
    for (int step = 0; step < 80; ++step) {
      const int settings = static_cast<int>(rng() % 4);
      std::string commands;
      for (int i = 0; i < settings; ++i)
        commands += std::string(kSettings[rng() % std::size(kSettings)]) + "\n";
      const std::uint32_t before = e.store.ebuffer_end;
      ASSERT_EQ(t.cmd(commands), -1000) << round << "/" << step << ": " << commands;

      // A form's text line (ReadLineBuffer) or an inserted text as long as FuncBuffer holds.
      const bool line = rng() % 2 == 0;
      const std::string text = random_text(rng, line ? 255 : 999);
      kerv::TextRef buffer = line ? e.ReadLineBuffer().ref() : e.FuncBuffer().ref();
      buffer.set(text.c_str());
      ASSERT_EQ(t.f.run([&] { kerv::text_out(e, buffer); }), -1000) << round << "/" << step;

      ASSERT_TRUE(buffers_whole(e)) << round << "/" << step << ": " << commands << text;
      ASSERT_TRUE(buffer.empty()) << round << "/" << step;
      ASSERT_FALSE(e.text.wrap_lock);
      ASSERT_GE(e.store.ebuffer_end, before) << round << "/" << step;
    }
    ASSERT_EQ(t.f.run([&] { kerv::end_run(e, 0); }), 0);
    for (const auto& m : t.f.console().messages) ADD_FAILURE() << round << ": " << m;
  }
}

}  // namespace
