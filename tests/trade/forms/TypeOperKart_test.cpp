/*
 * Drives the window that edits the Type_oper records through its own controls and handlers, then
 * checks the outcome by SQL. The fixture seeds objects 50 and 51 and opens the window over them; a
 * typical test starts an edit, sets data set fields and controls, saves with btnOkClick or backs
 * out with BtnCancel1Click, and reads the row again. Message texts are looked up in the inherited
 * boxes, and the inherited answer supplies the reply to a question. A test that needs the window
 * built anew resets the application and repeats the fixture's order: Shop, SetEnabledControl,
 * InitQuery. Hooks, screens and globals that a test replaces are put back within that test.
 */
#include "trade/forms/TypeOperKart.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "shell/SectionDispatcher.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/ReplaceNameInSetting.h"
#include "trade/forms/ShopFormsScreen.h"
#include "platform/ui/Menus.h"
#include "trade/core/ShopScreen.h"
#include "support/UsersGridLayouts.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/HelpContext.h"
#include "core/data/StrProc.h"

using namespace qx::ui;

namespace {

class TypeOperKartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        // Rights groups made by earlier tests have ids above 200, which is also the bound the
        // tests use to recognise a newly created group.
        exec("DELETE FROM TreeTask WHERE Id > 200");
        exec("DELETE FROM ModelCalc");
        exec("DELETE FROM Shops");
        // Ids 77 and 78 are the owners that single tests insert for themselves; clearing them here
        // lets each of those tests insert its own again.
        exec("DELETE FROM CommonSpr WHERE Id IN (77, 78)");
        exec("INSERT INTO ModelCalc (Id, Name) VALUES (3, 'Розница')");
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Магазины')");
        exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, ShowInReestr, Make2Reestr, IdSettingGroup) "
             "VALUES (50, '50', 'Касса', 0, 0, 0, 0, 4)");
        // Object 51 differs from 50 in having rows, a shop and a sections reference (Type_spr 9).
        // The copy test depends on this, since a copy of 51 repeats the same reference.
        exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, IdShop, Type_spr, ShowInReestr, IdSettingGroup) "
             "VALUES (51, '51', 'Склад', 0, 1, 1, 9, 0, 4)");
        kart = app().createForm<TfrmTypeOperKart>("frmTypeOperKart");
        kart->Shop = shop.get();
        kart->SetEnabledControl(false);
        kart->InitQuery();
    }
    void TearDown() override {
        // The window goes first, because it was given a plain pointer to the shop that belongs to
        // the base fixture.
        app().reset();
        TradeCoreFixture::TearDown();
    }
    // Reads NULL as 0, so a check against 0 accepts both an unset column and a stored zero.
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // Not owned: the application creates the form. After app().reset() the pointer has to be
    // assigned again before use, as the tool bar test does.
    TfrmTypeOperKart* kart = nullptr;
};

