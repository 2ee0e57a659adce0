/*
 * Compares the quantity stored in each document row with the sum of its cost records, and repairs
 * the rows that differ. The first pass only reads and collects row ids; the second locks, sums
 * again and writes one row at a time, so it does not rely on the figures of the first. Both use
 * the caller's global transaction when one is open. The closing and the diagnostics step are thin
 * wrappers that run the same check with different options.
 */
#include "costing/CalcSum0KolCheck.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <exception>
#include <memory>
#include <vector>

namespace {

constexpr const char* kSum0KolBox = "chbReCalcSum0Kol";
constexpr const char* kSum0KolCaption = "Проверка количества отгружено в базе расчета себестоимости (CALCSUM0)";

// A SUM over no records is null in SQL, so null has to count as zero here.
double sum0KolNumber(const qx::db::Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }
int64_t sum0KolId(const qx::db::Value& V) { return V.isNull() ? 0 : V.asInt64(); }
std::string sum0KolText(double V) { return qx::db::formatNumber("0.#####", V); }

// The reads see what the caller's global transaction (the closing's) has
// done when one is open.
qx::db::Transaction& sum0KolReadTransaction(TqxSqlConnection& Connection) {
    // Opened first, because the lookup below needs a live connection. Without a global transaction
    // the read-only one serves the reads.
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.IsGlobalTransaction ? Connection.GlobalTransDesc.TransactionID
                                                                 : Connection.ReadOnlyTransDesc.TransactionID);
}

} // namespace

