/*
 * Runs the handling of storage places for documents against a real database: spreading a draft's
 * goods over cells, turning a compartment's stock into a revision document, editing a row's places
 * in forms and choosing cells from the reference. The fixture's helpers insert document rows, cell
 * cards and reservations, and read the resulting places back as short strings. DocByCell holds a
 * document's places and TempKartByCell the stock reserved by drafts, so many checks compare the
 * two. Message boxes are caught by a handler that stores their text and answers 1, which lets the
 * dialogs run without a user. The tests share one database, so the tables they fill are emptied
 * before each of them.
 */
#include "stock/ShopKartByCell.h"

#include "core/data/CommonSql.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "stock/KartByCellForm.h"
#include "ui/base/EditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A draft outgoing document 1 from section 10 (an object that keeps
// stock) and a second draft 2 that reserves places too.
class AssignCellsForDocTest : public EnterpriseDatabaseFixture {
protected:
    static void SetUpTestSuite() {
        EnterpriseDatabaseFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POK', 'Покупатели', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (101, '2', 'Соль', 0, 'кг')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, 'REV', 'Ревизия', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (4, 'Ревизия', '-', 0)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        // The handler in force before is kept so that TearDown can put it back. Answer 1 counts as
        // yes, which the deletion of a place further down depends on.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        // The catalogue rows of the suite setup stay; only documents, cards, places and
        // reservations are cleared.
        for (const char* t : {"Doc", "Main", "KartByCell", "DocByCell", "TempKartByCell"})
            exec(std::string("DELETE FROM ") + t);
        // Both drafts have section 10 on their second side with type '-', so their goods leave
        // that section. Tests count on exactly these two headers, for example when they look for a
        // new one by Id > 2.
        for (int id : {1, 2})
            exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, Status) "
                 "VALUES (:Id, '05.03.2024', :N, 3, 30, 1, 10, '-', 0)",
                 {{"Id", qx::db::Value(id)}, {"N", qx::db::Value(std::to_string(id))}});
    }
    // The handler holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { SetMessageHandler(previous); }
    MessageHandler previous;
    std::vector<std::string> boxes;
    // A failed ASSERT here returns from this helper only; the test that called it is marked as
    // failed but runs on.
    static void exec(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, Sql, Params)) << Sql;
    }
    // Rows always belong to document 1, the one that assign works on.
    static void row(int Id, int IdLabel, double Kol) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:Id, 1, :IdLabel, :Kol)",
             {{"Id", qx::db::Value(Id)}, {"IdLabel", qx::db::Value(IdLabel)}, {"Kol", qx::db::Value(Kol)}});
    }
    // Ids come from the generator so that cards can be added freely. The opening quantity is 0 and
    // the stock stands in KolTek alone.
    static void card(int Part, int Rack, int Cell, double Kol, int IdLabel = 100) {
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
             "VALUES (GEN_ID(KartByCell, 1), 10, :IdLabel, :P, :R, :C, 0, :Kol)",
             {{"IdLabel", qx::db::Value(IdLabel)},
              {"P", qx::db::Value(Part)},
              {"R", qx::db::Value(Rack)},
              {"C", qx::db::Value(Cell)},
              {"Kol", qx::db::Value(Kol)}});
    }
    // A null TypeMove is stored as NULL, and placed reads such a row as outgoing, the same as '-'.
    static void reserve(int IdDoc, int IdRow, int Part, int Rack, int Cell, double Kol, const char* TypeMove) {
        exec("INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, IdCell, Kol, "
             "TypeMove) VALUES (10, :IdDoc, 100, :IdRow, :P, :R, :C, :Kol, :T)",
             {{"IdDoc", qx::db::Value(IdDoc)},
              {"IdRow", qx::db::Value(IdRow)},
              {"P", qx::db::Value(Part)},
              {"R", qx::db::Value(Rack)},
              {"C", qx::db::Value(Cell)},
              {"Kol", qx::db::Value(Kol)},
              {"T", TypeMove ? qx::db::Value(TypeMove) : qx::db::Value::null()}});
    }
    // The place rows of document 1: "row part/rack/cell kol" in order.
    static std::vector<std::string> placed(const char* Table = "DocByCell") {
        std::vector<std::string> out;
        // The fixed order makes the lists comparable whatever order the rows were written in.
        // Incoming rows are left out.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           std::string("SELECT IdRowDoc, IdPartSection, IdStellage, IdCell, Kol FROM ") +
                                               Table +
                                               " WHERE IdDoc = 1 AND IdSection = 10 AND COALESCE(TypeMove, '-') = '-' "
                                               "ORDER BY IdRowDoc, IdPartSection, IdStellage, IdCell");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            // Values are read as whole numbers, so this helper suits only tests with whole
            // quantities.
            auto f = [&](const char* n) { return std::to_string(r.Field(i, n).asInt64()); };
            out.push_back(f("IdRowDoc") + " " + f("IdPartSection") + "/" + f("IdStellage") + "/" + f("IdCell") + " " +
                          f("Kol"));
        }
        return out;
    }
    static bool assign(bool Reserve, std::string& Error) {
        // A new object for each call, so a second run can rely only on what the database holds and
        // not on anything remembered from the first.
        TShopKartByCell cells(ConnectionByName(MainConnectionName));
        return cells.AssignCellsForDoc(1, Reserve, Error);
    }
};

