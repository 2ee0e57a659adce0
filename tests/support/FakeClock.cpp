#include "support/FakeClock.h"

#include <poll.h>

#include <chrono>
#include <limits>

namespace qx::test {

namespace {

// Bytes a peer wrote into a pseudo-terminal reach the other side through
// the kernel's buffer work, a moment later: a real look of this length.
constexpr int kSettleMs = 30;

bool readyNow(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, kSettleMs) > 0;
}

} // namespace

int64_t FakeClock::nowMs() {
    std::lock_guard guard(lock_);
    return now_;
}

void FakeClock::advanceTo(std::unique_lock<std::mutex>& lock, int64_t at) {
    if (at <= now_) return;
    now_ = at;
    // Sleepers whose moment came are busy until they say they are idle.
    while (!sleepers_.empty() && *sleepers_.begin() <= now_) {
        sleepers_.erase(sleepers_.begin());
        ++busy_;
    }
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return busy_ == 0; });
}

bool FakeClock::waitReady(int fd, short events, int64_t ms) {
    int64_t deadline;
    {
        std::lock_guard guard(lock_);
        deadline = ms < 0 ? std::numeric_limits<int64_t>::max() : now_ + ms;
    }
    for (;;) {
        if (readyNow(fd, events)) return true;
        std::unique_lock lock(lock_);
        if (busy_ > 0) {
            // A peer is still acting (writing, or reading what we sent): no
            // time passes until it is done.
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return busy_ == 0; });
            if (busy_ == 0) continue;
        }
        if (now_ >= deadline) return false;
        int64_t next = deadline;
        if (!sleepers_.empty() && *sleepers_.begin() < next) next = *sleepers_.begin();
        if (next == std::numeric_limits<int64_t>::max()) return false;  // nothing will ever come
        advanceTo(lock, next);
    }
}

void FakeClock::sleepUntil(int64_t at) {
    std::unique_lock lock(lock_);
    if (busy_ > 0) --busy_;
    if (at <= now_) {
        ++busy_;
        return;
    }
    sleepers_.insert(at);
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= at; });
}

void FakeClock::beginActing() {
    std::lock_guard guard(lock_);
    ++busy_;
}

void FakeClock::idle() {
    std::lock_guard guard(lock_);
    if (busy_ > 0) --busy_;
    changed_.notify_all();
}

void FakeClock::advance(int64_t ms) {
    std::unique_lock lock(lock_);
    advanceTo(lock, now_ + ms);
}

} // namespace qx::test
