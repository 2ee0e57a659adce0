#include "warehouse/DocBack.h"

#include "core/data/StrProc.h"
#include "references/csCurrency.h"

#include <algorithm>
#include <charconv>

namespace db = qx::db;

namespace {

bool docBackPlainName(const std::string& Name) {
    return !Name.empty() && Name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos &&
           !(Name[0] >= '0' && Name[0] <= '9');
}

// The correspondence condition of the mode and direction; empty when none fits.
std::string correspondence(const TDocBackMode& M, const TDocBackContext& C, bool PlusZero, TSqlParamValues& P) {
    const std::string z = PlusZero ? "+0" : "";
    int side = 0;  // 1 or 2: the side that must hold the object and record
    int object = 0, record = 0;
    if (M.ReturnMode) {
        if (C.Direction == '-') side = 2;
        else if (C.Direction == '+') side = 1;
        object = C.IdTypeOper;
        record = C.IdCounterparty;
    } else {
        const bool second = (M.DoBack && C.Direction == '-') || (!M.DoBack && C.Direction == '+');
        const bool first = (M.DoBack && C.Direction == '+') || (!M.DoBack && C.Direction == '-');
        side = second ? 2 : first ? 1 : 0;
        object = C.IdTypeSection;
        record = C.IdAnalit;
    }
    if (side == 0) return {};
    P.push_back({"CorrType", db::Value(object)});
    P.push_back({"CorrSpr", db::Value(record)});
    const std::string s = std::to_string(side);
    return "main.IdType" + s + z + " = :CorrType AND main.IdSpr" + s + " = :CorrSpr";
}

} // namespace

TDocBackQuery DocBackInitQuery(const TDocBackMode& Mode, const TDocBackContext& Context, const TColumnExists& Exists) {
    TDocBackQuery q;
    const std::string suffix = UpperCaseRus(Trim(Mode.Suffix.empty() ? std::string("Back") : Mode.Suffix));
    if (!docBackPlainName(suffix) || !Exists("DOC", "KOL" + suffix) || !Exists("DOC", "IDDOC" + suffix) ||
        !Exists("DOC", "IDROW" + suffix) || !Exists("MAIN", "SUMMA" + suffix)) {
        q.Error = "В базе данных нет колонок связи с суффиксом <" + suffix + ">";
        return q;
    }
    const std::string corr = correspondence(Mode, Context, true, q.Params);
    if (corr.empty()) {
        q.Error = "Корреспондеция не понятна ....";
        return q;
    }
    q.Sql = "SELECT main.*, (SELECT CurrencyList.Code FROM CurrencyList WHERE CurrencyList.Id = main.IdCurrency) AS "
            "CurrencyList_Code\n  FROM main\n  WHERE " +
            corr + "\n    AND main.status+0 > 0 AND main.typs+0 = 0 AND main.IsInvoice+0 = 0";
    if (Context.IdDoc != 0) {
        q.Sql += "\n    AND main.Id = :IdDocAsked";
        q.Params.push_back({"IdDocAsked", db::Value(Context.IdDoc)});
    }
    auto since = [&](double Days) {
        q.Sql += "\n    AND Main.DateDoc >= :DateBegin";
        q.Params.push_back({"DateBegin", db::Value::date(Context.DocDate.datePart() - Days, DatePart::Date)});
        q.CaptionNote += ". Документы за последние " + std::to_string(int(Days)) + " дней";
    };
    const std::string field = UpperCaseRus(Trim(Mode.FieldName));
    switch (Mode.LimitKind) {
    case 1:
        if (Mode.Days > 0) since(Mode.Days);
        else if (Mode.Days < 0) {
            q.Sql += "\n    AND Main.DateDoc = :DateBegin";
            q.Params.push_back({"DateBegin", db::Value::date(Context.DocDate.datePart(), DatePart::Date)});
            q.CaptionNote += ". Документы за текущий день";
        }
        break;
    case 2:
        if (docBackPlainName(field) && Exists("COMMONSPR", field) && Context.CounterpartyHasField) {
            if (Context.CounterpartyValue > 0) since(Context.CounterpartyValue);
        } else {
            q.Error = "Не указано или не найдено в справочнике поставщиков/ покупателей (COMMONSPR) поле <" +
                      Mode.FieldName + "> (ограничение по сроку формирования документов)";
            q.Sql += "\n  AND Main.Id = 0000";
        }
        break;
    case 3:
        if (docBackPlainName(field) && Exists("LABEL", field)) {
            const std::string f = "Label." + field;
            q.Sql += "\n    AND (SELECT COUNT(*) FROM Doc LEFT OUTER JOIN Label ON Label.Id = Doc.IdLabel WHERE "
                     "Doc.IdDoc = Main.Id AND (" + f + " is null or " + f + " <= 0 or :DocDate - Main.DateDoc <= " + f +
                     ")) > 0";
            q.Params.push_back({"DocDate", db::Value::date(Context.DocDate.datePart(), DatePart::Date)});
            q.CaptionNote += ". Допустимая дата документов вычисляется из карточки товара.";
            q.PerItem = true;
        } else {
            q.Error = "Не указано или не найдено в справочнике товаров (LABEL) поле <" + Mode.FieldName +
                      "> (ограничение по сроку возврата)";
            q.Sql += "\n  AND Main.Id = 0000";
        }
        break;
    default: break;
    }
    if (Mode.KolLimit) {
        const std::string idDoc = "IDDOC" + suffix;
        q.Sql += "\n and ((select Count(*) from Doc d2 where d2." + idDoc +
                 " = Main.Id) = 0 or (select Sum(d1.Kol) from Doc d1 where d1.IdDoc = Main.Id) > (select Sum(d2.Kol) "
                 "from Doc d2 where d2." + idDoc + " = Main.Id))";
    }
    q.Sql += "\n  ORDER BY main.datedoc";
    return q;
}

