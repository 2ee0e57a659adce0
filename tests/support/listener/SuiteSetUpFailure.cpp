// A fatal failure in a suite's set-up (the suite's database could not be
// made, a fixture row could not be written) leaves the suite's tests unrun,
// and the test framework reports them as skipped, which the test runner
// counts as no failure. Every test program ends with a failure instead, at
// the first test of such a suite, so a broken fixture fails the run.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class SuiteSetUpFailure : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        const testing::UnitTest* unit = testing::UnitTest::GetInstance();
        const testing::TestSuite* suite = unit->current_test_suite();
        if (!suite || !suite->ad_hoc_test_result().Failed()) return;
        std::printf("[  FAILED  ] %s.%s: the set-up of its suite failed\n", info.test_suite_name(), info.name());
        std::fflush(stdout);
        std::_Exit(1);
    }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new SuiteSetUpFailure);
    return true;
}();

} // namespace
