// The print forms' window on screen through the Qt presenter (offscreen
// platform), opened as the menu opens it: F4 on the grid opens the card of
// the invoice, another workstation moves the invoice out of its section
// while the card is open, a name retyped key by key and OK: the card's save
// is refused and the row keeps what the other workstation wrote.

#include "reports/PrintFormSetting.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "reports/PrintFormEdit.h"
#include "reports/PrintFormRowsFixture.h"
#include "support/CommittedElsewhere.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/KeyStrokes.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Section 40 holds the invoice 41.
class PrintFormSettingOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // The application is emptied first and the presenter is made last; TearDown empties it
        // again while the presenter still lives, so the forms are gone before what draws them.
        app().reset();
        WritePrintFormRows(true);
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        gen.DataBaseName = MainConnectionName;
        // The shop only borrows the generator and MainShop only borrows the shop; both are members
        // of the fixture.
        shop.GenId = &gen;
        MainShop = &shop;
        // Each message is recorded and answered with its default, so a box cannot hold the test up
        // waiting for a person.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        presenter = std::make_unique<qt::QtPresenter>();
    }
    // The handler captures the fixture and MainShop points into it, so both are put back before
    // the fixture goes.
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
        presenter.reset();
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    qx::test::TempDir dir;
    TGenId gen;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(PrintFormSettingOnScreen, TheCardOfARowMovedElsewhereWhileItWasOpenIsRefused) {
    ShowPrintFormSetting();
    auto* f = shownForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(presenter->widgetOf(*f), nullptr);
    // F4 acts on the current row, so the cursor is put on the invoice first.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    qx::db::Attachment other = db->attachAnother();
    bool onScreen = false, movedElsewhere = false;
    std::string caption, typedName;
    // The work on the card is queued before the key that opens it, because it has to happen while
    // the card is up. Its findings go into the locals above and are checked after the card has
    // gone.
    app().post([&] {
        auto* card = shownForm<TfrmPrintFormEdit>("frmPrintFormEdit");
        // With no card the flags stay false, and the expectations below fail.
        if (!card) return cancelOpenForms();
        onScreen = presenter->widgetOf(*card) != nullptr;
        caption = card->caption();
        // The commit falls between the opening of the card and its OK: Parent goes from 40 to 0
        // behind the card's back.
        movedElsewhere = qx::test::CommittedElsewhere(other, {"UPDATE ListReports SET Parent = 0 WHERE Id = 41"});
        EXPECT_EQ(card->activeControl(), card->edtName);
        retypeOnScreen(*presenter, *card, QString::fromUtf8("Счет-фактура"));
        typedName = card->edtName->text();
        // Space on the focused button presses it as a user at the keyboard would.
        card->BtnOk->setFocus();
        strokeOnScreen(*presenter, *card, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    });
    f->grdReports->setFocus();
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_F4, vk::F4)});
    app().processMessages();
    EXPECT_TRUE(onScreen);
    EXPECT_EQ(caption, "Редактирование записи");
    EXPECT_TRUE(movedElsewhere);
    EXPECT_EQ(typedName, "Счет-фактура");
    // Comparing the whole list also rules out a second message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Печатная форма изменена или удалена на другом рабочем месте, пока ее "
                                              "карточка была открыта. Откройте ее снова"});
    EXPECT_FALSE(f->Card()->visible());
    // The row is read again from the database: Parent 0 is the other workstation's value, and the
    // name is still the old one, not the one typed.
    const TSelectedRows row = SelectRows(MainConnectionName, "SELECT Parent, Name FROM ListReports WHERE Id = 41");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].asInt64(), 0);
    EXPECT_EQ(Trim(row.Rows[0][1].asString()), "Счет");
    f->close();
}

} // namespace
