// Counting without typing: scanned codes, the keyboard scanner, a text file
// and the data-collection terminal.

#include "warehouse/RevisionLabel.h"

#include "WarehouseFixture.h"
#include "core/data/ReportVariables.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "goods/AskSection.h"
#include "goods/LabelKart.h"
#include "platform/os/CodePage.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "support/TempDir.h"
#include "goods/GoodsInfoMoves.h"
#include "platform/ui/Docking.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "warehouse/Revision.h"
#include "warehouse/ShopRevision.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::ui;

namespace {

TEST(RevisionImportLine, ReadsTheThreeKeysInAnyCaseAndRefusesWhatIsNoQuantity) {
    struct Case {
        const char* line;
        bool blank;
        bool error;
        const char* code;
        double kol, cena;
        int kom;
    };
    const Case cases[] = {
        {"codelabel=a1; kol=2.5; cena=10.5", false, false, "A1", 2.5, 10.5, 0},
        {"CENA=3;KOL=1;CODELABEL= b2 ;IDREVKOM=7", false, false, "B2", 1, 3, 7},
        {"CODELABEL=A1;KOL=2,5;CENA=10", false, true, "", 0, 0, 0},
        {"CODELABEL=A1;KOL=2", false, true, "", 0, 0, 0},
        {"CODELABEL=A1;KOL=0;CENA=1", false, true, "", 0, 0, 0},
        {"KOL=1;CENA=1", false, true, "", 0, 0, 0},
        {"   ", true, false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TRevisionImportLine l = ParseRevisionImportLine(c.line);
        EXPECT_EQ(l.Blank, c.blank) << c.line;
        EXPECT_EQ(!l.Error.empty(), c.error) << c.line;
        if (c.blank || c.error) continue;
        EXPECT_EQ(l.Code, c.code) << c.line;
        EXPECT_DOUBLE_EQ(l.Kol, c.kol) << c.line;
        EXPECT_DOUBLE_EQ(l.Cena, c.cena) << c.line;
        EXPECT_EQ(l.IdRevKom, c.kom) << c.line;
    }
}

TEST(RevisionWedge, QuickDigitsEndedByEnterAreACodeAndSlowOnesAreTypedBack) {
    using R = TKeyboardWedge::Result;
    {
        TKeyboardWedge w(kRevisionWedgeRules);
        EXPECT_EQ(w.KeyUp(U'1', 0).kind, R::Held);
        EXPECT_EQ(w.KeyUp(U'2', 20).kind, R::Held);
        EXPECT_EQ(w.KeyUp(U'3', 40).kind, R::Held);
        const R scan = w.KeyUp(U'\r', 60);
        EXPECT_EQ(scan.kind, R::Scan);
        EXPECT_EQ(scan.text, "123");
    }
    {
        // A lone digit goes back after 50 ms.
        TKeyboardWedge w(kRevisionWedgeRules);
        EXPECT_EQ(w.KeyUp(U'7', 0).kind, R::Held);
        EXPECT_EQ(w.Tick(30).kind, R::None);
        const R back = w.Tick(50);
        EXPECT_EQ(back.kind, R::Release);
        EXPECT_EQ(back.text, "7");
    }
    {
        // Digits typed slowly go back one by one.
        TKeyboardWedge w(kRevisionWedgeRules);
        std::string typed;
        for (int i = 0; i < 3; ++i) {
            w.KeyUp(char32_t(U'4' + i), i * 100.0);
            const R r = w.Tick(i * 100.0 + 60);
            EXPECT_EQ(r.kind, R::Release);
            typed += r.text;
        }
        EXPECT_EQ(typed, "456");
    }
    {
        // Quick digits without Enter are a person's typing too.
        TKeyboardWedge w(kRevisionWedgeRules);
        w.KeyUp(U'1', 0);
        w.KeyUp(U'2', 10);
        const R r = w.Tick(70);
        EXPECT_EQ(r.kind, R::Release);
        EXPECT_EQ(r.text, "12");
    }
}

class RevisionLabelScanTest : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        exec("UPDATE Label SET BarCode = '4600000000011' WHERE Id = 1");
        exec("UPDATE Label SET BarCode = '4600000000028' WHERE Id IN (2, 3)");
        exec("UPDATE Label SET BarCode = '2512345', LargeKoef = 0 WHERE Id = 4");
        user.Rights.SetText("3=,306,\r\n306=,1,2,3,5,6,\r\n");
        revision(1, 10, "15.01.2024", 0, 0);
        codes.PrefWeight = "25";
        shop->csBarCode = &codes;
        devices.Scaner->SetPresent(true);
        shop->Devices = &devices;
        TAskSectionChoice c;
        c.IdTypeOper = 1;
        c.IdSection = 10;
        TfrmRevision* w = OpenRevisionRegister(*shop, 306, 0, c);
        sheet = OpenRevisionSheet(*w, false);
        ASSERT_TRUE(sheet);
        sheet->activate();
        app().setActiveForm(sheet);
    }
    void TearDown() override {
        shop->Devices = nullptr;
        shop->csBarCode = nullptr;
        WarehouseFixture::TearDown();
    }
    static std::string counted() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT IdLabel, KolReal FROM Revision_R WHERE IdRev = 1 "
                                                            "ORDER BY IdLabel")
                                 .Rows)
            out += r[0].asString() + "=" + qx::db::Value(RoundToDigits(4, r[1].asDouble())).asString() + " ";
        return out;
    }
    TcsBarCode codes;
    TcsEquipment devices;
    TfrmRevisionLabel* sheet = nullptr;
};