// Place 1/1/1 gives its full 4. Place 2/1/1 holds 8, of which draft 2 has reserved 3, so it gives
// 5. That makes 9 of 10.
TEST_F(AssignCellsForDocTest, TakesThePlacesInPartOrderLessWhatOtherDraftsReserve) {
    row(11, 100, 10);
    card(1, 1, 1, 4);
    card(2, 1, 1, 8);
    reserve(2, 21, 2, 1, 1, 3, "-");
    // Goods coming into a place reserve nothing of its stock.
    reserve(2, 22, 1, 1, 1, 5, "+");
    std::string error;
    // Goods left without a place are not a failure: the call still returns true.
    ASSERT_TRUE(assign(false, error)) << error;
    // 1 of the 10 finds no place.
    EXPECT_EQ(placed(), (std::vector<std::string>{"11 1/1/1 4", "11 2/1/1 5"}));
    // With Reserve off, no reservation is written for document 1.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TempKartByCell WHERE IdDoc = 1").asInt64(), 0);
}

TEST_F(AssignCellsForDocTest, OwnReservationsComeFirstAndRowsShareThePlaces) {
    // The document's own reservation of 6 at a place that holds 10, and a
    // second row of the same goods: 6 + 4 for the first row from that
    // place, the rest of the second from the other one.
    row(11, 100, 10);
    row(12, 100, 5);
    // Goods 101 have no card in any cell, so row 13 gets no place and does not appear in the
    // expected list.
    row(13, 101, 1);
    card(1, 1, 1, 10);
    card(1, 2, 1, 3);
    reserve(1, 11, 1, 1, 1, 6, nullptr);
    std::string error;
    ASSERT_TRUE(assign(true, error)) << error;
    // Row 12 wants 5, but row 11 has used up place 1/1/1 and 1/2/1 holds 3, so 2 stay unplaced.
    // Rows of the same goods draw on one common stock.
    const std::vector<std::string> expected{"11 1/1/1 10", "12 1/2/1 3"};
    EXPECT_EQ(placed(), expected);
    // The reservations are now the document's places.
    EXPECT_EQ(placed("TempKartByCell"), expected);
    // A second run gives the same places.
    ASSERT_TRUE(assign(true, error)) << error;
    EXPECT_EQ(placed(), expected);
}

