// Moves between storage places: posting and un-posting, deleting, closing,
// quantities to the stock, and the register from the menu.

#include "warehouse/MoveByCell.h"

#include "core/data/Module.h"
#include "documents/DocFields.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalTable.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "warehouse/MoveByCellForm.h"
#include "support/TempDir.h"
#include "stock/KartByCellForm.h"
#include "documents/forms/DocLargeKart.h"

#include "WarehouseFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "shell/SectionDispatcher.h"
#include "stock/ShopKartByCell.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include "ui/base/qxInsertRecord.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Fixture for moves between storage places. SetUp leaves one stocked place; a test then builds a
// document with move() and temp(), runs an operation and reads the resulting stock through
// cells(). Documents, rows and the stocked place belong to section 10, so what one helper writes
// fits the others.
class MoveByCellTest : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        // temp() writes 'ws1' into IdMachine, and un-posting is expected to bring rows back under
        // that name. The program's computer name must agree with it, or the draft rows would
        // belong to another workstation.
        shop->ComputerName = "ws1";
        // Several tests count records without a WHERE clause, so rows left from an earlier test in
        // these tables would change their totals.
        for (const char* sql : {"DELETE FROM MoveByCell", "DELETE FROM DocByCell", "DELETE FROM TempKartByCell",
                                "DELETE FROM KartByCell"})
            exec(sql);
        // The starting stock: 5 pieces of goods 1 at part 1, rack 1, cell 1. The expected texts of
        // cells() follow from this, for example moving 2 pieces to cell 2 gives "1=3 2=2 ".
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
             "VALUES (1, 10, 1, 1, 1, 1, 5, 5)");
        // Tests insert places with ids 1 and 2 by hand. Starting the generator at 100 keeps the
        // ids it gives later, from 101 on, clear of those.
        exec("SET GENERATOR KARTBYCELL TO 100");
    }
    // Inserts a bare header in section 10. Status 0 is a draft, 1 is posted and 2 is closed. Rows
    // are added separately, so a document without any rows is possible too.
    static void move(int id, int status) {
        exec("INSERT INTO MoveByCell (Id, IdSection, DateDoc, NDoc, Status) VALUES (:Id, 10, '15.01.2024', 'M', :S)",
             {{"Id", qx::db::Value(id)}, {"S", qx::db::Value(status)}});
    }
    // Writes one half of a draft row. '-' takes from a place and '+' puts into one, and two halves
    // with the same doc and row numbers make one movement. The goods are fixed at 1 and the place
    // at part 1, rack 1, so tests tell places apart by cell number alone.
    static void temp(int doc, int row, const char* type, int cell, double kol) {
        exec("INSERT INTO TempKartByCell (IdMachine, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, "
             "IdPartSection, IdStellage, IdCell, Kol) VALUES ('ws1', :T, :D, :R, 1, 10, 1, 1, :C, :K)",
             {{"T", qx::db::Value(std::string(type))}, {"D", qx::db::Value(doc)}, {"R", qx::db::Value(row)},
              {"C", qx::db::Value(cell)}, {"K", qx::db::Value(kol)}});
    }
    // Gives the stock as "cell=quantity " pairs in cell order, with a space after the last pair
    // too, so expected texts must end with one. Places emptied to 0 are still listed. Rounding to
    // four digits keeps floating-point remainders out of the comparison.
    static std::string cells() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT IdCell, KolTek FROM KartByCell ORDER BY IdCell").Rows)
            out += r[0].asString() + "=" + qx::db::Value(RoundToDigits(4, r[1].asDouble())).asString() + " ";
        return out;
    }
    // `shown` is the status the caller believes the document has. It picks the direction, 0 to
    // post and 1 to un-post, and is compared with the stored status. An empty result means
    // success, otherwise it is the message for the user.
    std::string change(int id, int shown) {
        std::string error;
        TShopMoveByCell(*shop).ChangeStatus(id, shown, error);
        return error;
    }
};