TEST_F(RevisionLabelScanTest, WithBothTogglesAScannedItemIsAddedAndCounted) {
    sheet->btnAddByBarCode->setDown(true);
    sheet->btnAuto->setDown(true);
    devices.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(counted(), "1=1 ");
    devices.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(counted(), "1=2 ");
    // A code of two items adds both, counts neither and says so.
    boxes.clear();
    devices.Scaner->DeliverBarCode("4600000000028");
    EXPECT_EQ(counted(), "1=2 2=0 3=0 ");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Найдено несколько товаров со штрихкодом 4600000000028");
    // A weight code counts its weight.
    devices.Scaner->DeliverBarCode("2512345012345");
    EXPECT_EQ(counted(), "1=2 2=0 3=0 4=1.234 ");
}

// In a sheet of an object whose goods are prepared, a scanned item with a
// recipe valid on the revision date is marked to be broken into its
// products; the found rows come sorted by their bar codes.
TEST_F(RevisionLabelScanTest, AScannedItemWithARecipeIsMarkedToBeBrokenIntoItsProducts) {
    exec("DELETE FROM MF_CALCULATION");
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, Status) VALUES (1, 2, '01.01.2024', 0)");
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, Status) VALUES (2, 1, '01.02.2024', 0)");
    sheet->Service->LISTIDOPERWCALCS = "1";
    sheet->FormShow();
    ASSERT_TRUE(sheet->RecipeMode);
    EXPECT_EQ(sheet->GetCalculationId(2), 1);
    EXPECT_EQ(sheet->GetCalculationId(1), 0);  // its recipe starts later
    sheet->btnAddByBarCode->setDown(true);
    sheet->btnAuto->setDown(true);
    devices.Scaner->DeliverBarCode("4600000000028");
    devices.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(sheet->SortField, "LABEL_BARCODE");
    sheet->btnAddByBarCode->setDown(false);
    devices.Scaner->DeliverBarCode("4600000000011");
    std::string marks;
    for (const auto& r : SelectRows(MainConnectionName,
                                    "SELECT IdLabel, DOCALCPRODUCT FROM Revision_R WHERE IdRev = 1 ORDER BY IdLabel")
                             .Rows)
        marks += r[0].asString() + ":" + r[1].asString() + " ";
    EXPECT_EQ(marks, "1:0 2:1 3:0 ");
    EXPECT_EQ(counted(), "1=2 2=0 3=0 ");
    exec("DELETE FROM MF_CALCULATION");
}