TEST_F(TypeOperKartTest, ANewObjectIsSavedWithItsPagesOptionsListsAndRightsGroup) {
    EXPECT_EQ(helpContext(*kart), 382);
    kart->navBtnInsert();
    ASSERT_TRUE(kart->Editing());
    // The id is known before saving and is kept to find the stored row afterwards.
    const int id = kart->CurrentId();
    EXPECT_GT(id, 0);
    kart->qType_Oper["Code"].setAsString("60");
    kart->qType_Oper["Name"].setAsString("Банк");
    kart->qType_Oper["ShowInReestr"].setAsInteger(1);
    kart->cmbDefaultStatus->setItemIndex(1);
    kart->edtNDocFormula1->SetText("IntToStr(NDoc)");
    kart->chkAskFiltr->setChecked(true);
    // The handler is run by hand after the state is set; the saved SettingValues must then carry
    // ASKFILTRINREESTR.
    kart->chkAskFiltr->OnClick(kart->chkAskFiltr);
    kart->grdPrintForms->SetListId(",41,42,");
    kart->ModelCalcPanel->CorrOperGrid->SetListId(",50,");
    kart->ModelCalcPanel->cmbModelCalc->setKeyValue(Variant(int64_t(3)));
    kart->ModelCalcPanel->cmbButtonMode->setItemIndex(2);
    answer = 1;  // "Да": create the rights group
    ASSERT_TRUE(kart->btnOkClick());
    EXPECT_FALSE(kart->Editing());

    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT * FROM Type_oper WHERE Id = :Id",
                                          {{"Id", qx::db::Value(id)}});
    ASSERT_FALSE(rows.Empty());
    EXPECT_EQ(rows.Field(0, "Name").asString(), "Банк");
    EXPECT_EQ(rows.Field(0, "DefaultStatus").asInt64(), 1);
    EXPECT_EQ(rows.Field(0, "NDocFormula1").asString(), "IntToStr(NDoc)");
    EXPECT_EQ(rows.Field(0, "PrintForms").asString(), ",41,42,");
    EXPECT_EQ(rows.Field(0, "CorrOper").asString(), ",50,");
    // Composed from three controls: object 50 from the CorrOper list, calculation model 3 and
    // button mode index 2 give "50=3,2;".
    EXPECT_EQ(rows.Field(0, "ModelsCalc").asString(), "50=3,2;");
    EXPECT_EQ(TOptionLines(rows.Field(0, "SettingValues").asString()).ReadFlag("ASKFILTRINREESTR"), true);
    const int idRights = int(rows.Field(0, "IdRights").asInt64());
    EXPECT_GT(idRights, 200);
    // A rights group is not just one record: twelve child records hang under the new parent.
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(idRights)), 12);
}

// Enter on the rights-group question creates the group, so a new object shows
// in the menus and the rights tree without a second trip.
TEST_F(TypeOperKartTest, EnterOnTheRightsGroupQuestionCreatesTheGroup) {
    std::vector<std::string> asked;
    // Replaces the fixture's scripted replies with each request's default answer, which is what
    // Enter would choose, and records every question on the way.
    const MessageHandler before = SetMessageHandler([&](const MessageRequest& r) {
        asked.push_back(r.text);
        return DefaultAnswer(r);
    });
    kart->navBtnInsert();
    const int id = kart->CurrentId();
    kart->qType_Oper["Code"].setAsString("61");
    kart->qType_Oper["Name"].setAsString("Сейф");
    kart->qType_Oper["ShowInReestr"].setAsInteger(1);
    const bool saved = kart->btnOkClick();
    // Restored before the assertions, since the handler refers to the local list and a failed
    // ASSERT leaves the function at once.
    SetMessageHandler(before);
    ASSERT_TRUE(saved);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().find("Создать группу прав для объекта учета <Сейф> ?"), std::string::npos) << asked.back();
    EXPECT_GT(intValue("SELECT IdRights FROM Type_oper WHERE Id = " + std::to_string(id)), 200);
}

TEST_F(TypeOperKartTest, ASecondGoodsObjectOnTheSameSectionsReferenceIsNotSaved) {
    kart->qType_Oper.locate("Id", qx::db::Value(51));
    kart->itemCopyRecordClick();
    ASSERT_TRUE(kart->Editing());
    EXPECT_EQ(kart->qType_Oper["Name"].asString(), "Склад (Копия)");
    // The copy takes the name with a suffix but not the code, so a code has to be entered before
    // saving. With 52 filled in, the refusal below can be put down to the shared sections
    // reference.
    EXPECT_EQ(kart->qType_Oper["Code"].asString(), "");
    kart->qType_Oper["Code"].setAsString("52");
    EXPECT_FALSE(kart->btnOkClick());
    // A refused save keeps the edit open, so the user can correct the record; cancelling then
    // leaves just the two seeded rows.
    EXPECT_TRUE(kart->Editing());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Справочник секций не может быть одинаковым для нескольких объектов учета ТМЦ");
    kart->BtnCancel1Click();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper"), 2);
}

