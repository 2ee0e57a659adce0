/*
 * Drives the resort register and its document form as a user would, by clicks, key presses and
 * handler calls, and checks what ends up in the tables, the grids, the menus and the message
 * texts. A test opens a register with a list of rights, often takes the document form that the
 * register owns, loads a new or saved document into it and saves. The seeded rows are shared by
 * the whole suite, so a test that changes them or adds documents puts things back before it ends.
 * The boxes list holds the texts shown to the user, and answer is the reply given to the next
 * question, so it has to be set before the click that asks.
 */
#include "documents/ReestrCommands.h"
#include "documents/ResortReestr.h"
#include "platform/ui/HelpContext.h"

#include "DocumentsFixture.h"
#include "documents/ResortDocForm.h"
#include "platform/ui/Application.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopLabelByBatchPanelCode.h"

#include <algorithm>

namespace {

using qx::ui::app;

// The tests rely on a small fixed world: document 1001 is posted (status 1) and 1002 is a draft
// (status 0), both in section 10. Goods 100 and 101 have no category, while 102 belongs to
// category 1 and so has batches. Section 10 holds 50 of goods 100.
class ResortReestrTest : public DocumentsFixture {
protected:
    // Runs once for the suite, not before each test, so nothing here is renewed between tests. The
    // order of the statements matters: the Seria column has to be added before the LabelByBatch
    // row that fills it.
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
            // Batches of category 1 are named by the user field Seria.
            "ALTER TABLE LabelByBatch ADD Seria VARCHAR(20)",
            "INSERT INTO BatchList (Id, Name, FieldName) VALUES (7, 'Серии', 'Seria')",
            "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (1, 'Фрукты', 7)",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed, IdCategory) VALUES (102, '3', 'Айва', 0, 'кг', 1)",
            "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (20, 102, 'А-1')",
            "INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (1, 14, 'Пересортица по качеству')",
            // A second object of accounting over the same reference, of group 4.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status, IdShop) "
            "VALUES (2, 'SKB', 'Склад Б', 1, 1, 0, 4)",
            // What posting makes: the counterparts and the kinds of movement.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'PIN', 'Пересортица приход', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, 'POUT', 'Пересортица расход', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, Nomer) "
            "VALUES (1, 'Оприходование', '+', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, Nomer) VALUES (2, 'Списание', '-', 0, 1, 2)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
        };
        // The assertion leaves at the first statement that fails and prints its text, so a broken
        // seed is reported by its cause and not by the later statements that build on it.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The global pointer borrows the shop that the fixture holds. It is set after the base
        // SetUp and cleared again in TearDown.
        MainShop = shop.get();
    }
    // Frees the registers that tests left open, so a test need not do it itself. The outer loop
    // repeats until a full pass over the forms finds no register.
    void TearDown() override {
        // A register frees its document form with it: look again after each.
        for (bool found = true; found;) {
            found = false;
            for (qx::ui::Form* f : app().forms())
                if (dynamic_cast<TfrmResortReestr*>(f)) {
                    // Freeing a form changes the list being walked, so the inner loop is left at
                    // once and the search starts again from a fresh list.
                    f->free();
                    found = true;
                    break;
                }
        }
        // Cleared only after the registers are gone and before the base TearDown, so no form works
        // with a null MainShop and the pointer is not left set after the test.
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Collects one field over the whole set in its current order, so a test can compare both
    // content and sorting. It moves the cursor to the end and does not restore the earlier
    // position.
    static std::vector<std::string> column(qx::db::DataSet& t, const char* field) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next()) out.push_back(t.fieldByName(field).asString());
        return out;
    }
    static bool hasColumn(TqxDBGrid& g, const char* field) {
        return g.ColumnByField(field) != nullptr;
    }
    // Prepares the register's own document form for editing, with object filter 1 and group 4. It
    // loads nothing: the caller still has to call Load, and may change the filter or the group
    // before that. The form belongs to the register and must not be freed separately.
    TfrmResortDoc* form(TfrmResortReestr* w) {
        TfrmResortDoc* f = w->frmResortDoc;
        f->Shop = shop.get();
        f->Service = &w->Service();
        f->ViewMode = false;
        f->IdTypeSection = 1;
        f->IdShop = 4;
        return f;
    }
    // Opens a register whose user has exactly the listed rights; the first argument of the check
    // is ignored. The caller may free the register, otherwise TearDown does.
    TfrmResortReestr* open(std::vector<int> rights) {
        auto* w = app().createForm<TfrmResortReestr>("FRMRESORTREESTR");
        w->Shop = shop.get();
        // The list is captured by value because the register keeps asking for rights after this
        // function has returned. It is assigned before Prepare so that the check is already in
        // place when the register is set up.
        w->Rights = [rights](int, int r) { return std::find(rights.begin(), rights.end(), r) != rights.end(); };
        w->Prepare();
        return w;
    }
};