TEST_F(RevisionLabelScanTest, AViewOnlySheetOnlySearchesAndAnUnknownCodeTurnsTheGridRed) {
    row(1, 1, 1, 5, 1);
    sheet->SetViewOnly(true);
    sheet->btnAddByBarCode->setDown(true);
    sheet->btnAuto->setDown(true);
    devices.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(counted(), "1=5 ");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    Color seen = 0;
    std::string said;
    const MessageHandler keep = SetMessageHandler([&](const MessageRequest& r) {
        seen = sheet->grd->color();
        said = r.text;
        return 1;
    });
    devices.Scaner->DeliverBarCode("999");
    SetMessageHandler(keep);
    EXPECT_EQ(said, "Товар не найден !!!");
    EXPECT_EQ(seen, color::Red);
    EXPECT_NE(sheet->grd->color(), color::Red);
    EXPECT_EQ(counted(), "1=5 ");
}

TEST_F(RevisionLabelScanTest, TheTerminalsLinesCountAndAQuantityThatIsNoNumberIsListed) {
    TShopRevision rev(*shop);
    std::vector<std::string> errors;
    const int n = rev.FillLabelFromLines(1, 0, 0, "", {"4600000000011,2.5", "4600000000011", "4600000000011;abc", "777"},
                                         errors);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(counted(), "1=3.5 ");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Неверное количество в строке <4600000000011;abc>");
    EXPECT_EQ(errors[1], "Штрихкод <777> не найден");
}

TEST_F(RevisionLabelScanTest, CtrlTImportsATextFileAndShiftTReadsTheTerminal) {
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "rev.txt").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << qx::os::utf8ToCp1251("codelabel=a2; kol=2.5; cena=10.5\r\n\r\nCODELABEL=A3;KOL=2,5;CENA=1\r\n"
                                    "CODELABEL=Z9; KOL=1; CENA=1\r\n");
    }
    sheet->AskFileName = [&] { return file; };
    std::vector<std::string> listed;
    sheet->ShowErrors = [&](const std::vector<std::string>& Lines, const std::string&) { listed = Lines; };
    sheet->setActiveControl(sheet->grd);
    sheet->pressKey(KeyCode('T'), shift::Ctrl);
    EXPECT_EQ(counted(), "2=2.5 ");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[2], "Не удалось импортировать строку: CODELABEL=A3;KOL=2,5;CENA=1");
    // An unknown code is listed by its line as read.
    EXPECT_EQ(listed[3], "Не удалось импортировать строку: CODELABEL=Z9;KOL=1;CENA=1");
    EXPECT_DOUBLE_EQ(value("SELECT CenaReal FROM Revision_R WHERE IdLabel = 2").asDouble(), 10.5);
    sheet->Service->ReadTerminal = [](std::vector<std::string>& Lines) {
        Lines = {"4600000000011;2"};
        return 2;
    };
    sheet->pressKey(KeyCode('T'), shift::Shift);
    EXPECT_EQ(counted(), "1=2 2=2.5 ");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 2);
}

TEST_F(RevisionLabelScanTest, TheTerminalsLinesAreCountedUnderAProgressWindowThatAdvancesByTens) {
    sheet->Service->ReadTerminal = [](std::vector<std::string>& Lines) {
        Lines = {"4600000000011;2", "777"};
        Lines.insert(Lines.end(), 10, "4600000000011");
        return 2;
    };
    std::vector<std::string> seen;
    const InfoMemoPresenter before =
        SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
            for (Form* f : app().forms())
                if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                    seen.push_back(w->caption() + " " + std::to_string(w->ProgressBar->position()) + " из " +
                                   std::to_string(w->ProgressBar->max()));
            seen.push_back(Caption + ": " + Lines.at(0));
        });
    sheet->setActiveControl(sheet->grd);
    sheet->pressKey(KeyCode('T'), shift::Shift);
    SetInfoMemoPresenter(before);
    EXPECT_EQ(seen, (std::vector<std::string>{"Связь с терминалом для сбора данных 10 из 12",
                                              "Ошибки при приеме данных: Штрихкод <777> не найден"}));
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    EXPECT_EQ(counted(), "1=12 ");
}

