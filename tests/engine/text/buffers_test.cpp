// Text buffers: a text's length is found within its buffer alone.
#include <gtest/gtest.h>

#include <memory>

#include "engine/text.h"

namespace {

TEST(TextBuffers, LengthStopsAtTheNulOrTheBufferEnd) {
  // Buffers of exactly cap bytes on the heap (a read past them is caught by the sanitizer
  // build), with the NUL at every place or none at all.
  for (std::size_t cap = 1; cap <= 40; ++cap) {
    for (std::size_t nul = 0; nul <= cap; ++nul) {
      auto d = std::make_unique<char[]>(cap);
      for (std::size_t i = 0; i < cap; ++i) d[i] = i == nul ? 0 : 'x';
      EXPECT_EQ((kerv::TextRef{d.get(), cap}.len()), nul) << "cap " << cap << ", NUL at " << nul;
    }
  }
}

}  // namespace
