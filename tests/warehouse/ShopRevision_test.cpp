/*
 * Runs TShopRevision against the test database and checks what it leaves in the tables, in the
 * message boxes and in its own flags. The usual path is to insert revisions and rows through the
 * fixture helpers, build the service on the shared shop, call it, then read the result back with
 * SQL. Database content, user rights, settings and the list of shown boxes are shared state, so
 * tests set what they depend on before the call. Flags that come from settings need ReadSettings
 * first. Triggers that force a failure are dropped right after the call they are meant for.
 */
#include "warehouse/ShopRevision.h"

#include "WarehouseFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/ShopDoc.h"
#include "platform/value/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableRecords.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ShopRevisionTest : public WarehouseFixture {};

// A NULL date becomes "-", so a missing date shows up as an ordinary text mismatch instead of
// being converted.
std::string dateOf(const qx::db::Value& v) {
    return v.isNull() ? std::string("-") : FormatDateTime("dd.mm.yyyy", v.asDateTime());
}

// The expected date is the latest of three: the source's own, Setting.DateActual and
// CommonSpr.DateActual of section 10. With 15.01, 01.03 and 10.02 the copy gets 01.03, so the
// section's date does not simply override the enterprise's. In the last case the source, 20.03, is
// later than both and keeps its date.
TEST_F(ShopRevisionTest, ACopyIsADraftDatedNoEarlierThanTheEnterprisesAndThenTheSectionsDateOfActuality) {
    struct Case {
        const char* date;
        const char* global;
        const char* section;
        const char* copied;
    };
    const Case cases[] = {
        {"15.01.2024", nullptr, nullptr, "15.01.2024"},
        {"15.01.2024", "01.02.2024", nullptr, "01.02.2024"},
        {"15.01.2024", "01.02.2024", "10.02.2024", "10.02.2024"},
        {"15.01.2024", "01.03.2024", "10.02.2024", "01.03.2024"},
        {"20.03.2024", "01.02.2024", "10.02.2024", "20.03.2024"},
    };
    TShopRevision rev(*shop);
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // Both limits are rewritten for every case, a null pointer as SQL NULL, so a date from the
        // previous case cannot leak into the next one.
        exec("UPDATE Setting SET DateActual = :D",
             {{"D", c.global ? qx::db::Value(std::string(c.global)) : qx::db::Value::null()}});
        exec("UPDATE CommonSpr SET DateActual = :D WHERE Id = 10",
             {{"D", c.section ? qx::db::Value(std::string(c.section)) : qx::db::Value::null()}});
        revision(id, 10, c.date, 1);
        const int copy = rev.CopyRevision(id, false, true);
        // A positive result is the new revision's id. The test stops here otherwise, because the
        // query below looks the copy up by that id.
        ASSERT_GT(copy, 0) << c.date;
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT DateDoc, Status, Prim FROM Revision WHERE Id = :Id",
                       {{"Id", qx::db::Value(copy)}});
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_EQ(dateOf(r.Field(0, "DateDoc")), c.copied) << c.date << " " << (c.global ? c.global : "");
        // The source was created with status 1, so 0 proves that the status is reset and not
        // carried over.
        EXPECT_EQ(r.Field(0, "Status").asInt64(), 0);
        EXPECT_EQ(Trim(r.Field(0, "Prim").asString()), "Копия док-та № R" + std::to_string(id) + " осень");
    }
}

// The source rows are 2 x 10, 0 x 20 and -1 x 30. Copying them all gives a quantity of 2 + 0 - 1 =
// 1 and a total of 20 + 0 - 30 = -10. Counted rows alone leave the first one: quantity 2, total
// 20. Without quantities that row is still copied, but with 0, so the total is 0 too.
TEST_F(ShopRevisionTest, CopyingOnlyCountedRowsSkipsZeroAndNegativeCountsAndCanLeaveTheQuantitiesOut) {
    revision(1, 10, "15.01.2024", 1);
    row(1, 1, 1, 2, 10);
    row(2, 1, 2, 0, 20);
    row(3, 1, 3, -1, 30);
    TShopRevision rev(*shop);
    struct Case {
        bool onlyCounted, copyKol;
        int rows;
        double kol, total;
    };
    // The same source is copied three times, and each check selects by the new id, so earlier
    // copies do not disturb the sums. The first row is in every copy, which is why the lowest
    // price is 10 in all three cases.
    for (Case c : {Case{true, true, 1, 2, 20}, Case{false, true, 3, 1, -10}, Case{true, false, 1, 0, 0}}) {
        const int copy = rev.CopyRevision(1, c.onlyCounted, c.copyKol);
        ASSERT_GT(copy, 0);
        const qx::db::Value id(copy);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = :Id", {{"Id", id}}), c.rows);
        EXPECT_DOUBLE_EQ(value("SELECT SUM(KolReal) FROM Revision_R WHERE IdRev = :Id", {{"Id", id}}).asDouble(),
                         c.kol);
        EXPECT_DOUBLE_EQ(value("SELECT SUM(InputKol) FROM Revision_R WHERE IdRev = :Id", {{"Id", id}}).asDouble(),
                         c.kol);
        // The counted price stays; the total follows the rows.
        EXPECT_DOUBLE_EQ(value("SELECT MIN(CenaReal) FROM Revision_R WHERE IdRev = :Id", {{"Id", id}}).asDouble(), 10);
        EXPECT_DOUBLE_EQ(value("SELECT SummaReal FROM Revision WHERE Id = :Id", {{"Id", id}}).asDouble(), c.total);
    }
}

