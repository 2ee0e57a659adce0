// The local rows table of a document being edited, and the goods, template
// and model helpers of the document service (TShopDoc).

#include "documents/DocumentsSchema.h"
#include "documents/DocumentSettings.h"
#include "documents/ShopDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csViewQuery.h"
#include "costing/ModelCalc.h"
#include "costing/ShopCalcSum0.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Value.h"
#include "platform/os/NameValue.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/csCalcFormula.h"
#include "users/User.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {


// Continues the search behind the inserted text, so a replacement that contains the searched text
// is not replaced again and the loop ends.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty search text is found at every position and takes nothing out, so without this
    // return the loop would insert text without end.
    if (from.empty()) return s;
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// Replaces the placeholder wherever it stands, case ignored (the text is
// upper case already, so is the placeholder).
std::string replacePlaceholder(std::string text, const std::string& placeholder, const std::string& value) {
    return replaceAll(std::move(text), placeholder, value);
}

// A value that goes into a file name cannot leave its folder or name
// another file: separators, ".." and the characters file names may not hold
// become "_".
std::string fileNameSafe(std::string value) {
    for (char& c : value) {
        // Where char is signed, a byte of a Cyrillic letter is negative and would pass the test
        // for control characters below 32. The cast keeps such letters in the file name.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            c = '_';
    }
    std::string out;
    // Passes are repeated until one changes nothing. "a...b" becomes "a_.b" in the first pass, and
    // the second finds no pair of points and ends the loop. A single point, as before an
    // extension, stays.
    while (true) {
        out = replaceAll(value, "..", "_");
        if (out == value) break;
        value = out;
    }
    return out;
}

// Prints five decimals and strips from the right: 1.5 is printed as "1.50000" and comes back as
// "1.5".
std::string formatNumber(double v) {
    // "0.#####": up to five decimals, no trailing zeros.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the stripping of zeros above, so the zeros of the whole part survive: 10
    // goes from "10.00000" to "10." and then to "10".
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.000001 is printed as "-0.00000" and stripped to "-0". It is told
    // as a plain zero.
    if (s == "-0") s = "0";
    return s;
}

// Compares whole trimmed items as text: 1 is not found in "11,12", 7 is found in "5, 7", and an
// item written "07" does not match 7.
bool inCommaList(std::string_view List, int Id) {
    std::string item;
    // The loop runs one step past the end, so the last item is compared although no comma follows
    // it. A list may also end in a comma, as the one GetDocLabelsRest builds does: the empty item
    // is passed over.
    for (size_t i = 0; i <= List.size(); ++i) {
        if (i == List.size() || List[i] == ',') {
            const std::string t = Trim(item);
            if (!t.empty() && t == std::to_string(Id)) return true;
            item.clear();
        } else {
            item += List[i];
        }
    }
    return false;
}

} // namespace

