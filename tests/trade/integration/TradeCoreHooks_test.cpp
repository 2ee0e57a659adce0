/*
 * Asks the shop for its documents, relation, scripter and interpreter, none of which may throw
 * once the subsystems are installed.
 */
#include "trade/core/TradeCoreHooks.h"

#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

namespace {

class InstalledSubsystemsTest : public TradeCoreFixture {};

TEST_F(InstalledSubsystemsTest, ServeTheBusinessObject) {
    EXPECT_NO_THROW(shop->Documents());
    EXPECT_NO_THROW(shop->Relation());
    EXPECT_NO_THROW(shop->scripter());
    EXPECT_NO_THROW(shop->interpretator());
}

} // namespace
