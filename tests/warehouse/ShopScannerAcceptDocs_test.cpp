// Accepting a document by scanner: the difference documents.

#include "warehouse/ShopScannerAccept.h"

#include "WarehouseFixture.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Provides one posted receipt, document 70, and the movement kinds used to correct it: 41 returns
// a shortage, 42 receives a surplus and 43 fits both directions. Kinds and objects are inserted
// once per suite, while documents and stock are rebuilt before each test.
class ScannerAcceptDocsTest : public WarehouseFixture {
protected:
    static void SetUpTestSuite() {
        WarehouseFixture::SetUpTestSuite();
        // Object type 6 names '1' as its default code and record 60 carries that code. That is how
        // a surplus document of kind 42, whose CorrOperDefault is 6, finds its other side.
        for (const char* sql : {
                 "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (5, 'POST', 'Поставщики', "
                 "0, 5, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status, CodeSprDefault) VALUES (6, 'IZL', "
                 "'Излишки', 0, 6, 0, '1')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Поставщик')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (60, 6, '1', 'Излишки')",
                 // The source: a receipt from the supplier into section 10.
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (40, 'Приход', '+', 0, 1)",
                 // Shortage: a return to the supplier; surplus: a receipt from the surplus object.
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, UseBack, AutoMakeLarge) "
                 "VALUES (41, 'Возврат', '-', 0, 1, 1, 1)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, CorrOperDefault, DefaultStatus) "
                 "VALUES (42, 'Оприходование', '+', 0, 1, 6, 1)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (43, 'Любой', '*', 0, 1)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        WarehouseFixture::SetUp();
        // Stock starts empty, so a quantity found in Kart later comes from the documents of the
        // test itself.
        exec("DELETE FROM Kart");
        exec("UPDATE Label SET LargeKoef = 12 WHERE Id = 1");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow) VALUES (70, '10.01.2024', '7', 1, 10, 5, 50, 40, '+', 1, 0, 2)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (701, 70, 1, 30, 1, 30)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (702, 70, 2, 5, 2, 10)");
        // New ids start above 1000 and so cannot collide with the fixed ids 70, 701 and 702.
        exec("SET GENERATOR MAIN TO 1000");
        exec("SET GENERATOR DOC TO 1000");
    }
    // Builds the scan result for document 70. The arguments are the quantities scanned for its two
    // rows, against 30 and 5 in the document, so table(30, 5) is an exact match.
    static TScanTable table(double kol1, double kol2) {
        TScanTable t;
        TScanRow a;
        a.Id = 701;
        a.IdLabel = 1;
        a.KolByDoc = 30;
        a.Kol = kol1;
        a.Cena = 1;
        a.LargeKoef = 12;
        TScanRow b;
        b.Id = 702;
        b.IdLabel = 2;
        b.KolByDoc = 5;
        b.Kol = kol2;
        b.Cena = 2;
        t.Rows = {a, b};
        return t;
    }
};

// One unit scanned of 30 leaves a shortage of 29, and 7 of 5 leaves a surplus of 2, so each row
// leads to a document of its own.
TEST_F(ScannerAcceptDocsTest, ShortAndOverRowsMakeAReturnAndAPostedSurplus) {
    std::string error;
    EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(1, 7), 41, 42, TDateTime::fromDate(2024, 1, 12), error), 2)
        << error;
    // Sorting by IdMoves fixes the order for the checks: row 0 is the return of kind 41, row 1 the
    // surplus of kind 42.
    const TSelectedRows docs = SelectRows(MainConnectionName,
                                          "SELECT Id, IdMoves, IdType1, IdSpr1, IdType2, IdSpr2, Status, IdParentDoc FROM "
                                          "Main WHERE IdParentDoc = 70 ORDER BY IdMoves");
    ASSERT_EQ(docs.Rows.size(), 2u);
    // The return goes from section 10 back to the supplier.
    EXPECT_EQ(docs.Field(0, "IDTYPE1").asInt64(), 5);
    // The source has the section on side 1 and the supplier on side 2; in the return the two are
    // swapped.
    EXPECT_EQ(docs.Field(0, "IDSPR1").asInt64(), 50);
    EXPECT_EQ(docs.Field(0, "IDTYPE2").asInt64(), 1);
    EXPECT_EQ(docs.Field(0, "IDSPR2").asInt64(), 10);
    EXPECT_EQ(docs.Field(0, "STATUS").asInt64(), 0);
    const TSelectedRows back = SelectRows(MainConnectionName,
                                          "SELECT IdLabel, Kol, InputKolLarge, InputKol, IdDocBack, IdRowBack FROM Doc "
                                          "WHERE IdDoc = :Id",
                                          {{"Id", docs.Field(0, "ID")}});
    ASSERT_EQ(back.Rows.size(), 1u);
    // The 29 missing units are split by the pack size of 12: 2 packs make 24, and 5 single units
    // remain.
    EXPECT_DOUBLE_EQ(back.Field(0, "KOL").asDouble(), 29);
    EXPECT_DOUBLE_EQ(back.Field(0, "INPUTKOLLARGE").asDouble(), 2);
    EXPECT_DOUBLE_EQ(back.Field(0, "INPUTKOL").asDouble(), 5);
    EXPECT_EQ(back.Field(0, "IDDOCBACK").asInt64(), 70);
    EXPECT_EQ(back.Field(0, "IDROWBACK").asInt64(), 701);
    // The surplus comes from the surplus object's default record and is posted.
    EXPECT_EQ(docs.Field(1, "IDTYPE1").asInt64(), 1);
    EXPECT_EQ(docs.Field(1, "IDTYPE2").asInt64(), 6);
    EXPECT_EQ(docs.Field(1, "IDSPR2").asInt64(), 60);
    // Kind 42 has DefaultStatus 1, so its document is posted at once and puts 2 units into stock.
    // Kind 41 has no such default and stays a draft.
    EXPECT_EQ(docs.Field(1, "STATUS").asInt64(), 1);
    EXPECT_EQ(docs.Field(1, "IDSPR1").asInt64(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 2 AND IdSection = 10").asDouble(), 2);
    // All exact: nothing.
    EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(30, 5), 41, 42, TDateTime::today(), error), 0);
    // Zero documents is not an error in itself; the error text tells an exact match from a
    // refusal.
    EXPECT_EQ(error, "");
    // Over rows without a surplus kind are refused.
    EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(30, 6), 41, 0, TDateTime::today(), error), 0);
    EXPECT_EQ(error, "Не указан вид движения для излишков");
}

