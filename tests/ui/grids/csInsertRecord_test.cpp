/*
 * Drives a marks component through key presses and files and checks it by the comma-ended list it
 * returns. Each test gets a fresh four-record dataset, a grid over it and a temporary directory;
 * the marks object works on the grid and reports on a panel. Keys go straight to its handler, and
 * file names come from a ChooseFile callback, so no file dialog has to be answered. Marks are
 * listed in text order, which puts 10 before 9.
 */
#include "ui/grids/csInsertRecord.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/grids/BDBGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;
namespace db = qx::db;
namespace fs = std::filesystem;

namespace {

struct InsertRecordTest : ::testing::Test {
    db::ClientDataSet ds;
    db::DataSource src;
    Form* form = nullptr;
    TBDBGrid* grid = nullptr;
    TcsInsertRecord* marks = nullptr;
    Panel* panel = nullptr;
    fs::path dir;

    void SetUp() override {
        app().reset();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("INS", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 20);
        ds.createDataSet();
        // These IDs carry the edge cases: 9 and 10 sort differently as text and as numbers, and 0
        // stands for a record without a key.
        for (int id : {9, 10, 0, 12}) {
            ds.append();
            ds["ID"].setAsInteger(id);
            ds["NAME"].setAsString("n" + std::to_string(id));
            ds.post();
        }
        ds.first();
        src.setDataSet(&ds);
        form = app().createForm<Form>("frmList");
        grid = form->add<TBDBGrid>("grdList");
        grid->setBounds(0, 0, 300, 200);
        grid->addColumn("INS", " ", 16);
        grid->addColumn("NAME", "Наименование", 120);
        grid->setDataSource(&src);
        panel = form->add<Panel>("pnlMarks");
        marks = form->make<TcsInsertRecord>("InsertRecord");
        marks->SetGrid(grid);
        marks->SetFieldId("Id");
        marks->InsertPanel = panel;
        // The process id keeps simultaneous runs out of each other's directory.
        dir = fs::temp_directory_path() / ("csins_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        app().reset();
        src.setDataSet(nullptr);
        fs::remove_all(dir);
    }
    void press(KeyCode k, ShiftState s) { marks->GridKeyDown(k, s); }
};

TEST_F(InsertRecordTest, KeysMarkOnlyOutsideEditingAndSaveWithCtrlAlt) {
    EXPECT_EQ(marks->GetFieldIns(), "INS");
    int saves = 0;
    // Counts the requests for a file name; the empty answer gives none.
    marks->ChooseFile = [&](const std::string&) {
        ++saves;
        return std::string();
    };
    struct Case {
        const char* name;
        bool editing;
        KeyCode key;
        ShiftState shift;
        const char* marked;
        int saves;
    } cases[] = {
        {"space", false, vk::Space, shift::None, "9,", 0},
        {"shift space", false, vk::Space, shift::Shift, "", 0},
        {"ctrl a", false, 'A', shift::Ctrl, "10,12,9,", 0},
        {"ctrl a editing", true, 'A', shift::Ctrl, "", 0},
        {"ctrl shift a", false, 'A', shift::Ctrl | shift::Shift, "", 0},
        {"ctrl alt c", false, 'C', shift::Ctrl | shift::Alt, "9,", 1},
        {"ctrl shift alt c", false, 'C', shift::Ctrl | shift::Shift | shift::Alt, "9,", 1},
    };
    // The cases share one marks object and dataset, so marks, current record and save count are
    // set back first.
    for (const Case& c : cases) {
        marks->ClearMarks();
        ds.first();
        if (c.key == 'C') marks->MarkRecord(9);  // something to save
        if (c.editing) ds.edit();
        saves = 0;
        press(c.key, c.shift);
        // Leaves edit mode, or the next case would start in it.
        if (c.editing) ds.cancel();
        EXPECT_EQ(marks->GetMarkedList(), c.marked) << c.name;
        EXPECT_EQ(saves, c.saves) << c.name;
    }
    // Space on a record without a key moves on and marks nothing.
    marks->ClearMarks();
    ds.first();
    ds.next();
    ds.next();
    // Puts the grid on the dataset's current record, the third, whose ID is 0; data rows count
    // from 0.
    grid->setFocusedRow(grid->rowOfDataRow(2));
    press(vk::Space, shift::None);
    EXPECT_EQ(marks->GetMarkedCount(), 0);
    EXPECT_EQ(panel->visible(), false);
}

TEST_F(InsertRecordTest, MarksGoToAnInsFileInTextOrderAndComeBackOnce) {
    marks->MarkRecord(9);
    marks->MarkRecord(10);
    EXPECT_EQ(marks->GetMarkedList(), "10,9,");
    EXPECT_EQ(panel->caption(), "Отмечено записей:   2   ");
    const std::string file = (dir / "marks").string();
    marks->ChooseFile = [&](const std::string&) { return file; };
    marks->SaveMarksToFile();
    std::ifstream in(file + ".INS");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "10\r\n9\r\n");

    const std::string other = (dir / "other.ins").string();
    // The temporary stream closes with this statement, so the file is complete before loading. Its
    // 0 and abc give no mark, the repeated 12 and the already marked 10 add nothing, and 9 stays
    // marked though the file lacks it.
    std::ofstream(other) << "12\n0\nabc\n12\n10\n";
    marks->ChooseFile = [&](const std::string&) { return other; };
    marks->LoadMarksFromFile();
    EXPECT_EQ(marks->GetMarkedList(), "10,12,9,");
    // The mark column shows the marks of its rows.
    int index = -1;
    marks->GetMarkIcon(*grid->column(0), grid->rowOfDataRow(0), index);
    EXPECT_EQ(index, 1);
    // The assignment resets index and passes it on at once; the NAME column must leave the -1
    // alone.
    marks->GetMarkIcon(*grid->column(1), grid->rowOfDataRow(0), index = -1);
    EXPECT_EQ(index, -1);
}

}  // namespace
