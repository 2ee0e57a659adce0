#include "core/data/Hashes.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hashes, HashOfKeyRunsTwoSumsOverUtf16Words) {
  // "a" is the bytes 61 00: no whole word, one last word 0x0061.
  EXPECT_EQ(HashOfKey("a"), 0x00610061u);
  // "ab" is one whole word 0x00620061 and a zero last word that still adds to B.
  EXPECT_EQ(HashOfKey("ab"), 0x00A00061u);
  EXPECT_EQ(HashOfKey(""), 0u);
  // Cyrillic hashes by its UTF-16 code units: "Ц" is 26 04.
  EXPECT_EQ(HashOfKey("Ц"), (0x0426u << 16) ^ 0x0426u);
}

TEST(Hashes, KeysAreCaseSensitiveAndAbsentKeysGiveMinusOne) {
  TIntegerHash h;
  h.Set("Name", 1);
  h.Set("name", 2);
  h.Set("Name", 3);
  EXPECT_EQ(h.Get("Name"), 3);
  EXPECT_EQ(h.Get("name"), 2);
  EXPECT_EQ(h.Get("NAME"), -1);
  EXPECT_EQ(h.KeyCount(), 2);
}

TEST(Hashes, DeletingManyKeysCompactsWithoutLosingTheRest) {
  TIntegerHash h;
  const int n = 1000;
  for (int i = 0; i < n; ++i) h.Set("k" + std::to_string(i), i * 10);
  // Delete every key but each seventh: compaction runs several times on the way.
  for (int i = 0; i < n; ++i)
    if (i % 7 != 0) h.Delete("k" + std::to_string(i));
  for (int i = 0; i < n; ++i) EXPECT_EQ(h.Get("k" + std::to_string(i)), i % 7 == 0 ? i * 10 : -1) << i;
  // Slots taken after compaction do not overwrite kept values.
  for (int i = 0; i < 50; ++i) h.Set("new" + std::to_string(i), -i - 100);
  for (int i = 0; i < n; i += 7) EXPECT_EQ(h.Get("k" + std::to_string(i)), i * 10);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(h.Get("new" + std::to_string(i)), -i - 100);

  h.Clear();
  EXPECT_EQ(h.Get("k0"), -1);
  EXPECT_EQ(h.KeyCount(), 0);
}
