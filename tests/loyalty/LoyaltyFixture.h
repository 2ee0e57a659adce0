#pragma once

// The loyalty windows over the suite's enterprise database and a bonus
// server the test starts on 127.0.0.1: the workstation's link points at it,
// the business object is MainShop, boxes are collected.

#include "core/data/ReportVariables.h"
#include "loyalty/BonusClient.h"
#include "loyalty/BonusServerPeer.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/ui/Application.h"
#include "trade/TradeCoreInstalled.h"

#include <memory>

class LoyaltyFixture : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        qx::ui::app().reset();
        ReportVariables().Clear();
        MainShop = shop.get();
        peer = std::make_unique<TBonusServerPeer>(true);
        peer->DelayMs = 1500;
        saved = WorkstationBonusLink();
        WorkstationBonusLink() = TBonusServerLink{.Address = peer->address(), .Station = "КАССА-1", .Token = "",
                                                  .TimeoutSeconds = 1};
    }
    void TearDown() override {
        qx::ui::app().reset();
        ReportVariables().Clear();
        WorkstationBonusLink() = saved;
        peer.reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    static std::string headerString() {
        const Variant v = ReportVariables().Get("KKM_CHECK_HEADER_STRING");
        return v.isEmpty() ? std::string() : v.toString();
    }

    std::unique_ptr<TBonusServerPeer> peer;
    TBonusServerLink saved;
};