// Two drafts of the same goods spread with reservations at once on two
// workstations: the second waits for the places the first holds, and then
// reserves only what the first left free.
TEST_F(AssignCellsForDocTest, TwoDraftsSpreadAtOnceNeverReserveTheSamePlaceStock) {
    row(11, 100, 3);
    card(1, 1, 1, 4);
    card(2, 1, 1, 8);
    // The other workstation spreads draft 2 over 3 of place 1/1/1 and has not
    // committed yet: it holds the places of the goods.
    qx::db::Attachment& other = db->attachment();
    // Held by a pointer so that the transaction can be ended and released in the middle of the
    // test, before the second attempt.
    auto spreading = std::make_unique<qx::db::Transaction>(other);
    // Setting KolTek to itself changes no figure, but it locks the card rows until the transaction
    // ends. That lock is what makes the other draft stop.
    qx::db::Statement(other, "UPDATE KartByCell SET KolTek = KolTek WHERE IdSection = 10 AND IdLabel = 100")
        .execute(*spreading);
    qx::db::Statement(other, "INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, "
                             "IdStellage, IdCell, Kol, TypeMove) VALUES (10, 2, 100, 21, 1, 1, 1, 3, '-')")
        .execute(*spreading);
    std::string error;
    // The retry count is a global setting, so it is saved and put back right after the one call
    // that needs it low.
    const int retries = DeadLockRetryCount;
    DeadLockRetryCount = 1;  // the lock conflict comes back at once
    EXPECT_FALSE(assign(true, error));
    DeadLockRetryCount = retries;
    // The refusal has to come with a text, and no part of the spread may remain among the
    // reservations.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(placed("TempKartByCell"), std::vector<std::string>{});
    spreading->commit();
    spreading.reset();
    ASSERT_TRUE(assign(true, error)) << error;
    // After the commit, place 1/1/1 has 4 - 3 = 1 free, so the other 2 of the row's 3 come from
    // place 2/1/1.
    EXPECT_EQ(placed("TempKartByCell"), (std::vector<std::string>{"11 1/1/1 1", "11 2/1/1 2"}));
}

TEST_F(AssignCellsForDocTest, APostedDocumentIsLeftAsItWas) {
    row(11, 100, 2);
    card(1, 1, 1, 4);
    // Place 9/9/9 has no card, so a new spread could never produce it. Finding it afterwards
    // proves that the old places were neither deleted nor rewritten.
    exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, "
         "Kol) VALUES (GEN_ID(DocByCell, 1), 1, 10, '-', 11, 100, 9, 9, 9, 2)");
    // The status is raised last, once the row, the card and the place are there; apart from the
    // status the document could be spread.
    exec("UPDATE Main SET Status = 1 WHERE Id = 1");
    std::string error;
    EXPECT_FALSE(assign(true, error));
    EXPECT_EQ(error, "Данный режим применим только к документам со статусом <Черновик>");
    EXPECT_EQ(placed(), std::vector<std::string>{"11 9/9/9 2"});
}

