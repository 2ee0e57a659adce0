// The layout of the document form by mode, kind options and rights, its
// pages and keys, and the picture of a goods row.

#include "ReestrCommandsFixture.h"

#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormView.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "support/TempDir.h"
#include "ui/base/WindowHelpers.h"

#include <set>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Builds the smallest useful input: a document of kind 1 that has rows, with all other fields left
// at their defaults. Tests then change one field at a time. Rights holds (Kind, Id) pairs and is
// captured by value, because the predicate outlives this call; the default empty set refuses every
// right.
TDocFormViewInput viewOf(int Mode, std::set<std::pair<int, int>> Rights = {}) {
    TDocFormViewInput in;
    in.DocState = Mode;
    in.HasRows = true;
    in.Move.Id = 1;
    in.HasRight = [Rights](int Kind, int Id) { return Rights.count({Kind, Id}) > 0; };
    return in;
}

TEST(DocFormViewRules, TheModesDecideWhatCanBeChangedAndWhereTheFocusGoes) {
    // One row per mode. Modes 1, 2 and 3 allow the same changes and differ only in the opening
    // page and focus. Mode 4 is the mixed one: header, date and OK are enabled while the rows are
    // locked and the chooser is off.
    const struct {
        int mode;
        bool header, ok, rowsLocked, date, chooser, scanner;
        int page;
        const char* focus;
    } cases[] = {
        {0, false, false, true, false, false, false, dpRows, "grdDocRow"},
        {1, true, true, false, true, true, true, dpHeader, "edtNumDoc"},
        {2, true, true, false, true, true, true, dpRows, "grdDocRow"},
        {3, true, true, false, true, true, true, dpHeader, "edtNumDoc"},
        {4, true, true, true, true, false, false, dpHeader, "edtNumDoc"},
    };
    for (const auto& k : cases) {
        const TDocFormViewState v = DocFormView(viewOf(k.mode));
        EXPECT_EQ(v.HeaderEnabled, k.header) << k.mode;
        EXPECT_EQ(v.OkEnabled, k.ok) << k.mode;
        EXPECT_EQ(v.RowsLocked, k.rowsLocked) << k.mode;
        EXPECT_EQ(v.DateEnabled, k.date) << k.mode;
        EXPECT_EQ(v.ChooserEnabled, k.chooser) << k.mode;
        EXPECT_EQ(v.ItemScannerAcceptVisible, k.scanner) << k.mode;
        EXPECT_EQ(v.Page, k.page) << k.mode;
        EXPECT_EQ(v.Focus, k.focus) << k.mode;
    }
    // Without rows a viewed document shows its header with Cancel focused.
    TDocFormViewInput none = viewOf(0);
    none.HasRows = false;
    EXPECT_EQ(DocFormView(none).Focus, "BtnCancel1");
    EXPECT_FALSE(DocFormView(none).RowsPageVisible);
    // An edited document in a currency without a rate opens on its header.
    TDocFormViewInput rate = viewOf(2);
    // Mode 2 with rows opens on dpRows in the table above, so dpHeader here can come only from
    // this flag.
    rate.CurrencyWithoutRate = true;
    EXPECT_EQ(DocFormView(rate).Page, dpHeader);
    // A new document focuses the own analytic when it is shown.
    TDocFormViewInput analit = viewOf(1);
    // Without this flag mode 1 puts the focus on edtNumDoc.
    analit.OwnAnalitShown = true;
    EXPECT_EQ(DocFormView(analit).Focus, "pnlAnalit");
}

