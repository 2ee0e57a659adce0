// Every test program stops the database engine once its tests are over,
// before the program's exit unloads the engine: a test that killed an
// attachment leaves an engine thread cleaning it up, which otherwise could
// still be running when the exit handlers take its code away.

#include "platform/db/Firebird.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class EngineShutdown : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest& Tests) override {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A service run in this process leaves an engine thread that may
        // still be ending: the shutdown would unload the engine under it.
        const bool service = qx::db::ServiceRanInThisProcess();
#else
        const bool service = false;
#endif
        if (!service) qx::db::ShutdownEngine();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // After a killed attachment the engine's thread that takes it down
        // outlives the shutdown and may crash in the exit's clean-up of the
        // engine: the results are out, so the program ends without it (a
        // sanitized build keeps the exit for its leak check).
        if (service || qx::db::AttachmentWasLost()) {
            // The end listeners are called last-added first: the summary is
            // printed here, as it would have been after this one.
            if (testing::TestEventListener* printer = testing::UnitTest::GetInstance()->listeners().default_result_printer())
                printer->OnTestProgramEnd(Tests);
            std::fflush(nullptr);
            std::_Exit(Tests.Passed() ? 0 : 1);
        }
#endif
    }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EngineShutdown);
    return true;
}();

} // namespace
