// Running balances of analytic records and the quantities that later
// documents took from the rows of a document.
//
// The balance of a record R is Saldo0 + the sums (Summa + Summa2) of posted
// documents with IdSpr1 = R - the sums (Summa) of posted documents with
// IdSpr2 = R; in the document currency the SummaV sums alike, without an
// opening balance. Posted means Status above 0 and no customer order.

#include "trade/core/Shop.h"
#include "core/data/IdList.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"
#include "core/data/ShopTransaction.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/LockedState.h"
#include "trade/core/DocStatusRow.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/SqlText.h"
#include "trade/core/ShopScreen.h"

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace shopcolumns;

// Holds the stored balances of one record beside the document sums they are checked against.
// saldoSums fills it, and IsSprSaldoValid and RecalcSprSaldo compare the two sides. When the
// record is absent, the fields taken from CommonSpr keep their defaults, so the balances read as
// zero.
struct TShop::SaldoSums {
    bool Found = false;
    int IdType = 0;
    Currency Saldo0, Current, CurrentV;
    Currency Debit, DebitV, Credit, CreditV;

    // With Saldo0 100.00, Debit 50.00 and Credit 30.00 the result is 120.00. It is rounded here,
    // so callers must round the stored balance too before they test for equality.
    Currency Calculated() const { return RoundMoney(Saldo0 + Debit - Credit); }
    Currency CalculatedV() const { return RoundMoney(DebitV - CreditV); }
};

namespace {

// Adding 0 to a column makes it an expression, which keeps the optimizer from choosing an index on
// that column, so the search goes by IdSpr1 or IdSpr2. The typs=0 condition is the one that the
// bulk sums in CheckCurrentSaldo lack.
const std::string kSaldoSumsWhere = " AND status+0 > 0 AND typs=0 AND IsInvoice+0 = 0";
// saldoSums reads these columns by position, so their order must stay. The text ends with the
// WHERE clause because callers append WITH LOCK to it.
const std::string kSaldoRecord = "SELECT Id_Type, Saldo0, CurrentSaldo, CurrentSaldoV FROM CommonSpr WHERE Id = :Id";
// Tolerance of the bulk comparison in CheckCurrentSaldo; a difference of exactly this amount still
// passes.
const Currency kCent = Currency::fromRaw(100);

Currency absMoney(Currency c) { return c < Currency() ? -c : c; }

// The first row of a statement run in the transaction.
std::vector<qx::db::Value> firstRow(qx::db::Attachment& att, qx::db::Transaction& tx, const std::string& sql,
                                    int id) {
    // Gives an empty vector when the statement finds no row, so callers test for that before they
    // index. The row is copied out before the cursor closes.
    qx::db::Statement st(att, sql);
    st.set("Id", id);
    qx::db::Cursor c = st.open(tx);
    if (!c.next()) return {};
    std::vector<qx::db::Value> row = c.row();
    c.close();
    return row;
}

// An empty list means "no restriction" to the callers, so they test for it first and never ask
// this function about it.
bool typeListed(std::string_view List, int IdType) {
    return IdList::ParseStrict(List).Contains(IdType);
}

} // namespace

// ---------------------------------------------------------------------------
// Postings

bool TShop::AddSprSaldo(int /*IdType*/, int IdSpr, Currency Summa, Currency SummaV) {
    // Without a record, or with both amounts zero, there is nothing to post, and that counts as
    // success.
    if (IdSpr <= 0 || (Summa.isZero() && SummaV.isZero())) return true;
    // The prepared statement is reused between postings and built anew only when ListSprForSaldo
    // differs from the list it was made with, because the type condition is part of its text.
    if (!saldoUpdate_ || saldoUpdateTypes_ != ListSprForSaldo) {
        // The restriction to the listed types is fixed when the statement is made.
        auto q = std::make_unique<TcsExecSQLQuery>();
        TSqlCondition types;
        try {
            // The new statement stays in the local q until it is complete. If building it fails,
            // the members keep their former values and the next call tries again.
            q->SetSQLConnection(&Connection());
            types = SQLWhereFromCommaString(ListSprForSaldo, "CommonSpr.Id_Type", "IdType");
        } catch (const std::exception& e) {
            WriteErrorLog(e.what());
            return false;
        }
        // The amounts are added inside the database rather than read, changed and written back, so
        // postings by other workstations accumulate instead of overwriting each other.
        std::string sql = "UPDATE CommonSpr SET CurrentSaldo = CurrentSaldo + :Summa, \n"
                          "\tCurrentSaldoV = CurrentSaldoV + :SummaV  WHERE id = :IdSpr";
        // The type is tested against the record itself, which is why the IdType argument is not
        // needed. For a record of an unlisted type the statement matches no row and its balance
        // stays as it was.
        if (!types.Empty()) sql += "\n AND " + types.Text;
        q->SetSQL(sql);
        types.ApplyTo(*q);
        saldoUpdate_ = std::move(q);
        saldoUpdateTypes_ = ListSprForSaldo;
    }
    saldoUpdate_->ParamByName("Summa") = moneyValue(Summa);
    saldoUpdate_->ParamByName("SummaV") = moneyValue(SummaV);
    saldoUpdate_->ParamByName("IdSpr") = qx::db::Value(IdSpr);
    return ExecQuery(saldoUpdate_.get());
}

