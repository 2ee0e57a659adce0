// Documents: registers of documents, orders, contracts, the additional
// registers and the import of documents from text files.

#include "documents/BackDocCheck.h"
#include "documents/OrderReserveCheck.h"
#include "documents/DocNamesRestore.h"
#include "documents/DocBatchFunctions.h"
#include "documents/DocReportRequests.h"
#include "documents/OpenDocRequests.h"
#include "documents/csShopFunctions.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "users/User.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/DocCashRows.h"
#include "documents/DocumentsSchema.h"
#include "documents/DocumentSettings.h"
#include "documents/ReestrSettings.h"
#include "documents/DocVersions.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "documents/ShopInvoice.h"
#include "trade/core/Shop.h"
#include "documents/Reestr.h"
#include "documents/ReestrSchema.h"
#include "documents/ResortReestr.h"
#include "core/data/SelectRows.h"
#include "trade/forms/AdditionReestrDoc.h"
#include "documents/csDocument.h"
#include "documents/ReestrCommands.h"
#include "documents/ShopDocChain.h"
#include "documents/DocFields.h"
#include "references/AnyTableList.h"
#include "references/DesignerCardTest.h"
#include "references/SystemAnyTables.h"
#include "reports/FunctionLibraryData.h"

#include <memory>

namespace {

// The check of a full start: documents this user left open for editing at
// this workstation (a crash, a lost connection) are checked on request and
// their locks removed.
void checkUnfinishedDocuments(TShop& Shop) {
    const std::string machine = Shop.User ? Shop.User->ComputerName : Shop.ComputerName;
    const TSelectedRows left =
        SelectRows(Shop.DatabaseName(),
                   "SELECT IdRecord FROM EditedRecord WHERE TableName = 'MAIN' AND IdMachine = :IdMachine "
                   "AND IdUser = :IdUser",
                   {{"IdMachine", qx::db::Value(machine)}, {"IdUser", qx::db::Value(Shop.User ? Shop.User->UserId : 0)}});
    if (left.Empty()) return;
    if (AnyDialog("Проверка незавершенных документов", "Найден незавершенный вводимый документ. Запустить проверку ? ",
                  "!Да(bkOk),Нет(bkCancel)") != 1)
        return;
    for (size_t i = 0; i < left.Rows.size(); ++i) {
        const int id = static_cast<int>(left.Field(i, "IDRECORD").asInt64());
        ShopDocOf(Shop).CheckDocument(id, true);
        Shop.UnLockDoc("Main", id);
        if (Shop.User) Shop.User->WriteDocAction(0, id, 0, "Main", "Проверка незавершенных документов", 0);
    }
}

} // namespace

