// The document service's work for the write-off to production: the costing
// service sits below the documents and reaches them through this.

#include "costing/forms/ProductionDocWork.h"

#include "core/data/SelectRows.h"
#include "costing/ShopCalculation.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <memory>

void InstallProductionDocWork() {
    TProductionDocWork w;
    w.ChangeStatus = [](TShop& Shop, int IdDoc, const std::string& Note, std::string& Error) {
        // The register of the document's own kind asks for the change.
        Moves move;
        const qx::db::Value kind = SelectOneValue(Shop.DatabaseName(), "SELECT IdMoves FROM Main WHERE Id = :Id",
                                                  {{"Id", qx::db::Value(IdDoc)}});
        if (const int id = qx::db::intOf(kind); id > 0) Shop.ReadMoves(id, move);
        Error.clear();
        ShopDocOf(Shop).ChangeStatus(IdDoc, 0, move, Note, Error, false);
        return Error.empty();
    };
    w.DeleteDoc = [](TShop& Shop, int IdDoc, const std::string& Note, std::string& Error) {
        return ShopDocOf(Shop).DeleteDoc(IdDoc, 0, Note, Error, false);
    };
    w.RecalcNalog = [](TShop& Shop, int IdDoc, std::string& Error) {
        return ShopDocOf(Shop).RecalcNalog(IdDoc, true, Error, false, false);
    };
    w.GetPrice = [](TShop& Shop, int IdShop, int IdLabel, const std::string& Field) {
        std::unique_ptr<TShopLabel> own;
        TShopLabel* goods = Shop.ShopLabel;
        if (!goods) {
            own = std::make_unique<TShopLabel>(Shop.DatabaseName());
            own->Shop = &Shop;
            own->Init();
            goods = own.get();
        }
        return goods->GetPrice(IdShop, IdLabel, Field).toDouble();
    };
    ProductionDocWork() = std::move(w);
}