// A full round trip. Posting takes 2 from cell 1 (5 to 3), puts 2 into cell 2 and adds 1 to cell 3
// from nowhere, so the total grows from 5 to 6. Un-posting reverses the three changes.
TEST_F(MoveByCellTest, PostingMovesTheStockAndUnpostingBringsTheDraftRowsBack) {
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    temp(1, 1, "+", 2, 2);
    temp(1, 2, "+", 3, 1);  // a row with no source place
    EXPECT_EQ(change(1, 0), "");
    EXPECT_EQ(cells(), "1=3 2=2 3=1 ");
    // Posting carries the rows over: the three halves now stand in DocByCell and the draft table
    // is empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDocMove = 1"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell"), 0);
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 1"), 1);
    // The document is now at status 1, so passing 1 as the shown status turns the same call into
    // un-posting.
    EXPECT_EQ(change(1, 1), "");
    // Un-posting brings cells 2 and 3 back to 0 but keeps their records, which is why they still
    // appear here.
    EXPECT_EQ(cells(), "1=5 2=0 3=0 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdMachine = 'ws1' AND IdDocMove = 1"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell"), 0);
    // A draft without rows only changes its status.
    move(2, 0);
    EXPECT_EQ(change(2, 0), "");
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 2"), 1);
    EXPECT_EQ(cells(), "1=5 2=0 3=0 ");
}

// The first three calls are refused because of the document's status or absence. The last one
// fails while the stock is being written, and must leave stock, status and draft rows untouched.
TEST_F(MoveByCellTest, AStatusChangedElsewhereOrAFailingPlaceLeavesEverythingAsItWas) {
    move(1, 1);
    // The database holds status 1 while the caller still shows 0, so the document counts as
    // changed elsewhere. The next call uses id 9, which was not inserted, and gets the "deleted"
    // message instead.
    EXPECT_EQ(change(1, 0), "Документ изменен на другой рабочей станции");
    EXPECT_EQ(change(9, 0), "Документ был удален с другой рабочей станции");
    // The stored status is 1, so the shown 2 is out of date as well, yet the answer is the one
    // about closed documents: a shown status of 2 is refused before it is compared with the stored
    // one.
    EXPECT_EQ(change(1, 2), "Закрытые документы не обрабатываются");
    move(2, 0);
    temp(2, 1, "-", 1, 2);
    temp(2, 1, "+", 7, 2);
    exec("CREATE EXCEPTION MoveFails 'refused'");
    // Cell 7 has no stock record yet, so posting has to insert one, and the trigger refuses
    // exactly that insert. The '-' half concerns cell 1, which exists and is not stopped by the
    // trigger.
    exec("CREATE TRIGGER MoveFails FOR KartByCell BEFORE INSERT AS BEGIN "
         "IF (NEW.IdCell = 7) THEN EXCEPTION MoveFails; END");
    // The database error reaches the caller as text. The search is for the upper-case name because
    // Firebird stores unquoted identifiers in upper case.
    EXPECT_NE(change(2, 0).find("MOVEFAILS"), std::string::npos);
    // The trigger refers to the exception, so it has to be dropped first; the database would
    // refuse to drop an exception still in use.
    exec("DROP TRIGGER MoveFails");
    exec("DROP EXCEPTION MoveFails");
    // Cell 1 still holds 5 and cell 7 is absent, so neither half of the posting was kept. Status 0
    // and the two draft rows below show that the document can be posted again.
    EXPECT_EQ(cells(), "1=5 ");
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 2"), 2);
}

TEST_F(MoveByCellTest, DeletingClosingAndAPackingRequirement) {
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    // Document 1 gets a row here besides its draft row in TempKartByCell, so the deletion below
    // has something to remove from both tables.
    exec("INSERT INTO DocByCell (Id, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, IdPartSection, IdStellage, "
         "IdCell, Kol) VALUES (90, '-', 1, 2, 1, 10, 1, 1, 1, 1)");
    move(2, 1);
    TShopMoveByCell moves(*shop);
    std::string error;
    // Document 2 is posted, and only drafts may be deleted. The refusal comes back as false with
    // the reason in `error`.
    EXPECT_FALSE(moves.Delete(2, error));
    EXPECT_EQ(error, "Удалять можно только документ в статусе <Черновик>");
    EXPECT_TRUE(moves.Delete(1, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDocMove = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 1"), 0);
    // Close with 5, reopen with 6; a draft refused.
    EXPECT_FALSE(moves.CloseOrReopen(2, false, true, error));
    EXPECT_EQ(error, "Уточните свои права у администратора");
    EXPECT_TRUE(moves.CloseOrReopen(2, true, false, error));
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 2"), 2);
    EXPECT_TRUE(moves.CloseOrReopen(2, false, true, error));
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 2"), 1);
    move(3, 0);
    // Both rights are given here, so the refusal can only come from the draft status.
    EXPECT_FALSE(moves.CloseOrReopen(3, true, true, error));
    EXPECT_EQ(error, "Документы в статусе <Черновик> не обрабатываются");
    // A requirement packing made: its rows stand in DocByCell and move the stock when posted.
    TShopKartByCell places(*conn);
    // Packing needs somewhere to put goods: a kind of rack with 3 cells, and one rack of that kind
    // in part 2 of the section.
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Малый', 3)");
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 2, 1, 1)");
    // Four pieces of goods 2 lie in part 2 at rack 0, cell 0, which is not one of the listed
    // racks. These are the pieces that packing is to place.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (2, 10, 2, 2, 0, 0, 4, 4)");
    const TPackCellsResult packed = places.PackCells(10, 2, 10);
    // The id of the move that packing made is used by the checks that follow, so the test stops
    // here if there is none and prints packing's own message.
    ASSERT_GT(packed.IdMove, 0) << packed.Message;
    EXPECT_EQ(change(packed.IdMove, 0), "");
    // Posting takes all 4 pieces off rack 0 and puts them on rack 1. The emptied record remains
    // with quantity 0.
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM KartByCell WHERE IdLabel = 2 AND IdStellage = 0").asDouble(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM KartByCell WHERE IdLabel = 2 AND IdStellage = 1").asDouble(), 4);
}

// Row 5 asks for 9 pieces from a place that holds 5. ReduceToStock cuts the row to 5 in both
// halves, because a target that kept 9 would receive more than leaves the source.
TEST_F(MoveByCellTest, QuantitiesOfADraftFollowTheStockOfTheirPlaces) {
    move(1, 0);
    exec("INSERT INTO DocByCell (Id, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, IdPartSection, IdStellage, "
         "IdCell, Kol) VALUES (90, '-', 1, 5, 1, 10, 1, 1, 1, 9)");
    // The target is on rack 2, which has no stock record. The limit therefore comes from the
    // source place and not from the target.
    exec("INSERT INTO DocByCell (Id, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, IdPartSection, IdStellage, "
         "IdCell, Kol) VALUES (91, '+', 1, 5, 1, 10, 1, 2, 1, 9)");
    int read = 0, changed = 0;
    std::string error;
    ASSERT_TRUE(TShopMoveByCell(*shop).ReduceToStock(1, read, changed, error)) << error;
    // `read` and `changed` are both 1 although two records changed: the two halves count as one
    // row.
    EXPECT_EQ(read, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDocMove = 1 AND Kol = 5"), 2);
    // Once the document is posted its quantities are already in the stock, so the same call must
    // refuse.
    exec("UPDATE MoveByCell SET Status = 1 WHERE Id = 1");
    EXPECT_FALSE(TShopMoveByCell(*shop).ReduceToStock(1, read, changed, error));
}

// Goes the whole way from a menu item to a posted document: the section number gives an opener's
// name, the opener shows the register, and Ctrl+Enter in its grid posts the current draft.
TEST_F(MoveByCellTest, TheRegisterFromTheMenuPostsWithCtrlEnter) {
    user.Rights.SetText("3=,31301,313,\r\n313=,3,1,2,4,5,6,\r\n");
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    temp(1, 1, "+", 2, 2);
    // Openers are found by name, here "ShowMoveByCell", so the modules must register theirs before
    // a section is run.
    RegisterModuleSectionOpeners();
    TSectionLookups look;
    // Answers the lookup of tree tasks with a fixed pair for any section, so the test does not
    // depend on a menu tree in the database.
    look.TreeTaskIds = [](int) { return std::pair<int, int>(1, 0); };
    const TSectionTarget t = ResolveSection(31301, "Перемещение", "", TSectionModules{}, look);
    ASSERT_EQ(t.Opener, "ShowMoveByCell");
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmMoveByCellReestr* w = nullptr;
    // RunSectionOpener only tells whether it succeeded, so the window it made is looked up by type
    // among the application's open forms.
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmMoveByCellReestr*>(f)) w = r;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->qMove.recordCount(), 1);
    w->setActiveControl(w->grd);
    w->pressKey(vk::Return, shift::Ctrl);
    // If posting is refused, the last message box is printed with the failure, since the reason is
    // shown to the user and not returned.
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 1"), 1) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(cells(), "1=3 2=2 ");
    // The register shows the new status as words without being reopened, so the current row was
    // refreshed after posting.
    EXPECT_EQ(w->qMove["STATUS"].text(), "Проведен");
    // Space marks the document in the first column; Ctrl+D clears the marks.
    GridColumn* first = nullptr;
    // Hidden columns may stand before the marks column, so the search goes by visibility and not
    // by index 0.
    for (int i = 0; i < w->grd->columnCount() && !first; ++i)
        if (w->grd->column(i)->visible()) first = w->grd->column(i);
    ASSERT_NE(first, nullptr);
    // The marks column is bound to ID but has a blank title, and its display text is empty or "✓"
    // instead of the number. A change to how ID is displayed would therefore change the marks.
    EXPECT_EQ(first->fieldName(), "ID");
    EXPECT_EQ(Trim(first->title()), "");
    EXPECT_EQ(w->qMove["ID"].displayText(), "");
    w->pressKey(vk::Space);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 1);
    EXPECT_EQ(w->qMove["ID"].displayText(), "✓");
    w->pressKey('D', shift::Ctrl);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
}

