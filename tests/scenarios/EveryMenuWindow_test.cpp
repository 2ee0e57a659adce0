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
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "shell/MainForm.h"
#include "shell/PageMenu.h"
#include "shell/qt/TextFitWalk.h"
#include "ui/grids/DBToolBar.h"
#include "support/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <iostream>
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
    // An attribute dictionary with one entry.
    "INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (90001, 'Цвета', 0)",
    "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name, Status) VALUES (90001, 90001, 0, 'Белый', 0)",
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

// The controls of a window that list records: its grids and trees, the
// popup menus they have.
void views(Control& parent, std::vector<Control*>& out) {
    for (Control* c : parent.children()) {
        if (!c->showing()) continue;
        if (dynamic_cast<DataGrid*>(c) || dynamic_cast<TreeView*>(c) || c->popupMenu()) out.push_back(c);
        views(*c, out);
    }
}

// A person's way through a window that lists records, to the windows it
// opens: Insert, F4 and Enter on its grid, then every item of the popup
// menus of its grids and trees (those that delete or leave last). Each
// window that opens is checked; a modal one is answered by the answerer,
// any other is closed again. A kind of window and a command of its class
// are walked once.
class ListWalk {
public:
    ListWalk(FitChecker& checker, qx::ui::qt::QtPresenter& presenter, TfrmMain& main)
        : checker_(checker), presenter_(presenter), main_(&main) {}
    // Windows closed after this are first made as large as the screen.
    bool enlarge = false;
    std::vector<std::string> failures;
    int commands = 0;

    void walk(Form& list) {
        Watch<Form> self(&list);
        const std::string kind = list.className() + " " + list.name();
        if (pagesDone_.insert(kind).second) checkPages(list);
        if (!self) return;
        if (keysDone_.insert(kind).second) {
            // The key of a navigator's button does what the button does:
            // the card of a new record, of the current one.
            for (auto [key, command] : {std::pair<KeyCode, std::string>{vk::Insert, "insert"},
                                        std::pair<KeyCode, std::string>{vk::F4, "edit"},
                                        std::pair<KeyCode, std::string>{vk::Return, ""}}) {
                Control* grid = mainGrid(list);
                if (!grid) break;
                auto* data = dynamic_cast<DataGrid*>(grid);
                // Editing needs a record to edit.
                const bool rows = data && data->rowCount() > 0;
                Control* shownButton = command.empty() || (command == "edit" && !rows) ? nullptr : commandButton(list, command);
                const int before = checker_.windows();
                act(list, kind + " key " + std::to_string(key), [&] {
                    list.setActiveControl(grid);
                    list.pressKey(key);
                });
                if (!self) return;
                if (shownButton && checker_.windows() == before)
                    failures.push_back(kind + ": " + (key == vk::Insert ? "Insert" : "F4") +
                                       " opens nothing, though the window shows " + shownButton->name() + " \"" +
                                       shownButton->caption() + "\"");
            }
        }
        std::vector<Control*> shown;
        views(list, shown);
        std::vector<Watch<Control>> watched(shown.begin(), shown.end());
        for (const Watch<Control>& view : watched) {
            if (!self) return;
            Control* v = view.get();
            if (!v || !v->showing() || !v->popupMenu()) continue;
            for (const Watch<MenuItem>& item : popupItems(*v->popupMenu())) {
                if (!self || !view) return;
                MenuItem* i = item.get();
                if (!i || !i->visible() || !i->enabled()) continue;
                if (!itemsDone_.insert(list.className() + " | " + i->caption()).second) continue;
                const std::string what = kind + " popup \"" + i->caption() + "\"";
                act(list, what, [&] {
                    if (Control* c = view.get()) list.setActiveControl(c->canFocus() ? c : list.activeControl());
                    if (MenuItem* still = item.get()) still->click();
                });
            }
        }
    }

