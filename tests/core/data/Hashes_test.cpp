#include "core/data/Hashes.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hashes, KeysAreCaseSensitiveAndAbsentKeysGiveMinusOne) {
  TIntegerHash h;
  h.Set("Name", 1);
  h.Set("name", 2);
  h.Set("Name", 3);
  h.Set("Цена", 4);
  EXPECT_EQ(h.Get("Name"), 3);
  EXPECT_EQ(h.Get("name"), 2);
  EXPECT_EQ(h.Get("NAME"), -1);
  EXPECT_EQ(h.Get("Цена"), 4);
  EXPECT_EQ(h.Get("ЦЕНА"), -1);
  EXPECT_EQ(h.KeyCount(), 3);
}

TEST(Hashes, DeletingManyKeysCompactsWithoutLosingTheRest) {
  TIntegerHash h;
  const int n = 5000;  // the buckets grow several times on the way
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
