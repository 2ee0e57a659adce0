// Every window the main menu reaches, on a set-up enterprise, as the
// administrator sees it: each item of every section of the page menu and of
// the menu bar is clicked, and each window it opens (and each window those
// open modally: a choice, a filter, a card) is drawn through the Qt
// presenter and its texts are checked to fit their controls: captions,
// labels, buttons, tabs, the titles of grid columns and the window's own
// title. A misfit fails the test with the window, the control and the text.
//
// The enterprise has what the windows show rows of: an object of
// accounting with its analytic reference and a place in it, a contractor,
// a goods item in stock, an incoming and an outgoing document and a branch
// of reports. A window that lists them opens on a row, so the windows that
// act on the chosen record (its card, its movement) open on it. For the
// page menu the salary section is formed first, and every item of its page
// must open a window.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "shell/MainForm.h"
#include "shell/PageMenu.h"
#include "shell/qt/TextFitWalk.h"
#include "support/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace every_menu_window {

using namespace qx::test::fits;

const std::vector<std::string> kEnterpriseRows = {
    "INSERT INTO DefineSpr (Id, Name, Status) VALUES (200, 'Склады', 0)",
    "INSERT INTO DefineSpr (Id, Name, Status) VALUES (210, 'Контрагенты', 0)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90000, 'COMMONSPR', 200, 'CODE', "
    "'Код', 0, '10', 1, 60, 90000, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90001, 'COMMONSPR', 200, 'NAME', "
    "'Наименование', 0, '50', 1, 200, 90001, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90002, 'COMMONSPR', 210, 'CODE', "
    "'Код', 0, '10', 1, 60, 90002, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90003, 'COMMONSPR', 210, 'NAME', "
    "'Наименование', 0, '50', 1, 200, 90003, 0, 0, 1)",
    "INSERT INTO Type_oper (Id, Code, Name, Has_Row, Status, Type_Spr, ShowInReestr, IdRights, Nomer) VALUES (20, "
    "'SKL', 'Склады', 1, 0, 200, 1, 201, 1)",
    "INSERT INTO Type_oper (Id, Code, Name, Has_Row, Status, Type_Spr) VALUES (21, 'POST', 'Контрагенты', 0, 0, "
    "210)",
    "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, '01', 'Основной склад', 0)",
    "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (211, 210, '01', 'ООО \"Северный берег\"', 0)",
    "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) VALUES (1, '100', 'Молоко "
    "пастеризованное 3,2%', 'МОЛОКО ПАСТЕРИЗОВАННОЕ 3,2%', '4600001', 'л', 0)",
    "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 201, 12)",
    "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (15, 'Приход от "
    "поставщика', '+', 0, 20, 10101, 1)",
    "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (16, 'Расход "
    "покупателю', '-', 0, 20, 10102, 2)",
    "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdMoves, IdSpr1, IdSpr2, Status, Summa) VALUES "
    "(1, '10.03.2024', '5', 20, 21, 15, 201, 211, 0, 30)",
    "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdMoves, IdSpr1, IdSpr2, Status, Summa) VALUES "
    "(2, '11.03.2024', '6', 20, 21, 16, 201, 211, 0, 20)",
    "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1, 1, 3, 10, 30)",
    "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (2, 2, 1, 2, 10, 20)",
    "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (50, 0, 'Склад', '', 0, 0)",
    "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (51, 50, 'Остатки товаров на "
    "складе', 'ostatki.frf', 0, 0)",
    "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) VALUES (35101, 0, 35101, 'Склады', 0, "
    "200, 0)",
    "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) VALUES (35102, 0, 35102, 'Контрагенты', "
    "0, 210, 0)",
    // A chart of accounts with two accounts, the second analytic by the
    // suppliers' reference.
    "INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)",
    "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, IsAnalitic, "
    "Analitic, Status) VALUES (1, 1, '41', 'Товары', 0, 1, 1, 0, 0, 0, 0)",
    "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, IsAnalitic, "
    "Analitic, Status) VALUES (2, 1, '60', 'Расчеты с поставщиками', 2, 1, 1, 0, 1, 210, 0)",
    // A book on that chart with one entry of the first document.
    "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) VALUES (1, 'Основная "
    "книга', 1, '01.01.2024', '01.01.2024', 0, 0)",
    "INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, KtAnalitic, "
    "Name, Summa, IsManual) VALUES (1, 1, 1, '5', '10.03.2024', '10.03.2024', 1, 0, 2, 0, 'Приход товара', 30, 0)",
    // A typical operation of the warehouse and the contractors with an
    // entry row and a script row.
    "INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1, 'Поступление товаров', 'SKL', "
    "'POST', '01.01.2000', '01.01.2050')",
    "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Kt_CodeF, Formula, NRound, IdBuhBooks, "
    "IsCommonScript) VALUES (1, 1, 'Приход товара', '41', '60', 'KT_CODE', 'MAIN.SUMMA', 2, 1, 0)",
    "INSERT INTO Codopa (Id, IdParent, NRound, IsCommonScript, CommonScript) VALUES (2, 1, 2, 1, 'begin\r\nend')",
    "INSERT INTO ModelCalc (Id, Name, Description) VALUES (1, 'Наценка', 'Цена с наценкой')",
    "INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula) VALUES (1, 1, 1, 'Markup', "
    "'Наценка', '10')",
    // The bank account pays by payment orders: the register opens on one.
    "INSERT INTO Type_oper (Id, Code, Name, Has_Row, Status, Type_Spr) VALUES (22, 'BANK', 'Расчетный счет', 2, 0, "
    "0)",
    "UPDATE CommonSetting SET VarValue = '22' WHERE Section = 'ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ' AND VarName = 'IDOPERS'",
    "INSERT INTO PlatBank (Id, IdTypePlat, NumDoc, DateDoc, KindPlat, NamePlat, IdTypePol, NameTypePol, IdPol, "
    "NamePol, Summa, Prim1, Status, IdMain) VALUES (90001, 22, '000001', '01.02.2024', 'электронно', 'Расчетный счет', "
    "21, 'Контрагенты', 211, 'ООО \"Северный берег\"', 150, 'Оплата по счету 1', 0, 0)",
    // The rows above were not made through the windows, which give the
    // administrator the rights of what he makes: he gets them here.
    "UPDATE Users SET UserRight = COALESCE(UserRight, '') || '2=,201,\r\n201=,1,2,3,4,14,\r\n35101=,1,2,3,\r\n"
    "35102=,1,2,3,\r\n10101=,1,2,3,14,\r\n10102=,1,2,3,14,\r\n', UserReportRight = ',50,51,' WHERE UserCode = "
    "'ADMIN'",
};

