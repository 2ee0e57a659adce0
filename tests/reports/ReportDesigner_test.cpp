#include "reports/ReportDesigner.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportDesignerModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/SyntaxMemo.h"
#include "reports/PreviewListReport.h"
#include "reports/PrintFormSetting.h"
#include "reports/ReportUserFunctions.h"
#include "reports/SelReport.h"
#include "reports/csReport.h"
#include "shell/EnterpriseSetup.h"
#include "support/CodeMemoInstalled.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::report;
using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

std::string designedFileText(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A click where a person would click: the middle of a control.
void designerClickOn(Form& f, Control& c) {
    const Point p = f.screenToClient(c.clientToScreen({c.width() / 2, c.height() / 2}));
    f.clickAt(p.x, p.y);
}

void designerClickPage(TfrmReportDesigner& d, double x, double y, ShiftState s = shift::None) {
    const Point p = d.FormPointOf(x, y);
    d.clickAt(p.x, p.y, s);
}

ToolButton* designerPaletteButton(TfrmReportDesigner& d, const std::string& className) {
    const auto items = d.Model().Palette();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].ClassName == className) return d.PaletteButtons.at(i);
    return nullptr;
}

// Types a new value into a row of the inspector as a person does: the row's
// value is selected on entering it, so the typed text replaces it.
void designerTypeInto(TfrmReportDesigner& d, const std::string& row, const std::string& text) {
    d.pgInspector->setFocus();
    PropertyGridRow* r = d.pgInspector->findRow(row);
    ASSERT_NE(r, nullptr) << row;
    d.pgInspector->setFocusedRow(r);
    d.typeText(text);
}

class ReportDesignerTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer ? answer(r) : DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    qx::test::TempDir dir;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    MessageHandler answer;
};