TEST_F(AssignCellsForDocTest, ACompartmentsStockBecomesADocumentOfTheKind) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    // The global pointer now refers to objects local to this test, so it must be cleared before
    // the test ends.
    csCommonSetting = &settings;
    TShopKartByCell cells(ConnectionByName(MainConnectionName));
    std::string error;
    // Without the object of accounting of revisions nothing is made.
    EXPECT_FALSE(cells.MakeCellRevisionDoc(10, 2, 4, 0, 5, error));
    EXPECT_EQ(error, "Настройте параметры для формирования документа");
    settings.ReadInteger("МЕСТА_ХРАНЕНИЯ", "IDOPER_REVISION", 0, "x");
    settings.WriteValue("МЕСТА_ХРАНЕНИЯ", "IDOPER_REVISION", "5", "");
    card(2, 0, 0, 3);
    card(2, 5, 1, 4, 101);
    card(2, 6, 1, 9);   // beyond the last rack
    card(1, 1, 1, 9);   // another compartment
    card(2, 1, 2, 1, 999);  // goods missing from the catalogue
    // The setting is in place now, so the refusal comes from the empty compartment 3. Only the two
    // drafts of SetUp may be in Main after it.
    EXPECT_FALSE(cells.MakeCellRevisionDoc(10, 3, 4, 0, 5, error));
    EXPECT_EQ(error, "В отсеке 3 нет товаров на остатке");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Main").asInt64(), 2);

    // A header id that is taken already writes nothing.
    exec("SET GENERATOR MAIN TO 0");
    EXPECT_FALSE(cells.MakeCellRevisionDoc(10, 2, 4, 0, 5, error));
    EXPECT_EQ(error, "Внимание!!! Серьезная ошибка: Нарушение уникальности ID в таблице Main");
    // The goods rows must not be written when the header fails; they would otherwise hang on
    // document 1, whose id was drawn.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Doc").asInt64(), 0);
    // Moves the generator far past the ids in use, so the same call can now succeed.
    exec("SET GENERATOR MAIN TO 1000");
    ASSERT_TRUE(cells.MakeCellRevisionDoc(10, 2, 4, 0, 5, error)) << error;
    // Unknown goods are reported and skipped, and the document is made from the rest. As this is
    // the only box so far, the earlier refusals came back through error alone.
    EXPECT_EQ(boxes, std::vector<std::string>{"Внимание!!! Серьезная ошибка: Товар (ID = 999) не найден в справочнике"});
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id > 2");
    ASSERT_EQ(h.Rows.size(), 1u);
    EXPECT_EQ(h.Field(0, "IdMoves").asInt64(), 4);
    EXPECT_EQ(h.Field(0, "Status").asInt64(), 0);
    // Type 5 on the first side comes from the setting written above; the second side is the
    // section whose stock was taken.
    EXPECT_EQ(h.Field(0, "IdType1").asInt64(), 5);
    EXPECT_EQ(h.Field(0, "IdType2").asInt64(), 1);
    EXPECT_EQ(h.Field(0, "IdSpr2").asInt64(), 10);
    // Two rows: goods 100 and 101. The cards of rack 6, of compartment 1 and of goods 999 are not
    // in the document.
    EXPECT_EQ(h.Field(0, "CountRow").asInt64(), 2);
    EXPECT_EQ(h.Field(0, "Prim").asString(), "Документ сформирован по отсеку 2 Стеллажи: 0 - 5");
    const std::string id = std::to_string(h.Field(0, "Id").asInt64());
    // Each item reads goods:quantity:unit. Goods 100 have no unit in the catalogue, which leaves
    // nothing after the second colon. The inner query sorts the rows by Id before LIST joins them.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT LIST(IdLabel || ':' || CAST(Kol AS INTEGER) || ':' || COALESCE(TRIM(Ed), ''), ' ') "
                             "FROM (SELECT * FROM Doc WHERE IdDoc = " + id + " ORDER BY Id)")
                  .asString(),
              "100:3: 101:4:кг");
    // The new document is a draft, so its places are expected twice: as its own places and as
    // reservations of the same quantities.
    for (const char* t : {"DocByCell", "TempKartByCell"})
        EXPECT_EQ(SelectOneValue(MainConnectionName,
                                 std::string("SELECT LIST(IdPartSection || '/' || IdStellage || '/' || IdCell || ':' || "
                                             "CAST(Kol AS INTEGER), ' ') FROM (SELECT * FROM ") +
                                     t + " WHERE IdDoc = " + id + " AND TypeMove = '-' ORDER BY IdStellage)")
                      .asString(),
                  "2/0/0:3 2/5/1:4")
            << t;
    // gen and settings are destroyed when the test returns, and the global pointer must not be
    // left pointing at them.
    csCommonSetting = nullptr;
}

