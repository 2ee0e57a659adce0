// The price operations of the goods service: writing one price of an item in
// a group with its log row, the price-list columns that follow a changed
// price by formula, the markup range of the basic column, and price formulas.

#include "goods/ShopLabel.h"
#include "goods/GoodsSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/StrProc.h"
#include "goods/GoodsHooks.h"
#include "references/csCurrency.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "core/script/Expression.h"
#include "core/script/Script.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopFormulaEvaluator.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The column number of "CENAPRICE" + n, 0 for any other name.
int priceColumnNumber(const std::string& Field) {
    // The prefix has nine characters, so just one or two digits may follow: "CENAPRICE7" gives 7
    // and "CENAPRICE12" gives 12, while "CENAPRICE", "CENAPRICE123" and "CENAPRICE1A" give 0. The
    // comparison is by exact case, so callers upper-case the name first.
    if (!startsWith(Field, "CENAPRICE") || Field.size() == 9 || Field.size() > 11) return 0;
    int n = 0;
    for (size_t i = 9; i < Field.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(Field[i]))) return 0;
        n = n * 10 + (Field[i] - '0');
    }
    return n;
}

qx::db::Value moneyValue(Currency C) { return qx::db::Value(C); }

qx::db::Value dateValue(TDateTime D) {
    return qx::db::Value(D);
}

// Whole-word replacement where "." is no word character.
std::string replaceWord(const std::string& Text, const std::string& Word, const std::string& By) {
    // Bytes with the high bit set count as letters, so a Cyrillic letter in UTF-8 next to a match
    // makes it part of a longer word.
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    std::string out;
    size_t i = 0;
    while (i < Text.size()) {
        const size_t at = Text.find(Word, i);
        if (at == std::string::npos) break;
        const bool before = at > 0 && wordChar(Text[at - 1]);
        const bool after = at + Word.size() < Text.size() && wordChar(Text[at + Word.size()]);
        out += Text.substr(i, at - i);
        // A hit inside a longer word is copied unchanged: with CENAPRICE1 replaced by 5,
        // "CENAPRICE1+CENAPRICE12" becomes "5+CENAPRICE12". The scan goes on behind the match in
        // the source text, so inserted text is not searched again.
        out += (before || after) ? Word : By;
        i = at + Word.size();
    }
    out += Text.substr(i);
    return out;
}

// "LABEL" is a word of the script language, so the item's columns
// ("LABEL.NDS") reach the expression as bracketed names.
std::string bracketItemColumns(const std::string& Text) {
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    std::string out;
    size_t i = 0;
    // Matches are looked for in the upper-cased copy but cut out of the original at the same
    // positions, so the code relies on both having the same length in bytes.
    const std::string upper = UpperCaseRus(Text);
    while (i < Text.size()) {
        // A name that follows a letter, a dot or an opening bracket is no start, so "[LABEL.NDS]"
        // is not bracketed twice. "LABEL.NDS*2" becomes "[LABEL.NDS]*2"; "LABELCENA.CENA_R" stays,
        // as the dot is part of the compared prefix.
        const bool start = i == 0 || !(identChar(Text[i - 1]) || Text[i - 1] == '.' || Text[i - 1] == '[');
        if (start && upper.compare(i, 6, "LABEL.") == 0) {
            size_t j = i + 6;
            while (j < Text.size() && identChar(Text[j])) ++j;
            out += "[" + Text.substr(i, j - i) + "]";
            i = j;
            continue;
        }
        out += Text[i++];
    }
    return out;
}

std::string numberLiteral(double V) {
    // An empty text becomes "0", so a name replaced by its value does not leave a gap in the
    // formula.
    std::string s = roundedDecimalText(V, 10, RoundingRule::HalfAwayFromZero);
    return s.empty() ? "0" : s;
}

} // namespace

// The column names are read from the catalogue once and kept; Reload reads them again, for a
// column added since. Field is compared exactly, so it must be spelled as in the catalogue.
bool TShopLabel::hasLabelCenaColumn(const std::string& Field, bool Reload) {
    if (Reload || cenaColumns_.empty()) {
        cenaColumns_.clear();
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(DatabaseName), "LABELCENA"))
            cenaColumns_.insert(f.Name);
    }
    return cenaColumns_.count(Field) > 0;
}

