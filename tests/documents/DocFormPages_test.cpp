// The pages of the document form, its key-hint bar and the side panels of
// its rows, opened from the register as a person does.

#include "ReestrCommandsFixture.h"

#include "documents/forms/DocFormView.h"
#include "documents/forms/FrmDoc.h"
#include "goods/GoodsInfo.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Menus.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csStatusBar.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocFormPagesTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        // The layout of the form is kept in this test's own profile.
        FreeSharedDocForm();
        SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    }
    void TearDown() override {
        FreeSharedDocForm();
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL, UseZatrat = 0 WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TfrmReestr* pagesRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// The tabs follow the kind: with costs Ctrl+F3 goes header, rows, costs and
// back; the page control itself refuses to leave a header without its
// counterparty.
TEST_F(DocFormPagesTest, CtrlF3GoesRoundThePagesAndTheHeaderIsLeftOnlyWhenComplete) {
    exec("UPDATE Moves SET UseZatrat = 1 WHERE Id = 1");
    addDoc(81, 1);
    TfrmReestr* w = pagesRegister();
    ASSERT_NE(w, nullptr);
    std::vector<int> pages;
    bool costsTab = false, rowsTab = false, refused = false, stayed = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        rowsTab = f.pgRow->tabVisible();
        costsTab = f.pgZatrat->tabVisible();
        pages.push_back(f.ShownPage());
        for (int i = 0; i < 2; ++i) {
            f.pressKey(vk::F3, shift::Ctrl);
            pages.push_back(f.ShownPage());
        }
        // The header without its counterparty stays, whoever asks.
        f.pnlKontrAgent->SetCodeText("");
        refused = !f.pgc->setActivePage(f.pgRow);
        stayed = f.ShownPage() == dpHeader;
        f.pnlKontrAgent->SetCodeText("30");
        f.pressKey(vk::F3, shift::Ctrl);
        pages.push_back(f.ShownPage());
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(81));
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(rowsTab);
    EXPECT_TRUE(costsTab);
    EXPECT_EQ(pages, (std::vector<int>{dpRows, dpCosts, dpHeader, dpRows}));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(stayed);
}

// The bar shows the rows popup's keys while the grid has the focus and a
// header control's hint (a code panel's for its edit) otherwise.
TEST_F(DocFormPagesTest, TheKeyHintBarFollowsTheFocus) {
    addDoc(82, 1);
    TfrmReestr* w = pagesRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> onGrid, expected;
    std::vector<StatusPanel> onNumber, onCounterparty;
    int barWidth = 0;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.itemEditKol->setShortCut(vk::F4);
        f.setActiveControl(f.BtnCancel1);
        f.setActiveControl(f.grdRows);
        for (const StatusPanel& p : f.csStatusBar1->panels()) onGrid.push_back(p.text);
        expected = TcsStatusBar::ShortcutLines(*f.pmRows);
        f.ShowPage(dpHeader);
        f.setActiveControl(f.edNDoc);
        onNumber = f.csStatusBar1->panels();
        f.setActiveControl(f.pnlKontrAgent->CodeEdit());
        onCounterparty = f.csStatusBar1->panels();
        barWidth = f.csStatusBar1->width();
        f.itemEditKol->setShortCut(0);
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(82));
    w->Commands->OnBtnEditClick();
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(onGrid.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(onGrid.begin(), onGrid.begin() + long(expected.size())), expected);
    ASSERT_EQ(onNumber.size(), 1u);
    EXPECT_EQ(onNumber[0].text, "Номер документа (Ctrl+N - генерация нового номера документа)");
    EXPECT_EQ(onNumber[0].width, std::max(0, barWidth - 20));
    ASSERT_EQ(onCounterparty.size(), 1u);
    EXPECT_EQ(onCounterparty[0].text, "   F2 - вызов справочника");
}

// The picture switch shows the picture of the current row's goods by the
// chosen goods field, a field the rows lack keeps the picture, the close
// box raises the switch, and the switch's state is kept for the next form.
TEST_F(DocFormPagesTest, ThePicturePanelShowsTheRowsGoodsAndKeepsItsSwitch) {
    addDoc(83, 1);
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    shop->ShopLabel = &goods;
    shop->ShopLabel->ImageInReestr = true;
    shop->ShopLabel->ImageFilePath = temp.path().string();
    shop->ShopLabel->ImageFileExt = ".jpg";
    TfrmReestr* w = pagesRegister();
    ASSERT_NE(w, nullptr);
    std::string shown, kept, path;
    bool panelShown = false, raised = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        shop->ShopLabel->ImageFileFieldName = "id";
        f.btnImage->click();
        panelShown = f.pnlImage->visible() && f.DocSiteRight->visible();
        shown = f.frmImage->CurrentName();
        path = f.frmImage->FullPath();
        shop->ShopLabel->ImageFileFieldName = "NOSUCHFIELD";
        f.RefreshSidePanels();
        kept = f.frmImage->CurrentName();
        shop->ShopLabel->ImageFileFieldName = "CODE";
        f.pnlImage->closePanel();
        raised = !f.btnImage->down();
        // Down again when the form goes: kept for the next one.
        f.btnImage->click();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(83));
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(shown, "100");
    EXPECT_EQ(path, temp.path().string() + "/100.jpg");
    EXPECT_EQ(kept, "100");
    EXPECT_TRUE(raised);

    FreeSharedDocForm();
    SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    bool downAgain = false;
    std::string codeShown;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        downAgain = f.btnImage->down() && f.pnlImage->visible();
        codeShown = f.frmImage->CurrentName();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    shop->ShopLabel = nullptr;
    EXPECT_TRUE(downAgain);
    EXPECT_EQ(codeShown, "1");
}

// Header-only editing has no working copy of the rows: with storage cells
// in use the places commands are simply not offered.
TEST_F(DocFormPagesTest, HeaderOnlyEditingWithStorageCellsOffersNoPlaces) {
    addDoc(84, 1);
    shop->UseKartByCell = true;
    exec("UPDATE Moves SET AutoDocByCell = 1 WHERE Id = 1");
    TfrmReestr* w = pagesRegister();
    ASSERT_NE(w, nullptr);
    bool shown = false, places = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        shown = true;
        f.RefreshForm();
        places = f.itemKartByCellIn->visible() || f.itemKartByCellOut->visible();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(84));
    w->Commands->itemEditHeaderClick();
    exec("UPDATE Moves SET AutoDocByCell = 0 WHERE Id = 1");
    shop->UseKartByCell = false;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(places);
}

} // namespace