TEST_F(ScannerAcceptDocsTest, TheSourceAndEachNewDocumentAreLogged) {
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.WriteAction = true;
    // The shop holds a plain pointer to this local user, so it is reset before the test ends. An
    // ASSERT in between could return early and leave the pointer dangling.
    shop->User = &user;
    exec("DELETE FROM DocAction");
    std::string error;
    // Just the first row differs here, so one document is made. The subquery below depends on
    // that, as it must return a single id.
    EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(1, 5), 41, 42, TDateTime::today(), error), 1) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 70 AND IdAction = 0"), 1);
    const std::string made =
        value("SELECT Prim FROM DocAction WHERE IdAction = 2 AND IdDoc = (SELECT Id FROM Main WHERE IdParentDoc = 70)")
            .asString();
    EXPECT_EQ(made.rfind("Подтверждение количества в накладной № 7 от ", 0), 0u) << made;
    EXPECT_NE(made.find("(IdDoc=70)"), std::string::npos) << made;
    shop->User = nullptr;
}

// An outgoing kind that spreads itself over storage places: the shortage
// document takes the place holding the goods and reserves it as a draft.
TEST_F(ScannerAcceptDocsTest, AnOutgoingDocumentOfACellKindTakesItsPlaces) {
    exec("DELETE FROM KartByCell");
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM TempKartByCell");
    // Place 2/3/4 of section 10 holds 50 units of label 1, enough for the 29 that the return
    // needs.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 1, 2, 3, 4, 50, 50)");
    // The kinds belong to the suite and SetUp does not restore them, so the flag is switched back
    // at the end of the test.
    exec("UPDATE Moves SET AutoDocByCell = 1 WHERE Id IN (41, 42)");
    const bool kept = shop->UseKartByCell;
    // The kind's own flag is set in both passes. With the shop's switch off no places may be
    // written, so both flags are needed.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        shop->UseKartByCell = on;
        // Removes the documents of the previous pass; otherwise the lookup by IdParentDoc would
        // find two of them.
        exec("DELETE FROM Doc WHERE IdDoc <> 70");
        exec("DELETE FROM Main WHERE Id <> 70");
        std::string error;
        EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(1, 5), 41, 42, TDateTime::today(), error), 1) << error;
        const int64_t idDoc = count("SELECT Id FROM Main WHERE IdParentDoc = 70");
        const TSqlParamValues doc{{"Id", qx::db::Value(idDoc)}};
        if (!on) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = :Id", doc), 0);
            continue;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = :Id", doc), 1);
        // Reads as outgoing "-", section 10, places 2, 3 and 4 written together, and a quantity of
        // 30 - 1 = 29.
        EXPECT_EQ(value("SELECT TypeMove || IdSection || '/' || IdPartSection || IdStellage || IdCell || '/' || "
                        "CAST(Kol AS INTEGER) FROM DocByCell WHERE IdDoc = :Id",
                        doc)
                      .asString(),
                  "-10/234/29");
        // The return is still a draft, so its quantity appears as a reservation in TempKartByCell.
        EXPECT_DOUBLE_EQ(value("SELECT SUM(Kol) FROM TempKartByCell WHERE IdDoc = :Id", doc).asDouble(), 29);
    }
    shop->UseKartByCell = kept;
    exec("UPDATE Moves SET AutoDocByCell = 0 WHERE Id IN (41, 42)");
    exec("DELETE FROM TempKartByCell");
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM KartByCell");
}