// Found is set only after the whole walk, so a failure during the walk leaves it at 0 while Rows
// tells how far the walk came. Corrected grows row by row and keeps its value when a later row
// fails.
TCalcSum0KolCheckResult ReCalcSum0Kol(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
    TCalcSum0KolCheckResult result;
    // The question is put only when both options are off; either one alone lets the repair start
    // without it.
    const bool ask = !Options.AutoCorrect && !Options.Unattended;
    Protocol.File = DiagnosticProtocolFileName(Shop, "ReCalcsum0Kol_", false);
    std::unique_ptr<TShopProgress> progress;
    // Lines of the walk not yet in the file (written in one block).
    std::vector<std::string> pending;
    try {
        AppendBlockToLog(Protocol.File, {std::string(73, '*'),
                                         " ----------- Восстановление количества отгружено по себестоимости",
                                         " ----------- Начало работы программы - " + NowToStr()});
        progress = ShopScreen().Progress({.Caption = "Проверка количества отгружено по себестоимости",
                                          .Msg = "%D записей из %D ",
                                          .ShowTime = true,
                                          .StepTimeRefresh = 5,
                                          .StepPositionRefresh = 1000,
                                          .Lines = {"Подготовка запросов"}});
        TqxSqlConnection& conn = Shop.Connection();
        // Serves the progress bar only. The walk itself ends with the cursor, so rows added or
        // removed after the count do no harm.
        const int total =
            static_cast<int>(SelectOneValue(Shop.DatabaseName(), "SELECT COUNT(*) FROM Doc").asIntOr(0));
        std::vector<int> errors;
        {
            // This block ends the statements and cursors of the walk before the repair begins;
            // only the ids in errors live on.
            qx::db::Transaction& tx = sum0KolReadTransaction(conn);
            // The merge needs both result sets in the same order, document first and then row.
            // Grouping gives at most one sum per pair, and records without a pair are left out
            // because they could match no row.
            qx::db::Statement sums(conn.Attachment(), "SELECT IdDocIn, IdRowIn, SUM(Kol) AS K FROM CalcSum0\n"
                                                      "WHERE IdDocIn IS NOT NULL AND IdRowIn IS NOT NULL\n"
                                                      "GROUP BY IdDocIn, IdRowIn\nORDER BY IdDocIn, IdRowIn");
            qx::db::Statement rows(conn.Attachment(), "SELECT IdDoc, Id, KolOutSeb FROM Doc ORDER BY IdDoc, Id");
            qx::db::Cursor s = sums.open(tx);
            // The cursor stands on its first sum before the walk starts. Once sEnd is true,
            // s.row() must not be read, hence the test of sEnd ahead of each access.
            bool sEnd = !s.next();
            qx::db::Cursor r = rows.open(tx);
            progress->SetMaxValue(total);
            progress->SetPosition(0);
            progress->SetLines({"Проверка целостности БД расчета себестоимости"});
            progress->UpdateText();
            while (r.next()) {
                const std::vector<qx::db::Value>& row = r.row();
                progress->SetPosition(++result.Rows);
                const int64_t doc = sum0KolId(row[0]), id = sum0KolId(row[1]);
                // Skips sums whose key lies before the current row. With sums at (7,1) and (7,3)
                // and the row (7,3), the first is passed and the second stays. Sums whose document
                // row no longer exists are dropped the same way.
                while (!sEnd && (sum0KolId(s.row()[0]) < doc || (sum0KolId(s.row()[0]) == doc && sum0KolId(s.row()[1]) < id)))
                    sEnd = !s.next();
                // A row without a sum is compared with 0, so a quantity held with no records
                // behind it counts as a difference.
                const double k =
                    !sEnd && sum0KolId(s.row()[0]) == doc && sum0KolId(s.row()[1]) == id ? sum0KolNumber(s.row()[2]) : 0.0;
                const double held = sum0KolNumber(row[2]);
                // Rounding hides floating point noise: 2.000001 against 2 passes, 2.00002 against
                // 2 is listed.
                if (RoundToDigits(5, held) == RoundToDigits(5, k)) continue;
                errors.push_back(static_cast<int>(id));
                // K_ByDoc is the quantity held in the row, K_BySeb the total of the records.
                pending.push_back("IdRow = " + std::to_string(id) + "\tK_ByDoc = " + sum0KolText(held) +
                                  "\tK_BySeb = " + sum0KolText(k));
            }
        }
        // Cleared once written, so that an error during the repair does not make the handler below
        // write the same lines again.
        AppendBlockToLog(Protocol.File, pending);
        pending.clear();
        result.Found = static_cast<int>(errors.size());
        Protocol.Lines.push_back("Найдено ошибок: " + std::to_string(result.Found));

        // The dialog opens only if there are differences and ask is set. Any answer but 1 ends the
        // check with the rows listed and unchanged.
        if (!errors.empty() &&
            (!ask || AnyDialog("Проверка целостности БД себестоимости",
                               "Найдено " + std::to_string(errors.size()) + " ошибок. Исправлять ?",
                               "!Да(bkOk),Нет(bkClose)") == 1)) {
            progress->SetLines({"Исправление ошибок"});
            progress->UpdateText();
            progress->SetMaxValue(static_cast<int>(errors.size()));
            progress->SetPosition(0);
            // The row is held before its matches are summed, as a cost run
            // holds it to add what it matched: summed before, a cost run
            // committed in between would be written over.
            qx::db::Statement reread(conn.Attachment(), "SELECT IdDoc, KolOutSeb FROM Doc WHERE Id = :IdRow WITH LOCK");
            qx::db::Statement matched(conn.Attachment(),
                                      "SELECT SUM(Kol) FROM CalcSum0 WHERE IdDocIn = :IdDoc AND IdRowIn = :IdRow");
            qx::db::Statement write(conn.Attachment(), "UPDATE Doc SET Doc.KolOutSeb = :KolOutSeb\nWHERE Doc.Id = :IdRow");
            int done = 0;
            for (int id : errors) {
                progress->SetPosition(++done);
                // Each row on its own: a failure later leaves the rows before
                // it repaired (the closing's transaction takes them back).
                std::unique_ptr<OwnTransaction> own;
                // Stays empty inside a global transaction, whose owner alone decides on the
                // commit.
                if (!conn.IsGlobalTransaction) own = std::make_unique<OwnTransaction>(conn);
                qx::db::Transaction& tx = own ? own->tx() : conn.Transaction(conn.GlobalTransDesc.TransactionID);
                reread.set("IdRow", qx::db::Value(id));
                qx::db::Cursor c = reread.open(tx);
                // A row deleted meanwhile is passed over.
                if (!c.next()) continue;
                // The document id comes from the row just locked, as errors carries only row ids.
                const int64_t doc = sum0KolId(c.row()[0]);
                const double held = sum0KolNumber(c.row()[1]);
                c.close();
                matched.set("IdDoc", qx::db::Value(doc));
                matched.set("IdRow", qx::db::Value(id));
                qx::db::Cursor m = matched.open(tx);
                // The sum is not rounded here, and the test below is exact. A listed row is
                // skipped only if its quantity now equals the total to the last bit.
                const double k = m.next() ? sum0KolNumber(m.row()[0]) : 0.0;
                m.close();
                // What changed meanwhile to the total is left alone.
                if (held == k) continue;
                write.set("KolOutSeb", qx::db::Value(k));
                write.set("IdRow", qx::db::Value(id));
                write.execute(tx);
                // Counted after the commit, so a row whose commit fails is not reported as
                // corrected.
                if (own) own->commit();
                ++result.Corrected;
            }
            Protocol.Lines.push_back("Исправлено: " + std::to_string(result.Corrected));
        }
    } catch (...) {
        result.Ok = false;
        result.Error = ExceptionMessage(std::current_exception());
        // Lines are still pending if the walk broke off; they go to the file ahead of the error,
        // so the differences found so far are not lost.
        if (!pending.empty()) AppendBlockToLog(Protocol.File, pending);
        AppendToLog(Protocol.File, " Ошибка при выполнении программы: " + result.Error);
        Protocol.Lines.push_back("Ошибка при выполнении программы: " + result.Error);
        ReportError("TfrmRevalue", "ReCalcSum0Kol", kSum0KolCaption, !Options.Unattended);
    }
    // Null when the failure came before the progress window was created.
    if (progress) {
        progress->SetLines({});
        progress->Close();
    }
    AppendToLog(Protocol.File, " ----------- Закончена обработка данных - " + NowToStr());
    Protocol.Lines.push_back("Протокол: " + Protocol.File);
    return result;
}

