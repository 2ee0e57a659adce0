/*
 * Checks how the rows of a lost working copy are found on disk and brought back into an open
 * document. The copies are tables of a local database in a temporary folder, registered as
 * "DBTEMP"; a test gets a lost one by opening a second document and copying its local table under
 * another name. TcsDocument::RestoreLocalRows then appends those rows to the document being
 * edited, with new ids and, on request, their storage places. The remaining tests cover the file
 * list with its sizes and sorting, and the marking of rows that exceed the free stock.
 */
#include "documents/DocRestoreLocal.h"

#include "DocumentsFixture.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "documents/DocRedKolCheck.h"
#include "documents/csDocument.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "stock/KartByCellForm.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

class DocRestoreLocalTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, "
            "0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 0, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, 'A1', 'Мыло', 20, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (2, 'Приход', '+', 0, 1, 7, 1, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The registry is given a plain pointer and `local` stays the owner, so TearDown has to
        // unregister it before the database is destroyed.
        RegisterLocalDatabase("DBTEMP", local.get());
        // The key 7 is the IdRights of the movement kind seeded above.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
    }
    void TearDown() override {
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Row ids are IdDoc * 100 + n, so document 1 has 101 onwards and document 2 has 201 to 225
    // when 25 rows are asked for. Each row is 2 pieces at 10.
    void restoreDraft(int IdDoc, int Rows) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 1, 10, 3, 30, 2, 0, 0, 0)",
             {{"Id", IdDoc}});
        for (int n = 1; n <= Rows; ++n)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, NDS) VALUES (:Id, :IdDoc, 100, 2, 10, 20, 20)",
                 {{"Id", IdDoc * 100 + n}, {"IdDoc", IdDoc}});
    }
    // Opens the draft for editing, which gives it the local table the tests copy or fill. Messages
    // are switched off, so a failure is read from ErrorMessage. The check is EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<TcsDocument> restoreEdit(int IdDoc) {
        auto d = std::make_unique<TcsDocument>(*shop);
        d->DoShowMessage = false;
        d->SetIdDocument(IdDoc);
        EXPECT_TRUE(d->EditDocument()) << d->ErrorMessage;
        return d;
    }
    void touch(const std::string& Name) { std::ofstream(temp.path() / Name) << "x"; }

    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// A listed name starts with d_, ends with the user's number and has the extension .db, in either
// letter case. The number is compared whole: for user 7 the file ending in _17 stays out, as does
// a name containing a quote.
TEST_F(DocRestoreLocalTest, OnlyTheUsersRowsFilesAreListed) {
    const struct {
        const char* name;
        bool listed;
    } files[] = {
        {"d_16122026_101500_7.db", true},  {"D_16122026_101501_7.DB", true},   {"dz_16122026_101500_7.db", false},
        {"dbc_16122026_101500_7.db", false}, {"d_16122026_101500_8.db", false}, {"d_16122026_101500_17.db", false},
        {"d_16122026_101500_7.txt", false}, {"d_1612'2026_7.db", false},
    };
    for (const auto& f : files) touch(f.name);
    std::set<std::string> listed;
    for (const TDocLocalFile& f : ListUsersDocRowsFiles(temp.path(), 7)) listed.insert(f.Name);
    for (const auto& f : files) EXPECT_EQ(listed.count(f.name) == 1, f.listed) << f.name;
    struct stat st {};
    ASSERT_EQ(::stat(temp.path().c_str(), &st), 0);
    // The mask drops the file type bits; what remains gives access to the folder's owner and to
    // nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The places table takes the rows table's name with d_ replaced by dbc_, in small letters even
    // when the file name is in capitals. A name that does not start with d_ has no such table.
    EXPECT_EQ(DocCellTableOf("D_16122026_101500_7"), "dbc_16122026_101500_7");
    EXPECT_EQ(DocCellTableOf("dz_1"), "");
}

