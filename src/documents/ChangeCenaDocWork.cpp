// The document and price work that repricing acts of the trade core do
// through the documents and the goods.

#include "documents/ShopDoc.h"

#include "core/data/csViewQuery.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "trade/core/ChangeCenaAct.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <memory>

namespace {

// Gives 0 when the header has no IdMoves field or it is null, and ChangeStatus then works with a
// default Moves.
int docMoves(TShop& Shop, int IdDoc) {
    TcsViewQuery& h = ShopDocOf(Shop).OpenHeader(IdDoc);
    const qx::db::Field* f = h.findField("IdMoves");
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
}

} // namespace

// Hands five callbacks to the repricing acts. Each finds its document or goods object through the
// TShop passed at call time, so nothing is captured here.
void InstallChangeCenaDocWork() {
    TChangeCenaDocWork w;
    w.ChangeStatus = [](TShop& Shop, int IdDoc, int ToStatus, const std::string& Note, std::string& Error) {
        Moves move;
        if (const int id = docMoves(Shop, IdDoc); id > 0) Shop.ReadMoves(id, move);
        // Status 1 posts the document; any other value makes it a draft. Neither call's result is
        // used: success is read from Error being empty.
        if (ToStatus == 1)
            ShopDocOf(Shop).MakeStatusClean(IdDoc, 0, move, Note, Error);
        else
            ShopDocOf(Shop).MakeStatusDraft(IdDoc, 0, move, Note, Error);
        return Error.empty();
    };
    w.DeleteDoc = [](TShop& Shop, int IdDoc, const std::string& Note, std::string& Error) {
        return ShopDocOf(Shop).DeleteDoc(IdDoc, 0, Note, Error, false);
    };
    w.RecalcNalog = [](TShop& Shop, int IdDoc, std::string& Error) {
        return ShopDocOf(Shop).RecalcNalog(IdDoc, true, Error, false, false);
    };
    w.SetPrice = [](TShop& Shop, int IdShop, int IdLabel, const std::string& Field, Currency Value, TDateTime Date,
                    const std::string& Remark, std::string& Error) {
        std::unique_ptr<TShopLabel> own;
        // The shop's own goods object is used when there is one. Otherwise a temporary is set up,
        // and it needs its Shop set before use; own frees it when the callback ends.
        TShopLabel* goods = Shop.ShopLabel;
        if (!goods) {
            own = std::make_unique<TShopLabel>(Shop.DatabaseName());
            own->Shop = &Shop;
            own->Init();
            goods = own.get();
        }
        goods->SetPriceAndRecalc(IdShop, IdLabel, Field, Value, Date, Remark);
        Error.clear();
        return true;
    };
    w.GetPrice = [](TShop& Shop, int IdShop, int IdLabel, const std::string& Field) {
        // Same choice as in SetPrice: own must stay in scope until GetPrice has answered, because
        // goods may point into it.
        std::unique_ptr<TShopLabel> own;
        TShopLabel* goods = Shop.ShopLabel;
        if (!goods) {
            own = std::make_unique<TShopLabel>(Shop.DatabaseName());
            own->Shop = &Shop;
            own->Init();
            goods = own.get();
        }
        return goods->GetPrice(IdShop, IdLabel, Field);
    };
    SetChangeCenaDocWork(std::move(w));
}