// Puts the statement together in three parts: the two key columns, the caller's extra columns
// given as "name=type" lines, and the fixed columns. Link columns and the price group column
// follow when the movement or the shop asks for them. CreateLocalRowsTable runs the text. A link
// suffix that fails its check throws before any table exists.
std::string TShopDoc::LocalRowsTableSql(std::string_view TableName, std::string_view KeyColumn,
                                        const std::vector<std::string>* ExtraColumns, const Moves& DocMove) {
    std::string sql = "CREATE TABLE " + std::string(TableName) + " (";
    // Both branches make the same two columns and differ in which one stands first. The comparison
    // is made in upper case, so "IdRow" and "IDROW" mean the same.
    sql += UpperCaseRus(KeyColumn) == "IDROW" ? "IdRow Integer, IdLabel Integer, " : "IdLabel Integer, IdRow Integer,  ";
    if (ExtraColumns)
        for (const std::string& line : *ExtraColumns) {
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            if (!nv.hasEquals) continue;
            // An extra column writes its type with a point for the comma, so "Numeric(19.3)"
            // becomes "Numeric(19,3)", and hyphens are dropped. A point in the name becomes "_":
            // "Ext.Weight" makes the column Ext_Weight, the same change FillRowLabelFields applies
            // when it looks for the column to fill.
            std::string type = replaceAll(std::string(nv.value), ".", ",");
            std::erase(type, '-');
            sql += replaceAll(std::string(nv.name), ".", "_") + " " + type + ", ";
        }
    // The goods name is copied into this table, so its width follows Label.FullName. When the
    // length cannot be read or is not positive, 200 is used.
    int nameLength = 0;
    if (!shop_.GetFieldLength("Label", "FullName", nameLength) || nameLength <= 0) nameLength = 200;
    sql += "IdCategory Integer, IdLabelByBatch Integer, ";
    sql += "name Char(" + std::to_string(nameLength) + "), Code Char(15), kol Numeric(19,3), cena Numeric(19,6), "
           "proc_nac Numeric(7,2), ";
    sql += "cena_nac Numeric(19,4), summa Numeric(19,5), summa_nac Numeric(19,2), Summa_All Numeric(19,5),BarCode "
           "Char(20), ";
    sql += "CenaPrice Numeric(19,4), CenaForBonus Numeric(19,6), Skidka Numeric(7, 2), nPrice Numeric(7), Ins "
           "Char(1), SummaSeb  Numeric(19,2), ";
    sql += "CenaP Numeric(19,2), Nakidka Numeric(7, 2), NDS Numeric(7, 2), CenaSeb  Numeric(19,6), ";
    sql += "CenaOutNds Numeric(19, 2), SummaOutNds Numeric(19, 2), SummaNds Numeric(19, 2),";
    sql += "InputKol Numeric(19,3), InputKolNetto Numeric(19,3), InputKolLarge Numeric(19,3),";
    sql += "KoefNetto Numeric(19,2), KoefLarge Numeric(19,2), IdRowBack Integer, IdDocBack Integer, ";
    sql += "IdRowBackBatch Integer, NOtdel Integer, ";
    sql += "KolBack Numeric(19,3), MakeLabelSeb Numeric(1), CenaV Numeric(19,7), SummaV Numeric(19,7), ";
    sql += "IsNP Integer, NP Numeric(5,2), SummaNP Numeric(19,2), SummaOutNP Numeric(19,2), ";
    sql += "cena_r Numeric(19,6), Ed Char(4), Id Integer, KolNoActual Numeric(19,3), nRow Integer,";
    sql += "KolByInvoice Numeric(19,3), KolInvoiceOut Numeric(19,3), KolForShip Numeric(19,3), IdDocInvoice Integer, "
           "IsEdit Integer,";
    sql += "IdRowInvoice Integer, SummaByInvoice Numeric(19,2), kart_Koltek Numeric(19, 3), Prim Char(" +
           std::string(DocumentSettingsOf(shop_).UseDocRowPrim ? "200" : "1") + ")";
    // The fixed list above already has IdDocBack, IdRowBack, IdRowBackBatch and KolBack, so the
    // suffix BACK adds nothing here: a column named twice would make the statement fail. Another
    // suffix, say ORD, adds IdDocORD, IdRowORD, IdRowORDBatch and KolORD.
    const std::string suffix = UpperCaseRus(Trim(DocMove.DoFieldNameSuffiks));
    if (DocMove.DoUse && !suffix.empty() && suffix != "BACK") {
        // The suffix becomes part of column names in the SQL text, where a parameter cannot stand,
        // so it is checked before it is joined in.
        if (!IsValidLinkSuffix(suffix)) throw std::invalid_argument("Недопустимый суффикс полей связи: <" + suffix + ">");
        sql += ",IdDoc" + suffix + " Integer ";
        sql += ",IdRow" + suffix + " Integer ";
        sql += ",IdRow" + suffix + "Batch Integer ";
        sql += ",Kol" + suffix + " Numeric(19,3) ";
    }
    if (shop_.UsePriceGroups) sql += ", IDPRICEGROUP Integer ";
    sql += ")";
    return sql;
}

