// TBuhOper: the check of a book's entries against its chart and the closing
// of a bookkeeping period into opening balances.

#include "bookkeeping/BuhOper.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

// The helpers have a namespace of their own: the library is built in
// unity batches with the other sources of the entries object.
namespace {
namespace closing {

// The closing's own section: right 1 allows it.
constexpr int kClosingSection = 325;
constexpr const char* kOpeningName = "Вступительное сальдо";
constexpr const char* kCorrectionName = "Корректировка вступительного сальдо";

qx::db::Value dayValue(TDateTime Date) { return qx::db::Value(Date.datePart()); }
Currency moneyValue(const qx::db::Value& V) { return V.isNull() ? Currency() : Currency::fromRaw(V.asScaled4()); }

// A sum as "0.00###": two decimals at least, the rest only when not zero.
std::string sumText(Currency Sum) {
    std::string s = Sum.toFixed(4);
    while (s.size() > 3 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();
    return s;
}

// What the closing needs of an account of the book's chart.
struct ChartAccount {
    bool balans = false, open = false;
    int analitic = 0;
};

std::unordered_map<int, ChartAccount> readChart(TShop& Shop, int IdBook) {
    std::unordered_map<int, ChartAccount> chart;
    const TSelectedRows rows = SelectRows(Shop.DatabaseName(),
                                          "SELECT BuhPlanSchet.* \n"
                                          "FROM BuhBooks LEFT OUTER JOIN BuhPlanSchet ON BuhPlanSchet.IdBuhPlan = "
                                          "BuhBooks.IdBuhPlan\n"
                                          "WHERE BuhBooks.Id = :IdBook",
                                          {{"IdBook", IdBook}});
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value& id = rows.Field(i, "Id");
        if (id.isNull()) continue;
        ChartAccount a;
        a.balans = qx::db::intOf(rows.Field(i, "IsBalans")) == 1;
        a.open = qx::db::intOf(rows.Field(i, "IsOpen")) == 1;
        a.analitic = qx::db::intOf(rows.Field(i, "IsAnalitic")) == 1 ? qx::db::intOf(rows.Field(i, "Analitic")) : 0;
        chart[qx::db::intOf(id)] = a;
    }
    return chart;
}

// Balances by the text key account + "_" + analytic record, in the keys'
// text order; debit sums add, credit sums subtract.
using Balances = std::map<std::string, Currency>;

std::string balanceKey(int Schet, int Analitic) { return std::to_string(Schet) + "_" + std::to_string(Analitic); }

// Adds the grouped debit and credit sums of Table's entries of the book
// (dated before Before when it is given). keyOf maps an account and the
// group's record to the record the key takes.
template <class KeyOf>
void addGroupedSums(TShop& Shop, Balances& B, const char* Table, int IdBook, const TDateTime* Before, KeyOf keyOf) {
    for (const auto& [side, sign] : {std::pair{"Dt", 1}, std::pair{"Kt", -1}}) {
        const std::string schet = std::string(Table) + "." + side + "Schet";
        const std::string analitic = std::string(Table) + "." + side + "Analitic";
        std::string sql = "SELECT " + schet + ", " + analitic + ", Sum(" + Table + ".Summa) as S\nFROM " + Table +
                          "\nWHERE " + Table + ".IdBook = :IdBook";
        TSqlParamValues params{{"IdBook", IdBook}};
        if (Before) {
            sql += " AND DateOper < :DateBegin";
            params.push_back({"DateBegin", dayValue(*Before)});
        }
        sql += "\nGROUP BY " + schet + ", " + analitic + "\nORDER BY " + schet + ", " + analitic;
        const TSelectedRows rows = SelectRows(Shop.DatabaseName(), sql, params);
        for (const auto& row : rows.Rows) {
            const int account = qx::db::intOf(row[0]);
            if (account < 1) continue;
            const Currency sum = moneyValue(row[2]);
            B[keyOf(account, qx::db::intOf(row[1]))] += sign > 0 ? sum : -sum;
        }
    }
}

// The code of an account for a message.
std::string schetCode(TShop& Shop, int IdSchet) {
    return Trim(SelectOneValue(Shop.DatabaseName(), "select Schet from BuhPlanSchet where Id = :Id", {{"Id", IdSchet}})
                    .asString());
}

// Reserves Count ids of a generator; the ids are then First, First + 1, ...
int reserveIds(TShop& Shop, const char* Generator, int Count) {
    if (Count <= 0) return 0;
    const int first = Shop.idGenerator().NextIdAsk(Generator, Count);
    if (first <= 0) throw std::runtime_error(std::string("Не получены коды записей генератора ") + Generator);
    return first;
}

struct BookRow {
    bool found = false;
    std::string name;
    TDateTime dateBegin, dateActual;
};

BookRow readBook(TShop& Shop, int IdBook) {
    BookRow b;
    const TSelectedRows rows =
        SelectRows(Shop.DatabaseName(), "SELECT * FROM BuhBooks WHERE Id = :IdBook", {{"IdBook", IdBook}});
    if (rows.Empty()) return b;
    b.found = true;
    b.name = Trim(rows.First("Name").asString());
    if (!rows.First("DateBegin").isNull()) b.dateBegin = rows.First("DateBegin").asDateTime().datePart();
    if (!rows.First("DateActual").isNull()) b.dateActual = rows.First("DateActual").asDateTime().datePart();
    return b;
}

// Sets the book's date of actuality in a transaction of its own, committed
// at once, so that other workstations see it before the closing starts. A
// generation of entries that checked the book's date holds its row until it
// has committed (its entries are then archived here); one that died holding
// it, until the row is waited for. The statement goes to the attachment
// itself: the statement query's own wait for a lock, under these retries,
// would multiply them into minutes.
void setBookDateActual(TShop& Shop, int IdBook, TDateTime Date) {
    if (Shop.Connection().IsGlobalTransaction)
        throw std::logic_error("the book's date of actuality is moved outside a running transaction");
    TqxSqlConnection& conn = Shop.Connection();
    if (!conn.Connected()) conn.Open();
    qx::db::Attachment& att = conn.Attachment();
    const THeldRow book{"SELECT Id FROM BuhBooks WHERE Id = :IdBook WITH LOCK", {{"IdBook", qx::db::Value(IdBook)}}};
    RetryOnLockConflict(att, book, [&] {
        qx::db::Transaction tx(att);
        qx::db::Statement st(att, "UPDATE BuhBooks SET DateActual = :DateActual WHERE Id = :IdBook");
        st.set("DateActual", Date.isEmptyDate() ? qx::db::Value() : dayValue(Date));
        st.set("IdBook", qx::db::Value(IdBook));
        st.execute(tx);
        tx.commit();
        return 0;
    });
}

// The progress window of one phase, open from show() to the end of the scope.
class PhaseWindow {
public:
    explicit PhaseWindow(TBuhOper& Entries) : entries_(Entries) {}
    ~PhaseWindow() { close(); }
    PhaseWindow(const PhaseWindow&) = delete;
    PhaseWindow& operator=(const PhaseWindow&) = delete;
    void show(const std::string& Caption, const std::string& Counter, int Repaint) {
        if (!entries_.OnClosingWindow) return;
        entries_.OnClosingWindow(Caption, Counter, Repaint);
        open_ = true;
    }
    void close() {
        if (open_ && entries_.OnClosingWindow) entries_.OnClosingWindow("", "", 0);
        open_ = false;
    }

private:
    TBuhOper& entries_;
    bool open_ = false;
};

} // namespace closing
} // namespace

