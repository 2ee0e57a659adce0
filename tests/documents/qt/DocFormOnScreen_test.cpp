// The document form on screen through the Qt presenter (offscreen
// platform): a draft opened by id for editing shows its header and rows;
// the note typed into its edit and Ok write the header.

#include "documents/DocumentsFixture.h"
#include "documents/forms/FrmDoc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace qx::ui;

namespace {

class DocFormOnScreen : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        MainShop = shop.get();
        user.Rights.SetText("905=,1,14,\r\n");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)");
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (15, 'Приход', '+', 0, 1, 905)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (700, 'A7', 'Мыло', 0)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdMoves, Status, Summa) VALUES (1, '10.03.2024', '5', 1, 15, 0, "
             "30)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1, 700, 3, 10, 30)");
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves WHERE Id = 15");
        exec("DELETE FROM Label WHERE Id = 700");
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(DocFormOnScreen, AnEditedNoteIsWrittenByOk) {
    int rowsShown = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        if (QTableView* view = qt::gridBandView(presenter->widgetOf(*form->grdRows), 1))
            rowsShown = view->model()->rowCount();
        ASSERT_NE(qobject_cast<QLineEdit*>(presenter->widgetOf(*form->edPrim)), nullptr);
        // Typed key by key into the note, as a person does.
        form->edPrim->setFocus();
        test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("с экрана")));
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "с экрана");
}

} // namespace