TDocBackQuery DocListForBackQuery(const TDocBackMode& Mode, const TDocBackContext& Context, const TColumnExists& Exists,
                                  double LabelFieldValue, bool LabelHasField, const std::vector<std::string>& UserFields,
                                  const std::vector<std::string>& UserTables) {
    TDocBackQuery q;
    const std::string suffix = UpperCaseRus(Trim(Mode.Suffix.empty() ? std::string("Back") : Mode.Suffix));
    if (!docBackPlainName(suffix) || !Exists("DOC", "KOL" + suffix)) {
        q.Error = "В базе данных нет колонок связи с суффиксом <" + suffix + ">";
        return q;
    }
    const std::string kolS = "KOL" + suffix;
    std::vector<std::string> tables;
    for (const std::string& t : UserTables) {
        const std::string table = UpperCaseRus(Trim(t));
        if (docBackPlainName(table) && Exists(table, "ID")) tables.push_back(table);
    }
    std::string userSelect;
    for (const std::string& f : UserFields) {
        const std::string name = UpperCaseRus(Trim(f));
        const size_t dot = name.find('.');
        if (dot == std::string::npos) continue;
        const std::string table = name.substr(0, dot), column = name.substr(dot + 1);
        if (std::find(tables.begin(), tables.end(), table) == tables.end() || !docBackPlainName(column) ||
            !Exists(table, column))
            continue;
        userSelect += ", " + name + " AS " + table + "_" + column;
    }
    q.Sql = "SELECT Main.*, Doc.Kol AS Doc_Kol, Doc." + kolS + " AS Doc_Kol" + suffix +
            ", Doc.Cena AS Doc_Cena, Doc.CenaV AS Doc_CenaV, Doc.Cena_Nac AS Doc_Cena_Nac, Doc.Id AS Doc_Id" + userSelect +
            "\nFROM Doc left outer join Main on Main.Id = Doc.IdDoc";
    for (const std::string& t : tables) q.Sql += "\nLEFT OUTER JOIN " + t + " ON " + t + ".Id = Main.Id";
    q.Sql += "\nWHERE Doc.IdLabel = :IdLabel AND Doc.IdDoc = Main.Id AND ";
    // Outside the return mode only rows with something left.
    if (suffix != "BACK") q.Sql += "Doc.Kol - COALESCE(Doc." + kolS + ", 0) >= 0.001 AND ";
    const std::string corr = correspondence(Mode, Context, false, q.Params);
    if (corr.empty()) {
        q.Error = "Корреспондеция не понятна ....";
        return q;
    }
    q.Sql += corr + "\nAND main.status+0 > 0 AND main.typs+0 = 0 AND main.IsInvoice+0 = 0";
    auto since = [&](double Days, const char* Words) {
        q.Sql += "\n    AND Main.DateDoc >= :DateBegin";
        q.Params.push_back({"DateBegin", db::Value::date(Context.DocDate.datePart() - Days, DatePart::Date)});
        q.CaptionNote += std::string(Words) + std::to_string(int(Days)) + " дней";
    };
    const std::string field = UpperCaseRus(Trim(Mode.FieldName));
    switch (Mode.LimitKind) {
    case 1:
        if (Mode.Days > 0) since(Mode.Days, ". Документы за последние ");
        else if (Mode.Days < 0) {
            q.Sql += "\n     AND Main.DateDoc = :DateBegin";
            q.Params.push_back({"DateBegin", db::Value::date(Context.DocDate.datePart(), DatePart::Date)});
            q.CaptionNote += ". Документы за текущий день";
        }
        break;
    case 2:
        if (docBackPlainName(field) && Exists("COMMONSPR", field) && Context.CounterpartyHasField) {
            if (Context.CounterpartyValue > 0) since(Context.CounterpartyValue, ". Документы за посление ");
        } else {
            q.Error = "Не указано иди не найдено в справочнике поставщиков/ покупателей (COMMONSPR) поле <" +
                      Mode.FieldName + "> (ограничение по сроку возврата)";
            q.Sql += "\n  AND Main.Id = 0000";
        }
        break;
    case 3:
        if (docBackPlainName(field) && Exists("LABEL", field) && LabelHasField) {
            if (LabelFieldValue > 0) since(LabelFieldValue, ". Документы за посление ");
        } else {
            q.Error = "Не указано иди не найдено в справочнике товаров (LABEL) поле <" + Mode.FieldName +
                      "> (ограничение по сроку возврата)";
            q.Sql += "\n  AND Main.Id = 0000";
        }
        break;
    default: break;
    }
    q.Sql += "\nORDER BY Main.DateDoc ";
    return q;
}