// With rights 1 and 5 the user can open a document and close it, but the insert and delete buttons
// are hidden and the status change is disabled.
TEST_F(ResortReestrTest, RightsShapeTheRegister) {
    TfrmResortReestr* w = open({1, 5});
    EXPECT_EQ(w->caption(), "Акты на пересортицу");
    EXPECT_EQ(qx::ui::helpContext(*w), 310);
    EXPECT_EQ(qx::ui::helpContext(*w->frmResortDoc), 310);
    EXPECT_FALSE(w->nav->Buttons(nbInsert1)->visible());
    EXPECT_TRUE(w->nav->Buttons(nbEdit1)->visible());
    EXPECT_FALSE(w->nav->Buttons(nbDelete1)->visible());
    EXPECT_FALSE(w->itemChangeStatus->enabled());
    EXPECT_TRUE(w->itemStatus2->enabled());
    EXPECT_EQ(w->QueryResort.recordCount(), 2);
    // A nonzero object adds the condition on IdTypeSection, while 0 means no filter and leaves the
    // query without any where clause.
    EXPECT_EQ(ResortReestrSql(3).find("where ResortHeader.IdTypeSection = :IdTypeSection") != std::string::npos, true);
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
    // Both documents are marked, but only 1001 can be closed: it goes from status 1 to 2 and loses
    // its mark. Draft 1002 yields the single error line and stays marked, so the user still sees
    // which documents were not processed.
    w->itemStatus2Click();
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = 1001").asInt64(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Черновикам"), std::string::npos);
    EXPECT_TRUE(w->csInsertRecord1->IsMarked(1002));
    EXPECT_FALSE(w->csInsertRecord1->IsMarked(1001));
    // Puts the seeded document back to posted for the other tests.
    exec("UPDATE ResortHeader SET Status = 1 WHERE Id = 1001");
}

