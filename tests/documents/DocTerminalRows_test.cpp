/*
 * Fills document rows from a simulated data-collection terminal or from another data set, and also
 * covers a cash desk's default payment kind and the refusal of a packet entry. Terminal lines pass
 * from the simulator through the frmLink dialog, confirmed by a prepared responder, into
 * FillLabelFromTerminalData, which posts to a local table; codes it can't place reach the fixture
 * through a replaced memo presenter. The shop pointer, terminal, presenter and DBTEMP registration
 * are global, so SetUp installs them and TearDown takes them back. A reading needs a fresh rows
 * table and an armed responder first.
 */
#include "documents/DocTerminalRows.h"

#include "DocumentsFixture.h"
#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "documents/forms/FrmDoc.h"
#include "equipment/ShopKKM.h"
#include "logistics/GetDataFromTerminal.h"
#include "logistics/LinkToTerminalForm.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/devices/DataTerminal.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/FormKart.h"
#include "goods/ShopLabel.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"
#include "ui/base/ProgressFormU.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// The tests rely on the ids inserted once for the suite: 100 to 104 are goods, 2 is the kind read
// into move, and 9 is a kind that keeps sums only.
class DocTerminalRowsTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The statements run in order: the ALTER TABLE has to come before the insert into
        // LabelCena that fills CenaPrice1.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (1, 'SKL1', 'Склад 1', 1, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (5, 'SUM', 'Касса', 0, 0)",
            "INSERT INTO Label (Id, Code, BarCode, FullName, Ed, Status) VALUES (100, 'A1', '4600000000011', 'Мыло', "
            "'шт', 0)",
            // Three items share a bar code: a closed one with stock, an open
            // one without, an open one with stock.
            "INSERT INTO Label (Id, Code, BarCode, FullName, Status) VALUES (101, 'B2', '4600000000028', 'Щетка', -1)",
            "INSERT INTO Label (Id, Code, BarCode, FullName, Status) VALUES (102, 'C3', '4600000000028', 'Щетка', 0)",
            "INSERT INTO Label (Id, Code, BarCode, FullName, Status) VALUES (103, 'D4', '4600000000028', 'Щетка', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (104, 'E5', 'Паста', 0)",
            "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 104, '2000000000015')",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 101, 10, 0, 5)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (2, 103, 10, 0, 5)",
            "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (100, 1, 12.5)",
            // Goods come in from the cash desk's object.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, TypeCena1, NPriceCena1, IdShop, "
            "CorrOper) VALUES (2, 'Приход', '+', 0, 1, 7, 3, 1, 1, '5')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseBack, BackOnlyByDoc) "
            "VALUES (8, 'Возврат', '-', 0, 1, 8, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (9, 'Выручка', '+', 0, 5, 9)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        // The document code reaches this database by the name DBTEMP while the tests open tables
        // on it directly, so both must be the same object.
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,14,\r\n8=,1,2,\r\n");
        shop->ReadMoves(2, move);
        terminal = std::make_shared<qx::devices::DataTerminalSimulator>();
        previousTerminal = qx::devices::SetDataTerminal(terminal);
        InstallTerminalLinesReader();
        // Captures the lines instead of showing a window that would wait for a user. Only the
        // latest list is kept, so a test that reads several times clears memo in between.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string&) {
            memo = Lines;
            return 1;
        });
    }
    // Users go before what they use: the shared form and the rows table first, then the DBTEMP
    // registration, then the database object itself.
    void TearDown() override {
        SetInfoMemoPresenter(previousMemo);
        qx::devices::SetDataTerminal(previousTerminal);
        app().responder().clear();
        FreeSharedDocForm();
        rows.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // The terminal holds the lines, and the terminal dialog that the next
    // reading opens loads them and is confirmed.
    void terminalHolds(std::vector<std::string> Lines) {
        terminal->SetLines(std::move(Lines));
        confirmTerminalDialog();
    }
    // Arms an answer for the next frmLink and returns at once; the clicks run when the service
    // opens the dialog. Load comes before OK, since loading fetches the lines the dialog hands
    // back.
    void confirmTerminalDialog() {
        app().responder().whenShown("frmLink").action([](Form& f) {
            auto& d = static_cast<TfrmLink&>(f);
            d.btnLoadData->click();
            d.BtnOk->click();
        });
    }
    void newRowsTable() {
        rows.reset();
        ASSERT_TRUE(doc().CreateLocalRowsTable("t_", rowsTable, "IdRow", nullptr, move));
        rows = std::make_unique<qx::db::LocalTable>(*local, rowsTable);
        rows->open();
    }
    // The rows as "IdLabel:Kol:Cena" in the table's order (goods, then price).
    std::string rowsText() {
        std::string s;
        // The index gives an order that doesn't depend on posting: lines of item 100 priced 10, 12
        // and 10 read as "100:5:10 100:2:12". It stays set on rows after the call.
        rows->setIndexFieldNames("IdLabel;Cena");
        for (rows->first(); !rows->eof(); rows->next())
            s += (s.empty() ? "" : " ") + (*rows)["IdLabel"].asString() + ":" +
                 Currency::fromDouble((*rows)["Kol"].asFloat()).toString() + ":" +
                 Currency::fromDouble((*rows)["Cena"].asFloat()).toString();
        return s;
    }
    // Record locks of documents as another workstation sees them.
    int locksSeenElsewhere() {
        // A second attachment with its own transaction sees only committed data, so locks still
        // pending in the fixture's connection are not counted.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        return static_cast<int>(
            qx::db::selectValue(other, tx, "SELECT COUNT(*) FROM EditedRecord WHERE UPPER(TableName) = 'MAIN'")
                .asInt64());
    }

    // Members are destroyed in reverse order, so a table goes before the database it is opened on,
    // and the directory with the files goes last.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<qx::db::LocalTable> rows;
    std::string rowsTable;
    Moves move;
    std::shared_ptr<qx::devices::DataTerminalSimulator> terminal;
    std::shared_ptr<qx::devices::DataTerminal> previousTerminal;
    InfoMemoPresenter previousMemo;
    std::vector<std::string> memo;
};

