// Contracts: the definitions the designer's command writes, the registers
// with their cards, the appendices' status changes into the contract's
// rows (which the goods-selection card prices by), and the deletions.

#include "logistics/contracts/ShopContracts.h"

#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "documents/ReestrCommandsFixture.h"
#include "documents/forms/DocLargeKartQuery.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/ReferenceSets.h"
#include "trade/core/ShopScriptFunctions.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Runs the contracts module against the fixture's database. SetUp switches contracts on, grants
// sections 338 and 339 and empties the contract tables. A test then runs the designer's command
// for the definitions, adds a kind, a contract and appendices by plain SQL, and drives the
// registers or the module object. Results are read back by SQL, from the forms, and from the
// message texts collected in boxes. Cards are modal, so a test registers a responder action before
// the click that opens one, and the action closes it.
class ShopContractsTest : public ReestrCommandsFixture {
protected:
    // The base SetUp comes first because shop, user and the database that exec writes to belong to
    // it. The flag is on before the hooks are installed and before a test looks for the designer's
    // command, which is offered only while contracts are on.
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->UseContracts = true;
        user.ProfilePath = dir.path().string() + "/";
        user.WriteAction = true;
        // 338 and 339 are the section codes that the tests pass to ShowContracts and
        // ShowContractApps and look up among the menu sections.
        user.Rights.SetText("365=,338,339,\r\n338=,1,2,3,4,\r\n339=,1,2,3,4,\r\n");
        qx::modules::InstallModuleServiceHooks();
        // The card scripts call the program's functions.
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        // Rows go before the tables whose Ids they hold: ContractsAppRow before ContractsApp, that
        // before Contracts, and the kinds after the contracts. DocAction is emptied too, since the
        // tests count its rows from zero.
        for (const char* t : {"ContractsRow", "ContractsAppRow", "ContractsApp", "Contracts", "ContractsVid", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        // The loop walks a copy of the form list, so freeing a form cannot disturb the iteration.
        // Both registers and cards go, before the base takes down what they work on.
        for (Form* f : std::vector<Form*>(app().forms()))
            if (f->isClass("TfrmAnyTableSprList") || f->isClass("TfrmAnyTableSprKart")) f->free();
        // The registered actions capture locals of the test body by reference. Those are gone by
        // now, so no action may stay behind for a later form.
        app().responder().clear();
        ReestrCommandsFixture::TearDown();
    }
    // The designer's command, as the designer of user-defined tables offers it.
    void runInstaller() {
        for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
            if (i->ItemName == "itemSystemSprContracts") {
                i->Install(*shop);
                return;
            }
        // FAIL returns from this helper alone; the calling test runs on, so its later expectations
        // may fail as a consequence of this one.
        FAIL() << "the contracts' command is not offered";
    }
    // A multiset keeps duplicates, so a definition written twice by a repeated run shows up as a
    // second equal alias. Trimming and upper-casing leave the comparison independent of padding
    // and letter case.
    static std::multiset<std::string> aliases() {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT d.AliasName FROM DefineSprInAnyTable d JOIN SettingGroup g ON "
                                           "g.Id = d.IdSettingGroup WHERE Upper(g.Name) = Upper('Договора')");
        std::multiset<std::string> out;
        for (size_t i = 0; i < r.Rows.size(); ++i) out.insert(UpperCaseRus(Trim(r.Field(i, "ALIASNAME").asString())));
        return out;
    }
    // A kind allowed for the suppliers' object of accounting (3) with its
    // registers, a
    // contract of supplier 30 and appendices with a row of goods item 100 each.
    void contractWithApps(const std::vector<std::pair<int, int>>& Apps, int Contract = 1) {
        // MATCHING (Id) lets the helper run when kind 5 is already there: the row is updated
        // instead of breaking on a duplicate Id.
        exec("UPDATE OR INSERT INTO ContractsVid (Id, Name, TypeOperList, AnalitNote, IsAppCenaInput, Status) VALUES "
             "(5, 'Поставка', '3', 'Поставщик', 1, 0) MATCHING (Id)");
        // The kind's own tables and registers, as the designer's command
        // makes them for the kinds it finds.
        runInstaller();
        exec("INSERT INTO Contracts (Id, NDoc, DateDoc, IdContractsVid, IdTypeOper, IdSpr, Status) VALUES "
             "(:Id, 'Д-1', '01.02.2024', 5, 3, 30, 0)",
             {{"Id", Contract}});
        for (const auto& [id, status] : Apps) {
            // The status is written straight into the table without the activation procedure. An
            // appendix created with status 1 therefore counts as active but has put no goods into
            // ContractsRow.
            exec("INSERT INTO ContractsApp (Id, IdContract, NDoc, DateDoc, Status) VALUES (:Id, :C, :N, '01.03.2024', :S)",
                 {{"Id", id}, {"C", Contract}, {"N", std::to_string(id)}, {"S", status}});
            // The price tells which appendix a contract row came from: appendix 11 gives 21, 12
            // gives 22 and 13 gives 23. All of them price the same item 100, so activating several
            // makes them compete for one row.
            exec("INSERT INTO ContractsAppRow (Id, IdContractsApp, IdLabel, Cena) VALUES (:Id, :A, 100, :P)",
                 {{"Id", id}, {"A", id}, {"P", 10 + id}});
        }
    }
    // Reads the database and not the register's dataset, so a test sees what was really stored. 1
    // is active, 0 inactive.
    static int appStatus(int Id) {
        return int(value("SELECT Status FROM ContractsApp WHERE Id = :Id", {{"Id", Id}}).asInt64());
    }
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // For tests that leave UseContracts on; with the flag off ShopContracts gives null and there
    // is nothing to refer to.
    TShopContracts& contracts() {
        TShopContracts* c = ShopContracts(*shop);
        EXPECT_TRUE(c);
        return *c;
    }
    // Holds the profile path set in SetUp. As a member it outlives TearDown, so forms freed there
    // still find their directory.
    qx::test::TempDir dir;
};