// Returns once the column can be used, or throws. Only CENAPRICE1 to CENAPRICE99 are created on
// demand; for any other name that is not in the kept list the catalogue is read once more before
// the name is refused.
void TShopLabel::ensurePriceColumn(const std::string& Field) {
    if (hasLabelCenaColumn(Field, false)) return;
    const int n = priceColumnNumber(Field);
    if (n < 1 || n > 99) {
        if (hasLabelCenaColumn(Field, true)) return;
        throw std::invalid_argument("Нет поля цены " + Field + " в таблице LABELCENA");
    }
    // Another workstation may add the same column at the same time: its
    // "already exists" is no error, the column is there either way.
    std::string error;
    // No prepared write of the table stays across the change of its columns.
    priceWrites_.clear();
    // The statement is built from the parsed number, not from the caller's text.
    const std::string sql = "ALTER TABLE LabelCena ADD CenaPrice" + std::to_string(n) + " NUMERIC(15,4) DEFAULT 0";
    const bool added = CommonQueryErr(DatabaseName, sql, error);
    // The catalogue is reloaded first, whether or not the ALTER succeeded, because the kept column
    // list is out of date in both cases. The error is thrown only if the column is still absent
    // and the statement failed.
    if (!hasLabelCenaColumn(Field, true) && !added) throw std::runtime_error(error);
    if (Shop) Shop->ClearFieldLengthCache("LabelCena");
    // The reading query may still be prepared for the old set of columns; it is unprepared so that
    // its next use takes in the new one.
    if (cena_) {
        cena_->close();
        cena_->UnPrepare();
    }
}

// The purchase price has five decimals, a numbered column has what the price setting of this shop
// says, and the rest have two. writePrice caps the result at four.
int TShopLabel::priceDecimals(int IdShop, const std::string& Field) {
    if (Field == "LASTCENA_P") return 5;
    const int n = priceColumnNumber(Field);
    if (n > 0 && Shop) return Shop->PriceSetting(IdShop).GetPriceColumnRound(n);
    return 2;
}

// Rounds by the column's scheme, if it has one, and then to the column's number of decimals, at
// most four. There is no shop argument: the settings are those Shop holds at the moment, so
// SetPriceAndRecalc reads the shop's price setting before it comes here.
Currency TShopLabel::RoundPrice(int ColumnNumber, Currency Value) {
    double v = Value.toDouble();
    int digits = 2;
    if (Shop) {
        const int scheme = Shop->GetPriceColumnRoundScheme(ColumnNumber);
        if (scheme > 0) {
            std::string error;
            Shop->RoundByScheme(v, scheme, error);
        }
        digits = Shop->GetPriceColumnRound(ColumnNumber);
    }
    return Currency::fromDouble(RoundToDigits(std::min(digits, 4), v));
}

// A pair without a row and an unknown column both give 0, so the result does not tell them from a
// stored 0. The shared price query is closed afterwards, so a later SetPriceEx has to read the row
// again even with Fresh off.
Currency TShopLabel::GetPrice(int IdShop, int IdLabel, std::string_view FieldName) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    TcsQuery& q = GetLabelCena(IdShop, IdLabel);
    Currency v;
    if (!q.isEmpty())
        if (const qx::db::Field* f = q.findField(field)) v = Currency::fromRaw(f->asCurrency());
    q.close();
    return v;
}

void TShopLabel::EnsurePriceColumn(std::string_view FieldName) { ensurePriceColumn(UpperCaseRus(Trim(FieldName))); }

// Reads a price while taking the lock on the item's row for this shop; a row busy elsewhere is
// reported with the Busy text. Unlike the writing methods it does not create a missing column.
Currency TShopLabel::LockedPrice(int IdShop, int IdLabel, std::string_view FieldName) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    // The name goes into the SQL text itself, where no parameter can stand, so anything but a
    // plain identifier is refused.
    if (!qx::db::isPlainIdentifier(field)) throw std::invalid_argument("Недопустимое имя поля цены: " + field);
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    const bool column = hasLabelCenaColumn(field, false);
    const TSelectedRows row = LockStateRow(conn,
                                           {.Table = "LabelCena",
                                            .KeyColumn = "IdLabel",
                                            .Key = qx::db::Value(IdLabel),
                                            .Columns = column ? field : "IdLabel",
                                            .Allows = {},
                                            .Refusal = {},
                                            .Busy = "Цены товара изменяются на другой рабочей станции. Повторите попытку позже"},
                                           {{"IdShop", qx::db::Value(IdShop)}});
    // When the column is missing, only the key was selected to lock the row, so there is no price
    // to read and the answer is 0, as it is for a missing row or a null.
    if (!column || row.Empty() || row.First(field).isNull()) return Currency();
    return row.First(field).toMoney();
}

// Finds the stored price and its currency, then leaves comparing, writing and logging to
// writePrice. With Fresh off, a row still open for the same shop and item is used again, which
// spares a query but gives the old price as of that earlier read.
bool TShopLabel::SetPriceEx(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, int IdCurrency,
                            TDateTime Date, std::string_view Remark, bool Fresh) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    if (!qx::db::isPlainIdentifier(field)) throw std::invalid_argument("Недопустимое имя поля цены: " + field);
    ensurePriceColumn(field);

    TcsQuery* old = cena_.get();
    if (Fresh || !old || !old->active() || cenaShop_ != IdShop || cenaLabel_ != IdLabel)
        old = &GetLabelCena(IdShop, IdLabel);
    Currency oldValue;
    int oldCurrency = 0;
    // A missing row counts as price 0 in currency 0. Writing 0 for such a pair is therefore no
    // change and creates no row, unless the price goes to a price document.
    if (!old->isEmpty()) {
        if (const qx::db::Field* f = old->findField(field)) oldValue = Currency::fromRaw(f->asCurrency());
        if (const qx::db::Field* f = old->findField("IDLASTCURRENCY")) oldCurrency = f->isNull() ? 0 : f->asInteger();
    }
    return writePrice(IdShop, IdLabel, field, oldValue, oldCurrency, Value, IdCurrency, Date, Remark);
}