int DocBackFindDocByCode(const std::string& Text) {
    std::string t = Trim(Text);
    if (t.size() == 13) t = t.substr(0, 12);
    else if (t.size() == 12) t = t.substr(0, 11);
    else if (t.size() == 11) t = t.substr(0, 10);
    if (t.empty()) return -1;
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v > 2147483647LL || v < -2147483647LL) return -1;
    return int(v);
}

TDocBackPrice DocBackNewRowPrice(const std::string& DatabaseName, int IdCurrencySource, int IdCurrencyDoc,
                                 TDateTime DocDate, double Cena, double CenaV) {
    TDocBackPrice p{Cena, CenaV};
    if (IdCurrencySource <= 0 || IdCurrencyDoc <= 0) return p;
    TcsCurrency currency(DatabaseName);
    const double docRate = currency.GetRate(IdCurrencyDoc, DocDate);
    if (IdCurrencySource != IdCurrencyDoc) {
        const double base = currency.ToBaseSum(IdCurrencySource, CenaV, currency.GetRate(IdCurrencySource, DocDate));
        p.CenaV = currency.ToCurrencySum(IdCurrencyDoc, base, docRate);
    }
    p.Cena = currency.ToBaseSum(IdCurrencyDoc, p.CenaV, docRate);
    return p;
}