void QuaxelRegisterModule_documents() {
    using namespace qx::modules;
    Module m;
    m.Name = "documents";
    m.ServiceHooks = {
        {.Name = "the document service", .Install = InstallDocumentService},
    };
    m.Depends = {"stock"};
    m.Schema = {schema::documentsDomainsSchema, schema::documentsSchema, schema::documentsPostingSchema,
                schema::reestrSchema, schema::docVersionsSchema, schema::docCashRowsSchema};
    m.Sections = {
        {.Code = 362, .Opener = "itemSprSkidkaScaleByDocClick",
         .Open = [](const TSectionRequest&) { ShowAnyTableSprList(0, "SKIDKASCALEBYDOCLIST", 362); }, .Menu = {"itemSpr", "itemSprSkidkaScaleByDoc", "Шкала скидок по сумме в документе", 80},
         .Rights = {.Parent = 85, .Caption = "Шкала скидок по сумме в документе", .Operations = {1, 2, 3, 24}}},
        {.Code = 399, .Opener = "EditAdditionReestrDoc", .Open = [](const TSectionRequest&) { OpenAdditionReestrDoc(); },
         .Rights = {.Parent = 87, .Caption = "Настройка дополнительных реестров документов", .Operations = {1, 2, 3, 24}}},
        {.Code = 3001, .CodeTo = 3999, .Opener = "OnDopReestrClick", .OpenerCaption = "дополнительный реестр документов", .Ids = SectionIds::None},
        // The register of regrading documents: from the menu for every object
        // of accounting, from a code of the range for the object of its
        // rights-tree row.
        {.Code = 310,
         .Opener = "itemResortDocClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) OpenResortReestr(*MainShop, 0, 310, 0);
         },
         .Menu = {"itemK", "itemResortDoc", "Документы на пересортицу", 60,
                  [](TShop& Shop) { return TResortService(Shop).Settings().ReestrName; }},
         .Rights = {.Parent = 81, .Caption = "Документы на пересортицу", .Operations = {2, 1, 3, 4, 10, 6, 5, 17, 18, 24}}},
        {.Code = 31001, .CodeTo = 31099, .Opener = "ShowResortForm", .Open = [](const TSectionRequest& r) {
             if (!MainShop) return;
             const qx::db::Value shop = SelectOneValue(MainShop->DatabaseName(), "SELECT IdShop FROM Type_oper WHERE Id = :Id",
                                                       {{"Id", qx::db::Value(r.Id1)}});
             OpenResortReestr(*MainShop, r.Id1, r.Code, shop.isNull() ? 0 : int(shop.asInt64()));
         }},
    };
    m.Commands = {
        {.Name = "CLOSENOACTUALINVOICE",
         .RightCode = 99,
         .Subsystem = "заказы",
         .Help = {"CLOSENOACTUALINVOICE -  Автозакрытие неактуальных на текущую дату заказов",
              "Н-р: quaxel CLOSENOACTUALINVOICE"},
         .Run =
             [](const std::vector<std::string>&, std::vector<std::string>& Protocol) {
                 if (!MainShop) return false;
                 TShopInvoice& orders = MainShop->Service<TShopInvoice>();
                 const bool ok = orders.AutoCloseOrders();
                 Protocol.push_back("Закрыто заказов: " + std::to_string(orders.AutoClosedCount));
                 for (const std::string& line : orders.AutoCloseErrors) Protocol.push_back(line);
                 return ok;
             }},
    };
    m.StartSteps = {
        {.Phase = "components",
         .Order = 30,
         .Caption = "Инициализация компонентов: Документы",
         .Run =
             [](StartContext&) {
                 // The link columns of the kinds of movement that make rows on
                 // the basis of other documents.
                 if (!MainConnection) return;
                 std::vector<std::string> messages;
                 if (!EnsureDocLinkColumns(*MainConnection, messages)) {
                     std::string text;
                     for (const std::string& m : messages) text += (text.empty() ? "" : "\r") + m;
                     ShowError(text);
                 }
             }},
        // Document chains: the object lives while the enterprise uses them;
        // its two user-defined tables are written (again where they differ).
        {.Phase = "components",
         .Order = 31,
         .Caption = "Инициализация компонентов: Цепочки документов",
         .Run =
             [](StartContext&) {
                 if (!MainShop || !MainConnection) return;
                 TShopDocChain& chain = MainShop->Service<TShopDocChain>();
                 MainShop->ShopDocChain = chain.UseDocChain ? &chain : nullptr;
                 if (!MainShop->ShopDocChain) return;
                 try {
                     chain.CreateChainListDefinition();
                     chain.CreateAskFormDefinition();
                 } catch (const std::exception& e) {
                     ShowError(std::string("Цепочки документов: ") + e.what());
                 }
             }},
        {.Phase = "checks",
         .Order = 10,
         .Caption = "Проверка незавершенных документов",
         .Run = [](StartContext&) {
             if (MainShop) checkUnfinishedDocuments(*MainShop);
         }},
    };
    // Saving documents closes and prints receipts on the workstation's
    // fiscal register.
    InstallShopKKMRegister();
    m.WindowHooks = {
        {.Name = "the document registers",
         .Install = [] { SetReestrWindowFactory([](const TReestrSetup& s) { return OpenReestrWindow(s); }); }},
    };
    // Scripts create, fill, save and post documents through TcsDocument.
    m.ScriptClasses.push_back({.Name = "TcsDocument", .Install = RegisterDocumentScriptClass});
    // Orders, record locks, currencies, entries, cost price and the open
    // document for scripts.
    m.ScriptClasses.push_back({.Name = "TcsShopFunctions", .Install = RegisterShopScriptFunctionsOfDocuments});
    m.ScriptClasses.push_back({.Name = "TShopDocChain", .Install = RegisterDocChainScriptObject});
    m.Settings = {{"ЦЕПОЧКИ_ДОКУМЕНТОВ",
                   {{"UseDocChain", SettingKind::Flag, "false", "Использовать настройку цепочек документов"},
                    {"dcIdScriptSection", SettingKind::Number, "0", "Раздел скриптов"}}}};
    // The register's "additional information" opens the document's user
    // fields.
    m.WindowHooks.push_back({.Name = "the additional information of documents", .Install = [] {
                             ReestrLinks().EditDocFields = [](int IdDoc, int IdReestrFields) {
                                 return MainShop && EditDocFields(*MainShop, IdDoc, IdReestrFields);
                             };
                         }});
    // The designer's run over the built-in tables writes the chains' tables too.
    DocChainDefinitionsHook() = [](TShop& Shop) {
        try {
            Shop.ShopDocChain->CreateChainListDefinition();
            Shop.ShopDocChain->CreateAskFormDefinition();
        } catch (const std::exception& e) {
            ShowError(std::string("Цепочки документов: ") + e.what());
        }
    };
    // The reference designer tries the document fields' card out: no
    // document, nothing can be saved.
    RegisterCardTestMaker("MAIN", [](qx::ui::Component* Owner, int DefinitionId, bool FilterForm) {
        auto* card = Owner->make<TfrmDocFields>();
        card->IdReestrFields = DefinitionId;
        card->IdDoc = 0;
        card->FilterForm = FilterForm;
        if (!card->Prepare()) {
            card->free();
            return TCardTestCard{};
        }
        card->BtnOk1->OnClick = nullptr;
        card->BtnOk1->setEnabled(false);
        return TCardTestCard{card, card->Controls};
    });
    m.RightsNodes = {
        {.Code = 98, .Parent = 0, .Caption = "Договора", .Condition = "UseContracts"},
        {.Code = 96, .Parent = 3, .Caption = "Контроль движения документов"},
        {.Code = 318, .Parent = 3, .Caption = "Автозакрытие заказов", .MenuItem = false},
    };
    m.Conditions = {{.Name = "UseContracts", .Holds = [](TShop& Shop) { return Shop.UseContracts; }}};
    // The contracts' registers of each contract kind and business owner (and
    // of each pair), the appendices' beside them; the slots are kept in the
    // kinds' RightInfo (keys "0_<owner>" for an owner's own registers).
    auto contracts = std::make_shared<TSlotList>();
    m.DataSections = {
        {.Name = "Договора",
         .Order = 30,
         .Condition = "UseContracts",
         .Collect =
             [contracts](RightsTreeBuild& B) {
                 *contracts = TSlotList{};
                 B.CollectRightInfo("SELECT * FROM ContractsVid WHERE Status >= 0", *contracts, false);
             },
         .Build =
             [contracts](RightsTreeBuild& B) {
                 const std::vector<int> ops = {2, 3, 1, 4, 24};
                 const TSelectedRows kinds = B.Rows("SELECT * FROM ContractsVid WHERE Status >= 0 ORDER BY Name");
                 const TSelectedRows owners =
                     B.Rows("SELECT * FROM CommonSpr WHERE Id_Type = :T AND Status >= 0 ORDER BY Code",
                            {{"T", qx::db::Value(B.Shop().IdTypeSprOfOwners)}});
                 auto pair = [&](const std::string& key, const std::string& registers, const std::string& appendix,
                                 int id1, int id2, bool withAppendix) {
                     const int slot = contracts->SlotForKey(key, 1000);
                     if (slot <= 0) return;
                     B.Node(338000 + slot, 98, registers, id1, id2, true);
                     B.Operations(338000 + slot, ops);
                     if (withAppendix) {
                         B.Node(339000 + slot, 98, appendix, id1, id2, true);
                         B.Operations(339000 + slot, ops);
                     }
                     if (!contracts->HasKey(key)) contracts->Add(key, slot);
                 };
                 for (size_t k = 0; k < kinds.Rows.size(); ++k) {
                     const int kind = B.IntAt(kinds, k, "Id");
                     const std::string name = B.TextAt(kinds, k, "Name");
                     const bool appendix = B.IntAt(kinds, k, "IsAppCenaInput") == 1;
                     pair(std::to_string(kind) + "_0", "Реестр договоров вида " + name,
                          "Реестр приложений к договорам вида " + name, kind, 0, appendix);
                     for (size_t o = 0; o < owners.Rows.size(); ++o) {
                         const int owner = B.IntAt(owners, o, "Id");
                         const std::string ownerName = B.TextAt(owners, o, "Name");
                         pair(std::to_string(kind) + "_" + std::to_string(owner),
                              "Реестр договоров " + ownerName + " вида " + name,
                              "Реестр приложений к договорам " + ownerName + " вида " + name, kind, owner, appendix);
                     }
                 }
                 for (size_t o = 0; o < owners.Rows.size(); ++o) {
                     const int owner = B.IntAt(owners, o, "Id");
                     const std::string ownerName = B.TextAt(owners, o, "Name");
                     pair("0_" + std::to_string(owner), "Реестр договоров " + ownerName,
                          "Реестр приложений к договорам " + ownerName, 0, owner, true);
                 }
             },
         .Store =
             [contracts](RightsTreeBuild& B) {
                 try {
                     B.WriteRightInfo("select * from ContractsVid where Status >= 0", "ContractsVid", *contracts);
                 } catch (...) {
                     LogSwallowedError("the slots of the contract kinds were not written");
                 }
             },
         .Tables = {"ContractsVid"}},
    };
    // Numbers, statuses, taxes, deletion and rights for report formulas.
    RegisterDocReportRequests();
    // The document open on screen for report formulas and scripts.
    RegisterOpenDocRequests();
    // The documents a report's GETIDDOCLIST lets the user mark. The service
    // has no say on the list of registers of added fields.
    ReportDocIdListChooser() = [](const std::string& FilterText, const std::string&) {
        std::string ids;
        bool redKol = false, recalc = false;
        if (!MainShop || !ShopDocOf(*MainShop).SelectDocIdList(FilterText, false, redKol, false, recalc, ids)) return std::string();
        return ids;
    };
    m.ScriptClasses.push_back({.Name = "TcsDocBatchFunctions", .Install = RegisterDocBatchScriptFunctions});
    RegisterReestrSettings();
    RegisterDocumentSettings();
    // The check of the returned quantities in the data diagnostics.
    RegisterBackDocDiagnosticStep();
    // The checks of the orders' reserve and of the order documents.
    RegisterOrderDiagnosticSteps();
    // The names of objects and analytic records kept in the headers.
    RegisterDocNamesDiagnosticSteps();
    RegisterModule(std::move(m));
}
