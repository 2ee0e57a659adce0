/*
 * Re-forms the batches of one outgoing document, and offers this to scripts as a Boolean function.
 * A script call goes through makeDocOutByBatchOf, which reads the argument and shows the error
 * text, to MakeDocOutByBatchFunction. That one works on the global MainShop, reads the document's
 * kind of movement and hands the splitting and the rights check to ReformDocOutByBatch as
 * callbacks. RegisterDocBatchScriptFunctions must run before scripts can find the function.
 */
#include "documents/DocBatchFunctions.h"

#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <memory>

namespace {

bool makeDocOutByBatchOf(const std::vector<Variant>& Args) {
    // A call without arguments becomes document 0, which counts as nothing to do and answers true.
    const int id = Args.empty() ? 0 : static_cast<int>(qx::script::toInt(Args[0]));
    std::string error;
    if (MakeDocOutByBatchFunction(id, error)) return true;
    if (!error.empty()) ShowError(error);
    return false;
}

class DocBatchScriptFunctions : public qx::script::Module {
public:
    explicit DocBatchScriptFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "function ShopMakeDocOutByBatch(const IdDoc : Integer) : Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<::Variant>& a) {
                return ::Variant(makeDocOutByBatchOf(a));
            },
            "Склад", "Переформирование параллельной картотеки по расходному документу");
    }
};

} // namespace

bool MakeDocOutByBatchFunction(int IdDoc, std::string& Error, const std::string& Note) {
    Error.clear();
    if (!MainShop || IdDoc <= 0) return true;
    TShopKartByBatch& batches = MainShop->Service<TShopKartByBatch>();
    // Having nothing to do is a success: no shop, no document id or batches switched off all give
    // true with an empty Error.
    if (!batches.UseKartByBatch) return true;
    const qx::db::Value idMoves =
        SelectOneValue(MainShop->DatabaseName(), "SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    Moves move;
    // A document that is not found or has no IdMoves leaves move at its defaults, IdRights
    // included.
    if (qx::db::intOf(idMoves) > 0) MainShop->ReadMoves(qx::db::intOf(idMoves), move);
    TUser* user = MainShop->User;
    return ReformDocOutByBatch(
        IdDoc, move, move.IdRights, [&] { return user && user->HasRight(move.IdRights, 4); },
        [&](int Id, std::string& E) { return batches.AssignBatchesForDocOut(Id, false, E); },
        Note, Error);
}

void RegisterDocBatchScriptFunctions() {
    qx::script::registerModuleClass("TcsDocBatchFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<DocBatchScriptFunctions>(u); });
}
