#pragma once

// The steps both main-path scenarios take through the program's windows:
// boxes answered as a person would, forms found and clicked into, choices
// picked, menus and page-menu sections opened, and the presenter that
// pictures every window and checks its texts as it appears; this test
// program started again as a second process.

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/QtPresenter.h"
#include "prices/FrmPrice.h"
#include "references/AnyTableList.h"
#include "references/CommonSprListForm.h"
#include "references/DesignerWindow.h"
#include "shell/MainForm.h"
#include "shell/PageMenu.h"
#include "shell/ProgramStart.h"
#include "shell/qt/TextFitWalk.h"
#include "trade/forms/MovesSet.h"
#include "trade/forms/TypeOperKart.h"
#include "ui/base/InfoMemo.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SettingsEditor.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace qx::test::scenario {

using namespace qx::ui;
namespace fs = std::filesystem;

inline Responder& responder() { return app().responder(); }

// The boxes the program showed, answered as a person would: by the queued
// answer for a text, else by the box's default button.
struct Boxes {
    void install() {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r);
            for (auto it = answers.begin(); it != answers.end(); ++it)
                if (r.text.find(it->first) != std::string::npos) {
                    for (const DialogButton& b : r.buttons)
                        if (b.caption == it->second) {
                            answers.erase(it);
                            return b.result;
                        }
                    ADD_FAILURE() << "no button " << it->second << " in: " << r.text;
                }
            return DefaultAnswer(r);
        });
        installed = true;
    }
    ~Boxes() {
        if (installed) SetMessageHandler(previous);
    }
    // The texts shown since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const MessageRequest& r : shown) out.push_back(r.text);
        shown.clear();
        return out;
    }
    // The next box whose text holds the part is answered by the button of
    // that caption.
    void press(std::string part, std::string button) { answers.emplace_back(std::move(part), std::move(button)); }
    std::vector<MessageRequest> shown;
    std::vector<std::pair<std::string, std::string>> answers;
    MessageHandler previous;
    bool installed = false;
};

inline std::string text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Closes the register windows a menu item opened; fails when there is none.
inline void closeRegisterWindows() {
    std::vector<Watch<Form>> registers;
    for (Form* f : app().openForms())
        if (f->name().rfind("FORM_REESTR", 0) == 0 || f->name().rfind("FORM_TOVAR", 0) == 0) registers.emplace_back(f);
    EXPECT_FALSE(registers.empty()) << "no register window";
    for (auto& w : registers)
        if (Form* f = w.get()) f->close();
}

template <class F>
inline F* openForm() {
    for (Form* f : app().openForms())
        if (auto* x = dynamic_cast<F*>(f)) return x;
    return nullptr;
}

// What a window holds, for the message of a failed step.
inline void dumpControl(Control& c, int depth, std::string& out) {
    out += std::string(size_t(depth) * 2, ' ') + c.className() + " " + c.name();
    out += std::string(c.visible() ? "" : " (hidden)") + " [" + c.caption() + "]";
    if (auto* e = dynamic_cast<Edit*>(&c)) out += " =" + e->text();
    out += "\n";
    for (Control* child : c.children()) dumpControl(*child, depth + 1, out);
}
inline std::string dumpForm(Form& f) {
    std::string out;
    dumpControl(f, 0, out);
    return out;
}

// A control of a window by its name, at any depth (the cards built from
// field definitions name their controls after the fields).
inline Control* findControl(Control& c, const std::string& name) {
    if (c.name() == name) return &c;
    for (Control* child : c.children())
        if (Control* found = findControl(*child, name)) return found;
    return nullptr;
}

// A click into a field of a card: the field takes the focus.
inline std::function<void(Form&)> clickInto(std::string name) {
    return [name](Form& f) {
        Control* c = findControl(f, name);
        ASSERT_TRUE(c) << name << "\n" << dumpForm(f);
        f.setActiveControl(c);
        ASSERT_EQ(f.activeControl(), c) << name;
    };
}
inline std::function<void(Form&)> clickOn(std::string name) {
    return [name](Form& f) {
        auto* b = dynamic_cast<Button*>(findControl(f, name));
        ASSERT_TRUE(b) << name << "\n" << dumpForm(f);
        // A person clicks only what is shown.
        ASSERT_TRUE(b->visible() && b->enabled()) << name;
        b->click();
    };
}

