/*
 * Drives the print-form set-up window and the windows around it (card, file picker, copying,
 * users' rights) against the fixture's database and a temporary report folder. The tests compare
 * what the controls show, what ListReports and the related tables hold and which message boxes
 * came up. A modal window is served by a script queued on app().responder() before the call that
 * opens it, and a final pendingScripts() of 0 proves that the queued scripts ran. MainShop,
 * shop.User, YesByDefault and the handlers are shared state: set them before the action that needs
 * them and put them back before the objects behind them die.
 */
#include "reports/PrintFormSetting.h"

#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "reports/PrintFormEdit.h"
#include "reports/PrintFormIds.h"
#include "reports/csReport.h"
#include "reports/PrintFormRowsFixture.h"
#include "reports/ReportUsersRight.h"
#include "platform/db/Firebird.h"
#include "support/CommittedElsewhere.h"
#include "reports/ReportUserFunctions.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csDbTreeView.h"
#include "ui/grids/csPanelCode.h"
#include "users/User.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csListIdGrid.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::ui;

namespace {

// Section 40 holds the invoice; the report folder has two templates, a
// text file and a folder.
class PrintFormSettingTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // Row 42 stands at the top level beside section 40, so the start is three rows: 40, 41
        // inside it, and 42. Generated ids go on from 101.
        WritePrintFormRows(
            true, {"INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (42, 0, 'Акт', 'akt.frf', 0, -1)"});
        // The names matter. Row 42 asks for akt.frf, but the folder has akt.FR3, and schet.frf of
        // row 41 is absent too, so both rows start with a missing file.
        for (const char* file : {"Товарная_накладная.frf", "akt.FR3", "readme.txt"}) std::ofstream(dir / file) << "x";
        // A folder with ".frf" inside its name, which the picker must not take for a template.
        std::filesystem::create_directories(dir / "old.frf.d");
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        gen.DataBaseName = MainConnectionName;
        shop.GenId = &gen;
        // MainShop points at a member of the fixture, so TearDown clears it before the fixture
        // goes.
        MainShop = &shop;
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // answer is looked up each time a box appears, so a test can set or change it halfway
            // through.
            return answer ? answer(r) : DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        // One test installs a chooser in this static member; without the reset it would stay for
        // grids in later tests.
        TcsListIdGrid::PrintFormChooser = nullptr;
        app().reset();
    }

    qx::test::TempDir dir;
    // Declared before shop, which keeps a pointer to it, and so destroyed after it.
    TGenId gen;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    // Answers the boxes when set; else each box takes its default.
    MessageHandler answer;
};

// The tree has two roots: one for all rows, and one whose children follow the Parent links.
// Siblings are sorted by name, so "Акт" comes before "Документы" although its id is higher.
TEST_F(PrintFormSettingTest, ListsEveryRowAndTheSectionsAsATree) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    EXPECT_EQ(f->caption(), "Настройка печатных форм");
    EXPECT_EQ(f->qListReport.recordCount(), 3);
    ASSERT_EQ(f->TreeReports->rootCount(), 2);
    EXPECT_EQ(f->TreeReports->root(0)->text(), "Все печатные формы");
    TreeNode* sections = f->TreeReports->root(1);
    EXPECT_EQ(sections->text(), "По разделам");
    ASSERT_EQ(sections->count(), 2);
    EXPECT_EQ(sections->child(0)->text(), "Акт");
    TreeNode* docs = sections->child(1);
    ASSERT_EQ(docs->count(), 1);
    EXPECT_EQ(docs->child(0)->text(), "Счет");
    // A section lists its rows; an entry the rows beside it, on itself.
    f->TreeReports->setSelected(docs->child(0));
    // Row 41 is an entry, so the list shows the rows of its section 40, which here is row 41
    // alone.
    EXPECT_EQ(f->qListReport.recordCount(), 1);
    EXPECT_EQ(f->CurrentId(), 41);
    // A new row goes beside a selected entry, not below it: the parent offered is the entry's
    // section.
    EXPECT_EQ(f->ParentForNew(), 40);
    // The buttons are the chooser's only.
    EXPECT_FALSE(f->BtnOk1->visible());
    EXPECT_EQ(helpContext(*f), 380);
    f->free();
}

// Follows a file from the folder to a row: listed by the picker, named after the file, written
// under the selected section, then shown in both list and tree.
TEST_F(PrintFormSettingTest, FilesChosenInThePickerBecomeRowsNamedAfterThem) {
    // The extension counts in either letter case, the text file and the folder are left out, and
    // the result is sorted.
    EXPECT_EQ(TfrmReportsSelect::ReportFilesOf(dir.path().string()),
              (std::vector<std::string>{"akt.FR3", "Товарная_накладная.frf"}));
    // The extension goes and the underscore becomes a space.
    EXPECT_EQ(ReportNameOfFile("Товарная_накладная.frf"), "Товарная накладная");
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // Under the section of the selected node.
    f->TreeReports->setSelected(f->TreeReports->root(1)->child(1));
    // The steps run in this order once the picker is shown: check, Down to the second file, Return
    // to accept it.
    app().responder()
        .whenShown("frmReportsSelect")
        .action([this](Form& w) {
            auto& picker = dynamic_cast<TfrmReportsSelect&>(w);
            EXPECT_EQ(picker.Folder(), dir.path().string());
            // The keys that follow go to the active control, so the focus has to be in the list
            // when the picker opens.
            EXPECT_EQ(w.activeControl(), picker.lstFiles);
        })
        .key(vk::Down)
        .key(vk::Return);
    // The item is found by its caption. If no item has that caption nothing is clicked, and the
    // pendingScripts check below fails because the picker never opened.
    for (MenuItem* item : f->pmGrid->items().items())
        if (item->caption() == "Добавить отчеты из каталога") item->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // The rows of SetUp have ids below 100 and the generator starts after 100, so this condition
    // selects just the added rows.
    const TSelectedRows added = SelectRows(
        MainConnectionName, "SELECT Id, Parent, Name, FileName, TypeReport FROM ListReports WHERE Id > 100 ORDER BY Id");
    // An ASSERT, because the checks below index Rows[0].
    ASSERT_EQ(added.Rows.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(added.Rows[0][1].asInt64(), 40);
    EXPECT_EQ(added.Rows[0][2].asString(), "Товарная накладная");
    EXPECT_EQ(added.Rows[0][3].asString(), "Товарная_накладная.frf");
    EXPECT_EQ(added.Rows[0][4].asInt64(), 0);
    // The list stands on it and the tree shows it.
    EXPECT_EQ(f->CurrentId(), int(added.Rows[0][0].asInt64()));
    EXPECT_TRUE(f->TreeReports->findByData(::Variant(added.Rows[0][0].asInt64())));
    // Cancelled, nothing is added.
    app().responder().whenShown("frmReportsSelect").result(mr::Cancel);
    EXPECT_FALSE(f->AddFromFolder());
    // Three rows from SetUp and the one added above; the cancelled picker left the count alone.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports").asInt64(), 4);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // Under a section whose id is above the new row's the row would not be
    // seen in the rights tree: asked, "Нет" (the default) leaves it out.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (500, 0, 'Архив', '')"));
    // The next generated id is far below 500, so the question comes up. Its default answer
    // refuses, and the returned list of new ids is empty.
    EXPECT_TRUE(f->AddReportFiles({"akt.FR3"}, 500).empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Id записи меньше Id раздела. Запись будет невидима при назначении прав доступа"}));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Parent = 500").asInt64(), 0);
    f->free();
}