// On success TableName holds the name of the new empty table in the shop's temporary folder, and
// the caller passes it on to later row queries. On failure the user has been shown a message and
// the result is false; TableName may then already hold a name without a table behind it.
bool TShopDoc::CreateLocalRowsTable(std::string_view Prefix, std::string& TableName, std::string_view KeyColumn,
                                    const std::vector<std::string>* ExtraColumns, const Moves& DocMove) {
    const std::string dir = shop_.TempDir;
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        ShowError("Ошибка при обращении к каталогу временных файлов <" + dir + ">");
        return false;
    }
    const int idUser = shop_.User ? shop_.User->UserId : 0;
    const std::string stamp = std::string(Prefix) + NowFileStamp();
    // The name is made of prefix, time stamp and user id, with 0 when no user is set. If it is
    // taken, a number goes before the user id: for user 5 the name ends in "_5" first, then in
    // "_2_5", "_3_5" and so on.
    TableName = stamp + "_" + std::to_string(idUser);
    std::string fileName = TableName + ".db";
    // Declared before the try block so that the handler can put the statement into its message. It
    // is still empty there when the failure came before the text was built.
    std::string sql;
    try {
        std::unique_ptr<qx::db::LocalDatabase> own;
        qx::db::LocalDatabase& local = LocalDatabaseOfFolder(dir, own);
        // Two documents begun within one second (quick input completes one
        // and begins the next at once) get two tables: the rows of the one
        // still open are never cleared for the other.
        for (int n = 2; local.tableExists(TableName) || std::filesystem::exists(local.tableFile(TableName), ec); ++n)
            TableName = stamp + "_" + std::to_string(n) + "_" + std::to_string(idUser);
        fileName = TableName + ".db";
        const std::filesystem::path file = local.tableFile(TableName);
        if (!ClearLocalTableFile(local, TableName)) {
            ShowError("Ошибка при удалении временных файлов: <" + dir + fileName + ">");
            return false;
        }
        sql = LocalRowsTableSql(TableName, KeyColumn, ExtraColumns, DocMove);
        local.execSql(sql);
        // A statement that ran without an exception is not proof enough: the table counts as
        // created when its file is on disk. Otherwise the exception below takes the same path
        // through log and message as an SQL error.
        if (std::filesystem::exists(file, ec)) return true;
        throw std::runtime_error("файл таблицы не создан");
    } catch (const std::exception& e) {
        const std::string text = "Ошибка при создании таблицы <" + fileName + ">. " + "\r" + "Текст ошибки: " + e.what() +
                                 "\r" + "Текст SQL запроса " + sql;
        shop_.WriteErrorLog("******************" + FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()));
        shop_.WriteErrorLog(text);
        ShowError(text);
        return false;
    }
}

// Stops at the first row that breaks a restriction and leaves the dataset standing on it, so the
// caller can show that row. When all rows pass, the dataset is back on its first row. An empty
// table passes.
bool TShopDoc::CheckZeroPrices(qx::db::DataSet& Rows, const Moves& DocMove) {
    // A restriction counts when the movement also uses that price. The first one is tested on the
    // row's Summa, the second on Cena_R.
    const bool restrict1 = DocMove.RestrictZeroCena1 && DocMove.UseCena1;
    const bool restrict2 = DocMove.RestrictZeroCena2 && DocMove.UseCena2;
    // Closing and opening again reads the rows anew before they are checked. It also means that
    // the caller's position in the dataset is lost.
    Rows.close();
    Rows.open();
    for (Rows.first(); !Rows.eof(); Rows.next()) {
        if (restrict1 && Rows["Summa"].asCurrency() == 0) return false;
        if (restrict2 && Rows["Cena_R"].asCurrency() == 0) return false;
    }
    Rows.first();
    return true;
}

// Counts the other rows of the local table that hold the same goods item. The row being edited is
// left out by its IdRow, so saving it again does not clash with itself. The answer is true at once
// when the movement does not ask for unique goods.
bool TShopDoc::IsLabelUniqueInDoc(const Moves& DocMove, std::string_view RowsTable, int IdLabel, int IdRow) {
    if (!DocMove.IsIdLabelUnique) return true;
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase& local = LocalDatabaseOfFolder(shop_.TempDir, own);
    // The table name is checked by the local database: a plain name only.
    local.tableFile(RowsTable);
    qx::db::Params params;
    params.set("IdLabel", IdLabel);
    params.set("IdRow", IdRow);
    return local
               .selectValue("SELECT COUNT(*) FROM " + std::string(RowsTable) +
                                " WHERE IdLabel = :IdLabel and IdRow <> :IdRow",
                            params)
               .asInt64() == 0;
}

