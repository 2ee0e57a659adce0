// The controller's menu: items of the register's popup menu and buttons of
// its bar, shown by the rules of the current row.

#include "documents/ReestrCommands.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "core/data/csDBQuery.h"
#include "script/library/csScripter.h"
#include "documents/Reestr.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "documents/ReestrNavigator.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"

using namespace qx::ui;

TReestrCommands::TReestrCommands(TfrmReestr& Reestr) : R(Reestr), Links(ReestrLinks()) {
    if (Links.OpenDoc) OpenDoc = [this](int Mode) { return Links.OpenDoc(R, Mode); };
    RunScript = [](int IdScript, std::string& Errors) {
        if (!MainShop) return false;
        TcsScripter& scripter = MainShop->scripter();
        const bool ok = scripter.RunScriptById(IdScript);
        if (!ok) Errors = scripter.ErrorMessage;
        return ok;
    };
    ShowProtocolFile = [](const std::string& FileName, const std::string& Caption) {
        ShowInfoMemoFile(FileName, Caption);
    };
}

TReestrCommands::~TReestrCommands() = default;

MenuItem* TReestrCommands::addItem(const std::string& Name, const std::string& Caption, std::function<void()> Handler) {
    MenuItem* item = R.SprPopup->add(Caption, 0, [h = std::move(Handler)](Component*) { h(); });
    item->setName(Name);
    item->setVisible(false);
    Items[Name] = item;
    return item;
}

Button* TReestrCommands::addButton(const std::string& Name, const std::string& Caption, std::function<void()> Handler) {
    auto* b = pnlBar->add<Button>(Name);
    b->setCaption(Caption);
    b->setBounds(4 + 150 * int(Buttons.size()), 2, 146, 24);
    b->OnClick = [h = std::move(Handler)](Component*) { h(); };
    b->setVisible(false);
    Buttons[Name] = b;
    return b;
}

void TReestrCommands::BuildMenu() {
    pnlBar = R.add<Panel>("pnlBar");
    pnlBar->setAlign(Align::Top);
    pnlBar->setBounds(0, 30, 1000, 28);
    pnlBar->setVisible(false);

    // The modules' commands stand among the register's own by their order
    // numbers (qx::modules::ReestrCommand::Order): entries and budgeting,
    // the claim and alcohol buttons before the warehouse orders; batches,
    // scanner, expedition, production and compartments after them.
    moduleCommands_ = qx::modules::ModuleReestrCommands();
    size_t next = 0;
    auto modulesBefore = [this, &next](int Order) {
        for (; next < moduleCommands_.size() && moduleCommands_[next]->Order < Order; ++next)
            addModuleCommand(*moduleCommands_[next]);
    };
    modulesBefore(10);

    // The document itself. Editing and copying go through the document form
    // (OpenDoc); the navigator's buttons reach the same commands.
    addItem("itemEditHeader", "Редактирование заголовка", [this] { itemEditHeaderClick(); });
    addItem("itemUnLock", "Снять блокировку с документа", [this] { itemUnLockClick(); });
    addItem("itemStatus", "Изменить статус", [this] { itemStatusClick(); });
    R.nav->OnBtnEdit = [this](Component*) { OnBtnEditClick(); };
    R.nav->OnBtnCopy = [this](Component*) { itemCopyDocClick(); };
    R.nav->OnBtnDelete = [this](Component*) { ButtonDeleteDocClick(); };
    addItem("itemPacketDelDoc", "Пакетное удаление документов", [this] { itemPacketDelDocClick(); });
    addItem("itemEnter", "Просмотр документа", [this] { itemEnterClick(); });
    addItem("itemEditAnyFields", "Редактирование дополнительной информации", [this] { itemEditAnyFieldsClick(); });
    addItem("itemCloseDoc", "Закрыть (открыть) документ", [this] { itemCloseDocClick(); });
    addItem("itemRecalcNalog", "Пересчитать налоги", [this] { itemRecalcNalogClick(); });
    addItem("itemPrintChek", "Печать чека", [this] { itemPrintChekClick(); });
    addItem("itemCheckKoltek", "Проверка целостности документа", [this] { itemCheckKoltekClick(); });
    R.nav->OnBtnInsert = [this](Component*) { OnBtnInsertClick(); };
    // The document's print forms; a register without any previews its grid.
    // Printing goes the same way: the forms open in their preview, whose
    // "Печать" prints them; a register without forms prints its grid.
    R.nav->OnBtnPreview = [this](Component*) {
        if (!ButtonPreviewDocClick()) R.nav->DefaultPrint();
    };
    R.nav->OnBtnPrint = [this](Component*) {
        if (!ButtonPreviewDocClick()) R.nav->DefaultPrint();
    };

    modulesBefore(20);

    // Warehouse orders.
    addItem("miMakeStorehouseOrders", "Сформировать распоряжения на сборку", [this] { miMakeStorehouseOrdersClick(); });
    addItem("miMakeStorehouseIn", "Формирование распоряжений на приемку товара", [this] { miMakeStorehouseInClick(); });
    addItem("miMakeDocOutByIn", "Сформировать накладные на отгрузку", [this] { miMakeDocOutByInClick(); });
    modulesBefore(30);
    addButton("btnMakeStoreHouseOrders", "Создать расп. на сборку", [this] { miMakeStorehouseOrdersClick(); });
    addButton("btnMakeStoreHouseIn", "Создать расп. на приемку", [this] { btnMakeStoreHouseInClick(); });

    // Document versions: the button shows them, its menu saves and prints.
    Button* corr = addButton("btnCorrectCF", "Корректировочные СФ", [this] { btnCorrectCFClick(); });
    popCorrCF = R.make<PopupMenu>("popCorrCF");
    auto popItem = [this](const char* name, const char* caption, std::function<void()> h) {
        MenuItem* i = popCorrCF->add(caption, 0, [h = std::move(h)](Component*) { h(); });
        i->setName(name);
        Items[name] = i;
        return i;
    };
    popItem("miCorrSFShow", "Показать версии документа", [this] { miCorrSFShowClick(); });
    popItem("miSaveVersion", "Сохранить версию документа", [this] { miSaveVersionClick(); });
    popItem("miPrintCorrSF", "Распечатать корректировочный СФ", [this] { miPrintCorrSFClick(); });
    corr->setPopupMenu(popCorrCF);
    modulesBefore(35);
    BuildOrderMenu();
    InstallPrintFormPreview();
    while (next < moduleCommands_.size()) addModuleCommand(*moduleCommands_[next++]);
}

