/*
 * Connects documents to the price-list recalculation: the two public functions pass their
 * arguments on to the dialogs, and the rest makes those dialogs reachable from the registers. The
 * regrading register gets a handler that finds the kind of movement by itself, while the document
 * registers get commands that take it from their context.
 */
#include "prices/PriceByDoc.h"

#include "core/data/csDialog.h"
#include "prices/RecalcPriceByDoc1Form.h"
#include "prices/RecalcPriceByDocForm.h"
#include "core/data/SelectRows.h"
#include "documents/ResortReestr.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

bool RecalcPriceByDoc(const std::string& DocList, int IdShop, const Moves& Move) {
    return RunRecalcPriceByDoc1(DocList, IdShop, Move);
}

bool SetPriceMarkupByDoc(int IdDoc, const Moves& Kind, const std::string& ItemName) {
    return RunRecalcPriceByDoc(IdDoc, Kind, ItemName);
}

void InstallResortPriceMarkup() {
    SetResortPriceMarkup([](TShop& Shop, int IdDocIn) {
        Moves kind;
        // The handler receives just a document id, so the kind is read from the document's row. If
        // the row is missing or IdMoves is null, zero or negative, kind keeps its default state
        // and the markup is still started with it.
        const qx::db::Value moves =
            SelectOneValue(MainConnectionName, "SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDocIn)}});
        if (!moves.isEmpty() && moves.asIntOr(0) > 0) Shop.ReadMoves(static_cast<int>(moves.asIntOr(0)), kind);
        SetPriceMarkupByDoc(IdDocIn, kind, "ITEMRECALCPRICE1");
    });
}

std::vector<qx::modules::ReestrCommand> PricesReestrCommands() {
    using qx::modules::ReestrCommandContext;
    // Only for a kind of movement that recalculates the price list.
    auto recalculating = [](const ReestrCommandContext& C) { return C.Kind.Id > 0 && C.Kind.UseRecalcPrice; };
    // Makes a Run handler for one item name. The lambda keeps the bare pointer and outlives this
    // call, so Name must be a string literal or other static text.
    auto markup = [](const char* Name) {
        return [Name](ReestrCommandContext& C) {
            if (C.IdDoc > 0) SetPriceMarkupByDoc(C.IdDoc, C.Kind, Name);
        };
    };
    // The first command works on the whole DocList of the context, the two markup commands on the
    // single IdDoc; with an empty list or no document they do nothing.
    return {{.Name = "itemRecalcPrice1",
             .Caption = "Пересчитать цены прайса по накладной",
             .Right = 9,
             .Visible = recalculating,
             .Run =
                 [](ReestrCommandContext& C) {
                     if (!C.DocList.empty()) RecalcPriceByDoc(C.DocList, C.Kind.IdShop, C.Kind);
                 }},
            {.Name = "itemRecalcPrice2",
             .Caption = "Задать наценку цен прайса по накладной",
             .Right = 10,
             .Visible = recalculating,
             .Run = markup("itemRecalcPrice2")},
            {.Name = "itemRecalcPrice2V",
             .Caption = "Задать наценку цен прайса в валюте",
             .Right = 10,
             .Visible = recalculating,
             .Run = markup("itemRecalcPrice2V")}};
}