TEST_F(DocTerminalRowsTest, TerminalLinesBecomeRows) {
    // The goods service keeps several bar codes per item.
    TShopLabel goods(MainConnectionName);
    // The code 2000000000015 is stored in LabelBarCode and not in Label, so it is found only while
    // the shop has this goods service attached.
    goods.UseBarCode = true;
    goods.IsSomeBarCodeOnLabel = true;
    // Each case is a reading, the expected rowsText and the expected memo. For the shared code
    // 4600000000028, item 101 has stock but Status -1, 102 is open without a Kart row, and 103 is
    // open with KolTek 5, so 103 is taken.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* rows;
        std::vector<std::string> unknown;
        bool severalCodes = true;
    } cases[] = {
        {"repeated codes add up", {"4600000000011;2", "4600000000011;3"}, "100:5:0", {}},
        {"prices split rows, a third line joins its price",
         {"4600000000011;1;10", "4600000000011;2;12", "4600000000011;4;10"},
         "100:5:10 100:2:12",
         {}},
        {"comma separator", {"4600000000011,2"}, "100:2:0", {}},
        {"a line without quantity counts 1", {"4600000000011"}, "100:1:0", {}},
        {"the open item in stock of a shared code", {"4600000000028;1"}, "103:1:0", {}},
        {"a further bar code of an item", {"2000000000015;2"}, "104:2:0", {}},
        {"further bar codes are not read with one code per item",
         {"2000000000015;2"},
         "",
         {"Штрихкод <2000000000015> не найден"},
         false},
        {"unknown codes listed, the others taken",
         {"999;1", "4600000000011;1", "888"},
         "100:1:0",
         {"Штрихкод <999> не найден", "Штрихкод <888> не найден"}},
    };
    for (const auto& c : cases) {
        newRowsTable();
        memo.clear();
        terminalHolds(c.lines);
        // The shop only borrows goods, a local of this test, so the pointer goes back to null
        // after the call. Null also serves the case with one code per item.
        shop->ShopLabel = c.severalCodes ? &goods : nullptr;
        FillLabelFromTerminalData(doc(), *rows, move, 10, "");
        shop->ShopLabel = nullptr;
        EXPECT_EQ(rowsText(), c.rows) << c.what;
        EXPECT_EQ(memo, c.unknown) << c.what;
    }
    // A new row takes the goods fields and the kind's first price.
    newRowsTable();
    terminalHolds({"4600000000011;1"});
    FillLabelFromTerminalData(doc(), *rows, move, 10, "");
    rows->first();
    EXPECT_EQ(Trim((*rows)["Code"].asString()), "A1");
    EXPECT_EQ(Trim((*rows)["Name"].asString()), "Мыло");
    // Kind 2 has NPriceCena1 = 1, so the price comes from CenaPrice1 of item 100, which is 12.5,
    // and NPrice holds the same 1.
    EXPECT_EQ(Currency::fromDouble((*rows)["CenaPrice"].asFloat()).toString(), "12.5");
    EXPECT_EQ((*rows)["NPrice"].asInteger(), 1);
    EXPECT_EQ((*rows)["IsEdit"].asInteger(), 2);
    EXPECT_GT((*rows)["IdRow"].asInteger(), 0);
}