// Connects a list grid with the set-up window: the grid's id list becomes marks, the marks are
// edited, and OK turns them back into the list.
TEST_F(PrintFormSettingTest, AListGridOfPrintFormsChoosesByMarksInTheSetUpWindow) {
    TcsListIdGrid::PrintFormChooser = ChoosePrintForms;
    auto* host = app().createForm<Form>("frmHost");
    auto* grid = host->add<TcsListIdGrid>("grdPrintForms");
    grid->TableName = "ListReports";
    grid->FieldName = "Name";
    // The grid keeps its ids with a comma on both ends, ",42,", while the window's MarkedList has
    // none in front, "42,". The conversion happens on the way in and out.
    grid->SetListId(",42,");
    int changes = 0;
    grid->OnChangeListId = [&](Component*) { ++changes; };
    // The list's form is marked; Space marks the invoice too; OK.
    app().responder()
        .whenShown("frmPrintFormSetting")
        .action([](Form& w) {
            auto& f = dynamic_cast<TfrmPrintFormSetting&>(w);
            EXPECT_TRUE(f.BtnOk1->visible());
            EXPECT_EQ(f.MarkedList(), "42,");
            // Space acts on the current row, so the cursor is put on the invoice first and the
            // grid gets the focus next.
            ASSERT_TRUE(f.qListReport.locate("Id", qx::db::Value(41)));
            w.setActiveControl(f.grdReports);
        })
        .key(vk::Space)
        .action([](Form& w) { EXPECT_EQ(dynamic_cast<TfrmPrintFormSetting&>(w).lblMarked->caption(), "Отмечено: 2"); })
        .key(vk::Return);
    grid->ChooseList();
    // 41 stands first although 42 was marked earlier, so the order is not that of marking.
    EXPECT_EQ(grid->GetListId(), ",41,42,");
    // One event for the whole choice, not one for each mark.
    EXPECT_EQ(changes, 1);
    // Cancel keeps the list.
    app().responder().whenShown("frmPrintFormSetting").result(mr::Cancel);
    grid->ChooseList();
    EXPECT_EQ(grid->GetListId(), ",41,42,");
    // Cancel neither changes the list nor raises the event.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    host->free();
}

TEST_F(PrintFormSettingTest, RowKindAndPostedFileNameFollowTheStoredValues) {
    struct Case {
        int type;
        const char* file;
        TReportKind kind;
        const char* posted;
    };
    // The stored type decides the kind, not the extension: type 0 with "Abc.FR3" is still
    // FastReport 2. A blank name of type 0 means a section. ".frf" is added where no report
    // extension is found, as in "abc"; names that have one keep it in their own letter case, and a
    // plug-in's class name is left alone although it contains a dot.
    const Case cases[] = {
        {0, "abc", TReportKind::FastReport2, "abc.frf"},
        {0, "Abc.FR3", TReportKind::FastReport2, "Abc.FR3"},
        {11, "x.fr4", TReportKind::FastReport4, "x.fr4"},
        {6, "Plugins.Export", TReportKind::PlugIn, "Plugins.Export"},
        {4, "Диалоговая форма (Id=12)", TReportKind::DialogForm, "Диалоговая форма (Id=12).frf"},
        {5, "Скрипт (iD=7).frf", TReportKind::Script, "Скрипт (iD=7).frf"},
        {0, "  ", TReportKind::Section, "  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportKindOf(c.type, c.file), c.kind) << c.file;
        EXPECT_EQ(ReportFileNameToPost(c.file, c.type), c.posted) << c.file;
    }
    // The id is read out of the "(Id=12)" inside the name.
    EXPECT_EQ(TcsReport::IdOfFileName("Диалоговая форма (Id=12).frf"), 12);
}

// In insert mode a section keeps the generated id N and the other kinds tried here take N + 1000.
// Switching to and fro must not add the 1000 twice.
TEST_F(PrintFormSettingTest, TheCardMovesANewIdBy1000BetweenReportAndSection) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TfrmPrintFormEdit* card = f->Card();
    // N is 101 here. The card opens as FastReport 2 and still shows the bare N; the shift comes
    // with the first choice made by the user.
    card->PrepareInsert(101, "По разделам");
    EXPECT_EQ(card->Id(), 101);
    EXPECT_EQ(card->Kind(), TReportKind::FastReport2);
    struct Step {
        int type, state, id;
    };
    // FastReport 4, section, FastReport 2, then a change of state alone.
    for (const Step& s : {Step{5, 0, 1101}, Step{0, 0, 101}, Step{1, 0, 1101}, Step{1, 1, 1101}}) {
        // With N = 101 the steps give 1101, back to 101 for the section, then 1101 again. The last
        // step repeats the type and changes the state, and 1101 stays 1101.
        card->cmbType->selectByUser(s.type);
        card->cmbState->selectByUser(s.state);
        EXPECT_EQ(card->Id(), s.id) << s.type << "/" << s.state;
    }
    card->cmbType->selectByUser(0);
    EXPECT_EQ(card->Id(), 101);
    card->cmbState->selectByUser(0);
    card->cmbType->selectByUser(1);
    // The state changes while the id is N: N + 1000 as well.
    card->edtId->setText("101");
    // The id was typed back to 101 by hand; choosing a state is enough to shift it to 1101 again.
    card->cmbState->selectByUser(1);
    EXPECT_EQ(card->Id(), 1101);
    // Dialog form, script and plug-in: one action each, the list fixed.
    for (auto [type, action] : {std::pair{2, 4}, std::pair{3, 5}, std::pair{4, 6}}) {
        // These pairs are positions: the kind in the type list and the single action that goes
        // with it, for example a dialog form at 2 with action 4.
        card->cmbType->selectByUser(type);
        EXPECT_EQ(card->cmbReportType->itemIndex(), action);
        EXPECT_FALSE(card->cmbReportType->enabled());
        // The list has seven actions, and all but the matching one are disabled, so even in code
        // the choice cannot mean another action.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(card->cmbReportType->itemEnabled(i), i == action) << type << ":" << i;
        EXPECT_TRUE(card->chbOptions[2]->visible());
        EXPECT_FALSE(card->chbOptions[0]->visible());
    }
    card->cmbType->selectByUser(1);
    // Back on a report the list opens again and returns to its first action instead of keeping the
    // plug-in's.
    EXPECT_TRUE(card->cmbReportType->enabled());
    EXPECT_EQ(card->cmbReportType->itemIndex(), 0);
    EXPECT_FALSE(card->chbOptions[3]->visible());
    EXPECT_TRUE(card->chbOptions[0]->visible());
    f->free();
}

