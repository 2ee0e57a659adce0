/*
 * Compares the paid and allocated sums stored in document headers with sums computed from the
 * payment links, and corrects those that differ. CheckSumOpl opens two grouped queries and the
 * list of documents, all ordered by id, and walks them side by side in one pass, collecting
 * mismatches. It then re-checks the document mismatches, writes the protocol and, if allowed, has
 * the payments service recompute and store each listed sum. The grouped cursors move forward only,
 * so the common order and the common period are what keep the comparison right.
 * RegisterPaidSumsDiagnosticStep wraps this as a diagnostics step.
 */
#include "payments/PaidSumsCheck.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "payments/PlatByDoc.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* kPaidCaption = "Проверка сумм оплачено в документах";
constexpr const char* kPaidBox = "chbCheckSumOpl";

// Money as the columns give it: dialect 1 keeps it as a double, which a SUM
// carries with its drift; read to the four decimals money has.
Currency paidMoney(const qx::db::Value& V) {
    // Null reads as zero, so a header that never had a paid sum equals a document without payments
    // and is not reported.
    if (V.isNull()) return Currency();
    if (const Currency* m = V.asMoney()) return *m;
    return Currency::fromDouble(RoundSqlMoney(V.asDouble()));
}

int64_t paidId(const qx::db::Value& V) { return V.isNull() ? 0 : V.asInt64(); }

std::string paidText(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }

// The queries read in the caller's global transaction when one is open (the
// closing sees its own changes), else in the connection's read transaction.
qx::db::Transaction& paidReadTransaction(TqxSqlConnection& Connection) {
    // The connection is opened on first need, because the choice of transaction below needs a live
    // connection.
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.IsGlobalTransaction ? Connection.GlobalTransDesc.TransactionID
                                                                 : Connection.ReadOnlyTransDesc.TransactionID);
}

// A grouped sum read forward only: the walk moves it on, never back.
class PaidForwardSums {
public:
    // Binds the period, opens the cursor and steps onto the first row. Row() can therefore be read
    // straight after construction, provided AtEnd() is false.
    PaidForwardSums(TqxSqlConnection& Connection, const std::string& Sql, TDateTime From, TDateTime To)
        : statement_(Connection.Attachment(), Sql) {
        statement_.set("Dat1", qx::db::Value(From));
        statement_.set("Dat2", qx::db::Value(To));
        cursor_.emplace(statement_.open(paidReadTransaction(Connection)));
        next();
    }
    bool AtEnd() const { return end_; }
    // Call it only while AtEnd() is false; past the end there is no current row to give.
    const std::vector<qx::db::Value>& Row() const { return cursor_->row(); }
    void next() { end_ = !cursor_->next(); }

private:
    qx::db::Statement statement_;
    // Declared after the statement, so it is destroyed before the statement it reads from. It is
    // optional because it can be opened only once the parameters are bound in the constructor's
    // body.
    std::optional<qx::db::Cursor> cursor_;
    bool end_ = false;
};

// A mismatch kept for later: the id serves the correction, the text the protocol. The text is made
// during the walk, so it shows the sums as they were then, even if the correction later writes
// another value.
struct PaidListed {
    int Id = 0;
    std::string Line;
};

struct PaidDocumentRow {
    int Id = 0;
    std::string NDoc, DateDoc, NameType1, NameSpr1, NameType2, NameSpr2;
    Currency Summa, SummaOpl, SummaToOpl1, SummaToOpl2;
};

// NDoc and the date, the four names, the document's sum and the two sums
// compared (an empty text for 0).
std::string paidLineOf(const PaidDocumentRow& D, Currency Stored, Currency Computed) {
    std::string line = PadRightStr(D.NDoc, 10, " ") + D.DateDoc;
    for (const std::string* name : {&D.NameType1, &D.NameSpr1, &D.NameType2, &D.NameSpr2})
        line += " " + PadRightStr(*name, 15, " ");
    // Stored comes before computed, so a reader of the protocol sees the header's value first and
    // the links' value last.
    for (Currency amount : {D.Summa, Stored, Computed}) line += " " + PadLeftStr(FormatMoneyOrEmpty(amount), 10, " ");
    return line;
}

} // namespace

