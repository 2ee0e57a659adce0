// The expedition dialog on screen through the Qt presenter (offscreen
// platform): the expedition's section code typed key by key and Ctrl+Enter
// make the transfer and the shipment of the order.

#include "logistics/ExpeditionFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Runs the expedition dialog with real key strokes while the call that opened it is still waiting
// for its answer. The fixture gives the shop its move lists and then has the expedition read them,
// so the order of those steps matters. The test posts its key strokes first, then makes the call,
// and counts the documents afterwards.
class ExpeditionKartOnScreen : public ExpeditionFixture {
protected:
    void SetUp() override {
        ExpeditionFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
        TExpeditionSettings& s = shop->Service<TExpeditionSettings>();
        s.TypeOperRowList = "1";
        s.ExpeditionMovesList = "6";
        s.InvoiceMovesList = "7";
        expedition().ReadSettings();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        ExpeditionFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(ExpeditionKartOnScreen, TheSectionCodeTypedAndCtrlEnterMakeTheDocuments) {
    addOrder(1001, 2);
    bool onScreen = false, stillOpen = false;
    // Posted beforehand because the call below returns only when the dialog is done. If the dialog
    // is not found, the open forms are cancelled so that the call can return.
    app().post([&] {
        auto* d = shownForm<TfrmExpeditionKart>("frmExpeditionKart");
        if (!d) return cancelOpenForms();
        onScreen = presenter->widgetOf(*d) != nullptr;
        d->AskSectionPanel1->SectionPanel->CodeEdit()->setFocus();
        strokeOnScreen(*presenter, *d, typed("11") + stroke(Qt::Key_Return, vk::Return));
        strokeOnScreen(*presenter, *d, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
        // Read before cancelOpenForms, which would end a dialog that Ctrl+Enter had left open and
        // hide the failure.
        stillOpen = d->modalResult() == mr::None;
        cancelOpenForms();
    });
    EXPECT_TRUE(expedition().AskMakeDocByInvoice("1001", 1));
    EXPECT_TRUE(onScreen);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(madeCount(), 2);
}

} // namespace