TEST_F(RevisionLabelScanTest, TheSearchRunsOnTheSortedColumnAndTheCaptionNamesIt) {
    struct Case {
        const char* sort;
        const char* field;
        bool upper;
    };
    auto anyText = [](const std::string& Column) { return Column == "EDLABEL"; };
    for (Case c : {Case{"", "L.FULLNAME_IND", false}, Case{"LABEL_CODE", "L.CODE", false},
                   Case{"LABEL_BARCODE", "L.BARCODE", false}, Case{"LABEL_ED", "L.ED", true},
                   Case{"EDLABEL", "Revision_R.EDLABEL", true}, Case{"KOLREAL", "L.FULLNAME_IND", false}}) {
        const TRevisionSearchField f = RevisionSearchField(c.sort, anyText);
        EXPECT_EQ(f.Field, c.field) << c.sort;
        EXPECT_EQ(f.Upper, c.upper) << c.sort;
    }
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    row(3, 1, 3, 1, 1);
    sheet->QueryOpen();
    // Two parts of a word joined by "*": the name starts with one and has the other.
    sheet->edtSearch->setText("КО*Е");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_NE(sheet->caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << sheet->caption();
    sheet->SetSortField("LABEL_CODE");
    sheet->edtSearch->setText("A3");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("LABEL_CODE").asString(), "A3");
    EXPECT_NE(sheet->caption().find("Контекстный фильтр по полю Код"), std::string::npos) << sheet->caption();
    sheet->FilterOffClick();
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 3);
}

// A user field of goods shown in lists: its column on the sheet with the
// caption and width of its description, its value from the goods item, the
// sort by it through its replacement and the search on it.
TEST_F(RevisionLabelScanTest, GoodsUserFieldsAreColumnsTheSheetSortsAndSearchesBy) {
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABEL' AND "
              "RDB$FIELD_NAME = 'REVCOLOR'")
            .asInt64() == 0)
        exec("ALTER TABLE Label ADD REVCOLOR VARCHAR(20)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
         "ShowInReestr, WidthInReestr, IsVisible, Status, Nomer) VALUES (903, 'LABEL', 0, 'REVCOLOR', 'Цвет', 0, '20', "
         "1, 40, 1, 0, 1)");
    exec("UPDATE Label SET REVCOLOR = CASE Id WHEN 1 THEN 'синий' WHEN 2 THEN 'белый' ELSE 'алый' END");
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    row(3, 1, 3, 1, 1);
    sheet->FormShow();
    TcsColumn* column = nullptr;
    for (int i = 0; i < sheet->grd->columnCount(); ++i)
        if (auto* c = dynamic_cast<TcsColumn*>(sheet->grd->column(i)); c && c->GetFieldName() == "LABEL_REVCOLOR")
            column = c;
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->title(), "Цвет");
    EXPECT_EQ(column->width(), 40);
    EXPECT_EQ(sheet->SortReplaces["LABEL_REVCOLOR"], "L.REVCOLOR");
    sheet->SetSortField("LABEL_REVCOLOR");
    std::string order;
    for (sheet->qRevision_R.first(); !sheet->qRevision_R.eof(); sheet->qRevision_R.next())
        order += sheet->qRevision_R.fieldByName("LABEL_REVCOLOR").asString() + " ";
    EXPECT_EQ(order, "алый белый синий ");
    // The search runs on the sorted user field, case ignored.
    sheet->edtSearch->setText("БЕЛ");
    ASSERT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("IDLABEL").asInteger(), 2);
    EXPECT_NE(sheet->caption().find("Контекстный фильтр по полю Цвет"), std::string::npos) << sheet->caption();
    // A quantity typed in the grid still writes the row (the goods columns stay unwritten).
    sheet->FilterOffClick();
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
}

