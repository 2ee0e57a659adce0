/*
 * Carries out shared operations on settings rows: deleting a marked set, moving rows to another
 * group and checking a text against its column's length. Refusals come back as text or false, for
 * the caller to present.
 */
#include "trade/core/SettingsRows.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

std::vector<std::string> DeleteMarkedRows(const std::string& Caption, const std::vector<int>& Ids,
                                          const std::function<std::string(int Id)>& Delete) {
    std::unique_ptr<TShopProgress> progress = ShopScreen().Progress({.Caption = Caption,
                                                                     .Msg = "Обработано %D позиций из %D ",
                                                                     .ShowTime = true,
                                                                     .StepTimeRefresh = 3,
                                                                     .StepPositionRefresh = 10});
    // Closes the progress window on every way out, an exception from Delete included. Declared
    // after progress, it is destroyed first, while the object it refers to still exists.
    struct CloseProgress {
        TShopProgress& p;
        ~CloseProgress() { p.Close(); }
    } closeProgress{*progress};
    progress->SetMaxValue(static_cast<int>(Ids.size()));
    std::vector<std::string> refused;
    for (auto it = Ids.rbegin(); it != Ids.rend(); ++it) {
        // Advanced before the deletion, so refused rows count as processed too.
        progress->SetPosition(progress->Position() + 1);
        std::string line = Delete(*it);
        if (!line.empty()) refused.push_back(std::move(line));
    }
    return refused;
}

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
    // A table name cannot be bound as a parameter, so Table enters the statement as text and must
    // be a plain table name; the group and the condition's values are bound.
    return Shop.ExecSQL("UPDATE " + std::string(Table) + " SET IdSettingGroup = :IdSettingGroup WHERE " + where.Text,
                        params);
}

bool ListFitsColumn(TShop& Shop, std::string_view Table, const std::string& Column, const std::string& Text,
                    std::string& Warning) {
    int length = 0;
    if (!Shop.GetFieldLength(UpperCaseRus(Table), UpperCaseRus(Column), length) || length <= 0) return true;
    // Compared in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8 and would
    // otherwise count double.
    const int textLength = int(Utf8Length(Text));
    if (textLength <= length) return true;
    Warning = "Длина поля <" + std::string(Table) + "." + Column + "> " + std::to_string(length) +
              ". \nДлина списка " + std::to_string(textLength) + ". Список не сохранен: он не помещается в поле";
    return false;
}