// One item of the page menu: its page, its section button and its caption.
struct PageItem {
    std::string page, section, item;
    // What an item held back by a setting says instead of opening.
    std::string note;
};

std::vector<PageItem> pageItems(TfrmMain& main) {
    std::vector<PageItem> out;
    for (TabSheet* p : main.menuPages->pages()) {
        auto* page = dynamic_cast<TcsTabSheet*>(p);
        if (!page || !page->tabVisible()) continue;
        for (ToolButton* section : page->Sections()) {
            PopupMenu* m = section->dropdownMenu();
            if (!section->visible() || !m) continue;
            std::vector<MenuItem*> items;
            leaves(m->items(), items);
            for (MenuItem* i : items) out.push_back({page->caption(), section->caption(), i->caption(), i->hint()});
        }
    }
    return out;
}

class EveryMenuWindow : public FitTest {
protected:
    EveryMenuWindow() : FitTest("quaxel-every-menu-window") {}
    void afterFormsFreed() override {
        answerer.reset();
        checker.reset();
    }
    // Logs in as the administrator, clicks every item of the menu (the
    // page menu's or the menu bar's) and checks each window it opens.
    void walk(bool pageMenu);
    std::unique_ptr<FitChecker> checker;
    std::unique_ptr<ModalAnswerer> answerer;
};