// Replaces "[FIELD]" marks with the values of the current record. The template is turned to upper
// case first, so its fixed text comes out in upper case while inserted values keep theirs:
// "Doc_[Id]_[Name]" with 12 and "a/b" gives "DOC_12_a_b". An empty template or a closed dataset
// gives an empty text.
void TShopDoc::MakeTextByTemplate(const qx::db::DataSet& DataSet, std::string_view Template, std::string& Text) {
    Text.clear();
    if (Template.empty() || !DataSet.active()) return;
    Text = UpperCaseRus(Template);
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        const qx::db::Field& f = DataSet.field(i);
        std::string value;
        switch (f.type()) {
        case qx::db::FieldType::String:
        case qx::db::FieldType::Memo: value = f.asString(); break;
        case qx::db::FieldType::SmallInt:
        case qx::db::FieldType::Integer:
        case qx::db::FieldType::LargeInt:
        case qx::db::FieldType::Float:
        case qx::db::FieldType::Currency: value = formatNumber(f.asFloat()); break;
        case qx::db::FieldType::Date:
        case qx::db::FieldType::DateTime:
            // An empty date gives an empty text, so its mark disappears from the result instead of
            // showing some default date.
            value = f.isNull() ? std::string() : FormatDateTime("yyyymmdd", f.asDateTime());
            break;
        // The continue belongs to the loop over the fields: for a field of another type the mark
        // stays in the text as written.
        default: continue;
        }
        Text = replacePlaceholder(Text, "[" + UpperCaseRus(f.name()) + "]", fileNameSafe(value));
    }
    // The general marks come after the fields, so a field called DATE or TIME has already taken
    // its mark and wins over the clock. The time is read once, so that date and time belong to the
    // same moment.
    const TDateTime now = TDateTime::now();
    Text = replacePlaceholder(Text, "[DATE]", FormatDateTime("yyyymmdd", now));
    Text = replacePlaceholder(Text, "[TIME]", FormatDateTime("hhnnss", now));
    Text = replacePlaceholder(Text, "[IDUSER]", std::to_string(shop_.User ? shop_.User->UserId : 0));
    Text = replacePlaceholder(Text, "[IDOWNERBASE]", std::to_string(shop_.IdOwnerBase));
    Text = replacePlaceholder(Text, "[COMPUTERNAME]", fileNameSafe(shop_.ComputerName));
}

// Fills the model's main values anew from the document header under upper-case names. Everything
// put there earlier is cleared, so values added by others, such as the SUM_Z that WriteDocRow
// sets, have to come after this call.
void TShopDoc::SetModelCalcHeaderValues(TModelCalc* ModelCalc, const Moves& DocMove, const qx::db::DataSet& Header) {
    if (!ModelCalc) return;
    auto& v = ModelCalc->MainValues;
    v.clear();
    // A column the header lacks and a null both read as 0, so headers with different sets of
    // columns can be passed in.
    auto intOf = [&](const char* name) {
        const qx::db::Field* f = Header.findField(name);
        return f && !f->isNull() ? f->asInteger() : 0;
    };
    auto moneyOf = [&](const char* name) {
        const qx::db::Field* f = Header.findField(name);
        return f ? Currency::fromRaw(f->asCurrency()) : Currency();
    };
    v["ISNP"] = Variant(intOf("IsNP") == 1 ? 1 : 0);
    // The header keeps two sides, and the kind of movement tells which one is the section. With
    // IdSpr1 = 5 and IdSpr2 = 9, a "+" movement gives IDSECTION 5 and IDSPR 9, any other gives
    // IDSECTION 9 and IDSPR 5.
    if (DocMove.TypeMove == "+") {
        v["IDSECTION"] = Variant(intOf("IdSpr1"));
        v["IDSPR"] = Variant(intOf("IdSpr2"));
        v["IDTYPESECTION"] = Variant(intOf("IdType1"));
    } else {
        v["IDSECTION"] = Variant(intOf("IdSpr2"));
        v["IDSPR"] = Variant(intOf("IdSpr1"));
        v["IDTYPESECTION"] = Variant(intOf("IdType2"));
    }
    v["SUMMA"] = Variant(moneyOf("Summa"));
    v["SUMMA2"] = Variant(moneyOf("Summa2"));
    v["IDSHOP"] = Variant(intOf("IdShop"));
    // The header's own columns come last and replace a value of the same name set above. SUMMA,
    // for instance, then holds the column's value as a plain number.
    for (int i = 0; i < Header.fieldCount(); ++i) {
        // The guard stands around a single field: one that cannot be converted is left out and the
        // rest still reach the model.
        try {
            const qx::db::Field& f = Header.field(i);
            const std::string name = UpperCaseRus(f.name());
            switch (f.type()) {
            case qx::db::FieldType::String: v[name] = Variant(f.asString()); break;
            case qx::db::FieldType::Date:
            case qx::db::FieldType::DateTime:
                v[name] = Variant::date(f.asDateTime(), DatePart::Date);
                break;
            case qx::db::FieldType::SmallInt:
            case qx::db::FieldType::Integer:
            case qx::db::FieldType::LargeInt:
            case qx::db::FieldType::Float:
            case qx::db::FieldType::Currency: v[name] = Variant(f.asFloat()); break;
            default: v[name] = f.value(); break;
            }
        } catch (const std::exception&) {
        }
    }
}