// Saves the read of the stored row: the caller vouches for Old, which decides whether anything is
// written and what the log gives as the former price. Both currencies are passed as 0, so for
// LASTCENA_P a write also sets the stored currency to 0.
bool TShopLabel::SetPriceKnown(int IdShop, int IdLabel, std::string_view FieldName, Currency Old, Currency Value,
                               TDateTime Date, std::string_view Remark) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    if (!qx::db::isPlainIdentifier(field)) throw std::invalid_argument("Недопустимое имя поля цены: " + field);
    ensurePriceColumn(field);
    return writePrice(IdShop, IdLabel, field, Old, 0, Value, 0, Date, Remark);
}

// The common end of SetPriceEx and SetPriceKnown, which have already checked the name and made
// sure of the column, so the table is not altered inside the transaction below. The result is true
// when the row was written, false when nothing changed, or the answer of the price-document hook.
bool TShopLabel::writePrice(int IdShop, int IdLabel, const std::string& field, Currency OldValue, int oldCurrency,
                            Currency Value, int IdCurrency, TDateTime Date, std::string_view Remark) {
    const int decimals = std::min(priceDecimals(IdShop, field), 4);
    const bool lastPurchase = field == "LASTCENA_P";
    // Both prices are rounded to the column's decimals before they are compared. With two
    // decimals, a new 10.004 against a stored 10.00 is no change.
    const Currency oldValue = Currency::fromDouble(RoundToDigits(decimals, OldValue.toDouble()));
    const Currency newValue = Currency::fromDouble(RoundToDigits(decimals, Value.toDouble()));

    // When the shop works by price documents, a price-list column goes to the document instead of
    // the row. This stands before the comparison, so an unchanged price is handed over too. CENA_R
    // and LASTCENA_P do not match the prefix and are written directly.
    if (Shop && Shop->UseDocPrice && startsWith(field, "CENAPRICE") && GoodsHooks().WorksByPriceDocuments &&
        GoodsHooks().AddPriceChange && GoodsHooks().WorksByPriceDocuments(*Shop, IdShop))
        return GoodsHooks().AddPriceChange(*Shop, IdShop, IdLabel, std::string(Remark), Date, newValue, field);

    // For the purchase price the currency is part of the value: 100 in currency 1 replaced by 100
    // in currency 2 is still a change.
    if (oldValue == newValue && (!lastPurchase || IdCurrency == oldCurrency)) return false;

    // Only this column (with its companion) is written, so a price another
    // workstation wrote into another column of the row stays; the log row
    // goes in the same transaction.
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    // An exception from the write or from the log leaves the function before commit is reached, so
    // a price is not committed without its log step having run.
    OwnGlobalTransaction unit(conn);
    std::string columns = "IdLabel, IdShop, " + qx::db::sqlIdentifier(field);
    std::string values = ":IdLabel, :IdShop, :Value";
    TSqlParamValues params = {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)},
                              {"Value", moneyValue(newValue)}};
    // The retail column keeps the date of its change beside it; in the direct write, Date is
    // stored for this column only.
    if (field == "CENA_R") {
        columns += ", DateOfCena_R";
        values += ", :Date";
        params.push_back({"Date", dateValue(Date)});
    }
    if (lastPurchase) {
        columns += ", IdLastCurrency";
        values += ", :IdCurrency";
        params.push_back({"IdCurrency", qx::db::Value(IdCurrency)});
    }
    // The pair of item and shop decides between update and insert. On an update, columns that are
    // not listed keep their values.
    const std::string sql =
        "UPDATE OR INSERT INTO LabelCena (" + columns + ")\nVALUES (" + values + ")\nMATCHING (IdLabel, IdShop)";
    // Prepared statements are kept by their text. The text holds column names but no values, so
    // each price column gets one statement that serves all items and shops. ensurePriceColumn
    // empties this map before it alters the table.
    std::unique_ptr<TcsExecSQLQuery>& write = priceWrites_[sql];
    if (!write) {
        write = std::make_unique<TcsExecSQLQuery>();
        write->SetSQLConnection(&conn);
        write->SetSQL(sql);
        write->Prepare();
    }
    write->SetParams(params);
    write->ExecSQL();
    logPriceChange(IdShop, IdLabel, field, oldValue, newValue, Remark);
    unit.commit();
    // An open row would still show the former price; closing it makes the next SetPriceEx with
    // Fresh off read again.
    if (cena_) cena_->close();
    return true;
}

