/*
 * Drives a document chain against a real database: a posted receipt is the source, and MakeDoc
 * derives a supplier return from it. The tests check the quantities taken, the links kept in
 * DocChainSource, the scripts before and after a run, deletion of made documents, the written
 * definitions and the chain's script properties. A run needs its steps in order: the chain is
 * loaded, the kind of movement, section and correspondent are set, IdMain names the source, and
 * then MakeDoc is called. The tests share the main connection and the global MainShop, so results
 * are compared with counts read beforehand or with rows of known ids.
 */
#include "documents/ShopDocChain.h"

#include "DocumentsFixture.h"
#include "core/data/GenId.h"
#include "documents/csDocument.h"
#include "platform/value/FieldText.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "support/TempDir.h"
#include "references/SystemAnyTables.h"
#include "trade/core/ShopScriptFunctions.h"

#include <memory>
#include <string>

namespace {

class ShopDocChainTest : public DocumentsFixture {
protected:
    // Runs once for the suite. The base goes first because the statements use its connection. Kind
    // 2 ('+') is the receipt and kind 4 ('-') the return; chain 1 lists kind 4, while chain 2
    // lists none and serves the refusal test.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // CommonSpr.Id_Type has to equal the Type_Spr of the Type_oper it is used with: 10 has 1,
        // as type 1 does, and 30 has 2, as type 3 does. That is why the documents below pair type
        // 3 with 30.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (3, 'POST', 'Контрагенты', 0, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 2, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, '1', 'Мыло', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (101, '2', 'Щетка', 10, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, CalcNDS) "
            "VALUES (2, 'Приход', '+', 0, 1, 7, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, CalcNDS) "
            "VALUES (4, 'Возврат поставщику', '-', 0, 1, 7, 1, 1)",
            "INSERT INTO DocChainList (Id, Name, Status, MovesList) VALUES (1, 'Возврат', 0, '4,')",
            "INSERT INTO DocChainList (Id, Name, Status, MovesList) VALUES (2, 'Без видов', 0, '')",
        };
        // ASSERT leaves the function at the first statement that fails and prints it, so later
        // rows are not inserted on top of an incomplete set.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // The key 7 is the IdRights of both kinds of movement inserted above; a kind with another
        // IdRights would need its own line here.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        chain = std::make_unique<TShopDocChain>(*shop);
        // The shop gets a plain pointer while the fixture keeps ownership through chain.
        shop->ShopDocChain = chain.get();
        exec("DELETE FROM DocChainSource");
    }
    void TearDown() override {
        // Taken down in reverse of SetUp: the chain goes while its shop and DBTEMP still exist,
        // and DBTEMP is unregistered before local frees the database, so the registration never
        // points at a destroyed object.
        chain.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // A failed ASSERT returns from exec only. The calling test is marked as failed but carries on
    // with its next line.
    static void exec(const std::string& sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql; }
    static double one(const std::string& sql) { return value(sql).asDouble(); }

    // A posted receipt of 2 soaps and 1 brush into section 10.
    int receipt() {
        // The checks here are EXPECT because ASSERT returns without a value and does not compile
        // in a function that returns int.
        TcsDocument d(*shop);
        d.DoShowMessage = false;
        EXPECT_TRUE(d.NewMovesDocument(2)) << d.ErrorMessage;
        d.SetHeaderValue("IdSpr1", Variant(10));
        d.SetHeaderValue("IdType2", Variant(3));
        d.SetHeaderValue("IdSpr2", Variant(30));
        // Each row is saved before the next one is begun, and the whole document is saved before
        // ChangeStatus1 posts it. The quantities 2 and 1 are the base of every expected remainder
        // in the tests.
        for (auto [label, kol] : {std::pair{100, 2.0}, std::pair{101, 1.0}}) {
            d.NewDocRow();
            d.SetCurrentRowValue("IdLabel", Variant(label));
            d.SetCurrentRowValue("Kol", Variant(kol));
            d.SetCurrentRowValue("Cena", Variant(10.0));
            EXPECT_TRUE(d.SaveCurrentRow()) << d.ErrorMessage;
        }
        EXPECT_TRUE(d.SaveDocument()) << d.ErrorMessage;
        EXPECT_TRUE(d.ChangeStatus1()) << d.ErrorMessage;
        return d.IdDocument;
    }
    // The chain's parameters as the parameter form would give them.
    void params(int Status = 0) {
        chain->IdChain = 1;
        // Loading comes before the assignments because LoadChain resets what an earlier chain
        // left, IdMoves among them; values set before it could be lost.
        ASSERT_TRUE(chain->LoadChain(false)) << chain->ErrorMessage;
        chain->IdMoves = 4;
        chain->IdSection = 10;
        chain->IdCorrOper = 3;
        chain->IdCorrAnalit = 30;
        chain->Status = Status;
    }
    // Gives the rows as text sorted by label, each followed by a blank: 2 of label 100 and 1 of
    // label 101 read "100x2 101x1 ". Expected strings therefore end with a blank, and a document
    // without rows gives an empty string.
    static std::string rowsOf(int IdDoc) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdLabel, Kol FROM Doc WHERE IdDoc = :Id ORDER BY IdLabel",
                                           {{"Id", qx::db::Value(IdDoc)}});
        std::string out;
        for (size_t i = 0; i < r.Rows.size(); ++i)
            out += std::to_string(r.Field(i, "IdLabel").asInt64()) + "x" +
                   qx::db::formatNumber("0.###", r.Field(i, "Kol").asDouble()) + " ";
        return out;
    }

    // Declared before local so that it is destroyed after it: the local database works in this
    // directory.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TShopDocChain> chain;
};