// Adds up the movements before Date of the goods that stand in the listed documents. Quantities
// and sums are added to the two maps under the goods id as text, and the maps are not cleared
// first, so a caller may gather several calls in them. An empty ListIdSpr means no limit by
// object.
void TShopDoc::GetDocLabelsRest(std::string_view ListIdDoc, std::string_view ListIdSpr, TDateTime Date,
                                std::map<std::string, double>& Quantities, std::map<std::string, double>& Sums) {
    const bool bySpr = !Trim(ListIdSpr).empty();
    std::string objects;
    {
        // First step: the operation types that keep rows. With a list of objects these are the
        // types belonging to the kinds of the listed objects, otherwise all with Has_Row = 1 and a
        // status not below 0.
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        TSqlCondition spr;
        std::string sql = "select Type_oper.Id\n";
        if (bySpr) {
            spr = SQLWhereFromCommaString(ListIdSpr, "CommonSpr.Id", "Spr");
            sql += "from CommonSpr left outer join Type_oper on Type_oper.Type_Spr=CommonSpr.Id_Type\n"
                   "where " + spr.Text + " and Type_oper.Has_Row=1\n";
        } else {
            sql += "from Type_oper\nwhere Type_oper.Has_Row=1\n";
        }
        sql += "and Type_oper.Status>=0\ngroup by Type_oper.Id";
        q.SetSQL(sql);
        spr.ApplyTo(q);
        q.open();
        for (; !q.eof(); q.next()) objects += std::to_string(q["Id"].asInteger()) + ",";
    }
    // Without such a type no movement can count, and the conditions below would have nothing to
    // compare with. The maps stay as they were.
    if (objects.empty()) return;
    TShopCalcSum0 calc;
    if (shop_.csCommonSetting) calc.ReadSettings(*shop_.csCommonSetting);
    // The column comes from a setting: it has to be a column of Doc.
    const std::string summaSeb = CheckedFieldName(shop_.Connection(), "Doc", calc.FieldSummaSebIn);
    const TSqlCondition docs = SQLWhereFromCommaString(ListIdDoc, "d1.IdDoc", "Doc");
    if (docs.Empty()) return;
    // With "+0" the term is an expression, and Firebird does not use an index on the plain column
    // for it. Dropping it keeps the result but may change how the query is carried out.
    const TSqlCondition type1 = SQLWhereFromCommaString(objects, "Main.IdType1+0", "T1");
    const TSqlCondition type2 = SQLWhereFromCommaString(objects, "Main.IdType2+0", "T2");
    TSqlCondition spr1, spr2;
    if (bySpr) {
        spr1 = SQLWhereFromCommaString(ListIdSpr, "Main.IdSpr1+0", "S1");
        spr2 = SQLWhereFromCommaString(ListIdSpr, "Main.IdSpr2+0", "S2");
    }
    // d1 stands for the rows of the listed documents and yields the goods, d2 for the rows of
    // documents with the same goods. The conditions on Main keep movements dated strictly before
    // Dat, with a status above 0, that are not invoices.
    std::string sql = "select Main.IdType1, Main.IdType2, Main.IdSpr1, Main.IdSpr2, d2.IdLabel, Sum(d2.Kol) as K, "
                      "Sum(d2." + summaSeb + ") as S\n"
                      "from Doc \n"
                      "  d1 left outer join Doc d2 on d2.IdLabel=d1.IdLabel\n"
                      "  left outer join Main on Main.Id = d2.IdDoc\n"
                      "where " + docs.Text + " and \n"
                      "  ((" + type1.Text + (bySpr ? "  and " + spr1.Text + ")" : ")") + "\n"
                      "  or (" + type2.Text + (bySpr ? "  and " + spr2.Text + ")" : ")") + "\n"
                      ")\n"
                      "  and Main.DateDoc < :Dat and Main.Status+0 > 0 and Main.IsInvoice+0=0\n"
                      "group by Main.IdType1, Main.IdType2, Main.IdSpr1, Main.IdSpr2, d2.IdLabel";
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL(sql);
    TSqlParamValues params;
    // Without a list of objects spr1 and spr2 are still empty conditions and add no parameters,
    // matching the text above, which leaves them out too.
    for (const TSqlCondition* c : std::initializer_list<const TSqlCondition*>{&docs, &type1, &type2, &spr1, &spr2})
        params.insert(params.end(), c->Params.begin(), c->Params.end());
    params.push_back({"Dat", qx::db::Value(Date)});
    q.SetParams(params);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::string key = std::to_string(q["IdLabel"].asInteger());
        const bool side1 = inCommaList(objects, q["IdType1"].asInteger()) &&
                           (!bySpr || inCommaList(ListIdSpr, q["IdSpr1"].asInteger()));
        const bool side2 = inCommaList(objects, q["IdType2"].asInteger()) &&
                           (!bySpr || inCommaList(ListIdSpr, q["IdSpr2"].asInteger()));
        // Side 1 adds and side 2 takes away: 10 received and 3 given out leave 7. A movement with
        // both sides among the objects changes nothing in their total, and one with neither does
        // not concern them, so both cases are skipped.
        if (side1 == side2) continue;
        const double sign = side1 ? 1 : -1;
        Quantities[key] += sign * q["K"].asFloat();
        Sums[key] += sign * q["S"].asFloat();
    }
}