// Runs inside the transaction of writePrice. With a Shop, the setting decides whether changes are
// logged; without one there is no setting to ask and the change is logged.
void TShopLabel::logPriceChange(int IdShop, int IdLabel, const std::string& Field, Currency Old, Currency New,
                                std::string_view Remark) {
    if (Shop && !Shop->Service<TGoodsSettings>().DoProtokolLabelCena) return;
    // The log works to two decimals: a change from 10.001 to 10.004 is stored in the row but gets
    // no log row. The same holds for a purchase price where only the currency changed.
    if (Currency::fromDouble(RoundToDigits(2, Old.toDouble())) == Currency::fromDouble(RoundToDigits(2, New.toDouble())))
        return;
    // A negative length means it has not been looked up yet. It is set to 0 first, so if the
    // column is not found the search is not repeated and remarks are not cut.
    if (primLength_ < 0) {
        primLength_ = 0;
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(DatabaseName), "CENAACTION"))
            if (f.Name == "PRIM") primLength_ = f.CharLength;
    }
    std::string prim(Remark);
    // The remark is cut by characters, not bytes, so a Cyrillic letter of two bytes is not split.
    // A remark too long for its column would make the insert fail, and the price change with it.
    if (primLength_ > 0) prim = EncodeUtf8(DecodeUtf8(prim).substr(0, primLength_));
    int idUser = 0;
    std::string computer;
    if (Shop && Shop->User) {
        idUser = Shop->User->UserId;
        computer = Shop->User->GetComputerName();
    }
    if (!logQuery_) {
        logQuery_ = std::make_unique<TcsExecSQLQuery>();
        logQuery_->SetSQLConnection(&ConnectionByName(DatabaseName));
        // The time of the log row is the database server's, not the Date the caller gave for the
        // price.
        logQuery_->SetSQL("INSERT INTO CenaAction (IdShop, IdLabel, FieldCena, CenaOld, CenaNew, IdUser, \n\tIdOwnerBase, \n"
                          "\tComputerName, Prim, DateAction, TimeAction)\nVALUES (:IdShop, :IdLabel, :FieldCena, "
                          ":CenaOld, :CenaNew, :IdUser, \n\t:IdOwnerBase, \n\t:ComputerName, :Prim, current_timestamp, "
                          "current_timestamp)");
        logQuery_->Prepare();
    }
    TcsExecSQLQuery& q = *logQuery_;
    q.SetParams({{"IdShop", qx::db::Value(IdShop)},
                 {"IdLabel", qx::db::Value(IdLabel)},
                 {"FieldCena", qx::db::Value(Field)},
                 {"CenaOld", qx::db::Value(Old.toDouble())},
                 {"CenaNew", qx::db::Value(New.toDouble())},
                 {"IdUser", qx::db::Value(idUser)},
                 {"IdOwnerBase", qx::db::Value(0)},
                 {"ComputerName", qx::db::Value(computer)},
                 {"Prim", qx::db::Value(prim)}});
    q.ExecSQL();
}

bool TShopLabel::SetPrice(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, TDateTime Date,
                          std::string_view Remark, bool Fresh) {
    // Passes currency 0, so a purchase price written this way is stored as being in the base
    // currency; SetLastPurchasePrice is the way to give another one.
    return SetPriceEx(IdShop, IdLabel, FieldName, Value, 0, Date, Remark, Fresh);
}

bool TShopLabel::SetLastPurchasePrice(int IdShop, int IdLabel, Currency Value, int IdCurrency, TDateTime Date,
                                      std::string_view Remark) {
    // The row is read afresh, since both the stored amount and its currency decide whether there
    // is a change.
    return SetPriceEx(IdShop, IdLabel, "LASTCENA_P", Value, IdCurrency, Date, Remark, true);
}

