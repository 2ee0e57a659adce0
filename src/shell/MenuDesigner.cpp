/*
 * Edits the menu pages: rows of UsersSheetSetting become controls, are changed there and written
 * back as a whole set. TcsPageMenu::EditMenu opens the designer and the task tree, then loads the
 * pages; a task dragged from the tree reaches DropTask, which adds a section, menu item, band or
 * button. The controls are the model: a task code sits in the control's name after the underscore,
 * hot keys and picture ids in HotKeyList and ImageMap. Edits pass from the property fields to the
 * selected element in ApplyElement, then to the table in SaveSheets, which refuses if the stored
 * pages changed meanwhile.
 */
#include "shell/MenuDesigner.h"
#include "shell/RegisterRights.h"

#include "core/data/CommonSql.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csSelectBase.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "users/User.h"
#include "trade/core/Shop.h"
#include "core/data/ShopTransaction.h"
#include "ui/base/csDbTreeView.h"
#include "platform/db/Firebird.h"
#include "platform/ui/HelpContext.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

namespace ui = qx::ui;

namespace {





// The text after the first "_" of a name.
std::string afterUnderscore(const std::string& Name) {
    // "Item7_379" gives "379" and "ts_12" gives "12"; a name without an underscore gives an empty
    // text, which CodeOf turns into 0.
    const size_t p = Name.find('_');
    return p == std::string::npos ? std::string() : Name.substr(p + 1);
}

// Normalised shortcut text ("alt+f5" -> "Alt+F5"); empty stays empty.
std::string normalHotKey(const std::string& Text) {
    if (Trim(Text).empty()) return {};
    // Text that is no known shortcut comes back trimmed, not empty, so HotKeyExit still checks it
    // instead of taking it for a removed hot key.
    const ui::ShortCut sc = ui::textToShortCut(Trim(Text));
    return sc ? ui::shortCutToText(sc) : Trim(Text);
}

// Compares by identity with the page's own CoolBar, so another panel lying on the same page does
// not count.
bool isCoolBar(const ui::Control* c) {
    auto* page = c && c->parent() ? dynamic_cast<TcsTabSheet*>(c->parent()) : nullptr;
    return page && page->CoolBar == c;
}
// A band is a tool bar lying directly on a page's cool bar. The section bar is a tool bar too, but
// its parent is the page, so it fails this test.
bool isBand(const ui::Control* c) { return c && dynamic_cast<const ui::ToolBar*>(c) && isCoolBar(c->parent()); }
bool isSectionBar(const ui::Control* c) {
    auto* page = c && c->parent() ? dynamic_cast<TcsTabSheet*>(c->parent()) : nullptr;
    return page && page->MenuBar == c;
}

// The item's place among its siblings.
int itemIndex(const ui::MenuItem* Item) {
    // An item without a parent gives -1, which MoveItemUp takes as "cannot move".
    const ui::MenuItem* p = Item->parentItem();
    if (!p) return -1;
    const auto& list = p->items();
    return int(std::find(list.begin(), list.end(), Item) - list.begin());
}

// The buttons of a bar and the place of one of them.
int buttonIndex(const ui::ToolButton* Button) {
    auto* bar = dynamic_cast<ui::ToolBar*>(Button->parent());
    if (!bar) return -1;
    const auto buttons = bar->buttons();
    return int(std::find(buttons.begin(), buttons.end(), Button) - buttons.begin());
}

} // namespace

// A plain text of the stored pages, compared for equality to notice that they changed. The order
// by Id keeps the text the same for the same rows.
std::string SheetsVersion(const std::string& DataBaseName) {
    const TSelectedRows r =
        SelectRows(DataBaseName, "Select Id, Nomer, Name, SheetMenu, SheetCoolBar from UsersSheetSetting order by Id");
    // The separator after each value keeps neighbouring fields apart: "1" and "23" differ from
    // "12" and "3".
    std::string v;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        for (const char* c : {"Id", "Nomer", "Name", "SheetMenu", "SheetCoolBar"})
            v += r.Field(i, c).asString() + '\x1f';
    return v;
}

namespace {
// One fixed row serves as the lock. The statement writes it whether or not it exists yet, so two
// transactions saving pages collide on it even while UsersSheetSetting is empty.
constexpr const char* kClaimSheetsSql = "Update or insert into ProcessesList (Id, ComputerName, DateBegin) "
                                        "values (:Id, :ComputerName, current_timestamp) matching (Id)";
} // namespace

void ClaimSheets(const std::string& DataBaseName) {
    ExecStatement(DataBaseName, kClaimSheetsSql,
                  {{"Id", qx::db::Value(SheetsProcessId)}, {"ComputerName", qx::db::Value(GetComputerNameText())}});
}

