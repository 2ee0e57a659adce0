// The rows of an invoice exchange text file read into the local rows table
// of a document being edited.

#include "exchange/ImportTextUnit.h"

#include "exchange/ExchangeFile.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "ui/base/InfoMemo.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct TImportColumn {
    std::string Name;
    qx::db::FieldType Type = qx::db::FieldType::String;
};

// The value of a column from the file's text: false when it is no value of
// the column's type, or a number outside what the column holds (the rows go
// to the database with the document, which would refuse them then).
enum class ImportValue { Ok, Invalid, OutOfRange };

ImportValue importValue(const TImportColumn& Column, const std::string& Text, qx::db::Value& Value) {
    using T = qx::db::FieldType;
    double v = 0;
    switch (Column.Type) {
    case T::SmallInt:
    case T::Integer:
    case T::LargeInt:
    case T::Boolean: {
        if (!ParseExchangeNumber(Text, v) || v != std::trunc(v)) return ImportValue::Invalid;
        const double limit = Column.Type == T::SmallInt ? 32767.0
                             : Column.Type == T::Integer ? 2147483647.0
                             : Column.Type == T::Boolean ? 1.0
                                                         : 9.2e18;
        if (std::fabs(v) > limit) return ImportValue::OutOfRange;
        Value = qx::db::Value(int64_t(v));
        return ImportValue::Ok;
    }
    case T::Float:
    case T::Currency:
        if (!ParseExchangeNumber(Text, v)) return ImportValue::Invalid;
        // Quantities, prices and sums are kept with four decimals in 18 digits.
        if (std::fabs(v) >= 1e14) return ImportValue::OutOfRange;
        Value = qx::db::Value(v);
        return ImportValue::Ok;
    default: Value = qx::db::Value(Trim(Text)); return ImportValue::Ok;
    }
}

} // namespace

int TcsImportFromTextFile::ImportDocRows(std::string& Name, qx::db::LocalDatabase& Local, const std::string& Table,
                                         bool Show) {
    ImportErrors.clear();
    Name = Trim(Name);
    if (Name.empty()) Name = ChooseImportTextFile(shop_);
    if (Name.empty()) return 0;
    FileName = Name;
    std::string bytes;
    {
        std::ifstream in(Name, std::ios::binary);
        if (!in) {
            ImportErrors.push_back("Файл <" + Name + "> не найден");
            if (Show) ShowInfoMemoLines(ImportErrors, "Загрузка накладной из текстового файла: " + Name);
            return 0;
        }
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    // The columns a line may name: the table's own, by their upper-case names.
    std::map<std::string, TImportColumn> columns;
    for (const qx::db::FieldDef& f : Local.tableFields(Table)) columns[UpperCaseRus(f.name)] = {f.name, f.type};
    auto has = [&](const char* Column) { return columns.count(UpperCaseRus(Column)) > 0; };
    const std::vector<std::string> lines = ReadStatements(bytes);
    TGenId ids;
    ids.DataBaseName = MainConnectionName;
    int added = 0;
    Local.startTransaction({Table});
    try {
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string line = ReplaceAllText(lines[n], "; ", ";");
            if (Trim(line).empty()) continue;
            const std::string where = "Строка " + std::to_string(n + 1) + ": ";
            std::map<std::string, qx::db::Value> values;  // by the column's upper-case name
            bool kol = false;
            std::string item;
            std::istringstream parts(line);
            while (std::getline(parts, item, ';')) {
                if (Trim(item).empty()) continue;
                const size_t eq = item.find('=');
                const std::string key = UpperCaseRus(Trim(item.substr(0, eq)));
                const std::string text = eq == std::string::npos ? std::string() : item.substr(eq + 1);
                std::string column;
                if (key.rfind("DOC.", 0) == 0) column = key.substr(4);
                else if (key.rfind("LABELCENA.", 0) == 0) column = key.substr(10);
                auto c = column.empty() ? columns.end() : columns.find(column);
                if (c == columns.end()) {
                    ImportErrors.push_back(where + "неизвестное поле <" + Trim(item.substr(0, eq)) + ">");
                    continue;
                }
                qx::db::Value v;
                const ImportValue read = importValue(c->second, text, v);
                if (read != ImportValue::Ok) {
                    ImportErrors.push_back(where +
                                           (read == ImportValue::Invalid ? "неверное значение <"
                                                                         : "значение вне допустимого диапазона <") +
                                           Trim(item) + ">");
                    continue;
                }
                if (column == "KOL") {
                    kol = true;
                    v = qx::db::Value(RoundToDigits(4, v.asDouble()));
                }
                values[column] = v;
            }
            if (!kol) {
                ImportErrors.push_back(where + "не указано количество (DOC.KOL): " + Trim(lines[n]));
                continue;
            }
            if (has("IdRow")) values["IDROW"] = qx::db::Value(int64_t(ids.NextId("Doc")));
            if (has("IsEdit")) values["ISEDIT"] = qx::db::Value(int64_t(2));
            if (has("InputKol") && !values.count("INPUTKOL")) values["INPUTKOL"] = values["KOL"];
            // The goods item named by its id brings its code and name.
            if (values.count("IDLABEL") && !values["IDLABEL"].isNull() && (!values.count("CODE") || !values.count("NAME"))) {
                const TSelectedRows label = SelectRows(MainConnectionName, "SELECT Code, FullName FROM Label WHERE Id = :Id",
                                                       {{"Id", values["IDLABEL"]}});
                if (!label.Empty()) {
                    if (has("Code") && !values.count("CODE")) values["CODE"] = qx::db::Value(Trim(label.Field(0, "Code").asString()));
                    if (has("name") && !values.count("NAME"))
                        values["NAME"] = qx::db::Value(Trim(label.Field(0, "FullName").asString()));
                }
            }
            std::string names, params;
            qx::db::Params p;
            int i = 0;
            for (const auto& [upper, value] : values) {
                const std::string param = "P" + std::to_string(i++);
                names += (names.empty() ? "" : ", ") + Local.sqlIdentifier(columns[upper].Name);
                params += (params.empty() ? ":" : ", :") + param;
                p.set(param, value);
            }
            Local.execSql("INSERT INTO " + Local.sqlIdentifier(Table) + " (" + names + ") VALUES (" + params + ")", p);
            ++added;
        }
        Local.commit();
    } catch (...) {
        Local.rollback();
        throw;
    }
    if (Show && !ImportErrors.empty())
        ShowInfoMemoLines(ImportErrors, "Загрузка накладной из текстового файла: " + Name);
    return added;
}