// Writes one price, then goes once through the price list from column 1 upwards and recalculates
// each column whose formula names a changed one. If CENAPRICE1 becomes 100, column 2 is
// "CENAPRICE1*1.2" and column 3 is "CENAPRICE2+5", column 2 gets 120 and then column 3 gets 125.
// The result is true if any of the writes changed something.
bool TShopLabel::SetPriceAndRecalc(int IdShop, int IdLabel, std::string_view FieldName, Currency Value,
                                   TDateTime Date, std::string_view Remark) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    std::map<int, Currency> known;
    if (const int n = priceColumnNumber(field)) known[n] = Value;
    bool changed = SetPrice(IdShop, IdLabel, field, Value, Date, Remark, true);
    // Only price-list columns set off a recalculation; a change of CENA_R or LASTCENA_P ends here,
    // as does a service without a Shop.
    if (!startsWith(field, "CENAPRICE") || !Shop) return changed;
    // Loads this shop's price list into Shop itself, which the reference below and RoundPrice then
    // read.
    Shop->ReadPriceSetting(IdShop);
    const TPriceListSetting& list = *Shop;
    const int count = list.NPrice;
    const int changedColumn = priceColumnNumber(field);
    // Copies: a formula column written below may reload the price list.
    std::vector<std::vector<std::string>> formulas(count + 1);
    for (int q = 1; q <= count; ++q)
        if (const std::vector<std::string>* f = list.GetPriceColumnFormula(q)) formulas[q] = *f;
    // Grows with each recalculated column, so that columns further on which depend on it follow as
    // well.
    std::vector<std::string> depends = {field};
    for (int q = 1; q <= count; ++q) {
        // The column just set keeps the given price, even if it has a formula of its own.
        if (q == changedColumn) continue;
        std::string text;
        for (const std::string& line : formulas[q]) text += line + "\n";
        bool uses = false;
        for (const std::string& name : depends) uses = uses || text.find(name) != std::string::npos;
        if (!uses) continue;
        std::vector<std::string> work = formulas[q];
        for (std::string& line : work)
            for (int p = 1; p <= q; ++p) {
                auto k = known.find(p);
                if (k == known.end()) continue;
                // New prices go into the formula as numbers, because with price documents the row
                // in LabelCena may not hold them yet. Changed columns above q are not replaced
                // here and are read from the row.
                const std::string literal = numberLiteral(k->second.toDouble());
                // The qualified name must go first. A dot does not join words for replaceWord, so
                // the short name replaced first would turn "LABELCENA.CENAPRICE1" into
                // "LABELCENA.100".
                line = replaceWord(line, "LABELCENA.CENAPRICE" + std::to_string(p), literal);
                line = replaceWord(line, "CENAPRICE" + std::to_string(p), literal);
            }
        const Currency value = RoundPrice(q, CalcPriceByFormula(IdShop, IdLabel, work, Date));
        // The rounded price is remembered, so later columns are calculated from the price as it is
        // stored, not from the raw result of the formula.
        known[q] = value;
        depends.push_back("CENAPRICE" + std::to_string(q));
        const std::string remark = "Пересчет по формуле в связи с изменением '" + field + "'";
        // Every dependent column that differs is stored, also after a column
        // that did not change.
        if (SetPrice(IdShop, IdLabel, "CENAPRICE" + std::to_string(q), value, Date, remark, true)) changed = true;
    }
    return changed;
}

// Sets the basic column only if its stored price lies outside the item's markup range over the
// last purchase price; Value itself is not checked against the range. The result is also true when
// there was nothing to do: no Shop, no basic column, or a price within the range.
bool TShopLabel::SetBasicPrice(int IdShop, int IdLabel, Currency Value) {
    if (!Shop) return true;
    const int basic = Shop->PriceSetting(IdShop).NPriceBasic;
    if (basic <= 0) return true;
    const Currency b = GetPrice(IdShop, IdLabel, "CENAPRICE" + std::to_string(basic));
    const Currency p = GetPrice(IdShop, IdLabel, "LASTCENA_P");
    TcsQuery& l = GetLabel(IdLabel);
    const double n1 = l.isEmpty() ? 0 : l.fieldByName("Nacenka1").asFloat();
    const double n2 = l.isEmpty() ? 0 : l.fieldByName("Nacenka2").asFloat();
    l.close();
    // With a purchase price of 100 and markups of 10 and 30 the range is 110 to 130, ends
    // included: 120 stays, 105 is replaced by Value. A purchase price of 0 makes the range 0 to 0,
    // so any other price is replaced.
    const double low = p.toDouble() * (100 + n1) / 100, high = p.toDouble() * (100 + n2) / 100;
    if (b.toDouble() >= low && b.toDouble() <= high) return true;
    return SetPriceAndRecalc(IdShop, IdLabel, "CenaPrice" + std::to_string(basic), Value, TDateTime::today(),
                             "<SetBasicCena> ");
}

// Gives the price as stored if it is in the currency asked for, otherwise its amount in the base
// currency. It does not convert into the currency asked for, so the caller must look at
// IdCurrencyUsed, which is 0 for the base.
Currency TShopLabel::GetLastPurchasePrice(int IdShop, int IdLabel, int IdCurrency, TDateTime Date,
                                          int& IdCurrencyUsed) {
    TcsQuery& q = GetLabelCena(IdShop, IdLabel);
    Currency price;
    int stored = 0;
    if (!q.isEmpty()) {
        price = Currency::fromRaw(q.fieldByName("LASTCENA_P").asCurrency());
        stored = q.fieldByName("IDLASTCURRENCY").isNull() ? 0 : q.fieldByName("IDLASTCURRENCY").asInteger();
    }
    q.close();
    // The base currency counts as 0 on both sides, whichever id it has.
    const int base = Shop && Shop->csCurrency ? Shop->csCurrency->IdMainCurrency : 0;
    // With base currency 1, the ids 1, 0 and -5 all become 0. Without a known base only the
    // negative ids do.
    const auto asBase = [base](int id) { return id < 0 || (base > 0 && id == base) ? 0 : id; };
    IdCurrency = asBase(IdCurrency);
    stored = asBase(stored);
    if (IdCurrency == stored) {
        IdCurrencyUsed = IdCurrency;
        return price;
    }
    IdCurrencyUsed = 0;
    // The stored price is already in the base currency, so it needs no rate although another
    // currency was asked for.
    if (stored == 0) return price;
    const double rate = CurrencyRate(stored, Date);
    // By the currency's own formula to the base; no rate gives 0.
    if (Shop && Shop->csCurrency && rate > 0 && !GoodsHooks().CurrencyRate)
        return Currency::fromDouble(Shop->csCurrency->ToBaseSum(stored, price.toDouble(), rate));
    // Plain multiplication serves when there is no currency module, when the hook supplies the
    // rates, or when the rate is not above 0. A price of 10 at a rate of 90 gives 900; a rate of 0
    // gives 0.
    return Currency::fromDouble(price.toDouble() * rate);
}

