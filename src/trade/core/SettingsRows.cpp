#include "trade/core/SettingsRows.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

bool SetSettingGroupOfRows(TShop& Shop, std::string_view Table, const std::vector<int>& Ids,
                           std::optional<int> IdSettingGroup) {
    if (!IdSettingGroup) return false;
    std::string list;
    for (int id : Ids)
        if (id > 0) list += std::to_string(id) + ",";
    if (list.empty()) return false;
    TSqlCondition where = SQLWhereFromCommaString(list, "Id");
    TSqlParamValues params = where.Params;
    params.push_back({"IdSettingGroup", qx::db::Value(*IdSettingGroup)});
    return Shop.ExecSQL("UPDATE " + std::string(Table) + " SET IdSettingGroup = :IdSettingGroup WHERE " + where.Text,
                        params);
}

bool ListFitsColumn(TShop& Shop, std::string_view Table, const std::string& Column, const std::string& Text,
                    std::string& Warning) {
    int length = 0;
    if (!Shop.GetFieldLength(UpperCaseRus(Table), UpperCaseRus(Column), length) || length <= 0) return true;
    const int textLength = int(Utf8Length(Text));
    if (textLength <= length) return true;
    Warning = "Длина поля <" + std::string(Table) + "." + Column + "> " + std::to_string(length) +
              ". \nДлина списка " + std::to_string(textLength) + ". Список не сохранен: он не помещается в поле";
    return false;
}