// Edits first the section and then the invoice inside it, so the second part also shows what the
// first one left in the list, the tree and the table.
TEST_F(PrintFormSettingTest, EditingARowInTheCardWritesItAndMovesItsRowsAlong) {
    // The stored options differ in letter case on purpose: the value TRUE is read as set, "true"
    // is not.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE ListReports SET ReportExpr = 'ISCASHED=TRUE' || ascii_char(13) || ascii_char(10) || "
                            "'PREVIEWINMODAL=true', HotKey = 'Ctrl+F5', IsNotVisible = 1 WHERE Id = 41"));
    // A loop of Parent links above the row must not hang the card.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (60, 61, 'Петля', '')"));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (61, 60, 'Кольцо', '')"));
    // The path climbs from 60 to 61, whose parent is 60 again. Having been there it stops, and
    // each name appears once.
    EXPECT_EQ(ReportParentPath(60), "Кольцо\\Петля");
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // The section "Документы" gets id 140: its invoice follows it.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(40)));
    app()
        .responder()
        .whenShown("frmPrintFormEdit")
        .action([this](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            EXPECT_EQ(w.caption(), "Редактирование записи");
            EXPECT_EQ(card.Kind(), TReportKind::Section);
            EXPECT_FALSE(card.edtFileName->visible());
            // The id of another row keeps the card open.
            card.edtId->setText("42");
            // Id 42 belongs to "Акт", so OK shows the box and leaves modalResult at None, which
            // keeps the card open for another try in the same script.
            card.BtnOk->click();
            EXPECT_EQ(w.modalResult(), mr::None);
            EXPECT_EQ(boxes, std::vector<std::string>{"Запись с таким кодом уже существует. Введите новое значение."});
            card.edtId->setText("140");
            card.edtName->setText("Документы продаж");
            card.BtnOk->click();
        });
    // Returns after the script has closed the card, so from here on the checks see the saved
    // state.
    ASSERT_TRUE(f->EditCurrent()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(f->CurrentId(), 140);
    // The invoice points at the new id, and below no row 40 remains: the section was renumbered,
    // not copied.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 41").asInt64(), 140);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id = 40").asInt64(), 0);
    TreeNode* node = f->TreeReports->findByData(::Variant(int64_t(140)));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(), "Документы продаж");

    // The invoice: options, hot key and hide box read back; a FastReport 4
    // file with print; the hot key taken away clears the hide flag.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    app()
        .responder()
        .whenShown("frmPrintFormEdit")
        .action([](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            EXPECT_EQ(card.edtParent->text(), "Документы продаж");
            EXPECT_EQ(card.HotKeyForRow(), "Ctrl+F5");
            EXPECT_TRUE(card.chbIsNotVisible->checked());
            // The boxes follow the order in which the options are written back below: index 0 is
            // PREVIEWINMODAL, index 2 is ISCASHED.
            EXPECT_TRUE(card.chbOptions[2]->checked());
            EXPECT_FALSE(card.chbOptions[0]->checked());  // "true" is not "TRUE"
            card.cmbType->selectByUser(5);
            EXPECT_EQ(card.Id(), 41);  // edit mode keeps the id
            card.edtFileName->setText("schet.fr3");
            // Action 1 of a FastReport 4 form is stored as type 11, ten above the position in the
            // list.
            card.cmbReportType->selectByUser(1);
            card.cmbHotKey->setShortCut(0);
            card.BtnOk->click();
        });
    // Its section's id is above its own now: asked, "Да" saves all the same.
    boxes.clear();
    // YesByDefault makes the default answer "Да". The result is kept in a variable so that the
    // flag is off again before the ASSERT, which might leave the test and carry the flag into the
    // next one.
    YesByDefault = true;
    const bool saved = f->EditCurrent();
    YesByDefault = false;
    ASSERT_TRUE(saved);
    // The question comes because 41 is now below its section's id, 140.
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Id записи меньше Id раздела. Запись будет невидима при назначении прав доступа"});
    const TSelectedRows row = SelectRows(
        MainConnectionName, "SELECT FileName, TypeReport, HotKey, IsNotVisible, ReportExpr FROM ListReports WHERE Id = 41");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].asString(), "schet.fr3");
    EXPECT_EQ(row.Rows[0][1].asInt64(), 11);
    // A removed hot key is stored as NULL and not as an empty text, and the hide flag falls with
    // it to 0.
    EXPECT_TRUE(row.Rows[0][2].isNull());
    EXPECT_EQ(row.Rows[0][3].asInt64(), 0);
    // The options are written anew as a full set in upper case. PREVIEWINMODAL was stored as
    // "true", was shown unchecked and so becomes FALSE.
    EXPECT_EQ(row.Rows[0][4].asString(),
              "PREVIEWINMODAL=FALSE\r\nWRITEDOCACTION=FALSE\r\nISCASHED=TRUE\r\nISSHOWPREVIEWAFTERPREPARE=FALSE\r\n"
              "WRITEPRINTACTION=FALSE\r\n");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    f->free();
}

// Adds a section below "Документы" and then a report at the top level, whose file comes from the
// picker opened out of the card, and finally deletes that report.
TEST_F(PrintFormSettingTest, InsertingFromTheCardAddsARowAndItsNodeUnderTheSection) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TreeNode* docs = f->TreeReports->root(1)->child(1);
    f->TreeReports->setSelected(docs->child(0));  // an entry: its section takes the row
    // A section typed with a file name first is saved without it.
    app()
        .responder()
        .whenShown("frmPrintFormEdit")
        .action([](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            EXPECT_EQ(w.caption(), "Добавление записи");
            EXPECT_EQ(card.edtParent->text(), "Документы");
            EXPECT_EQ(card.Id(), 101);
            card.edtName->setText("Архив");
            card.edtFileName->setText("arhiv.frf");
            // Choosing the section kind after typing a file name must drop that name: the row
            // below has an empty FileName.
            card.cmbType->selectByUser(0);
            card.BtnOk->click();
        });
    ASSERT_TRUE(f->InsertNew());
    TSelectedRows row =
        SelectRows(MainConnectionName, "SELECT Parent, Name, FileName, TypeReport, Status FROM ListReports WHERE Id = 101");
    ASSERT_EQ(row.Rows.size(), 1u);
    // The parent is the section of the selected entry, 40, although the entry itself, 41, was
    // selected.
    EXPECT_EQ(row.Rows[0][0].asInt64(), 40);
    EXPECT_EQ(row.Rows[0][1].asString(), "Архив");
    EXPECT_EQ(row.Rows[0][2].asString(), "");
    EXPECT_EQ(row.Rows[0][3].asInt64(), 0);
    // docs was taken before the insert and is used again here, so adding a row has to extend the
    // existing tree and not build a new one.
    ASSERT_EQ(docs->count(), 2);
    EXPECT_EQ(docs->child(0)->text(), "Архив");  // sorted
    // A report from the card, its file chosen in the picker: the name follows
    // the file, the id is the generated one + 1000.
    f->TreeReports->setSelected(f->TreeReports->root(0));
    app()
        .responder()
        .whenShown("frmPrintFormEdit")
        .action([](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            // The root for all forms is no section: the card names the top level, and the row is
            // stored with Parent 0.
            EXPECT_EQ(card.edtParent->text(), "По разделам");
            EXPECT_EQ(card.Id(), 102);
            // The name is emptied so that the picker may fill it from the file.
            card.edtName->setText("");
            card.cmbType->selectByUser(5);
            EXPECT_EQ(card.Id(), 1102);
            card.cmbType->selectByUser(1);
            EXPECT_EQ(card.Id(), 1102);
            // Opens the picker while the card is still up. Its script is queued further down, but
            // before InsertNew starts the whole chain.
            card.edtFileName->clickButton(0);
            EXPECT_EQ(card.edtName->text(), "Товарная накладная");
            card.BtnOk->click();
        });
    app().responder().whenShown("frmReportsSelect").key(vk::Down).key(vk::Return);
    ASSERT_TRUE(f->InsertNew());
    row = SelectRows(MainConnectionName, "SELECT Parent, Name, FileName FROM ListReports WHERE Id = 1102");
    ASSERT_EQ(row.Rows.size(), 1u);
    // The id is the second generated one, 102, plus 1000 for a report.
    EXPECT_EQ(row.Rows[0][0].asInt64(), 0);
    EXPECT_EQ(row.Rows[0][2].asString(), "Товарная_накладная.frf");
    EXPECT_TRUE(f->TreeReports->findByData(::Variant(int64_t(1102))));
    EXPECT_EQ(f->CurrentId(), 1102);
    // Deleting it asks; "Да" takes row and node away.
    YesByDefault = true;
    f->DeleteCurrent();
    // Switched off right after the deletion, so the remaining checks run with the usual default
    // answers.
    YesByDefault = false;
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id = 1102").asInt64(), 0);
    EXPECT_FALSE(f->TreeReports->findByData(::Variant(int64_t(1102))));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    f->free();
}