// Puts rates into a formula as numbers. With Always off, a call whose argument gives no positive
// id stays as it is; with Always on, an id of 0 takes the rate 1. The returned text is in upper
// case throughout, quoted texts included.
std::string TShopLabel::SubstituteCurrencyRates(const std::string& Text, bool Always, TDateTime Date) {
    std::string text = ReplaceAllText(UpperCaseRus(Text), "CURS(0)", "1");
    // Each argument once: its every call takes the rate; an argument that
    // gives no currency id counts as 0.
    for (size_t from = 0;;) {
        const size_t at = text.find("CURS(", from);
        if (at == std::string::npos) break;
        const size_t close = text.find(')', at + 5);
        if (close == std::string::npos) break;
        const std::string argument = text.substr(at + 5, close - at - 5);
        int id = 0;
        try {
            // The argument may itself be an expression: "CURS(1+1)" takes the rate of currency 2.
            const Variant v = qx::script::Expression::calculate(argument, {});
            if (!v.isEmpty() && !v.isText()) id = static_cast<int>(v.asDouble());
        } catch (const std::exception&) {
        }
        if (id <= 0 && !Always) {
            // Steps over the call that stays; a search from the same place would find it again
            // without end.
            from = close + 1;
            continue;
        }
        text = ReplaceAllText(text, "CURS(" + argument + ")", numberLiteral(id == 0 ? 1.0 : CurrencyRate(id, Date)));
        // The replacement changes the length of the text, so the old closing position no longer
        // fits. The search resumes at the inserted number.
        from = at;
    }
    return text;
}