// A click on a button (or a menu item) a person sees: one hidden or greyed
// out is a failure, not a click.
template <class Clickable>
void clickShown(Clickable* c) {
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->visible() && c->enabled()) << c->caption();
    c->click();
}

// A click on an item of a drop-down list: the list opens, the item is
// clicked and the list closes.
inline void pick(Form& f, ComboBox& combo, const std::string& item) {
    f.setActiveControl(&combo);
    const int i = combo.indexOf(item);
    ASSERT_GE(i, 0) << item << " in " << combo.name();
    combo.dropDown();
    combo.selectByUser(i);
    combo.closeUp(true);
    ASSERT_EQ(combo.itemIndex(), i);
}

// Space on a check box: it ticks.
inline void tick(Form& f, CheckBox& box) {
    f.setActiveControl(&box);
    const bool before = box.checked();
    f.pressKey(vk::Space, shift::None, U' ');
    ASSERT_NE(box.checked(), before) << box.name();
}

// Up to the first row of a grid, then down until the current row has the
// value in the field.
inline void downTo(Form& f, DataGrid& grid, const std::string& field, const std::string& value) {
    f.setActiveControl(&grid);
    qx::db::DataSet* data = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    ASSERT_TRUE(data) << grid.name();
    for (int i = 0; i < 50 && !data->bof(); ++i) f.pressKey(vk::Up);
    for (int i = 0; i < 50; ++i) {
        if (UpperCaseRus(Trim(data->fieldByName(field).value().asString())) == UpperCaseRus(value)) return;
        if (data->eof()) break;
        f.pressKey(vk::Down);
    }
    FAIL() << "no row with " << field << " = " << value << " in " << grid.name();
}

// A click on an item of a popup menu by its caption.
inline void clickPopup(PopupMenu& menu, const std::string& caption) {
    for (MenuItem* item : menu.items().items())
        if (item->caption() == caption) {
            ASSERT_TRUE(item->enabled() && item->visible()) << caption;
            item->click();
            return;
        }
    FAIL() << "no popup item " << caption;
}

