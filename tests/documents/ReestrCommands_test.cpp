/*
 * Runs the register's menu commands and the version saving behind them against the test database,
 * and checks both the tables and what the windows show. The fixture supplies the documents and the
 * register; TDocVersions copies a document into MAIN_VERS and DOC_VERS under a lock, and the
 * versions window reads those copies back. Windows that would wait for a user are answered through
 * the application's responder, which has to be told its answer before the command runs. Previews
 * and module commands are caught in vectors, so a test compares the calls made.
 */
#include "documents/ReestrCommands.h"
#include "documents/DocVersions.h"
#include "documents/Reestr.h"
#include "documents/ReestrFiltr.h"

#include "DocumentsFixture.h"
#include "ReestrCommandsFixture.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "ui/base/qxInsertRecord.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace qx::ui;

namespace {

class ReestrCommandsTest : public reestr_commands_test::StockIncomingReestrFixture {
protected:
    static int count(const std::string& sql, const TSqlParamValues& p = {}) {
        return static_cast<int>(value(sql, p).asInt64());
    }
};

// A slash and a space each become an underscore, while dots inside a longer name stay. The name
// ".." alone would mean the parent folder, so it gets an underscore in front.
TEST_F(ReestrCommandsTest, ProtocolFileNamesStayInTheirFolder) {
    EXPECT_EQ(CleanFileName("GO_12/../x y.prt"), "GO_12_.._x_y.prt");
    EXPECT_EQ(CleanFileName(".."), "_..");
}

TEST_F(ReestrCommandsTest, SavingVersionsNumbersThemAndCopiesEveryRow) {
    // The third argument is the number of rows, so document 2 is a header without rows; it still
    // has to get a version.
    addDoc(1, 1, 3);
    addDoc(2, 0, 0);
    addDoc(3, 1, 4);
    // Main now claims one row while Doc holds four. The version must have four, so the copying
    // can't rely on CountRow.
    exec("UPDATE Main SET CountRow = 1 WHERE Id = 3");  // stale
    TDocVersions v;
    // Numbers start at 0 for each document: saving document 1 twice gives 0 and 1, and documents 2
    // and 3 begin at 0 again.
    const struct {
        int doc, version, rows;
    } cases[] = {{1, 0, 3}, {1, 1, 3}, {2, 0, 0}, {3, 0, 4}};
    for (const auto& c : cases) {
        // Starts at -1 because 0 is a valid version number; a call that left n alone would
        // otherwise pass for a first version.
        int n = -1;
        std::string error;
        ASSERT_TRUE(v.SaveVersion(c.doc, n, error)) << error;
        EXPECT_EQ(n, c.version);
        EXPECT_EQ(count("SELECT COUNT(*) FROM MAIN_VERS WHERE IdMain = :D AND NVers = :V", {{"D", c.doc}, {"V", n}}), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DOC_VERS WHERE IdMain = :D AND NVers = :V", {{"D", c.doc}, {"V", n}}),
                  c.rows);
    }
    // Copied values, rows named by their document row, ids all distinct.
    EXPECT_EQ(TrimRight(value("SELECT NDoc FROM MAIN_VERS WHERE IdMain = 1 AND NVers = 1").asString()), "1");
    EXPECT_FALSE(value("SELECT DateVersion FROM MAIN_VERS WHERE IdMain = 1 AND NVers = 1").isNull());
    EXPECT_EQ(count("SELECT SUM(Kol) FROM DOC_VERS WHERE IdMain = 3"), 10);
    // Four different row ids show that each row was copied once; a count of four alone would also
    // accept one row copied twice and another left out.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT IdDocRow) FROM DOC_VERS WHERE IdMain = 3"), 4);
    // Ids must differ over the versions of all documents together, here 3 + 3 + 0 + 4 = 10 rows,
    // not just within one version.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Id) FROM DOC_VERS"), count("SELECT COUNT(*) FROM DOC_VERS"));
    // The lock is given back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);
}

TEST_F(ReestrCommandsTest, TwoAttachmentsSavingAtOnceGetTwoNumbers) {
    addDoc(1, 1, 2);
    TDocVersions v;
    bool once = false;
    // Another workstation writes version 0 after this one chose it.
    v.BeforeWrite = [&](int IdMain, int NVers) {
        // The hook runs again when the save tries its next number. Without the flag it would
        // insert a second version 0 and fail the check of NVers below.
        if (once) return;
        once = true;
        EXPECT_EQ(NVers, 0);
        qx::db::Attachment other = db->attachAnother();
        qx::db::executeSql(other, "INSERT INTO MAIN_VERS (Id, IdMain, NVers, DateDoc) VALUES (GEN_ID(MAIN_VERS, 1), " +
                                      std::to_string(IdMain) + ", 0, '10.03.2024')");
    };
    int n = -1;
    std::string error;
    ASSERT_TRUE(v.SaveVersion(1, n, error)) << error;
    // Number 0 is taken by the time of the write, so the save moves on to 1 and reports the number
    // it really wrote.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAIN_VERS WHERE IdMain = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT NVers) FROM MAIN_VERS WHERE IdMain = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DOC_VERS WHERE IdMain = 1 AND NVers = 1"), 2);
    // The other workstation wrote a header without rows, so a row under version 0 could only be a
    // leftover of the first attempt.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DOC_VERS WHERE IdMain = 1 AND NVers = 0"), 0);

    // A document locked by another workstation is not copied.
    TShop other;
    // A second shop on the same database and settings, under its own computer name, so that its
    // lock counts as someone else's.
    other.SetDatabaseName(MainConnectionName);
    other.MainDatabase = conn;
    other.GenId = &gen;
    other.User = &user;
    other.csCommonSetting = &settings;
    other.ComputerName = "other";
    ASSERT_TRUE(other.LockDoc("Main", 1, false, 0));
    EXPECT_FALSE(v.SaveVersion(1, n, error));
    EXPECT_EQ(error, "Документ заблокирован");
    other.UnLockDoc("Main", 1);
}

TEST_F(ReestrCommandsTest, TheVersionsWindowFollowsTheChosenVersion) {
    addDoc(1, 1, 2);
    TfrmReestr* w = open();
    ASSERT_NE(w, nullptr);
    // Saving from the register shows the window with the new version.
    int shownRows = -1;
    // The answer is set up before the click, as the window opens inside the command. The row count
    // is read while the window is shown, because the form can't be relied on after it closes.
    app().responder().whenShown("frmReestrCorrCF").action([&](Form& f) {
        shownRows = static_cast<TfrmReestrCorrCF&>(f).QueryDoc.recordCount();
    }).result(mr::Ok);
    w->Commands->miSaveVersionClick();
    EXPECT_EQ(shownRows, 2);
    // The third row comes after version 0 was saved, so version 0 has two rows and version 1
    // three; the counts below tell which version is displayed.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (103, 1, 0, 5)");
    TDocVersions v;
    int n = 0;
    std::string error;
    ASSERT_TRUE(v.SaveVersion(1, n, error)) << error;

    auto* f = app().createForm<TfrmReestrCorrCF>("frmReestrCorrCF");
    // The document has to be known before OpenVersions reads its list of versions.
    f->IdMain = 1;
    f->OpenVersions();
    f->FormShow();
    EXPECT_TRUE(f->Timer1->enabled());
    EXPECT_EQ(f->Timer1->interval(), 250);
    f->QueryMain.first();
    // Rows are loaded by the timer, not by the move itself, so the test fires it by hand instead
    // of waiting 250 ms. The list runs from the oldest version: first gives version 0, next gives
    // version 1.
    f->Timer1->fire();
    EXPECT_EQ(f->QueryDoc.recordCount(), 2);
    f->QueryMain.next();
    f->Timer1->fire();
    EXPECT_EQ(f->QueryDoc.recordCount(), 3);
    f->FormClose();
    // Closing must stop the timer, or it could still fire for a window that is going away.
    EXPECT_FALSE(f->Timer1->enabled());
    f->free();
}

// Corrective invoices print through the register's preview with the report
// ids of the setting.
TEST_F(ReestrCommandsTest, CorrectiveInvoicesPrintTheReportsOfTheSetting) {
    addDoc(1);
    TfrmReestr* w = open();
    TReestrCommands& c = *w->Commands;
    std::vector<std::string> previews;
    // Replaces the preview with a collector, so no report is opened.
    c.PreviewReports = [&](const std::string& ids) { previews.push_back(ids); };
    c.ReadMenuItemVisible();
    EXPECT_TRUE(c.IsVisible("miPrintCorrSF"));
    std::string unused;
    settings.ReadString("ДОКУМЕНТ", "LISTIDCORRSFREPORT", unused, "", "Шаблоны отчетов для печати корректировочной СФ");
    settings.WriteValue("ДОКУМЕНТ", "LISTIDCORRSFREPORT", "5,7", "");
    c.miPrintCorrSFClick();
    // The setting reaches the preview as one string in one call; "5,7" is not split into two
    // previews.
    EXPECT_EQ(previews, std::vector<std::string>{"5,7"});
}

// A module's own command in the register's popup menu: shown by its right and its rule on every move, run with the current and
// the marked documents; the prices' commands come the same way.
TEST_F(ReestrCommandsTest, AModulesCommandsStandInTheRegistersMenu) {
    using namespace qx::modules;
    std::vector<std::string> runs;
    // Registered before the register is opened, since the item is looked up in the menu right
    // after that.
    RegisterModule({.Name = "notes",
                    .ReestrCommands = {{.Name = "itemNoteToDoc",
                                        .Caption = "Заметка к документу",
                                        .Right = 14,
                                        .Visible = [](const ReestrCommandContext& C) { return C.IdDoc != 2; },
                                        .Run = [&](ReestrCommandContext& C) {
                                            runs.push_back(std::to_string(C.IdDoc) + ":" + C.DocList);
                                        }}}});
    addDoc(1);
    addDoc(2);
    // One pass with right 14 and one without it. In both the item exists in the menu; the right
    // decides only whether it is visible.
    for (const bool right : {true, false}) {
        TfrmReestr* w = open(right ? std::vector<int>{1, 14} : std::vector<int>{1});
        TReestrCommands& c = *w->Commands;
        ASSERT_TRUE(c.Items.count("itemNoteToDoc"));
        MenuItem* item = c.Items["itemNoteToDoc"];
        EXPECT_EQ(item->caption(), "Заметка к документу");
        const auto& popup = w->SprPopup->items().items();
        EXPECT_NE(std::find(popup.begin(), popup.end(), item), popup.end());
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(1)));
        // Visibility depends on the current document, so it is worked out again after each move.
        c.ReadMenuItemVisibleEveryScroll();
        EXPECT_EQ(item->visible(), right);
        if (right) {
            item->click();
            // With nothing marked, the list handed to the command is the current document alone:
            // IdDoc 1 and DocList "1".
            EXPECT_EQ(runs, std::vector<std::string>{"1:1"});
            ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(2)));
            c.ReadMenuItemVisibleEveryScroll();
            // The right is still there, but the command's own rule refuses document 2.
            EXPECT_FALSE(item->visible());
        }
        // The prices' commands are there, hidden for a register without a
        // kind that recalculates prices.
        EXPECT_TRUE(c.Items.count("itemRecalcPrice1"));
        EXPECT_FALSE(c.IsVisible("itemRecalcPrice1"));
        w->free();
    }
    // Run holds a reference to the local runs, so the module has to be gone before this test ends.
    UnregisterModule("notes");
}

} // namespace