TEST_F(ShopContractsTest, TheModuleObjectIsThereOnlyWhileContractsAreOn) {
    EXPECT_EQ(ShopContracts(*shop), shop->ShopContracts);
    EXPECT_NE(shop->ShopContracts, nullptr);
    shop->UseContracts = false;
    // Both ways to the object are checked, the accessor and the field in shop, so code reading the
    // field directly does not keep using contracts after they are switched off.
    EXPECT_EQ(ShopContracts(*shop), nullptr);
    EXPECT_EQ(shop->ShopContracts, nullptr);
    for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
        EXPECT_NE(i->ItemName, "itemSystemSprContracts");
}

TEST_F(ShopContractsTest, TheDesignersCommandWritesTheGeneralTablesAndATableSetPerKindOnce) {
    runInstaller();
    EXPECT_EQ(aliases(), (std::multiset<std::string>{"CAPP", "CAPPROW", "CON", "CVID"}));
    // A kind without agreed prices gets its contracts only; one with them
    // its appendices too. Running again adds them and doubles nothing.
    exec("INSERT INTO ContractsVid (Id, Name, TypeOperList, AnalitNote, IsAppCenaInput, Status) VALUES (7, 'Аренда', '3', "
         "'', 0, 0)");
    runInstaller();
    EXPECT_EQ(aliases(), (std::multiset<std::string>{"CAPP", "CAPPROW", "CON", "CVID", "CON_7"}));
    exec("INSERT INTO ContractsVid (Id, Name, TypeOperList, AnalitNote, IsAppCenaInput, Status) VALUES (8, 'Поставка', "
         "'3', 'Поставщик', 1, 0)");
    // Two runs in a row: the first adds the three sets of kind 8, the second must find everything
    // present. A doubled definition would make the multiset differ.
    runInstaller();
    runInstaller();
    EXPECT_EQ(aliases(), (std::multiset<std::string>{"CAPP", "CAPPROW", "CON", "CVID", "CON_7", "CON_8", "CAPP_8",
                                                     "CAPPROW_8"}));
    // The kind's counterparty caption, the appendices' rows on their page.
    EXPECT_EQ(Trim(value("SELECT f.FieldNote FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                         "WHERE Upper(d.AliasName) = 'CON_8' AND Upper(f.FieldName) = 'IDSPR'")
                       .asString()),
              "Поставщик");
    // Four runs of the command have gone by at this point, and the definition for TYPE_OPER still
    // has to be there once.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER' AND Status >= 0"), 1);
}

TEST_F(ShopContractsTest, AContractCardFromACounterpartysRegisterHasTheCounterpartyFixed) {
    exec("INSERT INTO ContractsVid (Id, Name, TypeOperList, AnalitNote, IsAppCenaInput, Status) VALUES (5, 'Поставка', "
         "'3', 'Поставщик', 1, 0)");
    runInstaller();
    // The supplier's register: its one kind is the register's.
    TfrmAnyTableSprList* list = contracts().ShowContracts(0, 0, 3, 30, 338);
    ASSERT_TRUE(list);
    EXPECT_EQ(UpperCaseRus(list->Model.Def.AliasName), "CON_5");
    EXPECT_NE(list->Model.FirstFilterText.find("IdSpr=30"), std::string::npos);
    EXPECT_NE(list->Model.FirstFilterText.find("IdContractsVid=5"), std::string::npos);
    // The starting values are the opposite of what is expected, so the checks fail if the card
    // never opens and the action does not run.
    int counterpart = 0, kind = 0;
    bool counterpartEnabled = true, kindEnabled = true;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* spr = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDSPR"));
        auto* vid = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDCONTRACTSVID"));
        // Set before the assertions because ASSERT_TRUE returns from the lambda at once; without a
        // result the modal card would stay open and the test would hang.
        f.setModalResult(mr::Cancel);
        // Errors of the card's script are collected by the interpreter and do not stop the card,
        // so they are turned into test failures here.
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
        ASSERT_TRUE(spr && vid);
        counterpart = spr->IdValue();
        counterpartEnabled = spr->Enabled();
        kind = vid->IdValue();
        kindEnabled = vid->Enabled();
        f.setModalResult(mr::Cancel);
    });
    list->navBtnInsert();
    EXPECT_EQ(counterpart, 30);
    EXPECT_FALSE(counterpartEnabled);
    EXPECT_EQ(kind, 5);
    EXPECT_FALSE(kindEnabled);
    // A reference whose objects of accounting no kind allows.
    boxes.clear();
    // Object of accounting 1 is not in the TypeOperList of the one kind, '3', so no register opens
    // and the user gets a single message.
    EXPECT_EQ(contracts().ShowContracts(0, 0, 1, 10, 338), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Для данного аналитического справочника не определены виды договоров");
}