TEST_F(TypeOperKartTest, ACancelledSectionPickLeavesTheMarkedRowsInTheirSection) {
    kart->InsertRecord->MarkRecord(50);
    kart->InsertRecord->MarkRecord(51);
    // An empty optional stands for a picker closed without a choice, and must not be taken as a
    // section number.
    kart->PickSettingGroup = [] { return std::optional<int>(); };
    kart->btnSettingGroupClick();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper WHERE IdSettingGroup = 4"), 2);
    kart->PickSettingGroup = [] { return std::optional<int>(7); };
    // The rows are not marked again: a cancelled pick has to keep the marks, or this second pick
    // would move nothing to section 7.
    kart->btnSettingGroupClick();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper WHERE IdSettingGroup = 7"), 2);
}

TEST_F(TypeOperKartTest, AListTooLongForItsColumnKeepsTheOldValue) {
    kart->qType_Oper.locate("Id", qx::db::Value(50));
    kart->navBtnEdit();
    std::string list = ",";
    // One leading comma and 45 entries of seven characters (six digits and a comma) make 1 + 45 *
    // 7 = 316 characters, well over the 250 named in the message.
    for (int i = 0; i < 45; ++i) list += std::to_string(100000 + i) + ",";
    kart->grdPlatOper->SetListId(list);
    EXPECT_FALSE(kart->btnOkClick());
    ASSERT_FALSE(boxes.empty());
    // rfind with position 0 tests for a prefix, so the message may go on after the length without
    // failing the check.
    EXPECT_EQ(boxes.back().rfind("Длина поля <Type_oper.PlatOper> 250. ", 0), 0u) << boxes.back();
    kart->BtnCancel1Click();
    EXPECT_TRUE(value("SELECT PlatOper FROM Type_oper WHERE Id = 50").isNull());
}

// The allocation panel of the payments page is captioned and, like its
// boxes, shown only for an object with a register of documents.
TEST_F(TypeOperKartTest, TheAllocationPanelGoesWithTheRegister) {
    ASSERT_TRUE(kart->qType_Oper.locate("Id", qx::db::Value(50)));
    kart->navBtnEdit();
    EXPECT_EQ(kart->lblAllocation->caption(), "Разнесение платежей по документам");
    kart->qType_Oper["ShowInReestr"].setAsInteger(0);
    // The field is changed in code, so the form is refreshed explicitly before its visibility is
    // checked, both for 0 and for 1.
    kart->RefreshForm();
    EXPECT_FALSE(kart->lblAllocation->visible());
    kart->qType_Oper["ShowInReestr"].setAsInteger(1);
    kart->RefreshForm();
    EXPECT_TRUE(kart->lblAllocation->visible());
    EXPECT_TRUE(kart->chkAskDeletePlatOutDoc->visible());
    EXPECT_LT(kart->lblAllocation->top(), kart->chkAskDeletePlatOutDoc->top());
    kart->BtnCancel1Click();
}

