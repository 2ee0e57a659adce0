#include "logistics/periodicals/MagazinScheduleSpr.h"

#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <vector>

bool CreateMagazinScheduleSpr(TShop& Shop) {
    TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
    info.Clear();
    info.AllowInsert = info.AllowUpdate = true;
    info.Name = "Логистика. График выхода изданий";
    info.SetTableName("MAGAZIN_SCHEDULE");
    info.SetAliasName("MGNSCHED");
    info.SetFieldName("FULLNAME");
    info.PageCount = 1;
    info.IdSettingGroup = info.GetSettingGroupId("Логистика");
    const int id = info.WriteTable();
    if (id <= 0) return false;
    struct Field {
        const char* Name;
        int Type;
        const char* Length;
        const char* Caption;
        int ListWidth;
        bool Required;
    };
    const std::vector<Field> fields = {{"FULLNAME", 0, "200", "Издание", 250, true},
                                       {"DateDelivery", 4, "", "Дата поставки", 80, true},
                                       {"DATERETURN", 4, "", "Дата возврата", 80, false},
                                       {"PERCENTRETURN", 3, "10.2", "Процент возврата", 60, false},
                                       {"ISCHECKED", 9, "", "Проверено", 60, false}};
    info.Clear();
    info.AllowInsert = info.AllowUpdate = true;
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(id);
    bool ok = true;
    int nomer = 0;
    for (const Field& f : fields) {
        info.Nomer = ++nomer;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        info.FieldNote = f.Caption;
        info.ShowInReestr = 1;
        info.WidthInReestr = f.ListWidth;
        info.Is_Always = f.Required ? 1 : 0;
        if (!info.WriteField()) ok = false;
    }
    return ok;
}