// Posts the credit side by negating both amounts, so the same cached statement and type
// restriction serve both directions.
bool TShop::SubSprSaldo(int IdType, int IdSpr, Currency Summa, Currency SummaV) {
    return AddSprSaldo(IdType, IdSpr, -Summa, -SummaV);
}

// Answers the balance kept in the record, without summing documents; IsSprSaldoValid is the method
// that compares the two.
Currency TShop::GetCurrentSaldo(int IdSpr) { return asMoney(column(GetCommonSpr(IdSpr), "CurrentSaldo")); }

Currency TShop::GetCurrentSaldoV(int IdSpr) { return asMoney(column(GetCommonSpr(IdSpr), "CurrentSaldoV")); }

// ---------------------------------------------------------------------------
// One record

TShop::SaldoSums TShop::saldoSums(TqxSqlConnection& Conn, qx::db::Transaction* Tx, int IdSpr) {
    qx::db::Attachment& att = Conn.Attachment();
    std::optional<qx::db::Transaction> own;
    // Without a caller's transaction a read-only one is opened here. It lives until the function
    // returns, so the record and both sums are read in the same transaction.
    if (!Tx) Tx = &own.emplace(att, qx::db::TransactionOptions{.readOnly = true});
    SaldoSums s;
    // In a write transaction the record stays locked until it ends.
    const std::vector<qx::db::Value> rec =
        firstRow(att, *Tx, kSaldoRecord + (Tx->options().readOnly ? "" : " WITH LOCK"), IdSpr);
    if (!rec.empty()) {
        s.Found = true;
        s.IdType = asInt(rec[0]);
        s.Saldo0 = asMoney(rec[1]);
        s.Current = asMoney(rec[2]);
        s.CurrentV = asMoney(rec[3]);
    }
    // Only the debit side includes Summa2; the credit query below takes summa alone. The SummaV
    // sums have no such addition on either side.
    const std::vector<qx::db::Value> debit =
        firstRow(att, *Tx,
                 "SELECT SUM(summa + Summa2) AS S, SUM(summaV) AS S_V FROM main WHERE IdSpr1 = :Id" + kSaldoSumsWhere,
                 IdSpr);
    const std::vector<qx::db::Value> credit = firstRow(
        att, *Tx, "SELECT SUM(summa) AS S, SUM(summaV) AS S_V FROM main WHERE IdSpr2 = :Id" + kSaldoSumsWhere, IdSpr);
    if (!debit.empty()) {
        s.Debit = asMoney(debit[0]);
        s.DebitV = asMoney(debit[1]);
    }
    if (!credit.empty()) {
        s.Credit = asMoney(credit[0]);
        s.CreditV = asMoney(credit[1]);
    }
    return s;
}

bool TShop::IsSprSaldoValid(int IdSpr) {
    if (IdSpr <= 0) return true;
    const SaldoSums s = saldoSums(Connection(), nullptr, IdSpr);
    // AddSprSaldo does not maintain the balances of unlisted types, so a difference there is
    // expected and the record counts as valid.
    if (!ListSprForSaldo.empty() && !typeListed(ListSprForSaldo, s.IdType)) return true;
    return RoundMoney(s.Current) == s.Calculated() && RoundMoney(s.CurrentV) == s.CalculatedV();
}