// Several bar codes per item: sorted by bar code, a search by a further
// code of an item reads the bar-code table and finds that item's row.
TEST_F(RevisionLabelScanTest, ASearchByAFurtherBarCodeFindsTheItemsRow) {
    goods->UseBarCode = true;
    goods->IsSomeBarCodeOnLabel = true;
    exec("DELETE FROM LabelBarCode");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 3, '4699999999995')");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (2, 1, '4600000000011')");
    row(1, 1, 1, 1, 1);
    row(3, 1, 3, 1, 1);
    sheet->QueryOpen();
    sheet->SetSortField("LABEL_BARCODE");
    sheet->edtSearch->setText("46999");
    EXPECT_TRUE(sheet->BarCodeTable);
    ASSERT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("IDLABEL").asInteger(), 3);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("LABEL_BARCODE").asString(), "4699999999995");
    sheet->FilterOffClick();
    EXPECT_FALSE(sheet->BarCodeTable);
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 2);
    goods->UseBarCode = false;
    goods->IsSomeBarCodeOnLabel = false;
    exec("DELETE FROM LabelBarCode");
}

// With the goods setting that remembers the last search, the sheet opens
// with it applied and keeps the one left in it.
TEST_F(RevisionLabelScanTest, TheLastGoodsSearchComesBack) {
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    const bool kept = shop->RememberLastSearchLabel;
    shop->RememberLastSearchLabel = true;
    shop->SetLastLabelSearch("КОФ");
    sheet->edtSearch->setText("");
    sheet->FormShow();
    EXPECT_EQ(sheet->edtSearch->text(), "КОФ");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    sheet->edtSearch->setText("ЧА");
    sheet->close();
    EXPECT_EQ(shop->GetLastLabelSearch(), "ЧА");
    shop->RememberLastSearchLabel = kept;
    shop->SetLastLabelSearch("");
}

// The sheet's window layout kept in a folder of the test.
struct RevisionSheetLayoutUser : TLayoutUser {
    std::string Folder;
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return Folder; }
};

// "Движение" docks the movements of the current goods item and follows the
// row; the group box follows its menu item; both come back with the sheet.
TEST_F(RevisionLabelScanTest, TheMovementsPanelFollowsTheRowAndComesBackOpen) {
    qx::test::TempDir dir;
    RevisionSheetLayoutUser layoutUser;
    layoutUser.Folder = dir.path().string();
    sheet->FormLayout->User = &layoutUser;
    TLayoutUser* const keptUser = FormLayoutDefaultUser;
    FormLayoutDefaultUser = &layoutUser;
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    sheet->QueryOpen();
    sheet->qRevision_R.first();
    ASSERT_TRUE(sheet->btnMoves->visible());
    EXPECT_FALSE(sheet->pnlMoves->visible());
    sheet->btnMoves->setDown(true);
    sheet->btnMovesClick();
    EXPECT_TRUE(sheet->pnlMoves->visible());
    const int first = sheet->qRevision_R.fieldByName("IDLABEL").asInteger();
    EXPECT_EQ(sheet->frmMovesKart->IdLabel, first);
    sheet->qRevision_R.next();
    sheet->MovesTimer();
    EXPECT_EQ(sheet->frmMovesKart->IdLabel, 3 - first);
    EXPECT_FALSE(sheet->grd->showGroupBox());
    sheet->nav->GroupItem->click();
    EXPECT_TRUE(sheet->grd->showGroupBox());
    EXPECT_TRUE(sheet->nav->GroupItem->checked());
    sheet->close();
    app().processMessages();
    TfrmRevision* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmRevision*>(f)) w = r;
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* again = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->btnMoves->down());
    EXPECT_TRUE(again->pnlMoves->visible());
    EXPECT_TRUE(again->grd->showGroupBox());
    sheet = again;
    FormLayoutDefaultUser = keptUser;
}

