#include "reports/PrintFormSetting.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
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
        for (const char* sql :
             {"DELETE FROM ListReports",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (40, 0, 'Документы', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (41, 40, 'Счет', 'schet.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (42, 0, 'Акт', 'akt.frf', 0, -1)",
              // New rows get ids above the sections'.
              "SET GENERATOR LISTREPORTS TO 100"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        for (const char* file : {"Товарная_накладная.frf", "akt.FR3", "readme.txt"}) std::ofstream(dir / file) << "x";
        std::filesystem::create_directories(dir / "old.frf.d");
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        gen.DataBaseName = MainConnectionName;
        shop.GenId = &gen;
        MainShop = &shop;
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        TcsListIdGrid::PrintFormChooser = nullptr;
        app().reset();
    }

    qx::test::TempDir dir;
    TGenId gen;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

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
    EXPECT_EQ(f->qListReport.recordCount(), 1);
    EXPECT_EQ(f->CurrentId(), 41);
    EXPECT_EQ(f->ParentForNew(), 40);
    // The buttons are the chooser's only.
    EXPECT_FALSE(f->BtnOk1->visible());
    f->free();
}

TEST_F(PrintFormSettingTest, FilesChosenInThePickerBecomeRowsNamedAfterThem) {
    EXPECT_EQ(TfrmReportsSelect::ReportFilesOf(dir.path().string()),
              (std::vector<std::string>{"akt.FR3", "Товарная_накладная.frf"}));
    EXPECT_EQ(ReportNameOfFile("Товарная_накладная.frf"), "Товарная накладная");
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    // Under the section of the selected node.
    f->TreeReports->setSelected(f->TreeReports->root(1)->child(1));
    app().responder()
        .whenShown("frmReportsSelect")
        .action([this](Form& w) {
            auto& picker = dynamic_cast<TfrmReportsSelect&>(w);
            EXPECT_EQ(picker.Folder(), dir.path().string());
            EXPECT_EQ(w.activeControl(), picker.lstFiles);
        })
        .key(vk::Down)
        .key(vk::Return);
    for (MenuItem* item : f->pmGrid->items().items())
        if (item->caption() == "Добавить отчеты из каталога") item->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    const TSelectedRows added = SelectRows(
        MainConnectionName, "SELECT Id, Parent, Name, FileName, TypeReport FROM ListReports WHERE Id > 100 ORDER BY Id");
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
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports").asInt64(), 4);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // Under a section whose id is above the new row's the row would not be
    // seen in the rights tree: asked, "Нет" (the default) leaves it out.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (500, 0, 'Архив', '')"));
    EXPECT_TRUE(f->AddReportFiles({"akt.FR3"}, 500).empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Id записи меньше Id раздела. Запись будет невидима при назначении прав доступа"}));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ListReports WHERE Parent = 500").asInt64(), 0);
    f->free();
}

TEST_F(PrintFormSettingTest, AListGridOfPrintFormsChoosesByMarksInTheSetUpWindow) {
    TcsListIdGrid::PrintFormChooser = ChoosePrintForms;
    auto* host = app().createForm<Form>("frmHost");
    auto* grid = host->add<TcsListIdGrid>("grdPrintForms");
    grid->TableName = "ListReports";
    grid->FieldName = "Name";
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
            ASSERT_TRUE(f.qListReport.locate("Id", qx::db::Value(41)));
            w.setActiveControl(f.grdReports);
        })
        .key(vk::Space)
        .action([](Form& w) { EXPECT_EQ(dynamic_cast<TfrmPrintFormSetting&>(w).lblMarked->caption(), "Отмечено: 2"); })
        .key(vk::Return);
    grid->ChooseList();
    EXPECT_EQ(grid->GetListId(), ",41,42,");
    EXPECT_EQ(changes, 1);
    // Cancel keeps the list.
    app().responder().whenShown("frmPrintFormSetting").result(mr::Cancel);
    grid->ChooseList();
    EXPECT_EQ(grid->GetListId(), ",41,42,");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    host->free();
}

} // namespace
