// Cash rows of a document on the fiscal register and the customer display,
// the cash-desk log and the copies of removed cash rows.

#include "documents/DocCashRows.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "equipment/csCash.h"
#include "equipment/csDisplay.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/db/Value.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/os/NameValue.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <optional>

namespace schema {

Unit docCashRowsSchema() {
    Unit u;
    u.name = "documents";
    // Every decrease and cancellation of a cash row, by whom and when.
    u.tables.push_back({"CashAction",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdRowDoc", "INTEGER"},
                         {"IdDoc", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdMoves", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"IdAction", "INTEGER"},
                         {"IdUser", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION"},
                         {"Summa", "NUMERIC(15,4)"},
                         {"DateAction", "TIMESTAMP"}},
                        "Id"});
    // WriteCashAction draws its Id from this generator with Gen_Id. The name there is unquoted, so
    // the database folds it to upper case and finds this one.
    u.generators.push_back({"CASHACTION", "CashAction"});
    u.indexes.push_back({"CashAction_IdDoc", "CashAction", "IdDoc", false});
    // Rows removed from a cash document before it was saved (restricted
    // cash mode); removed again once the document is saved.
    u.tables.push_back({"Doc_CopyRow",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER"},
                         {"IdRow", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION"},
                         {"Cena", "NUMERIC(15,4)"},
                         {"CenaPrice", "NUMERIC(15,4)"},
                         {"IdUser", "INTEGER"},
                         {"IdMoves", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"DateAction", "TIMESTAMP"}},
                        "Id"});
    u.generators.push_back({"DOC_COPYROW", "Doc_CopyRow"});
    u.indexes.push_back({"Doc_CopyRow_IdDoc", "Doc_CopyRow", "IdDoc", false});
    return u;
}

} // namespace schema

// The state belongs to the shop, not to one TShopDoc call: the logged rows, logged prices and last
// error last from one row change to the next.
TDocCashState& DocCashState(TShop& Shop) { return Shop.Service<TDocCashState>(); }

// The keys of the memory lines are made by the program and compared as they stand.
constexpr qx::os::NameMatch kCashKey{.caseSensitive = true};

// The pointer leads into List, so it is good only until the list changes. Null means that the key
// is absent.
const std::string* CashMemoryValue(const std::vector<std::string>& List, const std::string& Name) {
    const int i = qx::os::indexOfName(List, Name, kCashKey);
    return i < 0 ? nullptr : &List[size_t(i)];
}

void SetCashMemoryValue(std::vector<std::string>& List, const std::string& Name, const std::string& Value) {
    qx::os::setNameValue(List, Name, Value, kCashKey);
}

namespace doccash {

qx::db::Value cashMoneyParam(Currency c) { return c; }

// Quantity and amount of a memory entry ("<quantity>,<amount>").
struct TCashEntry {
    double Kol = 0;
    Currency Summa;
};

// An absent line reads as empty text, which equals no price text made by cashPriceText.
std::string cashValueText(const std::string* Line) {
    if (!Line) return {};
    return qx::os::valueOf(*Line);
}

// An absent row gives nullopt, which differs from a remembered quantity of 0. The value is cut at
// the first comma: "2,50.00" reads as quantity 2 and sum 50.00, and without a comma the sum stays
// 0.
std::optional<TCashEntry> readCashEntry(const std::vector<std::string>& List, const std::string& Name) {
    const std::string* line = CashMemoryValue(List, Name);
    if (!line) return std::nullopt;
    const std::string value = cashValueText(line);
    const size_t comma = value.find(',');
    TCashEntry e;
    e.Kol = StrToFloatSafe(value.substr(0, comma));
    if (comma != std::string::npos) e.Summa = RoundMoney(StrToFloatSafe(value.substr(comma + 1, 30)));
    return e;
}

// The counterpart of readCashEntry: the quantity goes first with up to three decimals, then the
// sum with two. The quantity text must not contain a comma itself, or it would be cut in the wrong
// place.
std::string cashEntryText(double Kol, Currency Summa) {
    return qx::db::formatNumber("0.###", Kol) + "," + qx::db::formatScaled4("0.00", Summa.raw());
}

// Prices have exactly two decimals here because RegisterRowChange compares them as text.
std::string cashPriceText(Currency Price) { return qx::db::formatScaled4("0.00", Price.raw()); }

// Quantities enter sums as Currency, so products and quotients are calculated in fixed point and
// not in double.
Currency quantity(double Kol) { return Currency::fromDouble(Kol); }

// Kol x Price as a receipt sum.
Currency amount(double Kol, Currency Price) { return RoundMoney(quantity(Kol) * Price); }

// Sum / Kol as a receipt price (0 without a quantity).
Currency cashUnitPrice(Currency Sum, double Kol) {
    // The zero test comes after the conversion, so a quantity too small for Currency, such as
    // 0.00001, also gives price 0 instead of a division by zero.
    const Currency q = quantity(Kol);
    return q.isZero() ? Currency() : RoundMoney(Sum / q);
}

// A missing field and a null both read as 0.
double cashNum(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

Currency cashMoney(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    if (!f || f->isNull()) return Currency();
    // A money field is taken over in its raw scaled form, without a detour through double that
    // could change the last digit.
    return f->type() == qx::db::FieldType::Currency ? Currency::fromRaw(f->asCurrency()) : Currency::fromDouble(f->asFloat());
}

// The register whose lines the rows go to, when one is in use.
TcsCash* rowRegister() {
    // Null both when there is no register and when it is not in use. The returned raw pointer does
    // not keep the register alive, since r gives up its share on return.
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    return r && r->InUse() ? r->Cash() : nullptr;
}

// Unlike rowRegister, this does not ask whether the register is in use: a display can work without
// one.
TcsDisplay* customerDisplay() {
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    return r ? r->Display() : nullptr;
}

void exec(TShop& Shop, const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.ExecSQL();
}

} // namespace doccash

using namespace doccash;

std::string TShopDoc::LastCashError() const { return DocCashState(shop_).LastCashError; }

bool TShopDoc::RegisterReceiptRow(const Moves& DocMove, const ReceiptRow& Row) {
    TCashRowChange c;
    // Flag false marks a row of a saved document. RegisterRowChange then writes no removed-row
    // copy, leaves the customer display alone, and sends the row to the register even when the
    // receipt was held back until the document closed.
    c.Flag = false;
    c.IdSection = Row.IdSection;
    c.IdDoc = Row.IdDoc;
    c.IdRow = Row.IdRow;
    c.IdLabel = Row.IdLabel;
    c.Kol = Row.Kol;
    c.Price = Row.Price.toMoney();
    c.Name = Row.Name;
    c.Code = Row.Code;
    c.NOtdel = Row.NOtdel;
    c.Rows = Row.Rows;
    c.DocTotal = Row.DocTotal.toMoney();
    return RegisterRowChange(DocMove, c);
}

std::string TShopDoc::CalcRatesText(const std::string& Formula, int IdDoc) {
    // A blank formula returns before the document's header and rows are opened.
    if (Trim(Formula).empty()) return {};
    TcsViewQuery& header = OpenHeader(IdDoc);
    TcsViewQuery& rows = OpenRows(IdDoc);
    std::string text;
    EvalDocFormula(Formula, &header, text, &rows);
    return text;
}

void TShopDoc::ResetReceiptRows() {
    // Without this the next registration of a row would be compared with the earlier receipt: 2
    // pieces remembered and 2 now make a difference of 0, and nothing would be sold. The cash
    // log's own memory is not touched here.
    DocSaveState(shop_).RegisteredCashRows.clear();
    DocCashState(shop_).LastCashError.clear();
}

// Callers pass IdAction 0 for a decrease and 1 for a cancellation.
void TShopDoc::WriteCashAction(int IdRowDoc, int IdDoc, int IdLabel, int IdMoves, int IdSection, double Kol,
                               Currency Summa, int IdAction) {
    // A substitute cashier logged in for a moment answers for the action.
    int idUser = 0;
    if (shop_.User) {
        idUser = shop_.User->UserId;
        if (TUser* temp = shop_.User->TempUser(); temp && temp->UserId > 0) idUser = temp->UserId;
    }
    doccash::exec(shop_,
         "INSERT INTO CashAction (Id, IdRowDoc, IdDoc, IdSection, IdMoves, IdLabel, IdAction, IdUser, Kol, Summa, "
         "DateAction) VALUES (Gen_Id(CashAction, 1), :IdRowDoc, :IdDoc, :IdSection, :IdMoves, :IdLabel, :IdAction, "
         ":IdUser, :Kol, :Summa, current_timestamp)",
         {{"IdRowDoc", qx::db::Value(IdRowDoc)},
          {"IdDoc", qx::db::Value(IdDoc)},
          {"IdSection", qx::db::Value(IdSection)},
          {"IdMoves", qx::db::Value(IdMoves)},
          {"IdLabel", qx::db::Value(IdLabel)},
          {"IdAction", qx::db::Value(IdAction)},
          {"IdUser", qx::db::Value(idUser)},
          {"Kol", qx::db::Value(Kol)},
          {"Summa", cashMoneyParam(Summa)}});
}

// Kol is the quantity that went away, not what is left in the row.
void TShopDoc::WriteDeletedRowCopy(int IdDoc, int IdRow, int IdLabel, int IdMoves, double Kol, Currency Cena,
                                   Currency CenaPrice) {
    doccash::exec(shop_,
         "INSERT INTO Doc_CopyRow (Id, IdDoc, IdRow, IdLabel, Kol, Cena, CenaPrice, IdUser, IdMoves, ComputerName, "
         "DateAction) VALUES (Gen_Id(Doc_CopyRow, 1), :IdDoc, :IdRow, :IdLabel, :Kol, :Cena, :CenaPrice, :IdUser, "
         ":IdMoves, :ComputerName, current_timestamp)",
         {{"IdDoc", qx::db::Value(IdDoc)},
          {"IdRow", qx::db::Value(IdRow)},
          {"IdLabel", qx::db::Value(IdLabel)},
          {"Kol", qx::db::Value(Kol)},
          {"Cena", cashMoneyParam(Cena)},
          {"CenaPrice", cashMoneyParam(CenaPrice)},
          {"IdUser", qx::db::Value(shop_.User ? shop_.User->UserId : 0)},
          {"IdMoves", qx::db::Value(IdMoves)},
          {"ComputerName", qx::db::Value(shop_.ComputerName)}});
}

void TShopDoc::DeleteDeletedRowCopies(int IdDoc) {
    doccash::exec(shop_, "DELETE FROM Doc_CopyRow WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
}

// C.Kol is the row's new total, not the change. Two memories keyed by IdRow turn it into
// differences: LoggedRows for the cash log and RegisteredCashRows for the fiscal register. They
// are apart because the register may get rows later than the log, or not at all. False means that
// the register refused the row or lost its connection; with no register in use the answer is true.
bool TShopDoc::RegisterRowChange(const Moves& DocMove, const TCashRowChange& C) {
    TDocCashState& state = DocCashState(shop_);
    std::vector<std::string>& registered = DocSaveState(shop_).RegisteredCashRows;
    const std::string rowKey = std::to_string(C.IdRow);
    bool result = true;

    // 1. What a restricted cash mode keeps of a removed or reduced row: the
    // quantity that went away, at its price.
    if (C.Flag && DocMove.UseRestrictKPM && DocumentSettingsOf(shop_).FixRows) {
        // This step must run before step 2, which overwrites LoggedRows with the new quantity. The
        // earlier quantity is looked for in the log's memory, then in the register's, and last in
        // the row itself if the data set stands on it.
        std::optional<TCashEntry> before = readCashEntry(state.LoggedRows, rowKey);
        if (!before) before = readCashEntry(registered, rowKey);
        const bool onRow = C.Rows && C.Rows->active() && !C.Rows->isEmpty() && qx::db::intOf(*C.Rows, "IdRow") == C.IdRow;
        if (!before && onRow) before = TCashEntry{cashNum(*C.Rows, "Kol"), Currency()};
        // From 5 to 3 gives 2, which is copied; an increase gives a negative number and is not.
        // Rounding to three digits keeps binary remainders of the subtraction from passing as a
        // removed quantity.
        const double removed = before ? RoundToDigits(3, before->Kol - C.Kol) : 0;
        if (removed > 0)
            WriteDeletedRowCopy(C.IdDoc, C.IdRow, C.IdLabel, DocMove.Id, removed, onRow ? cashMoney(*C.Rows, "Cena") : C.Price,
                                C.Price);
    }

    // 2. The cash log's memory of the row.
    const std::vector<std::string> loggedRowsBefore = state.LoggedRows, loggedPricesBefore = state.LoggedPrices;
    // Stays 0 when the row has had more than one price; later steps then work out a unit price
    // from the sums.
    Currency remembered;
    double logKol = 0;
    Currency logSum, logPrice;
    // With CashAction 2 or more the log's memory is not kept, so logKol stays 0 and step 5 writes
    // nothing.
    if (DocMove.CashAction < 2) {
        const std::optional<TCashEntry> previous = readCashEntry(state.LoggedRows, rowKey);
        const TCashEntry prev = previous.value_or(TCashEntry{});
        if (previous && cashValueText(CashMemoryValue(state.LoggedPrices, rowKey)) != cashPriceText(C.Price)) {
            // The mark "-" equals no price text, so once a row has changed its price it counts as
            // mixed until the memory is cleared.
            SetCashMemoryValue(state.LoggedPrices, rowKey, "-");
        } else {
            remembered = RoundMoney(C.Price);
            SetCashMemoryValue(state.LoggedPrices, rowKey, cashPriceText(remembered));
        }
        logKol = RoundToDigits(3, C.Kol - prev.Kol);
        // The difference of the sums carries a change of price too: 2 at 10.00 remembered and now
        // 3 at 12.00 give 36.00 - 20.00 = 16.00 for 1 piece, so logPrice becomes 16.00.
        logSum = RoundMoney(quantity(C.Kol) * C.Price - prev.Summa);
        if (logKol > 0)
            logPrice = cashUnitPrice(logSum, logKol);
        else if (logKol < 0)
            logPrice = remembered > Currency() ? remembered : cashUnitPrice(logSum, logKol);
        // Written only now because the differences above need the previous entry.
        SetCashMemoryValue(state.LoggedRows, rowKey, cashEntryText(C.Kol, amount(C.Kol, C.Price)));
    }

    // 3. The customer display, while the receipt waits for the document.
    if (TcsDisplay* display = customerDisplay();
        display && display->Connected() && DocMove.KKM_PrintCheckAfterClose && C.Flag) {
        const double q = RoundToDigits(3, C.Kol);
        const Currency s = amount(C.Kol, C.Price);
        std::optional<std::string> kolText;
        // A negative quantity is shown only for KindChekKKM 1. Otherwise kolText stays unset and
        // the display keeps its lines.
        if (q > 0 || (q < 0 && DocMove.KindChekKKM == 1)) {
            const Currency unit = remembered > Currency() ? remembered : cashUnitPrice(s, q);
            kolText = qx::db::formatNumber("0.###", q) + "*" + cashPriceText(unit);
        } else if (q == 0) {
            kolText = "0";
        }
        if (kolText) {
            // Name, ". " and quantity together fit 20 characters: "2*25.00" takes 7 and leaves 11
            // for the name. If the quantity text uses up the room, the name is dropped, not the
            // figures.
            const int room = 18 - static_cast<int>(Utf8Length(*kolText));
            const std::string name =
                qx::devices::firstChars(qx::devices::firstChars(C.Name, 20), room > 0 ? static_cast<size_t>(room) : 0);
            std::string total = cashPriceText(C.DocTotal);
            // Pads on the left so that the total ends at the same place: "120.50" gets 8 spaces in
            // front.
            if (total.size() < 14) total = std::string(14 - total.size(), ' ') + total;
            display->ShowLine(name + ". " + *kolText, 1);
            display->ShowLine("Сумма:" + total, 2);
        }
    }

    // 4. The fiscal register.
    bool loggedHere = false;
    // Kept apart from result, which can also turn false below when the connection is lost after a
    // successful operation. Only a refusal stops step 5 from logging the decrease.
    bool refused = false;
    TcsCash* cash = rowRegister();
    if (cash && cash->Connected() && (DocMove.IsKKM == 1 || DocMove.IsKKM == 2) &&
        (DocMove.KindChekKKM == 1 || DocMove.KindChekKKM == 2)) {
        // A receipt printed after closing gets nothing while rows are entered by hand.
        // RegisteredCashRows is not updated either, so when the saved document's rows arrive with
        // Flag false, their full quantities still count as new.
        if (DocMove.KKM_PrintCheckAfterClose && C.Flag) {
            cash->PrintCheckAfterClose = true;
        } else {
            cash->PrintCheckAfterClose = DocMove.KKM_PrintCheckAfterClose;
            const TCashEntry prev = readCashEntry(registered, rowKey).value_or(TCashEntry{});
            // Only the difference from what the register already took is sent: 2 registered and 5
            // now make 3. A row not yet registered starts from 0.
            const double d = RoundToDigits(3, C.Kol - prev.Kol);
            const Currency a = RoundMoney(quantity(C.Kol) * C.Price - prev.Summa);
            // A saved document's receipt takes its rows' exact unit prices;
            // the price logged for the cash log serves rows entered by hand.
            const Currency u = !C.Flag ? C.Price : remembered > Currency() ? remembered : cashUnitPrice(a, d);
            // This only fills the register's current row; Sale, ReturnSale or Storno then acts on
            // it.
            auto fill = [&](Currency Price, double Quantity) {
                cash->Row.Name = C.Name;
                cash->Row.Code = C.Code;
                cash->Row.Price = Price;
                cash->Row.Quantity = Quantity;
                cash->Row.Department = C.NOtdel;
            };
            // Row.Price serves as a running total here: 2 at 25.00 and then 1 at 10.00 leave 60.00
            // with quantity 1. No sale is made in this branch; the single row is kept in the
            // pending list with its own price and quantity.
            if (d > 0 && DocMove.KKM_RegisterOnlySumma) {
                // The receipt carries one line with the total.
                fill(cash->Row.Price + amount(d, u), 1);
                cash->AddPendingRow(cash->Row.GetPrintName(), u, d);
            } else if (d > 0) {
                fill(u, d);
                // The register's operations answer 0 for success.
                result = (DocMove.KindChekKKM == 1 ? cash->Sale() : cash->ReturnSale()) == 0;
            } else if (d < 0 && DocMove.KindChekKKM == 1) {
                // Storno takes a positive quantity, so the sign of the decrease is turned.
                fill(u, -d);
                result = cash->Storno() == 0;
                // Logged once the register took it: a refused storno did not
                // happen.
                if (result && DocMove.CashAction < 2) {
                    // Quantity and sum go into the log negative, since d is below 0. loggedHere
                    // then keeps step 5 from writing the same decrease twice.
                    WriteCashAction(C.IdRow, C.IdDoc, C.IdLabel, DocMove.Id, C.IdSection, d, amount(d, u), 0);
                    loggedHere = true;
                }
            }
            if (result) {
                // The memory moves on only after success. It is also written when the quantity did
                // not change, so that the sum follows a new price.
                SetCashMemoryValue(registered, rowKey, cashEntryText(C.Kol, amount(C.Kol, C.Price)));
                // Taxes printed after each row: the formula over the row alone.
                if (DocMove.KKM_PrintRates == 1) {
                    std::string rates;
                    EvalDocFormula(DocMove.KKM_RatesFormula, nullptr, rates, C.Rows);
                    if (!rates.empty()) cash->PrintReceiptText(rates);
                }
            } else {
                refused = true;
                std::string text;
                cash->GetLastError(text);
                state.LastCashError = text;
                // The next change registers the same difference again.
                state.LoggedRows = loggedRowsBefore;
                // Both lists go back together. If the new quantity stayed in LoggedRows, the
                // repeated change would show a difference of 0 and its decrease would be missing
                // from the log.
                state.LoggedPrices = loggedPricesBefore;
            }
        }
        // The connection can break during the operation itself, so it is asked again afterwards.
        if (!cash->Connected()) {
            // After a refusal LastCashError already holds its text, which is kept.
            if (result) {
                std::string text;
                cash->GetLastError(text);
                state.LastCashError = text;
            }
            result = false;
        }
    }

    // 5. A decrease that the register did not log is logged here.
    if (!loggedHere && !refused && DocMove.CashAction == 1 && logKol < 0)
        WriteCashAction(C.IdRow, C.IdDoc, C.IdLabel, DocMove.Id, C.IdSection, logKol, amount(logKol, logPrice), 0);
    return result;
}

// Writes the cancelled rows to the cash log with quantity and sum negated. With Flag set the rows
// come from what the register took; otherwise, and only for CashAction 1, from the document's own
// rows. Whichever way is taken, the log's memory is emptied at the end.
void TShopDoc::WriteCashCancellation(bool Flag, const Moves& DocMove, int IdSection, int IdDoc, qx::db::DataSet* Rows) {
    TDocCashState& state = DocCashState(shop_);
    if (Flag && DocMove.CashAction < 2) {
        // The list must still be filled at this point, so callers may clear RegisteredCashRows
        // only afterwards.
        for (const std::string& line : DocSaveState(shop_).RegisteredCashRows) {
            // A row that cannot be logged does not keep the others from it.
            try {
                const qx::os::NameValue nv = qx::os::splitNameValue(line);
                const int idRow = StrToIntSafe(nv.name);
                const std::optional<TCashEntry> e = readCashEntry(DocSaveState(shop_).RegisteredCashRows, std::string(nv.name));
                // Lines without a usable row number or value are passed over, and without a data
                // set none can be logged.
                if (idRow <= 0 || !e || !nv.hasEquals || nv.value.empty() || !Rows) continue;
                if (!Rows->active()) Rows->open();
                // The memory line holds no IdLabel, so the row has to be found in the data set;
                // one that is no longer there is not logged.
                if (!Rows->locate("IdRow", qx::db::Value(idRow))) continue;
                WriteCashAction(idRow, IdDoc, qx::db::intOf(*Rows, "IdLabel"), DocMove.Id, IdSection, -e->Kol, -e->Summa, 1);
            } catch (const std::exception&) {
            }
        }
    } else if (DocMove.CashAction == 1 && Rows) {
        // Here one try covers the whole walk: an error ends it, while the rows logged before it
        // stay logged.
        try {
            if (!Rows->active()) Rows->open();
            for (Rows->first(); !Rows->eof(); Rows->next()) {
                Currency sum = cashMoney(*Rows, "Summa");
                // For movements of type "+" Summa_Nac is kept beside Summa and has to be added to
                // get the row's full sum.
                if (DocMove.TypeMove == "+") sum += cashMoney(*Rows, "Summa_Nac");
                WriteCashAction(qx::db::intOf(*Rows, "IdRow"), IdDoc, qx::db::intOf(*Rows, "IdLabel"), DocMove.Id, IdSection,
                                -cashNum(*Rows, "Kol"), -sum, 1);
            }
        } catch (const std::exception&) {
        }
    }
    state.LoggedRows.clear();
    state.LoggedPrices.clear();
}

// Without a register in use nothing happens at all: no log entry is written and the memories stay
// as they are.
void TShopDoc::CancelCurrentCheck(const Moves& DocMove, int IdSection, int IdDoc, qx::db::DataSet* tblDocLocal) {
    TcsCash* cash = rowRegister();
    if (!cash) return;
    // Has to come first, because it reads the registered rows that are cleared at the end of this
    // method.
    WriteCashCancellation(true, DocMove, IdSection, IdDoc, tblDocLocal);
    cash->CancelCheck();
    // The register's line width stays what it said.
    const int width = cash->Row.SizePrintStr;
    // A fresh row also sets Price back, which may hold the running total of a one-line receipt;
    // otherwise the next receipt would start from the cancelled sum.
    cash->Row = TCheckRow{};
    cash->Row.SizePrintStr = width;
    cash->PendingRows.clear();
    // With the memory empty, rows registered again after the cancellation are sent with their full
    // quantities.
    DocSaveState(shop_).RegisteredCashRows.clear();
}