// Like ClaimSheets, but reports a competing claim as false instead of an exception. It runs in the
// connection's global transaction, since a claim lasts only as long as the transaction that wrote
// the row; without an active one it throws std::logic_error.
bool TryClaimSheets(TqxSqlConnection& Conn) {
    if (!Conn.IsGlobalTransaction || !Conn.InTransaction(Conn.GlobalTransDesc.TransactionID))
        throw std::logic_error("Страницы меню захватываются только в транзакции, которая их пишет");
    qx::db::Transaction& tx = Conn.Transaction(Conn.GlobalTransDesc.TransactionID);
    qx::db::Statement claim(tx.attachment(), kClaimSheetsSql);
    claim.set("Id", qx::db::Value(SheetsProcessId));
    claim.set("ComputerName", qx::db::Value(GetComputerNameText()));
    try {
        claim.execute(tx);
    } catch (const std::exception& e) {
        // Only a lock conflict means "someone else is saving"; other errors go on to the caller.
        if (IsLockConflict(e)) return false;
        throw;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The designer form

TfrmMainMenu::TfrmMainMenu(ui::Component* owner, TcsPageMenu* Menu) : ui::Form(owner), PageMenu(Menu) {
    setCaption("Главная форма программы");
    setHelpContext(*this, 391);
    setBounds(10, 10, 600, 270);

    auto* top = add<ui::Panel>("pnlProperties");
    top->setAlign(ui::Align::Top);
    top->setHeight(112);
    // Adds one property field: the edit sits 15 pixels below the given top, with or without a
    // label, so cmb at top 0 lines up with the captioned edtCaption beside it.
    auto field = [&](const char* name, const char* label, int left, int top_, int width) {
        if (label) {
            auto* l = top->add<ui::Label>();
            l->setCaption(label);
            l->setBounds(left, top_, width, 14);
        }
        auto* e = top->add<ui::Edit>(name);
        e->setBounds(left, top_ + 15, width, 21);
        return e;
    };
    cmb = field("cmb", nullptr, 4, 0, 110);
    cmb->setReadOnly(true);
    edtReestr = field("edtReestr", "Реестр", 4, 36, 110);
    edtReestr->setReadOnly(true);
    edtCaption = field("edtCaption", "Подпись", 120, 0, 220);
    edtIndex = field("edtIndex", "Индекс", 120, 36, 60);
    edtIndex->setReadOnly(true);
    cmbHotKey = field("cmbHotKey", "Горячая клавиша", 190, 36, 150);
    // Hot keys belong to menu items alone, so the field stays hidden until SelectElement meets
    // one.
    cmbHotKey->setVisible(false);
    Image1 = top->add<ui::Image>("Image1");
    Image1->setBounds(350, 4, 40, 40);
    Image1->setCenter(true);
    Image1->setVisible(false);
    Image1->OnClick = [this](ui::Component*) { ChooseImage(); };
    auto button = [&](const char* name, const char* caption, const char* hint, int left, int top_, int width,
                      std::function<void()> run) {
        auto* b = top->add<ui::Button>(name);
        b->setCaption(caption);
        b->setHint(hint);
        b->setShowHint(true);
        b->setBounds(left, top_, width, 24);
        // The action takes no sender: the buttons work on SelectedElement or the active page, not
        // on the control that was clicked.
        b->OnClick = [run = std::move(run)](ui::Component*) { run(); };
        return b;
    };
    btnLeft = button("btnLeft", "<", "", 400, 4, 26, [this] { MoveLeft(); });
    btnUp = button("btnUp", "^", "", 428, 4, 26, [this] { MoveItemUp(); });
    btnRight = button("btnRight", ">", "", 456, 4, 26, [this] { MoveRight(); });
    btnDown = button("btnDown", "v", "", 484, 4, 26, [this] { MoveItemDown(); });
    btnDel = button("btnDel", "X", "Удалить элемент", 512, 4, 26, [this] { DeleteElement(); });
    btnEdit = button("btnEdit", "...", "Изменить свойства", 540, 4, 26, [this] { edtCaption->setFocus(); });
    btnEditEnd = button("btnEditEnd", "OK", "Сохранить изменения", 568, 4, 26, [this] { ApplyElement(); });
    btnSave = button("btnSave", "Сохранить всё", "Сохранить все изменения", 400, 32, 110, [this] { Save(); });
    btnUsersRights = button("btnUsersRights", "Пользователи", "Назначение прав пользователей на разделы", 512, 32,
                            82, [this] {
                                ui::Component* e = SelectedElement.get();
                                const int code = CodeOf(e);
                                // The rights are kept per task code, so an element whose name has
                                // no underscore, and thus no code, is passed over, as is a menu
                                // without a logged-in user.
                                if (!e || e->name().find('_') == std::string::npos || !PageMenu->User) return;
                                try {
                                    PageMenu->User->EditUserNodeRights(code);
                                } catch (const std::exception&) {
                                }
                            });
    btnRebuildTree = button("btnRebuildTree", "Восст. дерево", "Перестроить дерево", 400, 60, 110,
                            [this] { PageMenu->RebuildTreeTask(); });
    btnCheck = button("btnCheck", "Проверка", "Исправить наименования в соответствии с наименованием разделов", 512,
                      60, 82, [this] { CheckNames(); });
    btnCopy = button("btnCopy", "Копия", "Копировать страницу", 400, 88, 70, [this] { CopyPage(); });
    btnReplaceStr = button("btnReplaceStr", "Замена", "Замена фрагмента в наименовании", 472, 88, 70,
                           [this] { ReplaceStr(); });
    btnSave->setEnabled(false);
    btnEditEnd->setEnabled(false);
    btnUsersRights->setEnabled(false);

    // Typing in the caption marks the element as changed. Loading is tested here, and
    // SelectElement takes this handler off while it fills the fields, so texts set by the program
    // do not count as edits.
    edtCaption->OnChange = [this](ui::Component*) {
        if (!Loading) SetIsModifyControl(true);
    };
    // The text on entry is kept so that HotKeyExit can tell a real change from a mere visit and
    // can put the old value back when it refuses the new one.
    cmbHotKey->OnEnter = [this](ui::Component*) { HotKeyOnEnter = cmbHotKey->text(); };
    cmbHotKey->OnExit = [this](ui::Component*) { HotKeyExit(cmbHotKey->text()); };

    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    StatusBar1->setAlign(ui::Align::Bottom);
    StatusBar1->setHeight(20);
    StatusBar1->addPanel({}, 500);
    StatusBar1->addPanel({}, 300);

    popPage = make<ui::PopupMenu>("popPage");
    popPage->add("Добавить страницу", 0, [this](ui::Component*) { AddTabSheet(); });
    popPage->add("-");
    popPage->add("Удалить", 0, [this](ui::Component*) {
        if (TcsTabSheet* p = ActivePage()) {
            // DeleteElement works on SelectedElement, so the page has to be selected first;
            // otherwise the element chosen last would go.
            SelectElement(p);
            DeleteElement();
        }
    });
    popMainMenu = make<ui::PopupMenu>("popMainMenu");
    popMainMenu->add("Добавить раздел", 0, [this](ui::Component*) {
        if (TcsTabSheet* p = ActivePage()) AddMainMenu(p, "Новый раздел");
    });
    popToolBar = make<ui::PopupMenu>("popToolBar");
    popToolBar->add("Добавить ToolBar", 0, [this](ui::Component*) {
        if (TcsTabSheet* p = ActivePage()) AddToolBar(p->CoolBar, "Новая панель");
    });

    pctrl = add<ui::PageControl>("pctrl");
    pctrl->setAlign(ui::Align::Client);
    pctrl->setPopupMenu(popPage);
    // Changing the tab also selects the page. LoadSheetsSetting activates the first page while
    // Loading is still set, so nothing is selected by that.
    pctrl->OnChange = [this](ui::Component*) {
        if (TcsTabSheet* p = ActivePage()) SelectElement(p);
    };
}

void TfrmMainMenu::doShow() {
    ui::Form::doShow();
    Closing = false;
    // The counter and the picture map start afresh with each showing. EditMenu therefore shows the
    // form before it loads the pages; loading first would lose the map that SaveSheets needs.
    ItemCounter = 0;
    ImageMap.clear();
    if (PictureBar) {
        // Picture 1 is the image of buttons that name no picture of their own. It is entered in
        // ImageMap as well, so that such a button is saved with picture id 1.
        DefaultImage = PictureBar->AddPicture(1);
        if (DefaultImage >= 0) ImageMap[DefaultImage] = 1;
    }
    btnSave->setEnabled(false);
    IsModify = false;
    // The button for users' rights needs right kind 3 on task 379; without a logged-in user it
    // stays hidden.
    btnUsersRights->setVisible(PageMenu->User && PageMenu->User->HasRight(3, 379));
    cmbHotKey->setVisible(false);
}

void TfrmMainMenu::doClose(ui::CloseAction& action) {
    ui::Form::doClose(action);
    // A handler may have turned the closing down; then the task tree stays and the owner's menu
    // stays off.
    if (action == ui::CloseAction::None) return;
    // The task tree refuses to close while the designer is open; this flag is what its CanClose
    // asks for.
    Closing = true;
    if (TfrmTreeTask* t = PageMenu->TreeTask()) t->free();
    PageMenu->RestoreOwnerMenu();
}

// Gives nullptr for an index out of range and for a tab that is not a TcsTabSheet.
TcsTabSheet* TfrmMainMenu::Page(int Index) const {
    const auto pages = pctrl->pages();
    return Index >= 0 && Index < int(pages.size()) ? dynamic_cast<TcsTabSheet*>(pages[Index]) : nullptr;
}

TcsTabSheet* TfrmMainMenu::ActivePage() const { return dynamic_cast<TcsTabSheet*>(pctrl->activePage()); }

// The number after the first underscore of the name: "Item3_379" gives 379. No element, no
// underscore or no number gives 0, which stands for "no task".
int TfrmMainMenu::CodeOf(const ui::Component* Element) {
    return Element ? NumberOr(afterUnderscore(Element->name()), 0) : 0;
}

// Translates an image index of the shared lists back to the picture id that is stored. An unknown
// image gives -1, and AddButton answers a negative id with the default image.
int TfrmMainMenu::PictureOfImage(int ImageIndex) const {
    auto it = ImageMap.find(ImageIndex);
    return it == ImageMap.end() ? -1 : it->second;
}

// ---- building ----------------------------------------------------------------------

namespace {

// Every control of the designer takes a task dragged from the task tree.
void acceptTasks(ui::Control* c) {
    c->OnDragOver = [](ui::Component*, ui::DragObject&, int, int, ui::DragState, bool& accept) { accept = true; };
}

} // namespace

// An Id above 0 is taken as it stands, which is how stored pages keep theirs; otherwise a new one
// is drawn from the user's generator, or from a local one when there is none. Throws when no id
// can be had, since a page without one could not be stored.
TcsTabSheet* TfrmMainMenu::AddTabSheet(int Id) {
    if (Id <= 0) {
        TGenId local;
        local.DataBaseName = PageMenu->DataBaseName;
        TGenId& gen = PageMenu->User && PageMenu->User->IdGenerator ? *PageMenu->User->IdGenerator : local;
        Id = gen.NextId("UsersSheetSetting");
        if (Id <= 0) throw std::runtime_error("no id for a new page");
    }
    // The id travels in the name: SaveSheets skips the three characters "ts_" and reads the rest
    // as a number, so the prefix must keep its length.
    auto* page = new TcsTabSheet(this, pctrl, "ts_" + std::to_string(Id));
    page->MenuBar->setPopupMenu(popMainMenu);
    // The handler holds a watch rather than a bare pointer, because the bar goes away together
    // with its page.
    page->MenuBar->OnClick = [this, w = ui::Watch<ui::Control>(page->MenuBar)](ui::Component*) {
        if (ui::Control* c = w.get()) SelectElement(c);
    };
    page->CoolBar->setPopupMenu(popToolBar);
    page->OnEnter = [this, w = ui::Watch<ui::Control>(page)](ui::Component*) {
        if (ui::Control* c = w.get()) SelectElement(c);
    };
    for (ui::Control* c : {static_cast<ui::Control*>(page), static_cast<ui::Control*>(page->MenuBar),
                           static_cast<ui::Control*>(page->CoolBar)})
        acceptTasks(c);
    // Set while loading too; EditMenu clears the mark once the stored pages are in.
    SetIsModify(true);
    return page;
}

// The new section goes to the front of the bar. Callers that rebuild a row of sections therefore
// add them from last to first: for A, B they add B, then A before it.
ui::ToolButton* TfrmMainMenu::AddMainMenu(TcsTabSheet* Page, const std::string& Caption) {
    auto* b = Put<ui::ToolButton>(Page->MenuBar);
    b->setCaption(Caption);
    // The dropdown menu is what makes this button a section: SelectElement, ApplyElement and
    // DropTask tell sections from picture buttons by it.
    auto* menu = b->make<ui::PopupMenu>();
    b->setDropdownMenu(menu);
    b->OnClick = [this](ui::Component* s) { SelectElement(s); };
    acceptTasks(b);
    PlaceFirst(b);
    SetIsModify(true);
    SelectElement(b);
    return b;
}

// Adds the item at the end of the section, so stored items are added in their own order. The
// caption may carry a hot key after "::": "Касса::Alt+F5" becomes the caption "Касса" with the hot
// key Alt+F5. Returns nullptr when there is no section or it has no dropdown menu.
ui::MenuItem* TfrmMainMenu::AddMenuItem(ui::ToolButton* Section, const std::string& Caption, int Code) {
    ui::PopupMenu* menu = Section ? Section->dropdownMenu() : nullptr;
    if (!menu) return nullptr;
    std::string caption = Caption;
    ui::MenuItem* item = menu->items().add({});
    // The counter keeps names apart when one task stands in several places; the part after the
    // underscore is the task code that CodeOf reads back.
    item->setName("Item" + std::to_string(++ItemCounter) + "_" + std::to_string(Code));
    if (const size_t p = Caption.find("::"); p != std::string::npos) {
        caption = Caption.substr(0, p);
        const std::string hotKey = Caption.substr(p + 2);
        item->setShortCut(ui::textToShortCut(hotKey));
        // Filed by code, not by item, so items with the same task share one hot key, and the last
        // one added decides it.
        HotKeyList[Code] = hotKey;
    }
    item->setCaption(caption);
    item->OnClick = [this](ui::Component* s) { SelectElement(s); };
    SetIsModify(true);
    SelectElement(item);
    return item;
}

ui::ToolBar* TfrmMainMenu::AddToolBar(ui::Panel* CoolBar, const std::string& Caption) {
    // Bands live on a page's cool bar only; for another panel nothing is made and the caller gets
    // nullptr.
    if (!isCoolBar(CoolBar)) return nullptr;
    const int size = PictureBar ? PictureBar->PixelSize() : 16;
    auto* bar = Put<ui::ToolBar>(CoolBar, FreeName(PageOwner(CoolBar), CoolBar->name() + "_tbr",
                                                    int(CoolBar->children().size())));
    bar->setAlign(ui::Align::Left);
    // The height follows the picture size: 16-pixel pictures give a bar of 22, and the buttons set
    // below are then 24 by 22.
    bar->setHeight(size >= 48 ? 54 : size >= 32 ? 36 : 22);
    bar->setWidth(60);
    bar->setCaption(Caption);
    bar->setHint(Caption);
    bar->setShowHint(true);
    bar->setButtonSize(size + 8, size + 6);
    if (PictureBar) {
        bar->setImages(PictureBar->Images);
        bar->setDisabledImages(PictureBar->DisabledImages);
        bar->setHotImages(PictureBar->HotImages);
    }
    bar->OnClick = [this](ui::Component* s) { SelectElement(s); };
    acceptTasks(bar);
    // The designer's cool bars always show their band texts; the text
    // belongs to its band for clicks and drops.
    ui::Label* text = SetBandText(bar, Caption);
    text->OnClick = [this, w = ui::Watch<ui::Control>(bar)](ui::Component*) {
        if (ui::Control* c = w.get()) SelectElement(c);
    };
    acceptTasks(text);
    // The width is taken after the band text is set, as the text counts in it; 60 is the least, so
    // that an empty band can still be hit with the mouse.
    bar->setWidth(std::max(60, BandWidth(*bar)));
    SetIsModify(true);
    return bar;
}

// Adds a picture button at the front of the band, so callers that keep an order add from last to
// first. A negative Picture, as from a dropped task, leaves the default image.
ui::ToolButton* TfrmMainMenu::AddButton(ui::ToolBar* Bar, const std::string& Caption, int Picture, int Code) {
    auto* b = Put<ui::ToolButton>(Bar);
    b->setCaption(Caption);
    b->setHint(Caption);
    b->setShowHint(true);
    b->setName("Item" + std::to_string(++ItemCounter) + "_" + std::to_string(Code));
    int image = DefaultImage;
    if (Picture >= 0 && PictureBar) {
        image = PictureBar->AddPicture(Picture);
        // The button knows only its image index. Without this entry PictureOfImage would give -1
        // on saving and the chosen picture would be lost.
        if (image >= 0) ImageMap[image] = Picture;
    }
    b->setImageIndex(image);
    b->OnClick = [this](ui::Component* s) { SelectElement(s); };
    acceptTasks(b);
    PlaceFirst(b);
    // The new button widens the band, so the width is worked out again.
    Bar->setWidth(std::max(60, BandWidth(*Bar)));
    SetIsModify(true);
    SelectElement(b);
    return b;
}

// ---- selection and properties -----------------------------------------------------------

void TfrmMainMenu::SetIsModify(bool V) {
    if (V != IsModify) btnSave->setEnabled(V);
    IsModify = V;
}

// Marks edits still sitting in the property fields. Setting it also marks the pages as changed;
// clearing it leaves that mark alone, because the edits may have gone into the element without
// being stored.
void TfrmMainMenu::SetIsModifyControl(bool V) {
    if (V != IsModifyControl) btnEditEnd->setEnabled(V);
    IsModifyControl = V;
    if (V) SetIsModify(true);
}

// Shows the path of a task from the root down by climbing the Parent column and putting each name
// in front: "Касса" under "Торговля" reads "Торговля\Касса".
void TfrmMainMenu::showLocation(int Code) {
    std::string path;
    // The climb stops at parent 0, at a missing row, at a row that is its own parent, or after 64
    // steps, so a ring in the tree cannot hang the window.
    for (int id = Code, guard = 0; id != 0 && guard < 64; ++guard) {
        const TSelectedRows r =
            SelectRows(PageMenu->DataBaseName, "Select * from treetask where Id=:Id", {{"Id", qx::db::Value(id)}});
        if (r.Empty()) break;
        path = r.Field(0, "Name").asString() + "\\" + path;
        const int parent = int(r.Field(0, "Parent").asInt64());
        if (parent == id) break;
        id = parent;
    }
    // Each name was added with a backslash behind it; the last one goes.
    if (!path.empty()) path.pop_back();
    const std::string text = "Расположение: " + path;
    StatusBar1->setPanelText(0, text);
    // A rough width of 7 pixels a character, counted in characters because Cyrillic letters take
    // two bytes in UTF-8. A text of 80 gives 560, so the panel grows to 572; up to 500 the width
    // is left alone.
    const int width = 7 * int(ui::utf8Length(text));
    if (width > 500) StatusBar1->setPanelWidth(0, width + 12);
}

// Makes the element current and fills the property fields from it. The adding methods call this
// for what they add, so during loading it returns at once.
void TfrmMainMenu::SelectElement(ui::Component* Element) {
    if (Loading || !Element) return;
    // Asked before anything is overwritten: the fields and SelectedElement still belong to the
    // former element, so ApplyElement writes to the right one. On "no" the typed values are
    // dropped, as the fields are filled anew below.
    if (IsModifyControl &&
        AskQuestion("Подтвердите", "Сохранить изменения элемента \"" + edtCaption->text() + "\""))
        ApplyElement();
    // The handler is off while the fields are filled, else each selection would look like an edit.
    // It is put back at the end.
    ui::NotifyEvent change = std::move(edtCaption->OnChange);
    edtCaption->OnChange = nullptr;
    cmb->setText(Element->className());
    edtReestr->setText(Element->name());
    cmbHotKey->setVisible(false);
    SelectedElement = Element;
    edtCaption->setText("");
    edtIndex->setText("0");
    bool upDown = false;
    Image1->setVisible(false);
    btnUsersRights->setEnabled(false);
    if (auto* item = dynamic_cast<ui::MenuItem*>(Element)) {
        edtCaption->setText(item->caption());
        edtIndex->setText(std::to_string(itemIndex(item)));
        btnUsersRights->setEnabled(true);
        cmb->setText("Пункт меню");
        upDown = true;
        cmbHotKey->setVisible(true);
        cmbHotKey->setText("");
        // Captions that begin with "-" are separators and show no hot key, even if their code has
        // one in HotKeyList.
        if (item->caption().empty() || item->caption()[0] != '-') {
            auto it = HotKeyList.find(CodeOf(item));
            cmbHotKey->setText(it == HotKeyList.end() ? std::string() : it->second);
        }
        // Keeps HotKeyExit in step with the item now shown, so that leaving the field untouched
        // counts as no change.
        HotKeyOnEnter = cmbHotKey->text();
    } else if (auto* b = dynamic_cast<ui::ToolButton*>(Element)) {
        edtCaption->setText(b->caption());
        edtIndex->setText(std::to_string(buttonIndex(b)));
        if (b->dropdownMenu()) {
            cmb->setText("Раздел меню");
        } else {
            Image1->setVisible(true);
            btnUsersRights->setEnabled(true);
            // ApplyElement gives SelectedImage to the button, so it has to start from the button's
            // present image; a mere change of caption would otherwise swap the picture too.
            SelectedImage = b->imageIndex();
            if (PictureBar) Image1->setImage(PictureBar->Images, SelectedImage);
            cmb->setText("Кнопка");
        }
    } else if (auto* page = dynamic_cast<ui::TabSheet*>(Element)) {
        edtCaption->setText(page->caption());
        edtIndex->setText(std::to_string(page->pageIndex()));
        cmb->setText("Страница");
    } else if (auto* bar = dynamic_cast<ui::ToolBar*>(Element)) {
        if (isBand(bar)) {
            edtCaption->setText(bar->caption());
            edtIndex->setText(std::to_string(IndexInParent(bar)));
            cmb->setText("Панель");
        } else {
            cmb->setText("Главное меню");
        }
    }
    // Menu items stand in a column and move up and down; the other elements lie in a row and move
    // left and right.
    btnUp->setEnabled(upDown);
    btnDown->setEnabled(upDown);
    btnLeft->setEnabled(!upDown);
    btnRight->setEnabled(!upDown);
    SetIsModifyControl(false);
    btnDel->setEnabled(true);
    btnEdit->setEnabled(true);
    btnEditEnd->setEnabled(false);
    edtCaption->OnChange = std::move(change);
    if (const int code = CodeOf(Element); code != 0 && !PageMenu->DataBaseName.empty()) showLocation(code);
}

// Writes the property fields into the selected element; without a selection it does nothing. The
// pages are marked as changed, but the table is not touched before SaveSheets.
void TfrmMainMenu::ApplyElement() {
    ui::Component* e = SelectedElement.get();
    if (!e) return;
    const std::string caption = edtCaption->text();
    if (auto* item = dynamic_cast<ui::MenuItem*>(e)) {
        item->setCaption(caption);
        item->setShortCut(ui::textToShortCut(cmbHotKey->text()));
    } else if (auto* b = dynamic_cast<ui::ToolButton*>(e)) {
        b->setCaption(caption);
        b->setHint(caption);
        // A section has no picture, and SelectedImage may still come from a button selected
        // earlier.
        if (!b->dropdownMenu()) b->setImageIndex(SelectedImage);
    } else if (auto* page = dynamic_cast<ui::TabSheet*>(e)) {
        page->setCaption(caption);
    } else if (auto* bar = dynamic_cast<ui::ToolBar*>(e)) {
        bar->setCaption(caption);
        bar->setHint(caption);
        if (isBand(bar)) {
            // The band's text is a label of its own and does not follow the bar's caption, and a
            // longer text needs a wider band.
            SetBandText(bar, caption);
            bar->setWidth(std::max(60, BandWidth(*bar)));
        }
    }
    SetIsModify(true);
    SetIsModifyControl(false);
}

// Checks a hot key and puts it into force. True means accepted or unchanged; false means refused,
// with the former text back in the field. An empty text is accepted and removes the hot key.
bool TfrmMainMenu::HotKeyExit(const std::string& Text) {
    auto* item = dynamic_cast<ui::MenuItem*>(SelectedElement.get());
    const std::string value = normalHotKey(Text);
    // Both sides are compared in normal form, so "alt+f5" over "Alt+F5" is no change.
    if (value == normalHotKey(HotKeyOnEnter)) return true;
    auto restore = [&] {
        cmbHotKey->setText(HotKeyOnEnter);
        return false;
    };
    if (value == "Tab" || value == "Enter") return restore();
    if (!value.empty() && value.rfind("Alt", 0) != 0) {
        ShowWarning("Первая клавиша должна быть \"Alt\".");
        return restore();
    }
    // A hot key may repeat for the same task code but not for another one: with Alt+F5 held by
    // code 12, an item with code 15 is refused it.
    const int code = CodeOf(item);
    for (const auto& [c, hotKey] : HotKeyList)
        if (!value.empty() && hotKey == value && c != code) {
            ShowWarning("Такое сочетание уже используется.");
            return restore();
        }
    SetIsModifyControl(true);
    // The same code on several pages shares one hot key.
    for (ui::TabSheet* p : pctrl->pages())
        if (auto* page = dynamic_cast<TcsTabSheet*>(p))
            for (ui::ToolButton* section : page->Sections())
                if (ui::PopupMenu* m = section->dropdownMenu())
                    for (ui::MenuItem* i : m->items().items())
                        if (!i->isSeparator() && CodeOf(i) == code) i->setShortCut(ui::textToShortCut(value));
    // SaveSheets takes the hot keys from this list and not from the items, so the list has to
    // follow each accepted change.
    if (value.empty()) HotKeyList.erase(code);
    else HotKeyList[code] = value;
    cmbHotKey->setText(value);
    HotKeyOnEnter = value;
    return true;
}

// ---- moves and deletion -----------------------------------------------------------------

namespace {

// A menu item moved to another place among its siblings: the item is made
// again there (the model keeps sub-items in creation order) with everything
// the designer gave it.
ui::MenuItem* moveItem(ui::MenuItem* Item, int Index) {
    // All that is needed is copied before free(), as Item is gone after it. Index counts places in
    // the list without the old item: for A, B, C, moving A down passes 1, and inserting at 1 into
    // B, C gives B, A, C.
    ui::MenuItem* parent = Item->parentItem();
    const std::string name = Item->name(), caption = Item->caption();
    const ui::ShortCut sc = Item->shortCut();
    ui::NotifyEvent click = Item->OnClick;
    const bool enabled = Item->enabled();
    Item->free();
    ui::MenuItem* moved = parent->insert(Index, caption, sc, click);
    moved->setName(name);
    moved->setEnabled(enabled);
    return moved;
}

} // namespace

void TfrmMainMenu::MoveItemUp() {
    auto* item = dynamic_cast<ui::MenuItem*>(SelectedElement.get());
    if (!item || itemIndex(item) <= 0) return;
    ui::MenuItem* moved = moveItem(item, itemIndex(item) - 1);
    // The old item no longer exists, so the selection has to point to the one made in its place.
    SelectedElement = moved;
    edtIndex->setText(std::to_string(itemIndex(moved)));
    SetIsModify(true);
}

void TfrmMainMenu::MoveItemDown() {
    auto* item = dynamic_cast<ui::MenuItem*>(SelectedElement.get());
    // The last item has nowhere to go: in a list of 3 the item at index 2 gives 3 >= 3.
    if (!item || !item->parentItem() || itemIndex(item) + 1 >= item->parentItem()->count()) return;
    ui::MenuItem* moved = moveItem(item, itemIndex(item) + 1);
    SelectedElement = moved;
    edtIndex->setText(std::to_string(itemIndex(moved)));
    SetIsModify(true);
}

namespace {

// Exchanges a control with its neighbour among the siblings of its kind.
template <class T>
int step(ui::Control* Control, int Direction) {
    // The parent may hold children of other kinds in between, so the neighbour is sought among
    // those of type T and its real index is then looked up. From place 2, Direction -1 leads to
    // place 1; at either end nothing moves and the present place is returned.
    std::vector<ui::Control*> same;
    for (ui::Control* c : Control->parent()->children())
        if (dynamic_cast<T*>(c)) same.push_back(c);
    const int at = int(std::find(same.begin(), same.end(), Control) - same.begin());
    const int to = at + Direction;
    if (to < 0 || to >= int(same.size())) return at;
    SetIndexInParent(Control, IndexInParent(same[to]));
    return to;
}

} // namespace

void TfrmMainMenu::MoveLeft() {
    auto* c = dynamic_cast<ui::Control*>(SelectedElement.get());
    if (!c || !c->parent()) return;
    // Buttons, pages and bands each move among their own kind; for anything else, such as the
    // section bar, the method leaves without marking a change.
    int at = -1;
    if (dynamic_cast<ui::ToolButton*>(c)) at = step<ui::ToolButton>(c, -1);
    else if (dynamic_cast<ui::TabSheet*>(c)) at = step<ui::TabSheet>(c, -1);
    else if (isBand(c)) at = step<ui::ToolBar>(c, -1);
    else return;
    edtIndex->setText(std::to_string(at));
    SetIsModify(true);
}

void TfrmMainMenu::MoveRight() {
    auto* c = dynamic_cast<ui::Control*>(SelectedElement.get());
    if (!c || !c->parent()) return;
    int at = -1;
    if (dynamic_cast<ui::ToolButton*>(c)) at = step<ui::ToolButton>(c, 1);
    else if (dynamic_cast<ui::TabSheet*>(c)) at = step<ui::TabSheet>(c, 1);
    else if (isBand(c)) at = step<ui::ToolBar>(c, 1);
    else return;
    edtIndex->setText(std::to_string(at));
    SetIsModify(true);
}

// Frees the selected element and empties the property fields. SelectedElement is cleared with it,
// so a later ApplyElement finds nothing to write to.
void TfrmMainMenu::DeleteElement() {
    ui::Component* e = SelectedElement.get();
    if (!e) return;
    // The bar of a picture band and the section bar stay with their page.
    if (auto* bar = dynamic_cast<ui::ToolBar*>(e); bar && isSectionBar(bar)) return;
    // Counted before the button is freed, so a size of 1 means that the band is losing its last
    // button; it then shrinks to 15.
    if (auto* b = dynamic_cast<ui::ToolButton*>(e))
        if (auto* bar = dynamic_cast<ui::ToolBar*>(b->parent()); bar && bar->buttons().size() == 1 && isBand(bar))
            bar->setWidth(15);
    e->free();
    SelectedElement = nullptr;
    edtCaption->setText("");
    edtReestr->setText("");
    cmb->setText("");
    edtIndex->setText("0");
    btnUsersRights->setEnabled(false);
    Image1->setVisible(false);
    cmbHotKey->setVisible(false);
    // Comes after the caption was emptied, since that may run the OnChange handler and mark an
    // edit; left set, the next selection would ask about saving an element that is gone.
    SetIsModifyControl(false);
    SetIsModify(true);
}

// The place of the drop decides what is made: on a section a menu item, on the section bar a new
// section, on a band a button, on the cool bar a new band. A drop on a picture button or elsewhere
// does nothing. Sections and bands take just the caption; the code is kept for items and buttons.
void TfrmMainMenu::DropTask(ui::Component* Target, const std::string& Caption, int Code) {
    auto* c = dynamic_cast<ui::Control*>(Target);
    if (!c) return;
    // A drop on a band's text counts as a drop on the band itself.
    if (dynamic_cast<ui::Label*>(c) && isBand(c->parent())) c = c->parent();
    if (auto* b = dynamic_cast<ui::ToolButton*>(c)) {
        if (b->dropdownMenu()) AddMenuItem(b, Caption, Code);
    } else if (isSectionBar(c)) {
        AddMainMenu(static_cast<TcsTabSheet*>(c->parent()), Caption);
    } else if (isBand(c)) {
        AddButton(static_cast<ui::ToolBar*>(c), Caption, -1, Code);
    } else if (isCoolBar(c)) {
        AddToolBar(static_cast<ui::Panel*>(c), Caption);
    }
}

void TfrmMainMenu::ChooseImage() {
    if (!PictureBar) return;
    // Two numbers are in play: the picture id, which is stored, and the image index in the shared
    // lists, which the controls use. ImageMap ties them together for saving. The button itself
    // gets the picture in ApplyElement.
    const int id = PictureBar->ChoosePicture();
    if (id < 0) return;
    const int index = PictureBar->AddPicture(id);
    if (index < 0) return;
    SelectedImage = index;
    ImageMap[index] = id;
    Image1->setImage(PictureBar->Images, index);
    SetIsModifyControl(true);
}

// Gives the menu items of the active page the present names of their tasks and, if the user
// agrees, removes items whose task is no longer in TreeTask. The buttons of the bands are not
// looked at.
void TfrmMainMenu::CheckNames() {
    TcsTabSheet* page = ActivePage();
    if (!page) return;
    const bool remove = ShowQuest("Удалять пункты меню по отсутствующим разделам?") == ui::mr::Ok;
    for (ui::ToolButton* section : page->Sections()) {
        ui::PopupMenu* m = section->dropdownMenu();
        if (!m) continue;
        // The list is copied as watches because freeing an item changes the menu being walked, and
        // a watch turns null when its item goes.
        std::vector<ui::Watch<ui::MenuItem>> items(m->items().items().begin(), m->items().items().end());
        for (auto& w : items) {
            ui::MenuItem* i = w.get();
            if (!i || i->caption() == "-") continue;
            const std::string code = afterUnderscore(i->name());
            // Items whose name carries no number after the underscore point to no task and are
            // left alone.
            if (code.empty() || NumberOr(code, -1) < 0) continue;
            const TSelectedRows r = SelectRows(PageMenu->DataBaseName, "Select Name from TreeTask where Id= :Id",
                                             {{"Id", qx::db::Value(NumberOr(code, 0))}});
            if (!r.Empty()) {
                const std::string name = r.Field(0, "Name").asString();
                if (name != i->caption()) {
                    i->setCaption(name);
                    SetIsModify(true);
                }
            } else if (remove) {
                i->free();
                SetIsModify(true);
            }
        }
    }
}

// Builds the copy through the same adding methods as loading, under a new page id. It exists in
// the designer alone until the pages are saved.
void TfrmMainMenu::CopyPage() {
    TcsTabSheet* from = ActivePage();
    if (!from) return;
    TcsTabSheet* to = AddTabSheet();
    to->setCaption(from->caption() + " (Копия)");
    pctrl->setActivePage(to);
    // Walked backwards because AddMainMenu puts each section first. The items within a section are
    // appended, so they go forwards. Their hot keys need no copying: HotKeyList is filed by task
    // code, which the copies share.
    const auto sections = from->Sections();
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        ui::ToolButton* s = AddMainMenu(to, (*it)->caption());
        if (ui::PopupMenu* m = (*it)->dropdownMenu())
            for (ui::MenuItem* i : m->items().items()) AddMenuItem(s, i->caption(), std::max(0, CodeOf(i)));
    }
    for (ui::ToolBar* band : from->Bands()) {
        ui::ToolBar* bar = AddToolBar(to->CoolBar, band->caption());
        // Taken backwards, as AddButton also places first. The picture goes over as its id, not
        // its image index, because AddButton expects the stored number.
        const auto buttons = band->buttons();
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            AddButton(bar, (*it)->caption(), PictureOfImage((*it)->imageIndex()), std::max(0, CodeOf(*it)));
    }
    SetIsModify(true);
}

void TfrmMainMenu::ReplaceStr() {
    // The replacement works on the stored pages, not on those open here.
    if (MainShop) MainShop->ReplaceNamesInSettings(false, false, {}, {}, {}, true);
}

void TfrmMainMenu::Save() {
    // If the hot key field still has the focus, its OnExit has not run yet; without this call the
    // value just typed would miss the check and HotKeyList.
    if (cmbHotKey->focused()) HotKeyExit(cmbHotKey->text());
    ApplyElement();
    PageMenu->SaveSheets(PageMenu->DataBaseName);
    // Reached only when SaveSheets did not throw, so after a refused save the pages still count as
    // changed.
    SetIsModify(false);
}

// ---------------------------------------------------------------------------
// TcsPageMenu: the designer side

void TcsPageMenu::EditMenu() {
    preparePictureBar(false);
    if (TfrmMainMenu* old = designer_.get()) {
        // The former designer is replaced without a question about saving.
        old->OnCloseQuery = nullptr;
        old->free();
    }
    // Gives the owner form its menu back before it is taken again below; otherwise the empty menu
    // of a designer still open would be remembered as the real one.
    RestoreOwnerMenu();
    auto* d = new TfrmMainMenu(this, this);
    d->created();
    designer_ = d;
    // Set before show(), because doShow takes the default picture from it.
    d->PictureBar = PictureBar;
    d->OnCloseQuery = [this](ui::Component*, bool& canClose) { DesignerCloseQuery(canClose); };
    d->OnClose = [](ui::Component*, ui::CloseAction& action) { action = ui::CloseAction::Free; };
    d->show();

    makeTreeTask();

    if (OwnerForm && !SavedOwnerMenu) {
        SavedOwnerMenu = OwnerForm->menu();
        OwnerForm->setMenu(nullptr);
    }
    // Comes after show(), which resets the counter and picture map that loading fills. Building
    // the pages marks them as changed, so the mark is cleared afterwards.
    LoadSheetsSetting(DataBaseName);
    d->SetIsModify(false);
}

void TcsPageMenu::RestoreOwnerMenu() {
    if (OwnerForm && SavedOwnerMenu) OwnerForm->setMenu(SavedOwnerMenu);
    // Forgetting the menu makes a second call harmless: it finds nothing to restore.
    SavedOwnerMenu = nullptr;
}

// Closing is never refused here; the answer decides only whether the pages are stored first. An
// enabled btnSave stands for unsaved changes.
void TcsPageMenu::DesignerCloseQuery(bool& CanClose) {
    CanClose = true;
    TfrmMainMenu* d = designer_.get();
    if (d && d->btnSave->enabled() && AskQuestion("Подтвердите", "Сохранить изменения?")) SaveSheets(DataBaseName);
}

void TcsPageMenu::RebuildTreeTask() {
    // The handler, if set, rebuilds the table first, so that the new window reads the result.
    if (OnRebuildTreeTask) OnRebuildTreeTask(this);
    makeTreeTask();
}

// The task-tree window, made again under the designer.
void TcsPageMenu::makeTreeTask() {
    if (TfrmTreeTask* old = tree_.get()) old->free();
    auto* t = new TfrmTreeTask(this);
    t->created();
    tree_ = t;
    t->DataBaseName = DataBaseName;
    // The designer is looked up at the moment of the drop, not captured, since it may have been
    // closed or replaced by then.
    t->OnDropTask = [this](ui::Component* target, const std::string& caption, int code) {
        if (TfrmMainMenu* x = designer_.get()) x->DropTask(target, caption, code);
    };
    // The tree belongs to the designer: the user cannot close it alone, but it gives way once the
    // designer is closing or gone.
    t->CanClose = [this] {
        TfrmMainMenu* x = designer_.get();
        return !x || x->Closing;
    };
    t->LoadTree();
    if (TfrmMainMenu* d = designer_.get()) t->setBounds(10, d->height() + 20, d->width(), 320);
    t->show();
}

void TcsPageMenu::LoadSheetsSetting(const std::string& Base) {
    TfrmMainMenu* d = designer_.get();
    if (!d) return;
    const TSelectedRows rows = SelectRows(Base, "Select * from UsersSheetSetting order By Nomer, Id");
    d->LoadedVersion = SheetsVersion(Base);
    // From here until the end of the loading, the adding methods select nothing and caption
    // changes do not count as edits.
    d->Loading = true;
    d->pctrl->setVisible(false);
    d->HotKeyList.clear();
    // Runs on an exception too, so the pages never stay hidden or the designer stuck in loading.
    // The first page is activated before Loading is cleared, so the tab change selects nothing.
    struct Done {
        TfrmMainMenu* d;
        ~Done() {
            if (d->pctrl->pageCount() > 0) d->pctrl->setActivePageIndex(0);
            d->pctrl->setVisible(true);
            d->Loading = false;
        }
    } done{d};
    bool seance = false;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        TcsTabSheet* page = d->AddTabSheet(int(rows.Field(i, "Id").asInt64()));
        const std::string caption = Trim(rows.Field(i, "Name").asString());
        page->setCaption(caption);
        seance = seance || UpperCaseRus(caption) == "СЕАНС";
        const auto sections = ParseSheetMenu(rows.Field(i, "SheetMenu").asString());
        // Backwards, because each section is placed first; the items inside go forwards, with the
        // hot key joined on by "::" for AddMenuItem to split off.
        for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
            ui::ToolButton* s = d->AddMainMenu(page, it->Caption);
            for (const TSheetMenuItem& item : it->Items)
                d->AddMenuItem(s, item.HotKey.empty() ? item.Caption : item.Caption + "::" + item.HotKey, item.Code);
        }
        for (const TCoolBarLine& line : ParseSheetCoolBar(rows.Field(i, "SheetCoolBar").asString())) {
            ui::ToolBar* bar = d->AddToolBar(page->CoolBar, line.Caption);
            // In stored order, each placed first: they show as stored in reverse.
            for (auto it = line.Buttons.rbegin(); it != line.Buttons.rend(); ++it)
                d->AddButton(bar, it->Caption, it->Picture, it->Code);
        }
    }
    // There is to be a page "Сеанс" at all times: if none of the stored captions matches it,
    // regardless of case, one is added with a new id.
    if (!seance) d->AddTabSheet()->setCaption("Сеанс");
}

