#include "trade/core/TradeCoreHooks.h"

#include "TradeCoreFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The business object without the subsystems above the trade core: what
// needs one of them says so, nothing crashes, and a delete script that
// cannot run forbids the deletion.
class TradeCoreWithoutSubsystemsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        installed = TradeCoreHooks();
        TradeCoreHooks() = TTradeCoreHooks{};
    }
    void TearDown() override {
        TradeCoreHooks() = installed;
        TradeCoreFixture::TearDown();
    }
    TTradeCoreHooks installed;
};

TEST_F(TradeCoreWithoutSubsystemsTest, WhatNeedsAMissingSubsystemSaysSo) {
    EXPECT_THROW(shop->Documents(), std::runtime_error);
    EXPECT_THROW(shop->Relation(), std::runtime_error);
    EXPECT_THROW(shop->scripter(), std::runtime_error);
    EXPECT_THROW(shop->interpretator(), std::runtime_error);

    shop->InitEquipment();
    EXPECT_EQ(shop->Devices, nullptr);

    exec("DELETE FROM RoundScheme");
    exec("INSERT INTO RoundScheme (Id, Name, Scheme) VALUES (1, 'До рубля', 'begin Result := Round(s); end;')");
    double v = 12.7;
    std::string error;
    EXPECT_FALSE(shop->RoundByScheme(v, 1, error));
    EXPECT_DOUBLE_EQ(v, 12.7);
    EXPECT_FALSE(error.empty());

    exec("DELETE FROM DefineSpr");
    exec("INSERT INTO DefineSpr (Id, Name, OnDeleteScript) VALUES (3, 'Склады', 'FORM.STOPDELETE := 0;')");
    shop->ShowInterpretateErrors = false;
    std::string message;
    bool stop = false;
    shop->RunOnDeleteScript(10, "CommonSpr", message, stop, 3);
    EXPECT_TRUE(stop);
    EXPECT_TRUE(message.starts_with("Возникли ошибки при выполнении скрипта: ")) << message;
}

} // namespace
