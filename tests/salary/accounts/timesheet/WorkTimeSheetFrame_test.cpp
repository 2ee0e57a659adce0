// The frame of the time sheets: the search rules, and a sheet of three rows
// taken from page 1 by "Продолжить", searched, and closed with its question.

#include "salary/accounts/timesheet/WorkTimeSheetFrame.h"

#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/csListIdGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;

namespace {

// Covers the time sheet frame in two ways: its free functions for the search pattern, search field
// and query text are called directly, and its window is driven by scripted clicks and keys.
// TestSheet fills a local table with fixed rows, so the window tests need just a season row in the
// main database. The fixture registers that local database before a form exists, records the text
// of each message box in boxes and presses the button whose caption equals reply. A window test
// sets the season before show(), leaves page 1 through BtnOk1, and then checks the sheet and its
// closing.
TEST(WorkTimeSheetSearch, TheStarTheLikeSymbolAndTheSortMakeTheSearch) {
    // The text is upper-cased, each star becomes the given like symbol and one more symbol closes
    // the pattern. So "a*b" with "*" gives "A*B*", and an empty text gives the bare "%", which
    // fits every row.
    for (const auto& [text, like, pattern] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"ив", "%", "ИВ%"}, {"*ов", "%", "%ОВ%"}, {"a*b", "*", "A*B*"}, {"", "%", "%"}})
        EXPECT_EQ(WorkTimeSheetSearchPattern(text, like), pattern) << text;
    // The search goes by the first column of the sort, whatever its letter case: "tnum,fio" gives
    // TNUM. A column that cannot be searched, such as IDPOST, falls back to FIO.
    for (const auto& [sort, field] : std::vector<std::pair<std::string, std::string>>{
             {"FIO", "FIO"}, {"TNUM", "TNUM"}, {"tnum,fio", "TNUM"}, {"FIO,TNUM", "FIO"}, {"IDPOST", "FIO"}})
        EXPECT_EQ(WorkTimeSheetSearchField(sort), field) << sort;
    EXPECT_EQ(WorkTimeSheetQuerySql("t", ""), "select * from \"t\" order by FIO");
    EXPECT_EQ(WorkTimeSheetQuerySql("t", "TNUM DESC,FIO"), "select * from \"t\" order by TNUM DESC, FIO");
    // Only column names reach the statement.
    EXPECT_EQ(WorkTimeSheetQuerySql("t", "FIO; drop x"), "select * from \"t\" order by FIO");
}

// A sheet of three fixed rows.
class TestSheet : public TfrmWorkTimeSheetFrame {
public:
    using TfrmWorkTimeSheetFrame::TfrmWorkTimeSheetFrame;
    int Writes = 0;

protected:
    void BuildSheet() override {
        if (!CreateLocalTable("slwts_", "Id Integer, TNum Char(10), FIO Char(80)")) return;
        // The numbers run against the names on purpose of the sort check: by FIO the first row is
        // Иванов, by TNUM it is Петров with number 1.
        for (const auto& [tnum, fio] : std::vector<std::pair<const char*, const char*>>{
                 {"3", "Иванов Иван"}, {"1", "Петров Пётр"}, {"2", "Сидоров Олег"}}) {
            qx::db::Params p;
            // Ids are taken from the frame's own RowCounter, which therefore stands at the last id
            // in use when the rows are in.
            p.set("Id", qx::db::Value(++RowCounter));
            p.set("TNum", qx::db::Value(std::string(tnum)));
            p.set("FIO", qx::db::Value(std::string(fio)));
            Local()->execSql("INSERT INTO \"" + LocalTableName + "\" (Id, TNum, FIO) VALUES (:Id, :TNum, :FIO)", p);
        }
        for (const char* f : {"TNUM", "FIO"}) {
            TcsColumn* c = grd->CreateColumn();
            c->SetFieldName(f);
        }
    }
    bool WriteData() override {
        ++Writes;
        return true;
    }
};

class WorkTimeSheetFrameTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        exec("DELETE FROM sl_SeasonList");
        exec("INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'основной', '01.03.2024', '31.03.2024', 1, 0)");
        // SetMessageHandler returns the handler it replaces, and TearDown puts that one back,
        // because this lambda holds the fixture's address. With an empty reply, or a caption no
        // button has, the box gets its default answer.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!reply.empty() && b.caption == reply) return b.result;
            return DefaultAnswer(r);
        });
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    void TearDown() override {
        RegisterLocalDatabase("DBTEMP", nullptr);
        SetMessageHandler(handler);
        for (Form* f : app().openForms()) f->close();
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    MessageHandler handler;
    std::string reply;
    // Declared before local, so the database object is destroyed first and the directory its files
    // lie in afterwards.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(WorkTimeSheetFrameTest, ContinueShowsTheRowsTheSearchFiltersThemAndClosingAsksAndDropsTheTable) {
    // Watch turns empty when the form is destroyed, so get() can be asked after closing, when a
    // plain pointer would dangle.
    Watch<TestSheet> sheet = app().createForm<TestSheet>("frmTestSheet");
    sheet->IdSeason = 1;
    sheet->show();
    EXPECT_EQ(sheet->caption(), "Данные табеля за период Март (основной)");
    EXPECT_EQ(sheet->BtnOk1->caption(), "Продолжить");
    EXPECT_FALSE(sheet->SheetShowing());
    ASSERT_TRUE(sheet->grdDivisionList->visible());
    sheet->BtnOk1->click();
    ASSERT_TRUE(sheet->SheetShowing());
    EXPECT_EQ(sheet->BtnOk1->caption(), "Сохранить");
    // Copied out now, because the form that knows the name is gone by the time the dropping of the
    // table is checked.
    const std::string table = sheet->LocalTableName;
    ASSERT_TRUE(table.starts_with("slwts_")) << table;
    EXPECT_TRUE(local->tableExists(table));
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 3);
    EXPECT_FALSE(sheet->navBtnFilterOffButton->enabled());

    // The search folds Cyrillic case; "*" is any run.
    sheet->edtIncrSearch->setText("*РОВ");
    // "*РОВ" searches as "%РОВ%": Петров and Сидоров contain it, Иванов does not.
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 2);
    EXPECT_TRUE(sheet->navBtnFilterOffButton->enabled());
    sheet->edtContextSearch->setText("пётр");
    // The context search works through the other box by putting "%" before its text. "%ПЁТР%" then
    // finds the first name Пётр, with its "ё".
    EXPECT_EQ(sheet->edtIncrSearch->text(), "%пётр");
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 1);
    sheet->navBtnFilterOff();
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 3);
    // Letters typed in the grid search; Backspace takes the last one.
    sheet->setActiveControl(sheet->grd);
    sheet->typeText("Си");
    EXPECT_EQ(sheet->edtIncrSearch->text(), "Си");
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 1);
    sheet->pressKey(vk::Back);
    EXPECT_EQ(sheet->edtIncrSearch->text(), "С");
    // "С" still leaves one row, since without a leading star the name must begin with the letter.
    EXPECT_EQ(sheet->SheetQuery.recordCount(), 1);
    sheet->navBtnFilterOff();
    EXPECT_FALSE(sheet->navBtnFilterOffButton->enabled());

    // A title click sorts the rows by its column; the search follows it.
    for (int c = 0; c < sheet->grd->columnCount(); ++c)
        if (sheet->grd->column(c)->fieldName() == "TNUM") {
            sheet->grd->titleClick(c, shift::None);
        }
    app().processMessages();
    sheet->SheetQuery.first();
    EXPECT_EQ(Trim(sheet->SheetQuery.fieldByName("FIO").asString()), "Петров Пётр") << sheet->SheetQuery.SqlText();
    // The search now goes by TNUM, so "2" finds Сидоров's number; by FIO it would find no row.
    sheet->edtIncrSearch->setText("2");
    ASSERT_EQ(sheet->SheetQuery.recordCount(), 1);
    EXPECT_EQ(Trim(sheet->SheetQuery.fieldByName("FIO").asString()), "Сидоров Олег");
    sheet->navBtnFilterOff();

    // Closing asks; "Отмена" keeps the window, "Нет" closes without writing.
    reply = "Отмена";
    sheet->close();
    // A refused close must leave the form alive, which the Watch shows; the second close below
    // uses the same window.
    ASSERT_TRUE(sheet.get());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Сохранить изменения в табеле рабочего времени ?");
    reply = "Нет";
    sheet->close();
    app().processMessages();
    EXPECT_FALSE(sheet.get());
    EXPECT_FALSE(local->tableExists(table));
}

TEST_F(WorkTimeSheetFrameTest, AReadOnlySheetSaysExitAndNeverAsks) {
    Watch<TestSheet> sheet = app().createForm<TestSheet>("frmTestSheet");
    sheet->IdSeason = 1;
    sheet->IsReadOnly = true;
    sheet->show();
    EXPECT_EQ(sheet->caption(), "Просмотр данных табеля за период Март (основной)");
    sheet->BtnOk1->click();
    ASSERT_TRUE(sheet->SheetShowing());
    EXPECT_FALSE(sheet->BtnOk1->visible());
    EXPECT_EQ(sheet->BtnCancel1->caption(), "Выход");
    EXPECT_FALSE(sheet->navBtnInsertButton->visible());
    // Emptied just before the exit, so that any box recorded afterwards can come only from
    // closing.
    boxes.clear();
    sheet->BtnCancel1->click();
    app().processMessages();
    EXPECT_FALSE(sheet.get());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