// Other workstations change the data between the opening of the card and its OK. The script is the
// place for that, since it runs while the card is open.
TEST_F(PrintFormSettingTest, TheCardWritesOnlyOverTheRowItWasFilledFromAndIntoASectionStillThere) {
    // A second connection to the same database. Its statements are committed on their own, so they
    // stand for another workstation.
    qx::db::Attachment other = db->attachAnother();
    // ASSERT_TRUE returns from the function it is in, which therefore has to return nothing; the
    // lambda does.
    auto elsewhere = [&](const char* Sql) { ASSERT_TRUE(qx::test::CommittedElsewhere(other, {Sql})); };
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TreeNode* docs = f->TreeReports->root(1)->child(1);
    // While the invoice's card is open, another workstation moves it out of
    // its section: the card's save would have put it back.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    app().responder().whenShown("frmPrintFormEdit").action([&](Form& w) {
        elsewhere("UPDATE ListReports SET Parent = 0 WHERE Id = 41");
        auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
        card.edtName->setText("Счет-фактура");
        card.BtnOk->click();
    });
    // The card was filled with Parent 40, the table now says 0. The difference stops the save, and
    // the row keeps both the other workstation's move and its old name.
    EXPECT_FALSE(f->EditCurrent());
    EXPECT_EQ(boxes, std::vector<std::string>{"Печатная форма изменена или удалена на другом рабочем месте, пока ее "
                                              "карточка была открыта. Откройте ее снова"});
    const TSelectedRows row = SelectRows(MainConnectionName, "SELECT Parent, Name FROM ListReports WHERE Id = 41");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].asInt64(), 0);
    EXPECT_EQ(Trim(row.Rows[0][1].asString()), "Счет");
    // A new row typed into the section, now empty, that another workstation
    // deletes meanwhile: written, it would hang under no section.
    boxes.clear();
    f->TreeReports->setSelected(docs);
    // The tree does not know yet that the invoice has left or that the section will go, so 40 is
    // still offered as the parent.
    ASSERT_EQ(f->ParentForNew(), 40);
    app().responder().whenShown("frmPrintFormEdit").action([&](Form& w) {
        // Runs after the card has taken 40 as its parent, so the section has to be looked for
        // again when the row is written.
        elsewhere("DELETE FROM ListReports WHERE Id = 40");
        auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
        card.edtName->setText("Архив");
        card.BtnOk->click();
    });
    EXPECT_FALSE(f->InsertNew());
    EXPECT_EQ(boxes, std::vector<std::string>{"Раздел печатных форм удален на другом рабочем месте. Переформируйте дерево"});
    // Nothing was written: a row with Parent 40 would belong to a section that is gone.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Parent = 40").asInt64(), 0);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    f->free();
}

// A point of the tree over the node where the tree sees the part wanted.
bool printFormTreePoint(const TreeView& tree, const TreeNode* node, TreeHit part, int& x, int& y) {
    // Tries each column of every second pixel row in an area of 400 by 600 and stops at the first
    // match, leaving its place in x and y. Without a match they end as 400 and 600, which is no
    // point to use, so callers ASSERT the result.
    for (y = 0; y < 600; y += 2)
        for (x = 0; x < 400; ++x)
            if (tree.nodeAt(x, y) == node && tree.hitAt(x, y) == part) return true;
    return false;
}

// The id of the node's row, which the tree keeps as the node's data; top-level and section nodes
// are told apart by it.
int printFormNodeValue(const TreeNode* n) { return int(n->data().asInt64()); }

// Moves nodes by a direct call first and by a drop at a point next, and compares the node's parent
// with the Parent column after each move.
TEST_F(PrintFormSettingTest, NodesDraggedInTheTreeTakeTheirRowsAlong) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TreeNode* sections = f->TreeReports->root(1);
    TreeNode* akt = sections->child(0);
    TreeNode* docs = sections->child(1);
    // Into a section; never into its own subtree.
    ASSERT_TRUE(f->MoveNode(akt, docs, NodeAttach::AddChild));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 42").asInt64(), 40);
    // Dropped under its own child the section would close a loop of Parent links, so the move is
    // refused and the node stays.
    EXPECT_FALSE(f->MoveNode(docs, docs->child(0), NodeAttach::AddChild));
    EXPECT_EQ(docs->parent(), sections);
    // Dropped on the indent left of the section: beside it, at the top level.
    sections->expand();
    docs->expand();
    TreeNode* schet = nullptr;
    // The section holds two entries by now, so the invoice is found by its id and not by its
    // position.
    for (int i = 0; i < docs->count(); ++i)
        if (printFormNodeValue(docs->child(i)) == 41) schet = docs->child(i);
    ASSERT_TRUE(schet);
    // DropSelectedAt takes the selected node as the one being dragged.
    f->TreeReports->setSelected(schet);
    int x = 0, y = 0;
    // Nowhere on the line of docs is the indent left of it. Dropping there makes the node a
    // sibling of docs, so its Parent becomes 0.
    ASSERT_TRUE(printFormTreePoint(*f->TreeReports, docs, TreeHit::Nowhere, x, y));
    ASSERT_TRUE(f->DropSelectedAt(x, y));
    EXPECT_EQ(schet->parent(), sections);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 41").asInt64(), 0);
    // Right of a label nothing moves; on a label the node goes under it.
    ASSERT_TRUE(printFormTreePoint(*f->TreeReports, docs, TreeHit::Right, x, y));
    EXPECT_FALSE(f->DropSelectedAt(x, y));
    // The point is searched anew for each drop, because a move shifts the lines of the tree.
    ASSERT_TRUE(printFormTreePoint(*f->TreeReports, docs, TreeHit::Label, x, y));
    ASSERT_TRUE(f->DropSelectedAt(x, y));
    EXPECT_EQ(schet->parent(), docs);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 41").asInt64(), 40);
    f->free();
}

// The group delete asks twice. The first question is accepted by default, the second is refused by
// default and carries the number of rows.
TEST_F(PrintFormSettingTest, GroupDeleteTakesTheMarkedRowsAfterTwoQuestions) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // Without marks: told so.
    EXPECT_EQ(f->DeleteMarked(), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Удаление отмеченных записей?",
                         "Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей"}));
    // The marks are given as ids with a comma after each, the same form MarkedList returns.
    f->MarkList("41,42,");
    // "Нет" is the default of the second question.
    boxes.clear();
    EXPECT_EQ(f->DeleteMarked(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Внимание!!! Предпринимается попытка удалить 2 записей.\rУдалять? ");
    // All three rows are still there, the two marked ones included.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports").asInt64(), 3);
    // "Да": both go, their marks with them; the section stays.
    answer = [](const MessageRequest& r) { return r.caption == "Пакетное удаление записей" ? 1 : DefaultAnswer(r); };
    boxes.clear();
    // Returns the number of rows deleted; earlier, with nothing marked or the second question
    // refused, it was 0.
    EXPECT_EQ(f->DeleteMarked(), 2);
    EXPECT_EQ(boxes.back(), "Обработано: 2 Удалено: 2");
    EXPECT_EQ(f->MarkedList(), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports").asInt64(), 1);
    // The list has been read again: what remains is the section, which was not marked.
    EXPECT_EQ(f->qListReport.recordCount(), 1);
    f->free();
}

// The description of a form is a text file in the report folder, named after the template with
// .txt in place of its extension. The panel loads it when the row changes and offers to save an
// edit first.
TEST_F(PrintFormSettingTest, TheDescriptionPanelFollowsTheRowAndSavesAnEdit) {
    std::ofstream(dir / "schet.txt") << "Счет-фактура";
    std::ofstream(dir / ".txt");  // the sections' file, empty
    // A name that climbs out of the folder ends at the folder's own .txt, and an absolute one
    // gives no file at all, so the panel neither reads nor writes elsewhere.
    EXPECT_EQ(ReportDescriptionFile(dir.path().string(), "../x.frf"), (dir / ".txt").string());
    EXPECT_EQ(ReportDescriptionFile(dir.path().string(), "/etc/x.frf"), "");
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // The row is chosen before the panel is switched on, so the first description is loaded by the
    // switch itself and not by a move.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(42)));
    f->SetShowDescription(true);
    EXPECT_TRUE(f->miShowDescription->checked());
    EXPECT_EQ(f->memDescription->height(), 100);
    // Акт: none; Счет: its file; Документы: the empty file shows the placeholder.
    EXPECT_EQ(f->memDescription->text(), "");
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    EXPECT_EQ(f->memDescription->text(), "Счет-фактура");
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(40)));
    EXPECT_EQ(f->memDescription->text(), "Описания отчета нет");
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(42)));
    EXPECT_EQ(f->memDescription->text(), "Описания отчета нет");  // the placeholder stays
    // Several moves between rows went by without a question: loaded text and the placeholder do
    // not count as edits.
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // An edit is saved to the file shown when the row moves on and "Да".
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    f->memDescription->setText("Счет на оплату");
    // Text set by code is marked as changed explicitly, as typing would do; the modified flag is
    // what triggers the question.
    f->memDescription->setModified(true);
    YesByDefault = true;
    // Leaving row 41 is what saves, so the text must go to schet.txt, the file that was shown, and
    // not to the one of row 42.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(42)));
    YesByDefault = false;
    EXPECT_EQ(boxes, std::vector<std::string>{"Сохранить изменения?"});
    std::ifstream in(dir / "schet.txt");
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds exactly the text of the memo, with no line end added.
    EXPECT_EQ(saved, "Счет на оплату");
    f->SetShowDescription(false);
    EXPECT_EQ(f->memDescription->height(), 0);
    f->free();
}

