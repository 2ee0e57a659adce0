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
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "exchange/ImportSettings.h"
#include "goods/ShopLabel.h"
#include "platform/os/CodePage.h"
#include "platform/value/Currency.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Name keeps the table's own spelling for the SQL text, while the map that holds these columns is
// keyed by the upper-case name.
struct TImportColumn {
    std::string Name;
    qx::db::FieldType Type = qx::db::FieldType::String;
};

// The value of a column from the file's text: false when it is no value of
// the column's type, or a number outside what the column holds (the rows go
// to the database with the document, which would refuse them then).
enum class ImportValue { Ok, Invalid, OutOfRange };

// Value is assigned just before Ok is returned; with the other two results it keeps what the
// caller had in it.
ImportValue importValue(const TImportColumn& Column, const std::string& Text, qx::db::Value& Value) {
    using T = qx::db::FieldType;
    double v = 0;
    switch (Column.Type) {
    case T::SmallInt:
    case T::Integer:
    case T::LargeInt:
    case T::Boolean: {
        // Read exactly: a double would change a number of more than 15 digits.
        int64_t whole = 0;
        bool tooLarge = false;
        // The flag separates a text that is no whole number, such as "12a", from one with too many
        // digits to hold, because the two get different messages.
        if (!ParseExchangeInteger(Text, whole, &tooLarge)) return tooLarge ? ImportValue::OutOfRange : ImportValue::Invalid;
        // The limit is applied to both signs alike: a SmallInt takes -32767 to 32767, so -32768 is
        // out of range, and a Boolean takes -1, 0 and 1.
        const int64_t limit = Column.Type == T::SmallInt  ? 32767
                              : Column.Type == T::Integer ? 2147483647
                              : Column.Type == T::Boolean ? 1
                                                          : std::numeric_limits<int64_t>::max();
        if (whole > limit || whole < -limit) return ImportValue::OutOfRange;
        Value = qx::db::Value(whole);
        return ImportValue::Ok;
    }
    case T::Float:
    case T::Currency:
        if (!ParseExchangeNumber(Text, v)) return ImportValue::Invalid;
        // Quantities, prices and sums are kept with four decimals in 18 digits.
        if (std::fabs(v) >= 1e14) return ImportValue::OutOfRange;
        Value = qx::db::Value(v);
        return ImportValue::Ok;
    // Types not listed above are handed on as trimmed text and are not refused here.
    default: Value = qx::db::Value(Trim(Text)); return ImportValue::Ok;
    }
}

} // namespace

