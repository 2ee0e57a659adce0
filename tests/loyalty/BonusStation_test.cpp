// Section 372: the station registers at the bonus server from the settings
// menu, keeps the server's token as an enciphered password setting, and
// asks the server whether it answers.

#include "loyalty/BonusStation.h"

#include "LoyaltyFixture.h"
#include "core/data/SettingSecret.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "shell/MainForm.h"
#include "shell/SectionDispatcher.h"
#include "core/data/StrProc.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class BonusStationTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        SetSettingSecretKey(std::string(32, 'q'));
        shop->csCommonSetting = &settings;
        exec("DELETE FROM CommonSetting WHERE Section = 'КВАКСЕЛ_БОНУС'");
        settings.FreeCache();
    }
    void TearDown() override {
        SetSettingSecretKey("");
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
        LoyaltyFixture::TearDown();
    }
    // Section 372 as the menu opens it, with what the visit does.
    void openSection(const std::function<void(TfrmBonusStation&)>& visit) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t = ResolveSection(372, "Регистрация станции на сервере бонусов", "itemQuaxelBonusStation",
                                                TSectionModules{}, TSectionLookups{});
        ASSERT_EQ(t.Opener, "ShowBonusSettings");
        app().responder().whenShown("frmBonusStation").action([&](Form& f) {
            visit(dynamic_cast<TfrmBonusStation&>(f));
            f.setModalResult(mr::Cancel);
        });
        ASSERT_TRUE(RunSectionOpener(t.Request));
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    }
};

TEST_F(BonusStationTest, TheMenuRegistersTheStationKeepsItsTokenSecretAndPings) {
    openSection([&](TfrmBonusStation& f) {
        EXPECT_EQ(f.caption(), "Регистрация станции на сервере");
        EXPECT_TRUE(f.cmbAddress->items().empty());  // no simulators here
        f.cmbAddress->setText(peer->address());
        f.edtStation->setText("КАССА-1");
        f.btnRegister->click();
        EXPECT_EQ(f.lblResult->caption(), "Станция \"КАССА-1\" зарегистрирована на сервере");
        f.btnPing->click();
        EXPECT_EQ(f.lblResult->caption(), "Связь есть. Сервер: Симулятор сервера бонусов, версия 1.0");
    });
    const auto stations = peer->stations();
    ASSERT_EQ(stations.count("КАССА-1"), 1u);
    const std::string token = stations.at("КАССА-1");
    // Stored enciphered, never in clear; the workstation's link has it.
    const TSelectedRows row = settingRow("КВАКСЕЛ_БОНУС", "BONUSSTATIONTOKEN");
    ASSERT_FALSE(row.Empty());
    const std::string stored = row.Rows[0][1].asString();
    EXPECT_TRUE(IsProtectedSettingSecret(stored));
    EXPECT_EQ(stored.find(token), std::string::npos);
    EXPECT_EQ(row.Rows[0][3].asInt64(), skPassword);
    EXPECT_EQ(WorkstationBonusLink().Token, token);
    EXPECT_EQ(settingRow("КВАКСЕЛ_БОНУС", "BONUSSERVERURL").Rows.at(0)[1].asString(), peer->address());
    // A server that wants the token takes this station's calls.
    peer->RequireToken = true;
    TCardInfo card;
    card.Open("1001");
    EXPECT_EQ(card.ErrorCode(), 0) << card.ErrorMessage();
}

TEST_F(BonusStationTest, APingWithoutAServerSaysWhy) {
    openSection([&](TfrmBonusStation& f) {
        f.cmbAddress->setText("http://192.0.2.10:8080");
        f.btnPing->click();
        EXPECT_EQ(f.lblResult->caption(),
                  "Сервер бонусной системы недоступен: адрес сервера должен начинаться с https://");
    });
}

TEST_F(BonusStationTest, WithSimulatorsOnTheSimulatorIsOfferedAndAnswers) {
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    openSection([&](TfrmBonusStation& f) {
        ASSERT_EQ(f.cmbAddress->items(), std::vector<std::string>{"Симулятор сервера бонусов"});
        f.cmbAddress->setItemIndex(0);
        f.btnRegister->click();
        f.btnPing->click();
        EXPECT_EQ(f.lblResult->caption(), "Связь есть. Сервер: Симулятор сервера бонусов, версия 1.0");
    });
    EXPECT_EQ(settingRow("КВАКСЕЛ_БОНУС", "BONUSSERVERURL").Rows.at(0)[1].asString(), "Симулятор сервера бонусов");
}

} // namespace

namespace {

// The sections of the loyalty cards, the card index's import protocol among
// them, each open a window (the reports while the user may run some).
TEST(LoyaltySections, EveryOneOpensAWindow) {
    std::map<std::string, std::string> state;
    for (const std::string& line : SectionsReport()) {
        const std::vector<std::string> parts = SplitText(line, '\t');
        if (parts.size() == 4) state[parts[0]] = parts[3];
    }
    for (const char* code : {"393", "92", "95", "319", "369", "372", "8007"}) {
        ASSERT_TRUE(state.count(code)) << code;
        EXPECT_EQ(state[code].rfind("окно", 0), 0u) << code << ": " << state[code];
    }
}

} // namespace