TEST_F(ResortReestrTest, ImportFollowsTheSettingAndTheRightAndPreviewShowsReport31) {
    settings.ReadBool("ИМПОРТ", "ImportUseInReestr", false, "x");
    // The import item needs both the setting and right 393. The first two cases each lack one of
    // them, so neither is enough alone.
    const struct {
        bool on;
        std::vector<int> rights;
        bool shown;
    } cases[] = {{false, {393}, false}, {true, {}, false}, {true, {393}, true}};
    for (const auto& k : cases) {
        // The setting is written before the register is opened, and each case gets a register of
        // its own, so no state is carried over from the previous case.
        settings.WriteValue("ИМПОРТ", "ImportUseInReestr", SettingBoolText(k.on), "");
        TfrmResortReestr* w = open(k.rights);
        EXPECT_EQ(w->itemTextImport->visible(), k.shown) << k.on;
        w->free();
    }
    // The last case left the setting on, so the import item is available in this register too.
    TfrmResortReestr* w = open({393});
    std::vector<std::string> imports;
    // Swaps the import routine for one that only notes which shop it was given. The previous
    // routine is returned and goes back right after the click, since the replacement refers to a
    // local list.
    auto before = SetResortTextImport([&](TShop& Shop) { imports.push_back(Shop.ComputerName); });
    w->itemTextImportClick();
    SetResortTextImport(before);
    EXPECT_EQ(imports, std::vector<std::string>{shop->ComputerName});

    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(1002), {}));
    w->IdShop = 4;
    std::vector<std::string> previews;
    // at() throws when a variable is absent, so a preview that forgets IdDoc or IdShop fails here.
    // For the draft and group 4 the entry reads "31 1002 4": report, document, group.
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
    // Id 0 starts a new document and takes the number from the second argument. A saved document
    // is loaded by its id with an empty number.
    f->Load(0, "000077");
    EXPECT_EQ(f->edtNdoc->text(), "000077");
    TResortLine in, out;
    in.IdLabel = 101;
    in.Kol = 2;
    out.IdLabel = 100;
    out.Kol = 2;
    // The two sides form one row: 101 comes in and 100 goes out. That is why the check after
    // saving expects a single ResortRow with both goods in it, while DocIn shows the incoming side
    // alone.
    f->AddRow(&in, &out);
    EXPECT_EQ(f->DocIn.recordCount(), 1);
    EXPECT_EQ(f->DocIn.fieldByName("FullName").asString(), "Груши");
    // No section: refused.
    EXPECT_FALSE(f->BtnOk1Click());
    EXPECT_EQ(boxes.back(), "Выберите секцию");
    // The refused save leaves the form and its row as they were, so choosing the section is enough
    // for the second attempt.
    f->pnlSection->SectionPanel->SetIdValue(10);
    ASSERT_TRUE(f->BtnOk1Click()) << (boxes.empty() ? "" : boxes.back());
    // Saving a new document writes the new id back into the form's header; it is the only link to
    // the row just created.
    const int id = f->Header.Id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(value("SELECT NDoc FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asString(), "000077");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id AND IdLabelIn = 101 AND IdLabelOut = 100",
                    {{"Id", id}})
                  .asInt64(),
              1);
    // Loaded again, the row is back.
    f->Load(id, "");
    // One stored row is split again into one entry on each side.
    EXPECT_EQ(f->Rows.In.size(), 1u);
    EXPECT_EQ(f->Rows.Out.size(), 1u);
    // Other tests expect exactly two documents in the register, so the new one is removed together
    // with its rows.
    exec("DELETE FROM ResortRow WHERE IdDoc = :Id", {{"Id", id}});
    exec("DELETE FROM ResortHeader WHERE Id = :Id", {{"Id", id}});
}

TEST_F(ResortReestrTest, PrintAndExportFollowRight24AndHotKeysPreviewTheirReports) {
    shop->UseRightsOnPrint = true;
    // When rights apply to printing, a user without right 24 still sees the buttons, but they are
    // locked rather than hidden.
    const struct {
        std::vector<int> rights;
        bool locked;
    } cases[] = {{{1}, true}, {{1, 24}, false}};
    for (const auto& k : cases) {
        TfrmResortReestr* w = open(k.rights);
        EXPECT_TRUE(w->nav->Buttons(nbPrint1)->visible());
        EXPECT_EQ(w->nav->Buttons(nbPrint1)->Locked(), k.locked);
        EXPECT_EQ(w->nav->Buttons(nbExcel1)->Locked(), k.locked);
        w->free();
    }
    // Switched off again because the next register is opened without right 24 and has to print.
    shop->UseRightsOnPrint = false;

    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (3101, 31, 'Акт', 'a.frf', 'Ctrl+F6')");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (3201, 32, 'Строки', 'r.frf', 'Ctrl+F7')");
    shop->UseHotKeyOnReports = true;
    // Both reports are permitted to the user, so the single item found in each menu below results
    // from the Parent folder, 31 for the register and 32 for the form, and not from a missing
    // right.
    user.ReportRights.SetText(",3101,3201,");
    TfrmResortReestr* w = open({1, 2});
    std::vector<std::string> printed;
    // The hook is global and writes to a local list, so it is reset before the test ends. It notes
    // the name of the grid as well as the title, which tells the register's grid from the form's.
    GridPrintHooks().Print = [&](qx::ui::DataGrid& g, const std::string& title) { printed.push_back(g.name() + " " + title); };
    w->nav->Buttons(nbPrint1)->click();
    EXPECT_EQ(printed, std::vector<std::string>{"grd Акты на пересортицу"});
    std::vector<int> previews;
    w->ReportPreview = [&](int id, const std::map<std::string, std::string>&) { previews.push_back(id); };
    // Stays null when the submenu was not built, which the assertion after the loop catches before
    // the pointer is used.
    qx::ui::MenuItem* reports = nullptr;
    for (qx::ui::MenuItem* m : w->ppp->items().items())
        if (m->caption() == "Дополнительно") reports = m;
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(reports->items().size(), 1u);
    EXPECT_EQ(reports->items()[0]->caption(), "Акт");
    reports->items()[0]->click();
    EXPECT_EQ(previews, std::vector<int>{3101});

    // The document form has its own folder and prints its list pages.
    TfrmResortDoc* f = form(w);
    f->Load(1002, "");
    f->ReportPreview = [&](int id, const std::map<std::string, std::string>&) { previews.push_back(id); };
    // Reset so that the register's submenu found above cannot pass for the form's.
    reports = nullptr;
    for (qx::ui::MenuItem* m : f->ppp->items().items())
        if (m->caption() == "Дополнительно") reports = m;
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(reports->items().size(), 1u);
    reports->items()[0]->click();
    // Both previews write to the same list: 3101 came from the register's menu and 3201 was added
    // by the form's.
    EXPECT_EQ(previews, (std::vector<int>{3101, 3201}));
    f->navDocOut->Buttons(nbPrint1)->click();
    EXPECT_EQ(printed.back(), "grdDocOut Акты на пересортицу");
    GridPrintHooks() = {};
    shop->UseHotKeyOnReports = false;
    exec("DELETE FROM ListReports WHERE Id IN (3101, 3201)");
}