// The search edit's hint in the status bar, the counted quantities bold
// while typed in the grid, and the search switched off.
TEST_F(RevisionLabelScanTest, TheSearchHintBoldQuantitiesAndTheSearchSwitchedOff) {
    row(1, 1, 1, 1, 1);
    sheet->QueryOpen();
    sheet->SearchEntered();
    ASSERT_EQ(sheet->StatusBar->panels().size(), 1u);
    EXPECT_EQ(sheet->StatusBar->panels()[0].text,
              "При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    sheet->GridEntered();
    EXPECT_GT(sheet->StatusBar->panels().size(), 1u);
    int kolColumn = -1;
    for (int i = 0; i < sheet->grd->columnCount(); ++i)
        if (sheet->grd->column(i)->fieldName() == "KOLREAL") kolColumn = i;
    ASSERT_GE(kolColumn, 0);
    auto bold = [&] {
        GridCell cell;
        cell.row = 0;
        cell.column = kolColumn;
        if (sheet->grd->OnDrawCell) sheet->grd->OnDrawCell(*sheet->grd, cell);
        return cell.style.font.bold;
    };
    EXPECT_FALSE(bold());
    sheet->SetCellEditMode(true);
    EXPECT_TRUE(bold());
    EXPECT_TRUE(sheet->nav->Buttons(nbEdit1)->down());
    sheet->SetCellEditMode(false);
    EXPECT_TRUE(sheet->edtSearch->visible());
    sheet->btnNotSearch->setDown(true);
    sheet->SetSearchDisabled(true);
    EXPECT_FALSE(sheet->edtSearch->visible());
    sheet->SetSearchDisabled(false);
    EXPECT_TRUE(sheet->edtSearch->visible());
}

// The bar starts with "Сформировать список" (Ctrl+Insert clicks it), which
// view-only hides; the navigator's refresh reads the rows again, its
// preview offers the reports of the sheet's list with the sheet's values,
// and its edit button types into rows of goods items only.
TEST_F(RevisionLabelScanTest, TheBarAndTheNavigatorOfTheSheet) {
    std::vector<std::string> bar;
    for (ToolButton* b : sheet->barScan->buttons()) bar.push_back(b->caption());
    EXPECT_EQ(bar, (std::vector<std::string>{"Сформировать список", "Авто ввод", "По штрих-коду добавлять товар",
                                             "Отключить поиск ", "Движение"}));
    answer = 3;  // "Нет"
    boxes.clear();
    sheet->setActiveControl(sheet->grd);
    sheet->pressKey(vk::Insert, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Сформировать список товаров ?"});
    // No row to type into: the edit button stays up.
    sheet->nav->Buttons(nbEdit1)->click();
    EXPECT_FALSE(sheet->CellEditMode);
    EXPECT_FALSE(sheet->nav->Buttons(nbEdit1)->down());
    // Refresh shows what another workstation wrote.
    row(1, 1, 1, 2, 10);
    sheet->nav->Buttons(nbRefresh1)->click();
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    sheet->nav->Buttons(nbEdit1)->click();
    EXPECT_TRUE(sheet->CellEditMode);
    sheet->nav->Buttons(nbEdit1)->click();
    // The sheet's list as a folder of reports.
    const TSelectedRows list = SelectRows(MainConnectionName, "SELECT Id, FileName FROM ListReports WHERE Id = 24");
    if (list.Empty()) exec("INSERT INTO ListReports (Id, Parent, Name) VALUES (24, 0, 'Ревизии')");
    else exec("UPDATE ListReports SET FileName = NULL WHERE Id = 24");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (2402, 24, 'Опись', 'o.frf')");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (2403, 24, 'Акт', 'a.frf')");
    user.ReportRights.SetText(",2402,2403,");
    std::string offered;
    app().responder().whenShown("frmSelReport").action([&](Form& f) { offered = f.name(); }).key(vk::Escape);
    sheet->nav->Buttons(nbPreview1)->click();
    EXPECT_EQ(offered, "frmSelReport") << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(ReportVariables().Get("IdRevision").asString(), "1");
    EXPECT_EQ(ReportVariables().Get("IdLabel").asString(), "1");
    exec("DELETE FROM ListReports WHERE Id IN (2402, 2403)");
    if (list.Empty()) exec("DELETE FROM ListReports WHERE Id = 24");
    else exec("UPDATE ListReports SET FileName = :F WHERE Id = 24", {{"F", list.Rows[0][1]}});
    sheet->SetViewOnly(true);
    EXPECT_FALSE(sheet->btnMakeList->visible());
}

// Keys: the moving keys take the search edit's user to the grid, letters
// typed in the grid search, and in in-place editing Enter writes the row
// and goes on to the next one.
TEST_F(RevisionLabelScanTest, KeysMoveBetweenTheSearchAndTheGridAndEnterWritesTheTypedRow) {
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    sheet->QueryOpen();
    sheet->setActiveControl(sheet->edtSearch);
    sheet->pressKey(vk::Down);
    EXPECT_EQ(sheet->activeControl(), sheet->grd);
    sheet->typeText("К");
    EXPECT_EQ(sheet->activeControl(), sheet->edtSearch);
    EXPECT_EQ(sheet->edtSearch->text(), "К");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    sheet->FilterOffClick();
    sheet->setActiveControl(sheet->grd);
    sheet->SetCellEditMode(true);
    // By name: "Кофе" (row 2), then "Чай" (row 1).
    sheet->qRevision_R.first();
    ASSERT_EQ(sheet->qRevision_R.fieldByName("ID").asInteger(), 2);
    sheet->grd->setFocusedColumn(sheet->grd->ColumnByField("KOLREAL")->index());
    sheet->pressKey(vk::F2);
    sheet->typeText("7");
    sheet->WedgeTick(double(app().nowMs()) + 60);
    sheet->pressKey(vk::Return);
    EXPECT_FALSE(sheet->qRevision_R.editing());
    EXPECT_EQ(sheet->qRevision_R.fieldByName("ID").asInteger(), 1);
    EXPECT_EQ(counted(), "1=1 2=7 ");
    // At the end it stays on the last row.
    sheet->pressKey(vk::Return);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("ID").asInteger(), 1);
    sheet->SetCellEditMode(false);
}

