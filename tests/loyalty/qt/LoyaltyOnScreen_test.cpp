// The loyalty dialogs through the Qt presenter: a card typed on screen into
// the card dialog and registered with F10, and every loyalty window and page
// drawn with its texts fitting their controls.

#include "loyalty/BonusClient.h"
#include "loyalty/BonusReturn.h"
#include "loyalty/BonusServerPeer.h"
#include "loyalty/QuaxelBonus.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/QuaxelCards.h"
#include "loyalty/frmQuaxelBonus.h"
#include "loyalty/frmQuaxelSaleCert.h"
#include "core/data/ReportVariables.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/qt/TextFitWalk.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Puts the loyalty windows on screen through the Qt presenter, with a bonus server running in the
// test itself. SetUp points the workstation's bonus link at that server, and TearDown puts the old
// link back because the setting outlives the test. One test types a card by key strokes into the
// modal dialog; the other opens the windows one after another and has FitChecker examine each. The
// checker gathers its findings, and they are judged at the end.
struct LoyaltyOnScreen : ::testing::Test {
    void SetUp() override {
        app().reset();
        saved = WorkstationBonusLink();
        // The short timeout limits how long a request without an answer can hold up the test.
        WorkstationBonusLink() = TBonusServerLink{.Address = peer.address(), .Station = "", .Token = "", .TimeoutSeconds = 1};
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        // The forms go while the presenter that draws them still exists.
        app().reset();
        presenter.reset();
        WorkstationBonusLink() = saved;
        ReportVariables().Clear();
    }
    TBonusServerPeer peer{true};
    TBonusServerLink saved;
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(LoyaltyOnScreen, ACardTypedOnScreenIsRegisteredWithF10) {
    TcsQuaxelBonus bonus;
    bonus.SetActive(true);
    TfrmQuaxelBonus& d = *bonus.Dialog();
    qx::test::fits::FitChecker checker(*presenter);
    bool typedIn = false;
    // AskCard below blocks in the dialog's own event loop, so the strokes are scheduled beforehand
    // and run from inside that loop.
    QTimer::singleShot(200, [&] {
        if (!d.visible()) return;
        checker.check(d);
        strokeOnScreen(*presenter, d, typed("2000000010010") + stroke(Qt::Key_Return, vk::Return));
        // Noted here and asserted later, since F10 closes the dialog.
        typedIn = d.edtSURNAME->text() == "Иванов";
        // Checked a second time because a found card fills fields and shows controls that the
        // empty dialog did not have.
        checker.check(d);
        strokeOnScreen(*presenter, d, {stroke(Qt::Key_F10, vk::F10)});
    });
    Currency pay;
    bool done = false;
    EXPECT_TRUE(bonus.AskCard(pay, done, Currency(1000)));
    EXPECT_TRUE(typedIn);
    EXPECT_EQ(pay, Currency(300));
    qx::test::fits::expectEveryWindowPassed(checker);
}

TEST_F(LoyaltyOnScreen, EveryLoyaltyWindowFitsItsTexts) {
    qx::test::fits::FitChecker checker(*presenter);
    TcsQuaxelBonus bonus;
    TcsQuaxelSaleCert cert;
    cert.FewPays = true;
    cert.SetActive(true);
    TfrmQuaxelSaleCert& c = *cert.Dialog();
    for (int mode : {0, 1, 2}) {
        c.SetMode(mode);
        c.show();
        checker.check(c);
        // BarCodeEvent takes the code by reference and may change it, so every mode starts from a
        // fresh string.
        std::string code = "4600000000024";
        c.BarCodeEvent(code);
        checker.check(c);
        c.close();
    }
    auto ret = makeForm<TfrmBonusReturn>(bonus);
    ret->show();
    checker.check(*ret);
    ret->close();
    auto* editor = app().createForm<TfmQuaxelBsCardEditor>("fmQuaxelBsCardEditor");
    editor->show();
    checker.check(*editor);
    // Loads a card first, so the pages are measured with its data in them.
    editor->edFindCode->setText("1001");
    editor->actDoFindCardByCodeExecute();
    for (TabSheet* page : {editor->tsClient, editor->tsAnketa, editor->tsSeminars}) {
        // A page has to be the active one to be drawn and measured.
        editor->pcCard->setActivePage(page);
        checker.check(*editor);
    }
    editor->close();
    auto* list = app().createForm<TfmQuaxelCards>("fmQuaxelCards");
    list->show();
    checker.check(*list);
    auto manual = makeForm<TfrmQuaxelCardsManualOper>(nullptr);
    manual->show();
    checker.check(*manual);
    manual->close();
    auto sms = makeForm<TfrmSendSMS>(nullptr);
    sms->show();
    checker.check(*sms);
    sms->close();
    list->close();
    // Guards against a run that passes because the checker saw hardly any windows.
    EXPECT_GE(checker.windows(), 8);
    qx::test::fits::expectEveryWindowPassed(checker);
}

} // namespace