TEST_F(ResortReestrTest, ListPagesPreviewOfTheCurrentGoodsAndRemarks) {
    TfrmResortReestr* w = open({1, 2, 3});
    TfrmResortDoc* f = form(w);
    f->Load(0, "000078");
    // Two rows are built: 101 in for 100 out, and 102 going out with no incoming side. So the
    // incoming page lists one item and the outgoing page two.
    TResortLine in, out, alone;
    in.IdLabel = 101;
    in.Kol = 2;
    out.IdLabel = 100;
    out.Kol = 2;
    alone.IdLabel = 102;
    alone.Kol = 1;
    f->AddRow(&in, &out);
    f->AddRow(nullptr, &alone);
    f->pnlSection->SectionPanel->SetIdValue(10);

    // Ctrl+F3 goes round the four pages; the list pages are read on entering.
    EXPECT_EQ(f->pgc->pageCount(), 4);
    // Starting from page 1, three key presses lead to pages 2, 3 and back to 0, so the last one
    // proves the wrap from the last page to the first.
    f->pgc->setActivePageIndex(1);
    f->dispatchKeyDown(qx::ui::vk::F3, qx::ui::shift::Ctrl);
    EXPECT_EQ(f->pgc->activePage(), f->tsIn);
    EXPECT_EQ(column(f->qDocIN, "FullName"), std::vector<std::string>{"Груши"});
    f->dispatchKeyDown(qx::ui::vk::F3, qx::ui::shift::Ctrl);
    // The names come sorted: Айва stands first although its row was added after that of Яблоки.
    EXPECT_EQ(column(f->qDocOut, "FullName"), (std::vector<std::string>{"Айва", "Яблоки"}));
    f->dispatchKeyDown(qx::ui::vk::F3, qx::ui::shift::Ctrl);
    EXPECT_EQ(f->pgc->activePageIndex(), 0);
    EXPECT_TRUE(f->navDocIN->Buttons(nbPrint1)->visible());
    EXPECT_EQ(f->qDocIN.fieldByName("Kol").displayText(), "2");

    // Report 32 gets the goods item of the grid the navigator is on.
    std::vector<std::string> previews;
    f->ReportPreview = [&](int id, const std::map<std::string, std::string>& v) {
        // An entry reads report, group, section, goods. For the incoming grid it is "32 4 10 101":
        // 4 was set by form(), 10 by the section panel, and 101 is the current row.
        previews.push_back(std::to_string(id) + " " + v.at("IdShop") + " " + v.at("IdSection") + " " + v.at("IdLabel"));
    };
    // Key hints: a header control's hint, a grid's keys.
    f->edtNdoc->OnEnter(f->edtNdoc);
    ASSERT_EQ(f->csStatusBar1->panels().size(), 1u);
    EXPECT_EQ(f->csStatusBar1->panels()[0].text, "Номер документа");
    // Entering a grid also makes it the one the navigator works on, so the preview below takes its
    // goods from grdIn and, after the same call for grdout, from there.
    f->grdIn->OnEnter(f->grdIn);
    EXPECT_GT(f->csStatusBar1->panels().size(), 1u);
    f->nav->Buttons(nbPreview1)->click();
    // Goods 102 has no incoming row to hang on, so the button is released and the tables are
    // filled again before it is looked up among the outgoing goods.
    f->btnMasterSource->setDown(false);
    f->FillTables();
    f->grdout->OnEnter(f->grdout);
    ASSERT_TRUE(f->DocOut.locate("IdLabel", qx::db::Value(102), {}));
    f->nav->Buttons(nbPreview1)->click();
    EXPECT_EQ(previews, (std::vector<std::string>{"32 4 10 101", "32 4 10 102"}));

    // A remark is a standard one of kind 14 or any text typed.
    EXPECT_EQ(f->pnlPrim->TypePrim(), 14);
    // The first text exists in the seeded SprPrim, the second does not. Both must reach the Prim
    // column as text; after the second one the panel has no reference id, hence the 0 checked
    // below.
    for (const char* remark : {"Пересортица по качеству", "Своими словами"}) {
        f->pnlPrim->SetCodeText(remark);
        ASSERT_TRUE(f->BtnOk1Click()) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(value("SELECT Prim FROM ResortHeader WHERE Id = :Id", {{"Id", f->Header.Id}}).asString(), remark);
    }
    EXPECT_EQ(f->pnlPrim->GetIdValue(), 0);
    f->Load(f->Header.Id, "");
    EXPECT_EQ(f->pnlPrim->CodeText(), "Своими словами");
    exec("DELETE FROM ResortRow WHERE IdDoc = :Id", {{"Id", f->Header.Id}});
    exec("DELETE FROM ResortHeader WHERE Id = :Id", {{"Id", f->Header.Id}});
}

