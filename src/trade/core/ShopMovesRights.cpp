// The nodes of the rights tree that belong to one kind of movement.

#include "trade/core/ShopMakeRights.h"

#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "trade/core/Moves.h"
#include "trade/core/OptionLines.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"

#include <stdexcept>

bool TShopMakeRights::AddMovesRights(const qx::db::DataSet& Query, Moves& Move, std::map<int, int>& GroupNodes,
                                     int& NodeCounter, const std::string& CounterpartyOpers) {
    const bool ok = true;
    auto note = [&](bool written, const std::string& what) {
        if (!written) throw std::runtime_error("не записан узел дерева прав " + what);
    };
    const int id = Query.fieldByName("Id").asInteger();
    shop_.ReadMoves(id, Move);
    const int typeSection = Query.fieldByName("IdTypeSection").isNull() ? 0 : Query.fieldByName("IdTypeSection").asInteger();
    auto group = GroupNodes.find(typeSection);
    if (group == GroupNodes.end()) {
        NextGroupCode(NodeCounter);
        TcsViewQuery& t = shop_.GetTypeOper(typeSection);
        const std::string name = t.isEmpty() ? std::string() : t.fieldByName("Name").asString();
        note(AddTreeTaskRow(NodeCounter, 1, name, 0, 0, 1), std::to_string(NodeCounter));
        group = GroupNodes.emplace(typeSection, NodeCounter).first;
    }
    const int idRights = Query.fieldByName("IdRights").isNull() ? 0 : Query.fieldByName("IdRights").asInteger();
    if (idRights <= 0) return ok;
    const std::string kindName = Query.fieldByName("Name").asString();
    note(AddTreeTaskRow(idRights, group->second, kindName, 0, 0, 1), std::to_string(idRights));

    const TOptionLines options(Query.fieldByName("SETTINGVALUES").asString());
    auto field = [&](const char* name) {
        const qx::db::Field* f = Query.findField(name);
        return f && !f->isNull() ? f->asInteger() : 0;
    };
    bool counterparty = false;
    for (const std::string& corr : TShopKart::SectionList(Move.CorrOper))
        counterparty = counterparty || ("," + CounterpartyOpers).find("," + corr + ",") != std::string::npos;
    const bool order = Move.IsInvoice && shop_.UseInvoice;
    const bool incoming = Move.TypeMove == "+";
    const struct {
        int task;
        bool when;
    } actions[] = {
        {2, true},  {1, true},  {3, true},  {4, true},  {17, true}, {18, true}, {5, true}, {6, true}, {14, true},
        {13, true}, {PrintTask, shop_.UseRightsOnPrint}, {27, true},
        {28, options.Read("INPUTBUDGETINFO") == "1"},
        {30, options.Read("ISINPUTALCOHOL") == "1"},
        {8, counterparty},
        {9, Move.UseRecalcPrice},
        {10, Move.UseRecalcPrice},
        {7, Move.UsePlat},
        {16, Move.IsKKM > 0},
        {21, field("IgnoreRedKolSetting") == 2},
        {19, field("EditCena1") == 2},
        {20, field("EditCena2") == 2},
        {22, options.Has("USERESTRICTKPM") && !options.Read("USERESTRICTKPM").empty() &&
                 options.Read("USERESTRICTKPM") != "0"},
        {23, order},
        {25, (order || incoming) && shop_.UseStoreHouse},
        {26, !order && incoming && shop_.UseStoreHouse},
        {29, incoming && shop_.UseStoreHouse},
    };
    for (const auto& a : actions)
        if (a.when) note(AddTreeTaskFromTask(idRights, a.task, 0), std::to_string(idRights) + "/" + std::to_string(a.task));

    if (shop_.UseQuickInterface && Move.UseQuickInput)
        if (const int quick = QuickInputRightsId(idRights))
            note(AddTreeTaskRow(quick, group->second, "Быстрый ввод документа " + kindName, 0, 0, 1),
                 std::to_string(quick));
    return ok;
}