// Writes one entry on the document header to the user's action log. Its text depends on DocState:
// a copy and a header edit have fixed texts, otherwise the state before editing is told. Without a
// user nothing is written and the result is false.
bool TShopDoc::LogDocSave(int IdDoc, int DocState, int IdReestr, int RowCountBefore, double KolBefore,
                          Currency SummaBefore, std::string_view Note) {
    if (!shop_.User) return false;
    // States 1 and 3 are logged as action 2, states 2 and 4 as action 1, and any other state as
    // action 0.
    const int action = DocState == 1 || DocState == 3 ? 2 : DocState == 2 || DocState == 4 ? 1 : 0;
    std::string note(Note);
    if (!note.empty()) note += " ";
    std::string text;
    if (DocState == 3) {
        text = note + "Документ скопирован";
    } else if (DocState == 4) {
        text = note + "Редактирование заголовка документа";
    } else if (RowCountBefore > 0 || KolBefore > 0) {
        // Rounded to thousandths first, because formatNumber alone would show five decimals:
        // 2.50049 is logged as 2.5.
        std::string kol = formatNumber(std::round(KolBefore * 1000) / 1000);
        text = note + "Перед редактированием Сумма = " + FormatMoney(SummaBefore) + " Количество = " + kol +
               " Строк = " + std::to_string(RowCountBefore);
    } else if (action == 2) {
        text = note;
    } else {
        text = note + "Сумма перед редактированием = " + FormatMoney(SummaBefore);
    }
    return shop_.User->WriteDocAction(IdReestr, IdDoc, action, "Main", text, 0);
}

namespace {

// The document names of a formula (MAIN., DOC., LABEL.) in brackets: the
// evaluator then takes each as one variable, also where its first part is
// a name the script library knows (a class called Label).
std::string bracketDocNames(const std::string& Formula) {
    // Works on text already in upper case, because the prefixes are compared as they stand.
    // "DOC.KOL*2+'MAIN.X'" becomes "[DOC.KOL]*2+'MAIN.X'": text in single quotes is copied
    // untouched.
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < Formula.size();) {
        const char c = Formula[i];
        if (c == '\'') {
            // A doubled quote inside a text switches the flag twice, so the scan is still inside
            // the text after it.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        const bool nameStart = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        if (quoted || !nameStart) {
            out += c;
            ++i;
            continue;
        }
        // The name is taken as a whole, points included, and the scan goes on behind it. XDOC.KOL
        // is therefore one foreign name, and no DOC. is found in its middle.
        size_t j = i;
        while (j < Formula.size() &&
               (std::isalnum(static_cast<unsigned char>(Formula[j])) || Formula[j] == '_' || Formula[j] == '.'))
            ++j;
        const std::string name = Formula.substr(i, j - i);
        const bool docName = name.rfind("MAIN.", 0) == 0 || name.rfind("DOC.", 0) == 0 || name.rfind("LABEL.", 0) == 0;
        out += docName ? "[" + name + "]" : name;
        i = j;
    }
    return out;
}

