/*
 * Checks the record marks of a grid: ids kept once each as text, which calls, keys and files
 * change and which a batch action turns into its work list. The fixture puts the ids 2, 9, 10 and
 * 11 under a grid, with a panel that shows the number of marks. Its message handler answers 1 and
 * keeps the texts, so the tests can tell whether a question was asked.
 */
#include "ui/base/qxInsertRecord.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;
namespace db = qx::db;

namespace {

struct MarksTest : ::testing::Test {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
    TqxInsertRecord* marks = nullptr;
    Panel* panel = nullptr;
    qx::test::TempDir dir{"quaxel-marks"};
    std::vector<std::string> boxes;
    MessageHandler previous;

    void SetUp() override {
        app().reset();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.createDataSet();
        // These ids sort differently as text and as numbers: "10" comes before "2" and "9".
        for (int id : {2, 9, 10, 11}) {
            ds.append();
            ds["ID"].setAsInteger(id);
            ds.post();
        }
        ds.first();
        form = app().createForm<Form>("frmA");
        grid = form->add<DataGrid>("grd");
        grid->setDataSource(&src);
        panel = form->add<Panel>("pnlIns");
        marks = form->make<TqxInsertRecord>("ins");
        marks->Grid = grid;
        marks->SetFieldId("Id");
        marks->InsertPanel = panel;
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    // The handler refers to this fixture and has to be replaced before it goes.
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(MarksTest, MarksAreKeptOnceInTextOrder) {
    int added = 0;
    marks->OnAfterInsertRecord = [&](int) { ++added; };
    // The second 2 is already marked, so it neither adds a mark nor fires the event: four calls,
    // three events.
    for (int id : {2, 10, 9, 2}) marks->MarkRecord(id);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(marks->Marks(), (std::vector<std::string>{"10", "2", "9"}));
    EXPECT_EQ(marks->GetMarkedList(), "10,2,9,");
    EXPECT_EQ(panel->caption(), "Отмечено записей:   3   ");
    EXPECT_TRUE(panel->visible());
    // Zero and negative numbers are not record ids and change nothing. The 9 is marked, so
    // toggling takes it out and two marks remain.
    marks->ToggleMark(0);
    marks->ToggleMark(-4);
    marks->ToggleMark(9);
    EXPECT_EQ(marks->GetMarkedCount(), 2);

    // Keys: Space toggles and moves on, Shift+Space nothing, Ctrl+A all, Ctrl+D none.
    marks->UnmarkAll();
    EXPECT_FALSE(panel->visible());
    // The current record is 2, so Space marks it and moves on to 9.
    marks->GridKeyDown(vk::Space, 0);
    EXPECT_EQ(marks->Marks(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(ds["ID"].asInteger(), 9);
    marks->GridKeyDown(vk::Space, shift::Shift);
    EXPECT_EQ(marks->GetMarkedCount(), 1);
    // While the record is being edited Space must not mark anything, so the count stays 1.
    ds.edit();
    marks->GridKeyDown(vk::Space, 0);
    ds.cancel();
    EXPECT_EQ(marks->GetMarkedCount(), 1);
    // The modifiers have to match exactly: Ctrl+Shift+A is not Ctrl+A.
    marks->GridKeyDown('A', shift::Ctrl | shift::Shift);
    EXPECT_EQ(marks->GetMarkedCount(), 1);
    marks->GridKeyDown('A', shift::Ctrl);
    EXPECT_EQ(marks->GetMarkedCount(), 4);
    marks->GridKeyDown('D', shift::Ctrl);
    EXPECT_EQ(marks->GetMarkedCount(), 0);

    // Nothing is marked here, so the given id becomes the work list without a question.
    marks->ChooseWorkList("Печать", 9);
    EXPECT_EQ(marks->WorkList, (std::vector<std::string>{"9"}));
    EXPECT_TRUE(boxes.empty());
}

// With marks the batch action asks: the current record, the marked ones, or nothing.
TEST_F(MarksTest, WithMarksTheWorkListIsWhatTheQuestionAnswers) {
    for (int id : {10, 2}) marks->MarkRecord(id);
    struct Answer {
        int button;
        std::vector<std::string> list;
    } answers[] = {{1, {"9"}}, {2, {"10", "2"}}, {3, {}}, {-1, {}}};
    for (const Answer& a : answers) {
        std::vector<std::string> asked;
        SetMessageHandler([&](const MessageRequest& r) {
            asked.push_back(r.text);
            return a.button;
        });
        // The third round starts with "10" and "2" still in WorkList, so its empty result shows
        // that declining clears the list instead of leaving the last one.
        marks->ChooseWorkList("Печать", 9);
        EXPECT_EQ(marks->WorkList, a.list) << a.button;
        EXPECT_EQ(asked, std::vector<std::string>{"В списке есть отмеченные документы. Обрабатывать: "});
    }
}

TEST_F(MarksTest, InsFilesHoldOnePositiveIdPerLine) {
    for (int id : {2, 10, 9}) marks->MarkRecord(id);
    std::filesystem::path file = dir.path() / "marks";
    marks->ChooseFile = [&](const std::string&) { return file.string(); };
    // The chosen name has no extension; ".INS" is added on saving.
    marks->SaveMarksToFile();
    EXPECT_EQ(read(dir.path() / "marks.INS"), "10\r\n2\r\n9\r\n");

    std::filesystem::path hand = dir.path() / "hand.ins";
    // Only the first 5 is a new mark. The blank line is passed over, "word", -3 and 0 are bad, the
    // second 5 is a repeat, and " 7 " is read without its spaces but is marked already. Hence the
    // message counts 1.
    std::ofstream(hand, std::ios::binary) << "5\r\n\r\nword\r\n-3\r\n5\r\n0\r\n 7 \r\n";
    marks->UnmarkAll();
    marks->MarkRecord(7);
    std::vector<std::string> log;
    auto oldLog = SetErrorLogWriter([&](const std::string& l) { log.push_back(l); });
    marks->ChooseFile = [&](const std::string&) { return hand.string(); };
    boxes.clear();
    marks->LoadMarksFromFile();
    SetErrorLogWriter(oldLog);
    EXPECT_EQ(marks->Marks(), (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Отмечено 1 записей"}));
    EXPECT_EQ(log.size(), 1u);  // the three bad lines, reported once
}

TEST(SymbolInGrid, EmptyValuesTakeTheirDefaults) {
    TSymbolInGrid s;
    EXPECT_FALSE(s.GetInsSymbol().empty());
    s.BooleanSymbol = "+";
    EXPECT_EQ(s.GetBooleanSymbol(), "+");
}

} // namespace
