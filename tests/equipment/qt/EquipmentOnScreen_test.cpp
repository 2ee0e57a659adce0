// The equipment settings window through the Qt presenter on the offscreen
// platform: a user edits a workstation's row key by key and saves it with
// Ctrl+Enter; the window is saved as a picture.

#include "equipment/frmEquipment.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Schema.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/csScaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/MainConnectionDatabase.h"
#include "ui/base/csMaskEdit.h"
#include "users/UserSchema.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"
#include "shell/qt/TextFitWalk.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class EquipmentOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase({}, {schema::coreDataSchema(), schema::userSchema(), schema::equipmentSchema()});
        SetSettingSecretKey(std::string(32, 'q'));
    }
    static void TearDownTestSuite() {
        SetSettingSecretKey("");
        delete base;
    }
    // The window over the row "KASSA-QT", shown at 1000 x 600.
    static FormPtr<TfrmEquipment> shownRow() {
        auto form = makeForm<TfrmEquipment>(nullptr, nullptr);
        form->DatabaseName = MainConnectionName;
        form->CurrentComputerName = "KASSA-QT";
        form->setWindowState(WindowState::Normal);
        form->setBounds(0, 0, 1000, 600);
        form->show();
        return form;
    }
    static inline MainConnectionDatabase* base = nullptr;
};

std::vector<KeyStroke> equipmentBackspaces(int n) {
    std::vector<KeyStroke> keys;
    for (int i = 0; i < n; ++i) keys.push_back(stroke(Qt::Key_Backspace, vk::Back));
    return keys;
}

TEST_F(EquipmentOnScreen, AUserTypesTheScannerAndRegisterSettingsAndSavesThemWithCtrlEnter) {
    ExecStatement(MainConnectionName,
                  "insert into equipment (computername, isscaner, scanerparams, cashparams) values ('KASSA-QT', 1, "
                  "'PORT=COM2', 'ACCESSPASSWORD=kept')");
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto form = shownRow();
    ASSERT_EQ(form->RowName(), "KASSA-QT");
    form->bBtnEdit();
    ASSERT_TRUE(form->BtnOk1->visible());

    // The scanner's page: the terminator and a speed the list does not have.
    form->pcEquipment->setActivePage(dynamic_cast<TabSheet*>(form->pnlScaner->parent()));
    form->edtTermChar->setFocus();
    strokeOnScreen(*presenter, *form, equipmentBackspaces(3) + typed("#10"));
    EXPECT_EQ(form->edtTermChar->text(), "#10");
    form->plScaner.BaudRate->setFocus();
    strokeOnScreen(*presenter, *form, equipmentBackspaces(4) + typed("57600"));
    EXPECT_EQ(form->plScaner.BaudRate->text(), "57600");

    // The register's page: ticked with the space bar, the model chosen by
    // its first letter, then the password appears for it.
    form->pcEquipment->setActivePage(form->tsCash);
    form->cbCash->setFocus();
    EXPECT_FALSE(form->cmbCashModel->visible());
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    ASSERT_TRUE(form->cbCash->checked());
    EXPECT_TRUE(form->cmbCashModel->visible());
    form->cmbCashModel->setFocus();
    strokeOnScreen(*presenter, *form, typed("Ш"));
    EXPECT_EQ(form->cmbCashModel->itemIndex(), 4);
    ASSERT_TRUE(form->edtCasherPassword->visible());
    EXPECT_TRUE(form->edtCashTimeOut->visible());
    form->edtCasherPassword->setFocus();
    strokeOnScreen(*presenter, *form, typed("12ab"));
    EXPECT_EQ(form->edtCasherPassword->text(), "12ab");

    const QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "equipment_settings.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));

    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
    EXPECT_EQ(form->Mode(), TfrmEquipment::EditMode::Browse);
    TEquipmentRow row;
    ASSERT_TRUE(ReadEquipmentRow(MainConnectionName, "KASSA-QT", row));
    const TEquipmentParams scaner(row.ScanerParams), cash(row.CashParams);
    EXPECT_EQ(scaner.Value("TERMCHAR"), "#10");
    EXPECT_EQ(scaner.Value("BAUDRATE"), "57600");
    EXPECT_EQ(scaner.Value("PORT"), "COM2");
    EXPECT_EQ(row.IsCash, 1);
    EXPECT_EQ(row.IdCashModel, 4);
    EXPECT_EQ(RevealSettingSecret(cash.Value("CASHERPASSWORD"), CashSecretContext("CASHERPASSWORD")).value_or("?"),
              "12ab");
    EXPECT_EQ(cash.Value("ACCESSPASSWORD"), "kept");

    form->close();
    form.reset();
    presenter.reset();
    app().reset();
}

} // namespace

namespace {

// The page "Принтер" as it opens: the note on the receipt printers and the
// button to their service fit on the page.
TEST_F(EquipmentOnScreen, ThePrinterPagesReceiptPrinterNoteFits) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto form = shownRow();
    form->btnPrintersService->setVisible(true);
    form->pcEquipment->setActivePage(dynamic_cast<TabSheet*>(form->pnlPrinter->parent()));
    qx::test::fits::FitChecker checker(*presenter);
    checker.check(*form);
    qx::test::fits::expectEveryWindowPassed(checker);
    form->close();
}

} // namespace