// A refusal on one row must undo the whole copy: the new header and any rows already inserted.
// Afterwards the tables hold just the source, one revision with three rows.
TEST_F(ShopRevisionTest, ARowThatCannotBeCopiedLeavesNoCopy) {
    revision(1, 10, "15.01.2024", 1);
    row(1, 1, 1, 2, 10);
    row(2, 1, 2, 3, 10);
    row(3, 1, 3, 4, 10);
    exec("CREATE EXCEPTION RevisionCopyFails 'the row is refused'");
    // The trigger refers to the exception, so the exception is created first and dropped last.
    exec("CREATE TRIGGER RevisionCopyFails FOR Revision_R BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabel = 3) THEN EXCEPTION RevisionCopyFails; END");
    TShopRevision rev(*shop);
    EXPECT_EQ(rev.CopyRevision(1, false, true), 0);
    // Dropped before the ASSERT below, which can leave the test early. A trigger left behind would
    // refuse label 3 in later tests on the same database.
    exec("DROP TRIGGER RevisionCopyFails");
    exec("DROP EXCEPTION RevisionCopyFails");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R"), 3);
    ASSERT_FALSE(boxes.empty());
    // Firebird stores unquoted names in upper case, so the error text carries the name in that
    // form.
    EXPECT_NE(boxes.back().find("REVISIONCOPYFAILS"), std::string::npos) << boxes.back();
}

// The caption and lines of the progress window open while a box is shown.
std::vector<std::string> revisionProgressSeenAt(const std::function<void()>& Run) {
    std::vector<std::string> seen;
    // The window has to be read inside the handler, while the box is being shown, because it is
    // gone once Run returns. The handler answers the box with 1, and the previous handler is not
    // called in the meantime.
    const MessageHandler before = SetMessageHandler([&seen](const MessageRequest& r) {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible()) {
                seen.push_back(w->caption());
                for (const std::string& line : w->Memo->lines()) seen.push_back(line);
            }
        seen.push_back("box: " + r.text);
        return 1;
    });
    Run();
    SetMessageHandler(before);
    // The progress window must be destroyed even when the operation ended with an error box.
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    return seen;
}

