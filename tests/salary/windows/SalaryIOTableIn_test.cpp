// The accrual base editor in the forms model: opened by its sections, the
// matrix of the open kinds by the open bases of the type, the three toggles
// by their keys, Ok writing only what changed on screen in one transaction
// and Cancel writing nothing.

#include "salary/windows/SalaryIOTableIn.h"
#include "salary/windows/SalaryScreen.h"

#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/report/ReportPrint.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printing.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csStatusBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

class SalaryIOTableInTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_InOutList", "sl_IOTableInList",
                              "sl_IOTableInContents"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        shop->LoadSettingsAndModules();
        InstallSalaryWindows();
        // Accruals 1 and 2 open, 3 closed; deduction 4.
        for (const auto& [id, name, type, status] : std::vector<std::tuple<int, const char*, const char*, int>>{
                 {1, "Аванс", "+", 0}, {2, "Премия", "+", 0}, {3, "Старая премия", "+", -1}, {4, "Налог", "-", 0}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (:Id, :Id, :N, :T, :S)",
                 {{"Id", id}, {"N", std::string(name)}, {"T", std::string(type)}, {"S", status}});
        // Accrual bases 10 and 11 open, 12 closed; deduction base 20.
        for (const auto& [id, code, name, type, status] :
             std::vector<std::tuple<int, const char*, const char*, const char*, int>>{
                 {10, "1", "Налог", "+", 0}, {11, "2", "Отпуск", "+", 0}, {12, "3", "Старая", "+", -1},
                 {20, "1", "Удержания", "-", 0}})
            exec("INSERT INTO sl_IOTableInList (Id, Code, Name, Type_IO, Status) VALUES (:Id, :C, :N, :T, :S)",
                 {{"Id", id}, {"C", std::string(code)}, {"N", std::string(name)}, {"T", std::string(type)},
                  {"S", status}});
        // Aванс in the tax base; rows of a closed base and of a closed kind;
        // the deduction's row.
        for (const auto& [id, base, kind] :
             std::vector<std::tuple<int, int, int>>{{1, 10, 1}, {2, 12, 1}, {3, 10, 3}, {4, 20, 4}})
            exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (:Id, :B, :K, 0)",
                 {{"Id", id}, {"B", base}, {"K", kind}});
        exec("SET GENERATOR sl_IOTableInContents TO 100");
    }
    void TearDown() override {
        SetSalaryScreen(nullptr);
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The section's window, with Steps run while it is shown.
    void open(int Code, std::function<void(TfrmIOTableIn&)> Steps) {
        bool shown = false;
        app().responder().whenShown("TfrmIOTableIn").action([&](Form& f) {
            shown = true;
            Steps(dynamic_cast<TfrmIOTableIn&>(f));
        });
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == Code && section->Open) {
                TSectionRequest request;
                request.Code = Code;
                section->Open(request);
                EXPECT_TRUE(shown) << Code;
                EXPECT_EQ(app().responder().pendingScripts(), 0u);
                return;
            }
        ADD_FAILURE() << "no window for section " << Code;
    }
    static std::set<std::string> pairs() {
        std::set<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, IdIOTableIn, IdInOut FROM sl_IOTableInContents");
        for (size_t i = 0; i < r.Rows.size(); ++i)
            out.insert(std::to_string(r.Rows[i][0].asInt64()) + ":" + std::to_string(r.Rows[i][1].asInt64()) + "_" +
                       std::to_string(r.Rows[i][2].asInt64()));
        return out;
    }
    static std::string name(TfrmIOTableIn& W) { return Trim(W.qIO.fieldByName("NAME").asString()); }
    static int icon(TfrmIOTableIn& W, int Col) { return W.grdIO->cellImageIndex(W.grdIO->focusedRow(), Col); }
};

