/*
 * Recounts, for documents whose goods were partly or wholly taken back, the returned quantity kept
 * on the rows (Kol plus a suffix) and the returned sum kept on the header (Summa plus the suffix)
 * against the rows of other documents that link to them. ReBackDoc is the mass pass: for each
 * suffix it walks two queries side by side, collects the documents that disagree and hands them
 * one at a time to RecalcBackDoc. That function counts a single document again from scratch and,
 * when asked, rewrites it in its own transaction. Suffixes become parts of column names in the SQL
 * text, so the columns of those read from the kinds of movement are looked up in the catalogue
 * beforehand.
 */
#include "documents/BackDocCheck.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/DocumentsSchema.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/db/Firebird.h"
#include "platform/value/FieldText.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* kBackBox = "chbReBackDoc";
constexpr const char* kBackCaption = "Проверка документов возврата";

// A NULL quantity or sum counts as 0, so a column never filled agrees with a row from which
// nothing was returned.
double backNumber(const qx::db::Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }
// NULL gives 0, which the walk in ReBackDoc also uses for "no document yet"; the links it selects
// start at 1.
int64_t backId(const qx::db::Value& V) { return V.isNull() ? 0 : V.asInt64(); }

// Quantities compared as the columns keep them, without a sum's drift.
double backQuantity(double Kol) { return std::round(Kol * 10000.0) / 10000.0; }

// The comparison is exact, case included, so callers must pass Name in upper case, as Firebird
// keeps unquoted names.
bool backHasColumn(const std::vector<TCatalogueField>& Fields, const std::string& Name) {
    return std::any_of(Fields.begin(), Fields.end(), [&](const TCatalogueField& f) { return f.Name == Name; });
}

// While a global transaction is open on the connection, reads go through it; otherwise they use
// the read-only one. A repair therefore counts inside the same transaction that later writes the
// result.
qx::db::Transaction& backReadTransaction(TqxSqlConnection& Connection) {
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.IsGlobalTransaction ? Connection.GlobalTransDesc.TransactionID
                                                                 : Connection.ReadOnlyTransDesc.TransactionID);
}

// The text of a document for the protocol and the messages.
std::string backCaptionOf(TShop& Shop, int IdDoc) {
    // A header that cannot be found still yields a text with the id, so the protocol can name the
    // document.
    TcsViewQuery& h = ShopDocOf(Shop).OpenHeader(IdDoc);
    if (h.isEmpty()) return "IdDoc = " + std::to_string(IdDoc);
    std::string text;
    TShopDoc::GetDocCaption(h, text);
    return text;
}

// The suffixes to check: BACK, then the other suffixes the kinds of
// movement set, each once, in the order of the kinds. One that cannot name
// columns is left out with a line.
std::vector<std::string> backSuffixes(TShop& Shop, std::vector<std::string>& Skipped) {
    std::vector<std::string> out{"BACK"};
    const TSelectedRows kinds =
        SelectRows(Shop.DatabaseName(), "SELECT Id FROM Moves WHERE COALESCE(Status, 0) >= 0 ORDER BY Id");
    for (const auto& row : kinds.Rows) {
        Moves m;
        // Kinds that cannot be read or do not have DoUse set add no suffix and leave no line in
        // Skipped.
        if (!Shop.ReadMoves(static_cast<int>(backId(row[0])), m) || !m.DoUse) continue;
        // Trimming and upper-casing come before the duplicate test, so " ret" and "RET" count as
        // one suffix.
        const std::string suffix = UpperCaseRus(Trim(m.DoFieldNameSuffiks));
        if (suffix.empty() || suffix == "BACK" || std::find(out.begin(), out.end(), suffix) != out.end()) continue;
        std::string reason;
        if (!IsCheckableLinkSuffix(Shop.Connection(), suffix, reason)) {
            const std::string line = "Суффикс полей связи <" + suffix + "> вида движения <" + Trim(m.Name) +
                                     "> пропущен: " + reason;
            // A rejected suffix never enters out, so it is tested again for each kind that uses
            // it. Kinds with different names give separate lines; an identical line is written
            // once.
            if (std::find(Skipped.begin(), Skipped.end(), line) == Skipped.end()) Skipped.push_back(line);
            continue;
        }
        out.push_back(suffix);
    }
    return out;
}

} // namespace