TEST_F(ShopContractsTest, ActivatingMarkedAppendicesSkipsTheActiveOneAndPricesTheContractsGoods) {
    runInstaller();
    contractWithApps({{11, 0}, {12, 1}, {13, 0}});
    TfrmAnyTableSprList* list = contracts().ShowContractApps(1, 5, 0, 30, 339);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->qSpr.recordCount(), 3);
    // The current row is 11 while all three are marked, so a change to 13 shows that the marked
    // rows were processed and not just the current one.
    ASSERT_TRUE(list->qSpr.locate(list->Model.Def.FieldPrefix + "ID", qx::db::Value(11)));
    for (int id : {11, 12, 13}) list->InsertRecord->MarkRecord(id);
    answer = 2;  // "Отмеченные"
    ASSERT_TRUE(list->itemStatus->visible());
    list->itemStatus->click();
    EXPECT_EQ(appStatus(11), 1);
    EXPECT_EQ(appStatus(13), 1);
    EXPECT_EQ(appStatus(12), 1);
    // A mark is removed once its appendix has been changed. The refused 12 stays marked, which
    // leaves the user with the rows that still need attention.
    EXPECT_FALSE(list->InsertRecord->IsMarked(11));
    EXPECT_FALSE(list->InsertRecord->IsMarked(13));
    EXPECT_TRUE(list->InsertRecord->IsMarked(12));
    EXPECT_EQ(contracts().LastStatusErrors,
              (std::vector<std::string>{": Приложение к договору должно быть в статусе \"Неактивный\""}));
    // One log row for each appendix really changed: 11 and 13 make two, and the refused 12 adds
    // none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'CONTRACTSAPP' AND IdAction = 18"), 2);
    // One row per goods item: the appendix activated last gives the price,
    // which the goods-selection card of a document of the contract shows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow WHERE IdContract = 1"), 1);
    // The state describes a goods-selection card opened for contract 1 with both goods and prices
    // taken from the contract. The statement built from it is really run, so its SQL is tested
    // against the tables as well.
    TLargeKartQueryState st;
    st.DatabaseName = MainConnectionName;
    st.IdSection = 10;
    st.IdShop = 1;
    st.ShowKoltek = 1;
    st.PriceColumn = "CENA_R";
    st.ShowPriceColumn = true;
    st.ContractGoods = st.ContractPrices = true;
    st.IdContract = 1;
    st.SortReplaces = LargeKartSortReplaces("L.BARCODE", "CENA_R", true);
    const TLargeKartStatement t = BuildLargeKartStatement(st);
    EXPECT_TRUE(t.Warnings.empty());
    const TSelectedRows rows = SelectRows(MainConnectionName, t.Sql, t.Params);
    ASSERT_EQ(rows.Rows.size(), 1u);
    const double price = rows.Field(0, "CENAPRICE").asNumber();
    // The order in which marked appendices are processed is left open, so either 21 or 23 passes.
    // 22 would mean that the refused appendix 12 had set the price.
    EXPECT_TRUE(price == 21 || price == 23) << price;
    // Deactivating the appendix that priced it gives the other's price back.
    const int pricing = int(value("SELECT IdContractsApp FROM ContractsRow WHERE IdContract = 1").asInt64());
    std::string error;
    ASSERT_TRUE(contracts().DeactivateContractApp(pricing, error)) << error;
    EXPECT_EQ(appStatus(pricing), 0);
    // Checks that the row now belongs to some other appendix without naming it, because 12 is
    // active too and may supply the price as well as the remaining one of 11 and 13.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow WHERE IdContract = 1 AND IdContractsApp <> " +
                    std::to_string(pricing)),
              1);
    // The same call a second time: the status is 0 by now, so it is refused with a message instead
    // of being repeated silently.
    EXPECT_FALSE(contracts().DeactivateContractApp(pricing, error));
    EXPECT_EQ(error, "Приложение к договору должно быть в статусе \"Активный\"");
}