// Replaces the stored pages by those in the designer. The rows are put together before the
// transaction begins, so the claim is held just for the comparison and the writing. Throws, with
// nothing changed, when the stored pages are no longer those that were loaded.
void TcsPageMenu::SaveSheets(const std::string& Base) {
    TfrmMainMenu* d = designer_.get();
    if (!d) return;
    struct Row {
        int Id, Nomer;
        std::string Name, SheetMenu, SheetCoolBar;
    };
    std::vector<Row> rows;
    const auto pages = d->pctrl->pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        auto* page = dynamic_cast<TcsTabSheet*>(pages[i]);
        if (!page) continue;
        // Skips the "ts_" of AddTabSheet: "ts_12" gives 12. A name without a usable number gets a
        // new id.
        int id = NumberOr(page->name().size() > 3 ? page->name().substr(3) : std::string(), 0);
        if (id <= 0) {
            TGenId gen;
            gen.DataBaseName = Base;
            id = gen.NextId("UsersSheetSetting");
        }
        std::vector<TSheetMenuSection> sections;
        for (ui::ToolButton* s : page->Sections()) {
            TSheetMenuSection section{s->caption(), {}};
            if (ui::PopupMenu* m = s->dropdownMenu())
                for (ui::MenuItem* item : m->items().items()) {
                    const int code = TfrmMainMenu::CodeOf(item);
                    auto hk = d->HotKeyList.find(code);
                    // A separator is stored without a hot key, even if its code has one in the
                    // list.
                    const bool separator = !item->caption().empty() && item->caption()[0] == '-';
                    section.Items.push_back(
                        {item->caption(), hk == d->HotKeyList.end() || separator ? std::string() : hk->second, code});
                }
            sections.push_back(std::move(section));
        }
        std::vector<TCoolBarLine> lines;
        for (ui::ToolBar* band : page->Bands()) {
            TCoolBarLine line{band->caption(), {}};
            for (ui::ToolButton* b : band->buttons())
                line.Buttons.push_back({b->caption(), TfrmMainMenu::CodeOf(b), d->PictureOfImage(b->imageIndex())});
            lines.push_back(std::move(line));
        }
        // Nomer is the place of the tab counted from 1, so moving pages in the designer changes
        // their order at the next loading.
        rows.push_back({id, int(i) + 1, page->caption(), FormatSheetMenu(sections), FormatSheetCoolBar(lines)});
    }

    // One transaction: all pages replaced, or none.
    OwnGlobalTransaction unit(ConnectionByName(Base));
    // The stored pages are held against other savers first (an empty table
    // too), then compared with what this designer loaded: pages saved
    // meanwhile elsewhere are never overwritten unseen.
    ClaimSheets(Base);
    // Compared after the claim, so that no other saver can slip in between the comparison and the
    // writing. The exception leaves before the commit.
    if (SheetsVersion(Base) != d->LoadedVersion)
        throw std::runtime_error("Страницы меню были изменены на другом рабочем месте после их загрузки. "
                                 "Закройте настройку главного меню и откройте её снова.");
    // Pages deleted in the designer vanish by this alone, since just the remaining ones are
    // inserted again.
    ExecStatement(Base, "Delete From UsersSheetSetting");
    for (const Row& r : rows)
        ExecStatement(Base,
                      "Insert into UsersSheetSetting (Id, Nomer, Name, SheetMenu, SheetCoolBar) "
                      "values (:Id, :Nomer, :Name, :SheetMenu, :SheetCoolBar)",
                      {{"Id", qx::db::Value(r.Id)},
                       {"Nomer", qx::db::Value(r.Nomer)},
                       {"Name", qx::db::Value(r.Name)},
                       {"SheetMenu", qx::db::Value(r.SheetMenu)},
                       {"SheetCoolBar", qx::db::Value(r.SheetCoolBar)}});
    unit.commit();
    // The stored pages are now this designer's own; without the new text its next save would take
    // them for someone else's change.
    d->LoadedVersion = SheetsVersion(Base);
}

