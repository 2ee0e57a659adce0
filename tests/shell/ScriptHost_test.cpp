/*
 * Starts the script host with a database path and checks that a compiled script can read that path
 * back.
 */
#include "shell/ScriptHost.h"

#include <gtest/gtest.h>

#include "core/script/Script.h"

TEST(ScriptHost, StartPutsTheFunctionLibraryIntoTheEngine) {
    std::string state = startScriptHost("/data/shop.fdb");
    // Searching backwards from position 0 matches only a prefix.
    EXPECT_EQ(state.rfind("script engine: ", 0), 0u) << state;
    EXPECT_EQ(state.find("not ready"), std::string::npos) << state;
    qx::script::Script s;
    s.setText("var Name: String; begin Name := MainDatabaseName; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("Name").toString(), "/data/shop.fdb");
    qx::script::resetGlobalUnit();
}
