// The running totals of the document form: what reading and the recount add
// per row, the status line, rows of no quantity left out of a stored
// document, and gapped row numbers put right by one recount.

#include "ReestrCommandsFixture.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocTotals.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "support/TempDir.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Rows of a local table with the columns the totals read.
class DocTotalsRows : public ::testing::Test {
protected:
    // A one-table local database is enough here, since AddRow reads its values from the data set
    // it is given; no form or shop takes part.
    void SetUp() override {
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        local->execSql("CREATE TABLE r (IdRow INTEGER, Kol FLOAT, Summa MONEY, Summa_Nac MONEY, SummaV FLOAT, "
                       "InputKol FLOAT, InputKolLarge FLOAT, SummaNDS FLOAT, CenaPrice MONEY, Label_Ves FLOAT)");
        rows = std::make_unique<qx::db::LocalTable>(*local, "r");
        rows->open();
    }
    // Kol also goes into InputKol, InputKolLarge stays 0 and CenaPrice is fixed at 2, so the price
    // sum of a test is twice its quantity.
    void row(double Kol, double Summa, double Nac, double SummaV, double Nds, double Ves = 0) {
        rows->append();
        (*rows)["Kol"].setAsFloat(Kol);
        (*rows)["InputKol"].setAsFloat(Kol);
        (*rows)["InputKolLarge"].setAsFloat(0);
        (*rows)["Summa"].setAsCurrency(Currency::fromDouble(Summa).raw());
        (*rows)["Summa_Nac"].setAsCurrency(Currency::fromDouble(Nac).raw());
        (*rows)["SummaV"].setAsFloat(SummaV);
        (*rows)["SummaNDS"].setAsFloat(Nds);
        (*rows)["CenaPrice"].setAsCurrency(Currency::fromDouble(2).raw());
        (*rows)["Label_Ves"].setAsFloat(Ves);
        rows->post();
    }
    // Walks the table once and leaves it at the end, so a test that needs a current row has to
    // move to one again. The volume field names a column the table lacks, which AddRow has to
    // count as 0 rather than fail.
    TDocTotals sum(TDocTotals::Rule How) {
        TDocTotals t;
        t.WeightField = "Label_Ves";
        t.VolumeField = "Label_NoSuchColumn";
        for (rows->first(); !rows->eof(); rows->next()) t.AddRow(*rows, How);
        return t;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<qx::db::LocalTable> rows;
};

TEST_F(DocTotalsRows, ReadingAddsAsStoredAndTheRecountRoundsEachRow) {
    // The sums carry four decimals so that the two rules part: reading gives 10.0049 + 5.0049 =
    // 15.0098, while the recount rounds each row before adding it.
    row(2, 10.0049, 1.005, 3, 1.6667, 0.5);
    row(1, 5.0049, 0, 0, 0.8333, 2);
    TDocTotals read = sum(TDocTotals::Reading);
    TDocTotals recount = sum(TDocTotals::Recount);
    EXPECT_EQ(read.Summa.toString(), "15.0098");
    EXPECT_EQ(recount.Summa, RoundReceiptSum(10.0049) + RoundReceiptSum(5.0049));
    EXPECT_EQ(recount.SummaNac, RoundMoney(Currency::fromDouble(1.005)));
    EXPECT_EQ(read.CountRow, 2);
    EXPECT_DOUBLE_EQ(read.Kol, 3);
    EXPECT_NEAR(read.SummaNDS, 2.5, 1e-9);
    // Weight is quantity times the row's own weight: 2 * 0.5 + 1 * 2 = 3. The price sum below
    // works the same way: 2 * 2 + 1 * 2 = 6.
    EXPECT_DOUBLE_EQ(read.Weight, 3);
    EXPECT_DOUBLE_EQ(read.Volume, 0);
    EXPECT_EQ(read.SummaPrice.toString(), "6");
    // Taking a row out again leaves the other.
    rows->first();
    // The last argument is a sign: -1 subtracts the current row, the one with Kol 2, so the
    // quantity falls from 3 to 1 and the count from 2 to 1.
    read.AddRow(*rows, TDocTotals::Reading, -1);
    EXPECT_EQ(read.CountRow, 1);
    EXPECT_DOUBLE_EQ(read.Kol, 1);
}

TEST_F(DocTotalsRows, TheStatusLineShowsWhatThereIs) {
    TDocTotals none;
    // Without rows the row part is left out and the line starts with the space that follows it
    // otherwise. Zero markup and zero tax are left out too, even with the tax switch on.
    EXPECT_EQ(DocTotalsText(none, true), " Сумма: 0.00");
    EXPECT_EQ(DocTotalsCurrencyText(none), "");
    row(2, 1234.5, -3, -7, 12.5);
    TDocTotals t = sum(TDocTotals::Reading);
    // The 0/2 agrees with InputKolLarge 0 and InputKol 2. A markup of -3 is still shown, unlike a
    // negative currency sum, and the second argument decides whether the tax appears.
    EXPECT_EQ(DocTotalsText(t, false), "Строк: 1 (0/2) Сумма: 1 234.50 Наценка: -3.00");
    EXPECT_EQ(DocTotalsText(t, true), "Строк: 1 (0/2) Сумма: 1 234.50 Наценка: -3.00 НДС: 12.50");
    // A negative currency sum shows no label.
    EXPECT_EQ(DocTotalsCurrencyText(t), "");
    // The currency sum becomes -7 + 19.5 = 12.5, which is positive and so gets its label.
    row(1, 1, 0, 19.5, 0);
    t = sum(TDocTotals::Reading);
    EXPECT_EQ(DocTotalsCurrencyText(t), "(12.50)");
}

// Opens the document form as a user would: a register of kind 1 is opened, a document located and
// the edit command run. The click returns only after the form has closed, so a test arms an action
// for frmDoc beforehand, works inside it and carries results out in captured variables.
class DocTotalsFormTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // Has to come before makeShop, because the shop reads the kind from the database and an
        // object made earlier would keep the former values.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// A stored row of no quantity is not shown; its id is listed for the save,
// which removes it; it still counts for the row numbers.
TEST_F(DocTotalsFormTest, AStoredRowOfNoQuantityIsLeftOutAndGoesWithTheSave) {
    // addDoc gives the document one row of its own, so with 611 and 612 it has three stored rows,
    // and the save leaves two.
    addDoc(61, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (611, 61, 100, 0, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (612, 61, 100, 1, 5)");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    shop->ReadOpers(1, w->Oper);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    std::vector<int> deleted;
    int shownRows = -1, lastNRow = -1;
    std::string status;
    // The values are copied while the form is open, since its state can't be relied on after
    // closing. BtnOkClick saves and closes the form itself, so this responder sets no result,
    // unlike the ones that cancel.
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        deleted = f.DeletedRowIds;
        shownRows = f.Document->LocalTable()->recordCount();
        lastNRow = f.State.Totals.LastNRow;
        status = f.lblRow->caption();
        EXPECT_TRUE(f.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
    });
    w->QueryReestr.locate("Id", qx::db::Value(61));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(deleted, std::vector<int>{611});
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(lastNRow, 3);
    // The kind keeps no prices: its rows come without sums.
    EXPECT_EQ(status, "Строк: 2 (0/0) Сумма: 0.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 61").asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE Id = 611").asInt64(), 0);
}

// Gapped row numbers: one recount numbers the rows 1, 2, 3 in IdRow order
// and counts them again.
TEST_F(DocTotalsFormTest, OneRecountNumbersTheRowsInIdRowOrder) {
    addDoc(62, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (621, 62, 100, 1, 5)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (622, 62, 100, 3, 7)");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    shop->ReadOpers(1, w->Oper);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    std::string numbers;
    int counted = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The numbers 9, 4, 1 run against IdRow 620, 621, 622, so a recount that followed the old
        // nRow would give 3, 2, 1. The SQL goes past the open table, so a refresh has to follow
        // before the rows are read.
        t.database().execSql("UPDATE " + f.Document->LocalTableName +
                             " SET nRow = CASE IdRow WHEN 620 THEN 9 WHEN 621 THEN 4 ELSE 1 END");
        t.refresh();
        // A wrong count is put in on purpose: the recount has to start again from zero and reach
        // 3, not add to what was there.
        f.State.Totals.CountRow = 99;
        f.RefreshRows(true);
        counted = f.State.Totals.CountRow;
        // The index is set only after RefreshRows, so it can't be what made the numbering follow
        // IdRow.
        t.setIndexFieldNames("IdRow");
        for (t.first(); !t.eof(); t.next())
            numbers += std::to_string(qx::db::intOf(t, "IdRow")) + ":" + std::to_string(qx::db::intOf(t, "nRow")) + " ";
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(62));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(numbers, "620:1 621:2 622:3 ");
    EXPECT_EQ(counted, 3);
}

// Rows of another document: cut to the free stock (with the kind's allowed
// shortfall), merged by goods item, blocked goods left out; the list of what
// was not taken whole comes after the rows are in.
TEST_F(DocTotalsFormTest, RowsOfAnotherDocumentAreCutMergedOrLeftOut) {
    addDoc(63, 1);  // the document edited: 2 of item 100
    addDoc(64, 1);  // the source
    exec("UPDATE Doc SET Kol = 10 WHERE IdDoc = 64");
    // New rows take ids after the stored ones, as in any database in use.
    exec("SET GENERATOR DOC TO 100000");
    // free goes to KolTek, moveSettings to the kind's settings, merge to MakeUnionLabelInDoc,
    // lockKind to MovesForLock and blocked to the goods' Status. rows holds the expected
    // quantities in nRow order, and an empty error means that no list may appear.
    struct Case {
        const char* name;
        double free;
        const char* moveSettings;
        bool merge, lockKind, blocked;
        const char* rows;
        const char* error;
    };
    // The document starts with 2 and the source offers 10. Free 4 cuts the new row by 6; free 0
    // cuts it by 10 and adds no row. With 9.5 free and LETREDKOL=1 the missing 0.5 is within the
    // allowance, so 10 goes in whole. Merging gives one row of 2 + 10 = 12. Status -10 keeps the
    // goods out only if the kind is in MovesForLock as well, which is what separates the last two
    // cases.
    const Case cases[] = {
        {"cut to 4", 4, "", false, false, false, "2 4", "Количество по товару <Мыло> (1) уменьшено на 6 (нет свободного для выписки)"},
        {"nothing free", 0, "", false, false, false, "2", "Количество по товару <Мыло> (1) уменьшено на 10 (нет свободного для выписки)"},
        {"shortfall allowed", 9.5, "LETREDKOL=1", false, false, false, "2 10", ""},
        {"merged", 50, "", true, false, false, "12", ""},
        {"blocked", 50, "", false, true, true, "2", "Товар <Мыло> (1) заблокирован в распоряжении на изменение цен"},
        {"not a locked kind", 50, "", false, false, true, "2 10", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("UPDATE Kart SET KolTek = :K WHERE Id = 1000", {{"K", k.free}});
        // Both columns are written for every case, so the allowance of one case doesn't reach the
        // next.
        exec("UPDATE Moves SET SettingValues = :V, IgnoreRedKolSetting = :I WHERE Id = 1",
             {{"V", std::string(k.moveSettings)}, {"I", *k.moveSettings ? 3 : 0}});
        exec("UPDATE Label SET Status = :S WHERE Id = 100", {{"S", k.blocked ? -10 : 0}});
        // The kind is read again by a new business object.
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        // This and the two settings below belong to the new shop object, so they have to follow
        // makeShop. With RedKolAllowed off, only the kind's own LETREDKOL can let a shortfall
        // through.
        shop->RedKolAllowed = false;
        shop->Service<TDocumentSettings>().MakeUnionLabelInDoc = k.merge;
        // The list of the price settings, as the loader leaves it.
        shop->MovesForLock = k.lockKind ? ",1,7," : "";
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        ASSERT_NE(w, nullptr);
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        std::string rows;
        std::string listed;
        int rowsWhenListed = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // The list comes once the rows are in.
            app().responder().whenShown("TfrmInfoMemo").action([&](Form& memo) {
                // Runs inside ReadFromDoc while the document form is still open, so the count
                // taken here shows whether the rows were already in when the list came up.
                listed = memo.caption() + ": " + static_cast<TfrmInfoMemo&>(memo).Memo->text();
                rowsWhenListed = f.Document->LocalTable()->recordCount();
            }).result(mr::Ok);
            // Goods cut or left out are no failure: the call returns true in each of these cases
            // and the list tells the rest.
            EXPECT_TRUE(f.ReadFromDoc(64));
            qx::db::LocalTable& t = *f.Document->LocalTable();
            t.setIndexFieldNames("nRow");
            for (t.first(); !t.eof(); t.next())
                rows += (rows.empty() ? "" : " ") + qx::db::formatNumber("0.##", t["Kol"].asFloat());
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(63));
        w->Commands->OnBtnEditClick();
        EXPECT_EQ(rows, k.rows);
        if (*k.error) {
            EXPECT_NE(listed.find("Ошибки при загрузке строк накладной: "), std::string::npos) << listed;
            EXPECT_NE(listed.find(k.error), std::string::npos) << listed;
            // The rows are counted by the spaces between them: "2 4" has one space, so two rows
            // had to be there already.
            EXPECT_EQ(rowsWhenListed, static_cast<int>(std::count(rows.begin(), rows.end(), ' ')) + 1);
        } else {
            EXPECT_EQ(listed, "");
            // No list was shown, so its responder is still armed. It would answer the memo of the
            // next case and write into variables that ended with this one.
            app().responder().clear();
        }
        w->free();
    }
    exec("UPDATE Moves SET SettingValues = NULL, IgnoreRedKolSetting = 0 WHERE Id = 1");
    exec("UPDATE Label SET Status = 0 WHERE Id = 100");
    exec("UPDATE Kart SET KolTek = 50 WHERE Id = 1000");
}

// Rows of a document whose kind keeps the two prices the other way round
// (last purchase price first, accounting price second) change their prices
// over; a kind that keeps them as this one does leaves them.
TEST_F(DocTotalsFormTest, RowsOfAKindWithThePricesTheOtherWayRoundChangeThemOver) {
    addDoc(65, 1);  // the document edited
    addDoc(66, 2);  // the source
    // The source row has Cena 3 and Cena_R 5, and kind 1 has price types 0 and 1. A source kind
    // with types 1 and 0 has the two exchanged, giving "5 3"; one with 0 and 1 matches and stays
    // "3 5".
    exec("UPDATE Doc SET Kol = 2, Cena = 3, Summa = 6, Cena_R = 5 WHERE IdDoc = 66");
    exec("UPDATE Moves SET UseCena1 = 1, UseCena2 = 1, TypeCena1 = 0, TypeCena2New = 1 WHERE Id = 1");
    for (const auto& [sourceType1, sourceType2, prices] :
         std::vector<std::tuple<int, int, std::string>>{{1, 0, "5 3"}, {0, 1, "3 5"}}) {
        SCOPED_TRACE(prices);
        exec("UPDATE Moves SET UseCena1 = 1, UseCena2 = 1, TypeCena1 = :A, TypeCena2New = :B WHERE Id = 2",
             {{"A", sourceType1}, {"B", sourceType2}});
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        ASSERT_NE(w, nullptr);
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        std::string read;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            EXPECT_TRUE(f.ReadFromDoc(66));
            qx::db::LocalTable& t = *f.Document->LocalTable();
            // IsEdit 2 tells the row just taken from the document's own stored row, so only the
            // taken row's prices are compared.
            for (t.first(); !t.eof(); t.next())
                if (qx::db::intOf(t, "IsEdit") == 2)
                    read = qx::db::formatNumber("0.##", t["Cena"].asFloat()) + " " +
                           qx::db::formatNumber("0.##", t["Cena_R"].asFloat());
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(65));
        w->Commands->OnBtnEditClick();
        EXPECT_EQ(read, prices);
        w->free();
    }
    exec("UPDATE Moves SET UseCena1 = 0, UseCena2 = 0, TypeCena1 = 0, TypeCena2New = 0 WHERE Id IN (1, 2)");
}

// The header's sum edits of a document with goods rows show the totals of
// its rows, whatever the header held, and follow a recount.
TEST_F(DocTotalsFormTest, TheHeaderSumsOfADocumentWithRowsAreTheRowsTotals) {
    addDoc(67, 1);
    exec("UPDATE Main SET Summa = 999, Summa2 = 0, SummaV = 0 WHERE Id = 67");
    exec("UPDATE Doc SET Cena = 10, Summa = 20, SummaV = 7.5 WHERE IdDoc = 67");
    // Without UseCena1 the kind keeps no prices and its rows come without sums, so it is switched
    // on before the shop reads the kind.
    exec("UPDATE Moves SET UseCena1 = 1 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    shop->ReadOpers(1, w->Oper);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    double summa = -1, currencySum = -1, recounted = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        summa = f.edtSumma->GetValue();
        currencySum = f.edtCurrencySum->GetValue();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The change goes straight to the local table, past the form, so the edit can reach 30
        // only through the recount in RefreshRows.
        t.database().execSql("UPDATE " + f.Document->LocalTableName + " SET Summa = 30");
        t.refresh();
        f.RefreshRows(true);
        recounted = f.edtSumma->GetValue();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(67));
    w->Commands->OnBtnEditClick();
    exec("UPDATE Moves SET UseCena1 = 0 WHERE Id = 1");
    EXPECT_DOUBLE_EQ(summa, 20);
    EXPECT_DOUBLE_EQ(currencySum, 7.5);
    EXPECT_DOUBLE_EQ(recounted, 30);
}

// A failure on the way leaves the rows as they were: nothing of the call
// stays, the form says so.
TEST_F(DocTotalsFormTest, AFailureWhileReadingLeavesTheRowsAsTheyWere) {
    exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', 0) MATCHING (Id)");
    addDoc(65, 1);
    addDoc(66, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (661, 66, 101, 1, 5)");
    exec("SET GENERATOR DOC TO 200000");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    shop->ReadOpers(1, w->Oper);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    bool read = true;
    int before = -1, after = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        before = t.recordCount();
        // The form's own beforePost is kept, called for the other rows and put back after the
        // reading. Throwing only at item 101 lets the row of item 100 go in first, so the
        // unchanged count of 1 shows that a row already taken was withdrawn.
        const auto post = t.beforePost;
        t.beforePost = [post](qx::db::DataSet& d) {
            if (qx::db::intOf(d, "IdLabel") == 101) throw std::runtime_error("строка не записана");
            if (post) post(d);
        };
        read = f.ReadFromDoc(66);
        t.beforePost = post;
        after = t.recordCount();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(65));
    w->Commands->OnBtnEditClick();
    EXPECT_FALSE(read);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // ReadFromDoc catches the exception and returns false; its text has to reach the user in a
    // message box.
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                           [](const std::string& b) { return b.find("строка не записана") != std::string::npos; }),
              boxes.end());
}