// Each made row takes what no chain document took yet; a taken source
// yields nothing; a made document deleted by hand frees its quantities.
TEST_F(ShopDocChainTest, MadeRowsTakeWhatIsLeftOfTheirSource) {
    const int source = receipt();
    params();
    chain->IdMain = source;
    const int first = chain->MakeDoc();
    ASSERT_GT(first, 0) << chain->ErrorMessage;
    EXPECT_EQ(rowsOf(first), "100x2 101x1 ");
    // The sides are swapped against the receipt, which had section 10 first and supplier 30
    // second: the return has 3 and 30 first, 1 and 10 second. Status is 0 because params() was
    // called without an argument.
    EXPECT_EQ(value("SELECT IdType1 || ';' || IdSpr1 || ';' || IdType2 || ';' || IdSpr2 || ';' || Type1 || ';' || "
                    "Status || ';' || TRIM(Prim) FROM Main WHERE Id = :Id",
                    {{"Id", first}})
                  .asString(),
              "3;30;1;10;3;0;TShopDocChain.MakeDoc");
    EXPECT_EQ(one("SELECT COUNT(*) FROM DocChainSource WHERE IdMain = " + std::to_string(first) +
                  " AND IdMainSource = " + std::to_string(source)),
              3);  // the header and two rows
    // The document object and the transaction belong to the run, so neither may remain once
    // MakeDoc has returned.
    EXPECT_EQ(chain->Document(), nullptr);
    EXPECT_FALSE(conn->IsGlobalTransaction);

    // All taken: nothing is made, nothing linked.
    EXPECT_EQ(chain->MakeDoc(), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM DocChainSource"), 3);

    // Half a soap given back in the made document: only that is left.
    exec("UPDATE Doc SET Kol = 1.5 WHERE IdDoc = " + std::to_string(first) + " AND IdLabel = 100");
    const int second = chain->MakeDoc();
    ASSERT_GT(second, 0) << chain->ErrorMessage;
    // Soap: 2 in the source less 1.5 still held by the first document leaves 0.5. Brush: 1 less 1
    // leaves 0, and such a row is left out rather than made with a zero quantity.
    EXPECT_EQ(rowsOf(second), "100x0.5 ");

    // The first document deleted by hand: its quantities are free again.
    TcsDocument d(*shop);
    // Deleted through the document itself and not through the chain's DeleteDocs, so the remainder
    // has to come right without the chain's help.
    d.DoShowMessage = false;
    d.SetIdDocument(first);
    ASSERT_TRUE(d.DeleteDoc()) << d.ErrorMessage;
    const int third = chain->MakeDoc();
    ASSERT_GT(third, 0);
    // Only the second document still holds anything: soap 2 - 0.5 = 1.5, brush 1 - 0 = 1.
    EXPECT_EQ(rowsOf(third), "100x1.5 101x1 ");
}

// The after-script may stop or fail: the document of that run goes; the
// before-script stops the run before anything is written. StopDocument
// starts each run cleared.
TEST_F(ShopDocChainTest, ChainScriptsStopAndUndoTheirRun) {
    // The stored scripts name ShopDocChain and IntToStr, so both registrations have to be made
    // before the first run compiles a script.
    RegisterShopScriptFunctions();
    RegisterDocChainScriptObject();
    qx::script::resetGlobalUnit();
    // Script 81 stops only when Document is set. Used as the before-script it must still stop the
    // run, which shows that the document object exists by then although Main has no row for it.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (81, 'CHAINSTOP', 0, "
         "'begin if ShopDocChain.Document <> nil then ShopDocChain.StopDocument := True; end.')");
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (82, 'CHAINBROKEN', 0, "
         "'begin NoSuchThing; end.')");
    // The doubled quotes are SQL escaping; the script itself holds a plain quoted text. With
    // IdMoves 4 it leaves "до: 4" in ErrorMessage.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (83, 'CHAINNOTE', 0, "
         "'begin ShopDocChain.ErrorMessage := ''до: '' + IntToStr(ShopDocChain.IdMoves); end.')");
    const int source = receipt();
    // Counted after the receipt is made, so the source is included and any increase comes from a
    // run that was not undone.
    const int mainRows = static_cast<int>(one("SELECT COUNT(*) FROM Main"));
    struct Case {
        const char* column;
        int script;
        const char* message;
    };
    for (const Case& c : {Case{"IdScriptAfter", 81, ""}, Case{"IdScriptAfter", 82, "Ошибка при выполнении скрипта:"},
                          Case{"IdScriptBefore", 81, ""}}) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.script));
        // Both columns are emptied first, so each case runs with just the one script it names and
        // nothing from the case before.
        exec("UPDATE DocChainList SET IdScriptBefore = NULL, IdScriptAfter = NULL WHERE Id = 1");
        exec("UPDATE DocChainList SET " + std::string(c.column) + " = " + std::to_string(c.script) + " WHERE Id = 1");
        params();
        // Matters most in the second case: script 81 set the flag in the first one, and a flag
        // carried over would stop this run for the wrong reason.
        EXPECT_FALSE(chain->StopDocument);
        chain->IdMain = source;
        chain->ErrorMessage.clear();
        EXPECT_EQ(chain->MakeDoc(), 0);
        EXPECT_NE(chain->ErrorMessage.find(c.message), std::string::npos) << chain->ErrorMessage;
        EXPECT_EQ(one("SELECT COUNT(*) FROM Main"), mainRows);
        EXPECT_EQ(one("SELECT COUNT(*) FROM DocChainSource"), 0);
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
    // A before-script sees the run's members.
    exec("UPDATE DocChainList SET IdScriptBefore = 83, IdScriptAfter = NULL WHERE Id = 1");
    params();
    chain->IdMain = source;
    EXPECT_GT(chain->MakeDoc(), 0);
    EXPECT_EQ(chain->ErrorMessage, "до: 4");
}