// Evaluates an expression, or a script whose first line is BEGIN, through the registered evaluator
// if there is one and the bare engine otherwise. A failure gives 0 with its reason in
// FormulaError; an empty expression gives 0 with FormulaError empty. A caller that must tell a
// failure from a true 0 has to look at FormulaError.
Currency TShopLabel::CalcPriceByFormula(int IdShop, int IdLabel, const std::vector<std::string>& FormulaLines,
                                        TDateTime Date) {
    FormulaError.clear();
    // Values of the item, read once per evaluation.
    std::map<std::string, Variant> cenaValues, labelValues;
    // Rows are fetched when the first name needs them, so a formula of constants makes no query.
    // Flags are needed because an empty map is also the result of reading a missing row.
    bool cenaRead = false, labelRead = false;
    auto readRow = [](TcsQuery& q, std::map<std::string, Variant>& into) {
        if (q.isEmpty()) return;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const qx::db::Field& f = q.field(i);
            // A null column counts as 0, so arithmetic with an unfilled price still works.
            Variant v(0.0);
            if (!f.isNull()) FieldToVariant(f, v);
            into[UpperCaseRus(f.name())] = v;
        }
    };
    // Looks up one name for the engine: true with its value, or false for a name that is not the
    // item's. Price columns may stand bare or after "LABELCENA."; the item's own columns need
    // "LABEL.".
    auto value = [&](const std::string& Name, Variant& V) -> bool {
        const std::string name = UpperCaseRus(Name);
        std::string column;
        if (startsWith(name, "LABELCENA.")) column = name.substr(10);
        else if (startsWith(name, "CENAPRICE") || name == "LASTCENA_P" || name == "CENA_R") column = name;
        if (!column.empty()) {
            if (!cenaRead) {
                readRow(GetLabelCena(IdShop, IdLabel), cenaValues);
                // The values are copied by now, and the shared query is not left open for a later
                // SetPriceEx to reuse.
                cena_->close();
                cenaRead = true;
            }
            auto it = cenaValues.find(column);
            // A price of a pair without a row is 0.
            V = it == cenaValues.end() ? Variant(0.0) : it->second;
            // An unknown column is accepted as 0 only if the pair has no row at all. With a row
            // present the name is answered as unknown, so a misspelt column is not taken for a
            // price of 0.
            return it != cenaValues.end() || cenaValues.empty();
        }
        if (startsWith(name, "LABELCALCULATION.")) {
            column = name.substr(17);
            // The name must be a real column before it enters the SQL text. The second look
            // reloads the catalogue, for a column added since the list was read.
            if (!hasLabelCenaColumn(column, false) && !hasLabelCenaColumn(column, true)) return false;
            // The cost of the item's components at this shop's prices: 2 units at 10 and 1 at 5
            // give 25. A component without a price row in the shop drops out of the join, and an
            // item without components gives null, taken as 0.
            const qx::db::Value s = SelectOneValue(
                DatabaseName,
                "SELECT SUM(LabelCalculation.Kol * LabelCena." + qx::db::sqlIdentifier(column) +
                    ") AS S\nFROM LabelCalculation, LabelCena\nWHERE LabelCalculation.IdLabelParent = :IdLabel AND \n"
                    " LabelCalculation.IdLabel = LabelCena.IdLabel AND LabelCena.IdShop = :IdShop",
                {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}});
            V = Variant(s.isNull() ? 0.0 : RoundSqlMoney(s.asNumber()));
            return true;
        }
        if (startsWith(name, "LABEL.")) {
            if (!labelRead) {
                readRow(GetLabel(IdLabel), labelValues);
                label_->close();
                labelRead = true;
            }
            auto it = labelValues.find(name.substr(6));
            // Unlike a price, an item column that was not read is an unknown name, not 0.
            if (it == labelValues.end()) return false;
            V = it->second;
            return true;
        }
        return false;
    };
    // A script gets the item's values as literals of numbers and quoted
    // texts, read from the names it uses ("LABEL" being a word of the script
    // language).
    auto itemValuesAsLiterals = [&value](const std::string& Text) {
        // The whole script is upper-cased, its quoted texts included, so that names are found in
        // any spelling.
        std::string upper = UpperCaseRus(Text);
        std::vector<std::string> names;
        for (size_t i = 0; i < upper.size();) {
            const unsigned char c = upper[i];
            if (std::isalpha(c) || c == '_') {
                size_t j = i;
                while (j < upper.size() &&
                       (std::isalnum(static_cast<unsigned char>(upper[j])) || upper[j] == '_' || upper[j] == '.'))
                    ++j;
                names.push_back(upper.substr(i, j - i));
                i = j;
            } else {
                ++i;
            }
        }
        for (const std::string& n : names) {
            Variant v;
            // A name without a dot is taken for the item's only if it is one of the price names;
            // others belong to the script, such as its variables and keywords.
            if (n.find('.') == std::string::npos && !startsWith(n, "CENAPRICE") && n != "LASTCENA_P" && n != "CENA_R")
                continue;
            if (!value(n, v)) continue;
            std::string literal;
            if (v.isText()) {
                literal = "'";
                // A quote inside the text is doubled, so the value stays one literal: D'or becomes
                // 'D''or'.
                for (char ch : v.toString()) literal += ch == '\'' ? std::string("''") : std::string(1, ch);
                literal += "'";
            } else {
                literal = numberLiteral(v.asDouble());
            }
            upper = replaceWord(upper, n, literal);
        }
        return upper;
    };
    // BEGIN has to stand alone on the first line, in any case and with any spaces around it;
    // "BEGIN X" makes the text an expression.
    const bool script = !FormulaLines.empty() && UpperCaseRus(Trim(FormulaLines[0])) == "BEGIN";

    Variant result;
    if (const auto& eval = ShopFormulaEvaluator()) {
        // The business object's evaluator: the report functions and
        // variables ("FR.") that every other formula of the settings knows.
        // The rates of currencies go into the text first.
        std::string text;
        for (const std::string& line : FormulaLines) text += (text.empty() ? "" : "\n") + line;
        // Always is on, so a call with currency 0 or an unusable argument is replaced as well. The
        // text is upper-cased only if it has such a call.
        if (UpperCaseRus(text).find("CURS(") != std::string::npos) text = SubstituteCurrencyRates(text, true, Date);
        std::string formula;
        if (!script) {
            // An expression is joined into one line; a script keeps its line breaks.
            for (char& ch : text)
                if (ch == '\n') ch = ' ';
            text = Trim(text);
            if (text.empty()) return Currency();
            formula = bracketItemColumns(text);
        } else {
            formula = itemValuesAsLiterals(text);
        }
        std::string error;
        if (!eval(formula, value, false, error, result)) {
            FormulaError = error;
            return Currency();
        }
    } else {
        // Without the reports: the bare expression engine, the rate of a
        // currency a function of the formula, CURS(0) being 1.
        qx::script::Unit unit(&qx::script::globalUnit());
        unit.addFunction("function CURS(Id: Variant): Double",
                         [this, Date](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                      std::vector<Variant>& args) -> Variant {
                             const int id = args.empty() ? 0 : static_cast<int>(args[0].asDouble());
                             return Variant(id == 0 ? 1.0 : CurrencyRate(id, Date));
                         });
        try {
            if (!script) {
                std::string text;
                for (const std::string& line : FormulaLines) text += (text.empty() ? "" : " ") + line;
                text = Trim(text);
                if (text.empty()) return Currency();
                qx::script::Resolver r;
                r.value = value;
                qx::script::Expression e(&unit);
                if (!e.compile(bracketItemColumns(text), r, true)) {
                    FormulaError = e.errorMessage();
                    return Currency();
                }
                result = e.evaluate();
            } else {
                std::string text;
                for (const std::string& line : FormulaLines) text += line + "\n";
                std::string body = Trim(itemValuesAsLiterals(text));
                // The text is in upper case by now, so one comparison finds a closing "END", which
                // gets the period that ends a program.
                if (body.size() >= 3 && body.substr(body.size() - 3) == "END") body += ".";
                qx::script::Script s(&unit);
                s.setText(body);
                // Set before compiling, so that the script knows the name and one that never
                // assigns it gives 0.
                s.setVariable("RESULT", Variant(0.0));
                if (!s.compile()) {
                    FormulaError = s.errorMessage();
                    return Currency();
                }
                s.setTimeLimit(ScriptTimeLimit(ScriptHostKind::Formula));
                LetPersonStopScript(s);
                s.execute();
                // A script stopped by its time limit or by the person may leave a half-calculated
                // RESULT, so the value is dropped and the message tells which of the two happened.
                if (s.terminated()) {
                    FormulaError = ScriptStoppedMessage(ScriptHostKind::Formula, s.timedOut());
                    return Currency();
                }
                result = s.variable("RESULT");
            }
        } catch (const std::exception& e) {
            // Errors of the name look-up, its database reads included, also end here and become
            // the formula's error instead of reaching the caller.
            FormulaError = e.what();
            return Currency();
        }
    }
    if (result.isEmpty()) return Currency();
    try {
        // The conversion has its own guard because the result may be a text that is no number.
        return Currency::fromDouble(result.asDouble());
    } catch (const std::exception& e) {
        FormulaError = e.what();
        return Currency();
    }
}