// The record a window asks for before it opens: the storage place of the
// fixture, typed by its code.
void chooseTheStoragePlace(Form& f) {
    auto* panel = qx::test::scenario::findControl(f, "SectionPanel");
    ASSERT_TRUE(panel) << qx::test::scenario::dumpForm(f);
    Control* code = qx::test::scenario::findControl(*panel, "CodeEdit");
    ASSERT_TRUE(code);
    f.setActiveControl(code);
    f.typeText("01");
    f.pressKey(vk::Tab);
    qx::test::scenario::clickOn("btnOk")(f);
}

// The salary section formed as the administrator forms it, from the
// designer of additional references, so that the page "Управление
// персоналом" shows its items.
void formTheSalarySection(const fs::path& home) {
    using namespace qx::test::scenario;
    app().reset();
    app().setMode(InteractionMode::Scripted);
    qx::modules::InstallModuleWindowHooks(true);
    Boxes boxes;
    boxes.install();
    responder()
        .whenShown("TUserPasswordDlg")
        .type("ADMIN")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return);
    HomeDir = home.string();
    Watch<TfrmMain> main(app().createForm<TfrmMain>("frmMain"));
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    const std::vector<std::string> report = installSalarySection(*main.get());
    for (const std::string& line : report) EXPECT_FALSE(line.starts_with("Ошибка")) << line;
    main->close();
    if (TfrmMain* f = main.get()) f->free();
    responder().clear();
}

