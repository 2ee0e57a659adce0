/*
 * Drives one document object against a test Firebird database: creating, saving, editing, posting,
 * closing, reopening and deleting it, and calling it from a script. Header values go in through
 * SetHeaderValue and goods rows through a local table; SaveDocument writes both to Main and Doc,
 * and the tests read those tables back with SQL. Refusals are checked by the False result together
 * with the text in ErrorMessage. The reference rows are inserted once for the suite, while the
 * local database, the shop pointer and the user's rights are set anew before each test.
 */
#include "documents/csDocument.h"

#include "DocumentsFixture.h"
#include "core/data/GenId.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace {

// The 7 before the equals sign is the IdRights of the movement kind inserted below; the numbers
// after it are the rights granted there. The deletion test swaps in a shorter list.
const char* const kAllRights = "7=,1,2,3,4,5,6,14,\r\n";

class CsDocumentTest : public DocumentsFixture {
protected:
    // The base set-up runs first because the inserts need its connection. Code '30' stands on
    // purpose in both reference kinds, as Id 31 in kind 1 and Id 30 in kind 2, so a lookup by code
    // alone would be ambiguous.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (31, 1, '30', 'Склад Б')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 2, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, '1', 'Мыло', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (101, '2', 'Щетка', 10, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, CalcNDS) "
            "VALUES (2, 'Приход', '+', 0, 1, 7, 1, 1)",
        };
        // The first statement that fails ends the set-up and prints its SQL, since the later rows
        // refer to the earlier ones by fixed ids.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base set-up comes first because the shop pointer is used right after it. The rights are
    // granted again for each test, as one test narrows them on the same user object.
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText(kAllRights);
    }
    // The name DBTEMP is given up before the local database is destroyed, so that it never points
    // to a freed object. The base tear-down comes last.
    void TearDown() override {
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    // Messages are switched off, so a refusal has to be read from ErrorMessage instead of a
    // dialog.
    std::unique_ptr<TcsDocument> object() {
        auto d = std::make_unique<TcsDocument>(*shop);
        d->DoShowMessage = false;
        return d;
    }
    // A local row as the row methods leave it.
    static void localRow(TcsDocument& d, int IdLabel, const char* Code, double Kol, double Cena, double Nds = 0) {
        // The row goes into the document's own local table, which is what SaveDocument reads.
        // IdRow is drawn from the shop's generator, so several rows in one test do not collide.
        // Summa is computed here: 2 x 10 gives 20.
        qx::db::LocalTable& t = *d.LocalTable();
        t.append();
        t["IdRow"].setAsInteger(d.Shop().GenId->NextId("DOC"));
        t["IsEdit"].setAsInteger(2);
        t["IdLabel"].setAsInteger(IdLabel);
        t["Code"].setAsString(Code);
        t["Kol"].setAsFloat(Kol);
        t["Cena"].setAsFloat(Cena);
        t["Summa"].setAsFloat(Kol * Cena);
        t["NDS"].setAsFloat(Nds);
        t.post();
    }
    // A saved receipt draft of 2 x 10 from the supplier into section 10.
    int savedReceipt() {
        // The object dies on return and only the id survives, so the callers load the document
        // afresh. The checks are EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        auto d = object();
        EXPECT_TRUE(d->NewMovesDocument(2)) << d->ErrorMessage;
        d->SetHeaderValue("CodeSpr1", Variant("10"));
        d->SetHeaderValue("IdType2", Variant(3));
        d->SetHeaderValue("IdSpr2", Variant(30));
        d->SetHeaderValue("NDoc", Variant("15"));
        localRow(*d, 100, "1", 2, 10);
        EXPECT_TRUE(d->SaveDocument()) << d->ErrorMessage;
        return d->IdDocument;
    }
    // Reads the status from the table and not from an object's header, so the two can be compared.
    static int status(int IdDoc) {
        return static_cast<int>(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", IdDoc}}).asInt64());
    }

    // Declared before the local database, which lives in this directory: members are destroyed in
    // reverse order, so the directory goes last.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(CsDocumentTest, ANewMovesDocumentSavesItsHeaderAndRows) {
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2)) << d->ErrorMessage;
    // The header state is 2 for a new document, 1 while a saved one is edited and 0 once it is
    // saved.
    EXPECT_EQ(d->GetHeaderState(), 2);
    // The kind's sign puts its warehouse object on the debit side.
    EXPECT_EQ(d->GetHeaderValue("IdType1").toInt(), 1);
    d->SetHeaderValue("CodeSpr1", Variant("10"));
    d->SetHeaderValue("IdType2", Variant(3));
    d->SetHeaderValue("IdSpr2", Variant(30));
    d->SetHeaderValue("NDoc", Variant("15"));
    // The two rows give the totals checked below: 2 x 10 = 20.00 at rate 20, 1 x 5.5 = 5.50 at
    // rate 10, together 25.50 in 2 rows.
    localRow(*d, 100, "1", 2, 10, 20);
    localRow(*d, 101, "2", 1, 5.5, 10);
    bool called = false;
    // The assignment is also the result: it records the call and returns true, which lets the save
    // go on.
    d->BeforeSaveCommit = [&](std::string&) { return called = true; };
    ASSERT_TRUE(d->SaveDocument()) << d->ErrorMessage;
    EXPECT_TRUE(called);
    EXPECT_EQ(d->GetHeaderState(), 0);
    // The columns are joined into one text so that a single comparison covers them. In SQL a NULL
    // in any part makes the whole text NULL, so an unfilled column fails the check too.
    const std::string row =
        value("SELECT IdMoves || ';' || IdType1 || ';' || IdSpr1 || ';' || TRIM(NameType1) || ';' || TRIM(NameSpr1) || "
              "';' || TRIM(NameSpr2) || ';' || TRIM(NDoc) || ';' || Status || ';' || CountRow || ';' || "
              "CAST(Summa AS NUMERIC(9,2)) || ';' || CAST(Summa20 AS NUMERIC(9,2)) || ';' || "
              "CAST(Summa10 AS NUMERIC(9,2)) FROM Main WHERE Id = :Id",
              {{"Id", d->IdDocument}})
            .asString();
    EXPECT_EQ(row, "2;1;10;Склад 1;Склад А;Поставщик;15;0;2;25.50;20.00;5.50");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", d->IdDocument}}).asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = :Id", {{"Id", d->IdDocument}}).asInt64(), 1);
    // A save has to end its own transaction, or the next statements on this connection would run
    // inside it.
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(CsDocumentTest, ValuesKeptBesideTheDocumentThatFailTakeTheWholeSaveBack) {
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2)) << d->ErrorMessage;
    d->SetHeaderValue("CodeSpr1", Variant("10"));
    d->SetHeaderValue("IdType2", Variant(3));
    d->SetHeaderValue("IdSpr2", Variant(30));
    d->SetHeaderValue("NDoc", Variant("916"));
    localRow(*d, 100, "1", 2, 10, 20);
    // The callback runs before the commit, so its false has to undo the header and rows already
    // written. Its text must appear in ErrorMessage.
    d->BeforeSaveCommit = [](std::string& Error) {
        Error = "сбой";
        return false;
    };
    EXPECT_FALSE(d->SaveDocument());
    EXPECT_NE(d->ErrorMessage.find("сбой"), std::string::npos) << d->ErrorMessage;
    EXPECT_FALSE(conn->IsGlobalTransaction);
    // The number 916 is used by no other test here, so the count finds only this document,
    // whatever id it had.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE NDoc = '916'").asInt64(), 0);
    // The object may or may not keep its id after the failed save; the rows are looked for only
    // when there is one.
    if (d->IdDocument > 0) {
        EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", d->IdDocument}}).asInt64(), 0);
    }
}