// Fills the formula's variables from the header ("MAIN."), the row ("DOC.")
// and the row's goods item ("LABEL.") that it names.
void fillDocFormula(TShop& Shop, TcsCalcFormula& F, const qx::db::DataSet* Header, const qx::db::DataSet* Row) {
    // The order matters: the brackets are put into the text and their signs are set before the
    // variables are parsed, and the variables must be known before values are filled in.
    F.Formula = bracketDocNames(F.Formula);
    F.BracketL = "[";
    F.BracketR = "]";
    F.ParseVariables();
    if (Header && Header->active() && F.Formula.find("MAIN.") != std::string::npos)
        F.FillFromDataSet(*Header, "MAIN.", true, "");
    if (Row && Row->active() && F.Formula.find("DOC.") != std::string::npos) F.FillFromDataSet(*Row, "DOC.", true, "");
    // The goods item is read when the formula names LABEL., which spares a query for each row of a
    // document whose formula does not. A row without goods asks for id 0, and if no record is
    // found the variables stay unfilled.
    if (Row && Row->active() && F.Formula.find("LABEL.") != std::string::npos) {
        const qx::db::Field* id = Row->findField("IdLabel");
        TcsViewQuery label;
        label.SetSQLConnection(&Shop.Connection());
        label.SetSQL("SELECT * FROM Label WHERE Id = :IdLabel");
        OpenByParam(&label, "IdLabel", Variant(id && !id->isNull() ? static_cast<int>(id->asInteger()) : 0));
        if (!label.isEmpty()) F.FillFromDataSet(label, "LABEL.", true, "");
    }
}

} // namespace

// Copies goods data into the row being edited from two sources: the open Label record, for names
// without a point, and the listed extra tables, for names like "TABLE.FIELD". A row not in edit
// mode is left alone. Columns missing on either side are passed over, so the same lists serve
// different tables.
void TShopDoc::FillRowLabelFields(qx::db::DataSet& Row, const qx::db::DataSet* Label,
                                  const std::vector<std::string>& Fields, const std::vector<std::string>& Tables,
                                  const std::vector<std::string>* Lookups) {
    if (!Row.editing()) return;
    auto nameOf = [](const std::string& line) { return Trim(qx::os::nameOf(line)); };
    if (Label) {
        for (const std::string& line : Fields) {
            const std::string name = nameOf(line);
            // A name with a point belongs to one of the extra tables and is handled by the loop
            // over Tables below.
            if (name.empty() || name.find('.') != std::string::npos) continue;
            try {
                qx::db::Field* to = Row.findField("Label_" + name);
                const qx::db::Field* from = Label->findField(name);
                if (to && from) to->setValue(from->value());
            } catch (const std::exception&) {
            }
        }
        if (Lookups)
            for (const std::string& line : *Lookups) {
                const qx::os::NameValue nv = qx::os::splitNameValue(line);
                if (!nv.hasEquals) continue;
                const std::string name = Trim(nv.name);
                const std::string spec(nv.value);
                try {
                    // The text found by the lookup goes into a column of its own: Brand is looked
                    // up into Label_Brand_N, while the id itself is in Label_Brand. The target has
                    // to be a text column and the lookup text has to end in a comma, otherwise the
                    // line is skipped.
                    qx::db::Field* to = Row.findField("Label_" + name + "_N");
                    const qx::db::Field* from = Label->findField(name);
                    if (!to || !from || !qx::db::isTextType(to->type()) || spec.empty() || spec.back() != ',')
                        continue;
                    std::string text;
                    GetRecordFieldText(shop_, spec, from->isNull() ? 0 : static_cast<int>(from->asInteger()), text);
                    to->setAsString(text);
                } catch (const std::exception&) {
                }
            }
        auto copy = [&](const char* to, const char* from) {
            qx::db::Field* t = Row.findField(to);
            const qx::db::Field* f = Label->findField(from);
            if (t && f) t->setValue(f->value());
        };
        copy("Name", "FullName");
        copy("code", "Code");
        copy("IdCategory", "IdCategory");
        copy("Barcode", "Barcode");
        copy("ed", "ed");
    }
    const qx::db::Field* idLabel = Row.findField("IdLabel");
    for (const std::string& table : Tables) {
        // The table names come from settings: only a table of the database.
        const std::string name = CheckedTableName(shop_.Connection(), Trim(table));
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        // The extra tables share their key with the goods: their Id is the goods id. A goods item
        // without a record there leaves the row's columns as they are.
        q.SetSQL("SELECT * FROM " + name + " WHERE Id = :IdLabel");
        OpenByParam(&q, "IdLabel", Variant(idLabel && !idLabel->isNull() ? static_cast<int>(idLabel->asInteger()) : 0));
        if (q.isEmpty()) continue;
        const std::string prefix = UpperCaseRus(Trim(table)) + ".";
        for (const std::string& line : Fields) {
            const std::string field = nameOf(line);
            // The table prefix is compared without regard to case. For table Ext, the line
            // "Ext.Weight" reads the column Weight of that table and writes it to the row's column
            // Ext_Weight.
            if (UpperCaseRus(field).rfind(prefix, 0) != 0) continue;
            try {
                qx::db::Field* to = Row.findField(replaceAll(field, ".", "_"));
                const qx::db::Field* from = q.findField(field.substr(prefix.size()));
                if (to && from) to->setValue(from->value());
            } catch (const std::exception&) {
            }
        }
    }
}