void EveryMenuWindow::walk(bool pageMenu) {
    const fs::path home = dir / "home";
    std::vector<std::string> rows = kEnterpriseRows;
    // The fixture's first start chose the menu bar of every section.
    if (pageMenu)
        rows.push_back("UPDATE CommonSetting SET VarValue = 'Да' WHERE Section = 'ИНТЕРФЕЙС' AND VarName = "
                       "'USEANYMENUSET'");
    makeDemoWithAnna(home, rows);
    ASSERT_FALSE(HasFatalFailure());
    if (pageMenu) {
        formTheSalarySection(home);
        ASSERT_FALSE(HasFatalFailure());
    }
    app().reset();
    qx::modules::InstallModuleWindowHooks(true);
    checker = std::make_unique<FitChecker>(*presenter);
    answerer = std::make_unique<ModalAnswerer>(*checker);
    FitChecker& checker = *this->checker;
    ModalAnswerer& answerer = *this->answerer;
    // The administrator's first login: his code, then his new password twice.
    bool confirmShown = false;
    answerAnnasLogin(*presenter, checker, answerer, confirmShown, "ADMIN", "первый-1");
    HomeDir = home.string();
    Watch<TfrmMain> form(app().createForm<TfrmMain>("frmMain"));
    app().setMainForm(form.get());
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    ASSERT_TRUE(form->User.IsLogged);
    ASSERT_EQ(form->User.UserCode, "ADMIN");
    ASSERT_EQ(form->PageMenuBuilt, pageMenu);
    answerer.inside["TfrmAskSection"] = chooseTheStoragePlace;
    answerer.inside["TfrmCurrencyCursFiltr"] = qx::test::scenario::clickOn("BtnOk");
    answerer.special = nullptr;
    checker.check(*form.get());
    const FileDialogsCancelled cancelled;

    std::vector<std::string> failures;
    std::set<std::string> leaving;
    for (const char* name : {"itemRegistr", "itemSelectBase", "itemExit"})
        if (MenuItem* i = form->findMenuItem(name)) leaving.insert(i->caption());
    std::vector<PageItem> items = pageMenu ? pageItems(*form.get()) : std::vector<PageItem>{};
    // An item on two pages opens the same window: it is checked once.
    std::set<std::string> seen;
    std::erase_if(items, [&](const PageItem& i) { return leaving.count(i.item) > 0 || !seen.insert(i.item).second; });
    // Every item of the salary page opens a window of its own; the
    // registers of the personnel orders and the staff schedule, kept off by
    // the salary settings, stay in their places and say which setting
    // switches them on.
    const std::string salaryPage = "Управление персоналом";
    std::vector<std::string> salaryItems, salaryNotes;
    for (const PageItem& item : items) {
        const int windowsBefore = checker.windows();
        try {
            // The item is found again: a window may rebuild the menu.
            if (!qx::test::scenario::clickSectionItem(*form.get(), item.page, item.section, item.item, true))
                failures.push_back(item.page + " / " + item.section + " / " + item.item + ": gone from the menu");
        } catch (const std::exception& e) {
            failures.push_back(item.page + " / " + item.section + " / " + item.item + ": " + e.what());
        }
        checkAndCloseOpened(checker, form.get());
        if (!form) break;
        if (item.page != salaryPage) continue;
        if (!item.note.empty()) {
            salaryNotes.push_back(item.item);
            if (item.note.find("\"Общие параметры системы \"Управление персоналом\"\"") == std::string::npos)
                failures.push_back(item.page + " / " + item.section + " / " + item.item + ": " + item.note);
            continue;
        }
        salaryItems.push_back(item.section + " / " + item.item);
        if (checker.windows() == windowsBefore)
            failures.push_back(item.page + " / " + item.section + " / " + item.item + ": opened no window");
    }
    ASSERT_TRUE(form);
    if (pageMenu) {
        EXPECT_GE(salaryItems.size(), 14u) << joined(salaryItems);
        EXPECT_NE(std::find(salaryNotes.begin(), salaryNotes.end(), "Реестр кадровых приказов"), salaryNotes.end())
            << joined(salaryNotes);
    }
    // The items of the menu bar that stay shown beside the page menu.
    const std::vector<MenuItem*> barItems = menuBarLeaves(*form.get());
    for (MenuItem* item : barItems) {
        const std::string caption = item->caption();
        try {
            item->click();
        } catch (const std::exception& e) {
            failures.push_back(caption + ": " + e.what());
        }
        checkAndCloseOpened(checker, form.get());
        if (!form) break;
    }
    ASSERT_TRUE(form);
    SCOPED_TRACE(joined(checker.checked()));
    EXPECT_GE(items.size() + barItems.size(), 30u);
    EXPECT_GE(checker.windows(), 30);
    // The register of payment orders is checked with its order shown.
    EXPECT_NE(std::find(checker.checked().begin(), checker.checked().end(), "frmBankPPReestr"),
              checker.checked().end());
    EXPECT_TRUE(failures.empty()) << joined(failures);
    EXPECT_TRUE(checker.misfits().empty()) << joined(checker.misfits());
    EXPECT_TRUE(checker.unreadable().empty()) << joined(checker.unreadable());
    // The windows still wider than the smallest screen (800 pixels); no
    // other may join them.
    static const std::set<std::string> kStillWide = {
        "TfrmMain",          "TfrmKart",          "TfrmResortReestr", "TfrmCommonSprList", "TfrmAnyTableSprList",
        "TfrmSprAttr",       "TfrmEquipment",     "TfrmPrintFormSetting", "TfrmDefineSpr", "TfrmModifySetting",
        "TfrmMovesSet",      "TfrmTypeOperKart",  "TfrmReestr"};
    std::vector<std::string> wide;
    for (const auto& [name, width] : checker.wideWindows())
        if (!kStillWide.count(name)) wide.push_back(name + " needs " + std::to_string(width) + " pixels");
    EXPECT_TRUE(wide.empty()) << joined(wide);
    form->close();
    if (TfrmMain* f = form.get()) f->free();
}

TEST_F(EveryMenuWindow, EveryWindowOfTheAdministratorsPageMenuFitsItsTexts) { walk(true); }

TEST_F(EveryMenuWindow, EveryWindowOfTheMenuBarFitsItsTexts) { walk(false); }

} // namespace every_menu_window
} // namespace