// Differences that were found and repaired are a success; only a failed run returns false.
// ErrorMessage is left untouched on success.
bool ReCalcSum0KolForClosing(TShop& Shop, std::string& ErrorMessage) {
    TDiagnosticProtocol protocol;
    const TCalcSum0KolCheckResult r = ReCalcSum0Kol(Shop, {.AutoCorrect = true, .Unattended = true}, protocol);
    const TDateTime now = TDateTime::now();
    // Stored before the result is looked at, so a failed run leaves its protocol too.
    if (!protocol.File.empty()) Shop.WriteProtocolFileToBase(kDiagnosticsAction, kSum0KolCaption, now, now, protocol.File, 0);
    if (r.Ok) return true;
    ErrorMessage = "Количество отгружено по себестоимости не восстановлено: " + r.Error + ". Протокол: " + protocol.File;
    return false;
}

// The step returns only Ok to the diagnostics; the counts and the file name travel in Protocol.
void RegisterCalcSum0KolDiagnosticStep() {
    RegisterDiagnosticStep({.Name = "CALCSUM0KOL",
                            .Page = TDiagnosticPage::Kart,
                            .CheckBox = kSum0KolBox,
                            .Caption = kSum0KolCaption,
                            .TabOrder = 13,
                            .RunOrder = 17,
                            .ListOrder = 18,
                            .UsesAutoCorrect = true,
                            .ReportsTimeSpan = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return ReCalcSum0Kol(Shop, Options, Protocol).Ok;
                            }});
}