TEST_F(ShopRevisionTest, CopyingShowsItsProgressAndRefusesRowsAlreadyUnderTheNewId) {
    revision(1, 10, "15.01.2024", 1);
    row(1, 1, 1, 2, 10);
    // GEN_ID with a step of 0 reads the generator without advancing it, so adding 1 gives the id
    // that the copy will take. The row inserted next under that id has no revision of its own and
    // stands for a lost row.
    const int next = int(count("SELECT GEN_ID(Revision, 0) FROM RDB$DATABASE")) + 1;
    row(2, next, 2, 3, 10);
    TShopRevision rev(*shop);
    const std::vector<std::string> seen = revisionProgressSeenAt([&] { EXPECT_EQ(rev.CopyRevision(1, false, true), 0); });
    // The order matters: caption, the single step reached, then the box. The refusal comes while
    // the queries are being opened, and the counts below show that neither a header nor a row was
    // added.
    EXPECT_EQ(seen, (std::vector<std::string>{"Копирование ревизионной ведомости", "Открытие запросов",
                                              "box: Ошибка: присутствуют потерянные строки в таблице \"Revision_R\""}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R"), 2);
}

// A row goes when its count is 0 and no document whose IdParentDoc is this revision contains its
// label. Rows 1 and 2 are held by documents 100 and 101. Document 102 belongs to parent 7, so it
// does not protect row 3. Row 5 has the same label as row 3 but a count of 2, so it stays.
TEST_F(ShopRevisionTest, PackingDeletesOnlyUncountedRowsThatNoLinkedDocumentNames) {
    revision(1, 10, "15.01.2024", 1);
    revision(2, 10, "15.01.2024", 0);
    struct Row {
        int id, label;
        double kol;
        bool kept;
    };
    // Item 1 is in the surplus, item 2 in the shortage document; item 3
    // only in a document of another revision.
    const Row rows[] = {{1, 1, 0, true}, {2, 2, 0, true}, {3, 3, 0, false}, {4, 4, 5, true}, {5, 3, 2, true}};
    for (const Row& r : rows) row(r.id, 1, r.label, r.kol, 10);
    exec("INSERT INTO Main (Id, DateDoc, Type1, IdParentDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status) "
         "VALUES (100, '15.01.2024', 2, 1, 1, 10, 2, 0, 3)");
    exec("INSERT INTO Main (Id, DateDoc, Type1, IdParentDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status) "
         "VALUES (101, '15.01.2024', 2, 1, 2, 0, 1, 10, 3)");
    exec("INSERT INTO Main (Id, DateDoc, Type1, IdParentDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status) "
         "VALUES (102, '15.01.2024', 2, 7, 1, 10, 2, 0, 3)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1000, 100, 1, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1001, 101, 2, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1002, 102, 3, 1)");
    // The second line is what permits changing revisions; the end of the test removes it and
    // expects a refusal.
    user.Rights.SetText("3=,306,\r\n306=,1,\r\n");
    TShopRevision rev(*shop);
    // Revision 2 is a draft. A refusal returns -1, which keeps it apart from a number of deleted
    // rows.
    EXPECT_EQ(rev.PackRevision(2), -1);
    EXPECT_EQ(boxes.back(), "Режим сжатия строк ревизии предназначен только для закрытых документов");
    EXPECT_EQ(rev.PackRevision(1), 1);
    EXPECT_EQ(boxes.back(), "Удалено строк: 1");
    for (const Row& r : rows)
        EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE Id = :Id", {{"Id", qx::db::Value(r.id)}}), r.kept ? 1 : 0)
            << r.id;
    // Without the right to change revisions nothing is packed.
    user.Rights.SetText("3=,306,\r\n");
    // Row 6 would qualify for packing just as row 3 did, so its survival can be put down to the
    // missing right alone.
    row(6, 1, 3, 0, 10);
    EXPECT_EQ(rev.PackRevision(1), -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE Id = 6"), 1);
}

// The deletions do not stand or fall together: label 2 is refused, while labels 1 and 3 still go.
// The result counts the deleted rows, and the failures appear in the box and in the action log.
TEST_F(ShopRevisionTest, ARowThatCannotBeDeletedIsCountedAndTheOthersStillGo) {
    revision(1, 10, "15.01.2024", 1);
    row(1, 1, 1, 0, 10);
    row(2, 1, 2, 0, 10);
    row(3, 1, 3, 0, 10);
    exec("CREATE EXCEPTION RevisionPackFails 'the row is kept'");
    exec("CREATE TRIGGER RevisionPackFails FOR Revision_R BEFORE DELETE AS BEGIN "
         "IF (OLD.IdLabel = 2) THEN EXCEPTION RevisionPackFails; END");
    user.Rights.SetText("3=,306,\r\n306=,1,\r\n");
    // The log entry is checked too, so writing actions is switched on and DocAction is emptied to
    // leave one matching entry.
    user.WriteAction = true;
    exec("DELETE FROM DocAction");
    TShopRevision rev(*shop);
    EXPECT_EQ(rev.PackRevision(1), 2);
    exec("DROP TRIGGER RevisionPackFails");
    exec("DROP EXCEPTION RevisionPackFails");
    EXPECT_EQ(boxes.back(), "Удалено строк: 2\nОшибок при удалении строк: 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdLabel = 2"), 1);
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdDoc = 1 AND IdAction = 0").asString(),
              "Сжатие строк ревизии. Удалено позиций: 2, Ошибок: 1");
}

// The row sums to 10.004, which equals the stored 10 at two decimals, so nothing is written.
// Another 0.01 makes 10.014, which differs as 10.01 against 10.00, and the unrounded sum is
// stored.
TEST_F(ShopRevisionTest, TheTotalIsWrittenOnlyWhenItDiffersToTwoDecimals) {
    revision(1, 10, "15.01.2024", 0);
    row(1, 1, 1, 1, 10.004);
    exec("UPDATE Revision SET SummaReal = 10 WHERE Id = 1");
    TShopRevision rev(*shop);
    // Starts as true, so the first call has to clear the flag itself; the second call then has to
    // set it again.
    bool changed = true;
    rev.RecalcSummaReal(1, changed);
    EXPECT_FALSE(changed);
    EXPECT_DOUBLE_EQ(value("SELECT SummaReal FROM Revision WHERE Id = 1").asDouble(), 10);
    row(2, 1, 2, 1, 0.01);
    rev.RecalcSummaReal(1, changed);
    EXPECT_TRUE(changed);
    EXPECT_DOUBLE_EQ(value("SELECT SummaReal FROM Revision WHERE Id = 1").asDouble(), 10.014);
}

TEST_F(ShopRevisionTest, TheSectionsDateOfActualityIsItsLatestClosedFullRevisionAndEmptyWithoutOne) {
    setting("РЕВИЗИЯ", "AutoFillDateActual", skBool, "Да");
    TShopRevision rev(*shop);
    rev.ReadSettings();
    ASSERT_TRUE(rev.AutoFillDateActual);
    // Revisions 2 to 4 are all dated later than this one, and each fails a single condition. If
    // any of those conditions were ignored, a later date than 15.01 would come out.
    revision(1, 10, "15.01.2024", 1, 0);
    revision(2, 10, "20.01.2024", 1, 1);   // partial
    revision(3, 10, "25.01.2024", 0, 0);   // a draft
    revision(4, 11, "30.01.2024", 1, 0);   // another section
    rev.SetSectionDateActual(10);
    EXPECT_EQ(dateOf(value("SELECT DateActual FROM CommonSpr WHERE Id = 10")), "15.01.2024");
    // The only closed full revision is reopened.
    exec("UPDATE Revision SET Status = 0 WHERE Id = 1");
    rev.SetSectionDateActual(10);
    EXPECT_TRUE(ShopDocOf(*shop).GetCommonSprDateActual(10).isEmptyDate());
}

TEST_F(ShopRevisionTest, TheServiceIsConfiguredOnlyWithAllFourListsOfKindsAndObjects) {
    const char* keys[] = {"ID_MOVES_IN", "ID_MOVES_OUT", "ID_OPER_IN", "ID_OPER_OUT"};
    // At -1 all four lists are filled; from 0 to 3 exactly one of them is left empty, and that
    // alone must make the service unconfigured.
    for (int empty = -1; empty < 4; ++empty) {
        for (int k = 0; k < 4; ++k) setting("РЕВИЗИЯ", keys[k], skTableSet, k == empty ? "" : "1");
        TShopRevision rev(*shop);
        rev.ReadSettings();
        EXPECT_EQ(rev.IsConfigured, empty < 0) << empty;
    }
    TShopRevision rev(*shop);
    rev.ReadSettings();
    // The values expected when this test sets nothing for them. The quotes are part of the
    // formula: it is a string literal inside the expression.
    EXPECT_EQ(rev.FIELD_CENA, "CenaPrice1");
    EXPECT_EQ(rev.NDocGeneratorFormula, "'NDoc_Revision'");
    EXPECT_FALSE(rev.UseLargeEd);
}

class TaresTest : public WarehouseFixture {};

TEST_F(TaresTest, ATareCardSavedInTheGenericCardGetsItsNetWeightAndDensityFromItsScript) {
    setting("РЕВИЗИЯ", "LISTIDOPERWTARES", skTableSet, "1");
    TShopRevision rev(*shop);
    rev.ReadSettings();
    const int idTypeSpr = int(value("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'REVISION_TARES'").asInt64());
    ASSERT_GT(idTypeSpr, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :Id", {{"Id", qx::db::Value(idTypeSpr)}}),
              7);
    // A second reading finds the description and writes nothing.
    rev.ReadSettings();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'REVISION_TARES'"), 1);
    // Rights are keyed by the task number of the table, so the number has to be looked up before
    // the rights text can be built.
    const int task = GetAnyTableTask("REVISION_TARES");
    user.Rights.SetText(std::to_string(task) + "=,2,1,\r\n");
    // Moving the focus to E_NAME after typing makes the other fields lose it, as when a user tabs
    // on. The ASSERT ends this lambda only, not the test.
    auto typeInto = [](Form& f, const char* name, const char* text) {
        Control* e = f.findControl(name);
        ASSERT_TRUE(e) << name;
        f.setActiveControl(e);
        f.typeText(text);
        f.setActiveControl(f.findControl("E_NAME"));
    };
    // Registered before the card is opened, because the script must be waiting when the card
    // appears. The net weight is 10.5 - 0.5 = 10 and the density 10 / 8 = 1.25; neither is typed
    // in.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        typeInto(f, "E_CODE", "4600000000001");
        typeInto(f, "E_NAME", "Бочка");
        typeInto(f, "N_WEIGHT", "0.5");
        typeInto(f, "N_WEIGHTBRUTTO", "10.5");
        typeInto(f, "N_VOLUME", "8");
        dynamic_cast<Button*>(f.findControl("BtnOk1"))->click();
    });
    int id = 0;
    InsertAnyTableRecord("REVISION_TARES", idTypeSpr, id);
    // No script left over means that the card really was shown and filled in.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Name, WeightNetto, Density FROM REVISION_TARES");
    ASSERT_EQ(r.Rows.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(Trim(r.Field(0, "Name").asString()), "Бочка");
    EXPECT_DOUBLE_EQ(r.Field(0, "WeightNetto").asDouble(), 10);
    EXPECT_DOUBLE_EQ(r.Field(0, "Density").asDouble(), 1.25);
}

} // namespace