TEST_F(ResortReestrTest, WithStockByBatchEachSideNeedsItsBatch) {
    TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
    // The flag sits in the shop's service, not in the form. It is turned on before the register is
    // opened and turned off again at the end.
    batches.UseKartByBatch = true;
    TfrmResortReestr* w = open({1, 2, 3});
    TfrmResortDoc* f = form(w);
    f->Load(0, "000079");
    EXPECT_TRUE(hasColumn(*f->grdIn, "BatchInfo"));
    TfrmResortLabel* d = f->frmResortLabel;
    // No goods are chosen after the reset, so the batch panel exists but stays hidden.
    d->Reset("Status >= 0");
    ASSERT_NE(d->pnlBatchIn, nullptr);
    EXPECT_FALSE(d->pnlBatchIn->visible());
    EXPECT_EQ(d->pnlBatchIn->top(), d->pnlLabelIn->top() + d->pnlLabelIn->height() + 5);
    // Goods 102 is of category 1, which has a batch list, so choosing it shows the panel and
    // passes the goods on to it. From then on CheckInput returns a message until a batch is
    // picked; an empty string means the input is accepted.
    d->pnlLabelIn->SetIdValue(102);
    EXPECT_TRUE(d->pnlBatchIn->visible());
    EXPECT_EQ(d->pnlBatchIn->IdLabel, 102);
    EXPECT_EQ(d->CheckInput(), "Код партии должен быть выбран из справочника");
    d->pnlBatchIn->SetIdValue(20);
    EXPECT_EQ(d->CheckInput(), "");
    // Side(true) gives the incoming side with the goods and the batch chosen in the dialog. The
    // test sets the quantity itself.
    TResortLine in = d->Side(true);
    in.Kol = 1;
    EXPECT_EQ(in.IdLabelByBatch, 20);
    f->AddRow(&in, nullptr);
    // The text is found step by step: goods 102, category 1, batch list 7, field Seria, and batch
    // 20 holds А-1 there.
    EXPECT_EQ(f->DocIn.fieldByName("BatchInfo").asString(), "А-1");
    f->pnlSection->SectionPanel->SetIdValue(10);
    ASSERT_TRUE(f->BtnOk1Click()) << (boxes.empty() ? "" : boxes.back());
    // The check looks at the batch id in the row; after loading, the same text has to appear in
    // BatchInfo again.
    EXPECT_EQ(value("SELECT IdLabelByBatchIn FROM ResortRow WHERE IdDoc = :Id", {{"Id", f->Header.Id}}).asInt64(), 20);
    // Read back, the batch is described again.
    f->Load(f->Header.Id, "");
    EXPECT_EQ(f->DocIn.fieldByName("BatchInfo").asString(), "А-1");
    batches.UseKartByBatch = false;
    exec("DELETE FROM ResortRow WHERE IdDoc = :Id", {{"Id", f->Header.Id}});
    exec("DELETE FROM ResortHeader WHERE Id = :Id", {{"Id", f->Header.Id}});
}