// ---------------------------------------------------------------------------
// Check

void TBuhOper::CheckOperByBook(int IdBook, std::vector<std::string>& Errors, TDateTime Date) {
    using namespace closing;
    auto step = [this](const std::string& Line) {
        if (OnClosingStep) OnClosingStep(Line);
    };
    PhaseWindow window(*this);
    try {
        window.show("Проверка проводок", "%D записей из %D ", 1000);
        step("Проверка проводок");
        step("Чтение плана счетов");
        const auto chart = readChart(shop_, IdBook);
        step("Чтение аналитического справочника");
        std::set<std::pair<int, int>> records;
        for (const auto& row : SelectRows(shop_.DatabaseName(), "SELECT CommonSpr.Id, CommonSpr.Id_Type\nFROM CommonSpr").Rows)
            records.insert({qx::db::intOf(row[1]), qx::db::intOf(row[0])});
        step("Подготовка запросов");
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        // The columns the check and its messages read, without the blobs.
        q.SetSQL("SELECT Id, IdMain, NDoc, DateOper, Summa, DtSchet, DtAnalitic, KtSchet, KtAnalitic FROM Buhoper \n"
                 "WHERE Buhoper.IdBook = :IdBook AND Buhoper.DateOper < :Dat2 \n"
                 "ORDER BY Buhoper.Id");
        q.ParamByName("IdBook") = IdBook;
        q.ParamByName("Dat2") = dayValue(Date);
        step("Проверка базы проводок");
        q.open();
        const int total = OnClosingProgress ? q.RecordCount() : 0;
        if (OnClosingProgress) OnClosingProgress(0, total);
        int done = 0;
        // Fields by position: the loop runs over every entry of the period.
        const qx::db::Field& fDt = q.fieldByName("DtSchet");
        const qx::db::Field& fKt = q.fieldByName("KtSchet");
        const qx::db::Field& fDtAn = q.fieldByName("DtAnalitic");
        const qx::db::Field& fKtAn = q.fieldByName("KtAnalitic");
        for (; !q.eof(); q.next()) {
            if (OnClosingProgress && ++done % 1000 == 0) OnClosingProgress(done, total);
            const int dt = qx::db::intOf(fDt), kt = qx::db::intOf(fKt);
            auto prefix = [&] {
                return "Проводка <Проводка от " + FormatDateTime("dd.mm.yyyy", qx::db::dateOf(q, "DateOper")) +
                       " № док-та: " + Trim(qx::db::textOf(q, "NDoc")) +
                       " Id док-та: " + std::to_string(qx::db::intOf(q, "IdMain")) +
                       " Id проводки: " + std::to_string(qx::db::intOf(q, "Id")) + " Сумма " +
                       sumText(qx::db::moneyOf(q, "Summa")) + "> Текст ошибки: ";
            };
            bool failed = false;
            for (const auto& [schet, field] : {std::pair{dt, &fDtAn}, std::pair{kt, &fKtAn}}) {
                if (schet == 0) continue;
                const auto it = chart.find(schet);
                if (it == chart.end() || !it->second.open) {
                    Errors.push_back(prefix() + "Счет <" + schetCode(shop_, schet) + "> закрыт ");
                    failed = true;
                    break;
                }
                const int analitic = qx::db::intOf(*field);
                if (it->second.analitic > 0 && !records.count({it->second.analitic, analitic})) {
                    Errors.push_back(prefix() + "Счет <" + schetCode(shop_, schet) + "> аналитический, а " +
                                     "в проводке не указана (или неверно указана) аналитика (IdSpr=" +
                                     std::to_string(analitic) + ")");
                    failed = true;
                    break;
                }
            }
            if (failed) continue;
            // An account missing from the chart counts as off-balance here.
            auto balans = [&](int Schet) {
                const auto it = chart.find(Schet);
                return it != chart.end() && it->second.balans;
            };
            if (balans(dt) && !balans(kt) && kt > 0)
                Errors.push_back(prefix() + "Дебетовый счет балансовый. Кредитовой - забалансовый");
            else if (balans(kt) && !balans(dt) && dt > 0)
                Errors.push_back(prefix() + "Кредитовой счет балансовый. Дебетовый - забалансовый");
        }
    } catch (const std::exception& e) {
        ReportError("TBuhOper", "CheckOperByBook", "", false);
        Errors.push_back("Произошла ошибка при выполнении процедуры проверки проводок. Текст ошибки: " +
                         TranslateDbError(e.what()));
    }
    window.close();
    if (!Errors.empty()) ShowInfoMemo(Errors, "Ошибки, обнаруженные в проводках");
}