// "Поиск по фрагменту" (Shift+F7) asks for a fragment of the name and finds
// it anywhere in the name.
TEST_F(RevisionLabelScanTest, TheContextSearchFindsAFragmentAnywhereInTheName) {
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    sheet->QueryOpen();
    sheet->setActiveControl(sheet->grd);
    sheet->pressKey(vk::F7, shift::Shift);
    ASSERT_TRUE(sheet->ContextSearch1->visible());
    EXPECT_EQ(sheet->activeControl(), sheet->ContextSearch1);
    sheet->typeText("АЙ");
    sheet->pressKey(vk::Return);
    EXPECT_FALSE(sheet->ContextSearch1->visible());
    EXPECT_EQ(sheet->edtSearch->text(), "*АЙ");
    EXPECT_EQ(sheet->activeControl(), sheet->grd);
    ASSERT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("IDLABEL").asInteger(), 1);
    EXPECT_NE(sheet->caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << sheet->caption();
}

// "Редактирование карточки товара" (Ctrl+F4) opens the goods card of the
// row restricted to the categories the section keeps.
TEST_F(RevisionLabelScanTest, TheGoodsCardOfTheRowOffersTheSectionsCategories) {
    exec("UPDATE CommonSpr SET LabelCategories = ',1,' WHERE Id = 10");
    shop->UseCategoryBySection = true;
    user.Rights.SetText("3=,306,\r\n306=,1,2,3,5,6,\r\n304=,1,\r\n");
    row(1, 1, 1, 1, 1);
    sheet->FormShow();
    ASSERT_TRUE(sheet->itemEditLabel->visible());
    std::string filter;
    app().responder().whenShown("frmLabelKart").action([&](Form& f) {
        filter = dynamic_cast<TfrmLabelKart&>(f).CategoryFilter;
    }).key(vk::Escape);
    sheet->setActiveControl(sheet->grd);
    sheet->pressKey(vk::F4, shift::Ctrl);
    EXPECT_EQ(filter, "1");
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");
}

} // namespace