// Says whether the columns needed for a suffix exist. For "RET" these are IDDOCRET, IDROWRET and
// KOLRET in Doc and SUMMARET in Main. Reason is emptied first, so it holds text just when the
// answer is false.
bool IsCheckableLinkSuffix(TqxSqlConnection& Connection, std::string_view Suffix, std::string& Reason) {
    Reason.clear();
    if (!IsValidLinkSuffix(Suffix)) {
        Reason = "суффикс не может быть частью имени поля";
        return false;
    }
    const std::string s = UpperCaseRus(Suffix);
    const std::vector<TCatalogueField> doc = CatalogueFields(Connection, "DOC");
    const std::vector<TCatalogueField> main = CatalogueFields(Connection, "MAIN");
    // All missing columns are gathered before answering, so that Reason names them together and
    // not just the first.
    std::vector<std::string> missing;
    for (const char* stem : {"IDDOC", "IDROW", "KOL"})
        if (!backHasColumn(doc, stem + s)) missing.push_back(std::string("Doc.") + stem + s);
    if (!backHasColumn(main, "SUMMA" + s)) missing.push_back("Main.SUMMA" + s);
    if (missing.empty()) return true;
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    Reason = "в базе нет полей " + list;
    return false;
}

// Returns true when the document agrees or has been corrected. False means either that it
// disagrees and DoFix is off, or that something failed; Error is written only in the second case,
// so a caller who must tell them apart has to pass it in empty.
bool RecalcBackDoc(TShop& Shop, int IdDoc, bool DoFix, std::string_view Suffix, std::string* Error) {
    std::string reason;
    const std::string s = UpperCaseRus(Trim(Suffix));
    // Column names cannot be bound as parameters, so the suffix is pasted into the statements
    // below and has to pass this check first.
    if (!IsCheckableLinkSuffix(Shop.Connection(), s, reason)) {
        if (Error) *Error = "Суффикс полей связи <" + s + ">: " + reason;
        return false;
    }
    // Held is the returned quantity stored on the row, Taken the one counted from the linked rows.
    struct Row {
        int Id;
        double Kol, Summa, Held, Taken;
    };
    try {
        TqxSqlConnection& conn = Shop.Connection();
        // A repair holds the document's header before it counts: a return
        // posted elsewhere adds to these rows and to this header, so it comes
        // wholly before the count or after the repair, never in between.
        std::optional<OwnGlobalTransaction> tx;
        if (DoFix) {
            tx.emplace(conn);
            RequireLockedState(conn, DocStatusRow(IdDoc));
        }
        std::vector<Row> rows;
        const TSelectedRows docRows =
            SelectRows(Shop.DatabaseName(),
                       "SELECT Id, Kol, Summa, Kol" + s + " FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id",
                       {{"IdDoc", qx::db::Value(IdDoc)}});
        // Prepared once and run for each row of the document. The conditions on Main in WHERE drop
        // rows without a header in spite of the outer join. The +0 keeps Firebird from using an
        // index on Status or IsInvoice, which leaves the link column to drive the search.
        // ReBackDoc's grouped query has the same two conditions; change them together, or the walk
        // and the recount will disagree.
        qx::db::Statement taken(conn.Attachment(), "SELECT SUM(Doc.kol) AS K FROM Doc LEFT OUTER JOIN Main ON Doc.IdDoc = "
                                                   "Main.Id\nWHERE Doc.IdRow" + s +
                                                       " = :IdRow AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0");
        for (const auto& r : docRows.Rows) {
            Row row{static_cast<int>(backId(r[0])), backNumber(r[1]), backNumber(r[2]), backNumber(r[3]), 0};
            taken.set("IdRow", qx::db::Value(row.Id));
            qx::db::Cursor c = taken.open(backReadTransaction(conn));
            // SUM over no rows still returns one row holding NULL, which becomes 0: nothing was
            // returned.
            if (c.next()) row.Taken = backNumber(c.row()[0]);
            c.close();
            rows.push_back(row);
        }
        // Each row contributes its share of the row sum, rounded before it is added: Summa 100,
        // Kol 3 and Taken 2 give 66.67. Rows with Kol of zero or less add nothing, which also
        // avoids dividing by zero. The walk in ReBackDoc rounds in the same order.
        Currency takenSum;
        for (const Row& r : rows)
            if (r.Kol > 0) takenSum = takenSum + RoundMoney(r.Summa / r.Kol * r.Taken);
        const qx::db::Value held =
            SelectOneValue(Shop.DatabaseName(), "SELECT Summa" + s + " FROM Main WHERE Id = :IdDoc",
                           {{"IdDoc", qx::db::Value(IdDoc)}});
        const bool sumAgrees = RoundMoney(backNumber(held)) == RoundMoney(takenSum);
        bool agrees = sumAgrees;
        for (const Row& r : rows)
            if (backQuantity(r.Held) != backQuantity(r.Taken)) agrees = false;
        // A document that already agrees leaves here even in a repair, with nothing written and
        // the transaction not committed.
        if (!DoFix || agrees) return agrees;
        // A hook between the count and the first write, called when one is set, while the header
        // is still held.
        if (const auto& probe = DocPostingLinks().StepProbe) probe("returns counted");

        // One document is one correction: its rows and its header together.
        for (const Row& r : rows)
            if (backQuantity(r.Held) != backQuantity(r.Taken))
                ExecStatement(Shop.DatabaseName(), "UPDATE Doc SET Kol" + s + "= :Kol" + s + " WHERE Id = :IdRow",
                              {{"Kol" + s, qx::db::Value(backQuantity(r.Taken))}, {"IdRow", qx::db::Value(r.Id)}});
        if (!sumAgrees)
            ExecStatement(Shop.DatabaseName(), "UPDATE Main SET\tSumma" + s + " = :Summa" + s + "\nWHERE Id = :IdDoc",
                          {{"Summa" + s, qx::db::Value(RoundMoney(takenSum))}, {"IdDoc", qx::db::Value(IdDoc)}});
        tx->commit();
        return true;
    } catch (const std::exception& e) {
        // The transaction object lives inside the try block, so it is already destroyed,
        // uncommitted, when this handler runs.
        if (Error) *Error = e.what();
        return false;
    }
}