// SetUp has emptied Kart, so posting the surplus must insert a stock row and runs into the
// trigger. The return, which needs no posting, must disappear as well: the two documents are made
// together or not at all.
TEST_F(ScannerAcceptDocsTest, ARefusedPostingLeavesNeitherDocument) {
    exec("CREATE EXCEPTION ScannerPostFails 'refused'");
    exec("CREATE TRIGGER ScannerPostFails FOR Kart BEFORE INSERT AS BEGIN EXCEPTION ScannerPostFails; END");
    std::string error;
    EXPECT_EQ(MakeScannerDifferenceDocs(*shop, 70, table(1, 7), 41, 42, TDateTime::today(), error), 0);
    exec("DROP TRIGGER ScannerPostFails");
    exec("DROP EXCEPTION ScannerPostFails");
    // The name is searched for in upper case, as Firebird stores it.
    EXPECT_NE(error.find("SCANNERPOSTFAILS"), std::string::npos) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 70"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc WHERE IdDoc <> 70"), 0);
}

TEST_F(ScannerAcceptDocsTest, TheDialogOffersTheKindsOfTheDirection) {
    // With no kinds configured the lists stay empty and a message explains why.
    TScannerAcceptKinds none = ScannerAcceptKinds(*shop, "", 1, '+');
    EXPECT_TRUE(none.Short.empty());
    EXPECT_FALSE(none.Message.empty());
    const TScannerAcceptKinds plus = ScannerAcceptKinds(*shop, "41,42,43", 1, '+');
    // For a '+' source a shortage takes kinds of type '-' and a surplus those of type '+'; the '*'
    // kind 43 is offered in both. The lists are sorted by name, not by id, which is why 43 comes
    // before 42.
    EXPECT_EQ(plus.Short, (std::vector<std::pair<int, std::string>>{{41, "Возврат"}, {43, "Любой"}}));
    EXPECT_EQ(plus.Over, (std::vector<std::pair<int, std::string>>{{43, "Любой"}, {42, "Оприходование"}}));
    // The second side keeps stock: the dialog starts with "- Расход"; an empty list cannot be confirmed.
    TfrmShopScannerAcceptKart k;
    k.created();
    k.Shop = shop.get();
    // The sides are reversed compared with document 70: the supplier type comes first and the
    // section type second.
    k.IdType1 = 5;
    k.IdType2 = 1;
    k.MovesList = "";
    k.FormShow();
    EXPECT_EQ(k.cbDirection->itemIndex(), 1);
    EXPECT_FALSE(k.cbDirection->enabled());
    EXPECT_FALSE(k.BtnOk1->enabled());
}

// Follows the whole path of Run: the kinds dialog, the scanning form, then the documents. Both
// windows are answered by code that must be in place before Run is called.
TEST_F(ScannerAcceptDocsTest, TheRegistersAcceptanceMakesTheDocumentsAfterTheForm) {
    TShopScannerAccept accept(*shop);
    // Stands in for showing the dialog and returns whether it was confirmed. The lists depend on
    // the direction, so they are filled again after it is changed and before the button is
    // clicked.
    accept.AskKinds = [](TfrmShopScannerAcceptKart& k) {
        k.FormShow();
        k.cbDirection->setItemIndex(0);
        k.FillLists();
        // The documents are made on the dialog's date.
        EXPECT_EQ(k.dtpDateDoc->hint(), "Дата формируемых  документов");
        k.dtpDateDoc->setValue(std::chrono::sys_days(std::chrono::year(2024) / 3 / 5));
        k.BtnOk1->click();
        return k.modalResult() == mr::Ok;
    };
    setting("ДОКУМЕНТ", "MovesForScannerAccept", skTableSet, "41,42");
    // The first row is exact at 30 and the second is one short at 4 of 5, so a single return is
    // expected and no surplus.
    app().responder().whenShown("frmScannerAccept").action([](Form& f) {
        auto& s = dynamic_cast<TfrmScannerAccept&>(f);
        EXPECT_TRUE(s.CanMoreGoods);
        s.Table.Rows[0].Kol = 30;
        s.Table.Rows[1].Kol = 4;
        s.BtnOk1->click();
    });
    EXPECT_TRUE(accept.Run(70));
    EXPECT_EQ(boxes.back(), "Сформировано документов: 1");
    // The document carries the date chosen in the dialog, 5 March 2024, and not the source's 10
    // January.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 70 AND IdMoves = 41 AND DateDoc = '05.03.2024'"), 1);
}

} // namespace
