// The document register's command of the logistics: the expedition of
// orders.

#include "logistics/ShopExpedition.h"
#include "logistics/ExpeditionSettings.h"

#include "documents/ReestrCommandsFixture.h"
#include "platform/ui/ButtonControls.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class ShopExpeditionTest : public ReestrCommandsFixture {
protected:
    void TearDown() override {
        shop->Service<TExpeditionSettings>().UseExpedition = false;
        ReestrCommandsFixture::TearDown();
    }
};

// The marked orders, else the current one, go to the expedition with the
// section kind of the register's kind; the marks are dropped after.
TEST_F(ShopExpeditionTest, TheExpeditionTakesTheMarkedOrdersElseTheCurrentOne) {
    addDoc(12, 1);
    addDoc(15, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> asked;
    auto ask = [&](const std::string& List, int IdTypeSection) {
        asked.push_back(List + " " + std::to_string(IdTypeSection));
        return true;
    };
    ReestrExpedition(*w, ask);
    EXPECT_TRUE(asked.empty());  // an enterprise without an expedition
    shop->Service<TExpeditionSettings>().UseExpedition = true;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(15)));
    ReestrExpedition(*w, ask);
    w->Marks->MarkRecord(12);
    w->Marks->MarkRecord(15);
    ReestrExpedition(*w, ask);
    EXPECT_EQ(asked, (std::vector<std::string>{"15, 1", "12,15, 1"}));
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
}

} // namespace