// Adds nothing to the fixture. The separate suite name lets the tests of the document form be run
// and filtered on their own.
class MoveByCellFormTest : public MoveByCellTest {};

// Follows a new document from the register's Insert button to posting. The header is saved first,
// then a row of 2 pieces and a row of 0 are entered, and the close button posts what remains.
TEST_F(MoveByCellFormTest, ANewDocumentIsSavedGetsARowAndClosePostsIt) {
    user.Rights.SetText("3=,313,\r\n313=,3,1,2,4,5,6,\r\n");
    TfrmMoveByCellReestr* w = OpenMoveByCellReestr(*shop, 1);
    ASSERT_TRUE(w->nav->Buttons(nbInsert1)->visible());
    int rowsCard = 0;
    // The action must be set up before the button is clicked, because the click returns only after
    // the form has been worked through and closed.
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& m = dynamic_cast<TfrmMoveByCell&>(f);
        // The page of rows stays hidden until the header is saved, so that rows are not entered
        // for a document that has no record yet.
        EXPECT_FALSE(m.tsRows->tabVisible());
        m.cbSection->setItemIndex(0);
        // The button switches the header between editing and saved. A new document starts in
        // editing, so one click saves it; an existing one needs two, the first to begin editing.
        m.btnHeader->click();
        EXPECT_FALSE(m.HeaderEdit);
        EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = :Id", {{"Id", qx::db::Value(m.IdDoc)}}), 1);
        // A row by the card, another one counted to 0 and gone again.
        for (double kol : {2.0, 0.0}) {
            // Each showing of the card gets its own action, set just before EditRow opens it.
            // `kol` is captured by value so that the action keeps the quantity of its own pass.
            app().responder().whenShown("frmMoveByCellKart").action([&, kol](Form& k) {
                auto& card = dynamic_cast<TfrmMoveByCellKart&>(k);
                ++rowsCard;
                card.pnlLabel->SetIdValue(1);
                card.edtPartOut->SetValue(1);
                card.edtStellageOut->SetValue(1);
                card.edtCellOut->SetValue(1);
                card.edtPartIn->SetValue(1);
                card.edtStellageIn->SetValue(1);
                card.edtCellIn->SetValue(4);
                card.edtKol->SetValue(kol);
                card.BtnOk1->click();
            });
            m.EditRow(true);
        }
        // The card confirmed with quantity 0 leaves no row. The one remaining row is stored as two
        // records, a '-' and a '+' half, hence 2 in the next check.
        EXPECT_EQ(m.Rows.recordCount(), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = :Id", {{"Id", qx::db::Value(m.IdDoc)}}), 2);
        // The close button posts the draft before closing, unlike Esc, which leaves it a draft.
        m.btnClose->click();
    });
    w->nav->Buttons(nbInsert1)->click();
    EXPECT_EQ(rowsCard, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Status = 1"), 1) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(cells(), "1=3 4=2 ");
    EXPECT_EQ(w->qMove.recordCount(), 1);
}

// Keys of the form: Ctrl+F3 between the pages, Enter on "Закрыть" to the
// rows, an empty number box left takes the next number; the navigator prints
// the rows under the form's caption.
TEST_F(MoveByCellFormTest, KeysOfTheFormAndItsNavigator) {
    // The current formula is kept here and written back at the end, because the setting is stored
    // and would otherwise reach later tests.
    std::string formula;
    settings.ReadString("МЕСТА_ХРАНЕНИЯ", "SF_GeneratorFormula", formula, "'NDOC_Cell' + Str(IdTypeOper)",
                        "Формула генератора номера документа");
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "SF_GeneratorFormula", "'NDOC_Cell1'",
                                    "Формула генератора номера документа"));
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    temp(1, 1, "+", 2, 2);
    std::vector<std::string> seen;
    // After the action the responder presses Esc, which closes the form and lets
    // ShowMoveByCellForm return. The document must still be a draft then, since none of the keys
    // tried here may post it.
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& m = dynamic_cast<TfrmMoveByCell&>(f);
        ASSERT_TRUE(m.tsRows->tabVisible());
        // The starting page is set explicitly to the rows, so the first Ctrl+F3 must lead to the
        // header and the second back to the rows. A key that did nothing would show up in `seen`.
        m.pgc->setActivePageIndex(1);
        m.pressKey(vk::F3, shift::Ctrl);
        seen.push_back(m.pgc->activePage()->name());
        m.pressKey(vk::F3, shift::Ctrl);
        seen.push_back(m.pgc->activePage()->name());
        // Back to the header first, so that the jump made by Enter can be seen. Enter on the close
        // button does not press it here: it opens the page of rows and puts the focus in the grid.
        m.pgc->setActivePageIndex(0);
        m.setActiveControl(m.btnClose);
        m.pressKey(vk::Return);
        seen.push_back(m.pgc->activePage()->name());
        EXPECT_EQ(m.activeControl(), m.grd);
        // The number box left empty.
        m.edtNDoc->setText("");
        // Setting the text from code does not move the focus, so the exit handler that fills in
        // the next number is called directly. The number it gives is six characters long.
        m.edtNDoc->OnExit(m.edtNDoc);
        EXPECT_EQ(Trim(m.edtNDoc->text()).size(), 6u) << (boxes.empty() ? "" : boxes.back());
        std::string title;
        // The hook receives the report, which lets the test read its title. It is static and holds
        // a reference to the local `title`, so it must be cleared before this action ends.
        TShopNavigator::PrintReportHook = [&](qx::report::TfrReport& R) { title = R.Title; };
        m.nav->Buttons(nbPrint1)->click();
        TShopNavigator::PrintReportHook = nullptr;
        seen.push_back(title);
        EXPECT_TRUE(m.nav->Buttons(nbExit1)->visible());
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"tsHeader", "tsRows", "tsRows",
                                              "Перемещение товара между ячейками на складе"}));
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 1"), 0);
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "SF_GeneratorFormula", formula,
                                    "Формула генератора номера документа"));
}