TEST_F(ResortReestrTest, TheListSortsByEveryShownColumnAndKeepsTheSortOnRefresh) {
    auto* w = app().createForm<TfrmResortReestr>("FRMRESORTREESTR_1");
    w->Shop = shop.get();
    // This register is narrowed to object 1. Both seeded documents belong to it, so the count
    // stays at two.
    w->IdTypeSection = 1;
    w->Rights = [](int, int) { return true; };
    w->Prepare();
    EXPECT_EQ(w->QueryResort.recordCount(), 2);
    // The two sum columns matter most here: neither seeded document has an incoming or outgoing
    // counterpart, and sorting by their sums must still not drop a row.
    for (const char* field : {"DATEDOC", "NDOC", "SECTIONNAME", "PRIM", "STATUS", "MAIN_SUMMAIN", "MAIN_SUMMAOUT"}) {
        w->grd->SetSortFieldName(field);
        EXPECT_EQ(w->grd->GetSortFieldName(), field);
        EXPECT_TRUE(w->QueryResort.active()) << field;
        EXPECT_EQ(w->QueryResort.recordCount(), 2) << field;
    }
    // Ascending status puts draft 1002 (0) before 1001 (1). The refresh must keep both the
    // ordering clause and the current document.
    w->grd->SetSortFieldName("STATUS");
    EXPECT_EQ(w->CurrentId(), 1002);
    w->RefreshList();
    EXPECT_NE(w->QueryResort.SqlText().find("ORDER BY RESORTHEADER.STATUS"), std::string::npos) << w->QueryResort.SqlText();
    EXPECT_EQ(w->CurrentId(), 1002);
}

TEST_F(ResortReestrTest, TheFormOffersTheObjectsOfItsRegisterAndKeepsTheDocumentsOwn) {
    TfrmResortReestr* w = open({1, 2, 3});
    TfrmResortDoc* f = form(w);
    // Objects 1 and 2 use the same reference and only 2 belongs to group 4. Without a filter both
    // are offered and the group merely picks the initial one; with filter 1 the list shrinks to
    // object 1 even though the group is 4.
    const struct {
        int filter, idShop, idTypeOfDocument;
        size_t listed;
        int selected;
    } cases[] = {
        {0, 0, 0, 2, 1},  // the first listed
        {0, 4, 0, 2, 2},  // the first of the register's group
        {1, 4, 0, 1, 1},  // a register of one object offers only it
        {0, 0, 2, 2, 2},  // a saved document keeps its object, not another over the same reference
    };
    for (const auto& k : cases) {
        // Replaces the values form() has set. It must come before Load, which fills the list of
        // objects from them.
        f->IdTypeSection = k.filter;
        f->IdShop = k.idShop;
        int id = 0;
        // Only the last case loads a saved document. Section 10 would fit either object, so the
        // stored type 2 has to decide, and not the first match.
        if (k.idTypeOfDocument > 0) {
            id = 1003;
            exec("INSERT INTO ResortHeader (Id, NDoc, DateDoc, Status, IdSection, IdTypeSection) "
                 "VALUES (1003, '000003', '07.03.2024', 0, 10, :T)",
                 {{"T", k.idTypeOfDocument}});
        }
        f->Load(id, "000090");
        EXPECT_EQ(f->pnlSection->ObjectIds().size(), k.listed) << k.filter << " " << k.idShop;
        EXPECT_EQ(f->pnlSection->IdTypeOper(), k.selected) << k.filter << " " << k.idShop;
        if (id > 0) {
            EXPECT_EQ(f->pnlSection->IdSection(), 10);
            exec("DELETE FROM ResortHeader WHERE Id = 1003");
        }
    }
}