// The reference designer's fields popup: "Добавить" once for the code (10
// characters) and once for the name, each picked and captioned in the card.
inline void addCodeAndNameFields(PopupMenu& fieldsPopup) {
    for (const auto& [field, caption, length] :
         {std::tuple<std::string, std::string, std::string>{"CODE", "Код", "10"}, {"NAME", "Наименование", ""}}) {
        responder()
            .whenShown("frmDefineSprFieldsKart")
            .action([field = field](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbFieldName")), field); })
            .action(clickInto("edtFieldNote"))
            .type(caption)
            .action([length = length](Form& f) {
                if (length.empty()) return;
                clickInto("edtFieldLength")(f);
                f.typeText(length);
            })
            .action(clickOn("BtnOk1"));
        clickPopup(fieldsPopup, "Добавить");
    }
}
// The pages of the main window's page menu: each section button drops a
// menu whose items open the sections.
inline std::string pageMenuText(TfrmMain& main) {
    std::string out;
    for (TabSheet* p : main.menuPages->pages()) {
        auto* page = dynamic_cast<TcsTabSheet*>(p);
        if (!page) continue;
        out += "[" + page->caption() + "]\n";
        for (ToolButton* section : page->Sections()) {
            out += "  " + section->caption() + ":";
            if (PopupMenu* m = section->dropdownMenu())
                for (MenuItem* item : m->items().items()) out += " <" + item->caption() + ">";
            out += "\n";
        }
    }
    return out;
}

// The item of that caption in the drop-down menu of a section button of
// that page (the button of that caption; any button without one), the page
// made the active one. Nested: among the items of the submenus too that a
// person can click (shown, enabled), else among the menu's own items.
struct SectionItem {
    ToolButton* section = nullptr;
    MenuItem* item = nullptr;
};
inline SectionItem findSectionItem(TfrmMain& main, const std::string& pageCaption,
                                   const std::optional<std::string>& sectionCaption, const std::string& itemCaption,
                                   bool nested) {
    for (TabSheet* p : main.menuPages->pages()) {
        auto* page = dynamic_cast<TcsTabSheet*>(p);
        if (!page || page->caption() != pageCaption) continue;
        main.menuPages->setActivePage(page);
        for (ToolButton* section : page->Sections()) {
            PopupMenu* m = section->dropdownMenu();
            if (!m || (sectionCaption && section->caption() != *sectionCaption)) continue;
            std::vector<MenuItem*> items;
            if (nested) qx::test::fits::leaves(m->items(), items);
            else items = m->items().items();
            for (MenuItem* item : items)
                if (item->caption() == itemCaption) return {section, item};
        }
    }
    return {};
}

// Clicks the section's button and, as its drop-down menu shows, the item.
inline void clickSectionItem(const SectionItem& at) {
    PopupMenu* m = at.section->dropdownMenu();
    Watch<MenuItem> target(at.item);
    m->showHook = [target](PopupMenu&, int, int) {
        if (MenuItem* i = target.get()) i->click();
    };
    // The section may rebuild the page menu (a saved setting does).
    Watch<PopupMenu> menu(m);
    at.section->click();
    if (PopupMenu* still = menu.get()) still->showHook = nullptr;
}
// Both: false when there is no such item.
inline bool clickSectionItem(TfrmMain& main, const std::string& pageCaption,
                             const std::optional<std::string>& sectionCaption, const std::string& itemCaption,
                             bool nested) {
    const SectionItem at = findSectionItem(main, pageCaption, sectionCaption, itemCaption, nested);
    if (!at.item) return false;
    clickSectionItem(at);
    return true;
}

// Clicks the item of that caption under the section button of that page, as
// a person picks it from the section's drop-down menu.
inline void openSection(TfrmMain& main, const std::string& pageCaption, const std::string& itemCaption) {
    const SectionItem at = findSectionItem(main, pageCaption, std::nullopt, itemCaption, false);
    if (!at.item)
        FAIL() << "no section item \"" << itemCaption << "\" on page \"" << pageCaption << "\"\n" << pageMenuText(main);
    ASSERT_TRUE(at.item->visible() && at.item->enabled()) << itemCaption;
    clickSectionItem(at);
}

// The salary section's references formed from the designer of additional
// references ("Настройка"), every row as the dialog proposes it, Ok: the
// lines of its closing message.
inline std::vector<std::string> installSalarySection(TfrmMain& main) {
    std::vector<std::string> report;
    responder().whenShown("frmShopAnyTableSprCreate").key(vk::Return, shift::Ctrl);
    responder().whenShown("TfrmInfoMemo").action([&report](Form& f) {
        report = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    openSection(main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    EXPECT_TRUE(designer);
    if (!designer) return report;
    clickPopup(*designer->SprPopup1, "Формирование записей по справочникам (Управление персоналом)");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    designer->close();
    return report;
}

// A yes-or-no setting of "Общие параметры системы" ticked as a person does:
// its section and name found in the two lists, its card opened with F4, the
// box ticked, OK.
inline void tickCommonSetting(TfrmMain& main, const std::string& section, const std::string& name) {
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) { tick(f, dynamic_cast<CheckBox&>(*findControl(f, "ValueEditor"))); })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([section, name](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", section);
        downTo(f, *editor.grdSetting, "VARNAME", name);
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(main, "Настройка", "Общие параметры системы");
}

// The first start from an empty home: the demo enterprise is made, the
// administrator types his first password twice, the proposed dates of
// actuality are taken with Enter; the main window is the program's.
inline void startFirstTime(Watch<TfrmMain>& main, Boxes& boxes, const fs::path& home) {
    responder()
        .whenShown("TUserPasswordDlg")
        .type("ADMIN")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return);
    responder().whenShown("frmSetDateActual").key(vk::Return);
    HomeDir = home.string();
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    ASSERT_TRUE(main->User.IsLogged) << text(boxes.take());
    boxes.take();
}

// The lines of a text as a memo holds them.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The folder tree of the file chooser walked key by key to the folder:
// Home to the root, then for each part of the path Right opens the folder
// (when it is not open yet) and Down goes to the part.
inline void walkFolderTree(Form& f, TreeView& tree, const fs::path& folder) {
    f.setActiveControl(&tree);
    ASSERT_EQ(f.activeControl(), &tree);
    f.pressKey(vk::Home);
    ASSERT_TRUE(tree.selected());
    ASSERT_EQ(tree.selected()->text(), folder.root_path().string());
    for (const fs::path& part : folder.relative_path()) {
        if (part.empty()) continue;
        TreeNode* parent = tree.selected();
        if (!parent->expanded()) f.pressKey(vk::Right);
        ASSERT_TRUE(parent->expanded()) << parent->text();
        for (int i = 0; i < 2000 && !(tree.selected()->parent() == parent && tree.selected()->text() == part.string());
             ++i) {
            TreeNode* before = tree.selected();
            f.pressKey(vk::Down);
            if (tree.selected() == before) break;
        }
        ASSERT_TRUE(tree.selected()->parent() == parent && tree.selected()->text() == part.string())
            << "no folder " << part.string() << " under " << parent->text();
    }
}

// The text a grid shows in the field's column on its current row.
inline std::string shownCell(DataGrid& grid, const std::string& field) {
    for (int c = 0; c < grid.columnCount(); ++c)
        if (UpperCaseRus(grid.column(c)->fieldName()) == UpperCaseRus(field)) {
            EXPECT_TRUE(grid.column(c)->visible()) << field << " is not shown in " << grid.name();
            return Trim(grid.cellText(grid.focusedRow(), c));
        }
    ADD_FAILURE() << "no column " << field << " in " << grid.name();
    return {};
}

// The first day's set-up before the goods, step by step as docs/first-day.md
// has it; each helper a window of the menu, its result read back.

// "Справочники > Группы объектов материального учета": the shop's group
// typed into its list; its id (0 when the step failed).
inline int addShopGroup(TfrmMain& main, Boxes& boxes, const std::string& name) {
    openSection(main, "Справочники", "Группы объектов материального учета");
    auto* groups = openForm<TfrmAnyTableSprList>();
    EXPECT_TRUE(groups) << text(boxes.take());
    if (!groups) return 0;
    responder().whenShown("TfrmAnyTableSprKart").action(clickInto("E_NAME")).type(name).action(clickOn("BtnOk1"));
    clickShown(groups->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    groups->close();
    return int(SelectOneValue(MainConnectionName, "SELECT Id FROM Shops WHERE Name = :N", {{"N", name}}).asInt64());
}

// "Настройка > Аналитические справочники": a reference with its fields Code
// (ten letters) and Name; its id.
inline int addAnalyticReference(TfrmMain& main, Boxes& boxes, const std::string& name) {
    openSection(main, "Настройка", "Аналитические справочники");
    auto* references = openForm<TfrmDefineSpr>();
    EXPECT_TRUE(references) << text(boxes.take());
    if (!references) return 0;
    clickPopup(*references->SprPopup1, "Добавить");
    clickInto("edtName")(*references);
    references->typeText(name);
    clickOn("BtnOk1")(*references);
    EXPECT_EQ(text(boxes.take()), "");
    downTo(*references, *references->grdSpr, "NAME", name);
    addCodeAndNameFields(*references->FieldsPopup);
    EXPECT_EQ(text(boxes.take()), "");
    references->close();
    return int(SelectOneValue(MainConnectionName, "SELECT Id FROM DefineSpr WHERE Name = :N", {{"N", name}}).asInt64());
}

// "Настройка > Объекты учета", "Добавить": an object of accounting, of goods
// ("Учет ТМЦ", in its group) or of money ("Суммовой учет"), its analytic
// reference when given; its register in the menu (page "Интерфейс", the
// rights group the card offers) when asked. Its id.
struct TObjectSpec {
    std::string Code, Name, Kind, Group, Reference;
    bool InMenu = false;
};
inline int addObject(TfrmMain& main, Boxes& boxes, const TObjectSpec& o) {
    openSection(main, "Настройка", "Объекты учета");
    auto* objects = openForm<TfrmTypeOperKart>();
    EXPECT_TRUE(objects) << text(boxes.take());
    if (!objects) return 0;
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText(o.Code);
    clickInto("edtName")(*objects);
    objects->typeText(o.Name);
    pick(*objects, *objects->cmbHasRow, o.Kind);
    if (!o.Group.empty()) pick(*objects, *objects->cmbShop, o.Group);
    if (!o.Reference.empty()) {
        tick(*objects, *objects->chkAnalit);
        pick(*objects, *objects->cmbTypeSpr, o.Reference);
    }
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    if (o.InMenu) {
        downTo(*objects, *objects->grdTypeOper, "NAME", o.Name);
        clickPopup(*objects->PopupMenu, "Изменить");
        objects->pgc->setActivePage(objects->pgInterface);
        tick(*objects, *objects->chkShowInReestr);
        clickOn("btnOk")(*objects);
        EXPECT_EQ(text(boxes.take()), "Создать группу прав для объекта учета <" + o.Name + "> ?\n");
        objects->pgc->setActivePage(objects->pgCommon);
    }
    objects->close();
    return int(SelectOneValue(MainConnectionName, "SELECT Id FROM Type_oper WHERE Name = :N", {{"N", o.Name}}).asInt64());
}

// "Настройка > Виды движения", "Добавить": a kind of movement of an object
// of goods in its group; page "Цены" the first price typed on the row (a
// receipt) or the accounting price (a shipment), page "Цена розничная" (a
// receipt) the accounting price, to the hundredth; the corresponding object
// chosen on "Допустимые корреспонденции" (Insert). Its id.
struct TKindSpec {
    std::string Name, Sign, Object, Group, Corresponding;
};
inline int addKind(TfrmMain& main, Boxes& boxes, const TKindSpec& k) {
    openSection(main, "Настройка", "Виды движения");
    auto* moves = openForm<TfrmMovesSet>();
    EXPECT_TRUE(moves) << text(boxes.take());
    if (!moves) return 0;
    auto combo = [&](const char* name) -> ComboBox& { return dynamic_cast<ComboBox&>(*findControl(*moves, name)); };
    clickPopup(*moves->PopupMenu, "Добавить");
    pick(*moves, combo("cmbTypeMove"), k.Sign);
    pick(*moves, combo("cmbIsInvoice"), "Накладная");
    pick(*moves, combo("cmbIdTypeSection"), k.Object);
    clickInto("edtName")(*moves);
    moves->typeText(k.Name);
    pick(*moves, combo("cmbIdShop"), k.Group);
    moves->pgc->setActivePage(moves->Page("Цены"));
    tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena1")));
    pick(*moves, combo("cmbTypeCena1"), k.Sign == "+" ? "Не заполнять" : "Учетная цена");
    pick(*moves, combo("cmbCenaRound"), "До сотых");
    if (k.Sign == "+") {
        moves->pgc->setActivePage(moves->Page("Цена розничная"));
        tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena2")));
        pick(*moves, combo("cmbTypeCena2New"), "Учетная цена");
        pick(*moves, combo("cmbCenaRound2"), "До сотых");
    }
    moves->pgc->setActivePage(moves->Page("Допустимые корреспонденции"));
    responder()
        .whenShown("TcsFormSpr")
        .action([object = k.Corresponding](Form& f) {
            downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", object);
        })
        .key(vk::Return);
    clickInto("CorrOperGrid")(*moves);
    moves->pressKey(vk::Insert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    moves->pgc->setActivePage(moves->Page("Общие"));
    clickOn("btnOk")(*moves);
    const std::vector<std::string> asked = boxes.take();
    EXPECT_FALSE(asked.empty());
    if (!asked.empty()) {
        EXPECT_EQ(asked[0], "Создать группу прав для вида движения <" + k.Name + "> ?");
    }
    moves->close();
    return int(SelectOneValue(MainConnectionName, "SELECT Id FROM Moves WHERE Name = :N", {{"N", k.Name}}).asInt64());
}

// "Справочники > Аналитические справочники": a record typed into a
// reference (chosen on the left; a click into its records shows "Добавить").
inline void addRecord(TfrmMain& main, Boxes& boxes, const std::string& reference, const std::string& code,
                      const std::string& name) {
    openSection(main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    downTo(*analytic, *analytic->grdKinds, "NAME", reference);
    responder()
        .whenShown("TfrmSprKart")
        .action(clickInto("E_CODE"))
        .type(code)
        .action(clickInto("E_NAME"))
        .type(name)
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
    clickShown(analytic->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    analytic->close();
}

// The first day from the main group to the first goods item, as every
// walk of it goes: the shop's group made the enterprise's main one
// ("Основной IdShop" in the common settings, its card opened with F4), the
// goods category "Продукты" named by its formula [FULLNAME] and given that
// field, and in "Картотека > Прайс" the milk with its bar code and its unit
// ("шт", added to the units' list the F2 of the card opens). The price
// list stays open for what the walk does next.
struct TFirstGoodsItem {
    int IdCategory = 0;
    int IdLabel = 0;
    TfrmPrice* Prices = nullptr;
};
inline void setMainGroup(TfrmMain& main, Boxes& boxes, int idShop) {
    // The group is the enterprise's main one: "Основной IdShop" in the
    // common settings, edited in its card (F4).
    responder()
        .whenShown("TfrmModifySettingKart")
        .action(clickInto("ValueEditor"))
        .key(vk::End)
        .key(vk::Back)
        .type(std::to_string(idShop))
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ОСНОВНАЯ_НАСТРОЙКА");
        downTo(f, *editor.grdSetting, "VARNAME", "CodeShop");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT VarValue FROM CommonSetting WHERE Section = 'ОСНОВНАЯ_НАСТРОЙКА' AND "
                             "UPPER(VarName) = 'CODESHOP'")
                  .asString(),
              std::to_string(idShop));
    ASSERT_TRUE(MainShop);
    EXPECT_EQ(MainShop->CodeShop, idShop);
}

inline void addGoodsCategory(TfrmMain& main, Boxes& boxes, TFirstGoodsItem& out) {
    // The goods group "Продукты": a category of goods, whose fields the
    // goods card shows; its goods have a name.
    openSection(main, "Настройка", "Категории ТМЦ");
    auto* categories = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(categories) << text(boxes.take());
    clickPopup(*categories->SprPopup1, "Добавить");
    clickInto("edtName")(*categories);
    categories->typeText("Продукты");
    // The full name of its goods is the name typed on the card.
    clickInto("memFullNameFormula")(*categories);
    categories->typeText("[FULLNAME]");
    clickOn("BtnOk1")(*categories);
    EXPECT_EQ(text(boxes.take()), "");
    out.IdCategory =
        int(SelectOneValue(MainConnectionName, "SELECT Id FROM LabelCategory WHERE Name = 'Продукты'").asInt64());
    ASSERT_GT(out.IdCategory, 0);
    responder()
        .whenShown("frmDefineSprFieldsKart")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbFieldName")), "FULLNAME"); })
        .action(clickInto("edtFieldNote"))
        .type("Наименование")
        .action(clickOn("BtnOk1"));
    clickPopup(*categories->FieldsPopup, "Добавить");
    EXPECT_EQ(text(boxes.take()), "");
    categories->close();
}

inline void addFirstGoodsItem(TfrmMain& main, Boxes& boxes, int idShop, TFirstGoodsItem& out) {
    setMainGroup(main, boxes, idShop);
    if (::testing::Test::HasFatalFailure()) return;
    addGoodsCategory(main, boxes, out);
    if (::testing::Test::HasFatalFailure()) return;
    // The price list of the group: the goods item with its unit, bar
    // code and sales price.
    openSection(main, "Картотека", "Прайс");
    out.Prices = openForm<TfrmPrice>();
    TfrmPrice* prices = out.Prices;
    ASSERT_TRUE(prices) << text(boxes.take());
    EXPECT_EQ(prices->caption(), "Прейскурант. Магазин на Садовой");
    // The unit is chosen from its list (F2), where "шт" is added first.
    responder()
        .whenShown("frmLabelKart")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbLabelCategory")), "Продукты"); })
        .action(clickInto("E_FULLNAME"))
        .type("Молоко 1 л")
        .action(clickInto("edtBarCode"))
        .type("4601234567893")
        .action(clickInto("CodeEdit"))
        .key(vk::F2)
        .action([](Form& f) { EXPECT_EQ(dynamic_cast<Edit*>(findControl(f, "CodeEdit"))->text(), "шт"); })
        .action(clickOn("BtnOk"));
    responder()
        .whenShown("TcsFormSpr")
        .action([](Form& f) {
            EXPECT_EQ(f.caption(), "Единицы измерения");
            auto* nav = dynamic_cast<TDBNavigator1*>(findControl(f, "DBNavigator1"));
            ASSERT_TRUE(nav);
            ASSERT_TRUE(nav->Buttons(nbInsert1)->visible());
            clickShown(nav->Buttons(nbInsert1));
            f.setActiveControl(findControl(f, "grid"));
        })
        .key(vk::Return);
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("шт")
        .action(clickOn("BtnOk1"));
    clickShown(prices->nbInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows item =
        SelectRows(MainConnectionName, "SELECT Id, FullName, BarCode, Ed, IdCategory FROM Label WHERE Code = '1'");
    ASSERT_EQ(item.Rows.size(), 1u) << text(boxes.take());
    out.IdLabel = int(item.Rows[0][0].asInt64());
    EXPECT_EQ(Trim(item.Rows[0][1].asString()), "Молоко 1 л");
    EXPECT_EQ(Trim(item.Rows[0][2].asString()), "4601234567893");
    EXPECT_EQ(Trim(item.Rows[0][3].asString()), "шт");
    EXPECT_EQ(item.Rows[0][4].asInt64(), out.IdCategory);
}

// Every window the walk shows is drawn (offscreen) as well, and its texts
// are checked to fit their controls as it appears.
class CheckingPresenter : public qx::ui::qt::QtPresenter {
public:
    void formShown(Form& form) override {
        qx::ui::qt::QtPresenter::formShown(form);
        if (checker) checker->check(form);
        // A picture of each window the first time it opens, to look at.
        const std::string name = form.name().empty() ? form.className() : form.name();
        if (pictured.insert(name).second) {
            const QPixmap shot = grab(form);
            const fs::path file = fs::path(QX_SCREENSHOT_DIR) /
                                  (picturePrefix + std::to_string(pictured.size()) + "_" + name + ".png");
            if (!shot.isNull()) shot.save(QString::fromStdString(file.string()), "PNG");
        }
    }
    qx::test::fits::FitChecker* checker = nullptr;
    std::set<std::string> pictured;
    // The pictures' file names begin with it.
    std::string picturePrefix = "scenario_";
};

// This test program started again as a process of its own, running only
// the tests the filter names (a second workstation, a second print server),
// with this environment and the extra variables; with replaceTmpdir its
// temporary folder is the folder's "tmp", as on another computer. What it
// prints lands in the folder's output.txt. The two hand over by files in
// the folder. It is killed when this goes before it ended.
class SelfTestProcess {
public:
    SelfTestProcess(const fs::path& folder, const std::string& filter, const std::vector<std::string>& extraEnv,
                    bool replaceTmpdir)
        : folder_(folder) {
        fs::create_directories(replaceTmpdir ? folder_ / "tmp" : folder_);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e)
            if (!replaceTmpdir || std::string_view(*e).rfind("TMPDIR=", 0) != 0) envText.emplace_back(*e);
        if (replaceTmpdir) envText.push_back("TMPDIR=" + (folder_ / "tmp").string());
        envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filterArg = "--gtest_filter=" + filter;
        char* argv[] = {self.data(), filterArg.data(), nullptr};
        const std::string out = (folder_ / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SelfTestProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    SelfTestProcess(const SelfTestProcess&) = delete;
    SelfTestProcess& operator=(const SelfTestProcess&) = delete;

    // Waits (a minute at most) for the file the other process writes; false
    // when it ended first.
    bool waitForFile(const std::string& name) {
        for (int i = 0; i < 1200 && pid_ > 0; ++i) {
            if (fs::exists(folder_ / name)) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Writes the file the other process waits for and waits (polls times
    // 50 ms at most) for its end: its exit code, -1 when it did not end so.
    int signalAndWait(const std::string& name, int polls) {
        std::ofstream(folder_ / name) << name;
        if (pid_ <= 0) return -1;
        int status = 0;
        for (int i = 0; i < polls; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::string output() const {
        std::ifstream in(folder_ / "output.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path folder_;
    pid_t pid_ = -1;
};

} // namespace qx::test::scenario