// Leaving with Esc keeps the draft as it was: status 0, both halves still in TempKartByCell and
// the stock unchanged.
TEST_F(MoveByCellFormTest, EscKeepsTheDocumentADraft) {
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    temp(1, 1, "+", 2, 2);
    app().responder().whenShown("frmMoveByCell").action([](Form& f) {
        auto& m = dynamic_cast<TfrmMoveByCell&>(f);
        // The form joins the two stored halves into one row, with the target cell taken from the
        // '+' record and the source cell from the '-' record.
        EXPECT_EQ(m.Rows.recordCount(), 1);
        EXPECT_EQ(m.Rows.fieldByName("IDCELLIN").asInteger(), 2);
        EXPECT_EQ(m.Rows.fieldByName("IDCELLOUT").asInteger(), 1);
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    EXPECT_EQ(count("SELECT Status FROM MoveByCell WHERE Id = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 1"), 2);
    EXPECT_EQ(cells(), "1=5 ");
}

// A draft posted or deleted on another workstation while its form is open
// takes nothing more from the form: a row, the header save and the close
// are refused, so the posting's stock is not applied a second time and a
// deleted draft does not come back.
TEST_F(MoveByCellFormTest, ADraftPostedOrDeletedElsewhereWhileTheFormIsOpenTakesNoWrite) {
    // What must be left after each case. Posting elsewhere leaves one header, two DocByCell
    // records and the stock moved once; deletion leaves none of these records and the stock at 5.
    // `headers` serves both as the number of headers and as the number of posted ones.
    const struct {
        bool post;
        const char* refusal;
        int64_t headers, cellRows;
        const char* cells;
    } cases[] = {{true, "Документ изменен на другой рабочей станции", 1, 2, "1=3 2=2 "},
                 {false, "Документ был удален с другой рабочей станции", 0, 0, "1=5 "}};
    for (const auto& c : cases) {
        // Both cases run within one SetUp, so the starting state is rebuilt here. That includes
        // removing cell 2, which posting in the first case created.
        exec("DELETE FROM MoveByCell");
        exec("DELETE FROM DocByCell");
        exec("DELETE FROM TempKartByCell");
        exec("UPDATE KartByCell SET Kol0 = 5, KolTek = 5 WHERE IdCell = 1");
        exec("DELETE FROM KartByCell WHERE IdCell <> 1");
        move(1, 0);
        temp(1, 1, "-", 1, 2);
        temp(1, 1, "+", 2, 2);
        SecondWorkstation other(*conn);
        std::vector<std::string> seen;
        app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
            auto& m = dynamic_cast<TfrmMoveByCell&>(f);
            std::string error;
            // The other workstation acts after the form has loaded document 1 as a draft, so the
            // form's own view of the status is out of date from here on.
            const bool done = c.post ? TShopMoveByCell(other.shop).ChangeStatus(1, 0, error)
                                     : TShopMoveByCell(other.shop).Delete(1, error, false);
            EXPECT_TRUE(done) << error;
            app().responder().whenShown("frmMoveByCellKart").action([](Form& k) {
                auto& card = dynamic_cast<TfrmMoveByCellKart&>(k);
                card.pnlLabel->SetIdValue(1);
                card.edtCellOut->SetValue(1);
                // Cell 3 is not used by the draft, and by now the other workstation has emptied
                // TempKartByCell. A row that got through would therefore be found by the count
                // after the form closes.
                card.edtCellIn->SetValue(3);
                card.edtKol->SetValue(1);
                card.BtnOk1->click();
            });
            // The boxes are cleared before each of the three writes, so `seen` gets the message of
            // that write and not one left from the write before.
            boxes.clear();
            m.EditRow(true);
            seen.push_back(boxes.empty() ? "" : boxes.back());
            boxes.clear();
            // The first click begins editing and the second tries to save, and the last message
            // shown is the one kept.
            m.btnHeader->click();
            m.btnHeader->click();
            seen.push_back(boxes.empty() ? "" : boxes.back());
            boxes.clear();
            m.btnClose->click();
            seen.push_back(boxes.empty() ? "" : boxes.back());
        });
        ShowMoveByCellForm(*shop, 1, 1);
        EXPECT_EQ(seen, std::vector<std::string>(3, c.refusal)) << c.refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = 1"), c.headers) << c.refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = 1 AND Status = 1"), c.headers) << c.refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell"), c.cellRows) << c.refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell"), 0) << c.refusal;
        // Posting a second time would take another 2 pieces and give "1=1 2=4 ". The expected text
        // shows the movement applied once, or not at all for a deleted draft.
        EXPECT_EQ(cells(), c.cells) << c.refusal;
    }
}

// Numbers are padded with zeros to three digits, and longer ones are kept whole, so 1250 stays
// 1250. The text is empty only when part, rack and cell are all 0; with cell 7 alone the zeros are
// written out.
TEST(MoveByCellPlaceTextTest, PlacesShowThreeDigitsAPiece) {
    const struct {
        int part, rack, cell;
        const char* text;
    } cases[] = {{1, 12, 3, "001 - 012 - 003"}, {0, 0, 0, ""}, {1250, 2, 0, "1250 - 002 - 000"}, {0, 0, 7, "000 - 000 - 007"}};
    for (const auto& c : cases) EXPECT_EQ(MoveByCellPlaceText(c.part, c.rack, c.cell), c.text) << c.text;
}