// The navigator under the list moves in it and runs the window's commands;
// the popup's keys close or reopen the current object and delete the marked
// ones under a progress window that counts each of them.
TEST_F(TypeOperKartTest, TheNavigatorAndThePopupKeysRunTheListsCommands) {
    TDBNavigator1& nav = *kart->DBNavigator;
    nav.BtnClick(nbLast1);
    EXPECT_EQ(kart->CurrentId(), 51);
    nav.BtnClick(nbFirst1);
    EXPECT_EQ(kart->CurrentId(), 50);
    nav.BtnClick(nbInsert1);
    EXPECT_TRUE(kart->Editing());
    kart->BtnCancel1Click();
    // The copy must come from object 50, so the cancelled insert just before has to return the
    // list to the row it started from.
    nav.BtnClick(nbCopy1);
    ASSERT_TRUE(kart->Editing());
    EXPECT_EQ(TrimRight(kart->qType_Oper["Name"].asString()), "Касса (Копия)");
    kart->BtnCancel1Click();
    nav.BtnClick(nbEdit1);
    EXPECT_TRUE(kart->Editing());
    kart->BtnCancel1Click();

    // Sets a filter by hand and runs its change handler, so that the navigator's filter-off button
    // has something to clear.
    kart->Bar.Filters[2]->setKeyValue(Variant(int64_t(4)));
    kart->Bar.Filters[2]->OnChange(kart->Bar.Filters[2]);
    nav.BtnClick(nbFilterOff1);
    EXPECT_TRUE(kart->Bar.Filters[2]->keyValue().isEmpty());

    std::string printed;
    // The print hook is shared by the whole program. It is swapped for one that records the title
    // and put back right after the click, since the replacement refers to a local string.
    auto savedPrint = GridPrintHooks().Print;
    GridPrintHooks().Print = [&](DataGrid&, const std::string& Title) { printed = Title; };
    nav.BtnClick(nbPrint1);
    GridPrintHooks().Print = savedPrint;
    EXPECT_EQ(printed, "Настройка объектов учета");

    kart->show();
    // The key strokes below are meant for the list, so the window is shown and the grid focused
    // first.
    kart->grdTypeOper->setFocus();
    ASSERT_TRUE(kart->qType_Oper.locate("Id", qx::db::Value(50)));
    kart->pressKey(vk::Return, shift::Ctrl);
    // Ctrl+Enter closes the open object: its Status goes from 0 to -1.
    EXPECT_EQ(intValue("SELECT Status FROM Type_oper WHERE Id = 50"), -1);
    EXPECT_NE(kart->PopupMenu->items().findShortCut(textToShortCut("F3")), nullptr);

    std::vector<std::pair<int, int>> progress;
    // Stands in for the program's screen and hands out progress windows that record their
    // positions. One reference to the test's vector passes from the screen to each progress
    // object, so the steps remain readable after those objects are gone.
    struct Screen : TShopScreen {
        std::vector<std::pair<int, int>>& seen;
        explicit Screen(std::vector<std::pair<int, int>>& S) : seen(S) {}
        struct P : TShopProgress {
            std::vector<std::pair<int, int>>& seen;
            explicit P(std::vector<std::pair<int, int>>& S) : seen(S) {}
            void SetPosition(int V) override {
                // The base call comes first so that the progress object keeps its own position;
                // the pair then holds that position and the maximum.
                TShopProgress::SetPosition(V);
                seen.emplace_back(V, MaxValue());
            }
        };
        std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
            EXPECT_EQ(Setup.Msg, "Обработано %D позиций из %D ");
            EXPECT_EQ(Setup.StepPositionRefresh, 10);
            return std::make_unique<P>(seen);
        }
    };
    // SetShopScreen takes ownership of the new screen and returns the old one, which must be kept
    // and handed back below, before the vector that the recorder refers to goes out of scope.
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<Screen>(progress));
    kart->InsertRecord->MarkRecord(50);
    kart->InsertRecord->MarkRecord(51);
    answer = 1;
    kart->pressKey(vk::Delete, shift::Ctrl);
    SetShopScreen(std::move(previous));
    // Two marked objects give 1 of 2 and 2 of 2. The refresh step is 10, yet both positions are
    // reported, so the step does not thin out the calls.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper WHERE Id IN (50, 51)"), 0);

    nav.BtnClick(nbExit1);
    EXPECT_FALSE(kart->visible());
}

