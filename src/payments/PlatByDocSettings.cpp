/*
 * Describes the payment link settings as a table, registers it with the shop's common settings,
 * and turns the texts read into column names fit for SQL. The table's plain rows are read first;
 * the step after the read then fills the two deletion restrictions and checks the field lists
 * against the columns of MAIN, so it relies on values already in the structure. The sort orders
 * stay as raw text there and go through a separate check, which refuses a whole list where the
 * field lists merely drop a name.
 */
#include "payments/PlatByDocSettings.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"
#include "trade/core/ShopSettingsPart.h"

#include <set>

namespace {

using PK = TShopSettingKind;
using PW = TShopSettingWhen;
using PS = TPlatByDocSettings;

// The order of the choices matches the numbers 0, 1 and 2 of the KindRestrict fields, so a new
// choice belongs at the end.
constexpr std::string_view kRestrictChoices = "Не запрещаем;Если закрыт платеж;Если закрыты оба документа";

// Splits at any of Separators, blanks around the pieces trimmed, empty
// pieces passed over.
std::vector<std::string> splitPlatList(const std::string& Text, std::string_view Separators) {
    std::vector<std::string> parts;
    std::string piece;
    // Closes the current piece: " a ,, b " split at "," gives "a" and "b", the blank piece between
    // the commas being lost.
    auto flush = [&] {
        std::string t = Trim(piece);
        if (!t.empty()) parts.push_back(std::move(t));
        piece.clear();
    };
    for (char c : Text) {
        if (Separators.find(c) != std::string_view::npos) flush();
        else piece += c;
    }
    // The last piece has no separator after it and would be lost without this call.
    flush();
    return parts;
}

// The deletion's restrictions default to what was read for adding links.
void readPlatDeleteRestrictions(TShop& Shop, PS& Values) {
    // Only the rows marked Separately are read here, because their default is not the table's "0"
    // but a value known only once the other rows are in.
    for (const TShopSettingDefOf<PS>& d : PlatByDocSettingTable()) {
        if (d.When != PW::Separately) continue;
        // The key's last digit picks the side: with KindRestrictReplat1 at 2,
        // KindRestrictDeleteplat1 defaults to "2". A key with any other ending takes the second
        // value.
        const std::string fallback =
            std::to_string(d.Key.ends_with("1") ? Values.KindRestrictReplat1 : Values.KindRestrictReplat2);
        PutShopSetting<PS>(Values, d.Held, ReadShopSetting(Shop, ShopSettingSpec(d), {}, {}, &fallback));
    }
}

void afterPlatByDocRead(TShop& Shop, PS& Values) {
    readPlatDeleteRestrictions(Shop, Values);
    CheckPlatByDocFields(Shop, Values);
}

} // namespace

