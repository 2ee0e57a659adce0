// Warehouse work that writes goods documents or uses the document forms:
// stocktaking (revisions, their commissions), the kinds of racks.

#include "core/data/Module.h"
#include "documents/ReestrCommands.h"
#include "core/data/ReportVariables.h"
#include "warehouse/AlcoholParties.h"
#include "warehouse/MoveByCell.h"
#include "warehouse/MoveByCellForm.h"
#include "trade/core/Shop.h"
#include "warehouse/Revision.h"
#include "warehouse/ShopRevision.h"
#include "documents/forms/DocFormPlugIns.h"
#include "warehouse/DocBackForm.h"
#include "warehouse/ShopScannerAccept.h"
#include "warehouse/StellageKinds.h"
#include "warehouse/WarehouseSchema.h"

void QuaxelRegisterModule_warehouse() {
    using namespace qx::modules;
    Module m;
    m.Name = "warehouse";
    m.Depends = {"stock", "documents"};
    m.Schema = {schema::revisionSchema};
    m.Sections = {
        {.Code = 306,
         .Opener = "itemRevisionClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) ShowRevisions(*MainShop, 0, 306);
         },
         .Menu = {"itemK", "itemRevision", "Ревизии", 50},
         .Rights = {.Parent = 81, .Caption = "Ревизии", .Operations = {2, 1, 3, 6, 5, 24, 30}}},
        {.Code = 353,
         .Opener = "itemSprRevKomissionClick",
         .Open = [](const TSectionRequest&) {
             if (!MainShop) return;
             TShopRevision revision(*MainShop);
             revision.ShowCommissions();
         },
         .Menu = {"itemSpr", "itemSprRevKomission", "Ревизионные комиссии", 20},
         .Rights = {.Parent = 85, .Caption = "Ревизионные комиссии", .Operations = {2, 1, 3, 24}}},
        {.Code = 361,
         .Opener = "itemSprStellageKindClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) EditStellageKinds(*MainShop);
         },
         .Menu = {"itemSpr", "itemSprStellageKind", "Виды стеллажей", 70},
         .Rights = {.Parent = 85, .Caption = "Виды стеллажей", .Operations = {2, 1, 3, 24}}},
        {.Code = 313,
         .Opener = "itemMoveByCellClick",
         .Open = [](const TSectionRequest&) {
             if (!MainShop) return;
             // The stock object of the main shop's group.
             const Variant object = ReportVariables().Get("IdSclad" + std::to_string(MainShop->CodeShop));
             OpenMoveByCellReestr(*MainShop, object.isEmpty() ? 0 : int(object.asInt64()));
         },
         .Rights = {.Parent = 1, .Caption = "Перемещение ТМЦ между ячейками", .Operations = {3, 1, 2, 4, 5, 6, 24}}},
        {.Code = 31301, .CodeTo = 31399, .Opener = "ShowMoveByCell", .Open = [](const TSectionRequest& r) {
             if (MainShop) OpenMoveByCellReestr(*MainShop, r.Id1);
         }},
        {.Code = 30601, .CodeTo = 30699, .Opener = "ShowRevisionForm", .Open = [](const TSectionRequest& r) {
             if (MainShop) ShowRevisions(*MainShop, r.Id1, r.Code);
         }},
    };
    // The document register's "Алкоголь" opens the batches of its document.
    m.WindowHooks.push_back({.Name = "the alcohol batches of documents", .Install = [] {
                             ReestrLinks().ShowAlcoholParties = [](const std::string&, int IdDoc) {
                                 return MainShop && ShowAlcoholParties(*MainShop, 0, IdDoc);
                             };
                         }});
    // The register's "Подтверждение количества ТМЦ в накладной".
    m.WindowHooks.push_back({.Name = "the scanner counting of documents", .Install = [] {
                             ReestrLinks().ScannerAccept = [](int IdDoc) {
                                 return MainShop && TShopScannerAccept(*MainShop).Run(IdDoc);
                             };
                             DocFormPlugIns().ReturnsForm = [](TfrmDoc& Form, const std::string& Caption,
                                                               int IdCorrOper) {
                                 return MainShop && ShowDocBack(*MainShop, Form, Caption, IdCorrOper);
                             };
                             DocFormPlugIns().ListForReturn = [](int IdLabel, TDocReturnSource& Source) {
                                 return MainShop && ShowDocListForBack(*MainShop, IdLabel, Source);
                             };
                             DocFormPlugIns().ScannerAccept = [](const TDocScannerAccept& Request, bool& Accepted) {
                                 return MainShop && StartScannerAccept(*MainShop, Request, Accepted);
                             };
                         }});
    // The goods-selection card's row of a move between places: the move's
    // row card, over the move form that runs the packet input.
    m.WindowHooks.push_back({.Name = "the row card of moves between places", .Install = [] {
                             DocFormPlugIns().CellMoveCard = [](qx::db::DataSet& Rows, bool GoodsPanelEnabled) {
                                 TfrmMoveByCell* f = OpenMoveByCellForm();
                                 return f && f->EditMoveRow(Rows, false, GoodsPanelEnabled);
                             };
                         }});
    RegisterModule(std::move(m));
}