TEST_F(CsDocumentTest, StatusesWalkOneStepAtATime) {
    const int id = savedReceipt();
    auto d = object();
    d->IdDocument = 0;
    d->SetIdDocument(id);
    // Each step starts from the status the previous one left: 0, 1, 2, 0, 2, 1. The third and
    // fourth cross two levels with one call, so the order of the entries matters.
    const struct {
        bool (TcsDocument::*method)();
        int expected;
    } steps[] = {
        {&TcsDocument::ChangeStatus1, 1},
        {&TcsDocument::ChangeStatus2, 2},
        {&TcsDocument::ChangeStatus0, 0},  // reopened, then un-posted
        {&TcsDocument::ChangeStatus2, 2},  // posted, then closed
        {&TcsDocument::ChangeStatus1, 1},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE((d.get()->*s.method)()) << d->ErrorMessage;
        EXPECT_EQ(status(id), s.expected);
        // The header held by the object must follow the table, or the next step would start from a
        // stale status.
        EXPECT_EQ(d->GetHeaderValue("Status").toInt(), s.expected);
    }
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(CsDocumentTest, RefusalsTellTheirReason) {
    auto d = object();
    // No movement kind has the id 999, so the document is refused before it has a kind.
    EXPECT_FALSE(d->NewMovesDocument(999));
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.NewSimpleDocument (Добавление документа): Не указан или неверно указана "
                               "вид движения (IdMoves=999)");
    // The id left by the refused call is kept for comparison: the next document must get a larger
    // one.
    const int drawn = d->IdDocument;
    ASSERT_TRUE(d->NewMovesDocument(2));
    EXPECT_GT(d->IdDocument, drawn);
    // Still in insert state: the status methods want a saved document.
    EXPECT_FALSE(d->ChangeStatus1());
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.ChangeStatus1 (Изменения статуса документа на <Чистовик>): Документ должен "
                               "быть сохранен");
    // No credit object yet: no number.
    EXPECT_EQ(d->CalcNumDoc(), "");
    EXPECT_EQ(d->ErrorMessage, "Не указан объект учета по дебету или кредиту - номер документа не будет рассчитан");
    // A row without goods is not saved.
    localRow(*d, 0, "", 1, 1);
    d->SetHeaderValue("IdType2", Variant(3));
    EXPECT_FALSE(d->SaveDocument());
    // Only the beginning is compared, because the message goes on with an IdRow taken from the
    // generator.
    EXPECT_EQ(d->ErrorMessage.rfind("TcsDocument.SaveDocument (Сохранение документа): Не найден товар в строке IdRow=", 0),
              0u)
        << d->ErrorMessage;
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", d->IdDocument}}).asInt64(), 0);
}

