#include "documents/ReestrCommands.h"
#include "documents/ResortReestr.h"

#include "DocumentsFixture.h"
#include "documents/ResortDocForm.h"
#include "platform/ui/Application.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csAskSectionPanel.h"

#include <algorithm>

namespace {

using qx::ui::app;

class ResortReestrTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (1, 'SKL', 'Склад', 1, 1, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (100, '1', 'Яблоки', 0, 'кг')",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (101, '2', 'Груши', 0, 'кг')",
            "INSERT INTO ResortHeader (Id, NDoc, DateDoc, Status, IdSection, IdTypeSection, IdDocIn, IdDocOut) "
            "VALUES (1001, '000001', '05.03.2024', 1, 10, 1, 0, 0)",
            "INSERT INTO ResortHeader (Id, NDoc, DateDoc, Status, IdSection, IdTypeSection, IdDocIn, IdDocOut) "
            "VALUES (1002, '000002', '06.03.2024', 0, 10, 1, 0, 0)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
    }
    void TearDown() override {
        // A register frees its document form with it: look again after each.
        for (bool found = true; found;) {
            found = false;
            for (qx::ui::Form* f : app().forms())
                if (dynamic_cast<TfrmResortReestr*>(f)) {
                    f->free();
                    found = true;
                    break;
                }
        }
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    TfrmResortReestr* open(std::vector<int> rights) {
        auto* w = app().createForm<TfrmResortReestr>("FRMRESORTREESTR");
        w->Shop = shop.get();
        w->Rights = [rights](int, int r) { return std::find(rights.begin(), rights.end(), r) != rights.end(); };
        w->Prepare();
        return w;
    }
};

TEST_F(ResortReestrTest, RightsShapeTheRegister) {
    TfrmResortReestr* w = open({1, 5});
    EXPECT_EQ(w->caption(), "Акты на пересортицу");
    EXPECT_FALSE(w->nav->Buttons(nbInsert1)->visible());
    EXPECT_TRUE(w->nav->Buttons(nbEdit1)->visible());
    EXPECT_FALSE(w->nav->Buttons(nbDelete1)->visible());
    EXPECT_FALSE(w->itemChangeStatus->enabled());
    EXPECT_TRUE(w->itemStatus2->enabled());
    EXPECT_EQ(w->QueryResort.recordCount(), 2);
    EXPECT_EQ(ResortReestrSql(3).find("where IdTypeSection = :IdTypeSection") != std::string::npos, true);
    EXPECT_EQ(ResortReestrSql(0).find("where"), std::string::npos);

    // Editing a posted document is refused with the message.
    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(1001), {}));
    w->navBtnEdit();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Редактировать можно только документ со статусом 'Черновик'");

    // Closing the posted one works, the draft gives its line.
    std::vector<std::string> shown;
    w->ShowErrors = [&](const std::vector<std::string>& lines, const std::string&) { shown = lines; };
    w->csInsertRecord1->MarkRecord(1001);
    w->csInsertRecord1->MarkRecord(1002);
    answer = 2;  // the marked documents
    w->itemStatus2Click();
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = 1001").asInt64(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Черновикам"), std::string::npos);
    EXPECT_TRUE(w->csInsertRecord1->IsMarked(1002));
    EXPECT_FALSE(w->csInsertRecord1->IsMarked(1001));
    exec("UPDATE ResortHeader SET Status = 1 WHERE Id = 1001");
}

TEST_F(ResortReestrTest, ImportFollowsTheSettingAndTheRightAndPreviewShowsReport31) {
    settings.ReadBool("ИМПОРТ", "ImportUseInReestr", false, "x");
    const struct {
        bool on;
        std::vector<int> rights;
        bool shown;
    } cases[] = {{false, {393}, false}, {true, {}, false}, {true, {393}, true}};
    for (const auto& k : cases) {
        settings.WriteValue("ИМПОРТ", "ImportUseInReestr", SettingBoolText(k.on), "");
        TfrmResortReestr* w = open(k.rights);
        EXPECT_EQ(w->itemTextImport->visible(), k.shown) << k.on;
        w->free();
    }
    TfrmResortReestr* w = open({393});
    std::vector<std::string> imports;
    auto before = ReestrLinks().ImportFiles;
    ReestrLinks().ImportFiles = [&](const std::string& name, bool interactive) {
        imports.push_back(name + (interactive ? "+" : "-"));
        return true;
    };
    w->itemTextImportClick();
    ReestrLinks().ImportFiles = before;
    EXPECT_EQ(imports, std::vector<std::string>{"+"});

    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(1002), {}));
    w->IdShop = 4;
    std::vector<std::string> previews;
    w->ReportPreview = [&](int id, const std::map<std::string, std::string>& vars) {
        previews.push_back(std::to_string(id) + " " + vars.at("IdDoc") + " " + vars.at("IdShop"));
    };
    w->nav->Buttons(nbPreview1)->click();
    EXPECT_EQ(previews, std::vector<std::string>{"31 1002 4"});
}

TEST_F(ResortReestrTest, TheFormSavesANewDocumentWithItsRows) {
    TfrmResortReestr* w = open({1, 2, 3});
    TfrmResortDoc* f = w->frmResortDoc;
    f->Shop = shop.get();
    f->Service = &w->Service();
    f->ViewMode = false;
    f->IdTypeSection = 1;
    f->Load(0, "000077");
    EXPECT_EQ(f->edtNdoc->text(), "000077");
    TResortLine in, out;
    in.IdLabel = 101;
    in.Kol = 2;
    out.IdLabel = 100;
    out.Kol = 2;
    f->AddRow(&in, &out);
    EXPECT_EQ(f->DocIn.recordCount(), 1);
    EXPECT_EQ(f->DocIn.fieldByName("FullName").asString(), "Груши");
    // No section: refused.
    EXPECT_FALSE(f->BtnOk1Click());
    EXPECT_EQ(boxes.back(), "Выберите секцию");
    f->pnlSection->SectionPanel->SetIdValue(10);
    ASSERT_TRUE(f->BtnOk1Click()) << (boxes.empty() ? "" : boxes.back());
    const int id = f->Header.Id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(value("SELECT NDoc FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asString(), "000077");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id AND IdLabelIn = 101 AND IdLabelOut = 100",
                    {{"Id", id}})
                  .asInt64(),
              1);
    // Loaded again, the row is back.
    f->Load(id, "");
    EXPECT_EQ(f->Rows.In.size(), 1u);
    EXPECT_EQ(f->Rows.Out.size(), 1u);
    exec("DELETE FROM ResortRow WHERE IdDoc = :Id", {{"Id", id}});
    exec("DELETE FROM ResortHeader WHERE Id = :Id", {{"Id", id}});
}

}  // namespace