// The rows show their places as "part - rack - cell", or, with places kept
// in the reference, as the reference record's code and name; the remark is
// a standard remark of kind 15 or any text, saved with the header.
TEST_F(MoveByCellFormTest, PlacesShowAsNumbersOrAsTheReferenceAndTheRemarkIsSaved) {
    move(1, 0);
    temp(1, 1, "-", 1, 2);
    temp(1, 1, "+", 2, 2);
    exec("DELETE FROM SprCells");
    // The record's id is 2, the same as the target's IdCell: with places kept in the reference,
    // that number is the key of the record. Source cell 1 is given no record here.
    exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (2, 'A-2', 'Верхняя полка', 10)");
    // The same document is opened in both modes. The setting is written before the form opens, and
    // the form picks its columns by it.
    for (const bool inSpr : {false, true}) {
        SCOPED_TRACE(inSpr);
        settings.ReadBool("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", false, "Описания ячеек хранятся в справочниках");
        ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", inSpr ? "Да" : "Нет",
                                        "Описания ячеек хранятся в справочниках"));
        std::vector<std::string> fields, texts;
        int remarks = 0;
        app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
            auto& m = dynamic_cast<TfrmMoveByCell&>(f);
            for (int i = 0; i < m.grd->columnCount(); ++i) fields.push_back(m.grd->Columns(i)->fieldName());
            // The fields are read whether or not the grid shows them. The numeric text is the same
            // in both modes, while PRIMIN is filled only when places come from the reference.
            for (const char* field : {"IDPARTSECTIONIN", "IDPARTSECTIONOUT", "PRIMIN"})
                texts.push_back(m.Rows.fieldByName(field).text());
            remarks = m.pnlPrim->TypePrim();
            // The first call opens the saved header for editing and the second saves it, so the
            // remark has to be set between them.
            m.btnHeaderClick();
            m.pnlPrim->SetCodeText("срочно");
            m.btnHeaderClick();
        }).key(vk::Escape);
        ShowMoveByCellForm(*shop, 1, 1);
        EXPECT_EQ(remarks, 15);
        const std::string in = inSpr ? "PRIMIN" : "IDPARTSECTIONIN", out = inSpr ? "PRIMOUT" : "IDPARTSECTIONOUT";
        EXPECT_EQ(fields, (std::vector<std::string>{"CODE", "NAME", in, out, "KOL"}));
        EXPECT_EQ(texts, (std::vector<std::string>{"001 - 001 - 002", "001 - 001 - 001",
                                                   inSpr ? "A-2 Верхняя полка" : ""}));
        EXPECT_EQ(value("SELECT Prim FROM MoveByCell WHERE Id = 1").asString(), "срочно");
    }
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", "Нет", "Описания ячеек хранятся в справочниках"));
}