TPaidSumsCheckResult CheckSumOpl(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
    TPaidSumsCheckResult result;
    TqxSqlConnection& conn = Shop.Connection();
    TShopPlatByDoc& payments = Shop.Service<TShopPlatByDoc>();
    // Either flag suppresses the question, and the corrections then start without one. AutoCorrect
    // also skips the re-check further down, since the correction sums the links again anyway.
    const bool ask = !Options.AutoCorrect && !Options.Unattended;

    std::unique_ptr<TShopProgress> progress = ShopScreen().Progress(
        {.Caption = kPaidCaption, .Msg = "%D из %D ", .ShowTime = true, .StepTimeRefresh = 3, .StepPositionRefresh = 1000});
    auto say = [&](const std::string& Line) {
        progress->SetLines({Line});
        progress->UpdateText();
    };
    // Closes the progress window on each way out, an exception from a query included. It is
    // declared after the progress object and so runs while that object still exists.
    struct CloseProgress {
        TShopProgress& p;
        ~CloseProgress() { p.Close(); }
    } closeProgress{*progress};

    const std::string stars(73, '*');
    Protocol.File = DiagnosticProtocolFileName(Shop, "SumOpl_", true);
    AppendBlockToLog(Protocol.File, {stars, " ----------- " + std::string(kPaidCaption),
                                     " ----------- Начало работы программы - " + NowToStr()});

    // The time of day is cut off both ends, and the queries include both dates. The three queries
    // must get the same period: a narrower one for a sum would show up as false mismatches.
    const TDateTime from = Options.DateFrom.datePart(), to = Options.DateTo.datePart();
    say("Открытие запросов: Суммы оплачено");
    // One row per document with the sum of its links to posted payments, where the link's order
    // flag equals the document's. The condition on M_Plat.Status drops documents without such
    // links in spite of the outer joins, so a missing row means a sum of zero. In Firebird the +0
    // keeps an index on the column from being used.
    PaidForwardSums paid(conn,
                     "select M_Doc.Id as IdDoc, SUM(P.Summa) AS S \n"
                     "\tfrom (Main M_Doc\n"
                     "\tleft outer join PlatByDoc P on P.IdDoc = M_Doc.Id)\n"
                     " left outer join Main M_Plat on P.IdPlat = M_Plat.Id\n"
                     " where M_Doc.DateDoc >= :Dat1 and M_Doc.DateDoc <= :Dat2 and M_Plat.Status+0 > 0 AND \n"
                     " \tP.IsInvoice = M_Doc.IsInvoice\n"
                     "group by M_Doc.Id\n"
                     "order by M_Doc.Id",
                     from, to);
    say("Открытие запросов: Суммы разнесенной оплаты");
    // The same idea from the payment's side: the period applies to the payment's date, and the
    // linked document may lie outside it. The second sort key matters, because the walk takes kind
    // 1 before kind 2.
    PaidForwardSums given(conn,
                      "select M_Plat.Id as IdPlat, P.TypeKontragent, SUM(P.Summa) AS S \n"
                      "\tfrom (Main M_Plat\n"
                      "\tleft outer join PlatByDoc P on P.IdPlat = M_Plat.Id)\n"
                      " left outer join Main M_Doc on P.IdDoc = M_Doc.Id\n"
                      " where M_Plat.DateDoc >= :Dat1 and M_Plat.DateDoc <= :Dat2 and M_Plat.Status+0 > 0 AND \n"
                      " \tM_Doc.IsInvoice+0 = 0 AND M_Doc.Status+0 > 0 AND P.IsInvoice+0 = 0 \n"
                      "group by M_Plat.Id, P.TypeKontragent\n"
                      "order by M_Plat.Id, P.TypeKontragent",
                      from, to);
    say("Открытие запросов: Список документов");
    // Only the columns the lines and the comparisons need.
    const TSelectedRows docs = SelectRows(
        Shop.DatabaseName(),
        "SELECT Id, NDoc, DateDoc, NameType1, NameSpr1, NameType2, NameSpr2, Summa, SummaOpl, SummaToOpl1, "
        "SummaToOpl2 FROM main WHERE Main.datedoc >= :Dat1 AND Main.datedoc <= :Dat2 ORDER BY Main.Id",
        {{"Dat1", qx::db::Value(from)}, {"Dat2", qx::db::Value(to)}});
    result.Documents = static_cast<int>(docs.Rows.size());
    progress->SetMaxValue(result.Documents);
    say("Обработка документов");

    std::vector<PaidListed> documents, plats;
    for (size_t i = 0; i < docs.Rows.size(); ++i) {
        const std::vector<qx::db::Value>& r = docs.Rows[i];
        progress->SetPosition(static_cast<int>(i + 1));
        PaidDocumentRow d;
        d.Id = static_cast<int>(paidId(r[0]));
        d.NDoc = paidText(r[1]);
        d.DateDoc = r[2].isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", r[2].asDateTime());
        d.NameType1 = paidText(r[3]);
        d.NameSpr1 = paidText(r[4]);
        d.NameType2 = paidText(r[5]);
        d.NameSpr2 = paidText(r[6]);
        d.Summa = paidMoney(r[7]);
        d.SummaOpl = paidMoney(r[8]);
        d.SummaToOpl1 = paidMoney(r[9]);
        d.SummaToOpl2 = paidMoney(r[10]);

        // What the posted payments give the document.
        while (!paid.AtEnd() && paidId(paid.Row()[0]) < d.Id) paid.next();
        // The cursor stops at the first id not below the document's. With grouped rows for 3 and 7
        // and a document 5, row 3 is passed, row 7 does not match, the computed sum is zero, and
        // row 7 stays in place for document 7.
        const Currency computed =
            RoundMoney(!paid.AtEnd() && paidId(paid.Row()[0]) == d.Id ? paidMoney(paid.Row()[1]) : Currency());
        const Currency stored = RoundMoney(d.SummaOpl);
        if (computed != stored) documents.push_back({d.Id, paidLineOf(d, stored, computed)});

        // What the document, as a payment, gives by kind of counterparty.
        auto kindOf = [&] { return given.Row()[1].isNull() ? 0 : given.Row()[1].asInt64(); };
        auto mine = [&] { return !given.AtEnd() && paidId(given.Row()[0]) == d.Id; };
        while (!given.AtEnd() && paidId(given.Row()[0]) < d.Id) given.next();
        // The kinds must go in ascending order, as the cursor cannot go back. If a payment has a
        // row for kind 2 alone, kind 1 finds nothing below it and compares with zero, leaving the
        // row for the next turn.
        for (int kind : {1, 2}) {
            while (mine() && kindOf() < kind) given.next();
            const Currency k = RoundMoney(mine() && kindOf() == kind ? paidMoney(given.Row()[2]) : Currency());
            const Currency held = kind == 1 ? d.SummaToOpl1 : d.SummaToOpl2;
            // Each kind is listed on its own, so a payment wrong in both gives two lines and
            // counts twice in Found().
            if (RoundMoney(held) != k) plats.push_back({d.Id, paidLineOf(d, held, k)});
        }
    }

    // What changed since the walk, or what the payments count otherwise
    // (a link whose order flag differs from its document's), is no error.
    if (!Options.AutoCorrect && !documents.empty()) {
        say("Перепроверка сумм оплачено в документах");
        TShopDoc& service = ShopDocOf(Shop);
        // Goes from the end, so that erasing an entry does not shift those still to be visited.
        for (size_t n = documents.size(); n-- > 0;) {
            TcsViewQuery& h = service.OpenHeader(documents[n].Id);
            const Currency held = h.isEmpty() ? Currency() : paidMoney(h["SummaOpl"].value());
            Currency sum;
            // With false the service computes the sum without writing it. The header is read
            // afresh above; a document that has vanished counts as holding zero.
            payments.CheckSummaOpl(documents[n].Id, sum, false);
            if (sum == held) documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    // The result's lines are filled after the re-check, so Found() and the question below count
    // what remained.
    for (const PaidListed& l : documents) result.DocumentLines.push_back(l.Line);
    for (const PaidListed& l : plats) result.PaymentLines.push_back(l.Line);

    if (result.Found() > 0) {
        std::vector<std::string> lines{"Найдены ошибки: "};
        lines.insert(lines.end(), result.DocumentLines.begin(), result.DocumentLines.end());
        lines.insert(lines.end(), result.PaymentLines.begin(), result.PaymentLines.end());
        AppendBlockToLog(Protocol.File, lines);
        // When no question is due, the short circuit keeps the dialog from being shown. Otherwise
        // the first button, answer 1, starts the corrections; a refusal leaves the findings in the
        // protocol and the result.
        const bool correct = !ask || AnyDialog(kPaidCaption,
                                               "Найдено " + std::to_string(result.Found()) + " ошибок. Исправлять ?",
                                               "!Да(bkOk),Нет(bkClose)") == 1;
        if (correct) {
            say("Исправление ошибок в документах");
            progress->SetMaxValue(result.Found());
            int position = 0;
            // Puts a failure in the log file and in the caller's protocol lines, and shows a box
            // unless the run is unattended. It does not stop the loop, so one bad document does
            // not hold up the others.
            auto failed = [&](const std::string& What, int Id, const std::string& Error) {
                ++result.Failed;
                const std::string text = What + " (IdDoc = " + std::to_string(Id) + "): " + Error;
                AppendToLog(Protocol.File, text);
                Protocol.Lines.push_back(text);
                if (!Options.Unattended) ShowInfo(text);
            };
            for (const PaidListed& l : documents) {
                progress->SetPosition(++position);
                // The links are summed again with the document held, as an
                // allocation holds it to add its payment: a payment allocated
                // meanwhile is in the sum, never written over. In the
                // caller's global transaction when one is open (the closing
                // takes it back if it fails), else in its own.
                try {
                    Currency sum;
                    bool written = false;
                    // Three outcomes: a refusal counts as failed, a write as corrected, and
                    // success with nothing written as neither. Corrected plus Failed can thus be
                    // less than Found().
                    if (!payments.CheckSummaOpl(l.Id, sum, true, &written))
                        failed("Ошибка при обновлении суммы оплачено", l.Id, payments.LastError);
                    else if (written)
                        ++result.Corrected;
                } catch (const std::exception& e) {
                    failed("Ошибка при обновлении суммы оплачено", l.Id, e.what());
                }
            }
            for (const PaidListed& l : plats) {
                progress->SetPosition(++position);
                bool ok = true;
                std::string error;
                // Both kinds are recomputed whichever one was listed, and the second is tried even
                // if the first failed. The entry counts once, and the message carries the last
                // error.
                for (int kind : {1, 2}) {
                    try {
                        Currency sum;
                        if (!payments.CheckSummaToOpl(l.Id, sum, kind, true)) {
                            ok = false;
                            error = payments.LastError;
                        }
                    } catch (const std::exception& e) {
                        ok = false;
                        error = e.what();
                    }
                }
                if (ok) ++result.Corrected;
                else failed("Ошибка при обновлении суммы разнесенной оплаты", l.Id, error);
            }
        }
    }

    // The closing block is written even when nothing was found, so the protocol shows that the
    // check ran to its end.
    AppendBlockToLog(Protocol.File, {"Закончена проверка сумм оплачено в документах ",
                                     " ------------------- Окончание работы программы - " + NowToStr(),
                                     "Обнаружено ошибок: " + std::to_string(result.Found()), stars});
    Protocol.Lines.push_back("Обработано документов: " + std::to_string(result.Documents) +
                             ". Обнаружено ошибок: " + std::to_string(result.Found()));
    Protocol.Lines.push_back("Протокол: " + Protocol.File);
    return result;
}

void RegisterPaidSumsDiagnosticStep() {
    RegisterDiagnosticStep(
        {.Name = "SUMMAOPLBYDOC",
         .Page = TDiagnosticPage::Docs,
         .CheckBox = kPaidBox,
         .Caption = "Проверка сумм \"оплачено\" в документах",
         .TabOrder = 5,
         .RunOrder = 7,
         .ListOrder = 5,
         .UsesAutoCorrect = true,
         .UsesPeriod = true,
         .ReportsTimeSpan = true,
         .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
             // Without dates (a command line that names none) the period is
             // the window's first one: from the enterprise's first day to today.
             TDiagnosticOptions o = Options;
             // The default period applies when both dates are missing; a single given date is left
             // as it is. If the shop has no first day either, the period starts on 01.01.1901.
             if (o.DateFrom.isEmptyDate() && o.DateTo.isEmptyDate()) {
                 o.DateFrom = Shop.MinDate.isEmptyDate() ? TDateTime::fromDate(1901, 1, 1) : Shop.MinDate;
                 o.DateTo = TDateTime::today();
             }
             // The step succeeds when no correction failed. Mismatches that were found and left
             // uncorrected at the user's choice do not make it fail.
             return CheckSumOpl(Shop, o, Protocol).Failed == 0;
         }});
}
