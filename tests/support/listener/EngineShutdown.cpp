// Every test program stops the database engine once its tests are over,
// before the program's exit unloads the engine: a test that killed an
// attachment leaves an engine thread cleaning it up, which otherwise could
// still be running when the exit handlers take its code away.

#include "platform/db/Firebird.h"

#include <gtest/gtest.h>

namespace {

class EngineShutdown : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest&) override { qx::db::ShutdownEngine(); }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EngineShutdown);
    return true;
}();

} // namespace
