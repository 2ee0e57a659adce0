#include "stock/KartByCellHooks.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "goods/KartHooks.h"
#include "stock/ShopKartByCell.h"

void InstallKartByCellHooks() {
    KartHooks().AddCellCard = [](int IdSection, int Part, int Stellage, int Cell, int IdLabel, double Kol,
                                 std::string& Error) {
        TShopKartByCell cells(ConnectionByName(MainConnectionName));
        const bool ok = cells.AddKolTek(IdSection, IdLabel, Part, Stellage, Cell, Kol);
        Error = cells.LastError;
        return ok;
    };
}