TEST(DocFormViewRules, KindOptionsAndRightsShowAndLockCommands) {
    for (const int mode : {0, 1, 2, 3, 4}) {
        // Most checks in this loop carry no message, so the trace is what names the failing mode.
        SCOPED_TRACE(mode);
        TDocFormViewInput back = viewOf(mode);
        // With both flags set, editing and inserting rows are locked even in modes 1 to 3.
        // ItemBack stays visible in every mode and is disabled only in mode 0, so mode 4 has
        // locked rows yet an enabled command.
        back.Move.UseBack = true;
        back.Move.BackOnlyByDoc = true;
        TDocFormViewState v = DocFormView(back);
        EXPECT_TRUE(v.NavEditLocked);
        EXPECT_TRUE(v.NavInsertLocked);
        EXPECT_TRUE(v.ItemBackVisible);
        EXPECT_EQ(v.ItemBackEnabled, mode != 0);
        TDocFormViewInput based = viewOf(mode);
        // Insertion is locked in every mode, and the menu item takes its caption and shortcut from
        // the kind's own texts.
        based.Move.DoUse = true;
        based.Move.DoOnly = true;
        based.Move.DoName = "Счет на основании";
        based.Move.DoKey = "Ctrl+D";
        v = DocFormView(based);
        EXPECT_TRUE(v.NavInsertLocked);
        EXPECT_EQ(v.ItemDOCaption, "Счет на основании");
        EXPECT_EQ(v.ItemDOShortCut, "Ctrl+D");
        TDocFormViewInput batches = viewOf(mode);
        batches.UseBatches = true;
        EXPECT_TRUE(DocFormView(batches).NavEditLocked);
        // The control case: without options only modes 0 and 4 lock editing, matching the
        // rowsLocked column of the first test. The locks seen above in modes 1 to 3 therefore come
        // from the options.
        EXPECT_EQ(DocFormView(viewOf(mode)).NavEditLocked, mode == 0 || mode == 4);
    }
    // Each row grants at most one right and expects exactly the command tied to it to change. For
    // example, {81, 317} enables ItemShowLastCena and leaves the other two off.
    const struct {
        std::set<std::pair<int, int>> rights;
        bool lastCena, labelEdit, openBox;
    } rights[] = {
        {{}, false, false, false},
        {{{81, 317}}, true, false, false},
        {{{304, 1}}, false, true, false},
        {{{345, 346}}, false, false, true},
    };
    for (const auto& r : rights) {
        TDocFormViewInput in = viewOf(2, r.rights);
        // These two fields are set for every row, so the right alone decides ItemOpenBox; the
        // first row shows that they are not enough without it.
        in.Move.IsKKM = 2;
        in.RegisterPresent = true;
        const TDocFormViewState v = DocFormView(in);
        EXPECT_EQ(v.ItemShowLastCenaEnabled, r.lastCena);
        EXPECT_EQ(v.ItemLabelEditVisible, r.labelEdit);
        EXPECT_EQ(v.ItemOpenBoxVisible, r.openBox);
    }
    TDocFormViewInput hidden = viewOf(2);
    hidden.ShowSumma = false;
    EXPECT_FALSE(DocFormView(hidden).SummaVisible);
    // Mode 4 normally enables the date. Each condition is tried alone, which is why the entries
    // flag is cleared before TaxesByPeriod is set: either one is enough to disable the date.
    TDocFormViewInput headerOnly = viewOf(4);
    headerOnly.HasAccountingEntries = true;
    EXPECT_FALSE(DocFormView(headerOnly).DateEnabled);
    headerOnly.HasAccountingEntries = false;
    headerOnly.TaxesByPeriod = true;
    EXPECT_FALSE(DocFormView(headerOnly).DateEnabled);
}

// The two flags tell whether the rows page and the costs page can be entered. The last case shows
// that costs are reached only through rows: with rows unavailable the header stays, even though
// costs are available.
TEST(DocFormViewRules, CtrlF3CyclesThePagesAndSkipsADisabledCostsPage) {
    EXPECT_EQ(NextDocFormPage(dpHeader, true, true), dpRows);
    EXPECT_EQ(NextDocFormPage(dpRows, true, true), dpCosts);
    EXPECT_EQ(NextDocFormPage(dpRows, true, false), dpHeader);
    EXPECT_EQ(NextDocFormPage(dpCosts, true, true), dpHeader);
    EXPECT_EQ(NextDocFormPage(dpHeader, false, true), dpHeader);
}