namespace {

// The compiled program of a plain price formula: the bare expression engine
// with CURS of the formula's date, the names read from the caller per item.
class CompiledPriceFormula : public TShopLabel::TPriceFormulaProgram {
public:
    // Compiled once for a fixed date and then evaluated for many items. The CURS function keeps a
    // reference to Goods, so the program must not outlive the service that made it.
    CompiledPriceFormula(TShopLabel& Goods, TDateTime Date) : unit_(&qx::script::globalUnit()), expression_(&unit_) {
        unit_.addFunction("function CURS(Id: Variant): Double",
                          [&Goods, Date](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                         std::vector<Variant>& args) -> Variant {
                              const int id = args.empty() ? 0 : static_cast<int>(args[0].asDouble());
                              return Variant(id == 0 ? 1.0 : Goods.CurrencyRate(id, Date));
                          });
    }
    bool Compile(const std::string& Text) {
        qx::script::Resolver r;
        // The resolver reads through values_, which is set only while Evaluate runs; at other
        // times, compiling included, no name has a value. It also holds the address of this
        // object, which therefore has to stay in place.
        r.value = [this](const std::string& Name, Variant& V) { return values_ && (*values_)(UpperCaseRus(Name), V); };
        return expression_.compile(Text, r, true);
    }
    bool Evaluate(const std::function<bool(const std::string& Name, Variant& Value)>& Values, Currency& Result,
                  std::string& Error) override {
        // The pointer to the caller's function is valid only during this call, so it is cleared on
        // success and on failure alike.
        values_ = &Values;
        try {
            const Variant v = expression_.evaluate();
            values_ = nullptr;
            // An empty result counts as 0. Failure is told by the return value and Error, not by
            // FormulaError, and leaves Result untouched.
            Result = v.isEmpty() ? Currency() : Currency::fromDouble(v.asDouble());
            return true;
        } catch (const std::exception& e) {
            values_ = nullptr;
            Error = e.what();
            return false;
        }
    }

private:
    // The expression is built on the address of the unit, so the unit must stay declared first:
    // members are constructed in this order and destroyed in reverse.
    qx::script::Unit unit_;
    qx::script::Expression expression_;
    const std::function<bool(const std::string&, Variant&)>* values_ = nullptr;
};

} // namespace

// Gives a reusable program for a plain expression. Null means that the formula is empty, is a
// script, uses names the bare engine does not serve, or does not compile; such a formula is left
// to CalcPriceByFormula, which also gives the error text.
std::unique_ptr<TShopLabel::TPriceFormulaProgram> TShopLabel::CompilePriceFormula(
    const std::vector<std::string>& FormulaLines, TDateTime Date) {
    if (FormulaLines.empty() || UpperCaseRus(Trim(FormulaLines[0])) == "BEGIN") return nullptr;
    std::string text;
    for (const std::string& line : FormulaLines) text += (text.empty() ? "" : " ") + line;
    text = Trim(text);
    const std::string upper = UpperCaseRus(text);
    // Report names and specifications belong to the full evaluator.
    if (text.empty() || upper.find("FR.") != std::string::npos || upper.find("LABELCALCULATION.") != std::string::npos)
        return nullptr;
    auto program = std::make_unique<CompiledPriceFormula>(*this, Date);
    if (!program->Compile(bracketItemColumns(text))) return nullptr;
    return program;
}
