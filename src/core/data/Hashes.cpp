#include "core/data/Hashes.h"

#include <algorithm>

namespace {

// Appends the UTF-16 little-endian bytes of a UTF-8 text. A byte that does not
// start a valid sequence stands for itself, so every key still hashes.
void AppendUtf16Bytes(std::string_view text, std::vector<unsigned char>& out) {
  auto put = [&out](std::uint32_t unit) {
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = b0;
    std::size_t len = 1;
    if (b0 >= 0xC2 && b0 <= 0xF4) {
      const std::size_t need = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
      if (i + need <= text.size()) {
        std::uint32_t v = b0 & (0xFF >> (need + 1));
        bool ok = true;
        for (std::size_t k = 1; k < need; ++k) {
          const auto b = static_cast<unsigned char>(text[i + k]);
          if ((b & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (b & 0x3F);
        }
        const std::uint32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
        if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
}

}  // namespace

std::uint32_t HashOfKey(std::string_view key) {
  std::vector<unsigned char> bytes;
  bytes.reserve(key.size() * 2);
  AppendUtf16Bytes(key, bytes);
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  const std::size_t whole = bytes.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const std::uint32_t word = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                               (static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    a += word;
    b += a;
  }
  std::uint32_t last = 0;
  for (std::size_t i = whole; i < bytes.size(); ++i)
    last |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i - whole));
  a += last;
  b += a;
  return (b << 16) ^ a;
}

int THash::FindSlot(std::string_view key) const {
  const std::uint32_t hash = HashOfKey(key);
  for (const Record& r : buckets_[hash & (BucketCount - 1)])
    if (r.hash == hash && r.key == key) return r.slot;
  return -1;
}

int THash::TakeSlot(std::string_view key) {
  const std::uint32_t hash = HashOfKey(key);
  auto& bucket = buckets_[hash & (BucketCount - 1)];
  for (const Record& r : bucket)
    if (r.hash == hash && r.key == key) return r.slot;
  int slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = nextSlot_++;
    SetSlotCount(nextSlot_);
  }
  bucket.push_back(Record{hash, slot, std::string(key)});
  return slot;
}

void THash::Delete(std::string_view key) {
  const std::uint32_t hash = HashOfKey(key);
  auto& bucket = buckets_[hash & (BucketCount - 1)];
  auto it = std::find_if(bucket.begin(), bucket.end(),
                         [&](const Record& r) { return r.hash == hash && r.key == key; });
  if (it == bucket.end()) return;
  ClearValue(it->slot);
  freeSlots_.push_back(it->slot);
  // The bucket's last record takes the place of the removed one.
  if (it != bucket.end() - 1) *it = std::move(bucket.back());
  bucket.pop_back();

  const int freeCount = static_cast<int>(freeSlots_.size());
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
  for (auto& bucket : buckets_) bucket.clear();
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