// For each suffix the steps are: walk, log the captions, re-check unless AutoCorrect is set, ask
// if needed, correct. The counters in the result add up over all suffixes.
TBackDocCheckResult ReBackDoc(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
    TBackDocCheckResult result;
    TqxSqlConnection& conn = Shop.Connection();
    // The question is put when neither option is set; with either one set the corrections go ahead
    // without it.
    const bool ask = !Options.AutoCorrect && !Options.Unattended;

    Protocol.File = DiagnosticProtocolFileName(Shop, "ReBackDoc_", false);
    AppendBlockToLog(Protocol.File, {std::string(73, '*'), " ----------- Проверка количества и сумм возврата по накладным",
                                     " ----------- Начало работы программы - " + NowToStr()});
    std::unique_ptr<TShopProgress> progress =
        ShopScreen().Progress({.Caption = "Проверка количества возвращено по накладным",
                               .Msg = "%D из %D ",
                               .ShowTime = true,
                               .StepTimeRefresh = 3,
                               .StepPositionRefresh = 10000,
                               .Lines = {"Чтение настроек", "", ""}});
    // Closes the progress window on every way out, exceptions included. It is declared after
    // progress, so it is destroyed first, while the window object still exists.
    struct CloseProgress {
        TShopProgress& p;
        ~CloseProgress() {
            p.SetLines({});
            p.Close();
        }
    } closeProgress{*progress};
    std::vector<std::string> lines(3);
    // At must be an existing index of lines; later stages push a new line before calling this with
    // the last index.
    auto say = [&](size_t At, const std::string& Line) {
        lines[At] = Line;
        progress->SetLines(lines);
        progress->UpdateText();
    };

    result.Suffixes = backSuffixes(Shop, result.Skipped);
    if (!result.Skipped.empty()) AppendBlockToLog(Protocol.File, result.Skipped);
    for (const std::string& line : result.Skipped) Protocol.Lines.push_back(line);

    // The walk repaints rarely; the re-check and the corrections, one
    // document a position, every 10.
    double step = 10000;
    auto repaintEvery = [&](double Step) {
        if (step == Step) return;
        step = Step;
        progress->SetStepPositionRefresh(Step);
    };
    for (const std::string& s : result.Suffixes) {
        // A pass over another kind's link columns names its suffix.
        if (s != "BACK") progress->SetCaption(s + "    Проверка количества по накладным");
        repaintEvery(10000);
        lines = {"", "", ""};
        say(0, "Открытие запроса: Возврат по накладным");
        // One sum for each linked document and row. The order by document, then row, must match
        // that of the documents query, because the walk advances both cursors together and never
        // goes back.
        qx::db::Statement takenQuery(conn.Attachment(), "SELECT Doc.IdDoc" + s + ", Doc.IdRow" + s +
                                                            ", SUM(Doc.kol) AS K \n"
                                                            "FROM Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id \n"
                                                            "WHERE Doc.IdRow" + s + " >= 1 AND Doc.IdDoc" + s +
                                                            " >= 1 and\n"
                                                            "Main.Status+0 > 0 AND Main.IsInvoice+0 = 0\n"
                                                            "GROUP BY Doc.IdDoc" + s + ", Doc.IdRow" + s +
                                                            "\nORDER BY Doc.IdDoc" + s + ", Doc.IdRow" + s);
        say(1, "Открытие запроса: Документы");
        // Shared by the count and the query, so the progress maximum matches the rows walked. The
        // outer join keeps documents without rows, whose stored sum is then compared with 0.
        const std::string from = "FROM Main\nLEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc\n"
                                 "WHERE Main.IsInvoice+0 = 0 AND Main.IdMoves >= 1\n";
        const int total =
            static_cast<int>(SelectOneValue(Shop.DatabaseName(), "SELECT COUNT(*) " + from).asIntOr(0));
        qx::db::Statement docsQuery(conn.Attachment(), "SELECT Main.Id, Doc.Id AS IdRow, Main.Summa" + s +
                                                           ", Doc.Kol, Doc.Kol" + s + ", Doc.Summa as DocSumma\n" +
                                                           from + "ORDER BY Main.Id, Doc.Id ");
        progress->SetMaxValue(total);
        progress->SetPosition(0);
        say(2, "Анализ документов");

        std::vector<int> findings;
        {
            // Both cursors live in this block and are closed at its end, before the re-check and
            // the corrections begin.
            qx::db::Transaction& tx = backReadTransaction(conn);
            qx::db::Cursor taken = takenQuery.open(tx);
            bool takenEnd = !taken.next();
            qx::db::Cursor docs = docsQuery.open(tx);
            int position = 0;
            int64_t current = 0;
            double heldSum = 0;
            Currency expected;
            bool wrong = false;
            // Judges the document just walked. It runs at each change of id and once more after
            // the loop, without which the last document would be lost. The sums are compared as
            // text with up to five decimals, so a stored 10.004 against 10.00 is a finding here,
            // although RecalcBackDoc, which rounds to money, accepts it.
            auto finish = [&] {
                if (current == 0) return;
                if (qx::db::formatNumber("0.00###", heldSum) != qx::db::formatNumber("0.00###", expected.toDouble()))
                    wrong = true;
                if (wrong) findings.push_back(static_cast<int>(current));
            };
            while (docs.next()) {
                const std::vector<qx::db::Value>& r = docs.row();
                progress->SetPosition(++position);
                const int64_t id = backId(r[0]);
                if (id != current) {
                    finish();
                    current = id;
                    heldSum = backNumber(r[2]);
                    expected = Currency();
                    wrong = false;
                }
                // A document without rows has nothing to match, but its stored sum has been taken
                // above and finish still tests it.
                if (r[1].isNull()) continue;
                const int64_t row = backId(r[1]);
                // True while the returns cursor stands before the current row, comparing document
                // first and row second. At row 12 of document 5 it passes the group (5, 11) and
                // stops at (5, 12). Groups whose row does not turn up in the walk are passed over
                // the same way.
                auto before = [&] {
                    const int64_t d = backId(taken.row()[0]), w = backId(taken.row()[1]);
                    return d < id || (d == id && w < row);
                };
                while (!takenEnd && before()) takenEnd = !taken.next();
                const bool matched = !takenEnd && backId(taken.row()[0]) == id && backId(taken.row()[1]) == row;
                // No group means nothing was returned, so a row that still stores a quantity is
                // marked wrong.
                const double k = matched ? backNumber(taken.row()[2]) : 0.0;
                if (backQuantity(backNumber(r[4])) != backQuantity(k)) wrong = true;
                const double kol = backNumber(r[3]);
                if (kol > 0 && matched) expected = expected + RoundMoney(backNumber(r[5]) / kol * k);
            }
            finish();
        }
        // Written before the re-check, so the protocol file can name documents that the re-check
        // then drops from the count.
        if (!findings.empty()) {
            std::vector<std::string> captions;
            for (int id : findings) captions.push_back(backCaptionOf(Shop, id));
            AppendBlockToLog(Protocol.File, captions);
        }
        // What agrees by now (or only differs below money's cents) is left alone.
        if (!Options.AutoCorrect && !findings.empty()) {
            lines.push_back("Дополнительная проверка");
            say(lines.size() - 1, lines.back());
            repaintEvery(10);
            progress->SetMaxValue(static_cast<int>(findings.size()));
            // Goes from the end so that erasing an entry does not shift those still to be visited.
            for (size_t n = findings.size(); n-- > 0;) {
                progress->SetPosition(static_cast<int>(findings.size() - n));
                // A recount that fails also returns false, so such a document stays among the
                // findings.
                if (RecalcBackDoc(Shop, findings[n], false, s))
                    findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(n));
            }
        }
        result.Found += static_cast<int>(findings.size());
        Protocol.Lines.push_back("Суффикс " + s + ": документов с ошибками " + std::to_string(findings.size()));
        if (findings.empty()) continue;
        // The first button answers 1. Any other answer leaves this suffix uncorrected, though its
        // documents stay counted in Found, and the pass goes on to the next suffix.
        if (ask && AnyDialog("Проверка количества возврата по накладным",
                             "Найдено " + std::to_string(findings.size()) + " документов с ошибками. Исправлять ?",
                             "!Да(bkOk),Нет(bkClose)") != 1)
            continue;
        lines.push_back("Исправление ошибок");
        say(lines.size() - 1, lines.back());
        repaintEvery(10);
        progress->SetMaxValue(static_cast<int>(findings.size()));
        for (size_t n = findings.size(); n-- > 0;) {
            progress->SetPosition(static_cast<int>(findings.size() - n));
            std::string error;
            // True also comes back for a document that proves to agree already, so Corrected
            // counts it although nothing was written.
            if (RecalcBackDoc(Shop, findings[n], true, s, &error)) {
                ++result.Corrected;
                continue;
            }
            // One failure does not stop the loop: each document has its own transaction, so
            // corrections already made stay.
            ++result.Failed;
            const std::string text = "Ошибка при обновлении количества возвращено";
            const std::string caption = backCaptionOf(Shop, findings[n]);
            AppendBlockToLog(Protocol.File, {text, caption, error});
            Protocol.Lines.push_back(text + ": IdDoc = " + std::to_string(findings[n]) + ": " + error);
            // The message box would wait for a user, so an unattended run leaves the failure to
            // the protocol.
            if (!Options.Unattended) ShowInfo(text + "\r" + caption);
        }
    }
    AppendToLog(Protocol.File, " ----------- Закончена обработка документов - " + NowToStr());
    Protocol.Lines.push_back("Протокол: " + Protocol.File);
    return result;
}

// Makes the check available as a diagnostic step. It succeeds when no correction failed; documents
// found but left uncorrected after a "Нет" do not make it fail.
void RegisterBackDocDiagnosticStep() {
    RegisterDiagnosticStep({.Name = "BACKDOC",
                            .Page = TDiagnosticPage::Docs,
                            .CheckBox = kBackBox,
                            .Caption = kBackCaption,
                            .TabOrder = 6,
                            .RunOrder = 15,
                            .ListOrder = 6,
                            .UsesAutoCorrect = true,
                            .ReportsTimeSpan = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return ReBackDoc(Shop, Options, Protocol).Failed == 0;
                            }});
}