TEST_F(DocTerminalRowsTest, TheProgressWindowCountsTheLinesWhileTheyAreTaken) {
    newRowsTable();
    terminalHolds({"4600000000011;1", "999;1", "4600000000011;2"});
    std::vector<std::string> seen;
    // Looks at the window from inside the reading, since afterPost runs while the service is still
    // working. The two lines of item 100 each post and 999 posts nothing, which gives two entries,
    // both with a maximum of 3 lines.
    rows->afterPost = [&](qx::db::DataSet&) {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                seen.push_back(w->caption() + " из " + std::to_string(w->ProgressBar->max()));
    };
    FillLabelFromTerminalData(doc(), *rows, move, 10, "");
    // The handler refers to seen, a local of this test, while rows lives on until TearDown.
    rows->afterPost = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"Связь с терминалом для сбора данных из 3",
                                              "Связь с терминалом для сбора данных из 3"}));
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
}

TEST_F(DocTerminalRowsTest, ACashDeskKindGetsTheDefaultPaymentKindOfItsList) {
    // The payment kinds are one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    for (const char* sql : {"INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (1, '01', 'Наличные', 'Нал', 0, 0)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (2, '02', 'Карта', 'Карта', 1, -1)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (3, '03', 'Кредит', 'Кредит', 2, 0)"})
        exec(sql);
    const bool useKKM = shop->UseKKM;
    TShop_KKM& kkm = shop->Service<TShop_KKM>();
    // With the list 2,3 entry 2 has Status -1 and is skipped, so entry 3 gives payment kind 2. The
    // check kind then turns from 1 to 3 because UseKKM is on, no register object is present and
    // the payment kind isn't 0. An empty list leaves every open kind to choose from; code 01 comes
    // first, gives 0 and leaves the check kind at 1.
    const struct Case {
        const char* what;
        int isKKM;
        const char* list;
        bool useKKM, registerPresent;
        int kindPay, kindCheck;
    } cases[] = {
        {"no cash-desk kind", 0, "3", true, false, 0, 1},
        {"the first open kind of the list by code: paid otherwise in the AMC mode", 1, "2,3", true, false, 2, 3},
        {"all open kinds: cash first", 1, "", true, false, 0, 1},
        {"not in the AMC mode", 1, "3", false, false, 2, 1},
        {"a register object present", 1, "3", true, true, 2, 1},
    };
    for (const Case& c : cases) {
        Moves m;
        m.IsKKM = c.isKKM;
        m.KKM_PayList = c.list;
        m.KindChekKKM = 1;
        // No inserted kind has the value 9, so a field left untouched shows; even the case without
        // a cash desk expects 0.
        m.KindOfPayKKM = 9;
        shop->UseKKM = c.useKKM;
        kkm.Cash = c.registerPresent ? std::make_shared<TcsCashSimulator>() : nullptr;
        kkm.ReadMovesPayKind(m);
        EXPECT_EQ(m.KindOfPayKKM, c.kindPay) << c.what;
        EXPECT_EQ(m.KindChekKKM, c.kindCheck) << c.what;
    }
    kkm.Cash.reset();
    shop->UseKKM = useKKM;
}