TEST_F(ReportDesignerTest, AReportIsDrawnByPaletteMouseKeysAndInspectorAndSaved) {
    TfrReport report;
    report.FileName = (dir / "list.frf").string();
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    std::string saved;
    d->OnSave = [&](const std::string& text) {
        saved = text;
        return true;
    };
    d->show();
    EXPECT_EQ(d->caption(), "Дизайнер отчетов - list.frf");
    // A title band: the band dialog asks which one.
    app().responder().whenShown("frmBandKind").action([](Form& f) {
        auto* list = f.find<ListBox>("lstBands");
        list->setItemIndex(0);  // "Заголовок отчета"
        f.find<Button>("btnOk")->click();
    });
    designerClickOn(*d, *designerPaletteButton(*d, "TfrBandView"));
    EXPECT_EQ(d->Model().Tool(), "TfrBandView");
    designerClickPage(*d, 300, 300);
    auto* band = dynamic_cast<TfrBandView*>(report.FindObject("ReportTitle1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Type, BandType::ReportTitle);
    // A memo on it, its text typed into the inspector.
    designerClickOn(*d, *designerPaletteButton(*d, "TfrMemoView"));
    designerClickPage(*d, 40, 44);
    auto* memo = dynamic_cast<TfrMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    designerTypeInto(*d, "Memo", "Остатки на [DATE]");
    EXPECT_EQ(memo->MemoText(), "Остатки на [DATE]");
    designerTypeInto(*d, "Width", "300");
    EXPECT_EQ(memo->dx, 300);
    // One undo takes the whole typed text back.
    d->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(memo->dx, 96);
    d->pressKey('Y', shift::Ctrl);
    EXPECT_EQ(memo->dx, 300);
    // Arrow keys on the page move it, Shift sizes it.
    designerClickPage(*d, 50, 50);
    for (int i = 0; i < 3; ++i) d->pressKey(vk::Right);
    d->pressKey(vk::Down, shift::Shift);
    EXPECT_EQ(memo->x, 52);
    EXPECT_EQ(memo->dy, 24);
    EXPECT_EQ(d->caption(), "Дизайнер отчетов - list.frf *");
    EXPECT_EQ(d->pgInspector->findRow("Left")->editors[0].value, "52");
    // Typed again after another row, a value is replaced, not added to;
    // after the caret is moved the typed digits go on from it.
    designerTypeInto(*d, "Width", "244");
    designerTypeInto(*d, "Height", "30");
    designerTypeInto(*d, "Width", "138");
    EXPECT_EQ(memo->dx, 138);
    EXPECT_EQ(memo->dy, 30);
    d->pressKey(vk::Right);
    d->typeText("0");
    EXPECT_EQ(memo->dx, 1380);
    // The tree lists the page, the band and the memo under it.
    ASSERT_GE(d->tvObjects->allNodes().size(), 3u);
    EXPECT_EQ(d->tvObjects->allNodes()[2]->text(), "Memo1");
    d->pressKey('S', shift::Ctrl);
    EXPECT_EQ(d->caption(), "Дизайнер отчетов - list.frf");
    TfrReport back;
    back.LoadFromString(saved);
    ASSERT_NE(back.FindObject("Memo1"), nullptr);
    EXPECT_EQ(back.FindObject("Memo1")->x, 52);
    EXPECT_EQ(back.FindObject("Memo1")->MemoText(), "Остатки на [DATE]");
    d->free();
}

TEST_F(ReportDesignerTest, AMemosTextIsEditedInACodeMemoOpenedByADoubleClick) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    app().responder().whenShown("frmBandKind").action([](Form& f) {
        f.find<ListBox>("lstBands")->setItemIndex(0);
        f.find<Button>("btnOk")->click();
    });
    designerClickOn(*d, *designerPaletteButton(*d, "TfrBandView"));
    designerClickPage(*d, 300, 300);
    designerClickOn(*d, *designerPaletteButton(*d, "TfrMemoView"));
    designerClickPage(*d, 40, 44);
    auto* memo = dynamic_cast<TfrMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    designerTypeInto(*d, "Memo", "Остатки");
    bool seen = false;
    app().responder().whenShown("frmExpressionEditor").action([&](Form& f) {
        auto* code = dynamic_cast<TfrSyntaxMemo*>(f.find<Memo>("memExpression"));
        ASSERT_NE(code, nullptr);
        seen = true;
        EXPECT_EQ(f.caption(), "Текст объекта Memo1");
        EXPECT_EQ(f.activeControl(), code);
        EXPECT_EQ(code->SyntaxType(), stPascal);
        f.pressKey(vk::End);
        f.typeText(" на складе");
        f.find<Button>("btnOk")->click();
    });
    const Point p = d->FormPointOf(50, 50);
    d->dblClickAt(p.x, p.y);
    EXPECT_TRUE(seen);
    EXPECT_EQ(memo->MemoText(), "Остатки на складе");
    d->Model().MarkSaved();
    d->free();
}

// A text outside every band never prints: saving says so, names it, and
// saves the report as it is; on a band it saves without a word.
TEST_F(ReportDesignerTest, SavingWarnsOfTheObjectsOutsideEveryBand) {
    TfrReport report;
    report.FileName = (dir / "bands.frf").string();
    int saves = 0;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->OnSave = [&](const std::string&) { return ++saves > 0; };
    d->show();
    TfrBandView* band = d->Model().AddBand(BandType::ReportTitle);
    ASSERT_NE(band, nullptr);
    TfrView* inside = d->Model().AddObject("TfrMemoView", band->x + 10, band->y + 4);
    TfrView* outside = d->Model().AddObject("TfrMemoView", 40, band->y + band->dy + 200);
    ASSERT_TRUE(inside && outside);
    boxes.clear();
    d->pressKey('S', shift::Ctrl);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Объекты вне полос не печатаются: " + outside->Name +
                                              ". Перенесите их на полосу"});
    outside->y = inside->y;
    boxes.clear();
    d->pressKey('S', shift::Ctrl);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    d->Model().MarkSaved();
    d->free();
}