TEST_F(ShopContractsTest, AFailedProcedureLeavesTheAppendixInactiveAndUnlogged) {
    runInstaller();
    contractWithApps({{11, 0}});
    // An appendix whose contract is gone: the procedure refuses it.
    exec("UPDATE ContractsApp SET IdContract = 99 WHERE Id = 11");
    std::string error;
    // Status, contract rows and log entry have to stand or fall together. If the status were
    // stored apart from the procedure's work, the appendix would be left active with no goods in
    // the contract.
    EXPECT_FALSE(contracts().ActivateContractApp(11, error));
    // Searched for and not compared whole, since an error raised inside a database procedure can
    // carry further text around the message.
    EXPECT_NE(error.find("Приложение не относится к договору"), std::string::npos) << error;
    EXPECT_EQ(appStatus(11), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
    EXPECT_FALSE(contracts().ActivateContractApp(404, error));
    EXPECT_EQ(error, "Приложение к договору (IdContractApp=404) не найдено");
}

TEST_F(ShopContractsTest, DeletionsTakeTheRowsAlongAndRefuseWhatIsStillUsed) {
    runInstaller();
    contractWithApps({{11, 0}, {12, 1}});
    TfrmAnyTableSprList* list = contracts().ShowContracts(5, 0, 0, 0, 338);
    ASSERT_TRUE(list);
    // The appendix command of a kind with agreed prices.
    bool appsCommand = false;
    for (MenuItem* item : list->CommandItems) appsCommand |= item->caption() == "Приложения к договору";
    EXPECT_TRUE(appsCommand);
    ASSERT_TRUE(list->qSpr.locate(list->Model.Def.FieldPrefix + "ID", qx::db::Value(1)));
    boxes.clear();
    // Appendices of either status block the deletion: 11 is inactive and 12 active, and the
    // message counts 2. The last box is compared because a question may have been shown before it.
    list->btnDelete->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "По договору найдено 2 приложений. Удаление отменено");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Contracts WHERE Id = 1"), 1);
    // An active appendix is neither edited nor deleted; an inactive one goes
    // with its rows.
    std::string error;
    EXPECT_FALSE(contracts().DeleteContractApp(12, false, error));
    EXPECT_EQ(error, "Для удаление приложение к договору должно быть в статусе <Не активно>");
    ASSERT_TRUE(contracts().DeleteContractApp(11, false, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsApp WHERE Id = 11"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsAppRow WHERE IdContractsApp = 11"), 0);
    TfrmAnyTableSprList* apps = contracts().ShowContractApps(1, 5, 0, 30, 339);
    ASSERT_TRUE(apps);
    ASSERT_TRUE(apps->qSpr.locate(apps->Model.Def.FieldPrefix + "ID", qx::db::Value(12)));
    boxes.clear();
    // The refusal comes in place of the card: one message and nothing to edit.
    apps->btnEdit->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Приложение к договору должно быть в статусе <Черновик>");
    // Once the last appendix is gone the contract goes with its rows.
    exec("INSERT INTO ContractsRow (Id, IdContract, IdContractsApp, IdLabel, Cena) VALUES (1, 1, 12, 100, 5)");
    exec("DELETE FROM ContractsAppRow");
    exec("DELETE FROM ContractsApp");
    answer = 1;
    ASSERT_TRUE(contracts().DeleteContract(1, true, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Contracts"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow"), 0);
    EXPECT_FALSE(contracts().DeleteContract(1, false, error));
    EXPECT_EQ(error, "Договор (IdContract=1) не найден");
}

