/*
 * Tests a panel that shows a text field either in a memo with file and font tools or, in note
 * mode, as a label with a button that opens an editing window. The panel helper builds one in
 * either mode, with or without a data set. Loading goes from the data set into Values and on to
 * the visible control, while message boxes are caught by a handler whose answer each test can
 * change.
 */
#include "ui/base/csPanelEditMemo.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"
#include "ui/base/LoadLocalUserProfile.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(PanelEditMemo, TheTextFileNameGetsTxtUnlessItHoldsIt) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"NOTES", "NOTES.txt"}, Case{"NOTES.TXT.BAK", "NOTES.TXT.BAK"}, Case{"a.txt", "a.txt"},
                   Case{"/tmp/x.doc", "/tmp/x.doc.txt"}}) {
        // Finding .txt anywhere in the name, in either case, is enough, so NOTES.TXT.BAK is left
        // alone. Another extension is not replaced: x.doc becomes x.doc.txt.
        EXPECT_EQ(MemoTextFileName(c.in), c.out);
    }
}

// The memo is the text of a common setting (CommonSetting.VarInfo).
class PanelEditMemoDb : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        OpenSuiteDatabase({"insert into CommonSetting (Id, Section, VarName, VarInfo) values (1, 'Память', 'Текст', "
                           "'Первая строка' || ascii_char(13) || ascii_char(10) || 'Вторая')"},
                          {schema::coreDataSchema()});
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmCard");
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // The answer is read when a box appears, so a test can change it between two calls.
            return answer;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    TcsPanelEditMemo* panel(qx::db::DataSet* ds, bool note) {
        auto* p = form->add<TcsPanelEditMemo>();
        p->setBounds(0, 0, 400, 200);
        p->DataSet = ds;
        p->FieldPrim = "VarInfo";
        p->NoteMode = note;
        // The data set, field and mode are set first, because CreateControls builds the controls
        // for them.
        p->CreateControls();
        return p;
    }
    Form* form = nullptr;
    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
};

TEST_F(PanelEditMemoDb, ASelectLoadsTheTextAndAProcedureStatementLoadsNothing) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select VarInfo from CommonSetting where Id = 1");
    q.open();
    auto* memo = panel(&q, false);
    memo->LoadData();
    // The carriage return and line feed stored in the field split the text into two lines; the
    // note label joins them again with a single line feed.
    EXPECT_EQ(memo->Values, (std::vector<std::string>{"Первая строка", "Вторая"}));
    EXPECT_EQ(memo->Memo->lines(), memo->Values);
    auto* note = panel(&q, true);
    note->LoadData();
    EXPECT_EQ(note->NoteLabel->caption(), "Первая строка\nВторая");

    TcsQuery proc;
    proc.SetDatabaseName(MainConnectionName);
    // Not a select: the panel does not even open it.
    proc.SetSqlText("execute procedure SettingText");
    auto* empty = panel(&proc, false);
    empty->LoadData();
    EXPECT_TRUE(empty->Values.empty());
    EXPECT_TRUE(empty->Memo->lines().empty());
}

TEST_F(PanelEditMemoDb, SavingAsksBeforeOverwritingAndReadOnlyStopsOnlyLoading) {
    qx::test::TempDir dir;
    auto* memo = panel(nullptr, false);
    memo->Memo->setLines({"строка 1", "строка 2"});
    std::string base = (dir.path() / "NOTES").string();
    // No file exists yet, so nothing is asked. The second save finds NOTES.txt, and the answer 2
    // declines it, which makes SaveToFile return false.
    ASSERT_TRUE(memo->SaveToFile(base));
    EXPECT_TRUE(boxes.empty());
    answer = 2;
    EXPECT_FALSE(memo->SaveToFile(base));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Перезаписать " + base + ".txt");

    memo->SetReadOnly(true);
    EXPECT_FALSE(memo->btnLoad->enabled());
    EXPECT_TRUE(memo->btnSave->enabled());
    EXPECT_TRUE(memo->Memo->readOnly());
    EXPECT_FALSE(memo->LoadFromFile(base + ".txt"));
    memo->SetReadOnly(false);
    // The memo is emptied so that the lines found afterwards can only come from the file.
    memo->Memo->clear();
    ASSERT_TRUE(memo->LoadFromFile(base + ".txt"));
    EXPECT_EQ(memo->Memo->lines(), (std::vector<std::string>{"строка 1", "строка 2"}));
}

TEST_F(PanelEditMemoDb, TheFontSizeHoldsForTheNextMemoPanel) {
    // The font size and name are globals shared by the panels, so they are saved here and restored
    // at the end to keep this test from affecting others.
    int savedSize = MemoFontSize;
    std::string savedName = MemoFontName;
    auto* first = panel(nullptr, false);
    first->seFontSize->setValue(14);
    first->SetMemoFont(first->cbFontName->text(), 14);
    // The second panel is created after the change and takes size 14 from the shared setting,
    // without being told.
    auto* second = panel(nullptr, false);
    EXPECT_EQ(second->Memo->font().size, 14);
    first->WordWrapClick(nullptr);
    EXPECT_TRUE(first->Memo->wordWrap());
    EXPECT_TRUE(first->btnWordWrap->down());
    MemoFontSize = savedSize;
    MemoFontName = savedName;
}

TEST_F(PanelEditMemoDb, TheNoteButtonEditsTheLinesInTheMemoWindow) {
    auto* note = panel(nullptr, true);
    note->NoteButton->setCaption("Примечание к товару");
    note->Values = {"старое"};
    app().responder().whenShown("*").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Примечание к товару");
    }).result(mr::Cancel);
    // The window is answered with Cancel, so the click must leave Values as they were.
    note->NoteButton->click();
    EXPECT_EQ(note->Values, (std::vector<std::string>{"старое"}));
}

} // namespace