TEST_F(ReportDesignerTest, ClosingWithChangesAsksAndOnlyCancelKeepsTheWindow) {
    TfrReport report;
    report.FileName = (dir / "close.frf").string();
    int saves = 0;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->OnSave = [&](const std::string&) { return ++saves > 0; };
    d->show();
    d->Model().AddBand(BandType::PageHeader);
    answer = [](const MessageRequest&) { return 3; };  // "Отмена"
    EXPECT_FALSE(d->closeQuery());
    answer = [](const MessageRequest&) { return 1; };  // "Да"
    EXPECT_TRUE(d->closeQuery());
    EXPECT_EQ(saves, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Сохранить изменения в отчете?");
    // Nothing changed since: no question.
    boxes.clear();
    EXPECT_TRUE(d->closeQuery());
    EXPECT_TRUE(boxes.empty());
    d->free();
}

TEST_F(ReportDesignerTest, AFileThatIsNotATemplateIsRefusedAndTheReportKept) {
    TfrReport report;
    report.AddPage().Add<TfrMemoView>("Kept");
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    const std::string good = d->Model().Text();
    std::ofstream(dir / "cut.frf") << good.substr(0, good.size() / 2);
    EXPECT_FALSE(d->OpenFile((dir / "cut.frf").string()));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("cut.frf"), std::string::npos) << boxes.back();
    EXPECT_EQ(d->Model().Text(), good);
    d->free();
}

// The print-form setup of an enterprise: the shipped goods invoice as a row.
class ShippedInvoiceDesign : public ReportDesignerTest {
protected:
    void SetUp() override {
        ReportDesignerTest::SetUp();
        for (const char* sql :
             {"DELETE FROM ListReports",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (41, 0, 'Накладная', "
              "'Накладная.frf', 0, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        fs::copy_file(fs::path(StandardReportsFolder()) / "Накладная.frf", dir / "Накладная.frf");
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        ReportVariables().Set("ndoc", ::Variant(std::string("17")));
        user.DataBaseName = MainConnectionName;
        user.UserId = 3;
        user.ReportRights.SetText(",41,");
        user.Rights.SetText("3=,380,\r\n");
        shop.User = &user;
        manager.DataBaseName = MainConnectionName;
        manager.SetSysReportPath(dir.path().string());
        manager.UserId = 3;
        shop.csReport = &manager;
        shop.SetDatabaseName(MainConnectionName);
        MainShop = &shop;
    }
    TUser user;
    TShop shop;
    TcsReport manager;
};

TEST_F(ShippedInvoiceDesign, TheInvoiceOpenedFromItsRowIsMovedSavedAndPreviewed) {
    const std::string before = designedFileText(dir / "Накладная.frf");
    auto* setting = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    setting->show();
    ASSERT_TRUE(setting->btnDesigner->visible());
    std::string previewText, title;
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmReportDesigner&>(f);
        title = d.caption();
        // The title memo, moved 3 steps right by keys.
        designerClickPage(d, 100, 50);
        ASSERT_EQ(d.Model().Selection().size(), 1u);
        EXPECT_EQ(d.Model().Selection()[0]->Name, "Title");
        for (int i = 0; i < 3; ++i) d.pressKey(vk::Right);
        d.pressKey('S', shift::Ctrl);
        d.setModalResult(mr::Cancel);
    });
    // The setup's list starts on the invoice's row.
    designerClickOn(*setting, *setting->btnDesigner);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(title, "Дизайнер отчетов - Накладная.frf");
    TfrReport saved;
    saved.LoadFromFile((dir / "Накладная.frf").string());
    TfrReport shipped;
    shipped.LoadFromString(before);
    EXPECT_EQ(saved.FindObject("Title")->x, shipped.FindObject("Title")->x + 12);
    EXPECT_EQ(saved.FindObject("Own")->x, shipped.FindObject("Own")->x);
    setting->release();
    // From the document's print: its values bound, F4 previews and comes back.
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        app().responder().whenShown("TfrPreviewForm").action([&](Form& p) {
            previewText = dynamic_cast<TfrPreviewForm&>(p).Prepared().PageText(0);
            p.setModalResult(mr::Cancel);
        });
        f.pressKey(vk::F4);
        f.setModalResult(mr::Cancel);
    });
    EXPECT_FALSE(DesignListReport(41, {{"ndoc", "17"}, {"datedoc", "01.02.2026"}, {"NameSpr0", "Склад"},
                                       {"NameSpr", "Покупатель"}, {"prim", ""}},
                                  nullptr));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_NE(previewText.find("Накладная № 17"), std::string::npos) << previewText << (boxes.empty() ? "" : boxes.back());
}

