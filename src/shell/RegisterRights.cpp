#include "shell/RegisterRights.h"

#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"

namespace {

int intOf(const TSelectedRows& R, size_t Row, std::string_view Column) {
    return static_cast<int>(R.Field(Row, Column).asInt64());
}

std::string textOf(const TSelectedRows& R, size_t Row, std::string_view Column) {
    return TrimRight(R.Field(Row, Column).asString());
}

constexpr const char* kTypeOperRemedy =
    "откройте \"Настройка\" > \"Объекты учета\", выберите его, \"Изменить\" и \"Сохранить\": программа предложит "
    "создать группу прав (Enter = Да), затем дайте права в \"Настройка\" > \"Права пользователей\"";
constexpr const char* kMovesRemedy =
    "откройте \"Настройка\" > \"Виды движения\", выберите его, \"Изменить\" и \"Сохранить\": программа предложит "
    "создать группу прав (Enter = Да), затем дайте права в \"Настройка\" > \"Права пользователей\"";
constexpr const char* kAdditionRemedy =
    "откройте настройку дополнительных реестров документов, выберите его, \"Изменить\" и \"Сохранить\": программа "
    "предложит создать группу прав (Enter = Да)";

} // namespace

std::vector<TRegisterWithoutRights> RegistersWithoutRights(const std::string& DataBaseName) {
    std::vector<TRegisterWithoutRights> out;
    const TSelectedRows ops = SelectRows(DataBaseName,
                                         "SELECT Name, Make2Reestr, NameReestr1, NameReestr2, IdRights, IdRights1, "
                                         "IdRights2 FROM Type_Oper WHERE ShowInReestr = 1 AND (Status >= 0 OR Status "
                                         "IS NULL) ORDER BY Nomer, Code");
    for (size_t i = 0; i < ops.Rows.size(); ++i) {
        if (intOf(ops, i, "Make2Reestr") == 1) {
            // Each of the two registers has a group of its own.
            for (const auto& [name, rights] : {std::pair{"NameReestr1", "IdRights1"}, std::pair{"NameReestr2", "IdRights2"}}) {
                const std::string caption = textOf(ops, i, name);
                if (!Trim(caption).empty() && intOf(ops, i, rights) <= 0)
                    out.push_back({"Документы", caption + " (" + textOf(ops, i, "Name") + ")", kTypeOperRemedy});
            }
        } else if (intOf(ops, i, "IdRights") <= 0) {
            out.push_back({"Документы", textOf(ops, i, "Name"), kTypeOperRemedy});
        }
    }
    const TSelectedRows moves = SelectRows(DataBaseName,
                                           "SELECT Name FROM Moves WHERE Status >= 0 AND (IdRights IS NULL OR "
                                           "IdRights <= 0) ORDER BY Nomer");
    for (size_t i = 0; i < moves.Rows.size(); ++i) {
        const std::string name = textOf(moves, i, "Name");
        // A dash is a separator of the menu, not a kind of movement.
        if (name.empty() || name[0] == '-') continue;
        out.push_back({"Товары", name, kMovesRemedy});
    }
    const TSelectedRows extra = SelectRows(DataBaseName,
                                           "SELECT * FROM AdditionReestrDoc WHERE IdRights IS NULL OR IdRights <= 0 "
                                           "ORDER BY Name");
    // Switching a register off comes with the costing module's column.
    const bool hasStatus = extra.IndexOf("Status") >= 0;
    for (size_t i = 0; i < extra.Rows.size(); ++i) {
        if (hasStatus && intOf(extra, i, "Status") < 0) continue;
        const std::string name = textOf(extra, i, "Name");
        if (name.empty() || name[0] == '-') continue;
        out.push_back({"Дополнительные реестры", name, kAdditionRemedy});
    }
    return out;
}

std::string RegisterWithoutRightsText(const TRegisterWithoutRights& R) {
    return R.Menu + ": <" + R.Name + "> — нет группы прав, поэтому его нет в меню; " + R.Remedy;
}
