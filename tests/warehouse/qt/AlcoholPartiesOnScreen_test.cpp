// The alcohol batches window on screen through the Qt presenter (offscreen
// platform): the batches open under their goods row in the rows grid key by
// key, and a batch picked there is edited in the batches' grid.

#include "warehouse/AlcoholParties.h"

#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/SystemAnyTables.h"
#include "support/KeyStrokes.h"
#include "ui/grids/qxDbGrid.h"
#include "warehouse/WarehouseFixture.h"

#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;

namespace {

class AlcoholPartiesOnScreen : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        static bool made = false;
        if (!made) {
            for (const char* t : {"ALCOHOLVENDORS", "ALCOHOLCLASSIFIER", "ALCOHOLLABELCODES", "ALCOHOLPARTIES"})
                ASSERT_TRUE(QuaxelSystemSprInsert(*shop, t)) << t;
            shop->CheckFieldsSetting(true, false);
            made = true;
        }
        exec("DELETE FROM ALCOHOLPARTIES");
        exec("DELETE FROM ALCOHOLCLASSIFIER");
        exec("INSERT INTO ALCOHOLCLASSIFIER (Id, CODE, NAME, DATEBEGIN, DATEEND) VALUES (1, '201', 'Вино', "
             "'01.01.2020', '31.12.2030')");
        exec("UPDATE Label SET ISALCOHOL = 1 WHERE Id IN (1, 2)");
        revision(1, 10, "15.01.2024", 0, 0);
        row(1, 1, 1, 7, 10);
        row(2, 1, 2, 4, 20);
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        WarehouseFixture::TearDown();
    }
    void keys(Form& f, const std::vector<test::KeyStroke>& k) {
        test::strokeOnScreen(*presenter, f, k);
        app().processMessages();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(AlcoholPartiesOnScreen, TheBatchesOpenUnderTheirRowAndAreEditedInTheBatchesGrid) {
    auto* w = app().createForm<TfrmAlcoholParties>("frmAlcoholParties");
    w->Shop = shop.get();
    w->Kind = 1;
    w->IdDoc = 1;
    w->LoadData();
    for (int idRow : {2, 2}) {
        ASSERT_TRUE(w->Rows.locate("IDROW", qx::db::Value(idRow)));
        w->RowScroll();
        w->AddParty();
        ASSERT_TRUE(w->SetBottlingDate(TDateTime::fromDate(2021, 5, 1)));
        ASSERT_TRUE(w->SetQuantity(2));
    }
    ASSERT_TRUE(w->SaveParties(false));
    w->show();
    w->Rows.first();  // "Кофе"
    w->setActiveControl(w->grdRows);
    QTableView* rows = qt::gridBandView(presenter->widgetOf(*w->grdRows), 1);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->model()->rowCount(), 2);

    keys(*w, test::typed("+"));
    ASSERT_EQ(rows->model()->rowCount(), 5);
    EXPECT_EQ(rows->model()->data(rows->model()->index(1, 0)).toString(),
              QString("Состав | Дата розлива | Производитель | Код классиф. | ГТД | Количество"));
    EXPECT_EQ(rows->columnSpan(2, 0), rows->model()->columnCount());
    // Down twice: over the title to the second batch.
    keys(*w, {test::stroke(Qt::Key_Down, vk::Down), test::stroke(Qt::Key_Down, vk::Down)});
    EXPECT_EQ(w->grdRows->focusedRow(), 3);
    const qx::db::Bookmark second = w->grdRows->detailRecord(3);
    EXPECT_EQ(w->Parties.bookmark(), second);
    // Enter: the batches' grid on that batch; a change there shows in the level.
    keys(*w, {test::stroke(Qt::Key_Return, vk::Return)});
    ASSERT_EQ(w->activeControl(), w->grdParties);
    EXPECT_EQ(w->Parties.bookmark(), second);
    ASSERT_TRUE(w->SetQuantity(7));
    EXPECT_EQ(rows->model()->data(rows->model()->index(3, 0)).toString(), QString("01.05.2021 |  |  |  | 7"));
    // Back in the rows grid, "-" on a batch closes the level.
    w->setActiveControl(w->grdRows);
    keys(*w, test::typed("-"));
    EXPECT_EQ(rows->model()->rowCount(), 2);
    EXPECT_EQ(w->grdRows->focusedRow(), 0);
    w->Parties.cancelUpdates();
}


// A batch's quantity and code typed into the batches' grid key by key: the
// quantity is stored, a code the classifier lacks on the bottling date is
// refused with its message and the edit stays until Esc.
TEST_F(AlcoholPartiesOnScreen, ABatchIsTypedIntoItsCellsAndACodeIsChecked) {
    auto* w = app().createForm<TfrmAlcoholParties>("frmAlcoholParties");
    w->Shop = shop.get();
    w->Kind = 1;
    w->IdDoc = 1;
    w->LoadData();
    ASSERT_TRUE(w->Rows.locate("IDROW", qx::db::Value(1)));
    w->RowScroll();
    w->show();
    w->setActiveControl(w->grdParties);
    keys(*w, {test::stroke(Qt::Key_Insert, vk::Insert)});
    ASSERT_EQ(w->Parties.recordCount(), 1);
    ASSERT_TRUE(w->SetBottlingDate(TDateTime::fromDate(2021, 5, 1)));
    keys(*w, {test::stroke(Qt::Key_End, vk::End)});
    ASSERT_EQ(w->grdParties->selectedColumn()->fieldName(), "KOL");
    keys(*w, test::typed("7") + test::stroke(Qt::Key_Return, vk::Return) + test::stroke(Qt::Key_Up, vk::Up));
    EXPECT_FALSE(w->Parties.editing());
    EXPECT_EQ(w->Parties.fieldByName("KOL").asFloat(), 7);
    EXPECT_EQ(w->Parties.recordCount(), 1);  // Down on the last batch adds none
    keys(*w, {test::stroke(Qt::Key_Down, vk::Down)});
    EXPECT_EQ(w->Parties.recordCount(), 1);
    // The code column: "999" is no code of the classifier.
    while (w->grdParties->selectedColumn()->fieldName() != "CODEALCOHOL") {
        const std::string before = w->grdParties->selectedColumn()->fieldName();
        keys(*w, {test::stroke(Qt::Key_Left, vk::Left)});
        ASSERT_NE(w->grdParties->selectedColumn()->fieldName(), before);
    }
    // The program shows what a key's handling raised (its exception handler).
    std::vector<std::string> errors;
    app().OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            errors.push_back(ex.what());
        }
    };
    keys(*w, test::typed("999") + test::stroke(Qt::Key_Return, vk::Return) + test::stroke(Qt::Key_Up, vk::Up));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), AlcoholCodeRefusal("999", false));
    EXPECT_TRUE(w->Parties.editing());
    keys(*w, {test::stroke(Qt::Key_Escape, vk::Escape)});
    EXPECT_FALSE(w->Parties.editing());
    EXPECT_EQ(w->Parties.fieldByName("CODEALCOHOL").asString(), "");
    w->Parties.cancelUpdates();
    app().OnException = nullptr;
}

} // namespace