// Rows taken from another document are reserved with them; a failure at
// the third row takes the reservations of the first two back with the rows.
TEST_F(DocTotalsFormTest, RowsTakenAreReservedAndAFailureTakesTheReservationsBack) {
    exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, Status) VALUES (102, '3', 'Паста', 0) MATCHING (Id)");
    // This setting makes the kind reserve its rows in TempKart. The shop is made again afterwards
    // so that it reads the kind with the setting on.
    exec("UPDATE Moves SET WriteToTempKart = 1 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(67, 1);
    addDoc(68, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (681, 68, 101, 1, 5)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (682, 68, 102, 3, 9)");
    exec("DELETE FROM TempKart");
    exec("SET GENERATOR DOC TO 300000");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    shop->ReadOpers(1, w->Oper);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    // Neither pass saves the document, so the second starts from the same single row. The failure
    // at item 102 leaves 1 row and 1 reservation; the whole reading gives 1 + 3 = 4 of both.
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "whole");
        bool read = !fail;
        int rows = -1;
        int64_t reservedWhileOpen = -1;
        std::vector<std::string> waited;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Notes the wait window's text at the moment it is hidden. The form closes before the
            // click returns, so waited is still alive when the handler runs during closing.
            f.Wait().Window()->OnHide = [&waited, &f](Component*) { waited.push_back(f.Wait().Text()); };
            qx::db::LocalTable& t = *f.Document->LocalTable();
            const auto post = t.beforePost;
            if (fail)
                t.beforePost = [post](qx::db::DataSet& d) {
                    if (qx::db::intOf(d, "IdLabel") == 102) throw std::runtime_error("строка не записана");
                    if (post) post(d);
                };
            read = f.ReadFromDoc(68);
            t.beforePost = post;
            rows = t.recordCount();
            // Counted while the form is open, because closing it without saving takes the
            // reservations away.
            reservedWhileOpen = value("SELECT COUNT(*) FROM TempKart WHERE IdDoc = 67").asInt64();
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(67));
        w->Commands->OnBtnEditClick();
        EXPECT_EQ(read, !fail);
        EXPECT_EQ(rows, fail ? 1 : 4);
        // The draft's own row is reserved as the document opens, besides
        // the rows read.
        EXPECT_EQ(reservedWhileOpen, fail ? 1 : 4);
        // Left without saving: the reservations of the rows read go, under
        // the wait window.
        EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart WHERE IdDoc = 67").asInt64(), 0);
        EXPECT_EQ(waited, std::vector<std::string>{"Восстановление зарезервированного количества"});
    }
    // The kind's row and TempKart are in the database and not in the form, so they are reset here
    // for the tests that follow.
    exec("DELETE FROM TempKart");
    exec("UPDATE Moves SET WriteToTempKart = 0 WHERE Id = 1");
}

} // namespace
