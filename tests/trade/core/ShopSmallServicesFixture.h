#pragma once

// The fixture of the tests of the business object's small services, shared by
// the trade core's tests and those that need the subsystems installed
// (tests/trade/integration).

#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreFixture.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include <gtest/gtest.h>
#include <stdexcept>

class ShopSmallServicesTest : public TradeCoreFixture {};