TEST_F(CsDocumentTest, CodesAreLookedUpAsValues) {
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2));
    // The code 30 is a supplier and a section: the debit side's reference
    // kind finds the section.
    d->SetHeaderValue("CodeSpr1", Variant("30"));
    EXPECT_EQ(d->GetHeaderValue("IdSpr1").toInt(), 31);
    // Pasted into the SQL text, this value would close the quote and match every row. Passed as a
    // parameter it is just a code nobody has, so the 31 found before must give way to an empty
    // IdSpr1.
    d->SetHeaderValue("CodeSpr1", Variant("x' OR '1'='1"));
    EXPECT_TRUE(d->GetHeaderValue("IdSpr1").isEmpty());
    // A kind can be chosen by its code as well: the id is filled in and Type2 is loaded with the
    // name belonging to it.
    d->SetHeaderValue("CodeType2", Variant("POST"));
    EXPECT_EQ(d->GetHeaderValue("IdType2").toInt(), 3);
    EXPECT_EQ(d->Type2.Name, "Поставщики");
}

TEST_F(CsDocumentTest, ValuesOfOtherTablesGoOnlyIntoTheHeaderTables) {
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2));
    d->SetHeaderValue("CodeSpr1", Variant("10"));
    d->SetHeaderValue("IdType2", Variant(3));
    // A name with a dot gives table and column. Main is accepted, Users is refused although the
    // table name is well formed, and an unknown column of Main is refused too; the refusals name
    // the target in capitals.
    d->SetHeaderValue("Main.Prim", Variant("из сценария"));
    EXPECT_TRUE(d->ErrorMessage.empty()) << d->ErrorMessage;
    d->SetHeaderValue("Users.Password", Variant("x"));
    EXPECT_NE(d->ErrorMessage.find("USERS.PASSWORD"), std::string::npos) << d->ErrorMessage;
    d->ErrorMessage.clear();
    d->SetHeaderValue("Main.NoSuchColumn", Variant("x"));
    EXPECT_NE(d->ErrorMessage.find("MAIN.NOSUCHCOLUMN"), std::string::npos) << d->ErrorMessage;
    // The two refused values must not spoil the document: it is still saved, with the accepted
    // note in Prim.
    ASSERT_TRUE(d->SaveDocument()) << d->ErrorMessage;
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = :Id", {{"Id", d->IdDocument}}).asString(), "из сценария");
}

TEST_F(CsDocumentTest, AUserWithoutTheRightToDeleteCannotDelete) {
    const int id = savedReceipt();
    // The receipt was saved under full rights. Now 3, 5, 6 and 14 are missing, which still allows
    // posting but not deletion.
    user.Rights.SetText("7=,1,2,4,\r\n");
    auto d = object();
    d->SetIdDocument(id);
    ASSERT_TRUE(d->ChangeStatus1()) << d->ErrorMessage;
    EXPECT_FALSE(d->DeleteDoc());
    EXPECT_NE(d->ErrorMessage.find("Недостаточно прав"), std::string::npos) << d->ErrorMessage;
    // Refused before anything was changed: still posted, still there.
    EXPECT_EQ(status(id), 1);
    user.Rights.SetText(kAllRights);
    // The same object succeeds once the rights are back, so they are looked at on each call and
    // not kept from loading. Deletion works from status 1 and leaves the object without a
    // document.
    ASSERT_TRUE(d->DeleteDoc()) << d->ErrorMessage;
    EXPECT_EQ(d->IdDocument, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64(), 0);
}