// Built at the first call and shared afterwards, so callers may keep the reference. A row ties a
// key to its field by member pointer; a new field needs its row here to be read with the rest.
const std::vector<TShopSettingDefOf<TPlatByDocSettings>>& PlatByDocSettingTable() {
    static const std::vector<TShopSettingDefOf<TPlatByDocSettings>> table = {
        {"ПЛАТЕЖИ", "isUseScheduleOfPayments", PK::Bool, "0", "Использовать график платежей для разноски", {},
         &PS::isUseScheduleOfPayments},
        {"ПЛАТЕЖИ", "AutoPlatByDocOrder1", PK::String, "",
         "Список полей для сортировки документов при авто-разноске платежей поставщикам", {}, &PS::AutoPlatByDocOrder1},
        {"ПЛАТЕЖИ", "AutoPlatByDocOrder2", PK::String, "",
         "Список полей для сортировки документов при авто-разноске платежей покупателей", {}, &PS::AutoPlatByDocOrder2},
        {"ПЛАТЕЖИ", "IsCustomerPlatWithSumma2", PK::Bool, "1",
         "Разноска платежей на документы покупателя с учетом поля MAIN.SUMMA2", {}, &PS::IsCustomerPlatWithSumma2},
        {"ПЛАТЕЖИ", "IsUseMainAddInfoTable", PK::Bool, "0", "Показывать реквизиты из таблицы Main_AddInfo", {},
         &PS::IsUseMainAddInfoTable},
        {"ПЛАТЕЖИ", "IsSupplierPlatWithSumma2", PK::Bool, "1", "Разноска платежей поставщика с учетом поля MAIN.SUMMA2",
         {}, &PS::IsSupplierPlatWithSumma2},
        {"ПЛАТЕЖИ", "FieldListForPlatLimit1", PK::String, "",
         "Перечень полей для ограничения списка документов по платежам поставщикам", {}, &PS::FieldListForPlatLimit1},
        {"ПЛАТЕЖИ", "FieldListForPlatLimit2", PK::String, "",
         "Перечень полей для ограничения списка документов по платежам покупателей", {}, &PS::FieldListForPlatLimit2},
        {"ПЛАТЕЖИ", "FieldListForPlatByDoc1", PK::String, "",
         "Перечень текстовых полей для показа при разноске платежей поставщикам", {}, &PS::FieldListForPlatByDoc1},
        {"ПЛАТЕЖИ", "FieldListForPlatByDoc2", PK::String, "",
         "Перечень текстовых полей для показа при разноске платежей покупателя", {}, &PS::FieldListForPlatByDoc2},
        {"ПЛАТЕЖИ", "FieldListForPlatByDoc3", PK::String, "",
         "Перечень текстовых полей для показа при разноске платежей контрагента-3", {}, &PS::FieldListForPlatByDoc3},
        {"ПЛАТЕЖИ", "KindRestrictReplat1", PK::Choice, "0", "Запрет разноски платежей поставщикам", kRestrictChoices,
         &PS::KindRestrictReplat1},
        {"ПЛАТЕЖИ", "KindRestrictReplat2", PK::Choice, "0", "Запрет разноски платежей покупателей", kRestrictChoices,
         &PS::KindRestrictReplat2},
        {"ПЛАТЕЖИ", "KindRestrictDeleteplat1", PK::Choice, "0", "Запрет удаления разноски платежей поставщикам",
         kRestrictChoices, &PS::KindRestrictDeleteplat1, {}, PW::Separately},
        {"ПЛАТЕЖИ", "KindRestrictDeleteplat2", PK::Choice, "0", "Запрет удаления разноски платежей покупателей",
         kRestrictChoices, &PS::KindRestrictDeleteplat2, {}, PW::Separately},
        {"ПЛАТЕЖИ", "PlatWithTypeOper1", PK::Bool, "1", "Разноска платежей поставщика с учетом объекта учета", {},
         &PS::PlatWithTypeOper1},
        {"ПЛАТЕЖИ", "PlatWithTypeOper2", PK::Bool, "1", "Разноска платежей покупателя с учетом объекта учета", {},
         &PS::PlatWithTypeOper2},
        {"ПЛАТЕЖИ", "IsAllowInputAnySumma", PK::Bool, "0", "Разрешено вносить большу сумму при оплате документа", {},
         &PS::IsAllowInputAnySumma},
    };
    return table;
}

void RegisterPlatByDocSettings() {
    RegisterShopSettings<TPlatByDocSettings>("payment links", "ПЛАТЕЖИ", PlatByDocSettingTable, afterPlatByDocRead);
}

// Limit lists carry no captions, so ";" can separate names too; in a display list it stays part of
// the caption.
std::vector<std::string> SplitPlatLimitList(const std::string& Text) { return splitPlatList(Text, ",;"); }

std::vector<TPlatByDocSettings::Field> SplitPlatDisplayList(const std::string& Text) {
    std::vector<TPlatByDocSettings::Field> fields;
    for (const std::string& entry : splitPlatList(Text, ",")) {
        // The first "=" divides the entry, so "NDoc=No=1" gives the caption "No=1". A caption may
        // be empty, but cannot hold a comma, which has already split the list.
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(entry.substr(0, eq));
        if (name.empty()) continue;
        fields.push_back({std::move(name), Trim(entry.substr(eq + 1))});
    }
    return fields;
}