TEST_F(AssignCellsForDocTest, TheOutgoingPlacesOfADocumentRowAreEditedInItsLocalTableAndSavedWithIt) {
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 100, 1, 2, 3, 0, 2.5)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (2, 10, 100, 1, 2, 4, 0, 9)");
    // The saved places of document 7: row 71 takes 1 from cell 4, row 72
    // (the same goods) its own place.
    exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, "
         "Kol) VALUES (1, 7, 10, '-', 71, 100, 1, 2, 4, 1)");
    exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, "
         "Kol) VALUES (2, 7, 10, '-', 72, 100, 1, 2, 3, 2)");
    // Declared before the local database so that it is destroyed after it; the folder has to exist
    // as long as the database uses it.
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    const std::string table = CreateDocCellTable(local);
    // Copies the saved places of document 7 into the local table. The forms then edit that copy,
    // and the server tables change only when WriteDocCellTable is called.
    LoadDocCellTable(local, table, 7);

    TfrmKartByCell w;
    // Opens the places of row 71, whose quantity is 5, for goods 100 in section 10.
    w.SetupLocalDoc(local, table, 10, 100, 71, 5);
    EXPECT_EQ(w.caption(), "Количество ТМЦ в документе: 5");
    // Row 72 has the same goods, but its place is not listed: places belong to a row and not just
    // to the goods.
    EXPECT_EQ(w.List().recordCount(), 1);
    // A place chosen among the item's cards, with a quantity beyond the
    // card: said, and kept.
    qx::ui::app().responder().whenShown("frmKartByCellInsertFromKart").action([](qx::ui::Form& f) {
        auto& choice = static_cast<TfrmKartByCellInsertFromKart&>(f);
        // Both cards of the goods are offered, including cell 4, which the row uses already.
        EXPECT_EQ(choice.qKartByCell.recordCount(), 2);
        choice.qKartByCell.locate("IDCELL", qx::db::Value(3));
        choice.BtnSelectClick();
    });
    qx::ui::app().responder().whenShown("frmKartByCellDocOutKart").action([](qx::ui::Form& f) {
        auto& place = static_cast<TfrmKartByCellDocOutKart&>(f);
        EXPECT_EQ(place.Cell(), 3);
        // For a new place the compartment can still be changed; when an existing place is edited
        // below, it is locked and only the quantity is entered.
        EXPECT_TRUE(place.edtPartSection->enabled());
        place.edtKol->setValue(3.0);
        f.setModalResult(qx::ui::mr::Ok);
    });
    w.BtnInsertClick();
    EXPECT_EQ(boxes.back(), "Введенное количество 3 больше, чем текущий остаток в ячейке 2.5");
    EXPECT_EQ(w.List().recordCount(), 2);
    // 1 + 3 of a row of 5 closes; raised to 1 + 4.5 it does not.
    EXPECT_TRUE(w.CanClose());
    // Setting the form up again reads the row from the local table, so finding cell 3 there shows
    // that the insertion was stored.
    w.SetupLocalDoc(local, table, 10, 100, 71, 5);
    w.List().locate("IDCELL", qx::db::Value(3));
    qx::ui::app().responder().whenShown("frmKartByCellDocOutKart").action([](qx::ui::Form& f) {
        auto& place = static_cast<TfrmKartByCellDocOutKart&>(f);
        EXPECT_FALSE(place.edtPartSection->enabled());
        EXPECT_DOUBLE_EQ(place.edtKol->valueOr0(), 3);
        place.edtKol->setValue(4.5);
        f.setModalResult(qx::ui::mr::Ok);
    });
    w.BtnEditClick();
    // Unlike the stock in the cell, which only gives a warning, the row's quantity is a hard limit
    // for closing the form: 1 + 4.5 = 5.5 is more than 5.
    EXPECT_FALSE(w.CanClose());
    EXPECT_EQ(boxes.back(), "Количество по ячейкам 5.5 больше чем количество ТМЦ по строке 5");
    // The first place goes after the question.
    w.List().locate("IDCELL", qx::db::Value(4));
    // The handler answers 1 to the question, so the place is deleted. What remains is 4.5, which
    // fits into 5, and the form may close again.
    w.BtnDeleteClick();
    EXPECT_EQ(boxes.back(), "Удалить текущую запись ?");
    EXPECT_EQ(w.List().recordCount(), 1);
    EXPECT_TRUE(w.CanClose());

    // Saved with the document: row 71 is now 4 (its place is cut to that),
    // row 72 is gone from the document, so its place goes too; outgoing
    // places are reserved when the kind says so.
    w.SetupLocalDoc(local, table, 10, 100, 0, 0);
    // The map gives the rows that the document still has, with their quantities. Place 1/2/3 of
    // row 71 goes from 4.5 down to 4; places of rows not in the map are dropped. The last argument
    // turns the reservation on.
    WriteDocCellTable(local, table, 7, 20, 10, 10, {{71, 4.0}}, true);
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT LIST(IdRowDoc || ':' || TypeMove || ':' || IdSection || ':' || IdCell || ':' || "
                             "CAST(Kol AS NUMERIC(9,1)), ' ') FROM DocByCell WHERE IdDoc = 7",
                             {})
                  .asString(),
              "71:-:10:3:4.0");
    // The reservation carries the reduced 4.0, the same as the saved place, and not the 4.5
    // entered in the form.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT LIST(IdRowDoc || ':' || IdSection || ':' || CAST(Kol AS NUMERIC(9,1)), ' ') "
                             "FROM TempKartByCell WHERE IdDoc = 7",
                             {})
                  .asString(),
              "71:10:4.0");
}