// The picker's two buttons: the file the cursor is on in the designer (with
// the right to design) and its report in the preview.
TEST_F(PrintFormSettingTest, ThePickerOpensTheCurrentFileInTheDesignerAndItsPreview) {
    // A template written by the report engine itself, because the fixture's files hold just a
    // letter and are no real templates.
    qx::report::TfrReport tpl;
    tpl.AddPage();
    tpl.SaveToFile((dir / "b.frf").string());
    auto* picker = app().createForm<TfrmReportsSelect>("frmReportsSelect");
    picker->SetFolder(dir.path().string());
    // Sorted by name the files are akt.FR3, b.frf and the Cyrillic one, so index 1 is b.frf.
    picker->lstFiles->setItemIndex(1);
    ASSERT_EQ(picker->CurrentFile(), (dir / "b.frf").string());
    EXPECT_EQ(picker->btnDesign->caption(), "Открыть в дизайнере");
    EXPECT_EQ(picker->btnPreview->caption(), "Просмотр  в дизайнере");
    bool previewed = false, designed = false;
    app().responder().whenShown("TfrPreviewForm").action([&](Form& f) {
        previewed = true;
        // Closes the preview at once. Without a result the click below would keep waiting in the
        // modal window.
        f.setModalResult(mr::Cancel);
    });
    // The preview needs no user: it opens before one is set in the shop.
    picker->btnPreview->click();
    EXPECT_TRUE(previewed) << ::testing::PrintToString(boxes);
    // Without the right to design nothing opens.
    picker->btnDesign->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.Rights.SetText("3=,380,");
    // From here the shop has a user whose rights allow the designer. The pointer is to a local, so
    // it is cleared again before the test ends.
    shop.User = &user;
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        // Compares the caption, so designed also stays false when the designer opens with another
        // file. The caption has the file's name without its folder.
        designed = f.caption() == "Дизайнер отчетов - b.frf";
        f.setModalResult(mr::Cancel);
    });
    picker->btnDesign->click();
    shop.User = nullptr;
    EXPECT_TRUE(designed);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    picker->free();
}

TEST_F(PrintFormSettingTest, ThePickerSortsChoosesSeveralAndDescribesFiles) {
    // Longer than the one-letter files of SetUp, so that the order by size differs from the order
    // by name.
    std::ofstream(dir / "b.frf") << "a longer template";
    std::ofstream(dir / "akt.txt") << "Акт выполненных работ";
    auto* picker = app().createForm<TfrmReportsSelect>("frmReportsSelect");
    // The picker is created directly here, so both its own flag and the list's are set by hand.
    picker->MultiSelect = true;
    picker->lstFiles->setMultiSelect(true);
    picker->SetFolder(dir.path().string());
    auto names = [&] { return picker->lstFiles->items(); };
    EXPECT_EQ(names(), (std::vector<std::string>{"akt.FR3", "b.frf", "Товарная_накладная.frf"}));
    picker->SortBy(TfrmReportsSelect::BySize);
    // The two other files are equally long and their order among themselves is open, hence a check
    // of the last item alone, and of the first after reversing.
    EXPECT_EQ(names().back(), "b.frf");
    picker->SortBy(TfrmReportsSelect::BySize);  // again: reversed
    EXPECT_EQ(names().front(), "b.frf");
    // Back to the order by name, on which the indexes below rely: 0 is akt.FR3, 1 is b.frf, 2 is
    // the Cyrillic name.
    picker->SortBy(TfrmReportsSelect::ByName);
    // Three chosen, one of them taken back: the other two.
    for (int i = 0; i < 3; ++i) picker->lstFiles->setSelected(i, true);
    picker->lstFiles->setSelected(1, false);
    ASSERT_TRUE(picker->TakeChoice());
    // TakeChoice puts the selected names into Files in the order of the list and without the
    // folder.
    EXPECT_EQ(picker->Files, (std::vector<std::string>{"akt.FR3", "Товарная_накладная.frf"}));
    // The description of the file clicked; nothing asked while not edited.
    picker->SetShowDescription(true);
    EXPECT_EQ(picker->btnShowDescription->hint(), "Скрыть описание");
    picker->lstFiles->setItemIndex(0);
    // Setting the index moves the cursor only; FileClicked does what a click does, here loading
    // the description.
    picker->FileClicked();
    EXPECT_EQ(picker->memDescription->text(), "Акт выполненных работ");
    picker->lstFiles->setItemIndex(1);
    picker->FileClicked();
    // b.frf has no text file beside it, so the memo is emptied instead of keeping the previous
    // description.
    EXPECT_EQ(picker->memDescription->text(), "");
    picker->lstFiles->setItemIndex(2);
    picker->FileClicked();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // Typed and saved on the next click after "Да".
    picker->memDescription->setText("Накладная ТОРГ-12");
    YesByDefault = true;
    // The cursor is already on akt.FR3 when the save happens, yet the text belongs to the file
    // shown before, at index 2. The picker has to remember that file.
    picker->lstFiles->setItemIndex(0);
    picker->FileClicked();
    YesByDefault = false;
    EXPECT_EQ(boxes, std::vector<std::string>{"Сохранить изменения?"});
    std::ifstream in(dir / "Товарная_накладная.txt");
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "Накладная ТОРГ-12");
    picker->free();
}

TEST_F(PrintFormSettingTest, CopyingTemplatesStaysInsideTheTargetFolder) {
    qx::test::TempDir other;
    std::ofstream(dir / "schet.frf") << "invoice";
    // Lies just where "../old.frf" would lead from the target folder used below, one level above
    // it.
    std::ofstream(other / "old.frf") << "old";
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    auto* copy = f->make<TfrmCopyReports>("frmCopyReports");
    // The same folder in another letter case stops the run.
    copy->edtSource->setText(dir.path().string());
    // The comparison ignores letter case and a slash at the end, so this counts as the source
    // folder itself.
    copy->edtTarget->setText(UpperCaseRus(dir.path().string()) + "/");
    copy->CopyFiles({"schet.frf"});
    EXPECT_EQ(boxes, std::vector<std::string>{"Каталог источника и каталог назначения длжны быть различны."});
    // The run stopped before the first file: not even an error line was written.
    EXPECT_EQ(copy->memLog->lineCount(), 0);
    // Into a new folder (made one level deep); a missing file and one that
    // would leave the folder get their error line, the run goes on.
    boxes.clear();
    const std::filesystem::path target = other / "new";
    copy->edtTarget->setText(target.string());
    copy->Start();  // the list: akt.frf (missing), schet.frf
    EXPECT_TRUE(std::filesystem::exists(target / "schet.frf"));
    // A name that climbs out of the folder is reported like a file that is not found, and the next
    // file is still copied.
    copy->CopyFiles({"../old.frf", "schet.frf"});
    // The bar counts the files of this run, the failed one included, and starts again for each
    // run: 2 and not 4.
    EXPECT_EQ(copy->pbCopy->position(), 2);
    const std::vector<std::string> log = copy->memLog->lines();
    const std::string src = dir.path().string() + "/";
    // The log is not cleared between runs: two lines from Start and two from the second call.
    EXPECT_EQ(log, (std::vector<std::string>{src + "akt.frf      Ошибка копирования: файл не найден",
                                             src + "schet.frf      Ok",
                                             src + "../old.frf      Ошибка копирования: файл не найден",
                                             src + "schet.frf      Ok"}));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // A target below a missing folder cannot be made; an empty one is refused.
    copy->edtTarget->setText((other / "a" / "b").string());
    // Making a/b would need two levels, and only the last level is created, so the run ends with a
    // box.
    copy->CopyFiles({"schet.frf"});
    copy->edtTarget->setText("");
    copy->CopyFiles({"schet.frf"});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка создания каталога: " + (other / "a" / "b").string() + "/",
                                               "Ошибка создания каталога: "}));
    f->free();
}