// The key is trimmed and cut to its last path component, with both slash kinds as separators, so
// the result stays inside the folder: "x\y" gives y.jpg. An absent field, an empty key or ".."
// gives an empty path, meaning no picture.
TEST(DocFormViewRules, ThePictureOfARowIsAFileOfItsFolder) {
    const struct {
        const char* field;
        const char* key;
        bool present;
        const char* path;
    } cases[] = {
        {"ID", "125", true, "/srv/img/125.jpg"},
        {"CODE", " A-1 ", true, "/srv/img/A-1.jpg"},
        {"LABEL_ART", "../../etc/passwd", true, "/srv/img/passwd.jpg"},
        {"LABEL_ART", "x\\y", true, "/srv/img/y.jpg"},
        {"LABEL_NOSUCH", "1", false, ""},
        {"ID", "", true, ""},
        {"ID", "..", true, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DocRowPicturePath("/srv/img/", k.field, k.key, k.present, ".jpg"), k.path) << k.field << k.key;
}

// Adds a shop and a local database in a temporary folder to the register fixture, so that register
// commands can open the real document form. The members' order matters: local is declared after
// temp and is destroyed first, while its folder still exists.
class DocFormViewTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // IdRights = 7 is the key of the rights line set at the end of this method; the two
        // numbers must change together.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The registry is given a raw pointer and the fixture keeps ownership, so TearDown has to
        // withdraw the name before it frees the database.
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    // Undoes the set-up while the base fixture is still up, as exec comes from there. BuhOper is
    // emptied here for the test that inserts into it.
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL WHERE Id = 1");
        exec("DELETE FROM BuhOper");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // Opens the register for kind 1 and routes OpenDoc to ReestrOpenDoc, so a simulated click
    // shows the document form. May return null, which callers must check first. The handler keeps
    // a raw w and is valid only as long as that register.
    TfrmReestr* viewRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Header-only editing: the date is enabled only without accounting entries.
TEST_F(DocFormViewTest, HeaderOnlyEditingEnablesTheDateOnlyWithoutAccountingEntries) {
    addDoc(71, 1);
    addDoc(72, 1);
    // Document 72 gets one entry through IdMain and 71 gets none; that is the only difference
    // between them.
    exec("INSERT INTO BuhOper (Id, IdMain, Summa) VALUES (1, 72, 10)");
    EXPECT_FALSE(DocHasAccountingEntries(MainConnectionName, 71));
    EXPECT_TRUE(DocHasAccountingEntries(MainConnectionName, 72));
    TfrmReestr* w = viewRegister();
    ASSERT_NE(w, nullptr);
    for (const int id : {71, 72}) {
        // chooser starts at the opposite of the expected value, so the test fails if the form
        // never appears.
        bool dateEnabled = false, chooser = true;
        // The answer is registered before the click because the form is shown and closed within
        // it. Values are copied to locals while the form is open and checked afterwards.
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            dateEnabled = f.View.DateEnabled;
            chooser = f.cmbCorrOper->enabled();
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(id));
        w->Commands->itemEditHeaderClick();
        EXPECT_EQ(dateEnabled, id == 71) << id;
        EXPECT_FALSE(chooser);
    }
}

// Headless from the register: view opens on the rows with the grid focused,
// edit too; the header page is left only when the counterparty is there,
// and Ctrl+F3 goes round the pages.
TEST_F(DocFormViewTest, ThePageAndFocusOfViewAndEditAndLeavingTheHeader) {
    addDoc(73, 1);
    TfrmReestr* w = viewRegister();
    ASSERT_NE(w, nullptr);
    std::string viewFocus, editFocus;
    // -1 is no expected result, so a value that was never captured fails its check.
    int viewPage = -1, editPage = -1, afterF3 = -1, afterSecondF3 = -1;
    bool headerPanel = true, leftWithout = true, leftWith = false;
    std::vector<std::pair<std::string, std::string>> controls;
    int enterOnOk = -1, savedByEnter = -1, cancelGap = -1, okGap = -1;
    std::string focusAfterEnter;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        viewPage = f.ActivePage;
        viewFocus = f.activeControl() ? f.activeControl()->name() : "";
        headerPanel = f.pnlHeader->enabled();
        controls = f.FillControlList();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(73));
    w->Commands->itemEnterClick();
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        editPage = f.ActivePage;
        editFocus = f.activeControl() ? f.activeControl()->name() : "";
        // Editing opens on the rows page, so the header has to be shown before leaving it can be
        // tried.
        f.ShowPage(dpHeader);
        // An empty code makes LeaveHeaderPage refuse with a message box, checked below through
        // boxes; code 30 is accepted.
        f.pnlKontrAgent->SetCodeText("");
        leftWithout = f.LeaveHeaderPage(true);
        f.pnlKontrAgent->SetCodeText("30");
        leftWith = f.LeaveHeaderPage(true);
        f.pressKey(vk::F3, shift::Ctrl);
        afterF3 = f.ActivePage;
        f.pressKey(vk::F3, shift::Ctrl);
        afterSecondF3 = f.ActivePage;
        // Enter on OK goes on to the rows instead of saving.
        f.ShowPage(dpHeader);
        f.setActiveControl(f.BtnOk1);
        f.pressKey(vk::Return);
        enterOnOk = f.ActivePage;
        focusAfterEnter = f.activeControl() ? f.activeControl()->name() : "";
        savedByEnter = f.SavedIdDoc;
        // Resizing keeps the buttons at the right edge.
        f.setWidth(900);
        // Gaps are measured inside the button's parent: in a parent 900 wide, a button 75 wide at
        // left 805 leaves 20.
        cancelGap = f.BtnCancel1->parent()->width() - f.BtnCancel1->left() - f.BtnCancel1->width();
        okGap = f.BtnCancel1->left() - f.BtnOk1->left() - f.BtnOk1->width();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(viewPage, dpRows);
    // The form's grid is named grdRows, whereas DocFormView calls the same focus target grdDocRow.
    EXPECT_EQ(viewFocus, "grdRows");
    EXPECT_FALSE(headerPanel);
    // Viewing: the grid answers, the header controls are read-only, labels
    // and the note always "N"; every name once.
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.front(), (std::pair<std::string, std::string>{"GRIDDOCROW", "N"}));
    std::set<std::string> names;
    for (const auto& [name, state] : controls) {
        EXPECT_TRUE(names.insert(name).second) << name;
        if (name == "NDOC" || name == "IDCORRANALIT") {
            EXPECT_EQ(state, "R") << name;
        }
        if (name == "FORM.PNLDOCNOTE" || name == "L_DATEINVOICE") {
            EXPECT_EQ(state, "N") << name;
        }
    }
    // Together with the duplicate check above this fixes the list's size, so adding or removing a
    // control means updating the number.
    EXPECT_EQ(names.size(), 35u);
    EXPECT_EQ(editPage, dpRows);
    EXPECT_EQ(editFocus, "grdRows");
    EXPECT_FALSE(leftWithout);
    EXPECT_TRUE(leftWith);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Код контрагента необходимо выбрать из справочника"), boxes.end());
    // Without a costs page the rows page leads back to the header.
    EXPECT_EQ(afterF3, dpRows);
    EXPECT_EQ(afterSecondF3, dpHeader);
    EXPECT_EQ(enterOnOk, dpRows);
    EXPECT_EQ(focusAfterEnter, "grdRows");
    // SavedIdDoc still being 0 shows that Enter saved nothing.
    EXPECT_EQ(savedByEnter, 0);
    EXPECT_EQ(cancelGap, ScaleToScreen(20));
    EXPECT_EQ(okGap, ScaleToScreen(5));
}