void TReestrCommands::addModuleCommand(const qx::modules::ReestrCommand& Command) {
    const qx::modules::ReestrCommand* c = &Command;
    auto run = [this, c] {
        if (!MainShop || !c->Run) return;
        qx::modules::ReestrCommandContext context = moduleCommandContext();
        c->Run(context);
        if (R.grd && R.grd->canFocus()) R.grd->setFocus();
    };
    if (c->Place == qx::modules::ReestrPlace::Bar) addButton(c->Name, c->Caption, run);
    else if (c->Submenu.empty()) addItem(c->Name, c->Caption, run);
    else addSubmenuItem(c->Submenu, c->SubmenuCaption, c->Name, c->Caption, run);
}

MenuItem* TReestrCommands::submenu(const std::string& Name, const std::string& Caption) {
    MenuItem* parent = R.SprPopup->add(Caption, 0, nullptr);
    parent->setName(Name);
    parent->setVisible(false);
    Items[Name] = parent;
    return parent;
}

MenuItem* TReestrCommands::submenuItem(MenuItem* Parent, const std::string& Name, const std::string& Caption,
                                       std::function<void()> Handler) {
    MenuItem* item = Parent->add(Caption, 0, [h = std::move(Handler)](Component*) { h(); });
    item->setName(Name);
    item->setVisible(false);
    Items[Name] = item;
    return item;
}

MenuItem* TReestrCommands::addSubmenuItem(const std::string& Submenu, const std::string& SubmenuCaption,
                                          const std::string& Name, const std::string& Caption,
                                          std::function<void()> Handler) {
    MenuItem*& parent = moduleSubmenus_[Submenu];
    if (!parent) parent = submenu(Submenu, SubmenuCaption);
    return submenuItem(parent, Name, Caption, std::move(Handler));
}