TEST_F(SalaryIOTableInTest, TheKeysToggleCellsRowsAndColumnsAndOkWritesWhatChanged) {
    const std::set<std::string> before = pairs();
    open(4201, [](TfrmIOTableIn& w) {
        EXPECT_EQ(w.caption(), "Таблица входимостей Н/У");
        // Code, name and the two open accrual bases, the first base selected.
        std::vector<std::string> columns;
        for (int i = 0; i < w.grdIO->columnCount(); ++i)
            columns.push_back(w.grdIO->column(i)->fieldName() + "=" + w.grdIO->column(i)->title());
        EXPECT_EQ(columns, (std::vector<std::string>{"Code=Код", "Name=Наименование", "C_10=Налог", "C_11=Отпуск"}));
        EXPECT_EQ(w.grdIO->focusedColumn(), 2);
        EXPECT_EQ(w.qIO.recordCount(), 2);
        EXPECT_EQ(w.Marks, (std::set<std::string>{"C_10_1"}));
        for (const auto& [item, key] : {std::pair{w.itemSpace, "Space"}, std::pair{w.itemSpaceRow, "Ctrl+Space"},
                                        std::pair{w.itemSpaceColumn, "Shift+Space"}})
            EXPECT_EQ(shortCutToText(item->shortCut()), key) << item->caption();
        w.qIO.first();
        EXPECT_EQ(name(w), "Аванс");
        EXPECT_EQ(icon(w, 2), 1);
        EXPECT_EQ(icon(w, 3), 0);

        struct Step {
            const char* what;
            KeyCode key;
            ShiftState shift;
            int column;  // focused before the key (-1: as it is)
            std::set<std::string> marks;
            const char* rowAfter;
        };
        const std::vector<Step> steps = {
            {"Space clears and moves on", vk::Space, shift::None, -1, {}, "Премия"},
            {"Space on the last row stays", vk::Space, shift::None, -1, {"C_10_2"}, "Премия"},
            {"Ctrl+Space on the name decides by the first base", vk::Space, shift::Ctrl, 1, {}, "Премия"},
            {"Ctrl+Space on a clear cell sets the row", vk::Space, shift::Ctrl, 3, {"C_10_2", "C_11_2"}, "Премия"},
            {"Shift+Space clears the column and goes to the first row", vk::Space, shift::Shift, 2, {"C_11_2"},
             "Аванс"},
            {"Shift+Space sets the column", vk::Space, shift::Shift, 2, {"C_10_1", "C_10_2", "C_11_2"}, "Аванс"},
        };
        for (const Step& s : steps) {
            if (s.column >= 0) w.grdIO->setFocusedColumn(s.column);
            w.pressKey(s.key, s.shift);
            EXPECT_EQ(w.Marks, s.marks) << s.what;
            EXPECT_EQ(name(w), s.rowAfter) << s.what;
        }
        EXPECT_EQ(icon(w, 2), 1);
        w.pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(w.modalResult(), mr::Ok);
    });
    // The kept row stays as it was, Премия's comes anew; the rows of the
    // closed base and kind and of the deductions stay.
    std::set<std::string> after = before;
    after.insert("101:10_2");
    after.insert("102:11_2");
    EXPECT_EQ(pairs(), after);

    // Deductions: their own base only, accruals untouched. Cancel writes nothing.
    open(4202, [](TfrmIOTableIn& w) {
        EXPECT_EQ(w.grdIO->columnCount(), 3);
        EXPECT_EQ(w.Marks, (std::set<std::string>{"C_20_4"}));
        w.pressKey(vk::Space);
        EXPECT_TRUE(w.Marks.empty());
        w.pressKey(vk::Escape);
    });
    EXPECT_EQ(pairs(), after);
    // Ok without changes writes nothing.
    open(4202, [](TfrmIOTableIn& w) { w.pressKey(vk::Return, shift::Ctrl); });
    EXPECT_EQ(pairs(), after);
}

