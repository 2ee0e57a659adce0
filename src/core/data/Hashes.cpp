/*
 * Maps text keys to slot numbers and leaves the values to the descendant, which stores them by
 * slot. A lookup hashes the key, scans one bucket and yields the slot; TakeSlot reuses a freed
 * slot before it opens a new one. Every number below nextSlot_ is either owned by one record or
 * listed in freeSlots_, and Compact closes the gaps.
 */
#include "core/data/Hashes.h"

#include <algorithm>
#include <utility>

int THash::FindSlot(std::string_view key) const {
  if (buckets_.empty()) return -1;
  const std::size_t hash = HashOf(key);
  for (const Record& r : BucketOf(hash))
    if (r.hash == hash && r.key == key) return r.slot;
  return -1;
}

int THash::TakeSlot(std::string_view key) {
  if (buckets_.empty()) buckets_.resize(InitialBuckets);
  const std::size_t hash = HashOf(key);
  auto& bucket = BucketOf(hash);
  for (const Record& r : bucket)
    if (r.hash == hash && r.key == key) return r.slot;
  int slot;
  // The slot freed last is reused first; Delete has already cleared its value.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = nextSlot_++;
    SetSlotCount(nextSlot_);
  }
  bucket.push_back(Record{hash, slot, std::string(key)});
  // With 4 buckets and a load of 2 the ninth key doubles them to 8. Grow invalidates the bucket
  // reference, so it must not be used after this line.
  if (KeyCount() > MaxBucketLoad * static_cast<int>(buckets_.size())) Grow();
  return slot;
}

void THash::Grow() {
  std::vector<std::vector<Record>> old(buckets_.size() * 2);  // swapped in below
  // After the swap BucketOf already masks with the doubled count, while old holds the filled
  // buckets.
  old.swap(buckets_);
  for (auto& bucket : old)
    for (Record& r : bucket) BucketOf(r.hash).push_back(std::move(r));
}

void THash::Delete(std::string_view key) {
  if (buckets_.empty()) return;
  const std::size_t hash = HashOf(key);
  auto& bucket = BucketOf(hash);
  auto it = std::find_if(bucket.begin(), bucket.end(),
                         [&](const Record& r) { return r.hash == hash && r.key == key; });
  if (it == bucket.end()) return;
  ClearValue(it->slot);
  freeSlots_.push_back(it->slot);
  // The bucket's last record takes the place of the removed one.
  if (it != bucket.end() - 1) *it = std::move(bucket.back());
  bucket.pop_back();

  const int freeCount = static_cast<int>(freeSlots_.size());
  // The record must have left its bucket by now, because Compact takes slot ownership from the
  // buckets.
  if (AllowCompact && freeCount >= CompactFreeSlots && 2 * HighestSlot() > freeCount) Compact();
}

void THash::Compact() {
  const int used = nextSlot_ - static_cast<int>(freeSlots_.size());
  // Where each slot's record lives, to renumber it after a move.
  std::vector<Record*> owner(nextSlot_, nullptr);
  for (auto& bucket : buckets_)
    for (Record& r : bucket) owner[r.slot] = &r;

  // Fill the free slots below `used` with the values of the used slots above it.
  int high = nextSlot_ - 1;
  // With slots 0 to 4 and 1 and 3 free, used is 3: the value of slot 4 moves to 1, leaving slots
  // 0, 1 and 2.
  for (int low = 0; low < used; ++low) {
    if (owner[low]) continue;
    while (!owner[high]) --high;
    MoveValue(high, low);
    owner[low] = owner[high];
    owner[low]->slot = low;
    owner[high] = nullptr;
    --high;
  }
  freeSlots_.clear();
  nextSlot_ = used;
  SetSlotCount(used);
}

void THash::Clear() {
  buckets_.clear();
  freeSlots_.clear();
  nextSlot_ = 0;
  ClearAllValues();
}

int THash::KeyCount() const { return nextSlot_ - static_cast<int>(freeSlots_.size()); }

void TIntegerHash::Set(std::string_view key, std::int64_t value) { values_[TakeSlot(key)] = value; }

std::int64_t TIntegerHash::Get(std::string_view key) const {
  const int slot = FindSlot(key);
  return slot < 0 ? -1 : values_[slot];
}

void TIntegerHash::ClearValue(int slot) { values_[slot] = 0; }
void TIntegerHash::MoveValue(int from, int to) {
  values_[to] = values_[from];
  values_[from] = 0;
}
void TIntegerHash::SetSlotCount(int count) { values_.resize(count); }
void TIntegerHash::ClearAllValues() { values_.clear(); }
int TIntegerHash::HighestSlot() const { return static_cast<int>(values_.size()) - 1; }