TEST_F(DocRestoreLocalTest, SizeTextsAndTheListsOrder) {
    // The comma is the decimal sign: 1,5 КБ is 1.5 * 1024 = 1536. A number without a unit counts
    // as kilobytes, so "7" is 7168, and a unit without a number gives 0.
    const struct {
        const char* text;
        int64_t bytes;
    } sizes[] = {{"1,5 КБ", 1536}, {"900 байт", 900}, {"2 МБ", 2097152}, {"1 ГБ", 1073741824},
                 {"3 KB", 3072},   {"12 bytes", 12},  {"7", 7168},        {"КБ", 0}};
    for (const auto& s : sizes) EXPECT_EQ(DocFileSizeBytes(s.text), s.bytes) << s.text;
    EXPECT_EQ(DocFileSizeText(900), "900 байт");
    EXPECT_EQ(DocFileSizeText(1536), "1,5 КБ");
    EXPECT_EQ(DocFileSizeText(2097152), "2 МБ");
    std::vector<TDocLocalFile> list(4);
    list[0].Name = "a";
    list[0].SizeText = "2 МБ";
    list[0].Modified = TDateTime::fromDate(2026, 1, 1);
    list[1].Name = "b";
    list[1].SizeText = "900 байт";
    list[1].Modified = TDateTime::fromDate(2026, 3, 1);
    list[2].Name = "c";
    list[2].SizeText = "1,5 КБ";
    list[2].Modified = TDateTime::fromDate(2026, 2, 1);
    list[3].Name = "z";
    list[3].IsFolder = true;
    // Each call sorts a fresh copy of the list, so one order does not influence the next.
    auto order = [&](int Column, int Direction) {
        std::vector<TDocLocalFile> l = list;
        std::stable_sort(l.begin(), l.end(), [&](const TDocLocalFile& a, const TDocLocalFile& b) {
            return CompareDocLocalFiles(a, b, Column, Direction) < 0;
        });
        std::string s;
        for (const auto& f : l) s += f.Name;
        return s;
    };
    // Sizes are compared as bytes: 900, 1536, 2097152 gives b, c, a, whereas comparing the texts
    // would give c, a, b. The folder z stays in front in both directions.
    EXPECT_EQ(order(1, 1), "zbca");
    EXPECT_EQ(order(1, -1), "zacb");
    EXPECT_EQ(order(3, 1), "zbca");  // the newest first
    EXPECT_EQ(order(0, -1), "zcba");
}

TEST_F(DocRestoreLocalTest, TheRowsComeBackAsNewRowsWithTheirPlaces) {
    restoreDraft(1, 3);
    restoreDraft(2, 25);
    // New rows take their ids from this generator, so they begin at 5001, well apart from 101 to
    // 103 and 201 to 225.
    exec("SET GENERATOR DOC TO 5000");
    // The lost working copy: document 2's rows, one of them shipping an order,
    // and a column the open table does not have.
    const std::string lost = "d_01012026_101010_1";
    {
        auto other = restoreEdit(2);
        local->copyTable(other->LocalTableName, lost);
    }
    // Row 201 gets order links, a shipped quantity and a mark, none of which may reach the
    // restored row: the new row has shipped nothing.
    local->execSql("UPDATE \"" + lost + "\" SET IdDocInvoice = 9, IdRowInvoice = 99, KolInvoiceOut = 1, Ins = '*' "
                   "WHERE IdRow = 201");
    local->execSql("ALTER TABLE \"" + lost + "\" ADD COLUMN Extra INTEGER");
    CreateDocCellTable(*local, DocCellTableOf(lost));
    local->execSql("INSERT INTO \"" + DocCellTableOf(lost) + "\" (Id, IdRowDoc, IdLabel, IdCell, Kol) "
                   "VALUES (1, 205, 100, 44, 2)");

    auto d = restoreEdit(1);
    // The places table has to be named and created before the restore, which writes the places
    // into it under the new row ids.
    d->CellTableName = DocCellTableOf(d->LocalTableName);
    CreateDocCellTable(*local, d->CellTableName);
    std::vector<int> waits;
    const TcsDocument::TRestoreResult r =
        d->RestoreLocalRows(lost, TcsDocument::TRowsFrom{}, true, [&](int n) { waits.push_back(n); });
    EXPECT_EQ(r.Restored, 25);
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_FALSE(r.CellsMissing);
    // The callback comes after every tenth row with the count so far; 25 rows give 10 and 20, with
    // no closing call for the last five.
    EXPECT_EQ(waits, (std::vector<int>{10, 20}));
    EXPECT_EQ(d->CountRow, 28);
    qx::db::LocalTable& t = *d->LocalTable();
    int restored = 0, withLinks = 0, marked = 0;
    std::set<int> ids;
    for (t.first(); !t.eof(); t.next()) {
        ids.insert(t["IdRow"].asInteger());
        // Restored rows carry IsEdit 2, which tells them from the three rows the document already
        // had.
        if (t["IsEdit"].asInteger() != 2) continue;
        ++restored;
        EXPECT_GT(t["IdRow"].asInteger(), 5000);
        if (t["IdDocInvoice"].asInteger() != 0 || t["KolInvoiceOut"].asFloat() != 0) ++withLinks;
        if (!t["Ins"].asString().empty()) ++marked;
    }
    EXPECT_EQ(restored, 25);
    // 3 own rows and 25 restored ones give 28 different ids, so no new id repeats an old one.
    EXPECT_EQ(ids.size(), 28u);
    EXPECT_EQ(withLinks, 0);
    EXPECT_EQ(marked, 0);
    // The place of old row 205 sits on its new row (the fifth restored).
    const qx::db::Value cellRow =
        local->selectValue("SELECT IdRowDoc FROM \"" + d->CellTableName + "\" WHERE IdCell = 44");
    ASSERT_FALSE(cellRow.isNull());
    EXPECT_EQ(cellRow.asInt64(), 5005);
    // Without a places table on the source side the rows come alone.
    local->dropTable(DocCellTableOf(lost));
    // The same source can be restored again and adds another 25 rows. The absent places table is
    // reported in CellsMissing and does not stop the rows.
    const TcsDocument::TRestoreResult again = d->RestoreLocalRows(lost, TcsDocument::TRowsFrom{}, true);
    EXPECT_TRUE(again.CellsMissing);
    EXPECT_EQ(again.Restored, 25);
    // Its own table is no source.
    EXPECT_EQ(d->RestoreLocalRows(d->LocalTableName, TcsDocument::TRowsFrom{}, false).Restored, 0);
}