TEST_F(SalaryIOTableInTest, ARowAddedMeanwhileStaysAndAFailedSaveChangesNothing) {
    open(4201, [this](TfrmIOTableIn& w) {
        // Another user sets Премия in the tax base and Аванс in the other.
        exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (50, 10, 2, 0)");
        exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (51, 11, 1, 0)");
        w.qIO.first();
        w.grdIO->setFocusedColumn(3);
        w.pressKey(vk::Space);  // C_11_1, there already
        w.pressKey(vk::Space);  // C_11_2
        w.qIO.first();
        w.grdIO->setFocusedColumn(1);
        w.pressKey(vk::Space, shift::Ctrl);  // the row of Аванс, decided by C_10_1: cleared
        w.qIO.last();
        w.grdIO->setFocusedColumn(2);
        w.pressKey(vk::Space);  // C_10_2, set meanwhile
        EXPECT_EQ(w.Marks, (std::set<std::string>{"C_10_2", "C_11_2"}));
        boxes.clear();
        w.pressKey(vk::Return, shift::Ctrl);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(w.modalResult(), mr::Ok);
    });
    // Аванс left the tax base; the rows the other user added stay, the one
    // of Премия in the tax base once.
    EXPECT_EQ(pairs(), (std::set<std::string>{"2:12_1", "3:10_3", "4:20_4", "50:10_2", "51:11_1", "101:11_2"}));

    // Two new marks, the second insertion on an id that is taken: nothing
    // is written, the window stays with its marks.
    exec("DELETE FROM sl_IOTableInContents WHERE Id IN (51, 101)");
    exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (102, 12, 2, 0)");
    exec("SET GENERATOR sl_IOTableInContents TO 100");
    const std::set<std::string> before = pairs();
    open(4201, [this, before](TfrmIOTableIn& w) {
        w.qIO.first();
        w.grdIO->setFocusedColumn(1);
        w.pressKey(vk::Space, shift::Ctrl);  // Аванс in both bases
        EXPECT_EQ(w.Marks, (std::set<std::string>{"C_10_1", "C_10_2", "C_11_1"}));
        boxes.clear();
        w.pressKey(vk::Return, shift::Ctrl);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].starts_with("Ошибка при сохранении таблицы входимостей\r")) << boxes[0];
        EXPECT_EQ(w.modalResult(), mr::None);
        EXPECT_EQ(w.Marks.size(), 3u);
        EXPECT_EQ(pairs(), before);
        w.pressKey(vk::Escape);
    });
    EXPECT_EQ(pairs(), before);
}

TEST_F(SalaryIOTableInTest, TheNavigatorPrintsAndExitsAndATypeWithoutBasesHasNothingToMark) {
    std::vector<std::string> printed;
    qx::test::TempDir folder;
    auto backend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend(folder.path().string(), {"Офис"}));
    const qx::ui::PrintDialogRunner previous = setPrintDialogRunner([&printed](PrintDialogRequest& R) {
        printed.push_back(R.title);
        return false;
    });
    open(4201, [](TfrmIOTableIn& w) {
        for (TNavigateBtn1 b : {nbFirst1, nbPrior1, nbNext1, nbLast1, nbPrint1, nbExit1, nbExcel1})
            EXPECT_TRUE(w.DBNavigator11->Buttons(int(b))->visible()) << int(b);
        for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1})
            EXPECT_FALSE(w.DBNavigator11->Buttons(int(b))->visible()) << int(b);
        // A base column is not sorted by its title; the hot-key bar lists Space.
        EXPECT_EQ(w.grdIO->NotSortFieldNames, (std::vector<std::string>{"C_10", "C_11"}));
        std::vector<std::string> panels;
        for (const auto& p : w.csStatusBar1->panels()) panels.push_back(p.text);
        EXPECT_NE(std::find_if(panels.begin(), panels.end(),
                               [](const std::string& T) { return T.find("Снять/ поставить галочку") != std::string::npos; }),
                  panels.end());
        w.DBNavigator11->Buttons(int(nbPrint1))->click();
        w.pressKey(vk::Space);
        // The exit button is Cancel: the mark is not saved.
        w.DBNavigator11->Buttons(int(nbExit1))->click();
        EXPECT_EQ(w.modalResult(), mr::Cancel);
    });
    setPrintDialogRunner(previous);
    qx::report::SetPrintBackend(backend);
    EXPECT_EQ(printed, std::vector<std::string>{"Таблица входимостей Н/У"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IOTableInContents WHERE IdIOTableIn = 10").asInt64(), 2);

    // Deductions without a base: code and name only, and the toggles do nothing.
    exec("UPDATE sl_IOTableInList SET Status = -1 WHERE Id = 20");
    open(4202, [](TfrmIOTableIn& w) {
        EXPECT_EQ(w.grdIO->columnCount(), 2);
        for (ShiftState s : {shift::None, shift::Ctrl, shift::Shift}) {
            w.pressKey(vk::Space, s);
            EXPECT_TRUE(w.Marks.empty()) << int(s);
            EXPECT_EQ(name(w), "Налог");
        }
        w.pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(w.modalResult(), mr::Ok);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IOTableInContents WHERE Id = 4").asInt64(), 1);
}

} // namespace