// The object's register of additional information: the register offers
// the fields of its moves (Shift+4) and writes them into the move; a new
// move carries the register; a delete script that refuses keeps the move.
TEST_F(MoveByCellFormTest, TheAdditionalInformationOfAMoveAndItsDeleteScript) {
    user.Rights.SetText("3=,313,\r\n313=,3,1,2,4,5,6,\r\n");
    // The column is added by the test and stays in the table, so a second run on the same database
    // would fail on ALTER TABLE without this check.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MOVEBYCELL' AND "
              "RDB$FIELD_NAME = 'DOPNOTE'")
            .asInt64() == 0)
        exec("ALTER TABLE MoveByCell ADD DOPNOTE VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("DELETE FROM ReestrListFields");
    // The id 6 ties the pieces together: this register, the IdTypeSpr of the field defined below,
    // the IdReestrFields of the move, and the value of the setting written later.
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (6, 'Перемещения', 3, 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (902, 'MAIN', 6, 'DOPNOTE', 'Особые отметки', 0, '40', 1, 0, 1)");
    move(1, 0);
    // The fixture's move took id 1 by hand: the ids the program gives come after it.
    value("SELECT GEN_ID(MOVEBYCELL, 1) FROM RDB$DATABASE");
    exec("UPDATE MoveByCell SET DOPNOTE = 'было', IdReestrFields = 6 WHERE Id = 1");
    // Without the setting the item is hidden.
    TfrmMoveByCellReestr* w = OpenMoveByCellReestr(*shop, 1);
    EXPECT_FALSE(w->itemDopInfo->visible());
    // The window is closed and opened again around the change of the setting, so that the second
    // one is built with the register already chosen.
    w->free();
    settings.ReadTableValue("МЕСТА_ХРАНЕНИЯ", "IdReestrDopInfo_1", "TableName=reestrlistfields", 0, "Реестр");
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IdReestrDopInfo_1", "6", "Реестр"));
    w = OpenMoveByCellReestr(*shop, 1);
    ASSERT_TRUE(w->itemDopInfo->visible());
    EXPECT_EQ(w->itemDopInfo->shortCut(), makeShortCut('4', shift::Shift));
    std::string shown;
    // The card names each input "E_" plus the field's name, which is how the test finds it. It
    // opens with the value stored in the move, and OK writes the new one back.
    app().responder().whenShown("frmDocFields").action([&](Form& f) {
        auto* e = dynamic_cast<Control*>(dynamic_cast<TfrmDocFields&>(f).sbFields->findComponent("E_DOPNOTE"));
        ASSERT_NE(e, nullptr);
        shown = e->text();
        e->setText("хрупкое");
        dynamic_cast<TfrmDocFields&>(f).BtnOkClick();
    });
    EXPECT_TRUE(w->itemDopInfoClick());
    EXPECT_EQ(shown, "было");
    EXPECT_EQ(value("SELECT DOPNOTE FROM MoveByCell WHERE Id = 1").asString(), "хрупкое");
    // A new move takes the register and its fields on the header page; the
    // fields' scripts read the chosen section's record.
    Variant sectionName, unknown;
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& m = dynamic_cast<TfrmMoveByCell&>(f);
        auto* e = m.sbFields ? dynamic_cast<Control*>(m.sbFields->findComponent("E_DOPNOTE")) : nullptr;
        ASSERT_NE(e, nullptr);
        // The new move starts with an empty field, so nothing is carried over from move 1, which
        // holds a value by now.
        EXPECT_EQ(e->text(), "");
        e->setText("новое");
        m.cbSection->setItemIndex(0);
        // A script's path runs from the table through IDSECTION to a field of the section's
        // record, in either letter case. It is read before the header is saved, so it follows the
        // choice on the form. An unknown field gives an empty value and no failure.
        m.GetFieldValue("movebycell.idsection.name", sectionName);
        m.GetFieldValue("MOVEBYCELL.IDSECTION.NOSUCHFIELD", unknown);
        m.btnHeaderClick();
    }).key(vk::Escape);
    w->nav->Buttons(nbInsert1)->click();
    // Move 1 was given register 6 by hand, so it is left out; what counts is that the program
    // itself wrote the register into the new move.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id <> 1 AND IdReestrFields = 6"), 1);
    EXPECT_EQ(value("SELECT DOPNOTE FROM MoveByCell WHERE Id <> 1").asString(), "новое");
    EXPECT_EQ(sectionName.toString(), "Склад А");
    EXPECT_TRUE(unknown.isEmpty());
    // The register's delete script refuses: the move stays, the reason is told.
    exec("UPDATE ReestrListFields SET OnDeleteScript = 'FORM.STOPDELETE := 1; FORM.STOPDELETEMESSAGE := ''Занят'';'");
    shop->ShowInterpretateErrors = false;
    std::string error;
    EXPECT_FALSE(TShopMoveByCell(*shop).Delete(1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = 1"), 1);
    // With the script gone the same deletion succeeds, which shows that the refusal came from the
    // script and not from the state of the document.
    exec("UPDATE ReestrListFields SET OnDeleteScript = NULL");
    EXPECT_TRUE(TShopMoveByCell(*shop).Delete(1, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Id = 1"), 0);
    w->free();
    // The setting, the field definitions and the registers are not reset by MoveByCellTest::SetUp,
    // so the test removes them itself.
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IdReestrDopInfo_1", "0", "Реестр"));
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("DELETE FROM ReestrListFields");
}

// The goods-selection card's row during packet input: the move's row card
// over the card's rows table, goods fixed, typing starting at the target
// place; the row lands in TempKartByCell of the open move at once.
TEST_F(MoveByCellFormTest, TheCardsRowIsEditedByTheMoveRowCard) {
    const qx::modules::Module* m = qx::modules::FindModule("warehouse");
    ASSERT_NE(m, nullptr);
    // Installing the window hooks is what fills CellMoveCard, which the documents' card uses to
    // reach the move's row card. Before that the function may be empty, hence the check that
    // follows.
    for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    ASSERT_TRUE(static_cast<bool>(DocFormPlugIns().CellMoveCard));
    qx::db::ClientDataSet rows;
    EXPECT_FALSE(DocFormPlugIns().CellMoveCard(rows, false));  // no move form open
    move(1, 0);
    // The flags and texts start with values opposite to the expected ones, so the test fails if
    // the card is not shown at all.
    bool goodsEnabled = true, focusOnTarget = false, confirmed = false;
    std::string written;
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmMoveByCell&>(f);
        // Stands in for the rows table of the goods-selection card, with the columns the row card
        // works on. IDROW is left unset on purpose: confirming the card must give the row its
        // number.
        for (const char* name : {"IDROW", "IDLABEL", "IDPARTSECTIONIN", "IDSTELLAGEIN", "IDCELLIN", "IDPARTSECTIONOUT",
                                 "IDSTELLAGEOUT", "IDCELLOUT"})
            rows.addFieldDef(name, qx::db::FieldType::Integer);
        rows.addFieldDef("CODE", qx::db::FieldType::String, 40);
        rows.addFieldDef("NAME", qx::db::FieldType::String, 250);
        rows.addFieldDef("KOL", qx::db::FieldType::Float);
        rows.createDataSet();
        rows.append();
        rows["IDLABEL"].setAsInteger(1);
        rows["IDPARTSECTIONOUT"].setAsInteger(1);
        rows["IDSTELLAGEOUT"].setAsInteger(1);
        rows["IDCELLOUT"].setAsInteger(1);
        rows["KOL"].setAsFloat(5);
        rows.post();
        app().responder().whenShown("frmMoveByCellKart").action([&](Form& k) {
            auto& card = dynamic_cast<TfrmMoveByCellKart&>(k);
            goodsEnabled = card.pnlLabel->enabled();
            focusOnTarget = card.activeControl() == card.edtPartIn;
            card.edtPartIn->SetValue(1);
            card.edtStellageIn->SetValue(1);
            card.edtCellIn->SetValue(3);
            card.edtKol->SetValue(2);
            card.BtnOk1->click();
        });
        // The row goes to the document of the move form that is open, here 1, though no document
        // is passed. That is why the same call returned false before the form was opened.
        confirmed = DocFormPlugIns().CellMoveCard(rows, false);
        EXPECT_EQ(form.IdDoc, 1);
        // Read while the form is still open, to show that the row is stored at once and not when
        // the form closes. The text lists type, cell and quantity, so "+3=2 -1=2" means 2 pieces
        // from cell 1 to cell 3.
        written = value("SELECT LIST(TypeMove || IdCell || '=' || CAST(Kol AS INTEGER), ' ') FROM (SELECT TypeMove, "
                        "IdCell, Kol FROM TempKartByCell WHERE IdDocMove = 1 ORDER BY TypeMove)")
                      .asString();
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(goodsEnabled);
    EXPECT_TRUE(focusOnTarget);
    EXPECT_GT(rows.fieldByName("IDROW").asInteger(), 0);
    EXPECT_EQ(written, "+3=2 -1=2");
}

// Packet input by racks: the place asked first, the card lists the goods
// lying there, Enter makes the goods a row leaving that place with all its
// stock, and the row card gives its target; a row the card drops is gone.
TEST_F(MoveByCellFormTest, PacketInputTurnsThePlacesGoodsIntoRowsTheRowCardCompletes) {
    const qx::modules::Module* m = qx::modules::FindModule("warehouse");
    ASSERT_NE(m, nullptr);
    for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    qx::test::TempDir dir;
    const std::string keptTemp = shop->TempDir;
    // The program's temporary directory points to the test's own while the card is in use. The
    // former path is put back at the end, because `shop` should not keep a path to a directory of
    // this test.
    shop->TempDir = dir.path().string() + "/";
    move(1, 0);
    // Goods 2 lie in cell 2 and goods 1 in cell 1. The place asked for is cell 2, so a list of
    // exactly one item shows that the card is limited to that place.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (2, 10, 2, 1, 1, 2, 3, 3)");
    int listed = -1, cards = 0;
    std::string rows, written;
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmMoveByCell&>(f);
        app().responder().whenShown("frmAskCellAddress").action([](Form& a) {
            dynamic_cast<TfrmKartByCellKart&>(a).SetPlace(1, 1, 2);
        }).result(mr::Ok);
        // Twice: the first row card is cancelled, the second gives the target.
        for (const bool confirm : {false, true}) {
            app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
                auto& card = dynamic_cast<TfrmDocLargeKart&>(c);
                listed = card.qLabel.recordCount();
                app().responder().whenShown("frmMoveByCellKart").action([&, confirm](Form& k) {
                    auto& rowCard = dynamic_cast<TfrmMoveByCellKart&>(k);
                    ++cards;
                    EXPECT_EQ(rowCard.activeControl(), rowCard.edtPartIn);
                    // All 3 pieces are offered in both passes. In the second pass this also shows
                    // that the row cancelled before has not kept any of the stock reserved.
                    EXPECT_DOUBLE_EQ(rowCard.edtKol->GetValue(), 3);
                    rowCard.edtPartIn->SetValue(1);
                    rowCard.edtStellageIn->SetValue(1);
                    rowCard.edtCellIn->SetValue(5);
                    if (confirm) rowCard.BtnOk1->click();
                    else rowCard.BtnCancel1->click();
                });
                card.grdLabelKeyDown(vk::Return, shift::None);
            }).result(mr::Cancel);
            // The question about the place is asked anew by each packet input. The first answer
            // was set before the loop and is used up by the first pass.
            if (confirm)
                app().responder().whenShown("frmAskCellAddress").action([](Form& a) {
                    dynamic_cast<TfrmKartByCellKart&>(a).SetPlace(1, 1, 2);
                }).result(mr::Ok);
            // The result is true even though the goods card is closed with Cancel: rows are taken
            // over as they are entered, not when the card is closed.
            EXPECT_TRUE(form.PacketInput(false));
        }
        for (form.Rows.first(); !form.Rows.eof(); form.Rows.next())
            rows += form.Rows.fieldByName("IDLABEL").asString() + ":" + form.Rows.fieldByName("IDPARTSECTIONOUT").text() +
                    ">" + form.Rows.fieldByName("IDPARTSECTIONIN").text() + ":" + form.Rows.fieldByName("KOL").asString() + " ";
        written = value("SELECT LIST(TypeMove || IdCell || '=' || CAST(Kol AS INTEGER), ' ') FROM (SELECT TypeMove, "
                        "IdCell, Kol FROM TempKartByCell WHERE IdDocMove = 1 ORDER BY TypeMove)")
                      .asString();
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    shop->TempDir = keptTemp;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(cards, 2);
    EXPECT_EQ(rows, "2:001 - 001 - 002>001 - 001 - 005:3 ");
    EXPECT_EQ(written, "+5=3 -2=3");
    // Two records are the two halves of the confirmed row. The cancelled one left nothing behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 1"), 2);
}

// The same goods of the same place chosen again in the card reopen their
// row: the row card shows the quantity given before, and 0 takes the row
// and its reservations by cell away.
TEST_F(MoveByCellFormTest, ACellQuantitySetToZeroInTheCardRemovesTheRowAndItsReservations) {
    const qx::modules::Module* m = qx::modules::FindModule("warehouse");
    ASSERT_NE(m, nullptr);
    for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    qx::test::TempDir dir;
    const std::string keptTemp = shop->TempDir;
    shop->TempDir = dir.path().string() + "/";
    settings.ReadBool("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", false, "Описания ячеек хранятся в справочниках");
    // Places by racks, then places of the reference (no place asked first).
    for (const bool inSpr : {false, true}) {
        SCOPED_TRACE(inSpr ? "reference" : "racks");
        ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", inSpr ? "Да" : "Нет",
                                        "Описания ячеек хранятся в справочниках"));
        exec("DELETE FROM TempKartByCell");
        exec("DELETE FROM MoveByCell");
        exec("DELETE FROM SprCells");
        // The reference ids 1 and 3 match the cell numbers used by racks, so both passes can
        // expect the same reservations, "+3=2 -1=2".
        exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (1, 'A-1', 'Нижняя полка', 10)");
        exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (3, 'C-3', 'Верхняя полка', 10)");
        move(1, 0);
        std::string afterFirst, afterZero, caption;
        double shownAgain = -1;
        int cardRows = -1, formRows = -1;
        // The row's target and quantity: the place card by racks, the cells
        // dialog with places of the reference.
        auto rowCard = [&](int Cell, double Kol) {
            if (inSpr) {
                app().responder().whenShown("frmEditCellsKol").action([&caption, &shownAgain, Cell, Kol](Form& k) {
                    auto& d = dynamic_cast<TfrmKartByCellDocOutKart&>(k);
                    caption = d.caption();
                    shownAgain = d.edtKol->GetValue();
                    // A place of the reference has no part or rack; the cell number alone carries
                    // the record's id.
                    d.SetPlace(0, 0, Cell);
                    d.edtKol->SetValue(Kol);
                    d.BtnOk1->click();
                });
                return;
            }
            app().responder().whenShown("frmMoveByCellKart").action([&shownAgain, Cell, Kol](Form& k) {
                auto& card = dynamic_cast<TfrmMoveByCellKart&>(k);
                shownAgain = card.edtKol->GetValue();
                card.edtPartIn->SetValue(1);
                card.edtStellageIn->SetValue(1);
                card.edtCellIn->SetValue(Cell);
                card.edtKol->SetValue(Kol);
                card.BtnOk1->click();
            });
        };
        app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
            auto& form = dynamic_cast<TfrmMoveByCell&>(f);
            // Only places by racks are asked for before the goods card opens. With the reference,
            // the card opens at once.
            if (!inSpr)
                app().responder().whenShown("frmAskCellAddress").action([](Form& a) {
                    dynamic_cast<TfrmKartByCellKart&>(a).SetPlace(1, 1, 1);
                }).result(mr::Ok);
            app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
                auto& card = dynamic_cast<TfrmDocLargeKart&>(c);
                auto reserved = [] {
                    return value("SELECT LIST(TypeMove || IdCell || '=' || CAST(Kol AS INTEGER), ' ') FROM (SELECT "
                                 "TypeMove, IdCell, Kol FROM TempKartByCell WHERE IdDocMove = 1 ORDER BY TypeMove)")
                        .asString();
                };
                // The first Enter creates the row with 2 pieces going to cell 3. The second Enter
                // on the same goods finds that row again instead of adding another, and the
                // quantity 0 given there removes it.
                rowCard(3, 2);
                card.grdLabelKeyDown(vk::Return, shift::None);
                afterFirst = reserved();
                // The cell's whole stock was offered first.
                EXPECT_DOUBLE_EQ(shownAgain, 5);
                rowCard(3, 0);
                card.grdLabelKeyDown(vk::Return, shift::None);
                afterZero = reserved();
                cardRows = card.tblDoc->recordCount();
            }).result(mr::Cancel);
            EXPECT_TRUE(form.PacketInput(false));
            formRows = form.Rows.recordCount();
        }).key(vk::Escape);
        ShowMoveByCellForm(*shop, 1, 1);
        EXPECT_EQ(afterFirst, "+3=2 -1=2");
        // The second showing offered 2, the quantity given before, and not the cell's stock of 5.
        EXPECT_DOUBLE_EQ(shownAgain, 2);
        EXPECT_EQ(caption, inSpr ? "Перемещение с A-1 Нижняя полка" : "");
        // The row must be gone in three places: the reservations in the database, the goods card's
        // own table and the rows of the form.
        EXPECT_EQ(afterZero, "");
        EXPECT_EQ(cardRows, 0);
        EXPECT_EQ(formRows, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell"), 0);
    }
    shop->TempDir = keptTemp;
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", "Нет", "Описания ячеек хранятся в справочниках"));
}