// Yields a number above 0 in every case. An empty formula counts as "1". A formula that throws,
// cannot be calculated or gives 0 or less shows the message with both the original and the
// calculated text, and 1 is used.
int TShopDoc::CalcDepartmentNumber(std::string_view Formula, const qx::db::DataSet* Header,
                                   const qx::db::DataSet* Row) {
    TcsCalcFormula f;
    const std::string formula = UpperCaseRus(Trim(Formula).empty() ? std::string("1") : std::string(Formula));
    f.Formula = formula;
    bool ok = false;
    int number = 0;
    try {
        fillDocFormula(shop_, f, Header, Row);
        if (f.Calculate()) {
            number = static_cast<int>(f.Result.asIntOr(0));
            ok = number > 0;
        }
    } catch (const std::exception&) {
    }
    if (ok) return number;
    ShowError("Ошибка при вычислении формулы номера отдела. Исходная формула: " + formula +
              ". Вычисляемая: " + f.CalcText);
    return 1;
}

// Calculates a formula to text. Unlike CalcDepartmentNumber it shows no message: a calculation
// that fails leaves Result empty, and an exception goes on to the caller.
void TShopDoc::EvalDocFormula(std::string_view Formula, const qx::db::DataSet* Header, std::string& Result,
                              const qx::db::DataSet* Row) {
    Result.clear();
    if (Trim(Formula).empty()) return;
    TcsCalcFormula f;
    f.Formula = UpperCaseRus(Formula);
    fillDocFormula(shop_, f, Header, Row);
    if (f.Calculate()) Result = f.Result.toString();
}

bool TShopDoc::RecalcDepartmentNumbers(int IdDoc, std::string_view Formula) {
    try {
        bool hasColumn = false;
        for (const TCatalogueField& c : CatalogueFields(shop_.Connection(), "Doc"))
            if (UpperCaseRus(c.Name) == "NOTDEL") hasColumn = true;
        // Without the column there is nothing to renumber, and this counts as success.
        if (!hasColumn) return true;
        TcsViewQuery header;
        header.SetSQLConnection(&shop_.Connection());
        header.SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
        OpenByParam(&header, "IdDoc", Variant(IdDoc));
        TcsViewQuery rows;
        rows.SetSQLConnection(&shop_.Connection());
        rows.SetSQL("SELECT * FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id");
        OpenByParam(&rows, "IdDoc", Variant(IdDoc));
        // The numbers are worked out first (a formula may tell its error),
        // then written together.
        std::vector<std::pair<int, int>> changed;
        for (; !rows.eof(); rows.next()) {
            const int number = CalcDepartmentNumber(Formula, &header, &rows);
            const qx::db::Field& old = rows["NOtdel"];
            // Only rows whose number differs are gathered. An empty number counts as different, so
            // it gets filled.
            if (old.isNull() || old.asInteger() != number)
                changed.emplace_back(static_cast<int>(rows["Id"].asInteger()), number);
        }
        rows.close();
        // The commit is reached after the last update has succeeded. A failed update returns
        // before it, so the new numbers are not committed in part.
        OwnGlobalTransaction tx(shop_.Connection());
        for (const auto& [id, number] : changed)
            if (!exec("UPDATE Doc SET NOtdel = :NOtdel WHERE Id = :Id", {{"NOtdel", Variant(number)}, {"Id", Variant(id)}}))
                return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