TEST_F(ResortReestrTest, TheRegistersCommandsPostUnpostMarkUpAndDeleteTheCurrentDocument) {
    TfrmResortReestr* w = open({3, 4, 10});
    std::vector<std::string> shown;
    w->ShowErrors = [&](const std::vector<std::string>& lines, const std::string&) { shown = lines; };
    // A draft of the register taking in 3 of 101 for 2 of 100.
    TResortService& resort = w->Service();
    TResortHeader h;
    h.NDoc = resort.NextNDoc();
    h.DateDoc = date(2024, 3, 7);
    h.IdSection = 10;
    h.IdTypeSection = 1;
    TResortRows rows;
    TResortLine in, out;
    in.IdLabel = 101;
    in.Kol = 3;
    out.IdLabel = 100;
    out.Kol = 2;
    // Each added row asks the callback for its id, so the ids come from the same service that
    // saves the document.
    rows.Add(&in, &out, [&] { return resort.NewRowId(); });
    std::string error;
    ASSERT_TRUE(resort.Save(h, rows, error)) << error;
    // The document was saved through the service and not through the register, so the list has to
    // be read again before it can be found.
    w->RefreshList();
    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(h.Id), {}));

    // Without the settings nothing is posted.
    w->itemChangeStatusClick();
    EXPECT_EQ(boxes.back(), "Настройте параметры для формирования документов");
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", h.Id}}).asInt64(), 0);
    // Recalculating prices works on the incoming document that posting creates. The posting was
    // refused, so there is none yet.
    w->itemRecalcPriceClick();
    EXPECT_EQ(boxes.back(), "Документ на оприходование не сформирован");

    // This is a reference to the service's own settings, so the assignments take effect for the
    // next click. Movement 1 is the incoming kind and 2 the outgoing one; 3 and 4 are the
    // counterpart objects seeded for them.
    TShopResort& settings = resort.Settings();
    settings.IDMOVESIN = "1";
    settings.IDMOVESOUT = "2";
    settings.IDOPERIN = 3;
    settings.IDOPEROUT = 4;
    answer = 1;  // the current document
    w->itemChangeStatusClick();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", h.Id}}).asInt64(), 1);
    // Posting takes the outgoing 2 from the 50 in stock, which leaves 48. Undoing it further down
    // brings back 50.
    EXPECT_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), 48.0);
    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(h.Id), {}));
    // The sum appears only now, because it comes from the incoming document that posting has made.
    EXPECT_FALSE(w->QueryResort.fieldByName("MAIN_SUMMAIN").isNull());
    // A posted document is not deleted.
    w->navBtnDelete();
    EXPECT_EQ(boxes.back(), "Удалять можно только документ со статусом <Черновик>");

    // The same command works both ways: it posts a draft and returns a posted document to draft.
    // On the way back the documents made by posting are removed, so Main ends up empty.
    w->itemChangeStatusClick();
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", h.Id}}).asInt64(), 0);
    EXPECT_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), 50.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 0);

    // The draft is deleted with its rows after the question.
    ASSERT_TRUE(w->QueryResort.locate("ID", qx::db::Value(h.Id), {}));
    w->navBtnDelete();
    // Questions are collected in the same list as messages, so the last entry here is the question
    // itself.
    EXPECT_EQ(boxes.back(), "Удалять документ ?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ResortHeader WHERE Id = :Id", {{"Id", h.Id}}).asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id", {{"Id", h.Id}}).asInt64(), 0);
    EXPECT_EQ(w->QueryResort.recordCount(), 2);
}

}  // namespace
