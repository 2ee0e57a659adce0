// The split of a row over bookkeeping accounts, driven headless: the text
// in and out, the percents that must make the whole row, the percent a new
// line proposes.

#include "salary/accounts/forms/PABuhSchets.h"

#include "platform/ui/Application.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qx::ui;

namespace {

class PABuhSchetsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        app().responder().clear();
        boxes.clear();
    }
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Shows the window on Text, runs Visit and answers whether it closed
    // with OK; Out gets its text.
    bool show(const std::string& Text, bool ReadOnly, const std::function<void(TfrmPABuhSchets&)>& Visit,
              std::string& Out) {
        auto* w = app().createForm<TfrmPABuhSchets>("frmPABuhSchets");
        w->SplitText = Text;
        w->IsReadOnly = ReadOnly;
        w->MaxSumma = Currency(1000);
        app().responder().whenShown("frmPABuhSchets").action([&](Form& f) {
            Visit(dynamic_cast<TfrmPABuhSchets&>(f));
        }).result(mr::Cancel);
        const bool ok = w->showModal() == mr::Ok;
        Out = w->SplitText;
        w->release();
        return ok;
    }
};

TEST_F(PABuhSchetsTest, ThePercentsMustMakeTheWholeRow) {
    const auto ok = [](TfrmPABuhSchets& W) { W.BtnOk->click(); };
    std::string out;
    // Six items in, seven out; the thirds pass and the last line takes what
    // the rounded sums leave.
    EXPECT_TRUE(show("1,0,33.33,333.33,11,70;2,0,33.33,333.33,12,71;3,5,33.34,333.33,13,72,A;", false, ok, out));
    EXPECT_EQ(out, "1,0,33.33,333.33,11,70, ;2,0,33.33,333.33,12,71, ;3,5,33.34,333.34,13,72,A;");
    EXPECT_TRUE(boxes.empty());
    for (const char* text : {"1,0,99.4,994,11,70;", "1,0,99.6,996,11,70;", ""}) {
        boxes.clear();
        EXPECT_FALSE(show(text, false, ok, out)) << text;
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(out, text);
    }
    EXPECT_EQ(boxes[0], "Общая сумма процентов 0\nИсправьте перед сохранением");
    boxes.clear();
    show("1,0,99.4,994,11,70;", false, ok, out);
    EXPECT_EQ(boxes.at(0), "Общая сумма процентов 99.4\nИсправьте перед сохранением");
}

TEST_F(PABuhSchetsTest, ANewLineProposesTheMissingPercent) {
    std::string out;
    show("1,0,60,600,11,70;2,0,30,300,12,71;", false,
         [](TfrmPABuhSchets& W) {
             EXPECT_EQ(W.qSchets.recordCount(), 2);
             EXPECT_EQ(W.ProposedPercent().toString(), "10");
             // Without the input form no line is added.
             W.navBtnInsert();
             EXPECT_EQ(W.qSchets.recordCount(), 2);
         },
         out);
    show("1,0,100,1000,11,70;", false, [](TfrmPABuhSchets& W) { EXPECT_EQ(W.ProposedPercent().toString(), "0"); },
         out);
    // Read-only: no OK, "Выход".
    EXPECT_FALSE(show("1,0,100,1000,11,70;", true,
                      [](TfrmPABuhSchets& W) {
                          EXPECT_FALSE(W.BtnOk->visible());
                          EXPECT_EQ(W.BtnCancel1->caption(), "Выход");
                      },
                      out));
}

} // namespace