TEST_F(ShippedInvoiceDesign, ASaveOverATemplateSavedElsewhereSinceItOpenedIsRefusedAndSaveAsStillWrites) {
    const fs::path file = dir / "Накладная.frf";
    const std::string theirs = designedFileText(file) + "\r\n";
    auto* setting = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    setting->show();
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmReportDesigner&>(f);
        designerClickPage(d, 100, 50);
        d.pressKey(vk::Right);
        // Another designer saves the same template meanwhile.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << theirs;
        d.pressKey('S', shift::Ctrl);
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Шаблон изменен на другом рабочем месте после его открытия. Сохраните его под другим именем"});
        EXPECT_EQ(designedFileText(file), theirs);
        // Under another name the work is kept.
        EXPECT_TRUE(d.SaveAs((dir / "Накладная 2.frf").string()));
        d.setModalResult(mr::Cancel);
    });
    designerClickOn(*setting, *setting->btnDesigner);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(designedFileText(file), theirs);
    TfrReport mine;
    mine.LoadFromFile((dir / "Накладная 2.frf").string());
    TfrReport shipped;
    shipped.LoadFromString(theirs);
    EXPECT_EQ(mine.FindObject("Title")->x, shipped.FindObject("Title")->x + 4);
    setting->release();
}

TEST_F(ShippedInvoiceDesign, WithoutTheDesignRightTheButtonsAreHidden) {
    user.Rights.SetText("");
    auto* setting = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    EXPECT_FALSE(setting->btnDesigner->visible());
    EXPECT_FALSE(setting->DesignCurrent());
    setting->release();
    // The report function tells the user instead.
    std::vector<::Variant> args{::Variant(std::string("41"))};
    ::Variant value;
    EXPECT_TRUE(ReportUserFunction("FR_DESIGNREPORT", args, value));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
}