// The registers of additional information, the default payment object and
// the default corresponding objects are chosen in their boxes, the defaults
// among the objects their grids allow; the captions go with their boxes.
TEST_F(TypeOperKartTest, TheDefaultAndInformationBoxesWriteTheirColumns) {
    // The fixture does not clear this table, so the test removes its own two ids before inserting
    // them.
    exec("DELETE FROM ReestrListFields WHERE Id IN (7, 8)");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (7, 'Доставка', 0, 0)");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (8, 'Закрытый', 0, -1)");
    kart->SetEnabledControl(false);  // the look-ups read again, as when the window is shown
    ASSERT_TRUE(kart->qType_Oper.locate("Id", qx::db::Value(50)));
    kart->navBtnEdit();
    kart->qType_Oper["ShowInReestr"].setAsInteger(1);
    // Record 8 is closed (Status -1) and is therefore not offered; the empty first entry allows no
    // choice.
    EXPECT_EQ(kart->cmbReestrFieldsInDoc1->items(), (std::vector<std::string>{"", "Доставка"}));
    // Imitates a user's choice: the key is set first, then the handler that reacts to it is run by
    // hand.
    auto choose = [](LookupComboBox& Box, int Id) {
        Box.setKeyValue(Variant(int64_t(Id)));
        Box.OnSelect(&Box);
    };
    choose(*kart->cmbReestrFieldsInDoc1, 7);
    choose(*kart->cmbReestrFields2, 7);
    kart->grdPlatOper->SetListId(",51,");
    // The default box is filled from the grid's list by this handler, so it has to run before the
    // box's items are checked or one of them chosen.
    kart->grdPlatOper->OnChangeListId(kart->grdPlatOper);
    EXPECT_EQ(kart->cmbPlatOperByDefault->items(), (std::vector<std::string>{"", "Склад"}));
    choose(*kart->cmbPlatOperByDefault, 51);
    kart->ModelCalcPanel->CorrOperGrid->SetListId(",50,51,");
    kart->ModelCalcPanel->CorrOperGrid->OnChangeListId(kart->ModelCalcPanel->CorrOperGrid);
    EXPECT_EQ(kart->cmbCorrOperDefault2->items(), (std::vector<std::string>{"", "Касса", "Склад"}));
    choose(*kart->cmbCorrOperDefault2, 51);
    ASSERT_TRUE(kart->btnOkClick());
    EXPECT_EQ(intValue("SELECT IdReestrFieldsInDoc1 FROM Type_oper WHERE Id = 50"), 7);
    EXPECT_EQ(intValue("SELECT IdReestrFields2 FROM Type_oper WHERE Id = 50"), 7);
    EXPECT_EQ(intValue("SELECT PlatOperByDefault FROM Type_oper WHERE Id = 50"), 51);
    EXPECT_EQ(intValue("SELECT CorrOperDefault2 FROM Type_oper WHERE Id = 50"), 51);
    // The neighbouring default was never chosen and must stay unset; a write to the wrong column
    // would show here.
    EXPECT_EQ(intValue("SELECT CorrOperDefault1 FROM Type_oper WHERE Id = 50"), 0);

    // Moving between the records must switch the boxes without an edit: 51 has rows and a shop, 50
    // has neither. On returning to 50, the saved default must appear in its box again.
    ASSERT_TRUE(kart->qType_Oper.locate("Id", qx::db::Value(51)));
    EXPECT_FALSE(kart->cmbPlatOperByDefault->visible());
    EXPECT_FALSE(kart->find<Control>("lblIn")->visible());
    EXPECT_TRUE(kart->find<Control>("lblShop")->visible());
    ASSERT_TRUE(kart->qType_Oper.locate("Id", qx::db::Value(50)));
    EXPECT_TRUE(kart->find<Control>("lblIn")->visible());
    EXPECT_FALSE(kart->find<Control>("lblShop")->visible());
    EXPECT_EQ(kart->cmbCorrOperDefault2->text(), "Склад");
}

// The user's own layout of the list (ИНТЕРФЕЙС/UseGridSetting) is kept when
// the window closes and taken again when it opens; the window's help is 382.
TEST_F(TypeOperKartTest, TheListKeepsTheUsersLayout) {
    EXPECT_EQ(helpContext(*kart), 382);
    // The setting is made (off) as the program's first reading makes it.
    EXPECT_FALSE(TqxDBGrid::UseGridSetting());
    // Switches the users' layouts on through the settings; the assertion below stops the test if
    // that did not succeed, as the width could not be kept then.
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    GridUserId = 1;
    kart->show();
    kart->grdTypeOper->ColumnByField("Name")->setWidth(333);
    kart->close();
    // Drops the first window altogether, so the width of 333 can only come from the stored layout
    // and not from a form still in memory.
    app().reset();
    auto* again = app().createForm<TfrmTypeOperKart>("frmTypeOperKart");
    again->Shop = shop.get();
    again->SetEnabledControl(false);
    again->InitQuery();
    again->show();
    EXPECT_EQ(again->grdTypeOper->ColumnByField("Name")->width(), 333);
    again->close();
    // The user id is a global, so it is set back to 0 for the tests that follow.
    GridUserId = 0;
}