// ---------------------------------------------------------------------------
// Closing

bool TBuhOper::CloseOperByBook(int IdBook, std::vector<std::string>& Errors, bool WriteToArc, TDateTime NewDate) {
    using namespace closing;
    NewDate = NewDate.datePart();
    const std::string on = FormatDateTime("dd.mm.yyyy", NewDate);
    auto step = [this](const std::string& Line) {
        if (OnClosingStep) OnClosingStep(Line);
    };
    auto refuse = [&](const std::string& Text) {
        ClosingProtocol.push_back(Text);
        ShowWarning(Text);
        return false;
    };
    if (!shop_.User || !shop_.User->HasRight(kClosingSection, 1))
        return refuse("Нет прав на закрытие периода бухгалтерии");
    BookRow book = readBook(shop_, IdBook);
    if (!book.found) return refuse("В списке бухгалтерских книг не найдена запись с кодом " + std::to_string(IdBook));
    // Closing twice at one date would archive the opening entries as the
    // period's own.
    if (!book.dateBegin.isEmptyDate() && !(book.dateBegin < NewDate))
        return refuse("Дата начала периода бухгалтерской книги <" + book.name +
                      ">: " + FormatDateTime("dd.mm.yyyy", book.dateBegin));

    // No workstation may post into the period while it is closed: the book's
    // date of actuality moves to the new start first, for everyone at once.
    const bool moveDate = book.dateActual < NewDate;
    // A generation of entries that checked the book's date holds its row
    // until it has committed: the move waits for it a few seconds, then the
    // closing is refused.
    try {
        if (moveDate) setBookDateActual(shop_, IdBook, NewDate);
    } catch (const std::exception& e) {
        if (!IsLockWaitOver(e)) throw;
        return refuse("Бухгалтерская книга <" + book.name +
                      "> обрабатывается на другой рабочей станции. Повторите попытку позже");
    }
    ClearDateActualCache();
    auto restoreDate = [&] {
        if (!moveDate) return;
        try {
            // Only the date this closing set, on a book no closing has
            // closed at it meanwhile.
            ExecStatement(shop_.DatabaseName(),
                          "UPDATE BuhBooks SET DateActual = :Old WHERE Id = :IdBook AND DateActual = :New AND "
                          "(DateBegin IS NULL OR DateBegin < :New)",
                          {{"Old", book.dateActual.isEmptyDate() ? qx::db::Value() : dayValue(book.dateActual)},
                           {"New", dayValue(NewDate)},
                           {"IdBook", IdBook}});
        } catch (const std::exception&) {
            ReportError("TBuhOper", "CloseOperByBook", "Дата актуальности книги не восстановлена", false);
        }
        ClearDateActualCache();
    };

    CheckOperByBook(IdBook, Errors, NewDate);
    if (!Errors.empty()) {
        Errors.clear();
        restoreDate();
        ClosingProtocol.push_back("Книга <" + book.name + ">: в проводках найдены ошибки, период не закрыт");
        return false;
    }

    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // The book's row, locked for the closing's whole transaction, read
        // again: a second closing of the book, or a generation that checks
        // its date, waits for this one, and what this one closes is the
        // period as the book stands now (another workstation may have
        // closed it since it was read above).
        const TSelectedRows locked = RequireLockedState(
            shop_.Connection(), {.Table = "BuhBooks",
                                 .KeyColumn = "Id",
                                 .Key = qx::db::Value(IdBook),
                                 .Columns = "DateBegin",
                                 .Allows = {},
                                 .Refusal = "В списке бухгалтерских книг не найдена запись с кодом " +
                                            std::to_string(IdBook),
                                 .Busy = "Бухгалтерская книга <" + book.name +
                                         "> обрабатывается на другой рабочей станции. Повторите попытку позже"});
        if (const qx::db::Value& begin = locked.First("DateBegin"); !begin.isNull()) {
            const TDateTime now = begin.asDateTime().datePart();
            if (!(now < NewDate))
                return refuse("Дата начала периода бухгалтерской книги <" + book.name +
                              ">: " + FormatDateTime("dd.mm.yyyy", now));
            book.dateBegin = now;
        }
        PhaseWindow window(*this);
        window.show("Закрытие периода", "%D из %D ", 100);
        step("Закрытие периода");
        step("Чтение плана счетов");
        std::unordered_map<int, int> analiticOf;
        for (const auto& [id, a] : readChart(shop_, IdBook)) analiticOf[id] = a.analitic;
        step("Подготовка запросов");
        const TDateTime d0 = book.dateBegin;
        // A record counts only on an account kept by records: the opening
        // entries of an account that is not carry none, so the archive's
        // balance is compared the same way.
        auto keyOf = [&](int Schet, int Analitic) {
            const auto it = analiticOf.find(Schet);
            return balanceKey(Schet, it != analiticOf.end() && it->second > 0 ? Analitic : 0);
        };

        Balances differences;
        if (WriteToArc) {
            step("Подсчет сальдо по архивному периоду");
            Balances archive;
            addGroupedSums(shop_, archive, "Arc_BuhOper", IdBook, nullptr, keyOf);
            step("Расчет сальдо на " + DateToStrOrEmpty(d0) + " по текущему периоду");
            Balances current;
            if (!d0.isEmptyDate()) addGroupedSums(shop_, current, "BuhOper", IdBook, &d0, keyOf);
            step("Сравнение сальдо текущего периода и архива");
            const TSelectedRows pairs = SelectRows(shop_.DatabaseName(),
                                                   "select buhplanschet.Id as IdSchet, CommonSpr.Id as IdSpr\n"
                                                   "from buhplanschet\n"
                                                   "left outer join commonspr on buhplanschet.analitic = "
                                                   "CommonSpr.id_type\n"
                                                   "order by buhplanschet.Id, commonspr.Id");
            for (const auto& row : pairs.Rows) {
                const std::string key = balanceKey(qx::db::intOf(row[0]), qx::db::intOf(row[1]));
                const auto c = current.find(key), a = archive.find(key);
                const Currency cv = c == current.end() ? Currency() : c->second;
                const Currency av = a == archive.end() ? Currency() : a->second;
                if (cv != av) differences[key] = (cv - av).rounded(2, RoundingRule::HalfAwayFromZero);
            }
        }

        step("Расчет сальдо на " + on + " по текущему периоду");
        Balances closing;
        addGroupedSums(shop_, closing, "BuhOper", IdBook, &NewDate, keyOf);

        // One-sided rows of no document: a positive balance on the debit
        // side, anything else (zero too) on the credit side.
        auto writeOneSided = [&](TcsViewQuery& Insert, int Id, const std::string& Key, Currency Sum) {
            const size_t bar = Key.find('_');
            const int schet = std::stoi(Key.substr(0, bar)), analitic = std::stoi(Key.substr(bar + 1));
            const bool debit = Sum > Currency();
            Insert.ParamByName("Id") = Id;
            Insert.ParamByName("DtSchet") = debit ? schet : 0;
            Insert.ParamByName("DtAnalitic") = debit ? analitic : 0;
            Insert.ParamByName("KtSchet") = debit ? 0 : schet;
            Insert.ParamByName("KtAnalitic") = debit ? 0 : analitic;
            Insert.ParamByName("Summa") = qx::db::Value(debit ? Sum : -Sum);
            Insert.ExecSQL();
        };
        auto prepareInsert = [&](TcsViewQuery& Insert, bool Archive, TDateTime Day, const char* Name) {
            Insert.SetSQLConnection(&shop_.Connection());
            Insert.SetSQL(std::string(Archive ? "INSERT INTO Arc_Buhoper " : "INSERT INTO Buhoper ") + "(Id, " +
                          (Archive ? "IdBeforeArc, " : "") +
                          "IdMain, IdBook, DateDoc, DateOper, NDoc, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa, "
                          "SummaV, CursV, IdValuta, Name, Description) VALUES (:Id, " +
                          (Archive ? "0, " : "") +
                          "0, :IdBook, :DateOper, :DateOper, '', :DtSchet, :DtAnalitic, :KtSchet, :KtAnalitic, "
                          ":Summa, 0, 0, 0, :Name, NULL)");
            Insert.ParamByName("IdBook") = IdBook;
            Insert.ParamByName("DateOper") = dayValue(Day);
            Insert.ParamByName("Name") = std::string(Name);
        };

        if (WriteToArc) {
            step("Запись проводок, корректирующих сальдо на начало периода");
            TcsViewQuery insert;
            prepareInsert(insert, true, d0 - 1, kCorrectionName);
            int id = reserveIds(shop_, "Arc_Buhoper", static_cast<int>(differences.size()));
            if (OnClosingProgress) OnClosingProgress(0, int(differences.size()));
            int done = 0;
            for (const auto& [key, diff] : differences) {
                writeOneSided(insert, id++, key, diff);
                if (OnClosingProgress && ++done % 10 == 0) OnClosingProgress(done, int(differences.size()));
            }

            step("Запись проводок в архив");
            // The period's entries in one statement, each with a new id from
            // the archive's generator in the entries' order and its old id
            // in IdBeforeArc. A book without a start archives everything
            // before the new one.
            TSqlParamValues period{{"IdBook", IdBook}, {"Dat2", dayValue(NewDate)}};
            std::string inPeriod = "Buhoper.IdBook = :IdBook AND Buhoper.DateOper < :Dat2";
            if (!d0.isEmptyDate()) {
                inPeriod += " AND Buhoper.DateOper >= :Dat1";
                period.push_back({"Dat1", dayValue(d0)});
            }
            ExecStatement(shop_.DatabaseName(),
                          "INSERT INTO Arc_Buhoper (Id, IdBeforeArc, IdMain, IdBook, DateDoc, DateOper, NDoc, DtSchet, "
                          "DtAnalitic, KtSchet, KtAnalitic, Summa, SummaV, CursV, IdValuta, Name, Description)\n"
                          "SELECT GEN_ID(Arc_Buhoper, 1), Buhoper.Id, Buhoper.IdMain, :IdBook, Buhoper.DateDoc, "
                          "Buhoper.DateOper, Buhoper.NDoc, Buhoper.DtSchet, Buhoper.DtAnalitic, Buhoper.KtSchet, "
                          "Buhoper.KtAnalitic, Buhoper.Summa, Buhoper.SummaV, Buhoper.CursV, Buhoper.IdValuta, "
                          "Buhoper.Name, Buhoper.Description\n"
                          "FROM Buhoper WHERE " +
                              inPeriod + "\nORDER BY Buhoper.Id",
                          period);
        }

        step("Удаление проводок из текущей базы");
        ExecStatement(shop_.DatabaseName(),
                      "DELETE FROM BuhOper \nWHERE Buhoper.IdBook = :IdBook AND Buhoper.DateOper < :Dat2 ",
                      {{"IdBook", IdBook}, {"Dat2", dayValue(NewDate)}});

        step("Запись проводок - вступительного сальдо на " + on);
        {
            TcsViewQuery insert;
            prepareInsert(insert, false, NewDate - 1, kOpeningName);
            int id = reserveIds(shop_, "Buhoper", static_cast<int>(closing.size()));
            if (OnClosingProgress) OnClosingProgress(0, int(closing.size()));
            int done = 0;
            for (const auto& [key, balance] : closing) {
                writeOneSided(insert, id++, key, balance);
                if (OnClosingProgress && ++done % 100 == 0) OnClosingProgress(done, int(closing.size()));
            }
        }

        step("Обновление даты начала периода бухгалтерской книги ");
        ExecStatement(shop_.DatabaseName(), "UPDATE BuhBooks SET DateBegin = :DateBegin WHERE Id = :IdBook",
                      {{"DateBegin", dayValue(NewDate)}, {"IdBook", IdBook}});
        if (shop_.User)
            shop_.User->WriteDocAction(321, IdBook, 1, "BUHBOOKS",
                                       "Закрытие периода бухгалтерской книги на " + on +
                                           (WriteToArc ? " с записью проводок в архив" : ""),
                                       0);
        tx.commit();
    } catch (const std::exception& e) {
        // The transaction object has rolled the closing back by now.
        restoreDate();
        ReportError("TBuhOper", "CloseOperByBook", "", true);
        ClosingProtocol.push_back("Книга <" + book.name + ">: период не закрыт. " + TranslateDbError(e.what()));
        return false;
    }
    ClearDateActualCache();
    ClearCache();
    ClosingProtocol.push_back("Книга <" + book.name + ">: период закрыт, начало нового периода " + on);
    return true;
}

void TBuhOper::CloseBuhPeriod() {
    using namespace closing;
    const TBuhOperWindows& w = BuhOperWindows();
    if (!w.CloseOper) {
        ShowInfo("Модуль <Бухгалтерия: закрытие периода> в системе не подключен");
        return;
    }
    if (!shop_.User || !shop_.User->HasRight(kClosingSection, 1)) {
        ShowWarning("Нет прав на закрытие периода бухгалтерии");
        return;
    }
    std::vector<int> books;
    TDateTime newDate;
    bool toArc = true;
    if (!w.CloseOper(shop_, books, newDate, toArc)) return;
    ClosingProtocol.clear();
    const auto closeBooks = [&] {
        for (int book : books) {
            std::vector<std::string> errors;
            CloseOperByBook(book, errors, toArc, newDate.datePart());
        }
    };
    if (w.ClosingProgress) w.ClosingProgress(*this, closeBooks);
    else closeBooks();
    if (!ClosingProtocol.empty()) ShowInfoMemo(ClosingProtocol, "Закрытие периода в бухгалтерии");
}
