#pragma once

// Name index used by JSON objects: a hash of text keys to values kept in
// numbered slots. Keys are UTF-8 text compared exactly (case-sensitive).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class THash {
public:
  // Buckets taken with the first key. The count doubles whenever the keys
  // average more than MaxBucketLoad per bucket: a document holds many small
  // objects (each with its own index), and now and then one with a very large
  // number of members that must still be read in linear time.
  static constexpr int InitialBuckets = 4;
  static constexpr int MaxBucketLoad = 2;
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
    std::size_t hash;
    int slot;
    std::string key;
  };
  void Compact();
  void Grow();
  static std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
  std::vector<Record>& BucketOf(std::size_t hash) { return buckets_[hash & (buckets_.size() - 1)]; }
  const std::vector<Record>& BucketOf(std::size_t hash) const { return buckets_[hash & (buckets_.size() - 1)]; }

  std::vector<std::vector<Record>> buckets_;  // empty, or a power of two of them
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
