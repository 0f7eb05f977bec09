// The committed texts are exactly what the generator produces now.
#include "generate.hpp"
#include "table_files.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Regeneration, GeneratorReproducesEveryCommittedTextByteForByte) {
  const std::vector<std::string> texts = quorvel::tablegen::generate_texts();
  ASSERT_EQ(texts.size(), 7u);
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(::testing::Message() << 'f' << n);
    EXPECT_TRUE(texts[static_cast<std::size_t>(n - 1)] == quorvel::tablecheck::committed_text(n));
  }
}

}  // namespace