// Another workstation activates an appendix, or adds one to the contract,
// while this one asks whether to delete it or has its card open: the
// appendix keeps its goods in the contract's rows, its card's save is
// refused, the contract stays; while it activates one, this one's activation
// of another appendix of the contract waits, so the goods get one row.
TEST_F(ShopContractsTest, AnAppendixChangedOnAnotherWorkstationMeanwhileIsNeitherDeletedNorWrittenOver) {
    runInstaller();
    contractWithApps({{11, 0}, {12, 0}, {13, 0}});
    // Plays the other workstation with a transaction of its own. With Commit false the transaction
    // is returned open, and its record locks last until the caller commits; otherwise the changes
    // are visible to transactions started afterwards.
    const auto elsewhere = [](const std::vector<std::string>& Statements, bool Commit = true) {
        auto t = std::make_unique<qx::db::Transaction>(db->attachment());
        for (const std::string& sql : Statements) qx::db::Statement(db->attachment(), sql).execute(*t);
        if (Commit) t->commit();
        return t;
    };
    // The same two steps as an activation, the status and then the procedure that fills the
    // contract's rows, but without going through the module object.
    const auto activated = [](int Id) {
        const std::string id = std::to_string(Id);
        return std::vector<std::string>{"UPDATE ContractsApp SET Status = 1 WHERE Id = " + id,
                                        "EXECUTE PROCEDURE CHANGESTATUSCONTRACTSAPP(1, " + id + ", 1)"};
    };
    // Activated while the deletion's question is open.
    const MessageHandler fixture = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        elsewhere(activated(11));
        return 1;
    });
    std::string error;
    // Answering yes is not enough: the status has to be checked again after the question, or an
    // appendix that is active by now would be deleted together with the goods it supplies.
    EXPECT_FALSE(contracts().DeleteContractApp(11, true, error));
    SetMessageHandler(fixture);
    EXPECT_EQ(error, "Для удаление приложение к договору должно быть в статусе <Не активно>");
    EXPECT_EQ(appStatus(11), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow WHERE IdContractsApp = 11"), 1);
    // Returns 11 to inactive so that the following steps start without an active appendix.
    ASSERT_TRUE(contracts().DeactivateContractApp(11, error)) << error;
    // Activated while its card is open.
    TfrmAnyTableSprList* apps = contracts().ShowContractApps(1, 5, 0, 30, 339);
    ASSERT_TRUE(apps);
    ASSERT_TRUE(apps->qSpr.locate(apps->Model.Def.FieldPrefix + "ID", qx::db::Value(12)));
    bool saved = true;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* prim = dynamic_cast<Control*>(kart.sbFields->findComponent("E_PRIM"));
        ASSERT_TRUE(prim);
        ASSERT_EQ(kart.Mode(), 1);
        prim->setText("новые цены");
        // Comes after the card has loaded the inactive appendix and the note has been changed, so
        // the card holds outdated data when it saves. Boxes are cleared next to catch just the
        // message of that save.
        elsewhere(activated(12));
        boxes.clear();
        saved = kart.BtnOkClick();
        f.setModalResult(mr::Cancel);
    });
    apps->btnEdit->click();
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Приложение к договору должно быть в статусе <Черновик>"}));
    // Prim still empty shows that the card's text was not written, and Status 1 that the save did
    // not put back the old status.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsApp WHERE Id = 12 AND Prim IS NULL AND Status = 1"), 1);
    // Activated on another workstation that still holds the contract: this
    // one's activation of another appendix waits its turn.
    ASSERT_TRUE(contracts().DeactivateContractApp(12, error)) << error;
    std::vector<std::string> holding = activated(12);
    // Assigning Status to itself changes no value, but in Firebird the update locks the contract's
    // record until the transaction ends. It is placed first so that the contract is held before
    // the appendix is touched.
    holding.insert(holding.begin(), "UPDATE Contracts SET Status = Status WHERE Id = 1");
    auto other = elsewhere(holding, false);
    // Two activations running side by side could each miss the other's uncommitted row and leave
    // item 100 in the contract twice. The contract's record serves as the common lock, so this
    // call fails with a message and 13 stays inactive.
    EXPECT_FALSE(contracts().ActivateContractApp(13, error));
    EXPECT_NE(error.find("на другой рабочей станции"), std::string::npos) << error;
    EXPECT_EQ(appStatus(13), 0);
    other->commit();
    other.reset();
    // With the lock released the same call succeeds. 12 and 13 are both active now and both price
    // item 100, yet the contract keeps one row for it.
    ASSERT_TRUE(contracts().ActivateContractApp(13, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ContractsRow WHERE IdContract = 1 AND IdLabel = 100"), 1);
    // An appendix added while the contract's deletion asks.
    exec("DELETE FROM ContractsRow");
    exec("DELETE FROM ContractsAppRow");
    exec("DELETE FROM ContractsApp");
    // Contract 1 has no appendices when the deletion starts; number 14 appears while the question
    // is open. The appendices must be counted after the answer, or 14 would be left pointing to a
    // deleted contract.
    const MessageHandler again = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        elsewhere({"INSERT INTO ContractsApp (Id, IdContract, NDoc, Status) VALUES (14, 1, '14', 0)"});
        return 1;
    });
    EXPECT_FALSE(contracts().DeleteContract(1, true, error));
    SetMessageHandler(again);
    EXPECT_EQ(error, "По договору найдено 1 приложений. Удаление отменено");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Contracts WHERE Id = 1"), 1);
}