// With negative stock forbidden an outgoing document with rows keeps its
// section when the header page is entered, unless the setting lets it.
TEST_F(DocFormViewTest, AnOutgoingDocumentWithRowsKeepsItsSectionUnderRedKol2) {
    addDoc(74, 1);
    TfrmReestr* w = viewRegister();
    ASSERT_NE(w, nullptr);
    // The settings exist once read; then they are set.
    settings.ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", 0, "Контроль отрицательных остатков");
    settings.ReadBool("ДОКУМЕНТ", "LetEditSectionInFullDoc", false, "Разрешить смену склада в документе со строками");
    for (const bool letEdit : {false, true}) {
        // RedKol is 2 in both passes, so the second setting alone decides the outcome.
        ASSERT_TRUE(settings.WriteValue("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", "2", ""));
        ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "LetEditSectionInFullDoc", letEdit ? "1" : "0", ""));
        bool enabled = !letEdit;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // A failed ASSERT leaves only this lambda; enabled then keeps its opposite starting
            // value and the outer check fails as well.
            ASSERT_TRUE(f.pnlAnalit->visible());
            // Called directly because editing opens on the rows page, and the section's state is
            // decided on entering the header.
            f.HeaderPageEnter();
            enabled = f.pnlAnalit->Enabled();
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(74));
        w->Commands->OnBtnEditClick();
        EXPECT_EQ(enabled, letEdit) << letEdit;
    }
    ASSERT_TRUE(settings.WriteValue("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", "0", ""));
    ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "LetEditSectionInFullDoc", "0", ""));
}

// Under the quick interface Enter on the chooser opens its list.
TEST_F(DocFormViewTest, EnterOpensTheChoosersListUnderTheQuickInterface) {
    TfrmReestr* w = viewRegister();
    ASSERT_NE(w, nullptr);
    for (const bool quick : {false, true}) {
        shop->UseQuickInterface = quick;
        // Both start opposite to the expected result. The pass with quick off proves that Enter
        // alone does not open the list.
        bool dropped = !quick, marked = !quick;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.cmbCorrOper, nullptr);
            f.setActiveControl(f.cmbCorrOper);
            f.pressKey(vk::Return);
            dropped = f.cmbCorrOper->droppedDown();
            marked = f.QuickChooserOpened;
            // Closes the list before the form is cancelled; in the first pass there is nothing
            // open to close.
            f.cmbCorrOper->closeUp(false);
        }).result(mr::Cancel);
        w->Commands->OnBtnInsertClick();
        EXPECT_EQ(dropped, quick) << quick;
        EXPECT_EQ(marked, quick) << quick;
    }
    shop->UseQuickInterface = false;
}

} // namespace
