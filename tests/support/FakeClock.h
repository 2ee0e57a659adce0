#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

#include "platform/devices/DeviceClock.h"

namespace qx::test {

// A device clock that moves only when nothing can happen any more: a wait
// that finds nothing ready jumps to the next moment a scripted peer waits
// for (the peer then acts) or to the end of the wait. Time-outs of seconds
// take none, and what a peer does "after 1000 ms" happens exactly then.
class FakeClock final : public qx::devices::DeviceClock {
public:
    int64_t nowMs() override;
    bool waitReady(int fd, short events, int64_t ms) override;

    // For peers: blocks until the clock reaches `at`; the clock then waits
    // for the peer to be idle again (its next sleepUntil or idle()) before
    // it moves on.
    void sleepUntil(int64_t at);
    // A peer starts acting: the clock stands still until it sleeps or is idle.
    void beginActing();
    // The peer has finished acting and now waits for input or has ended.
    void idle();
    // Moves the clock forward by hand.
    void advance(int64_t ms);

private:
    void advanceTo(std::unique_lock<std::mutex>& lock, int64_t at);

    std::mutex lock_;
    std::condition_variable changed_;
    int64_t now_ = 0;
    std::multiset<int64_t> sleepers_;
    int busy_ = 0;
};

} // namespace qx::test