TEST_F(ShopContractsTest, TheMenuSectionsOpenTheRegisters) {
    runInstaller();
    contractWithApps({{11, 0}});
    const qx::modules::Section* contractsSection = nullptr;
    const qx::modules::Section* appsSection = nullptr;
    // Looks the sections up as the module list registers them, so a section missing there, or one
    // without an Open function, fails the assertions below.
    for (const auto& [module, section] : qx::modules::ModuleSections()) {
        if (section->Code == 338) contractsSection = section;
        if (section->Code == 339) appsSection = section;
    }
    ASSERT_TRUE(contractsSection && contractsSection->Open);
    ASSERT_TRUE(appsSection && appsSection->Open);
    TSectionRequest request;
    request.Code = 338;
    contractsSection->Open(request);
    ASSERT_TRUE(AnyTableSprListWindow);
    // The request names no kind, so the general register CON opens and not CON_5, though kind 5
    // exists.
    EXPECT_EQ(UpperCaseRus(AnyTableSprListWindow->Model.Def.AliasName), "CON");
    EXPECT_EQ(AnyTableSprListWindow->qSpr.recordCount(), 1);
    // Without a kind: every appendix.
    request.Code = 339;
    appsSection->Open(request);
    ASSERT_TRUE(AnyTableSprListWindow);
    EXPECT_EQ(UpperCaseRus(AnyTableSprListWindow->Model.Def.TableName), "CONTRACTSAPP");
    EXPECT_EQ(AnyTableSprListWindow->qSpr.recordCount(), 1);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // caption and leaves the rest open.
    EXPECT_EQ(AnyTableSprListWindow->caption().rfind("Реестр приложений к договорам", 0), 0u);
}