TEST_F(AssignCellsForDocTest, PlacesOfTheCellReferenceAreChosenAmongTheOpenCellsOfTheSection) {
    exec("DELETE FROM SprCells");
    // One cell for each case: open in section 10, shared with section 0, open in section 20, and
    // closed with status -1. The first two are to be offered.
    for (const char* sql : {"INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (1, 'A1', 'Ячейка A1', 0, 10)",
                            "INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (2, 'B1', 'Общая', 0, 0)",
                            "INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (3, 'C1', 'Чужая', 0, 20)",
                            "INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (4, 'D1', 'Закрытая', -1, 10)"})
        exec(sql);
    // The place dialog asks only a cell: the open ones of the section and
    // the shared ones; OK wants one.
    TfrmKartByCellDocIn d;
    d.UseCellReference(10);
    EXPECT_EQ(d.CellIds, (std::vector<int>{1, 2}));
    EXPECT_FALSE(d.edtPartSection->visible());
    EXPECT_FALSE(d.edtStellage->visible());
    // Pressing OK is imitated by setting the result; closeQuery then decides whether the dialog
    // may close.
    d.setModalResult(qx::ui::mr::Ok);
    EXPECT_FALSE(d.closeQuery());
    EXPECT_EQ(boxes.back(), "Укажите ячейку");
    d.SetPlace(5, 6, 2);
    // Packs the place into one number: compartment 5 and rack 6 would give 562 if they were kept.
    // The result 2 shows that both read as 0 when the cell comes from the reference.
    EXPECT_EQ(d.PartSection() * 100 + d.Stellage() * 10 + d.Cell(), 2);
    EXPECT_TRUE(d.closeQuery());

    // The cells of an item: a new card is put into the chosen cell of the
    // reference and the list shows the cell's code and name.
    TfrmKartByCell w;
    // Called before Setup, so the list is already built in the mode that takes cells from the
    // reference.
    w.UseCellReference();
    w.Setup(10, 100, 7);
    qx::ui::app().responder().whenShown("frmKartByCellKart").action([](qx::ui::Form& f) {
        auto& card = static_cast<TfrmKartByCellKart&>(f);
        ASSERT_TRUE(card.CellReference());
        // Index 0 is a position in the list of cells and not an id; it stands for the cell with id
        // 1, which the stored card then shows.
        card.cmbCell->setItemIndex(0);
        f.setModalResult(qx::ui::mr::Ok);
    });
    w.BtnInsertClick();
    // Compartment and rack are 0, the cell is 1, and the quantity 7 is the one passed to Setup.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT IdPartSection || ':' || IdStellage || ':' || IdCell || ':' || CAST(KolTek AS "
                             "NUMERIC(9,0)) FROM KartByCell WHERE IdLabel = 100",
                             {})
                  .asString(),
              "0:0:1:7");
    ASSERT_EQ(w.qKartByCell.recordCount(), 1);
    EXPECT_EQ(w.qKartByCell.fieldByName("SPRCELLS_NAME").asString(), "Ячейка A1");
}

} // namespace