// ---------------------------------------------------------------------------
// The task tree

TfrmTreeTask::TfrmTreeTask(ui::Component* owner) : ui::Form(owner) {
    setCaption("Список разделов");
    setBounds(10, 290, 600, 320);
    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    StatusBar1->setAlign(ui::Align::Bottom);
    StatusBar1->setHeight(20);
    StatusBar1->setSimplePanel(true);
    trv = add<ui::TreeView>("trv");
    trv->setAlign(ui::Align::Client);
    // Only leaves are dragged; pressing the mouse on a selected leaf starts
    // the drag at once.
    trv->OnMouseDown = [this](ui::Component*, ui::MouseButton button, ui::ShiftState, int x, int y) {
        ui::TreeNode* n = trv->nodeAt(x, y);
        // The first click selects a leaf and the next press on it drags; groups, which have
        // children, are never dragged.
        if (button != ui::MouseButton::Left || !n || n != trv->selected() || n->count() > 0) return;
        DraggedId = int(n->data().asIntOr());
        DraggedText = n->text();
        trv->beginDrag(true);
    };
    trv->OnEndDrag = [this](ui::Component*, ui::Control* target, int, int) {
        // A drop within the tree's own window is ignored, and so are rows carrying id 0, such as
        // the notes on registers without rights.
        if (target && target->form() != this && OnDropTask && DraggedId != 0) OnDropTask(target, DraggedText, DraggedId);
        DraggedId = 0;
        DraggedText.clear();
    };
    // Without a CanClose function the window may close freely.
    OnCloseQuery = [this](ui::Component*, bool& canClose) { canClose = !CanClose || CanClose(); };
}