void CheckPlatByDocFields(TShop& Shop, TPlatByDocSettings& Values) {
    TqxSqlConnection& conn = Shop.Connection();
    // Read once for all five lists, so each name costs a lookup in the set and not a query.
    std::set<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(conn, "MAIN")) columns.insert(f.Name);
    const int dialect = conn.Attachment().dialect();
    // The checked name, or empty (logged) when Main has no such column.
    auto checked = [&](const std::string& Name, std::string_view Key) -> std::string {
        // The name is raised to upper case before the lookup, so "SrokOpl" finds SROKOPL. What
        // comes back is quoted for this connection's dialect and must not be quoted or looked up
        // again.
        const std::string upper = qx::os::upperLatin(Name);
        if (qx::db::isPlainIdentifier(upper) && columns.contains(upper)) return qx::db::sqlIdentifier(upper, dialect);
        WriteErrorLog("ПЛАТЕЖИ/" + std::string(Key) + ": поле " + Name +
                      " не найдено в таблице Main и пропущено");
        return {};
    };
    auto limits = [&](const std::string& Text, std::string_view Key) {
        std::vector<std::string> names;
        for (const std::string& n : SplitPlatLimitList(Text))
            if (std::string c = checked(n, Key); !c.empty()) names.push_back(std::move(c));
        return names;
    };
    auto display = [&](const std::string& Text, std::string_view Key) {
        std::vector<TPlatByDocSettings::Field> fields;
        for (TPlatByDocSettings::Field& f : SplitPlatDisplayList(Text))
            if (std::string c = checked(f.Name, Key); !c.empty()) fields.push_back({std::move(c), std::move(f.Caption)});
        return fields;
    };
    // Each list is replaced whole, so a repeated check adds no duplicates; the texts themselves
    // stay as they were read.
    Values.PlatLimitFields1 = limits(Values.FieldListForPlatLimit1, "FieldListForPlatLimit1");
    Values.PlatLimitFields2 = limits(Values.FieldListForPlatLimit2, "FieldListForPlatLimit2");
    Values.PlatByDocFields1 = display(Values.FieldListForPlatByDoc1, "FieldListForPlatByDoc1");
    Values.PlatByDocFields2 = display(Values.FieldListForPlatByDoc2, "FieldListForPlatByDoc2");
    Values.PlatByDocFields3 = display(Values.FieldListForPlatByDoc3, "FieldListForPlatByDoc3");
}

// All or nothing: "SrokOpl DESC, Main.NDoc" gives Main.SROKOPL DESC, Main.NDOC, each column quoted
// as the dialect asks, while one bad item leaves Sql empty and returns a message with that item.
std::string CheckPlatOrderList(TShop& Shop, const std::string& Text, std::string& Sql) {
    Sql.clear();
    // A blank text is accepted with Sql empty, so the caller must leave out ORDER BY in that case;
    // a text of commas alone ends the same way.
    if (Trim(Text).empty()) return {};
    TqxSqlConnection& conn = Shop.Connection();
    std::set<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(conn, "MAIN")) columns.insert(f.Name);
    const int dialect = conn.Attachment().dialect();
    std::string sql;
    for (const std::string& item : splitPlatList(Text, ",")) {
        // The words of the item: the column and at most a direction.
        std::vector<std::string> words;
        std::string word;
        // The added blank closes the last word, which otherwise would never reach the list.
        for (char c : item + " ") {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(qx::os::upperLatin(word));
                word.clear();
            } else {
                word += c;
            }
        }
        std::string column = words.empty() ? std::string() : words[0];
        // The words are already in upper case, so "main.NDoc" loses its prefix too; it is put back
        // in front of the quoted column below.
        if (column.starts_with("MAIN.")) column = column.substr(5);
        const bool direction = words.size() == 2 && (words[1] == "ASC" || words[1] == "DESC");
        // A second word must be a direction and a third is refused, so nothing from the text
        // reaches the SQL except a known column and ASC or DESC.
        if (words.empty() || words.size() > 2 || (words.size() == 2 && !direction) ||
            !qx::db::isPlainIdentifier(column) || !columns.contains(column)) {
            Sql.clear();
            return "Неверный порядок сортировки документов: " + item;
        }
        sql += (sql.empty() ? "" : ", ") + std::string("Main.") + qx::db::sqlIdentifier(column, dialect) +
               (words.size() == 2 ? " " + words[1] : "");
    }
    // Sql is set only after the last item has passed, so a partial order never gets out.
    Sql = sql;
    return {};
}