// "Оприходование товаров": the goods of the section's stock, a row without
// places and quantity that the row card completes.
TEST_F(MoveByCellFormTest, IncomingGoodsComeFromTheStockWithoutAPlace) {
    const qx::modules::Module* m = qx::modules::FindModule("warehouse");
    ASSERT_NE(m, nullptr);
    for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    qx::test::TempDir dir;
    const std::string keptTemp = shop->TempDir;
    shop->TempDir = dir.path().string() + "/";
    move(1, 0);
    // Incoming goods are chosen from Kart, the stock of the section as a whole. Goods 3 have 7
    // pieces there, and this test gives them no record by place. Clearing the table first makes
    // them the only item on the list.
    exec("DELETE FROM Kart");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (901, 3, 10, 0, 7)");
    std::string rows;
    double offered = -1;
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmMoveByCell&>(f);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(c);
            ASSERT_EQ(card.qLabel.recordCount(), 1);
            app().responder().whenShown("frmMoveByCellKart").action([&](Form& k) {
                auto& rowCard = dynamic_cast<TfrmMoveByCellKart&>(k);
                offered = rowCard.edtKol->GetValue();
                rowCard.edtPartIn->SetValue(2);
                rowCard.edtStellageIn->SetValue(2);
                rowCard.edtCellIn->SetValue(2);
                rowCard.edtKol->SetValue(4);
                rowCard.BtnOk1->click();
            });
            card.grdLabelKeyDown(vk::Space, shift::None);
        }).result(mr::Cancel);
        form.itemIncoming->click();
        for (form.Rows.first(); !form.Rows.eof(); form.Rows.next())
            rows += form.Rows.fieldByName("IDLABEL").asString() + ":" + form.Rows.fieldByName("IDPARTSECTIONOUT").text() +
                    ">" + form.Rows.fieldByName("IDPARTSECTIONIN").text() + ":" + form.Rows.fieldByName("KOL").asString() + " ";
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    shop->TempDir = keptTemp;
    // The card offers 0 and not the 7 in stock, since how much goes to a place is for the user to
    // say.
    EXPECT_DOUBLE_EQ(offered, 0);
    // Nothing stands between ":" and ">" because the source place is empty. Accordingly only a '+'
    // half is stored, and posting would add to the target without taking from another place.
    EXPECT_EQ(rows, "3:>002 - 002 - 002:4 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 1 AND TypeMove = '+'"), 1);
}