TEST_F(DocRestoreLocalTest, AnOutgoingRowIsCutToTheFreeStock) {
    restoreDraft(1, 1);
    restoreDraft(2, 2);
    const std::string lost = "d_01012026_111111_1";
    {
        auto other = restoreEdit(2);
        local->copyTable(other->LocalTableName, lost);
    }
    auto d = restoreEdit(1);
    // The seeded kind is an incoming one, so the direction is turned on the open document only;
    // the cut to free stock is tried on an outgoing one.
    d->Moves.TypeMove = "-";
    TcsDocument::TRowsFrom opts;
    opts.RedAllowed = false;
    opts.IdSection = 10;
    const TcsDocument::TRestoreResult r = d->RestoreLocalRows(lost, opts, false);
    // Nothing in stock: both rows are cut to nothing and stay out, listed.
    EXPECT_EQ(r.Restored, 0);
    // Each row wants 2 with 0 free, so it is reduced by 2 to nothing. It leaves a message instead
    // of an empty row, and CountRow keeps the document's own single row.
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_EQ(r.Errors[0], "Количество по товару <Мыло> (A1) уменьшено на 2 (нет свободного для выписки)");
    EXPECT_EQ(d->CountRow, 1);
}

TEST_F(DocRestoreLocalTest, RedStockRowsAreMarkedAfterTheReservationsAreWrittenAgain) {
    restoreDraft(1, 1);
    exec("UPDATE Doc SET Kol = 4 WHERE IdDoc = 1");
    auto d = restoreEdit(1);
    // The check gets a changed copy of the movement kind, outgoing and with reservations written
    // to TempKart; the document's own kind stays as it is.
    Moves out = d->Moves;
    out.TypeMove = "-";
    out.WriteToTempKart = true;
    qx::db::LocalTable& t = *d->LocalTable();
    // Free stock is `stock` less `others`, against the row's 4: 5 - 3 = 2 is red and 5 - 1 = 4 is
    // enough. 4.9996 - 1 falls short by 0.0004 and still passes, while 4.99 - 1 falls short by
    // 0.01 and is red.
    const struct {
        double stock, others;
        int red;
    } cases[] = {{5, 3, 1}, {5, 1, 0}, {4.9996, 1, 0}, {4.99, 1, 1}};
    for (const auto& c : cases) {
        exec("DELETE FROM Kart");
        // With the reservations emptied for each case, the 4 found for document 1 at the end can
        // only have been written by the check itself.
        exec("DELETE FROM TempKart");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, :K)",
             {{"K", qx::db::Value(c.stock)}});
        // The reservation belongs to another document, 998, so it lowers what is free for this
        // row.
        exec("INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) "
             "VALUES (900, 77, 100, 10, :K, 998, 1)",
             {{"K", qx::db::Value(c.others)}});
        // A mark the user set goes unless the row is red.
        local->execSql("UPDATE \"" + d->LocalTableName + "\" SET Ins = '*'");
        EXPECT_EQ(CheckRedKolRows(*shop, t, out, 1, 10, "#"), c.red) << c.stock << " " << c.others;
        t.first();
        EXPECT_EQ(t["Ins"].asString(), c.red ? "#" : "") << c.stock;
        // The row's own reservation was written again.
        EXPECT_DOUBLE_EQ(value("SELECT SUM(Kol) FROM TempKart WHERE IdDoc = 1 AND IdLabel = 100").asDouble(), 4);
    }
}

} // namespace
