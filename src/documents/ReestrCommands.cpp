// The controller's menu: items of the register's popup menu and buttons of
// its bar, shown by the rules of the current row.

#include "documents/ReestrCommands.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "core/data/csDBQuery.h"
#include "costing/ShopCalculation.h"
#include "script/library/csScripter.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "documents/Reestr.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "documents/ReestrNavigator.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"

using namespace qx::ui;

namespace {

bool commandSettingOn(const char* Section, const char* Name, const char* Caption) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    return s && s->ReadBool(Section, Name, false, Caption);
}

} // namespace

TReestrCommands::TReestrCommands(TfrmReestr& Reestr) : R(Reestr), Links(ReestrLinks()) {
    // The stock and production modules sit below the documents: their
    // entry points are called directly.
    // The batch service of the business object (its settings and scheme).
    auto batches = []() -> TShopKartByBatch& {
        static TShopKartByBatch unattached;
        return MainShop ? MainShop->Service<TShopKartByBatch>() : unattached;
    };
    if (!Links.ReadDocBatches)
        Links.ReadDocBatches = [batches](int IdDoc, std::vector<std::string>& Batches, std::string& Error) {
            return batches().ReadDocBatches(IdDoc, Batches, Error);
        };
    if (!Links.AssignBatchesForDocIn)
        Links.AssignBatchesForDocIn = [batches](int IdDoc, const std::vector<std::string>& Params,
                                                const std::vector<std::string>& Batches, int IdShop, int IdSection,
                                                std::string& Error) {
            return batches().AssignBatchesForDocIn(IdDoc, Params, Batches, IdShop, IdSection, Error);
        };
    if (!Links.AssignBatchesForDocOut)
        Links.AssignBatchesForDocOut = [batches](int IdDoc, bool Reserve, std::string& Error) {
            return batches().AssignBatchesForDocOut(IdDoc, Reserve, Error);
        };
    if (!Links.AutoPickBatchesForDocIn)
        Links.AutoPickBatchesForDocIn = [batches](int IdDoc, std::string& Error) {
            return batches().MakeDocInByLastBatch(IdDoc, Error);
        };
    if (!Links.ShowAssignDocByBatch)
        Links.ShowAssignDocByBatch = [batches](int IdDoc, int IdSection, std::string& Error) {
            return batches().ShowAssignDocByBatch(IdDoc, IdSection, Error);
        };
    if (!Links.MakeCellRevisionDoc)
        Links.MakeCellRevisionDoc = [](int IdSection, int IdPart, int IdMoves, int Begin, int End, std::string& Error) {
            TShopKartByCell cells(ConnectionByName(MainConnectionName));
            return cells.MakeCellRevisionDoc(IdSection, IdPart, IdMoves, Begin, End, Error);
        };
    if (!Links.AssignCellsForDoc)
        Links.AssignCellsForDoc = [](int IdDoc, bool Reserve, std::string& Error) {
            TShopKartByCell cells(ConnectionByName(MainConnectionName));
            return cells.AssignCellsForDoc(IdDoc, Reserve, Error);
        };
    if (!Links.MakeFactoryDoc) Links.MakeFactoryDoc = [](int IdDoc) { return TShopCalculation().MakeFactoryDoc(IdDoc); };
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
    R.nav->OnBtnPreview = [this](Component*) {
        if (!ButtonPreviewDocClick()) R.nav->DefaultPrint();
    };

    // Entries, prices and other services.
    addItem("itemGenOper", "Генерация проводок по документу", [this] { itemGenOperClick(); });
    addItem("itemOperByDoc", "Проводки по документу", [this] { itemOperByDocClick(); });
    addItem("miBudgetInfo", "Ввод информации для Бюджетирования", [this] { miBudgetInfoClick(); });
    addButton("btnShowPretension", "Претензия", [this] { btnShowPretensionClick(); });
    addButton("btnInputAlcohol", "Алкоголь", [this] { btnInputAlcoholClick(); });

    // Warehouse orders, batches, scanner, expedition, production.
    addItem("miMakeStorehouseOrders", "Сформировать распоряжения на сборку", [this] { miMakeStorehouseOrdersClick(); });
    addItem("miMakeStorehouseIn", "Формирование распоряжений на приемку товара", [this] { miMakeStorehouseInClick(); });
    addItem("miMakeDocOutByIn", "Сформировать накладные на отгрузку", [this] { miMakeDocOutByInClick(); });
    addItem("itemReDocInByBatch", "Переформировать параллельную картотеку по приходу",
            [this] { itemReDocInByBatchClick(); });
    addItem("itemReDocInByBatchByLast", "Авто-подбор карточек для приходных документов",
            [this] { itemReDocInByBatchByLastClick(); });
    addItem("itemReDocOutByBatch", "Переформировать параллельную картотеку по расходу",
            [this] { itemReDocOutByBatchClick(); });
    addItem("itemAssignDocInByBatch", "Распределение приходного документа по партиям",
            [this] { itemAssignDocInByBatchClick(); });
    addItem("itemAssignDocOutByBatch", "Распределение расходного документа по партиям",
            [this] { itemAssignDocOutByBatchClick(); });
    addItem("itemShopScannerAccept", "Подтверждение количества ТМЦ в накладной",
            [this] { itemShopScannerAcceptClick(); });
    addItem("itemExpedition", "Формирование документов  на отдел экспедиции", [this] { itemExpeditionClick(); });
    addItem("itemMakeFactoryDoc", "Сформировать документ \"Списание в производство\"",
            [this] { itemMakeFactoryDocClick(); });
    addItem("itemCellRevision", "Сформировать документ по отсеку", [this] { itemCellRevisionClick(); });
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
    BuildOrderMenu();
    InstallPrintFormPreview();

    // The commands other modules add.
    moduleCommands_ = qx::modules::ModuleReestrCommands();
    for (const qx::modules::ReestrCommand* c : moduleCommands_) {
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
}

MenuItem* TReestrCommands::addSubmenuItem(const std::string& Submenu, const std::string& SubmenuCaption,
                                          const std::string& Name, const std::string& Caption,
                                          std::function<void()> Handler) {
    MenuItem*& parent = moduleSubmenus_[Submenu];
    if (!parent) {
        parent = R.SprPopup->add(SubmenuCaption, 0, nullptr);
        parent->setName(Submenu);
        parent->setVisible(false);
        Items[Submenu] = parent;
    }
    MenuItem* item = parent->add(Caption, 0, [h = std::move(Handler)](Component*) { h(); });
    item->setName(Name);
    item->setVisible(false);
    Items[Name] = item;
    return item;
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
    auto section = [this](int code) { return R.HasRight && R.HasRight(3, code); };
    const bool orderKind = R.IdMoves > 0 && R.Move.IsInvoice;
    const bool genByInvoice = commandSettingOn("ГЕНЕРАЦИЯ_ПРОВОДОК", "DoGenOperByInvoice", "Генерация проводок по заказам");
    sectionVisible_["itemGenOper"] = section(322) && (!orderKind || genByInvoice);
    sectionVisible_["itemOperByDoc"] = section(320) && (!orderKind || genByInvoice);
    for (const auto& [name, on] : sectionVisible_) SetVisible(name, on);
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
    SetVisible("miBudgetInfo", R.Rights.Budget);
    SetVisible("btnInputAlcohol", R.Rights.InputAlcohol);
    SetVisible("btnCorrectCF", R.IdMoves > 0 && R.Move.UseSF && R.Move.TypeMove == "-");
    // Printing corrective invoices needs the register's report preview.
    SetVisible("miPrintCorrSF", static_cast<bool>(PreviewReports));
    ReadMenuItemVisibleEveryScroll();
}

void TReestrCommands::ReadMenuItemVisibleEveryScroll() {
    const Moves& kind = R.IdMoves > 0 ? R.Move : R.CurrentMove;
    TReestrScrollInput in;
    in.Kind = kind.Id;
    in.OwnKindShowPretension = R.IdMoves > 0 && R.Move.ShowPretension;
    in.IsInvoice = kind.IsInvoice;
    in.LetCellRevision = kind.LetCellRevision;
    in.TypeMove = kind.TypeMove;
    in.TypeKart = kind.TypeKart;
    in.IsKKM = kind.IsKKM;
    const int rightsId = kind.IdRights > 0 ? kind.IdRights : R.IdReestr;
    in.HasRight = [this, rightsId](int code) { return R.HasRight && R.HasRight(rightsId, code); };
    auto listed = [&](const std::string& List) {
        const std::string key = "," + std::to_string(kind.Id) + ",";
        return kind.Id > 0 && ("," + List + ",").find(key) != std::string::npos;
    };
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    auto text = [&](const char* section, const char* name, const char* caption) {
        std::string v;
        if (s) s->ReadString(section, name, v, "", caption);
        return v;
    };
    if (MainShop) {
        in.UseStoreHouse = MainShop->UseStoreHouse;
        in.UseExpedition = MainShop->UseExpedition;
        in.UseKartByCell = MainShop->UseKartByCell;
        in.InScannerAccept = listed(MainShop->MovesForUseScannerAccept) || listed(MainShop->MovesForUseDocCheck);
    }
    if (s) {
        in.UseKartByBatch = s->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку");
        in.KartByBatchScheme =
            s->ReadInteger("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", 0, "Схема параллельной картотеки") != 0;
        in.InAssignIn = listed(text("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "MovesForAssignDocIn",
                                    "Виды движения для распределения приходных документов по партиям"));
        in.InAssignOut = listed(text("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "MovesForAssignDocOut",
                                     "Виды движения для распределения расходных документов по партиям"));
        in.InFactoryMoves =
            listed(text("ПРОИЗВОДСТВО", "IdMovesInFactory", "Виды движения поступления из производства"));
    }
    const std::map<std::string, bool> v = ReestrScrollVisibility(in);
    for (const auto& [name, on] : v)
        if (Items.count(name) || Buttons.count(name)) SetVisible(name, on);
    // Auto-picking goes with re-forming incoming documents.
    if (auto it = v.find("itemReDocInByBatch"); it != v.end()) SetVisible("itemReDocInByBatchByLast", it->second);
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