// With places from the reference, Insert is packet input: no place is
// asked and the rows show the reference's records.
TEST_F(MoveByCellFormTest, WithPlacesFromTheReferenceInsertIsPacketInput) {
    const qx::modules::Module* m = qx::modules::FindModule("warehouse");
    ASSERT_NE(m, nullptr);
    for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    qx::test::TempDir dir;
    const std::string keptTemp = shop->TempDir;
    shop->TempDir = dir.path().string() + "/";
    settings.ReadBool("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", false, "Описания ячеек хранятся в справочниках");
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", "Да", "Описания ячеек хранятся в справочниках"));
    exec("DELETE FROM SprCells");
    exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (1, 'A-1', 'Нижняя полка', 10)");
    exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (7, 'B-7', 'Стеллаж у окна', 10)");
    move(1, 0);
    // This cell belongs to section 20. It must be offered for goods that leave a cell and must be
    // missing for goods coming in.
    exec("INSERT INTO SprCells (Id, Code, Name, IdSection) VALUES (9, 'D-9', 'Склад соседа', 20)");
    exec("DELETE FROM Kart");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (901, 3, 10, 0, 7)");
    std::string primIn, primOut, caption;
    std::vector<std::string> offered;
    app().responder().whenShown("frmMoveByCell").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmMoveByCell&>(f);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
            // Goods leaving their cell may go to a cell of any section.
            app().responder().whenShown("frmEditCellsKol").action([&](Form& k) {
                auto& d = dynamic_cast<TfrmKartByCellDocOutKart&>(k);
                caption = d.caption();
                offered = d.cmbCell->items();
                // No cell is chosen beforehand, so the user has to pick the target. Index 1 below
                // is "B-7", whose record id is 7.
                EXPECT_EQ(d.cmbCell->itemIndex(), -1);
                d.cmbCell->setItemIndex(1);
                d.edtKol->SetValue(2);
                d.BtnOk1->click();
            });
            dynamic_cast<TfrmDocLargeKart&>(c).grdLabelKeyDown(vk::Return, shift::None);
        }).result(mr::Cancel);
        // In this mode the Insert button starts packet input instead of opening a row card
        // directly. No answer is prepared for a question about the place, as none is expected.
        form.nav->Buttons(nbInsert1)->click();
        ASSERT_EQ(form.Rows.recordCount(), 1);
        primIn = form.Rows.fieldByName("PRIMIN").asString();
        primOut = form.Rows.fieldByName("PRIMOUT").asString();
        // Goods coming in go to a cell of the section only.
        app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
            app().responder().whenShown("frmEditCellsKol").action([&](Form& k) {
                auto& d = dynamic_cast<TfrmKartByCellDocOutKart&>(k);
                // Incoming goods have no source place, so the caption ends after the word and its
                // space. The list holds the two cells of section 10 and leaves out "D-9".
                EXPECT_EQ(d.caption(), "Приход ");
                EXPECT_EQ(d.cmbCell->items(), (std::vector<std::string>{"A-1 Нижняя полка", "B-7 Стеллаж у окна"}));
            }).result(mr::Cancel);
            auto& card = dynamic_cast<TfrmDocLargeKart&>(c);
            ASSERT_EQ(card.qLabel.recordCount(), 1);
            card.grdLabelKeyDown(vk::Return, shift::None);
        }).result(mr::Cancel);
        form.itemIncoming->click();
    }).key(vk::Escape);
    ShowMoveByCellForm(*shop, 1, 1);
    shop->TempDir = keptTemp;
    ASSERT_TRUE(settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", "Нет", "Описания ячеек хранятся в справочниках"));
    EXPECT_EQ(caption, "Перемещение с A-1 Нижняя полка");
    EXPECT_EQ(offered, (std::vector<std::string>{"A-1 Нижняя полка", "B-7 Стеллаж у окна", "D-9 Склад соседа"}));
    EXPECT_EQ(primIn, "B-7 Стеллаж у окна");
    EXPECT_EQ(primOut, "A-1 Нижняя полка");
    // What is stored is the id of the chosen record, 7, and not its position in the list, 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKartByCell WHERE IdDocMove = 1 AND TypeMove = '+' AND IdCell = 7"), 1);
}

} // namespace