// Returns the number of rows inserted, and 0 also when no file was chosen or it could not be read.
// Name goes both ways: an empty one comes back as the chosen file. A faulty item or line is noted
// in ImportErrors and skipped, while an exception outside the reading of a goods item undoes all
// rows and is passed on to the caller.
int TcsImportFromTextFile::LoadDocRows(std::string& Name, qx::db::LocalDatabase& Local, const std::string& Table,
                                       bool Show) {
    ImportErrors.clear();
    Name = Trim(Name);
    if (Name.empty()) Name = ChooseImportTextFile(shop_);
    if (Name.empty()) return 0;
    FileName = Name;
    // Read under the file's lock, as the import reads its files: no block
    // another program appends is half in it.
    std::string bytes, why;
    TTakenFile taken;
    std::error_code ec;
    // For a missing file the first test ends the condition before anything is read, so why stays
    // empty, and that picks the "not found" text over the "not read" one.
    if (!fs::is_regular_file(Name, ec) || !ReadTakenFile(Name, bytes, taken, why, FileLockWaitMs)) {
        const std::string text = why.empty() ? "Файл '" + Name + "' не найден" : "Файл '" + Name + "' не прочитан: " + why;
        if (Show) ShowInfo(text);
        ImportErrors.push_back(text);
        return 0;
    }
    std::unique_ptr<TWaitMessage> wait;
    if (Show) {
        wait = std::make_unique<TWaitMessage>();
        wait->ShowMessage("Чтение файла");
    }
    // The columns a line may name: the table's own, by their upper-case names.
    std::map<std::string, TImportColumn> columns;
    for (const qx::db::FieldDef& f : Local.tableFields(Table)) columns[UpperCaseRus(f.name)] = {f.name, f.type};
    auto has = [&](const char* Column) { return columns.count(UpperCaseRus(Column)) > 0; };
    // Only a first line "866" marks the code page here.
    std::vector<std::string> lines;
    {
        std::istringstream in(bytes);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        // The mark can be compared before the conversion, because digits have the same bytes in
        // both code pages. It has to be taken out here, or it would be read as a row.
        const bool dos = !lines.empty() && Trim(lines[0]) == "866";
        if (dos && wait) wait->ShowMessage("Изменение кодовой страницы");
        if (dos) lines.erase(lines.begin());
        for (std::string& line : lines) line = dos ? qx::os::cp866ToUtf8(line) : qx::os::cp1251ToUtf8(line);
    }
    ReadImportSettings(shop_);
    ReadSettings();
    const TImportSettings& settings = shop_.Service<TImportSettings>();
    TGenId ids;
    ids.DataBaseName = MainConnectionName;
    int added = 0;
    // New goods and their prices go with the rows, or none of them does.
    OwnGlobalTransaction goods(shop_.Connection());
    // Two transactions run side by side: the local one for the rows table and the one above for
    // goods and prices in the main database. They are committed together after the last line.
    Local.startTransaction({Table});
    try {
        for (size_t n = 0; n < lines.size(); ++n) {
            if (wait && n % 50 == 0) wait->ShowMessage("Чтение файла: " + std::to_string(n));
            // Without this the search for ";LABEL." below would miss "DOC.KOL=2; LABEL.CODE=7",
            // where a space follows the separator.
            const std::string line = ReplaceAllText(lines[n], "; ", ";");
            if (Trim(line).empty()) continue;
            const std::string where = "Строка " + std::to_string(n + 1) + ": ";
            const std::string upperLine = UpperCaseRus(line);
            int idLabel = 0;
            // The dot keeps price items out: "LABELCENA.CENA" doesn't contain "LABEL.", so a line
            // with prices alone creates or looks up no goods item here.
            if (upperLine.rfind("LABEL.", 0) == 0 || upperLine.find(";LABEL.") != std::string::npos) {
                Line = Trim(line);
                LineUpper = UpperCaseRus(Line);
                // An exception from the goods item is caught here and not by the outer handler, so
                // it costs this one line and not the rows already inserted.
                try {
                    idLabel = ImportLabel(Line);
                } catch (const std::exception&) {
                    idLabel = 0;
                }
                if (idLabel <= 0) {
                    ImportErrors.push_back("Ошибка при чтении строки: " + Trim(line));
                    continue;
                }
            }
            // A later item of the same column replaces an earlier one: "DOC.KOL=1;DOC.KOL=2"
            // leaves 2.
            std::map<std::string, qx::db::Value> values;  // by the column's upper-case name
            std::vector<std::pair<std::string, double>> prices;
            int priceShop = 0;
            bool kol = false;
            std::string item;
            std::istringstream parts(line);
            while (std::getline(parts, item, ';')) {
                if (Trim(item).empty()) continue;
                // With no "=" in the item, substr(0, npos) makes the whole item the key and the
                // text is empty.
                const size_t eq = item.find('=');
                const std::string key = UpperCaseRus(Trim(item.substr(0, eq)));
                const std::string text = eq == std::string::npos ? std::string() : item.substr(eq + 1);
                if (key.rfind("LABEL.", 0) == 0) continue;  // the goods item's, taken above
                if (key == "LABELCENA.IDSHOP") {
                    priceShop = StrToIntSafe(text);
                    continue;
                }
                if (key.rfind("LABELCENA.CENA", 0) == 0) {
                    double price = 0;
                    // "LABELCENA.CENA1=10.5" is kept as the pair CENA1 and 10.5. There is no
                    // continue here: if the rows table has a CENA1 column as well, the same item
                    // goes on to fill it.
                    if (ParseExchangeNumber(text, price) && price > 0) prices.push_back({key.substr(10), price});
                }
                std::string column;
                // A key with neither prefix leaves column empty and is reported as an unknown
                // field below.
                if (key.rfind("DOC.", 0) == 0) column = key.substr(4);
                else if (key.rfind("LABELCENA.", 0) == 0) column = key.substr(10);
                auto c = column.empty() ? columns.end() : columns.find(column);
                if (c == columns.end()) {
                    // A price of the goods item need not be a column of the rows.
                    if (key.rfind("LABELCENA.CENA", 0) == 0) continue;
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
                    // Just the item is dropped. If it was the quantity, kol stays false and the
                    // whole line is refused after the loop.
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
            // The goods item read from the LABEL fields takes precedence over a DOC.IDLABEL given
            // in the same line.
            if (idLabel > 0) values["IDLABEL"] = qx::db::Value(int64_t(idLabel));
            // The row gets an id of this base, drawn from the "Doc" sequence, even when the line
            // names one.
            if (has("IdRow")) values["IDROW"] = qx::db::Value(int64_t(ids.NextId("Doc")));
            if (has("IsEdit")) values["ISEDIT"] = qx::db::Value(int64_t(2));
            if (has("InputKol") && !values.count("INPUTKOL")) values["INPUTKOL"] = values["KOL"];
            // The goods item named by its id brings its code, bar code, name and unit.
            if (values.count("IDLABEL") && !values["IDLABEL"].isNull()) {
                const TSelectedRows label = SelectRows(MainConnectionName,
                                                       "SELECT Code, BarCode, FullName, Ed FROM Label WHERE Id = :Id",
                                                       {{"Id", values["IDLABEL"]}});
                if (!label.Empty()) {
                    auto fill = [&](const char* Column, const char* From) {
                        // A goods item taken from LABEL fields overwrites what the line says about
                        // code and name. When the item comes from DOC.IDLABEL, the line's own
                        // values stay and just the gaps are filled.
                        if (has(Column) && (idLabel > 0 || !values.count(UpperCaseRus(Column))))
                            values[UpperCaseRus(Column)] = qx::db::Value(Trim(label.Field(0, From).asString()));
                    };
                    fill("Code", "Code");
                    fill("name", "FullName");
                    if (idLabel > 0) {
                        fill("BarCode", "BarCode");
                        fill("Ed", "Ed");
                    }
                }
                // Prices above 0 become the goods item's prices in the shop.
                const int item = int(values["IDLABEL"].asInt64());
                // The shop named by LABELCENA.IDSHOP goes first, then the current one; with
                // neither above 0 the prices are skipped and the row is still inserted.
                const int shopId = priceShop > 0 ? priceShop : shop_.CodeShop;
                for (const auto& [column, price] : prices) {
                    if (!shop_.ShopLabel || shopId <= 0) break;
                    const std::string remark = "Импорт из файла '" + Name + "'";
                    if (settings.ImportPriceWithRecalc)
                        shop_.ShopLabel->SetPriceAndRecalc(shopId, item, column, Currency::fromDouble(price),
                                                           TDateTime::today(), remark);
                    else
                        shop_.ShopLabel->SetPrice(shopId, item, column, Currency::fromDouble(price), TDateTime::today(),
                                                  remark, true);
                }
            }
            std::string names, params;
            qx::db::Params p;
            int i = 0;
            for (const auto& [upper, value] : values) {
                // IDLABEL is put into values without asking whether the table has it, so names
                // unknown to the table are left out here.
                if (!columns.count(upper)) continue;
                // Names and parameters grow in the same pass and stay paired: two values give two
                // column names and ":P0, :P1", bound under P0 and P1.
                const std::string param = "P" + std::to_string(i++);
                names += (names.empty() ? "" : ", ") + Local.sqlIdentifier(columns[upper].Name);
                params += (params.empty() ? ":" : ", :") + param;
                p.set(param, value);
            }
            Local.execSql("INSERT INTO " + Local.sqlIdentifier(Table) + " (" + names + ") VALUES (" + params + ")", p);
            ++added;
        }
        Local.commit();
        goods.commit();
    } catch (...) {
        // The rows are undone by hand; goods has its commit after the local one and is destroyed
        // while the exception leaves the function.
        Local.rollback();
        throw;
    }
    if (wait) wait->HideMessage();
    if (Show && !ImportErrors.empty()) {
        std::vector<std::string> memo = ImportErrors;
        memo.insert(memo.begin(), "Импорт из текстового файла: " + std::to_string(ImportErrors.size()));
        ShowInfoMemoLines(memo, "Загрузка накладной из текстового файла: " + Name);
    }
    return added;
}
