#include "logistics/StoreHouseSpr.h"

#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <string>
#include <vector>

namespace {

struct FieldDef {
    const char* Name;
    int Type;  // 0 text, 3 number
    const char* Length;
    const char* Caption;
    int ListWidth;  // 0: not in the list
    bool Required;
};

struct TableDef {
    const char* Table;
    const char* Caption;
    std::vector<FieldDef> Fields;
};

const std::vector<TableDef>& storeHouseTables() {
    static const std::vector<TableDef> tables = {
        {"STOREHOUSE_ORDERTYPES",
         "Складская логистика. Виды распоряжений на сборку",
         {{"Name", 0, "100", "Наименование", 300, true},
          {"IdTypeOper", 3, "10", "Объект учета (код)", 80, false},
          {"IdMoves", 3, "10", "Вид движения заказов (код)", 80, false},
          {"IdMovesOut", 3, "10", "Вид движения накладных на отгрузку (код)", 80, false}}},
        {"STOREHOUSE_INCOMINGTYPES",
         "Складская логистика. Виды распоряжений на приемку",
         {{"Name", 0, "100", "Наименование", 300, true},
          {"IdTypeOper", 3, "10", "Объект учета (код)", 80, false},
          {"IdMoves", 3, "10", "Вид движения приходных накладных (код)", 80, false}}},
    };
    return tables;
}

} // namespace

bool CreateStoreHouseSpr(TShop& Shop) {
    bool ok = true;
    for (const TableDef& t : storeHouseTables()) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        info.Clear();
        info.Name = t.Caption;
        info.SetTableName(t.Table);
        info.SetFieldName("Name");
        info.PageCount = 1;
        const int id = info.WriteTable();
        if (id <= 0) {
            ok = false;
            continue;
        }
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        int nomer = 0;
        for (const FieldDef& f : t.Fields) {
            info.Nomer = ++nomer;
            info.SetFieldName(f.Name);
            info.FieldType = f.Type;
            info.FieldLength = f.Length;
            info.FieldNote = f.Caption;
            info.ShowInReestr = f.ListWidth > 0 ? 1 : 0;
            info.WidthInReestr = f.ListWidth;
            info.Is_Always = f.Required ? 1 : 0;
            if (!info.WriteField()) ok = false;
        }
    }
    return ok;
}

void InstallStoreHouseReferenceSet() {
    RegisterReferenceSetInstaller({.ItemName = "itemSprStoreHouseCreate",
                                   .Caption = "Формирование записей по справочникам (Складская логистика)",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return Shop.UseStoreHouse; },
                                   .Install = [](TShop& Shop) { CreateStoreHouseSpr(Shop); }});
}