TEST_F(DocTerminalRowsTest, ATerminalThatDoesNotAnswerIsTold) {
    newRowsTable();
    // The dialog is still loaded and confirmed, so the result of 0 comes from the silent terminal
    // and not from a cancelled form.
    terminal->SetAnswers(false);
    confirmTerminalDialog();
    EXPECT_EQ(FillLabelFromTerminalData(doc(), *rows, move, 10, ""), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("не отвечает"), std::string::npos) << boxes.back();
    EXPECT_TRUE(rows->isEmpty());
    // No terminal at all: the dialog says so and is cancelled.
    qx::devices::SetDataTerminal(nullptr);
    std::vector<std::string> listed;
    app().responder().whenShown("frmLink").action([&](Form& f) {
        listed = static_cast<TfrmLink&>(f).cmbModel->items();
    }).result(mr::Cancel);
    std::vector<std::string> lines;
    EXPECT_LT(GetDataFromTerminal(lines), 0);
    EXPECT_EQ(listed, std::vector<std::string>{"Терминал не описан"});
}

TEST_F(DocTerminalRowsTest, ADataSetGivesOneRowPerSourceRow) {
    std::string sourceName;
    ASSERT_TRUE(doc().CreateLocalRowsTable("s_", sourceName, "IdRow", nullptr, move));
    qx::db::LocalTable source(*local, sourceName);
    source.open();
    // Item 555 is not in Label, so three of the four rows are taken. The two rows of item 100 stay
    // apart at the same price, where terminal lines would add up to 3.
    for (auto [label, kol] : {std::pair{100, 2.0}, {100, 1.0}, {555, 4.0}, {104, 3.0}}) {
        source.append();
        source["IdLabel"].setAsInteger(label);
        source["Kol"].setAsFloat(kol);
        source.post();
    }
    newRowsTable();
    EXPECT_EQ(FillLabelFromDataSet(doc(), *rows, source, move, ""), 3);
    EXPECT_EQ(rowsText(), "100:2:0 100:1:0 104:3:0");
}

// Rows the services append are numbered after the last row there; a row
// that only grows keeps its number.
TEST_F(DocTerminalRowsTest, AppendedRowsAreNumberedAfterTheLastRow) {
    std::string sourceName;
    ASSERT_TRUE(doc().CreateLocalRowsTable("n_", sourceName, "IdRow", nullptr, move));
    qx::db::LocalTable source(*local, sourceName);
    source.open();
    for (int label : {104, 103}) {
        source.append();
        source["IdLabel"].setAsInteger(label);
        source["Kol"].setAsFloat(1);
        source.post();
    }
    for (const bool terminalRows : {true, false}) {
        newRowsTable();
        ASSERT_NE(rows->findField("NRow"), nullptr);
        rows->append();
        (*rows)["IdLabel"].setAsInteger(100);
        (*rows)["IdRow"].setAsInteger(1);
        (*rows)["Kol"].setAsFloat(1);
        (*rows)["NRow"].setAsInteger(5);
        rows->post();
        if (terminalRows) {
            // The first code is a further one of its item.
            TShopLabel goods(MainConnectionName);
            goods.UseBarCode = true;
            goods.IsSomeBarCodeOnLabel = true;
            shop->ShopLabel = &goods;
            // Item 104 takes 6, the line of item 100 adds to the row already there and uses up no
            // number, so 103 takes 7 and not 8.
            terminalHolds({"2000000000015;1", "4600000000011;2", "4600000000028;1"});
            FillLabelFromTerminalData(doc(), *rows, move, 10, "");
            shop->ShopLabel = nullptr;
        } else {
            FillLabelFromDataSet(doc(), *rows, source, move, "");
        }
        std::string numbers;
        rows->setIndexFieldNames("NRow");
        for (rows->first(); !rows->eof(); rows->next())
            numbers += (numbers.empty() ? "" : " ") + (*rows)["IdLabel"].asString() + "#" + (*rows)["NRow"].asString();
        EXPECT_EQ(numbers, "100#5 104#6 103#7") << terminalRows;
    }
}

TEST_F(DocTerminalRowsTest, APacketEntryOfAKindThatKeepsSumsOnlyIsRefused) {
    const auto before = value("SELECT COUNT(*) FROM Main").asInt64();
    // A kind whose object keeps sums only never opens the form.
    NewDocByPacketInput(*shop, 9);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Не правильно настроен объект учета: \rПо ОУ \"SUM Касса\" ведется суммовой учет");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), before);
    EXPECT_EQ(locksSeenElsewhere(), 0);
}

} // namespace