bool TShop::RecalcSprSaldo(int IdSpr) {
    if (IdSpr <= 0) return true;
    TqxSqlConnection& conn = Connection();
    // statement and logged describe the query being run, so that the handler below can log the one
    // that failed. They start with the locking read and are replaced before each update.
    std::string statement = kSaldoRecord + " WITH LOCK";
    std::vector<std::pair<std::string, std::string>> logged{{"Id", std::to_string(IdSpr)}};
    try {
        OwnTransaction t(conn);
        // The transaction allows writing, so this call locks the record before it sums the
        // documents. A posting elsewhere that updates the same record has to wait until this
        // transaction ends.
        const SaldoSums s = saldoSums(conn, &t.tx(), IdSpr);
        auto set = [&](const char* sql, const char* param, Currency value) {
            statement = sql;
            logged = {{param, value.toFixed(2)}, {"IdSpr", std::to_string(IdSpr)}};
            qx::db::Statement st(t.att(), sql);
            st.set(param, moneyValue(value));
            st.set("IdSpr", IdSpr);
            st.execute(t.tx());
        };
        // Each column is written only when it differs. With a stored 110.00 and a calculated
        // 120.00 the first update runs, while a matching SummaV balance is left alone.
        if (RoundMoney(s.Current) != s.Calculated())
            set("UPDATE CommonSpr SET CurrentSaldo = :CurrentSum WHERE Id = :IdSpr", "CurrentSum", s.Calculated());
        if (RoundMoney(s.CurrentV) != s.CalculatedV())
            set("UPDATE CommonSpr SET CurrentSaldoV = :CurrentSumV WHERE Id = :IdSpr", "CurrentSumV", s.CalculatedV());
        t.commit();
        return true;
    } catch (const std::exception& e) {
        logFailedQuery(ReplaceSubStr("SQL Server Error", e.what(), ""), statement, logged);
        return false;
    }
}

// ---------------------------------------------------------------------------
// All records

