#pragma once

// Runs a piece of work in a child process whose memory and processor time
// are capped, so that a test can show that a reader refuses a hostile input
// within a budget instead of growing without end: the child's address space
// is limited to MemoryBytes and its CPU time to CpuSeconds (the kernel stops
// it past them), and what the work returned comes back as text.
//
//   const qx::test::BoundedOutcome o = qx::test::RunBounded([&] { return read(file); });
//   EXPECT_TRUE(o.finished) << o.why();
//
// Under the address sanitizer the memory cap is left out: its shadow memory
// needs more address space than any cap a test would set.

#include <cstddef>
#include <functional>
#include <string>

namespace qx::test {

struct BoundedLimits {
    std::size_t MemoryBytes = std::size_t{768} << 20;
    int CpuSeconds = 20;
};

struct BoundedOutcome {
    // The work returned (normally or by an exception, whose what() is the text).
    bool finished = false;
    bool threw = false;
    std::string text;
    int signal = 0;       // the signal that ended the child, 0 none
    int exitStatus = 0;   // when it ended otherwise
    // "killed by signal 9 (CPU or memory cap)" and the like.
    std::string why() const;
};

BoundedOutcome RunBounded(const std::function<std::string()>& work, BoundedLimits limits = {});

} // namespace qx::test
