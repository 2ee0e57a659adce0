#pragma once

// Name index used by JSON objects: a small hash of text keys to values kept in
// numbered slots. Keys are UTF-8 text compared exactly (case-sensitive); the
// hash is taken over the key's UTF-16 form so that it does not depend on how
// the key happens to be encoded in memory.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hash of a key: its UTF-16 bytes read as little-endian 32-bit words, two
// running sums, the trailing 0..3 bytes as one last (possibly zero) word.
std::uint32_t HashOfKey(std::string_view key);

class THash {
public:
  static constexpr int BucketBits = 7;
  static constexpr int BucketCount = 1 << BucketBits;
  // Compaction starts once this many slots are free.
  static constexpr int CompactFreeSlots = 100;

  THash() = default;
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;
  virtual ~THash() = default;

  bool Exists(std::string_view key) const { return FindSlot(key) >= 0; }
  // Removes the key (nothing when absent); may compact the slots afterwards.
  void Delete(std::string_view key);
  // Forgets every key and value.
  void Clear();
  // Number of keys held.
  int KeyCount() const;

  // Compaction renumbers slots; switch it off while slot numbers are held outside.
  bool AllowCompact = true;

protected:
  // Slot of the key, or -1 when absent.
  int FindSlot(std::string_view key) const;
  // Slot of the key, taken (and the key recorded) when the key is new.
  int TakeSlot(std::string_view key);

  // Value storage of the descendant, by slot.
  virtual void ClearValue(int slot) = 0;
  virtual void MoveValue(int from, int to) = 0;
  virtual void SetSlotCount(int count) = 0;
  virtual void ClearAllValues() = 0;
  virtual int HighestSlot() const = 0;

private:
  struct Record {
    std::uint32_t hash;
    int slot;
    std::string key;
  };
  void Compact();

  std::array<std::vector<Record>, BucketCount> buckets_;
  std::vector<int> freeSlots_;
  int nextSlot_ = 0;
};

class TIntegerHash : public THash {
public:
  // Stores the value under the key, replacing the value of an existing key.
  void Set(std::string_view key, std::int64_t value);
  // The key's value, or -1 when absent.
  std::int64_t Get(std::string_view key) const;

protected:
  void ClearValue(int slot) override;
  void MoveValue(int from, int to) override;
  void SetSlotCount(int count) override;
  void ClearAllValues() override;
  int HighestSlot() const override;

private:
  std::vector<std::int64_t> values_;
};