TEST_F(TypeOperKartTest, TheMenuItemOpensOneWindow) {
    // Removes the fixture's own window, which would otherwise be counted below.
    app().reset();
    MainShop = shop.get();
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(HasSectionOpener("itemSetTypeOperClick"));
    TSectionRequest r;
    r.Opener = "itemSetTypeOperClick";
    ASSERT_TRUE(RunSectionOpener(r));
    // The second request must find the window opened by the first; a new form each time would make
    // the count 2.
    ASSERT_TRUE(RunSectionOpener(r));
    int windows = 0;
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmTypeOperKart*>(f) != nullptr;
    EXPECT_EQ(windows, 1);
    MainShop = nullptr;
}



// Finds an entry of the "Дополнительно" submenu by its exact caption. Returns null when there is
// none, so callers assert on the result before clicking it.
MenuItem* moreItem(PopupMenu& Menu, const std::string& Caption) {
    for (MenuItem* i : Menu.items().items())
        if (i->caption() == "Дополнительно")
            for (MenuItem* sub : i->items())
                if (sub->caption() == Caption) return sub;
    return nullptr;
}


// The marked objects are copied for the owner chosen in the rename dialog,
// their codes ending in the digits typed there.
TEST_F(TypeOperKartTest, TheMarkedObjectsAreCopiedThroughTheRenameDialog) {
    InstallShopFormsScreen();
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (77, 12, '7', 'ООО \"Юг\"', 0)");
    kart->InsertRecord->MarkRecord(51);
    std::string caption;
    bool typeOperShown = true, firmShown = false;
    // The script is registered before the menu click, because it has to act while the dialog is
    // open. It copies what the dialog shows into locals, which are checked once the click has
    // returned.
    app().responder().whenShown("TfrmReplaceNameInSetting").action([&](Form& f) {
        auto& d = static_cast<TfrmReplaceNameInSetting&>(f);
        caption = d.caption();
        typeOperShown = d.pnlTypeOper->visible();
        firmShown = d.pnlFirm->visible();
        d.edtName1->setText("Склад");
        d.edtName2->setText("Склад Юг");
        // The typed digits replace the end of the code: 51 with "2" becomes 52.
        d.edtCode->setText("2");
        d.pnlFirm->SetIdValue(77);
        d.BtnOk1Click();
    });
    MenuItem* item = moreItem(*kart->PopupMenu, "Пакетное копирование объектов учета");
    ASSERT_NE(item, nullptr);
    item->click();
    EXPECT_EQ(caption, "Копирование объектов учета");
    EXPECT_FALSE(typeOperShown);
    EXPECT_TRUE(firmShown);
    EXPECT_EQ(value("SELECT Name FROM Type_oper WHERE Code = '52'").asString(), "Склад Юг");
    EXPECT_EQ(intValue("SELECT IdSpr FROM Type_oper WHERE Code = '52'"), 77);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Добавлено объектов учета: 1");
    // No script may be left waiting, which proves that the dialog was really shown.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(TypeOperKartTest, TheRenameItemReplacesAFragmentInTheObjectsNames) {
    InstallShopFormsScreen();
    app().responder().whenShown("TfrmReplaceNameInSetting").action([](Form& f) {
        auto& d = static_cast<TfrmReplaceNameInSetting&>(f);
        // The same dialog opens here in its other role: names of objects are ticked, movements are
        // not, and the code box of the copying mode is hidden.
        EXPECT_TRUE(d.chbInTypeOper->checked());
        EXPECT_FALSE(d.chbInMoves->checked());
        EXPECT_FALSE(d.edtCode->visible());
        d.edtName1->setText("Касса");
        d.edtName2->setText("Касса 1");
        d.BtnOk1Click();
    });
    MenuItem* item = moreItem(*kart->PopupMenu, "Замена фрагментов наименования в настройках");
    ASSERT_NE(item, nullptr);
    item->click();
    EXPECT_EQ(value("SELECT Name FROM Type_oper WHERE Id = 50").asString(), "Касса 1");
}