qx::modules::ReestrCommandContext TReestrCommands::moduleCommandContext() const {
    const Moves& kind = R.IdMoves > 0 ? R.Move : R.CurrentMove;
    const int rightsId = kind.IdRights > 0 ? kind.IdRights : R.IdReestr;
    return {.Shop = *MainShop,
            .Kind = kind,
            .IdDoc = R.CurrentId(),
            .DocList = DocumentList(),
            .HasRight = [this, rightsId](int Operation) { return R.HasRight && R.HasRight(rightsId, Operation); },
            .HasSection = [this](int Code) { return R.HasRight && R.HasRight(3, Code); },
            .Reestr = &R};
}

void TReestrCommands::SetVisible(const std::string& Name, bool Visible) {
    if (auto i = Items.find(Name); i != Items.end()) {
        i->second->setVisible(Visible);
        i->second->setEnabled(Visible);
    }
    if (auto b = Buttons.find(Name); b != Buttons.end()) {
        b->second->setVisible(Visible);
        b->second->setEnabled(Visible);
        // The bar takes room only while it has a button to show.
        bool any = false;
        for (const auto& [n, button] : Buttons) any = any || button->visible();
        pnlBar->setVisible(any);
    }
}

bool TReestrCommands::IsVisible(const std::string& Name) const {
    if (auto i = Items.find(Name); i != Items.end()) return i->second->visible();
    if (auto b = Buttons.find(Name); b != Buttons.end()) return b->second->visible();
    return false;
}

void TReestrCommands::ReadMenuItemVisible() {
    SetVisible("itemEditHeader", static_cast<bool>(OpenDoc) && (R.Rights.Edit || R.Rights.Status));
    SetVisible("itemUnLock", true);
    SetVisible("itemStatus", R.Rights.Status);
    // Packet deletion shows once documents are marked (the popup decides).
    SetVisible("itemPacketDelDoc", false);
    SetVisible("itemEnter", true);
    // The additional information is edited only where the register or its
    // kind has a register of it; the edit right unlocks it.
    const bool anyFields = R.Oper.IdReestrFields1 > 0 || R.Oper.IdReestrFields2 > 0 || R.Move.IdReestrFields > 0;
    SetVisible("itemEditAnyFields", anyFields);
    Items.at("itemEditAnyFields")->setEnabled(anyFields && R.Rights.Edit);
    SetVisible("itemCloseDoc", R.Rights.CloseDoc);
    SetVisible("itemRecalcNalog", R.Rights.Edit);
    SetVisible("itemPrintChek", R.Rights.PrintChek);
    SetVisible("itemCheckKoltek", true);
    SetVisible("btnCorrectCF", R.IdMoves > 0 && R.Move.UseSF && R.Move.TypeMove == "-");
    // Printing corrective invoices needs the register's report preview.
    SetVisible("miPrintCorrSF", static_cast<bool>(PreviewReports));
    ReadMenuItemVisibleEveryScroll();
}

void TReestrCommands::ReadMenuItemVisibleEveryScroll() {
    const Moves& kind = R.IdMoves > 0 ? R.Move : R.CurrentMove;
    TReestrScrollInput in;
    in.Kind = kind.Id;
    in.IsInvoice = kind.IsInvoice;
    in.TypeMove = kind.TypeMove;
    in.IsKKM = kind.IsKKM;
    const int rightsId = kind.IdRights > 0 ? kind.IdRights : R.IdReestr;
    in.HasRight = [this, rightsId](int code) { return R.HasRight && R.HasRight(rightsId, code); };
    if (MainShop) in.UseStoreHouse = MainShop->UseStoreHouse;
    const std::map<std::string, bool> v = ReestrScrollVisibility(in);
    for (const auto& [name, on] : v)
        if (Items.count(name) || Buttons.count(name)) SetVisible(name, on);
    ReadOrderVisibility();
    AddReportItems();
    if (MainShop) {
        const qx::modules::ReestrCommandContext context = moduleCommandContext();
        for (const qx::modules::ReestrCommand* c : moduleCommands_)
            SetVisible(c->Name, (c->Right == 0 || context.HasRight(c->Right)) && (!c->Visible || c->Visible(context)));
    } else {
        for (const qx::modules::ReestrCommand* c : moduleCommands_) SetVisible(c->Name, false);
    }
    // A submenu of the modules' commands shows while one of its items does.
    for (const auto& [submenu, item] : moduleSubmenus_) {
        bool any = false;
        for (const qx::modules::ReestrCommand* c : moduleCommands_)
            any = any || (c->Submenu == submenu && IsVisible(c->Name));
        SetVisible(submenu, any);
    }
}