TEST_F(ShippedInvoiceDesign, ADesignRequestForAMissingTemplateStartsItFromTheEmptyOne) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (42, 0, "
                            "'Новая', 'new.frf', 0, 0)"));
    user.ReportRights.SetText(",41,42,");
    int pages = -1;
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        pages = dynamic_cast<TfrmReportDesigner&>(f).Model().Report().PageCount();
        f.setModalResult(mr::Cancel);
    });
    std::vector<::Variant> args{::Variant(std::string("42"))};
    ::Variant value;
    EXPECT_TRUE(ReportUserFunction("FR_DESIGNREPORT", args, value));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(fs::exists(dir / "new.frf"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Файл " + (dir / "new.frf").string() + " не найден");
}


// A report page with a title band and two memos on it, as the designer opens it.
TfrMemoView* designerTitleWithMemos(TfrReport& report) {
    TfrPage& p = report.AddPage();
    auto* band = p.Add<TfrBandView>("ReportTitle1");
    band->Type = BandType::ReportTitle;
    band->SetBounds(0, 40, 700, 60);
    auto* memo = p.Add<TfrMemoView>("Memo1");
    memo->SetBounds(40, 44, 100, 20);
    p.Add<TfrMemoView>("Memo2")->SetBounds(200, 44, 100, 20);
    return memo;
}

// Runs the dialog of an inspector row through "Редактор свойства...".
void designerRunRowEditor(TfrmReportDesigner& d, const std::string& row) {
    PropertyGridRow* r = d.pgInspector->findRow(row);
    ASSERT_NE(r, nullptr) << row;
    d.pgInspector->setFocusedRow(r);
    ASSERT_TRUE(d.btnEditor->enabled()) << row;
    const Point p = d.screenToClient(d.btnEditor->clientToScreen({d.btnEditor->width() / 2, d.btnEditor->height() / 2}));
    Control* under = d.controlAt(p.x, p.y);
    // The button is where a person sees it, not under another control.
    ASSERT_EQ(under ? under->name() : std::string(), "btnEditor") << p.x << "," << p.y;
    designerClickOn(d, *d.btnEditor);
}

TEST_F(ReportDesignerTest, FontFrameAndColourRowsOpenTheirDialogsForTheWholeSelection) {
    TfrReport report;
    designerTitleWithMemos(report);
    // Undo reloads the report: the memos are looked up each time.
    auto memo1 = [&report] { return dynamic_cast<TfrMemoView*>(report.FindObject("Memo1")); };
    auto memo2 = [&report] { return dynamic_cast<TfrMemoView*>(report.FindObject("Memo2")); };
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    designerClickPage(*d, 50, 50);
    ASSERT_EQ(d->Model().Selection().size(), 1u);
    EXPECT_EQ(d->pgInspector->findRow("Font")->editors[0].value, "Arial, 10");
    EXPECT_EQ(d->pgInspector->findRow("Frame")->editors[0].value, "нет");

    // The font dialog opens on the memo's font; what is chosen goes to it.
    FontDialogRequest asked;
    auto previousFont = setFontDialogRunner([&](FontDialogRequest& r) {
        asked = r;
        r.font.name = "DejaVu Serif";
        r.font.size = 14;
        r.font.bold = true;
        r.font.color = color::Red;  // the screen's 0xBBGGRR
        return true;
    });
    designerRunRowEditor(*d, "Font");
    EXPECT_EQ(asked.font.name, "Arial");
    EXPECT_EQ(asked.font.size, 10);
    EXPECT_EQ(memo1()->FontStyle.name, "DejaVu Serif");
    EXPECT_EQ(memo1()->FontStyle.size, 14);
    EXPECT_TRUE(memo1()->FontStyle.bold);
    EXPECT_EQ(memo1()->FontStyle.color, 0xFF0000u);
    EXPECT_EQ(d->pgInspector->findRow("Font")->editors[0].value, "DejaVu Serif, 14, жирный, #FF0000");
    EXPECT_EQ(memo2()->FontStyle.name, "Arial");
    // Typing into the row is not taken: the dialog edits it.
    designerTypeInto(*d, "Font", "x");
    EXPECT_EQ(d->pgInspector->findRow("Font")->editors[0].value, "DejaVu Serif, 14, жирный, #FF0000");
    // One step undoes the whole dialog.
    d->imgPage->setFocus();
    d->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(memo1()->FontStyle.name, "Arial");
    EXPECT_FALSE(memo1()->FontStyle.bold);

    // With both memos selected the colour dialog fills both.
    d->imgPage->setFocus();
    d->pressKey('A', shift::Ctrl);
    ASSERT_EQ(d->Model().Selection().size(), 2u);
    auto previousColor = setColorDialogRunner([](ColorDialogRequest& r) {
        r.color = 0x00FFFF;  // yellow on screen
        return true;
    });
    designerRunRowEditor(*d, "FillColor");
    EXPECT_EQ(memo1()->FillColor, 0xFFFF00u);
    EXPECT_EQ(memo2()->FillColor, 0xFFFF00u);
    EXPECT_EQ(d->pgInspector->findRow("FillColor")->editors[0].value, "#FFFF00");

    // The frame dialog: every side, a width and a colour of its own.
    setColorDialogRunner([](ColorDialogRequest& r) {
        r.color = color::Blue;
        return true;
    });
    app().responder().whenShown("frmFrameEditor").action([](Form& f) {
        f.find<Button>("btnAll")->click();
        f.find<CheckBox>("chkTop")->setChecked(false);
        f.find<NumberEdit>("edWidth")->setValue(2);
        f.find<Button>("btnColor")->click();
        f.find<Button>("btnOk")->click();
    });
    designerRunRowEditor(*d, "Frame");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    for (TfrMemoView* m : {memo1(), memo2()}) {
        EXPECT_EQ(m->FrameStyle.sides, unsigned(FrameLeft | FrameRight | FrameBottom));
        EXPECT_EQ(m->FrameStyle.width, 2);
        EXPECT_EQ(m->FrameStyle.color, 0x0000FFu);
    }
    EXPECT_EQ(d->pgInspector->findRow("Frame")->editors[0].value, "слева, справа, снизу; 2; #0000FF");
    // Cancelled dialogs change nothing and leave no step.
    setColorDialogRunner([](ColorDialogRequest&) { return false; });
    app().responder().whenShown("frmFrameEditor").action([](Form& f) {
        f.find<Button>("btnNone")->click();
        f.find<Button>("btnCancel")->click();
    });
    const std::string before = d->Model().Text();
    designerRunRowEditor(*d, "FillColor");
    designerRunRowEditor(*d, "Frame");
    EXPECT_EQ(d->Model().Text(), before);
    d->imgPage->setFocus();
    d->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(memo1()->FrameStyle.sides, 0u);
    EXPECT_EQ(memo1()->FillColor, 0xFFFF00u);
    setColorDialogRunner(previousColor);
    setFontDialogRunner(previousFont);
    d->free();
}

TEST_F(ReportDesignerTest, ThePageIsZoomedWithItsRulersAndClicksStillHitTheirObjects) {
    TfrReport report;
    TfrMemoView* memo = designerTitleWithMemos(report);
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->setClientSize(1200, 900);
    d->show();
    const TfrPage& page = report.Page(0);
    EXPECT_EQ(d->imgPage->width(), 794);
    EXPECT_EQ(d->cmbZoom->itemIndex(), 2);  // 100%
    // View, Масштаб, 200%: the page, the rulers and the pointer follow.
    MenuItem* at200 = nullptr;
    for (MenuItem* i : d->miZoom->items())
        if (i->caption() == "200%") at200 = i;
    ASSERT_NE(at200, nullptr);
    at200->click();
    EXPECT_EQ(d->Zoom, 2);
    EXPECT_TRUE(at200->checked());
    EXPECT_EQ(d->cmbZoom->itemIndex(), 4);
    EXPECT_EQ(d->imgPage->width(), static_cast<int>(std::lround(page.Width * 2)));
    EXPECT_EQ(d->imgRulerTop->width(), d->imgPage->width());
    EXPECT_EQ(d->imgRulerLeft->height(), d->imgPage->height());
    EXPECT_EQ(d->imgRulerTop->left(), d->imgPage->left());
    EXPECT_LT(d->imgRulerTop->top() + d->imgRulerTop->height(), d->imgPage->top() + 1);
    designerClickPage(*d, 50, 50);
    ASSERT_EQ(d->Model().Selection().size(), 1u);
    EXPECT_EQ(d->Model().Selection()[0], memo);
    // A drag of 24 screen pixels moves the memo 12 page pixels.
    const Point from = d->FormPointOf(60, 50);
    d->dragMouse(from, {from.x + 24, from.y});
    EXPECT_EQ(memo->x, 52);
    // The combo box takes it back to half size.
    d->cmbZoom->selectByUser(0);
    EXPECT_EQ(d->Zoom, 0.5);
    EXPECT_EQ(d->imgPage->width(), static_cast<int>(std::lround(page.Width / 2)));
    d->free();
}

TEST_F(ReportDesignerTest, PaletteKindsAreDraggedOntoThePage) {
    TfrReport report;
    designerTitleWithMemos(report);
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->setClientSize(1200, 900);
    d->show();
    ToolButton* memoButton = designerPaletteButton(*d, "TfrMemoView");
    ASSERT_NE(memoButton, nullptr);
    const Point button = d->screenToClient(memoButton->clientToScreen({memoButton->width() / 2, memoButton->height() / 2}));
    d->dragMouse(button, d->FormPointOf(400, 60));
    auto* placed = dynamic_cast<TfrMemoView*>(report.FindObject("Memo3"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 400);
    EXPECT_EQ(placed->y, 60);
    EXPECT_TRUE(placed->Selected);
    EXPECT_TRUE(d->Model().Tool().empty());
    // One undo step takes it away.
    d->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(report.FindObject("Memo3"), nullptr);
    // The band tool asks which band, as its click does.
    app().responder().whenShown("frmBandKind").action([](Form& f) {
        f.find<ListBox>("lstBands")->setItemIndex(1);
        f.find<Button>("btnOk")->click();
    });
    ToolButton* bandButton = designerPaletteButton(*d, "TfrBandView");
    const Point band = d->screenToClient(bandButton->clientToScreen({bandButton->width() / 2, bandButton->height() / 2}));
    d->dragMouse(band, d->FormPointOf(300, 300));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    auto* added = dynamic_cast<TfrBandView*>(d->Model().Selection().empty() ? nullptr : d->Model().Selection()[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Type, DesignBandTypes()[1]);
    // A click on a palette button still only chooses its kind.
    designerClickOn(*d, *memoButton);
    EXPECT_EQ(d->Model().Tool(), "TfrMemoView");
    d->free();
}

} // namespace
