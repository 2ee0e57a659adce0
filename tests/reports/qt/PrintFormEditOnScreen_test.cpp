// The card of one print form shown through the Qt presenter on the offscreen
// platform: the id and the hot key typed key by key end as they do without
// a screen, and Ctrl+Enter saves the card.

#include "reports/PrintFormEdit.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "reports/PrintFormSetting.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

#include "support/KeyStrokes.h"
#include "shell/qt/TextFitWalk.h"
#include "reports/PrintFormRowsFixture.h"
#include "reports/ReportUsersRight.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Each test starts with freshly written print form rows. Message boxes are recorded and given
// their default answer, so a card that raises one does not wait for a user.
class PrintFormEditOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        WritePrintFormRows(false);
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        // The handler captures this and must not stay installed after the fixture is destroyed.
        SetMessageHandler(previousHandler);
        app().reset();
    }
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

// Sends every key sequence twice, once straight to the form and once through the Qt widgets, and
// expects the same text both times. One card serves all the cases, so each run begins with
// PrepareInsert.
TEST_F(PrintFormEditOnScreen, IdAndHotKeyTypedKeyByKeyMatchTheHeadlessCard) {
    // Each stroke carries both the Qt key and the program's own key code, so one list can drive
    // both routes.
    const KeyStroke back = stroke(Qt::Key_Backspace, vk::Back);
    const KeyStroke tab = stroke(Qt::Key_Tab, vk::Tab);
    const KeyStroke ctrlF5 = stroke(Qt::Key_F5, vk::F5, Qt::ControlModifier);
    const KeyStroke altShiftK = stroke(Qt::Key_K, 'K', Qt::AltModifier | Qt::ShiftModifier, "K");
    const KeyStroke shiftF7 = stroke(Qt::Key_F7, vk::F7, Qt::ShiftModifier);
    struct Case {
        const char* what;
        // True types into the id field, false into the hot key field.
        bool idField;
        std::vector<KeyStroke> keys;
        const char* text;
    };
    // In the first case the sign and the letter of -12a3 are dropped and 123 remains; in the third
    // the last two of twelve digits are refused.
    const std::vector<Case> cases = {
        {"digits only, a sign and a letter refused", true, typed("-12a3"), "123"},
        {"backspace", true, typed("45") + back, "4"},
        {"at most ten digits", true, typed("123456789012"), "1234567890"},
        {"Ctrl+key", false, {ctrlF5}, "Ctrl+F5"},
        {"Shift+key", false, {shiftF7}, "Shift+F7"},
        {"other modifiers give the plain key", false, {altShiftK}, "K"},
        {"Tab and Enter stay in the field", false, {ctrlF5, tab, stroke(Qt::Key_Return, vk::Return)}, "Ctrl+F5"},
        {"Backspace clears", false, {ctrlF5, back}, ""},
        {"an arrow is a key, not a move", false, {stroke(Qt::Key_Down, vk::Down)}, "Down"},
    };
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* setting = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TfrmPrintFormEdit* card = setting->Card();
    card->setBounds(0, 0, 520, 405);
    card->show();
    QWidget* window = presenter->widgetOf(*card);
    ASSERT_TRUE(window);
    for (const Case& c : cases) {
        for (bool onScreen : {false, true}) {
            card->PrepareInsert(101, "По разделам");
            // The id cases start from an empty field, so the expected text is only what was typed.
            // The hot key cases get an id that plays no part in the result.
            card->edtId->setText(c.idField ? "" : "101");
            // The two fields have different pointer types, so one is cast to the common base to
            // give the conditional a single type.
            Control* field = c.idField ? static_cast<Control*>(card->edtId) : card->cmbHotKey;
            field->setFocus();
            ASSERT_EQ(card->activeControl(), field) << c.what;
            ASSERT_TRUE(presenter->widgetOf(*field)) << c.what;
            if (onScreen) strokeOnScreen(*presenter, *card, c.keys);
            else strokeHeadless(*card, c.keys);
            const std::string expected = c.text;
            EXPECT_EQ(field->text(), expected) << c.what << (onScreen ? " on screen" : " headless");
            // Tab, Enter and the arrow could also move the focus; the hot key field has to keep
            // it.
            EXPECT_EQ(card->activeControl(), field) << c.what;
            if (!c.idField) {
                // The check box is usable only while there is a hot key, so it must be disabled
                // again after Backspace has cleared the field.
                EXPECT_EQ(card->chbIsNotVisible->enabled(), !expected.empty()) << c.what;
            }
        }
    }
    // Ctrl+Enter saves: the id typed on screen is checked against the table.
    card->PrepareInsert(101, "По разделам");
    card->edtId->setFocus();
    // With the whole text selected, the typed digits replace the prepared id instead of being
    // added to it.
    card->edtId->selectAll();
    strokeOnScreen(*presenter, *card, typed("40") + stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier));
    // Id 40 is already in the table. The whole list is compared, so this also proves that none of
    // the cases above raised a message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Запись с таким кодом уже существует. Введите новое значение."});
    // The refused save leaves the card without a result, so the same card can be corrected and
    // saved below.
    EXPECT_EQ(card->modalResult(), mr::None);
    card->edtId->setFocus();
    card->edtId->selectAll();
    strokeOnScreen(*presenter, *card, typed("77") + stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier));
    // Id 77 is free, so the same keys now end the card with Ok.
    EXPECT_EQ(card->modalResult(), mr::Ok);
    EXPECT_EQ(card->Id(), 77);
    // The forms go before the presenter that holds their widgets.
    app().reset();
    presenter.reset();
}

// Shows each window in turn and lets one checker measure its texts.
TEST_F(PrintFormEditOnScreen, TheSmallWindowsOfThePrintFormSetUpFitTheirTexts) {
    auto presenter = std::make_unique<qt::QtPresenter>();
    qx::test::fits::FitChecker checker(*presenter);
    auto* setting = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    setting->show();
    checker.check(*setting);
    TfrmPrintFormEdit* card = setting->Card();
    for (int kind : {1, 2, 4}) {
        card->SetKind(TReportKind(kind));
        // The layout depends on the kind, so it is applied after SetKind and before the card is
        // shown and measured; closing the card lets the next kind be shown afresh.
        card->ApplyLayout();
        card->show();
        checker.check(*card);
        card->close();
    }
    auto* copy = setting->make<TfrmCopyReports>("frmCopyReports");
    copy->show();
    checker.check(*copy);
    auto* users = setting->make<TfrmUsersRight>("frmUsersRight");
    users->show();
    checker.check(*users);
    auto* picker = app().createForm<TfrmReportsSelect>("frmReportsSelect");
    picker->show();
    // Turned on before the check, so that the window is measured with the description showing.
    picker->SetShowDescription(true);
    checker.check(*picker);
    // The verdict comes after the last window, so one run covers all of them.
    qx::test::fits::expectEveryWindowPassed(checker);
    app().reset();
    presenter.reset();
}

} // namespace