// Made documents are deleted (posted ones un-posted first) only for the
// chain and sources named; a chain listing no kinds of movement makes nothing.
TEST_F(ShopDocChainTest, DeletingAndRefusals) {
    const int source = receipt();
    const int other = receipt();
    // Status 1 makes the chain post what it makes, so both returns below move stock and deleting
    // one has to un-post it first.
    params(1);
    chain->IdMain = source;
    const int posted = chain->MakeDoc();
    ASSERT_GT(posted, 0) << chain->ErrorMessage;
    EXPECT_EQ(one("SELECT Status FROM Main WHERE Id = " + std::to_string(posted)), 1);
    chain->IdMain = other;
    const int kept = chain->MakeDoc();
    ASSERT_GT(kept, 0);
    // Read after both returns took their 2 soaps. Deleting the one made from source must then add
    // exactly 2, while the one made from other keeps its share.
    const double stock = one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10");

    chain->DeleteDocs(1, std::to_string(source) + ",");
    EXPECT_TRUE(chain->Failures.empty());
    EXPECT_EQ(one("SELECT COUNT(*) FROM Main WHERE Id = " + std::to_string(posted)), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM Main WHERE Id = " + std::to_string(kept)), 1);
    // The return's stock came back when it was un-posted.
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), stock + 2);
    // Another chain made nothing from these sources.
    chain->DeleteDocs(2, std::to_string(other) + ",");
    EXPECT_EQ(one("SELECT COUNT(*) FROM Main WHERE Id = " + std::to_string(kept)), 1);

    // IdMoves is still 4 from params(), so the 0 expected below can only come from LoadChain.
    chain->IdChain = 2;
    EXPECT_FALSE(chain->LoadChain(false));
    EXPECT_EQ(chain->IdMoves, 0);  // the previous chain's kind is not taken over
    EXPECT_FALSE(chain->ErrorMessage.empty());
}