TEST_F(ShopContractsTest, TheAppendicesOfAContractOpenFromItsRegisterWithTheContractFixedInTheirCards) {
    runInstaller();
    contractWithApps({{11, 0}});
    TfrmAnyTableSprList* list = contracts().ShowContracts(5, 0, 0, 0, 338);
    ASSERT_TRUE(list);
    // The command works on the current row, so contract 1 has to be current before the click.
    ASSERT_TRUE(list->qSpr.locate(list->Model.Def.FieldPrefix + "ID", qx::db::Value(1)));
    MenuItem* command = nullptr;
    for (MenuItem* item : list->CommandItems)
        if (item->caption() == "Приложения к договору") command = item;
    ASSERT_TRUE(command);
    EXPECT_EQ(command->shortCut(), textToShortCut("Ctrl+P"));
    command->click();
    TfrmAnyTableSprList* apps = AnyTableSprListWindow;
    // The global points to the register opened last. Comparing it with list proves that a second
    // window was opened and that the contracts' register was not merely reused.
    ASSERT_TRUE(apps && apps != list);
    EXPECT_EQ(UpperCaseRus(apps->Model.Def.AliasName), "CAPP_5");
    EXPECT_EQ(apps->qSpr.recordCount(), 1);
    int contract = 0;
    bool contractEnabled = true;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* panel = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDCONTRACT"));
        f.setModalResult(mr::Cancel);
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
        ASSERT_TRUE(panel);
        // A new appendix has to belong to the contract whose register it was started from: the
        // panel is filled with 1 and disabled, so the user cannot move it to another contract.
        contract = panel->IdValue();
        contractEnabled = panel->Enabled();
    });
    apps->navBtnInsert();
    EXPECT_EQ(contract, 1);
    EXPECT_FALSE(contractEnabled);
}

} // namespace