// The window shows who may use the current form. A right is an id inside a comma list in the
// user's row, so ticking and clearing means rewriting that list without disturbing its other ids.
TEST_F(PrintFormSettingTest, TheUsersWindowTicksAndSavesTheUsersOfARow) {
    EXPECT_EQ(ReportRightWith(",3,7,", 7, false), ",3,");
    // Taking a right away removes each occurrence of it and may leave empty items behind.
    EXPECT_EQ(ReportRightWith(",7,,7,", 7, false), ",,");
    EXPECT_EQ(ReportRightWith("", 7, true), ",7,");
    // 17 is not mistaken for 7. The new id is appended with commas of its own, which is why two
    // meet in the middle.
    EXPECT_EQ(ReportRightWith(",17,", 7, true), ",17,,7,");
    // The rows cover the filter. NULL and 0 both count as an open user and as no group, so ids 1,
    // 2 and 3 are listed; 4 has status -1 and 5 belongs to group 3.
    for (const char* sql :
         {"DELETE FROM Users",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup) VALUES (1, 'ADMIN', 'Администратор', 0, 0)",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (2, 'IV', 'Иванов', 0, NULL, NULL)",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (3, 'PE', 'Петров', NULL, 0, ',3,41,')",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (4, 'CL', 'Закрытый', -1, 0, ',41,')",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (5, 'GR', 'Член группы', 0, 3, ',41,')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // The logged-in user is in the group of Петров: its rights follow his row.
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 5;
    user.IdUserGroup = 3;
    // The rights held in memory match those stored for the group's row 3. Saving has to change
    // both.
    user.ReportRights.SetText(",3,41,");
    user.Rights.SetText("3=,379,");
    shop.User = &user;
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    ASSERT_TRUE(f->miShowUsers->enabled());
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    ASSERT_TRUE(f->btnShowUsers->enabled());
    f->btnShowUsers->click();
    EXPECT_EQ(f->btnShowUsers->hint(), "Скрыть права пользователей");
    // The window exists once the button has been clicked and is reached through the form.
    TfrmUsersRight* users = f->UsersWindow();
    ASSERT_TRUE(users);
    EXPECT_TRUE(users->visible());
    EXPECT_EQ(users->ShownId(), 41);
    // Only users not closed and not in a group; Петров ticked.
    ASSERT_EQ(users->tvUsers->ItemCount(), 3);
    std::vector<std::string> ticked;
    // The keys of the items are the user ids as text, so the check does not depend on the order of
    // the names.
    for (int i = 0; i < users->tvUsers->ItemCount(); ++i)
        if (users->tvUsers->IsItemChecked(i)) ticked.push_back(users->tvUsers->ItemKey(i));
    EXPECT_EQ(ticked, std::vector<std::string>{"3"});
    // Иванов ticked, Петров not: saved, and the logged-in rights follow.
    for (int i = 0; i < users->tvUsers->ItemCount(); ++i)
        users->tvUsers->SetItemChecked(i, users->tvUsers->ItemKey(i) == "2");
    // Save gives the number of users changed. 2 gained the right and 3 lost it, while user 1 was
    // unticked before and after.
    EXPECT_EQ(users->Save(), 2);
    // This user's list was NULL, and the first right turned it into a complete list with both
    // commas.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE Id = 2").asString(), ",41,");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE Id = 3").asString(), ",3,");
    // Row 3 is the group of the logged-in user, so losing the right there takes it from the rights
    // in memory too.
    EXPECT_FALSE(ReportRightHas(user.ReportRights.Text(), 41));
    // The ticks now agree with the table, so a second save has nothing to write.
    EXPECT_EQ(users->Save(), 0);
    // The list follows the row; closing the users window turns the toggle off.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(42)));
    EXPECT_EQ(users->ShownId(), 42);
    users->close();
    // The state of the toggle lives in the form, so closing the window by itself has to reach the
    // menu item and the button's hint as well.
    EXPECT_FALSE(f->ShowUsers());
    EXPECT_FALSE(f->miShowUsers->checked());
    EXPECT_EQ(f->btnShowUsers->hint(), "Показать права пользователей");
    f->free();
    // Cleared after the form is freed and before user goes out of scope.
    shop.User = nullptr;
}

// Save has to apply the change of one right to the list as it is now in the table, not to the one
// read when the window was opened.
TEST_F(PrintFormSettingTest, TheUsersWindowSavesOnTopOfARightChangedElsewhereMeanwhile) {
    for (const char* sql :
         {"DELETE FROM Users",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (3, 'PE', 'Петров', 0, 0, ',3,41,')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    TUser admin;
    admin.DataBaseName = MainConnectionName;
    admin.UserId = 1;
    admin.Rights.SetText("3=,379,");
    shop.User = &admin;
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    f->btnShowUsers->click();
    TfrmUsersRight* users = f->UsersWindow();
    ASSERT_TRUE(users);
    ASSERT_EQ(users->tvUsers->ItemCount(), 1);
    // The window still believes the list is ",3,41,"; clearing the tick asks for 41 to go.
    users->tvUsers->SetItemChecked(0, false);
    // Report 3 is taken from him on another workstation while the window saves.
    qx::db::Attachment other = db->attachAnother();
    // Save calls this before it reads a user's row, which puts the other workstation's change
    // between the filling of the window and the write.
    users->BeforeUserRead = [&](int) {
        ASSERT_TRUE(qx::test::CommittedElsewhere(other, {"UPDATE Users SET UserReportRight = ',41,' WHERE Id = 3"}));
    };
    EXPECT_EQ(users->Save(), 1);
    // From ',41,' the id 41 is taken and a single comma is left. Working from the old list would
    // give ",3," and hand report 3 back to the user.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE Id = 3").asString(), ",");
    // The hook refers to a local connection, so it is taken out before that connection ends.
    users->BeforeUserRead = nullptr;
    f->free();
    shop.User = nullptr;
}

// A print form added by a user is his (his group's) and the administrator's
// at once, from the card and from the report folder: the user may run and
// design it without a grant by hand, and the others are not given it.
TEST_F(PrintFormSettingTest, AFormAddedByAUserIsHisAndTheAdministratorsAtOnce) {
    // Three users to tell apart: 1 is the administrator with an earlier right, 2 adds the forms
    // and starts with no list at all, 3 is an outsider.
    for (const char* sql :
         {"DELETE FROM Users",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (1, 'ADMIN', 'Администратор', 0, 0, ',40,')",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (2, 'IV', 'Иванов', 0, 0, NULL)",
          "INSERT INTO Users (Id, UserCode, UserName, Status, IdUserGroup, UserReportRight) "
          "VALUES (3, 'PE', 'Петров', 0, 0, ',41,')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 2;
    shop.User = &user;
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // Selects section 40, so the form from the card lands there, like the one from the folder
    // below.
    f->TreeReports->setSelected(f->TreeReports->root(1)->child(1));
    app().responder().whenShown("frmPrintFormEdit").action([](Form& w) {
        auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
        card.edtName->setText("Акт сверки");
        card.edtFileName->setText("akt_sverki.frf");
        card.cmbType->selectByUser(1);
        card.BtnOk->click();
    });
    ASSERT_TRUE(f->InsertNew());
    const int fromCard = f->CurrentId();
    ASSERT_GT(fromCard, 0);
    // The file is given with its full path. The call returns the ids of the rows added, one here.
    const std::vector<int> fromFolder = f->AddReportFiles({(dir / "akt.FR3").string()}, 40);
    ASSERT_EQ(fromFolder.size(), 1u);
    // Reads the rights from the table and not from the user object, so both places are checked in
    // the loop.
    auto rights = [](int id) { return SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE Id = :Id",
                                                     {{"Id", qx::db::Value(id)}}).asString(); };
    for (int id : {fromCard, fromFolder[0]}) {
        EXPECT_TRUE(ReportRightHas(rights(2), id)) << id;
        EXPECT_TRUE(ReportRightHas(rights(1), id)) << id;
        EXPECT_FALSE(ReportRightHas(rights(3), id)) << id;
        // The logged-in user passes the check at once, without logging in again: his rights in
        // memory were extended too.
        EXPECT_TRUE(CheckReportRight(&user, id, true)) << id;
    }
    // The earlier right of the administrator is still there, so the new ids were added to the list
    // and did not replace it.
    EXPECT_TRUE(ReportRightHas(rights(1), 40));
    EXPECT_EQ(boxes, std::vector<std::string>{});
    f->free();
    shop.User = nullptr;
}

// Two parts: making the built-in sections, and finding the screens and movement kinds that use a
// form, by its own id and by the ids of the sections above it.
TEST_F(PrintFormSettingTest, SystemSectionsAreMadeOnceAndUsesAreFoundUpTheChain) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM UserReportList"));
    // The section of a user report takes its id from IdTreeTask, so this row leads to section 900.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO UserReportList (Id, Name, IdTreeTask) VALUES (1, 'Отчет пользователя', 900)"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE ListReports SET Name = 'Мои документы' WHERE Id = 40"));
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // 34 fixed sections and the user report's; 40 and 41 are taken, 40 keeps its name.
    EXPECT_EQ(f->CreateSystemSections(), 33);
    EXPECT_EQ(boxes.front(), "Сформировать системные разделы печатных форм?");
    // 34 + 1 - 2 = 33 were added by the first run. Now each id is taken, so the second run adds
    // none.
    EXPECT_EQ(f->CreateSystemSections(), 0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = 40").asString(), "Мои документы");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = 900").asString(),
              "Отчет пользователя");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id BETWEEN 54 AND 58").asInt64(), 0);

    // The id lists are written in several ways: with spaces around an id, without a closing comma,
    // and in either of two columns. Two kinds share the name "Расход".
    for (const char* sql : {"DELETE FROM Moves",
                            "INSERT INTO Moves (Id, Name, PrintForms) VALUES (901, 'Приход', '15,25,')",
                            "INSERT INTO Moves (Id, Name, PrintForms) VALUES (902, 'Расход', ' 3, 40 ,')",
                            "INSERT INTO Moves (Id, Name, PrintForms) VALUES (903, 'Расход', '40')",
                            "INSERT INTO Moves (Id, Name, PrintFormsInDoc) VALUES (904, 'Возврат', ',41,')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // Счет (41) in the section 40: both ids are system sections, the
    // entry's own screen comes first.
    EXPECT_EQ(TfrmPrintFormSetting::WhereFormUses(41),
              (std::vector<std::string>{"Настройка полей аналитических справочников",
                                        "Отчеты в открытом документе по виду движения: <Возврат>",
                                        "Распределение ТМЦ по заказам",
                                        "Отчеты в реестре документов по виду движения: <Расход>"}));
    // 5 is inside "15,25," but not one of its ids: bound nowhere.
    EXPECT_TRUE(TfrmPrintFormSetting::WhereFormUses(5).empty());
    // Form 42 has no section above it, so the answer rests on its own id alone.
    EXPECT_EQ(TfrmPrintFormSetting::WhereFormUses(42),
              std::vector<std::string>{"Настройка полей справочников пользователя"});
    // A loop of sections ends.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name) VALUES (70, 71, 'А')"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name) VALUES (71, 70, 'Б')"));
    // 70 and 71 are each other's parent. The climb ends when it meets a row again, and neither id
    // is used anywhere.
    EXPECT_TRUE(TfrmPrintFormSetting::WhereFormUses(70).empty());
    // The popup item shows the lines of the current row.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(42)));
    app().responder().whenShown("TfrmInfoMemo").action([](Form& w) {
        EXPECT_EQ(w.caption(), "Использование печатной формы в программе");
        EXPECT_EQ(dynamic_cast<TfrmInfoMemo&>(w).Memo->lines(),
                  std::vector<std::string>{"Настройка полей справочников пользователя"});
        w.setModalResult(mr::Ok);
    });
    f->miWhereUsed->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    f->free();
}

// Opens the card on a dialog form and on a plug-in and saves it untouched: what the card takes
// apart when it is filled it must put together again in the same form.
TEST_F(PrintFormSettingTest, DialogFormsAndPlugInsKeepTheirNamesThroughTheCard) {
    for (const char* sql :
         {"DELETE FROM UserReportList",
          "INSERT INTO UserReportList (Id, Name, IdTreeTask) VALUES (12, 'Выбор периода', 0)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport) "
          "VALUES (60, 40, 'Диалог', 'Диалоговая форма (Id=12).frf', 4)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport) VALUES (61, 40, 'Модуль', 'Export.Run', 6)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    for (int id : {60, 61}) {
        ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(id)));
        app().responder().whenShown("frmPrintFormEdit").action([id](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            if (id == 60) {
                EXPECT_EQ(card.Kind(), TReportKind::DialogForm);
                // The 12 comes from "(Id=12)" in the file name and picks the row of
                // UserReportList.
                EXPECT_EQ(card.ChosenId, 12);
                EXPECT_EQ(card.pcUserReportList->IdValue(), 12);
                // For a dialog form the choice from that list takes the place of the file name
                // field.
                EXPECT_TRUE(card.pcUserReportList->visible());
                EXPECT_FALSE(card.edtFileName->visible());
            } else {
                EXPECT_EQ(card.Kind(), TReportKind::PlugIn);
                EXPECT_EQ(card.lblFileName->caption(), "Имя Класса");
                EXPECT_EQ(card.cmbReportType->itemIndex(), 6);
            }
            // OK without a change, so a difference in the table afterwards would come from the
            // card itself.
            card.BtnOk->click();
        });
        ASSERT_TRUE(f->EditCurrent());
    }
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT FileName, TypeReport FROM ListReports WHERE Id IN (60, 61) ORDER BY Id");
    ASSERT_EQ(rows.Rows.size(), 2u);
    // The name is put together again with a single ".frf", not with a second one after the first.
    EXPECT_EQ(rows.Rows[0][0].asString(), "Диалоговая форма (Id=12).frf");
    EXPECT_EQ(rows.Rows[0][1].asInt64(), 4);
    // A class name gets no extension, although it goes through the same saving.
    EXPECT_EQ(rows.Rows[1][0].asString(), "Export.Run");
    EXPECT_EQ(rows.Rows[1][1].asInt64(), 6);
    f->free();
}

// The tree and the list steer each other: a node chosen in the tree filters the list, and a move
// in the list selects the node. The second must not set off the first, or the list would be read
// again under the cursor.
TEST_F(PrintFormSettingTest, TheTreeFollowsTheRowOfTheList) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (43, 40, 'Акт сверки', 'a.frf')"));
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    f->show();
    TreeNode* docs = f->TreeReports->root(1)->child(1);
    f->TreeReports->setSelected(docs);
    ASSERT_EQ(f->qListReport.recordCount(), 2);
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    ASSERT_TRUE(f->TreeReports->selected());
    // The selection went from the section to its entry because the cursor of the list moved.
    EXPECT_EQ(f->TreeReports->selected()->text(), "Счет");
    // From the entry to its sibling; the list stays as it is.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(43)));
    EXPECT_EQ(f->TreeReports->selected()->text(), "Акт сверки");
    // Still both rows of the section: selecting the sibling in the tree did not filter the list
    // afresh.
    EXPECT_EQ(f->qListReport.recordCount(), 2);
    EXPECT_EQ(f->CurrentId(), 43);
    // Every row listed: the tree stays where it is.
    f->TreeReports->setSelected(f->TreeReports->root(0));
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    // With the root for all rows selected, following the cursor into a section would cut the list
    // down to that section.
    EXPECT_EQ(f->TreeReports->selected(), f->TreeReports->root(0));
    f->close();
}

// A new id of an entry reaches every list that names it, together with
// the rows below it, or nothing changes at all.
TEST_F(PrintFormSettingTest, ANewIdOfAnEntryReachesEveryListThatNamesIt) {
    // The lists are written in different styles, and some hold 140 or 41 beside or instead of 40,
    // so a replacement that goes by text and not by items would show.
    for (const char* sql :
         {"INSERT INTO Moves (Id, PrintForms, PrintFormsInDoc) VALUES (9001, '40,140,', ' 40')",
          "INSERT INTO Type_oper (Id, PrintForms, OperReportForms, SprReportForms) VALUES (9001, '7,40', '40,', NULL)",
          "INSERT INTO DefineSpr (Id, AnalitReportForms, AnalitReportForms1) VALUES (9001, '41', '40')",
          "INSERT INTO Users (Id, UserReportRight) VALUES (9001, ',3,40,')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    TUser user;
    user.ReportRights.SetText(",3,40,41,");
    shop.User = &user;
    // Each table gives the one row 9001, so the join has one row. The NULL list is left out,
    // because joining a NULL with || makes the whole text NULL.
    const char* listsSql =
        "SELECT m.PrintForms || '|' || m.PrintFormsInDoc || '|' || t.PrintForms || '|' || t.OperReportForms || '|' || "
        "d.AnalitReportForms || '|' || d.AnalitReportForms1 FROM Moves m, Type_oper t, DefineSpr d "
        "WHERE m.Id = 9001 AND t.Id = 9001 AND d.Id = 9001";
    auto lists = [&] {
        return SelectOneValue(MainConnectionName, listsSql).asString() + "|" +
               SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE Id = 9001").asString();
    };
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // The same edit is made twice, first against the refusing trigger and then without it. It
    // returns what EditCurrent returned.
    auto changeSectionId = [&] {
        EXPECT_TRUE(f->qListReport.locate("Id", qx::db::Value(40)));
        app().responder().whenShown("frmPrintFormEdit").action([](Form& w) {
            auto& card = dynamic_cast<TfrmPrintFormEdit&>(w);
            card.edtId->setText("140");
            card.BtnOk->click();
        });
        return f->EditCurrent();
    };
    // The third list refuses the write: the id, the row below and every
    // list stay as they were.
    for (const char* sql : {"CREATE EXCEPTION QX_REFUSED 'отказ'",
                            "CREATE TRIGGER QX_REFUSED FOR DefineSpr BEFORE UPDATE AS BEGIN EXCEPTION QX_REFUSED; END"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // The state to come back to, taken before the edit that must fail.
    const std::string before = lists();
    EXPECT_FALSE(changeSectionId());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Ошибка при записи данных"), std::string::npos) << boxes.back();
    // The tables written before the refused one are unchanged as well, so the writes share one
    // transaction that is rolled back.
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id = 40").asInt64(), 1);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 41").asInt64(), 40);
    // The rights in memory may change only after the tables have been written. The line end is
    // added by Text().
    EXPECT_EQ(user.ReportRights.Text(), ",3,40,41,\r\n");
    EXPECT_TRUE(f->TreeReports->findByData(::Variant(int64_t(40))));
    // The trigger goes first, since it uses the exception and the database does not drop an object
    // that is still in use.
    for (const char* sql : {"DROP TRIGGER QX_REFUSED", "DROP EXCEPTION QX_REFUSED"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;

    // Written: 140 wherever 40 stood as an item of its own (140 and 41 are
    // other entries), the logged-in user's rights too.
    ASSERT_TRUE(changeSectionId()) << ::testing::PrintToString(boxes);
    // Item by item: '40,140,' becomes '140,140,' without merging the equal ids, ' 40' keeps its
    // space, '7,40' becomes '7,140', and '41' is left alone.
    EXPECT_EQ(lists(), "140,140,| 140|7,140|140,|41|140|,3,140,");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 41").asInt64(), 140);
    EXPECT_EQ(user.ReportRights.Text(), ",3,140,41,\r\n");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    shop.User = nullptr;
    f->free();
}

// An item ends at a comma, semicolon, space or line end. A letter or a minus sign in front belongs
// to the item, so "A15" and "-15" stay as they are, like 115 and 151. The separators themselves
// are kept.
TEST_F(PrintFormSettingTest, ReplacingAnIdTakesOnlyWholeItems) {
    struct Case {
        const char* list;
        const char* expected;
    };
    for (const Case& c : {Case{"15,115,151,15", "1015,115,151,1015"}, Case{",15,", ",1015,"},
                          Case{"15;A15 -15 15\r\n", "1015;A15 -15 1015\r\n"}, Case{"", ""}, Case{"7", "7"}})
        EXPECT_EQ(ReplaceIdInList(c.list, 15, 1015), c.expected) << c.list;
}

// The check marks missing report files only: a dialog form, a script or a
// plug-in has no file, and a mark would hand it to the group delete.
TEST_F(PrintFormSettingTest, TheFileCheckMarksOnlyReportFilesThatAreMissing) {
    // Rows 43 to 45 are the kinds without a file, 46 names a template that is in the folder, and
    // 47 one that is not.
    for (const char* sql :
         {"INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (43, 40, 'Диалог', "
          "'Диалоговая форма (Id=12).frf', 4, 0)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (44, 40, 'Скрипт', "
          "'Скрипт (Id=3)', 5, 0)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (45, 40, 'Модуль', "
          "'TPlugInReport', 6, 0)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (46, 40, 'Накладная', "
          "'Товарная_накладная.frf', 0, 0)",
          "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (47, 40, 'Новая', "
          "'new.fr3', 10, 0)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // The cursor is put on a row that will not be marked, to see that the check brings it back
    // there.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(43)));
    f->miCheckFiles->click();
    // 41, 42 and 47 name files the folder lacks. Section 40 has no file name, so it is not marked
    // either.
    EXPECT_EQ(f->MarkedList(), "41,42,47,");
    EXPECT_EQ(f->CurrentId(), 43);
    f->free();
}

// A section goes only when no row names it as parent, both for the single delete and for the group
// delete.
TEST_F(PrintFormSettingTest, ASectionWithRowsIsNotDeleted) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(40)));
    // With "Да" as the default, a question would be accepted. So the section stays because of the
    // check, and the one box is its notice.
    YesByDefault = true;
    f->miDelete->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Раздел не пуст"});
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id = 40").asInt64(), 1);
    // Marked for the group delete, the section with its row unmarked stays.
    f->MarkList("40,42,");
    answer = [](const MessageRequest& r) { return r.caption == "Пакетное удаление записей" ? 1 : DefaultAnswer(r); };
    boxes.clear();
    // Both marked rows are processed, but 40 still holds the unmarked 41 and is skipped; 42 alone
    // is deleted.
    EXPECT_EQ(f->DeleteMarked(), 1);
    EXPECT_EQ(boxes.back(), "Обработано: 2 Удалено: 1");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id IN (40, 42)").asInt64(), 1);
    // Its row gone, it goes too.
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(41)));
    // The order matters: the entry first, then the section, which is empty only after that.
    f->miDelete->click();
    ASSERT_TRUE(f->qListReport.locate("Id", qx::db::Value(40)));
    f->miDelete->click();
    YesByDefault = false;
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Id IN (40, 41)").asInt64(), 0);
    EXPECT_FALSE(f->TreeReports->findByData(::Variant(int64_t(40))));
    f->free();
}

// The node's place in the tree and the Parent column have to agree even when the write fails, so
// the move in the tree is taken back.
TEST_F(PrintFormSettingTest, ADragTheTableRefusesPutsTheNodeBack) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    TreeNode* sections = f->TreeReports->root(1);
    TreeNode* akt = sections->child(0);
    TreeNode* docs = sections->child(1);
    // The trigger refuses each update of ListReports, which stands for a failing write during the
    // drag.
    for (const char* sql :
         {"CREATE EXCEPTION QX_REFUSED 'отказ'",
          "CREATE TRIGGER QX_REFUSED FOR ListReports BEFORE UPDATE AS BEGIN EXCEPTION QX_REFUSED; END"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    EXPECT_FALSE(f->MoveNode(akt, docs, NodeAttach::AddChild));
    // Removed before the checks, trigger first because it depends on the exception.
    for (const char* sql : {"DROP TRIGGER QX_REFUSED", "DROP EXCEPTION QX_REFUSED"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    EXPECT_EQ(akt->parent(), sections);
    // The node is back at its old position among its siblings, not merely under its old parent.
    EXPECT_EQ(akt->index(), 0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM ListReports WHERE Id = 42").asInt64(), 0);
    // The failed write is told once, with the error in the text.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Ошибка при записи данных"), std::string::npos) << boxes[0];
    f->free();
}

} // namespace