// The definitions are written once: a second run changes nothing.
TEST_F(ShopDocChainTest, DefinitionsAreWrittenOnce) {
    ASSERT_TRUE(chain->CreateChainListDefinition());
    ASSERT_TRUE(chain->CreateAskFormDefinition());
    // Counted after the first run, not before it, because only the second run is required to add
    // nothing.
    const double fields = one("SELECT COUNT(*) FROM DefineSprFields");
    const double tables = one("SELECT COUNT(*) FROM DefineSprInAnyTable");
    ASSERT_TRUE(chain->CreateChainListDefinition());
    ASSERT_TRUE(chain->CreateAskFormDefinition());
    EXPECT_EQ(one("SELECT COUNT(*) FROM DefineSprFields"), fields);
    EXPECT_EQ(one("SELECT COUNT(*) FROM DefineSprInAnyTable"), tables);
    EXPECT_EQ(one("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'DOCCHAINASK' AND IsVirtual = 1"), 1);
    EXPECT_EQ(one("SELECT COUNT(*) FROM DefineAnySpr WHERE TableName = 'LISTSCRIPTS'"), 1);
}

// The designer's run over the built-in tables writes the chains' list and
// ask form while the enterprise uses chains, and not otherwise.
TEST_F(ShopDocChainTest, TheBuiltInTablesRunWritesTheChainDefinitionsWhileChainsAreUsed) {
    const char* ask = "SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'DOCCHAINASK'";
    for (const bool used : {false, true}) {
        // Cleared before each pass, so a row found afterwards was written by that pass; the pass
        // with a null chain must leave the count at 0.
        exec("DELETE FROM DefineSprInAnyTable WHERE TableName = 'DOCCHAINASK'");
        shop->ShopDocChain = used ? chain.get() : nullptr;
        CreateSystemAnyTables(*shop, false);
        EXPECT_EQ(one(ask), used ? 1 : 0) << used;
    }
}

// A chain script's writes: an integer that is empty or no number stores 0,
// an empty StopDocument false; Document cannot be assigned and is empty
// outside a run.
TEST_F(ShopDocChainTest, ScriptWritesOfTheChainTakeWhatIsNoNumberAsZero) {
    RegisterDocChainScriptObject();
    qx::script::resetGlobalUnit();
    struct Case {
        const char* assignment;
        int idMain;
        bool stop;
    } cases[] = {
        {"ShopDocChain.IdMain := 'abc';", 0, true},
        {"ShopDocChain.IdMain := '';", 0, true},
        {"ShopDocChain.IdMain := Null;", 0, true},
        {"ShopDocChain.IdMain := '15';", 15, true},
        {"ShopDocChain.StopDocument := '';", 7, false},
        {"ShopDocChain.StopDocument := Null;", 7, false},
        {"ShopDocChain.StopDocument := True;", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Both members start from values that no failed write would give, 7 and true. A case thus
        // shows what it changed and that the other member stayed: IdMain := '15' gives 15 with the
        // flag still true.
        chain->IdMain = 7;
        chain->StopDocument = true;
        qx::script::Script s;
        s.setText(std::string("begin ") + c.assignment + " Empty := ShopDocChain.Document = nil; end.");
        // Set before compile() so the script knows the name, and false at first so that true
        // proves the script ran to its last statement.
        s.setVariable("Empty", Variant(false));
        ASSERT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        EXPECT_EQ(chain->IdMain, c.idMain);
        EXPECT_EQ(chain->StopDocument, c.stop);
        EXPECT_TRUE(s.variable("Empty").toBool());
    }
    qx::script::Script s;
    s.setText("begin ShopDocChain.Document := nil; end.");
    // The assignment is refused at compile time, so such a script never starts.
    EXPECT_FALSE(s.compile());
    // The script registry outlives the test; the class is taken out and the global unit reset so
    // that later tests start without it.
    qx::script::unregisterModuleClass("TShopDocChain");
    qx::script::resetGlobalUnit();
}

} // namespace