void TfrmTreeTask::LoadTree() {
    trv->beginUpdate();
    // Ends the update on each way out, including the early return below and an exception.
    struct End {
        ui::TreeView* t;
        ~End() { t->endUpdate(); }
    } end{trv};
    trv->clear();
    const TSelectedRows r =
        SelectRows(DataBaseName,
                 "Select Id,Parent,Name,IsMenuItem from TreeTask where id<> 999 and isMenuItem>=0 Order By Parent,Name");
    // The nodes so far, filed as kind, underscore and id, such as "2_40". A row finds its parent
    // here only if the parent was added before it.
    std::map<std::string, ui::TreeNode*> keys;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        if (r.Field(i, "IsMenuItem").asInt64() <= 0) continue;
        const int id = int(r.Field(i, "Id").asInt64()), parent = int(r.Field(i, "Parent").asInt64());
        // The kind says under which parent entry the row belongs. For "1_2" both are tried: with
        // parent 7, "2_7" comes first and files the row under kind 1, then "1_7", which files it
        // under kind 2.
        std::string kind = TreeTaskRightsKey(id, parent);
        ui::TreeNode* parentNode = nullptr;
        if (kind != "1_2") {
            auto it = keys.find(kind + "_" + std::to_string(parent));
            if (it != keys.end()) parentNode = it->second;
        } else if (auto it = keys.find("2_" + std::to_string(parent)); it != keys.end()) {
            parentNode = it->second;
            kind = "1";
        } else if (auto it1 = keys.find("1_" + std::to_string(parent)); it1 != keys.end()) {
            parentNode = it1->second;
            kind = "2";
        }
        ui::TreeNode* node = nullptr;
        // The id goes along as the node's data, which becomes the task code when the node is
        // dragged. A row whose parent is not found is shown only when its parent is 0.
        if (parentNode) node = trv->add(parentNode, r.Field(i, "Name").asString(), ui::Variant(id));
        else if (parent == 0) node = trv->add(nullptr, r.Field(i, "Name").asString(), ui::Variant(id));
        if (node) keys[kind + "_" + std::to_string(id)] = node;
    }
    // Registers without a rights group are in no menu and not in the tree
    // above: say so here, where a user looks for them, with the way out.
    const std::vector<TRegisterWithoutRights> missing = RegistersWithoutRights(DataBaseName);
    if (missing.empty()) {
        StatusBar1->setSimpleText("");
        return;
    }
    // Heading and rows carry id 0, so they can be read here but not dropped into the menu.
    ui::TreeNode* root = trv->add(nullptr, "Реестры без группы прав (их нет в меню)", ui::Variant(0));
    for (const TRegisterWithoutRights& r : missing) trv->add(root, RegisterWithoutRightsText(r), ui::Variant(0));
    StatusBar1->setSimpleText("Реестров без группы прав: " + std::to_string(missing.size()) +
                              " (в конце списка сказано, как создать группу)");
}