TEST_F(CsDocumentTest, ADocumentPostedElsewhereWhileEditedIsNotSaved) {
    const int id = savedReceipt();
    auto d = object();
    d->SetIdDocument(id);
    ASSERT_TRUE(d->EditDocument()) << d->ErrorMessage;
    EXPECT_TRUE(shop->HoldsLock("Main", id));
    // Another workstation posts it regardless of the lock.
    qx::db::Attachment other = db->attachAnother();
    // A second connection writes past the record lock, so the lock alone cannot keep the status
    // unchanged while the document is edited.
    qx::db::executeSql(other, "UPDATE Main SET Status = 1 WHERE Id = " + std::to_string(id));
    d->SetHeaderValue("Prim", Variant("правка"));
    EXPECT_FALSE(d->SaveDocument());
    EXPECT_NE(d->ErrorMessage.find("изменен на другой рабочей станции"), std::string::npos) << d->ErrorMessage;
    EXPECT_EQ(status(id), 1);
    // The failed save must still give the lock and the transaction back, and status 1 set by the
    // other connection must survive.
    EXPECT_FALSE(shop->HoldsLock("Main", id));
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(CsDocumentTest, EditingTakesTheLockAndRefusesAPostedDocument) {
    const int id = savedReceipt();
    auto d = object();
    d->SetIdDocument(id);
    ASSERT_TRUE(d->EditDocument());
    EXPECT_EQ(d->GetHeaderState(), 1);
    EXPECT_EQ(d->CountRow, 1);
    // Leaving the document without saving releases the lock, so it can be opened again.
    d->Clear();
    EXPECT_FALSE(shop->HoldsLock("Main", id));
    d->SetIdDocument(id);
    ASSERT_TRUE(d->ChangeStatus1());
    EXPECT_FALSE(d->EditDocument());
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.EditDocument (Редактирование документа): Редактировать документ "
                               "разрешается только в статусе <Черновик>)");
    // The refusal must not leave a lock behind that would keep others away from the document.
    EXPECT_FALSE(shop->HoldsLock("Main", id));
}

TEST_F(CsDocumentTest, ScriptsReachTheObjectByName) {
    const int id = savedReceipt();
    // The class is registered before the global unit is reset, and taken out before the reset at
    // the end, so that the unit does not go on offering it to later tests.
    RegisterDocumentScriptClass();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    // The script writes doshowmessage, ndoc and CHANGESTATUS1 in other cases than the class does,
    // and calls the last without brackets. E is set to 'x' first, so an empty Err shows that
    // CheckDocument wrote its var argument.
    s.setText("var D: TcsDocument; E: String;\n"
              "begin\n"
              "  D := TcsDocument.Create(nil);\n"
              "  D.doshowmessage := False;\n"
              "  D.IdDocument := Id;\n"
              "  Prim := D.GetHeaderValue('ndoc');\n"
              "  Recalc := D.RecalcNalog2(1, True);\n"
              "  E := 'x';\n"
              "  Checked := D.CheckDocument(E);\n"
              "  Err := E;\n"
              "  Posted := D.CHANGESTATUS1;\n"
              "  State := D.DocumentState;\n"
              "  D.Free;\n"
              "end.");
    // Prim, Recalc, Posted and State start at values the checks below reject, so an assignment
    // that did not run is noticed.
    s.setVariable("Id", Variant(id));
    s.setVariable("Prim", Variant(""));
    s.setVariable("Recalc", Variant(false));
    s.setVariable("Checked", Variant(true));
    s.setVariable("Err", Variant(""));
    s.setVariable("Posted", Variant(false));
    s.setVariable("State", Variant(-1));
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("Prim").toString(), "15");
    EXPECT_TRUE(s.variable("Recalc").toBool());
    // A saved document checks good: the var argument comes back empty.
    EXPECT_TRUE(s.variable("Checked").toBool());
    EXPECT_EQ(s.variable("Err").toString(), "");
    EXPECT_TRUE(s.variable("Posted").toBool());
    EXPECT_EQ(s.variable("State").toInt(), 0);
    EXPECT_EQ(status(id), 1);
    qx::script::unregisterModuleClass("TcsDocument");
    qx::script::resetGlobalUnit();
}

} // namespace