TEST_F(TypeOperKartTest, TheToolBarFiltersTheListByOwnerHidesClosedRowsAndSearches) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (77, 12, '7', 'Юг', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (78, 12, '8', 'Север', 0)");
    exec("UPDATE Type_oper SET IdSpr = 77 WHERE Id = 50");
    // Together the rows cover the cases: 50 belongs to owner 77, 51 to nobody, and 52 to owner 78
    // while being closed.
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, IdSpr, IdSettingGroup) "
         "VALUES (52, '52', 'Касса Север', -1, 0, 78, 4)");
    // The window is built again so that its list and owner box read the rows just inserted.
    app().reset();
    kart = app().createForm<TfrmTypeOperKart>("frmTypeOperKart");
    kart->Shop = shop.get();
    kart->SetEnabledControl(false);
    kart->InitQuery();
    // Joins the codes of the rows that pass the current filters. It walks the data set to its end,
    // so the current record is not kept.
    auto codes = [&] {
        std::string out;
        for (kart->qType_Oper.first(); !kart->qType_Oper.eof(); kart->qType_Oper.next())
            out += TrimRight(kart->qType_Oper["Code"].asString()) + ",";
        return out;
    };
    EXPECT_EQ(codes(), "50,51,52,");
    LookupComboBox& owner = *kart->Bar.Filters[0];
    // Owners are listed by name, not by id: Север (78) comes before Юг (77).
    EXPECT_EQ(owner.items(), (std::vector<std::string>{"", "Север", "Юг"}));
    owner.setKeyValue(Variant(int64_t(77)));
    owner.OnChange(&owner);
    // The owner's objects and those of no owner.
    EXPECT_EQ(codes(), "50,51,");
    kart->Bar.Clears[0]->click();
    EXPECT_EQ(codes(), "50,51,52,");
    kart->Bar.HideClosed->click();
    EXPECT_EQ(codes(), "50,51,");
    kart->Bar.HideClosed->click();
    owner.setKeyValue(Variant(int64_t(78)));
    owner.OnChange(&owner);
    // A search looks over every row: the filters are cleared.
    kart->Bar.Search->setText("кас");
    // Runs the search's delayed step directly instead of waiting for the typing to pause.
    kart->Bar.Search->TimerTick();
    EXPECT_TRUE(owner.keyValue().isEmpty());
    // Object 50 would be hidden by the filter on owner 78, so its presence shows that the filter
    // is gone. The lower-case "кас" matches both names beginning with Касса, the closed one
    // included.
    EXPECT_EQ(codes(), "50,52,");

    // "Поиск по фрагменту": the fragment anywhere in the name.
    kart->Bar.Search->ClearText();
    kart->FilterChanged();
    kart->show();
    MenuItem* fragment = nullptr;
    for (MenuItem* i : kart->PopupMenu->items().items())
        if (i->caption() == "Поиск по фрагменту" && i->visible()) fragment = i;
    ASSERT_NE(fragment, nullptr);
    fragment->click();
    ASSERT_TRUE(kart->Bar.ContextSearch->visible());
    kart->typeText("евер");
    kart->pressKey(vk::Return);
    // The leading asterisk marks a match anywhere in the name, and the text is put in upper case;
    // "евер" then finds only "Касса Север".
    EXPECT_EQ(kart->Bar.Search->text(), "*ЕВЕР");
    EXPECT_EQ(codes(), "52,");
}

TEST_F(TypeOperKartTest, TheCommonPageShowsCurrencyBookAccountOwnerAndBranchByTheirRules) {
    kart->navBtnEdit();
    ASSERT_TRUE(kart->Editing());
    EXPECT_FALSE(kart->cmbCurrency->visible());
    kart->chkUseCurrency->setChecked(true);
    EXPECT_TRUE(kart->cmbCurrency->visible());
    EXPECT_FALSE(kart->pnlBuhSchet->visible());

    const int owners = shop->IdTypeSprOfOwners;
    // With no owners' reference defined, the picker's button must explain which setting is needed.
    // The old value is restored straight after the click, before the checks, because the shop
    // belongs to the fixture.
    shop->IdTypeSprOfOwners = 0;
    kart->pnlIdSpr->OnButtonClick();
    shop->IdTypeSprOfOwners = owners;
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "Определите тип справочника <Субъекты хозяйствования> (Общие параметры системы => ОСНОВНАЯ_НАСТРОЙКА)");
}

} // namespace