void TShop::CheckCurrentSaldo(bool AskBeforeRepair, std::string& ProtocolFile) {
    const std::unique_ptr<TShopProgress> progress = ShopScreen().Progress(
        {.Caption = "Проверка текущего сальдо", .Msg = "Обработано %D из %D", .StepTimeRefresh = 3, .StepPositionRefresh = 50});
    // Names the current stage on screen; needed before each query because the position does not
    // move while one is being opened.
    auto say = [&](const std::string& line) {
        progress->SetLines({line});
        progress->UpdateText();
    };

    const std::string stars(73, '*');
    // The caller's string is overwritten with the protocol's path, which combines the
    // workstation's name and the time to the second.
    ProtocolFile = LogDir + SafeWorkstationFileName(currentMachine()) +
                   FormatDateTime("ddmmyyyy_hhnnss", TDateTime::now()) + ".prt";
    AppendToLog(ProtocolFile, stars);
    AppendToLog(ProtocolFile, "Проверка текущего сальдо справочников. ");
    AppendToLog(ProtocolFile, " ----------- Начало работы программы - " + NowToStr());

    TqxSqlConnection& conn = Connection();
    // Loads the complete result into memory, so the three sets can be walked side by side after
    // their queries have run.
    auto read = [&](const std::string& line, const std::string& sql) {
        say(line);
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        return OpenRows(q);
    };
    const TSelectedRows records =
        read("Открытие запроса: Аналитический справочник", "SELECT * FROM CommonSpr ORDER BY Id");
    // The order by record number is required by the merge below, as is the same order in the other
    // two queries.
    const TSelectedRows debit =
        read("Открытие запроса: Дебет",
             "SELECT IdSpr1, SUM(summa + Summa2) AS S, SUM(summaV) AS S_V FROM main \n"
             "WHERE IdSpr1 > 0 AND Status+0 > 0 AND IsInvoice+0 = 0\nGROUP BY IdSpr1\nORDER BY IdSpr1");
    const TSelectedRows credit =
        read("Открытие запроса: Кредит",
             "SELECT IdSpr2, SUM(summa) AS S, SUM(summaV) AS S_V FROM main \n"
             "WHERE IdSpr2 > 0 AND Status+0 > 0 AND IsInvoice+0 = 0\nGROUP BY IdSpr2\nORDER BY IdSpr2");
    progress->SetMaxValue(static_cast<int>(records.Rows.size()));

    std::vector<std::string> lines;
    std::vector<int> suspects;
    int processed = 0;
    // d and c are the merge positions in the debit and credit sums and only move forward. With
    // records 3, 5, 8 and debit rows 3, 8, the position stands at 8 while record 5 is handled; the
    // numbers differ, so 5 gets no debit.
    size_t d = 0, c = 0;
    for (size_t i = 0; i < records.Rows.size(); ++i) {
        progress->SetPosition(progress->Position() + 1);
        // Counted before the type filter, so the total in the protocol includes records that were
        // skipped.
        ++processed;
        const int id = asInt(records.Field(i, "Id"));
        while (d < debit.Rows.size() && asInt(debit.Rows[d][0]) < id) ++d;
        while (c < credit.Rows.size() && asInt(credit.Rows[c][0]) < id) ++c;
        if (!ListSprForSaldo.empty() && !typeListed(ListSprForSaldo, asInt(records.Field(i, "Id_Type")))) continue;
        // The opening balance enters only the main currency; balanceV starts from zero, as in
        // SaldoSums.
        Currency balance = asMoney(records.Field(i, "Saldo0"));
        Currency balanceV;
        if (d < debit.Rows.size() && asInt(debit.Rows[d][0]) == id) {
            balance += asMoney(debit.Rows[d][1]);
            balanceV += asMoney(debit.Rows[d][2]);
        }
        if (c < credit.Rows.size() && asInt(credit.Rows[c][0]) == id) {
            balance -= asMoney(credit.Rows[c][1]);
            balanceV -= asMoney(credit.Rows[c][2]);
        }
        const Currency current = asMoney(records.Field(i, "CurrentSaldo"));
        const Currency currentV = asMoney(records.Field(i, "CurrentSaldoV"));
        // This is a coarse first pass with a tolerance, whereas IsSprSaldoValid demands equality
        // after rounding. A difference within kCent is therefore never reported or repaired here.
        if (absMoney(balance - RoundMoney(current)) > kCent || absMoney(balanceV - currentV) > kCent) {
            // lines and suspects run in parallel: entry i of one describes entry i of the other,
            // so both must be extended and erased together.
            lines.push_back(PadRightStr(TrimRight(asText(records.Field(i, "Name"))), 30, " ") + " " +
                            PadLeftStr(FormatMoneyOrEmpty(current), 12, " ") + " " +
                            PadLeftStr(FormatMoneyOrEmpty(balance), 12, " "));
            suspects.push_back(id);
        }
    }

    if (!suspects.empty()) {
        // The sums above count every posted document; a record whose own
        // check (ordinary documents only) passes is no error.
        say("Дополнительная проверка");
        // Goes from the end so that erasing does not disturb entries still to be checked: removing
        // index 2 of five shifts only 3 and 4, which are already done.
        for (size_t i = suspects.size(); i-- > 0;) {
            if (IsSprSaldoValid(suspects[i])) {
                suspects.erase(suspects.begin() + static_cast<std::ptrdiff_t>(i));
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    if (!suspects.empty()) {
        std::vector<std::string> block{PadCenterStr("Наименование", 30, " ") + " " + PadCenterStr("Сальдо", 12, " ") +
                                           " " + PadCenterStr("Рассчитано", 12, " "),
                                       "Найдены ошибки: "};
        block.insert(block.end(), lines.begin(), lines.end());
        AppendBlockToLog(ProtocolFile, block);
        // Without AskBeforeRepair the dialog is never shown. Otherwise only the first button,
        // answer 1, starts the repair.
        const bool repair =
            !AskBeforeRepair || AnyDialog("Проверка текущих остатков",
                                          "Найдено " + std::to_string(suspects.size()) + " ошибок. Исправлять ?",
                                          "!Да(bkOk),Нет(bkClose)") == 1;
        if (repair) {
            say("Исправление ошибок");
            // RecalcSprSaldo reads and locks the record again and computes fresh sums, so the
            // balances found above are not what gets written. A failure is logged there and the
            // loop goes on.
            for (int id : suspects) RecalcSprSaldo(id);
        }
    }

    AppendToLog(ProtocolFile, "Закончена проверка текущего сальдо справочников. ");
    AppendToLog(ProtocolFile, " ------------------- Окончание работы программы - " + NowToStr());
    // The error count is what remained after the second check, and it includes records repaired
    // just now.
    AppendToLog(ProtocolFile, "Обработано позиций: " + std::to_string(processed) +
                                  ". Обнаружено ошибок: " + std::to_string(suspects.size()));
    AppendToLog(ProtocolFile, stars);
    progress->Close();
}

// ---------------------------------------------------------------------------
// Linked rows

bool TShop::CheckLinkedRowsKol(int IdDoc, bool Repair, std::string_view Suffix) {
    // The suffix names columns (IdRowBack, KolBack, SummaBack).
    if (!Suffix.empty() && !qx::db::isPlainIdentifier("X" + std::string(Suffix)))
        throw std::invalid_argument("Недопустимый вид связи строк: " + std::string(Suffix));
    const std::string sfx(Suffix);
    TqxSqlConnection& conn = Connection();
    // A repair holds the document's header before it counts: a return posted
    // elsewhere adds to these rows and to this header, so it comes wholly
    // before the count or after the repair, never in between.
    std::optional<OwnGlobalTransaction> unit;
    // A mere check takes no lock and opens no transaction here. If the header's state is refused,
    // the user sees the reason and nothing is counted or changed.
    if (Repair) {
        unit.emplace(conn);
        try {
            RequireLockedState(conn, DocStatusRow(IdDoc));
        } catch (const TStateRefused& e) {
            ShowError(e.what());
            return false;
        }
    }
    TcsViewQuery linked;
    linked.SetSQLConnection(&conn);
    // Sums the quantities that posted rows took from one row. With the suffix Back, rows are found
    // by IdRowBack and the result is compared with KolBack. Column names cannot be parameters, so
    // the suffix goes into the text, hence the identifier check above.
    linked.SetSQL("SELECT SUM(Doc.kol) AS K \nFROM Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id  \nWHERE Doc.IdRow" +
                  sfx + " = :IdRow AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0");

    // Remembers what each row stores and what was counted, so that corrections can be made after
    // the reading query is closed.
    struct Row {
        int Id;
        double Taken, Linked;
    };
    std::vector<Row> rows;
    bool ok = true;
    Currency total;
    TcsViewQuery& r = Documents().OpenRows(IdDoc);
    for (; !r.eof(); r.next()) {
        const int id = asInt(column(r, "Id"));
        OpenByParam(&linked, "IdRow", Variant(id));
        const qx::db::Value k = column(linked, "K");
        // SUM gives null when no posted row refers to this one, which means that nothing was
        // taken.
        const double linkedKol = k.isNull() ? 0.0 : k.asNumber();
        linked.close();
        const qx::db::Value taken = column(r, "Kol" + sfx);
        const double takenKol = taken.isNull() ? 0.0 : taken.asNumber();
        rows.push_back({id, takenKol, linkedKol});
        // Once false it stays false, but the loop continues because a repair needs all the rows
        // and the full total.
        if (ok) ok = takenKol == linkedKol;
        const qx::db::Value kol = column(r, "Kol");
        const double rowKol = kol.isNull() ? 0.0 : kol.asNumber();
        // Values the taken quantity at the row's own price: Summa 100.00 for Kol 4 with 3 taken
        // adds 75.00. Each share is rounded before it is added. Rows without a positive quantity
        // add nothing, which also avoids dividing by zero.
        if (rowKol > 0) total += RoundMoney(asMoney(column(r, "Summa")).toDouble() / rowKol * linkedKol);
    }
    r.close();
    // Reads the header afresh at each call, so the test during a repair sees its state after the
    // row updates.
    auto headerSum = [&] {
        TcsViewQuery& h = Documents().OpenHeader(IdDoc);
        const Currency sum = RoundMoney(asMoney(column(h, "Summa" + sfx)));
        h.close();
        return sum;
    };
    if (ok) ok = headerSum() == RoundMoney(total);
    // Past this point Repair is true, so unit holds a transaction and may be dereferenced for the
    // commit.
    if (ok || !Repair) return ok;

    // The corrections of one document stand or fall together.
    ok = true;
    for (const Row& row : rows) {
        if (!ok) break;
        // Rows that already agree are not touched, and the first failed update ends the loop.
        if (row.Taken != row.Linked)
            ok = ExecSQL("UPDATE Doc SET Kol" + sfx + "= :Kol" + sfx + " WHERE Id = :IdRow",
                         {{"Kol" + sfx, qx::db::Value(row.Linked)}, {"IdRow", qx::db::Value(row.Id)}});
    }
    if (ok && headerSum() != RoundMoney(total))
        ok = ExecSQL("UPDATE Main SET\tSumma" + sfx + " = :Summa" + sfx + "\nWHERE Id = :IdDoc",
                     {{"Summa" + sfx, moneyValue(RoundMoney(total))}, {"IdDoc", qx::db::Value(IdDoc)}});
    // Reached with ok false, the commit is skipped and the method answers false.
    if (ok) unit->commit();
    return ok;
}