    // Checks and closes the windows opened beside the list and the main
    // window (a modal one the answerer has answered).
    void closeOthers(const std::set<const Form*>& before) {
        QApplication::processEvents();
        for (int round = 0; round < 5; ++round) {
            std::vector<Watch<Form>> opened;
            for (Form* f : app().openForms())
                if (f->visible() && !f->isModal() && !before.count(f)) opened.emplace_back(f);
            if (opened.empty()) return;
            for (const Watch<Form>& w : opened) {
                if (Form* f = w.get()) checker_.check(*f);
                if (Form* f = w.get(); f && enlarge) enlargeToTheScreen(presenter_, *f);
                if (Form* f = w.get()) f->close();
                QApplication::processEvents();
                if (Form* still = w.get(); still && still->visible()) still->free();
            }
        }
    }

private:
    // Each page of the window's page controls, as a person clicks its tab,
    // checked; the first page again afterwards.
    void checkPages(Form& list) {
        Watch<Form> self(&list);
        std::vector<Watch<PageControl>> controls;
        std::function<void(Control&)> find = [&](Control& parent) {
            for (Control* c : parent.children()) {
                if (!c->showing()) continue;
                if (auto* p = dynamic_cast<PageControl*>(c)) controls.emplace_back(p);
                find(*c);
            }
        };
        find(list);
        for (const Watch<PageControl>& control : controls) {
            PageControl* pc = control.get();
            if (!pc || !self) return;
            TabSheet* first = pc->activePage();
            for (TabSheet* page : pc->pages()) {
                if (!control || !self) return;
                if (!page->tabVisible() || page == first) continue;
                act(list, list.className() + " page \"" + page->caption() + "\"", [&] {
                    pc->setActivePage(page);
                    checker_.check(list);
                });
            }
            if (PageControl* still = control.get(); still && self && first) still->setActivePage(first);
        }
    }
    // The button of the command (its name holds Insert or Edit, as the
    // navigators name theirs) when a person can click it.
    static Control* commandButton(Control& parent, const std::string& command) {
        for (Control* c : parent.children()) {
            if (!c->showing()) continue;
            std::string name = c->name();
            for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // The command's button is named after it ("navBtnEdit",
            // "BtnInsert1"); "btnEditSQL" edits something else.
            while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
            if ((dynamic_cast<ToolButton*>(c) || dynamic_cast<Button*>(c)) && c->enabledChain() &&
                name.ends_with(command))
                return c;
            if (Control* b = commandButton(*c, command)) return b;
        }
        return nullptr;
    }
    // The grid the keys go to: the largest one shown, the window's list.
    static Control* mainGrid(Form& list) {
        std::vector<Control*> shown;
        views(list, shown);
        Control* best = nullptr;
        for (Control* c : shown)
            if (dynamic_cast<DataGrid*>(c) && c->canFocus() &&
                (!best || c->width() * c->height() > best->width() * best->height()))
                best = c;
        return best;
    }
    // The items a person can click, as the menu shows them (its OnPopup run
    // first): the commands first, those that delete next, those that close
    // the window last.
    static std::vector<Watch<MenuItem>> popupItems(PopupMenu& menu) {
        auto previous = std::move(menu.showHook);
        menu.showHook = [](PopupMenu&, int, int) {};
        menu.popup(0, 0);
        menu.showHook = std::move(previous);
        std::vector<MenuItem*> items;
        leaves(menu.items(), items);
        auto rank = [](const MenuItem* i) {
            const std::string& c = i->caption();
            if (i->shortCut() == makeShortCut(vk::Escape, 0) || c == "Выход" || c == "Закрыть") return 2;
            if (i->shortCut() == makeShortCut(vk::Delete, 0) || c.rfind("Удал", 0) == 0) return 1;
            return 0;
        };
        std::stable_sort(items.begin(), items.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
        return {items.begin(), items.end()};
    }
    template <class Step>
    void act(Form& list, const std::string& what, Step step) {
        std::set<const Form*> before;
        for (Form* f : app().openForms())
            if (f->visible()) before.insert(f);
        before.insert(&list);
        ++commands;
        try {
            step();
        } catch (const std::exception& e) {
            failures.push_back(what + ": " + e.what());
        }
        closeOthers(before);
        if (!main_) failures.push_back(what + ": the main window closed");
    }
    FitChecker& checker_;
    qx::ui::qt::QtPresenter& presenter_;
    Watch<TfrmMain> main_;
    std::set<std::string> keysDone_, itemsDone_, pagesDone_;
};

class EveryMenuWindow : public FitTest {
protected:
    EveryMenuWindow() : FitTest("quaxel-every-menu-window") {}
    void afterFormsFreed() override {
        answerer.reset();
        checker.reset();
    }
    // Logs in as the administrator, clicks the items of the menu (the page
    // menu's or the menu bar's) that the filter takes, walks each window it
    // opens and checks every window met: first at the size each opens
    // with, then, the whole walk again, at the size it was closed with.
    // At least leastItems items are walked; with paymentOrders, the register
    // of payment orders is among the windows.
    void walk(bool pageMenu, const std::function<bool(const std::string& path)>& takes, size_t leastItems,
              bool paymentOrders);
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

// The fields of the designed tables that hold yes or no.
void noteTheYesNoFields() {
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT DISTINCT FieldName FROM DefineSprFields WHERE FieldType = '9'");
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        yesNoFieldNames().insert(UpperCaseRus(Trim(rows.Field(i, "FIELDNAME").asString())));
}

void EveryMenuWindow::walk(bool pageMenu, const std::function<bool(const std::string& path)>& takes, size_t leastItems,
                           bool paymentOrders) {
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
    answerer = std::make_unique<ModalAnswerer>(*checker, presenter.get());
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
    // The walk's screen is a person's display.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    noteTheYesNoFields();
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
    std::erase_if(items, [&](const PageItem& i) {
        return leaving.count(i.item) > 0 || !seen.insert(i.item).second || !takes(i.page + " / " + i.section + " / " + i.item);
    });
    std::vector<std::string> bar;
    if (!pageMenu)
        for (MenuItem* item : menuBarLeaves(*form.get())) {
            std::string path = item->caption();
            for (MenuItem* p = item->parentItem(); p && p->parentItem(); p = p->parentItem()) path = p->caption() + " / " + path;
            if (takes(path)) bar.push_back(path);
        }
    // Every item of the salary page opens a window of its own; the
    // registers of the personnel orders and the staff schedule, kept off by
    // the salary settings, stay in their places and say which setting
    // switches them on.
    const std::string salaryPage = "Управление персоналом";
    std::vector<std::string> salaryItems, salaryNotes;
    int commands = 0;
    for (int pass = 0; pass < 2; ++pass) {
        checker.when = pass == 0 ? "" : " (reopened at the size it was closed with)";
        answerer.enlarge = pass == 0;
        ListWalk lists(checker, *presenter, *form.get());
        lists.enlarge = pass == 0;
        // Each window the item opened beside the main one: walked, then closed.
        auto walkOpened = [&] {
            QApplication::processEvents();
            std::vector<Watch<Form>> opened;
            for (Form* f : app().openForms())
                if (f != form.get() && !f->isModal() && f->visible()) opened.emplace_back(f);
            for (const Watch<Form>& w : opened) {
                if (Form* f = w.get()) checker.check(*f);
                if (Form* f = w.get()) lists.walk(*f);
                if (Form* f = w.get(); f && pass == 0) enlargeToTheScreen(*presenter, *f);
                lists.closeOthers({form.get()});
            }
        };
        for (const PageItem& item : items) {
            const int windowsBefore = checker.windows();
            const std::string path = item.page + " / " + item.section + " / " + item.item;
            try {
                // The item is found again: a window may rebuild the menu.
                if (!qx::test::scenario::clickSectionItem(*form.get(), item.page, item.section, item.item, true))
                    failures.push_back(path + ": gone from the menu");
            } catch (const std::exception& e) {
                failures.push_back(path + ": " + e.what());
            }
            walkOpened();
            if (!form) break;
            if (item.page != salaryPage || pass > 0) continue;
            if (!item.note.empty()) {
                salaryNotes.push_back(item.item);
                if (item.note.find("\"Общие параметры системы \"Управление персоналом\"\"") == std::string::npos)
                    failures.push_back(path + ": " + item.note);
                continue;
            }
            salaryItems.push_back(item.section + " / " + item.item);
            if (checker.windows() == windowsBefore) failures.push_back(path + ": opened no window");
        }
        ASSERT_TRUE(form);
        // The items of the menu bar that stay shown beside the page menu.
        for (const std::string& path : bar) {
            MenuItem* item = nullptr;
            for (MenuItem* i : menuBarLeaves(*form.get())) {
                std::string p = i->caption();
                for (MenuItem* up = i->parentItem(); up && up->parentItem(); up = up->parentItem()) p = up->caption() + " / " + p;
                if (p == path) item = i;
            }
            if (!item) {
                failures.push_back(path + ": gone from the menu");
                continue;
            }
            try {
                item->click();
            } catch (const std::exception& e) {
                failures.push_back(path + ": " + e.what());
            }
            walkOpened();
            if (!form) break;
        }
        ASSERT_TRUE(form);
        failures.insert(failures.end(), lists.failures.begin(), lists.failures.end());
        commands += lists.commands;
    }
    if (pageMenu && takes(salaryPage + " / ")) {
        EXPECT_GE(salaryItems.size(), 14u) << joined(salaryItems);
        EXPECT_NE(std::find(salaryNotes.begin(), salaryNotes.end(), "Реестр кадровых приказов"), salaryNotes.end())
            << joined(salaryNotes);
    }
    failures.insert(failures.end(), answerer.stuck.begin(), answerer.stuck.end());
    SCOPED_TRACE(joined(checker.checked()));
    EXPECT_GE(items.size() + bar.size(), leastItems);
    EXPECT_GE(checker.windows(), int(leastItems));
    // The register of payment orders is checked with its order shown.
    if (paymentOrders) {
        EXPECT_NE(std::find(checker.checked().begin(), checker.checked().end(), "frmBankPPReestr"),
                  checker.checked().end());
    }
    std::cout << "windows checked: " << checker.windows() << ", menu items: " << items.size() + bar.size()
              << ", commands in lists: " << commands << "\n";
    EXPECT_TRUE(failures.empty()) << joined(unique(failures));
    expectEveryWindowPassed(checker);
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

// The page menu's walk in two halves, each a program start of its own: the
// pages of the sections (the staff, the references, the scripts, the
// storehouse logistics) and the rest (trade, money, books, service).
bool onASectionsPage(const std::string& path) {
    for (const char* page : {"Управление персоналом / ", "Справочники / ", "Скрипты / ", "Складская логистика / "})
        if (path.starts_with(page)) return true;
    return false;
}

TEST_F(EveryMenuWindow, EveryWindowOfTheSectionsPagesFitsItsTexts) { walk(true, onASectionsPage, 14, false); }

TEST_F(EveryMenuWindow, EveryWindowOfTheOtherPagesFitsItsTexts) {
    walk(true, [](const std::string& path) { return !onASectionsPage(path); }, 30, true);
}

TEST_F(EveryMenuWindow, EveryWindowOfTheMenuBarFitsItsTexts) {
    walk(false, [](const std::string&) { return true; }, 30, true);
}

} // namespace every_menu_window
} // namespace
