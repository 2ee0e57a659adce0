// Closing, reopening and clearing of pay periods, and the data movers they
// share: the copy of a period's rows between the working tables and their
// archive twins, the deletion of a period's rows and the check that an
// archive table takes every column of its working table.

#include "salary/payroll/SalarySeasons.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

using qx::db::intOf;
using qx::db::Value;
using Line = std::function<void(const std::string&)>;

// Rows are written and their ids taken from the generators in packets.
constexpr size_t kPacket = 1000;
// clang-format off
constexpr const char* kFoundRows = "найдены записи по закрываемому периоду. Обратитесь к администратору системы";
constexpr const char* kMissingHeader = "Нарушена целостность данных !!! \rНайдены строки документов на начисления/удержания с отсутствующим заголовком. \rОбратитесь к администратору системы !!!";
// clang-format on

// The progress window of a mover or an operation: a line per step, the
// rows done of a table; none without a screen.
class Progress {
public:
    // StartProgress may hand back a null pointer, so Line and Step test it before each call; the
    // movers can then report their progress without asking whether a window exists.
    explicit Progress(const std::string& Caption) : progress_(SalaryScreen().StartProgress(Caption)) {}
    void Line(const std::string& Text) {
        if (progress_) progress_->Line(Text);
    }
    void Step(int Done, int Total) {
        if (progress_) progress_->Step(Done, Total, "%D из %D");
    }
    // Dropping the window early lets runOperation and ClearDataBeforeDate take it off the screen
    // before they show their final message, instead of leaving it there until the object goes out
    // of scope.
    void Close() { progress_.reset(); }

private:
    std::unique_ptr<TSalaryProgress> progress_;
};

// The two sets of period tables: the working tables and the archive.
std::string checkedPrefix(const std::string& Prefix) {
    // The prefix is pasted into table names in the text of statements, where a parameter cannot
    // stand, so only the two known sets pass. The throw happens inside the try blocks of the
    // callers and reaches the user as their ErrorText.
    if (Prefix.empty() || Prefix == "Arc") return Prefix;
    throw std::invalid_argument("Неизвестный набор таблиц периода: " + Prefix);
}

// A statement prepared once and run in the connection's global
// transaction, row after row.
class Repeated {
public:
    // The statement is prepared here, once, and the object keeps only a reference to the
    // connection, so it must not outlive it. Parameters are set by position from 0, and a name
    // used twice counts once: the update in RecalcLaterBalances mentions :Balance0 twice, yet its
    // card id is parameter 1.
    Repeated(TqxSqlConnection& Conn, const std::string& Sql) : conn_(Conn), st_(Conn.Attachment(), Sql) {}
    Repeated& Set(size_t Index, Value V) {
        st_.setAt(Index, std::move(V));
        return *this;
    }
    // The transaction is looked up anew at each run through the connection's global descriptor, so
    // a global transaction has to be open by then; the movers open an OwnGlobalTransaction before
    // they build a Repeated.
    int64_t Run() { return st_.execute(conn_.Transaction(conn_.GlobalTransDesc.TransactionID)); }

private:
    TqxSqlConnection& conn_;
    qx::db::Statement st_;
};

// Number decides whether a null in the column is written as 0 by the copies; columns of other
// types keep their null.
struct TableColumn {
    std::string Name;
    bool Number = false;
};

// The stored columns of a table, upper-case, in their order.
std::vector<TableColumn> tableColumns(const std::string& Database, const std::string& Table) {
    // The columns come from the system tables of Firebird, which store names in upper case and
    // padded with blanks, hence the conversion of the table name and the trimming. Computed
    // columns are left out because they cannot be written by an insert. Names must be compared in
    // upper case with this result.
    const TSelectedRows rows = SelectRows(
        Database,
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
        "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$COMPUTED_BLR IS NULL "
        "ORDER BY rf.RDB$FIELD_POSITION",
        {{"T", Value(UpperCaseRus(Table))}});
    std::vector<TableColumn> out;
    for (const auto& r : rows.Rows) {
        // These are Firebird's codes for SMALLINT, INTEGER, FLOAT, BIGINT and DOUBLE PRECISION.
        // NUMERIC columns held in the integer types fall under them too, while dates, texts and
        // blobs do not count as numbers.
        const int type = intOf(r[1]);
        out.push_back({UpperCaseRus(Trim(r[0].asString())),
                       type == 7 || type == 8 || type == 10 || type == 16 || type == 27});
    }
    return out;
}

// The statement has to name its only parameter :IdSeason. A missing or null result counts as 0, so
// callers can compare the count directly.
int countOf(const std::string& Database, const std::string& Sql, int IdSeason) {
    const Value v = SelectOneValue(Database, Sql, {{"IdSeason", Value(IdSeason)}});
    return v.isNull() || v.isUnassigned() ? 0 : intOf(v);
}

using RowIdMap = std::map<int, int>;

// Copies the rows read into Dest: every column of Dest that the rows have,
// a null number as 0, a new id from Dest's generator and, when archiving,
// the old id in IdBeforeArc; Remap changes the links of a row before it is
// written, After follows a written row (old id, new id, its row). Gives the
// map old id -> new id.
RowIdMap copyRows(TShop& Shop, Progress& P, const TSelectedRows& Rows, const std::string& Dest, bool Archiving,
               const std::function<void(const std::string& Column, Value& V)>& Remap = {},
               const std::function<void(int Old, int New, size_t Row)>& After = {}) {
    RowIdMap ids;
    // With nothing to copy no id is taken from the generator and no statement is prepared.
    if (Rows.Rows.empty()) return ids;
    const int idAt = Rows.IndexOf("ID");
    if (idAt < 0) throw std::logic_error("Rows without Id for " + Dest);
    struct Filled {
        TableColumn Column;
        int From;
    };
    std::vector<Filled> filled;
    // Names and parameters grow in step: P0 is the new id, P1 and on are the shared columns, and
    // the old id comes last when archiving. With two shared columns A and B the insert reads "Id,
    // A, B, IdBeforeArc" and ":P0, :P1, :P2, :P3".
    std::string names = "Id", params = ":P0";
    for (const TableColumn& c : tableColumns(Shop.DatabaseName(), Dest)) {
        // The id gets its value from the generator and IdBeforeArc is appended after the loop;
        // taken here as well, either one would appear twice in the insert.
        if (c.Name == "ID" || c.Name == "IDBEFOREARC") continue;
        const int from = Rows.IndexOf(c.Name);
        if (from < 0) continue;
        filled.push_back({c, from});
        names += ", " + c.Name;
        // The size is read after the push_back, so the first shared column becomes P1 and P0 stays
        // with the id. The loop that fills the row relies on this with its k + 1.
        params += ", :P" + std::to_string(filled.size());
    }
    if (Archiving) {
        names += ", IdBeforeArc";
        params += ", :P" + std::to_string(filled.size() + 1);
    }
    Repeated insert(Shop.Connection(), "insert into " + Dest + " (" + names + ") values (" + params + ")");
    const size_t total = Rows.Rows.size();
    // 2500 rows go in packets of 1000, 1000 and 500. Each packet asks the generator for exactly as
    // many ids as it has rows, and row i of the packet gets first + i.
    for (size_t at = 0; at < total; at += kPacket) {
        const size_t count = std::min(kPacket, total - at);
        const int first = Shop.idGenerator().GetNextId(Dest, int(count));
        if (first <= 0) throw std::runtime_error("Не удалось получить коды записей для " + Dest);
        for (size_t i = 0; i < count; ++i) {
            const size_t r = at + i;
            const std::vector<Value>& row = Rows.Rows[r];
            const int old = intOf(row[size_t(idAt)]);
            const int id = first + int(i);
            insert.Set(0, Value(id));
            for (size_t k = 0; k < filled.size(); ++k) {
                Value v = row[size_t(filled[k].From)];
                // Nulls are replaced before Remap is called, so for a numeric link column Remap
                // sees 0 rather than null.
                if ((v.isNull() || v.isUnassigned()) && filled[k].Column.Number) v = Value(0);
                if (Remap) Remap(filled[k].Column.Name, v);
                insert.Set(k + 1, std::move(v));
            }
            if (Archiving) insert.Set(filled.size() + 1, Value(old));
            insert.Run();
            ids[old] = id;
            if (After) After(old, id, r);
        }
        P.Step(int(at + count), int(total));
    }
    return ids;
}

// The rows of one table copied: their old ids in order and where each
// went. Rows whose ids lie close together are shifted as a block (new id =
// First + old id - Min); the others have each a new id of their own.
struct CopiedRows {
    // Old must stay in ascending order, since NewId searches it by bisection; SeasonCopy::Table
    // fills it from a query ordered by id. Map is filled only when the rows were not shifted.
    std::vector<int> Old;
    bool Shifted = true;
    int First = 0, Min = 0;
    RowIdMap Map;
    // The new id of a copied row, 0 for a row not copied.
    int NewId(int Id) const {
        // Membership is tested first because the shift formula gives a number for any id. With Old
        // = 100, 101, 105, First = 5000 and Min = 100, row 105 went to 5005, while 103 gives 0 and
        // not 5003, which no row has.
        if (!std::binary_search(Old.begin(), Old.end(), Id)) return 0;
        if (Shifted) return First + Id - Min;
        const auto it = Map.find(Id);
        return it == Map.end() ? 0 : it->second;
    }
};

// A column pointing to the rows of a table copied before; MemberTable
// names the table when a row may point past them (its link then reads 0).
struct CopyLink {
    // The name is written in upper case, since it is compared as it stands with the names
    // tableColumns returns. Parent is a plain pointer: the CopiedRows it points to must live until
    // the copy of the child table is done.
    std::string Column;
    const CopiedRows* Parent;
    // Only the block copy reads this name, to look the parent up in SQL. The copy row by row gets
    // the same 0 from NewId.
    std::string MemberTable{};
};

// The copy of a period's tables, table after table.
class SeasonCopy {
public:
    // The object holds references to the shop and the progress window and opens no transaction of
    // its own; CopySeasonData opens one before creating it, and all tables are copied inside that
    // one.
    SeasonCopy(TShop& Shop, Progress& P, int IdSeason, bool Archiving)
        : shop_(Shop), p_(P), idSeason_(IdSeason), archiving_(Archiving) {}

    // Copies the rows of From (the table as s, its joins and "where") of
    // SourceTable into Dest in packets, the links following the rows they
    // point to.
    CopiedRows Table(const std::string& From, const std::string& SourceTable, const std::string& Dest,
                     const std::vector<CopyLink>& Links) {
        // From must end in a "where" clause, since " order by" and further " and" conditions are
        // appended to it. Parents are to be copied before their children, because the links are
        // computed from the parents' First, Min or Map. There are two routes: one insert-select
        // per packet with shifted ids, or the rows read and written one by one.
        const std::string database = shop_.DatabaseName();
        const TSqlParamValues season{{"IdSeason", Value(idSeason_)}};
        CopiedRows out;
        for (const auto& r : SelectRows(database, "select s.Id from " + From + " order by s.Id", season).Rows)
            out.Old.push_back(intOf(r[0]));
        const size_t n = out.Old.size();
        // An empty table keeps Shifted = true, so as a parent it does not push its children off
        // the block route.
        if (n == 0) return out;
        // The span counts the ids from the lowest to the highest, gaps included, in 64 bits so
        // that the subtraction cannot overflow.
        const int64_t span = int64_t(out.Old.back()) - out.Old.front() + 1;
        // The block route takes an id for every number in the span, so it is used only when the
        // gaps are bearable. For 3000 rows the limit is 7000: ids 10001 to 16500 span 6500 and are
        // shifted, ids 10001 to 18000 span 8000 and are copied one by one.
        bool shift = span <= int64_t(2 * n + kPacket);
        // The links of a block are moved by one constant per parent. A parent copied row by row
        // has no such constant, so its children must follow the same route and use its Map.
        for (const CopyLink& l : Links)
            if (!l.Parent->Shifted) shift = false;
        if (!shift) {
            // Every row on its own, its links through the copied rows.
            out.Shifted = false;
            const TSelectedRows rows = SelectRows(database, "select s.* from " + From + " order by s.Id", season);
            // The lambda runs for every column of every row and changes only the link columns.
            // Values of 0 and below point to no row and are kept; a positive id that was not
            // copied becomes 0.
            out.Map = copyRows(shop_, p_, rows, Dest, archiving_, [&Links](const std::string& Column, Value& V) {
                for (const CopyLink& l : Links)
                    if (l.Column == Column) {
                        const int old = V.isNull() || V.isUnassigned() ? 0 : intOf(V);
                        if (old > 0) V = Value(l.Parent->NewId(old));
                    }
            });
            return out;
        }
        std::vector<TableColumn> source = tableColumns(database, SourceTable);
        // The casts give the parameters a type: inside an expression of a select list Firebird
        // cannot derive one for a bare parameter. Row s.Id = 105 with First = 5000 and Min = 100
        // is written as 5005.
        std::string names = "Id", values = "CAST(:First AS INTEGER) + s.Id - CAST(:Min AS INTEGER)";
        TSqlParamValues params = season;
        for (size_t k = 0; k < Links.size(); ++k) {
            // Each link gets its own pair F0/M0, F1/M1 and so on, numbered by its place in Links;
            // the loop over the columns builds its expressions with the same numbers.
            params.emplace_back("F" + std::to_string(k), Value(Links[k].Parent->First));
            params.emplace_back("M" + std::to_string(k), Value(Links[k].Parent->Min));
        }
        for (const TableColumn& c : tableColumns(database, Dest)) {
            if (c.Name == "ID" || c.Name == "IDBEFOREARC") continue;
            // A column of the destination that the source lacks is left out of the insert and
            // takes its default there. The other way round, a source column unknown to the
            // destination is dropped without notice, which is why CloseSeason runs
            // CheckArchiveFields first.
            if (std::none_of(source.begin(), source.end(), [&c](const TableColumn& x) { return x.Name == c.Name; }))
                continue;
            std::string value = c.Number ? "COALESCE(s." + c.Name + ", 0)" : "s." + c.Name;
            for (size_t k = 0; k < Links.size(); ++k) {
                if (Links[k].Column != c.Name) continue;
                const std::string f = "CAST(:F" + std::to_string(k) + " AS INTEGER)",
                                  m = "CAST(:M" + std::to_string(k) + " AS INTEGER)";
                // Without MemberTable the joins of From already tie the row to a copied parent, so
                // the shift is applied outright. With it the parent is looked up in the period:
                // with F = 9000 and M = 200 document 205 becomes 9005, a document of another
                // period becomes 0, and a link of 0 or below stays as it is.
                value = Links[k].MemberTable.empty()
                            ? f + " + s." + c.Name + " - " + m
                            : "CASE WHEN s." + c.Name + " > 0 THEN COALESCE((select " + f + " + x.Id - " + m +
                                  " from " + Links[k].MemberTable + " x where x.Id = s." + c.Name +
                                  " and x.IdSeason = CAST(:IdSeason AS INTEGER)), 0) ELSE COALESCE(s." + c.Name +
                                  ", 0) END";
            }
            names += ", " + c.Name;
            values += ", " + value;
        }
        if (archiving_) {
            names += ", IdBeforeArc";
            values += ", s.Id";
        }
        out.Min = out.Old.front();
        // Ids are reserved for the whole span and not for the row count, because the gaps are
        // carried over: rows 100, 101 and 105 need six ids, 5000 to 5005. Reserving only three
        // would let 5005 collide with an id given out later.
        out.First = shop_.idGenerator().GetNextId(Dest, int(span));
        if (out.First <= 0) throw std::runtime_error("Не удалось получить коды записей для " + Dest);
        params.emplace_back("First", Value(out.First));
        params.emplace_back("Min", Value(out.Min));
        const std::string sql = "insert into " + Dest + " (" + names + ") select " + values + " from " + From +
                                " and s.Id between :Lo and :Hi";
        // The packets are cut by position in Old but passed as id bounds. Since Old is sorted and
        // holds every id that From selects, the range from Old[at] to Old[at + count - 1] meets
        // exactly count rows, whatever gaps lie between.
        for (size_t at = 0; at < n; at += kPacket) {
            const size_t count = std::min(kPacket, n - at);
            TSqlParamValues packet = params;
            packet.emplace_back("Lo", Value(out.Old[at]));
            packet.emplace_back("Hi", Value(out.Old[at + count - 1]));
            ExecStatement(database, sql, packet);
            p_.Step(int(at + count), int(n));
        }
        return out;
    }

private:
    TShop& shop_;
    Progress& p_;
    int idSeason_;
    bool archiving_;
};

} // namespace

// A status below 1 marks a card as not calculated; RecalcLaterBalances sets 0 on the cards it
// rewrites, so they are counted here again. Cards with a null status are not counted, as SQL does
// not treat the comparison as true.
int TSalarySeasons::UncalculatedCount() {
    return countOf(salary_.Shop().DatabaseName(),
                   "select Count(*) as cnt from sl_EmpKartBySeason where IdSeason = :IdSeason and Status < 1", IdSeason);
}

bool TSalarySeasons::runScript(int Id, const std::string& Text, const Line& Progress) {
    // No script is configured for this point, which is no error. The answer still depends on
    // ErrorMessage, so a failure noted earlier keeps stopping the operation.
    if (Id <= 0) return ErrorMessage.empty();
    Progress(Text);
    std::string error;
    if (!salary_.Shop().scripter().RunScriptByIdEx(Id, false, error)) ErrorMessage = error;
    return ErrorMessage.empty();
}

// The frame shared by closing, reopening and clearing: it prepares, claims the period, locks and
// reads its row again, runs Work and commits. Work reports failure by returning false with
// ErrorMessage set, or by throwing, and may replace the success text through its last argument.
// Logging and the message to the user follow once claim and transaction have ended.
bool TSalarySeasons::runOperation(const FrameTexts& Texts, int Mode,
                                  const std::function<bool(const TSeasonRow&, const Line&, std::string&)>& Work) {
    TShop& shop = salary_.Shop();
    reported_ = false;
    ErrorMessage.clear();
    std::vector<std::string> errors;
    Progress steps(Texts.Caption);
    steps.Line("Чтение настроек");
    const Line line = [&steps](const std::string& Text) { steps.Line(Text); };
    std::string success = Texts.Success;
    bool ok = false;
    try {
        TSeasonRow row;
        if (Mode == 2) steps.Line("Вычисление количества нерассчитанных лицевых счетов");
        if (PrepareOperation(Mode, row)) {
            // The claims the work takes of later periods go once its
            // transaction has ended, after the claim of this one.
            LaterClaims later(*this);
            // Declared after LaterClaims and therefore destroyed before it, since C++ destroys
            // locals in reverse order. Swapping the two would let go of the later periods while
            // this operation is still open.
            TExclusiveProcess claim(shop, ProcessIdOf(IdSeason));
            if (!claim.Claimed()) {
                ErrorMessage = "Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                               FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin());
            } else if (lockUnderClaim(Mode, row) && Work(row, line, success) && ErrorMessage.empty()) {
                // Reached only when the row was locked in a fitting state, Work returned true and
                // no step left an ErrorMessage. An exception from Commit itself also ends in the
                // catch below, with ok still false.
                claim.Commit();
                ok = true;
            }
        }
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        ok = false;
    }
    steps.Close();
    if (!ok) {
        // Some steps can refuse without giving a text; the caption then stands in, so that neither
        // the log nor the message ends in nothing.
        if (ErrorMessage.empty()) ErrorMessage = Texts.Caption;
        errors.push_back(Texts.ErrorLine);
        errors.push_back(ErrorMessage);
    }
    // Written on success as well, with an empty error list. The claim's scope has ended by now, so
    // the entry does not belong to the operation's transaction and a failed operation is logged
    // too.
    writeLog(Texts, errors);
    reported_ = true;
    if (ok) ShowInfo(success);
    else ShowError(Texts.Failure + ErrorMessage);
    return ok;
}

const TSalarySeasons::FrameTexts& TSalarySeasons::TextsOf(int Mode) {
    static const FrameTexts opening{"Открытие периода", "Ошибки при открытии периода: ", "Открытие периода. ",
                                    "Период открыт !!!", "Ошибка при открытии периода: "};
    static const FrameTexts closing{"Закрытие периода", "Ошибки при закрытии периода: ", "Закрытие периода. ",
                                    "Период закрыт !!!", "Ошибка при закрытии периода: "};
    static const FrameTexts reopening{"Открытие закрытого периода", "Ошибки при открытии закрытого периода: ",
                                      "Открытие закрытого периода. ", "Период восстановлен !!!",
                                      "Ошибка при открытием закрытого периода: "};
    static const FrameTexts clearing{"Очистка данных периода", "Ошибки при очистке периода: ", "Очистка периода. ",
                                     "Данные по периоду удалены !!!", "Ошибка при очистке периода: "};
    // Mode 1 opens, 2 closes and 0 reopens a period; any other value, -1 in ClearSeason, gets the
    // texts of clearing.
    return Mode == 1 ? opening : Mode == 2 ? closing : Mode == 0 ? reopening : clearing;
}

void TSalarySeasons::writeLog(const FrameTexts& Texts, std::vector<std::string>& Errors) {
    try {
        salary_.Shop().InsertBaseAction(4203, IdSeason, Texts.LogTitle + Note, DateBegin, DateEnd, &Errors, 0);
    } catch (const std::exception& e) {
        // The operation is already committed or given up when the log is written, so a failure to
        // write it must not change the result the user is told.
        LogSwallowedError(std::string("the action log of a period operation: ") + e.what());
    }
}

// Gives a refusal decided outside runOperation the same log entry and message as a failure inside
// it. ErrorMessage has to be set before the call.
void TSalarySeasons::ReportRefusal(int Mode) {
    const FrameTexts& texts = TextsOf(Mode);
    std::vector<std::string> errors{texts.ErrorLine, ErrorMessage};
    writeLog(texts, errors);
    reported_ = true;
    ShowError(texts.Failure + ErrorMessage);
}

bool TSalarySeasons::CloseSeason() {
    return runOperation(TextsOf(2), 2, [this](const TSeasonRow&, const Line& Step, std::string&) {
        std::string error;
        auto fail = [this](const std::string& Text) {
            ErrorMessage = Text;
            return false;
        };
        if (!runScript(sIdScriptBeforeClose, "Выполнение скрипта <Перед закрытием периода>", Step)) return false;
        Step("Пересчет начального сальдо по всем периодам после текущего");
        // This has to come before the archiving below: the closing balances are read from the
        // period's cards in the working tables, and DeleteSeasonData empties those. The status of
        // dismissed employees is found through the same cards, so it too is set before the move.
        if (!RecalcLaterBalances(1, error)) return fail(error);
        Step("Изменение статуса уволенных сотрудников");
        if (!SetDismissedEmployeesStatus(-1, error)) return fail(error);
        if (ToArchive && CheckExistFieldInArc) {
            Step("Проверка возможности записи данных в архив");
            // Each pair is a table with its archive twin, the columns allowed to be missing there
            // and the text put before an error. The check runs before anything is moved, because
            // the copy itself passes over columns that the archive lacks.
            const std::vector<std::tuple<const char*, std::string, const char*>> pairs = {
                {"EmpKartBySeason", "", "Реестр лицевых счетов. "},
                {"PersonalAccount", WriteIOPrimToArchive ? "IOPrim" : "", "Содержимое лицевых счетов. "},
                {"EmployeeTaxData", "", "Данные по расчету налогов. "},
                {"IODOCUMENT", "", "Документы на НУ. "},
                {"PASheetByDays", "", "Содержимое табеля по дням. "},
                {"PABuhSchets", "", "Данные бухгалтерских счетов. "}};
            for (const auto& [base, skip, prefix] : pairs)
                if (!CheckArchiveFields(std::string("sl_") + base, std::string("sl_Arc") + base, error, skip))
                    return fail(prefix + error);
        }
        if (ToArchive) {
            Step("Запись данных в архив");
            // Copy first, delete second: the deletion is reached only after CopySeasonData has
            // reported success, and both take part in the operation's transaction, so a failure in
            // either leaves the rows where they were.
            if (!CopySeasonData("", "Arc", error)) return fail(error);
            Step("Удаление данных из рабочей базы");
            if (!DeleteSeasonData(error, "", false, false)) return fail(error);
        }
        if (!runScript(sIdScriptAfterClose, "Выполнение скрипта <После закрытия периода>", Step)) return false;
        Step("Обновление статуса периода");
        // The state changes last, after every step that can refuse. ISINARCHIVE records where the
        // rows lie now; ReopenSeason and ClearDataBeforeDate read it to choose the tables.
        ExecStatement(salary_.Shop().DatabaseName(),
                      "update sl_SeasonList set SeasonState = 2, ISINARCHIVE = :A where Id = :Id",
                      {{"A", Value(ToArchive ? 1 : 0)}, {"Id", Value(IdSeason)}});
        return true;
    });
}

bool TSalarySeasons::ReopenSeason() {
    return runOperation(TextsOf(0), 0, [this](const TSeasonRow& Row, const Line& Step, std::string&) {
        std::string error;
        auto fail = [this](const std::string& Text) {
            ErrorMessage = Text;
            return false;
        };
        // Where the rows are is taken from the period's stored row and not from the setting the
        // user may have chosen for closing; a period closed without archiving has nothing to bring
        // back.
        ToArchive = Row.IsInArchive == 1;
        if (!runScript(sIdScriptBeforeOpen2, "Выполнение скрипта <Перед открытием закрытого периода>", Step))
            return false;
        if (ToArchive) {
            Step("Восстановление данных из архива");
            if (!CopySeasonData("Arc", "", error)) return fail(error);
            Step("Удаление данных из архива");
            if (!DeleteSeasonData(error, "Arc", false, false)) return fail(error);
        }
        // The cards of the period name its dismissed employees once they are
        // back in the working tables.
        Step("Изменение статуса уволенных сотрудников");
        if (!SetDismissedEmployeesStatus(0, error)) return fail(error);
        // The balances follow from the period's own cards, which are back
        // in the working tables by now; the later cards are to be
        // calculated again.
        Step("Пересчет начального сальдо по всем периодам после текущего");
        // With -1 the later cards are rewritten even when their opening balance is unchanged,
        // which resets their status to 0; closing passes 1 and touches only cards whose balance
        // differs.
        if (!RecalcLaterBalances(-1, error)) return fail(error);
        if (!runScript(sIdScriptAfterOpen2, "Выполнение скрипта <После открытием закрытого периода>", Step))
            return false;
        Step("Обновление статуса периода");
        ExecStatement(salary_.Shop().DatabaseName(),
                      "update sl_SeasonList set SeasonState = 1, ISINARCHIVE = 0 where Id = :Id",
                      {{"Id", Value(IdSeason)}});
        return true;
    });
}

bool TSalarySeasons::ClearSeason(bool OnlyManual) {
    // OnlyManual is captured by value along with this. The state of the period is not changed up
    // front but derived at the end from what the deletion left behind.
    return runOperation(TextsOf(-1), -1, [this, OnlyManual](const TSeasonRow&, const Line& Step, std::string& Success) {
        std::string error;
        const std::string database = salary_.Shop().DatabaseName();
        // The rows of posted other orders wait in the buffer for the
        // period of their dates.
        if (auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts))
            if (!accounts->MoveOrderRowsToBuffer(IdSeason, error)) {
                ErrorMessage = error;
                return false;
            }
        Step("Удаление данных");
        // The buffer step has to precede this call, because it works on account rows that the
        // deletion removes. The empty prefix selects the working tables, and the work time norms
        // stay.
        if (!DeleteSeasonData(error, "", OnlyManual, false)) {
            ErrorMessage = error;
            return false;
        }
        Step("Обновление статуса периода");
        // With OnlyManual, rows from other sources keep their cards alive. Only when no card is
        // left does the period go back to state 0; otherwise the state stays, the success text
        // says the clearing was partial, and the operation still commits.
        if (countOf(database, "select Count(*) as cnt from sl_EmpKartBySeason where IdSeason=:IdSeason", IdSeason) == 0)
            ExecStatement(database, "update sl_SeasonList set SeasonState = 0 where Id = :Id", {{"Id", Value(IdSeason)}});
        else
            Success = "Данные по периоду удалены НЕ ПОЛНОСТЬЮ!!!";
        return true;
    });
}

// Clears many periods in one transaction, so it has a frame of its own beside runOperation: it
// claims every period, deletes them one after another and commits once at the end. One failing
// period undoes the clearing of all. IdSeason, DateBegin and DateEnd of the object are overwritten
// on the way.
bool TSalarySeasons::ClearDataBeforeDate(TDateTime Date) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    const TDateTime day = Date.datePart();
    reported_ = false;
    ErrorMessage.clear();
    DateBegin = DateEnd = day;
    std::vector<std::string> errors;
    Progress steps("Очистка данных периодов до указанной даты");
    steps.Line("Чтение настроек");
    const Line line = [&steps](const std::string& Text) { steps.Line(Text); };
    std::vector<int> claimed;
    bool ok = false;
    try {
        // Only periods that end on or before the day are taken. With 15 March given, a period from
        // 1 to 31 March stays whole while February goes.
        const TSelectedRows periods =
            SelectRows(database,
                       "select Id, DateBegin, DateEnd, SeasonState, Name, ISINARCHIVE, DivisionList from sl_SeasonList\n"
                       "where DateEnd <= :DateEnd",
                       {{"DateEnd", Value(day)}});
        if (periods.Empty()) ErrorMessage = "Не найдено периодов для удаления";
        // Every period that goes is claimed, so that no workstation works
        // on it meanwhile.
        for (size_t i = 0; i < periods.Rows.size() && ErrorMessage.empty(); ++i) {
            const int id = intOf(periods.Field(i, "Id"));
            std::string holder;
            TDateTime since;
            if (!shop.ClaimProcess(ProcessIdOf(id), holder, since)) {
                ErrorMessage = "Период обрабатывается на рабочей станции " + holder + " с " +
                               FormatDateTime("dd.mm.yyyy hh:nn:ss", since);
                break;
            }
            // Only claims that were granted are noted, so the release at the end never touches a
            // period held by another workstation.
            claimed.push_back(id);
        }
        if (ErrorMessage.empty()) {
            OwnGlobalTransaction tx(shop.Connection());
            if (runScript(sIdScriptBeforeClear, "Выполнение скрипта <Перед очисткой базы>", line)) {
                for (size_t i = 0; i < periods.Rows.size(); ++i) {
                    // DeleteSeasonData takes the period from the member IdSeason, so it must be
                    // set before each call.
                    IdSeason = intOf(periods.Field(i, "Id"));
                    // Where its data lie is read again under the claim: the
                    // period may have been closed to the archive or taken
                    // back from it since the list was read.
                    const TSelectedRows locked = RequireLockedState(shop.Connection(), SeasonStateRow(IdSeason));
                    // Both conditions are needed for the archive tables to be chosen: the mark of
                    // the archive and a state of closed or beyond. Otherwise the working tables
                    // are cleared.
                    const bool archived = intOf(locked.First("IsInArchive")) == 1 &&
                                          intOf(locked.First("SeasonState")) >= ssClosed;
                    std::string error;
                    if (!DeleteSeasonData(error, archived ? "Arc" : "", false, true)) {
                        ErrorMessage = Trim(periods.Field(i, "Name").isNull() ? std::string()
                                                                              : periods.Field(i, "Name").asString()) +
                                       ". " + error;
                        break;
                    }
                    // The period's row goes after its data, as the deletions above still find
                    // their rows by its id.
                    ExecStatement(database, "delete from sl_SeasonList where Id = :Id", {{"Id", Value(IdSeason)}});
                }
                if (ErrorMessage.empty()) {
                    line("Очистка содержимого графиков по дням");
                    std::string error;
                    if (!DeleteOffWorkDays(error, day)) ErrorMessage = error;
                }
                if (ErrorMessage.empty())
                    runScript(sIdScriptAfterClear, "Выполнение скрипта <После очистки базы>", line);
            }
            // Every failure above leaves a text in ErrorMessage, so this one test covers the
            // scripts, the periods and the day schedules. Without the commit the transaction ends
            // with the block and its deletions are not kept.
            if (ErrorMessage.empty()) {
                tx.commit();
                ok = true;
            }
        }
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        ok = false;
    }
    // Runs after success, refusal and exception alike, and only after the transaction's block has
    // ended, so that another workstation claiming a period finds the outcome already settled.
    for (const int id : claimed) shop.ReleaseProcess(ProcessIdOf(id));
    steps.Close();
    if (!ok) {
        errors.push_back("Ошибки при очистке базы: ");
        errors.push_back(ErrorMessage);
    }
    try {
        shop.InsertBaseAction(4203, 0, "Очистка данных периодов до указанной даты. " + Note, day, day, &errors, 0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the action log of a clearing of periods: ") + e.what());
    }
    reported_ = true;
    if (ok) ShowInfo("Данные удалены");
    else ShowError("Ошибка при очистке базы: " + ErrorMessage);
    return ok;
}

// The day itself is included. The result is always true and ErrorText stays empty; a failing
// statement throws, and the caller's catch block deals with it.
bool TSalarySeasons::DeleteOffWorkDays(std::string& ErrorText, TDateTime Date) {
    ErrorText.clear();
    ExecStatement(salary_.Shop().DatabaseName(), "delete from sl_OffWorkDays where Dat <= :DateEnd",
                  {{"DateEnd", Value(Date.datePart())}});
    return true;
}

// The check goes one way: each stored column of Table must exist in ArcTable, while extra columns
// there, such as IdBeforeArc, are no error. It stops at the first missing column, and an exception
// is turned into ErrorText as well.
bool TSalarySeasons::CheckArchiveFields(const std::string& Table, const std::string& ArcTable, std::string& ErrorText,
                                        const std::string& SkipFields) {
    ErrorText.clear();
    try {
        const std::string database = salary_.Shop().DatabaseName();
        // The commas around the list and around each name make the search match whole names: with
        // "IOPrim" to skip, ",IOPRIM," is found, while a column named IOPRIM2 would still be
        // checked.
        const std::string skip = "," + UpperCaseRus(SkipFields) + ",";
        const std::vector<TableColumn> archive = tableColumns(database, ArcTable);
        for (const TableColumn& c : tableColumns(database, Table)) {
            if (skip.find("," + c.Name + ",") != std::string::npos) continue;
            if (std::any_of(archive.begin(), archive.end(), [&c](const TableColumn& a) { return a.Name == c.Name; }))
                continue;
            ErrorText = "Не найдено поле <" + ArcTable + "." + c.Name + ">";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Moves copies in either direction, as the prefixes say, and deletes nothing at the source. Cards
// and documents come first, then the account rows that link to both, then the tables hanging on
// the account rows. Each early return leaves before the commit, so a partial copy is not kept.
bool TSalarySeasons::CopySeasonData(const std::string& SourcePrefix, const std::string& DestPrefix,
                                    std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::string s = checkedPrefix(SourcePrefix), d = checkedPrefix(DestPrefix);
        // With equal prefixes the period would be copied onto itself and every row doubled.
        if (s == d) throw std::invalid_argument("Период копируется в те же таблицы");
        const bool archiving = d == "Arc";
        auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
        auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
        // The tables by days and of the bookkeeping accounts are copied only when their service
        // exists and keeps such data; the same two flags govern the check of the destination
        // below.
        const bool byDays = sheet && sheet->KeptByDays(DateBegin);
        const bool buh = accounts && accounts->UseBuhSchet;
        OwnGlobalTransaction tx(shop.Connection());
        Progress p(archiving ? "Закрытие периода: Перенос данных в архив"
                             : "Открытие закрытого периода: Восстановление данных из архива");
        // The rows of a group in the tables of a prefix, the copied table's
        // alias being s.
        auto cards = [](const std::string& P) { return "sl_" + P + "EmpKartBySeason s where s.IdSeason = :IdSeason"; };
        auto bySeason = [](const std::string& P, const char* Base) {
            return "sl_" + P + Base + " s where s.IdSeason = :IdSeason";
        };
        auto personal = [](const std::string& P) {
            return "sl_" + P + "EmpKartBySeason eks join sl_" + P +
                   "PersonalAccount s on s.IdEmpKartBySeason = eks.Id where eks.IdSeason = :IdSeason and s.Id > 0";
        };
        auto perAccount = [](const std::string& P, const char* Base) {
            return "sl_" + P + "EmpKartBySeason eks join sl_" + P + "PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id join sl_" +
                   P + Base + " s on s.IdPersonalAccount = pa.Id where eks.IdSeason = :IdSeason and s.Id > 0";
        };
        // The destination holds nothing of the period, or nothing is copied.
        std::vector<std::pair<const char*, std::string>> checks = {{"EmpKartBySeason", cards(d)},
                                                                   {"IODOCUMENT", bySeason(d, "IODOCUMENT")},
                                                                   {"PersonalAccount", personal(d)},
                                                                   {"EmployeeTaxData", bySeason(d, "EmployeeTaxData")}};
        if (byDays) checks.emplace_back("PASheetByDays", perAccount(d, "PASheetByDays"));
        if (buh) checks.emplace_back("PABuhSchets", perAccount(d, "PABuhSchets"));
        // Ids are newly generated, so a second copy would not collide with a first one but stand
        // beside it and double the period. Any row found in the destination therefore refuses the
        // copy before the first insert.
        for (const auto& [base, from] : checks)
            if (countOf(database, "select Count(*) from " + from, IdSeason) > 0) {
                ErrorText = (archiving ? "Нарушена целостность данных !!! В архиве (sl_Arc" + std::string(base) + ") "
                                       : "Нарушена целостность данных !!! В sl_" + std::string(base) + " ") +
                            kFoundRows;
                return false;
            }

        SeasonCopy copy(shop, p, IdSeason, archiving);
        p.Line(archiving ? "Запись рееестра лицевых счетов в архив" : "Восстановление рееестра лицевых счетов из архива");
        const CopiedRows karts = copy.Table(cards(s), "sl_" + s + "EmpKartBySeason", "sl_" + d + "EmpKartBySeason", {});
        p.Line(archiving ? "Запись документов на начисления/удержания в архив"
                         : "Восстановление документов на начисления/удержания из архива");
        const CopiedRows docs = copy.Table(bySeason(s, "IODOCUMENT"), "sl_" + s + "IODOCUMENT", "sl_" + d + "IODOCUMENT", {});

        p.Line(archiving ? "Запись содержимого лицевых счетов в архив"
                         : "Восстановление содержимого лицевых счетов из архива");
        {
            const std::string eks = "sl_" + s + "EmpKartBySeason", pa = "sl_" + s + "PersonalAccount",
                              doc = "sl_" + s + "IODocument";
            // Counts account rows whose document does not exist at all. A document of another
            // period is found by this join and does not count; its link becomes 0 in the copy
            // instead.
            const int orphans = countOf(database,
                                        "select Count(*) as cnt from " + eks + " left outer join " + pa + " on " + pa +
                                            ".IdEmpKartBySeason = " + eks + ".Id left outer join " + doc + " on " + doc +
                                            ".Id = " + pa + ".IdDoc where " + eks + ".IdSeason = :IdSeason and " + pa +
                                            ".IdDoc > 0 and " + doc + ".Id is Null",
                                        IdSeason);
            if (orphans >= 1) {
                ErrorText = kMissingHeader;
                return false;
            }
        }
        // Must follow the copies of cards and documents, whose shifts it uses. Only the document
        // link names a member table, since the card link is already bound to the period by the
        // join in personal().
        const CopiedRows rows = copy.Table(personal(s), "sl_" + s + "PersonalAccount", "sl_" + d + "PersonalAccount",
                                           {{"IDEMPKARTBYSEASON", &karts}, {"IDDOC", &docs, "sl_" + s + "IODOCUMENT"}});
        // The sources of the rows made by orders follow their rows; a link
        // is moved once, from the side its row leaves.
        {
            const TSelectedRows made =
                SelectRows(database, "select s.Id from " + personal(s) + " and s.IdRecordSource = 1 order by s.Id",
                           {{"IdSeason", Value(IdSeason)}});
            // The condition on IsInArchive keeps a link from being moved twice when a new id
            // equals another row's old one. If row 50 becomes 70 and row 70 becomes 90, the source
            // moved to 70 already carries the other mark, so the second update passes it by.
            Repeated follow(shop.Connection(), archiving ? "update sl_PASource set IsInArchive=1, IdPA = :IdPA where "
                                                           "IdPA=:IdPAOld and coalesce(IsInArchive, 0) = 0"
                                                         : "update sl_PASource set IsInArchive=0, IdPA = :IdPA where "
                                                           "IdPA=:IdPAOld and IsInArchive = 1");
            for (const auto& r : made.Rows) follow.Set(0, Value(rows.NewId(intOf(r[0])))).Set(1, r[0]).Run();
        }

        p.Line(archiving ? "Запись данных по расчету налога в архив" : "Восстановление данных по расчету налога из архива");
        copy.Table(bySeason(s, "EmployeeTaxData"), "sl_" + s + "EmployeeTaxData", "sl_" + d + "EmployeeTaxData", {});
        if (byDays) {
            p.Line(archiving ? "Запись данных табеля в разрезе дней" : "Восстановление данных табеля в разрезе дней из архива");
            // The day rows hang on the account rows, so their link follows the result of the
            // PersonalAccount copy; the bookkeeping rows below do the same.
            copy.Table(perAccount(s, "PASheetByDays"), "sl_" + s + "PASheetByDays", "sl_" + d + "PASheetByDays",
                       {{"IDPERSONALACCOUNT", &rows}});
        }
        if (buh) {
            p.Line(archiving ? "Запись данных бухгалтерии" : "Восстановление данных бухгалтерии из архива");
            copy.Table(perAccount(s, "PABuhSchets"), "sl_" + s + "PABuhSchets", "sl_" + d + "PABuhSchets",
                       {{"IDPERSONALACCOUNT", &rows}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Deletes from the leaves up: day and bookkeeping rows, account rows, cards, documents. Each
// deletion finds its rows through tables not yet emptied, so the order cannot be changed freely.
// Run inside an operation it takes part in that transaction.
bool TSalarySeasons::DeleteSeasonData(std::string& ErrorText, const std::string& Prefix, bool OnlyManual,
                                      bool WithNorms) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::string p = checkedPrefix(Prefix);
        const TSqlParamValues season{{"IdSeason", Value(IdSeason)}};
        // Rows with a record source of 0 or null count as entered by hand. The text uses the alias
        // pa, which the statements it goes into must give to PersonalAccount.
        const std::string manual = OnlyManual ? "and (pa.IdRecordSource = 0 or pa.IdRecordSource is null)" : "";
        OwnGlobalTransaction tx(shop.Connection());
        Progress progress("Закрытие периода: Удаление данных");
        // The rows of an account's table go with the period's accounts, in
        // one statement led by the period's cards (along the indexes, never
        // over the rows of other periods).
        auto perAccount = [&](const char* Line, const char* Base) {
            progress.Line(Line);
            ExecStatement(database,
                          std::string("merge into sl_") + p + Base + " d using (select pa.Id from sl_" + p +
                              "EmpKartBySeason eks join sl_" + p +
                              "PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id where eks.IdSeason = :IdSeason " +
                              manual + ") s on d.IdPersonalAccount = s.Id when matched then delete",
                          season);
        };
        // Both dependent tables go before the account rows, because the merge finds them through
        // those rows; afterwards they could no longer be tied to the period.
        perAccount("Удаление содержимого табеля по дням", "PASheetByDays");
        perAccount("Удаление данных по счетам (бухгалтерия)", "PABuhSchets");

        progress.Line("Удаление содержимого лицевых счетов");
        ExecStatement(database,
                      "merge into sl_" + p + "PersonalAccount pa using (select Id from sl_" + p +
                          "EmpKartBySeason where IdSeason = :IdSeason) k on pa.IdEmpKartBySeason = k.Id when matched " +
                          (OnlyManual ? "and (pa.IdRecordSource = 0 or pa.IdRecordSource is null) " : "") +
                          "then delete",
                      season);
        progress.Line("Удаление рееестра лицевых счетов");
        // A card goes only when no account row is left on it. After a full deletion that is every
        // card of the period; with OnlyManual a card with ten rows, three of them manual, keeps
        // seven and stays.
        ExecStatement(database,
                      "delete from sl_" + p + "EmpKartBySeason eks where eks.IdSeason = :IdSeason and (select Count(*) from sl_" +
                          p + "PersonalAccount PA where PA.IdEmpKartBySeason=eks.Id)=0",
                      season);
        progress.Line("Удаление документов на начисления/удержания");
        // The documents that kept rows refer to stay with them.
        ExecStatement(database,
                      "delete from sl_" + p + "IODocument d where d.IdSeason = :IdSeason" +
                          (OnlyManual ? " and not exists (select 1 from sl_" + p + "PersonalAccount pa where pa.IdDoc = d.Id)"
                                      : std::string()),
                      season);
        // The norms have no archive twin, so their table name carries no prefix. Only
        // ClearDataBeforeDate asks for them; closing, reopening and clearing one period leave them
        // alone.
        if (WithNorms) {
            progress.Line("Удаление содержимого графиков рабочего времени");
            ExecStatement(database, "delete from sl_WTNORMCONTENTS where IdSeason = :IdSeason", season);
        }
        progress.Line("Удаление данных по расчету налога");
        // The tax data go in every mode, also when only manual rows were asked for.
        ExecStatement(database, "delete from sl_" + p + "EmployeeTaxData where IdSeason = :IdSeason", season);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Carries the closing balances of this period through the cards of all periods that begin after
// its end. A positive Sign rewrites only cards whose opening balance changes, a negative one all
// of them; cards of closed periods are read but not written. The period's own cards must be in the
// working tables.
bool TSalarySeasons::RecalcLaterBalances(int Sign, std::string& ErrorText) {
    ErrorText.clear();
    TShop& shop = salary_.Shop();
    // Run on its own it ends its transaction itself, and the claims it took
    // go with it; inside an operation they go when the operation's does.
    struct Release {
        TSalarySeasons& Seasons;
        bool Own;
        // Own is settled before the transaction below is opened; tested later, it would be false
        // in both cases. The object is declared outside the try, so its destructor runs after the
        // transaction inside has ended.
        ~Release() {
            if (Own) Seasons.releaseLaterClaims();
        }
    } release{*this, !shop.Connection().IsGlobalTransaction};
    try {
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        Progress p("Закрытие периода: Пересчет сальдо по более поздним периодам");
        p.Line("Чтение сальдо по закрываемому периоду");
        std::map<int, Currency> carried;
        auto money = [](const Value& V) { return V.isNull() || V.isUnassigned() ? Currency() : V.toMoney(); };
        const TSelectedRows own =
            SelectRows(database, "select * from sl_EmpKartBySeason where IdSeason = :IdSeason order by Id",
                       {{"IdSeason", Value(IdSeason)}});
        // One balance is kept per employee. Should an employee have several cards in the period,
        // the one with the highest id wins, because the rows are ordered by id and each overwrites
        // the last. A null balance counts as 0 and amounts are rounded to two places, 10.005 to
        // 10.01.
        for (size_t i = 0; i < own.Rows.size(); ++i)
            carried[intOf(own.Field(i, "IdEmployeeKart"))] =
                money(own.Field(i, "BalanceEnd")).rounded(2, RoundingRule::HalfAwayFromZero);
        p.Step(int(own.Rows.size()), int(own.Rows.size()));
        p.Line("Обновление сальдо");
        // The closing balance follows from the new opening balance.
        Repeated update(shop.Connection(),
                        "update sl_EmpKartBySeason set Balance0 = :Balance0, BalanceEnd = :Balance0 + coalesce(SumIn, 0) - "
                        "coalesce(SumOut, 0) - coalesce(SumGiven, 0), Status = 0 where Id = :IdEmpKartBySeason");
        const auto readLater = [&] {
            return SelectRows(
                database,
                "select sl_SeasonList.Id as IdSeason, sl_SeasonList.SeasonState, sl_EmpKartBySeason.Id, "
                "sl_EmpKartBySeason.IdEmployeeKart, \nsl_EmpKartBySeason.SumIn, sl_EmpKartBySeason.SumOut, "
                "sl_EmpKartBySeason.SumGiven, \nsl_EmpKartBySeason.Balance0, sl_EmpKartBySeason.BalanceEnd, "
                "\nsl_EmployeeKart.IdDivision\nfrom sl_SeasonList \nleft outer join sl_EmpKartBySeason on "
                "sl_EmpKartBySeason.IdSeason = sl_SeasonList.Id\nleft outer join sl_EmployeeKart on sl_EmployeeKart.Id = "
                "sl_EmpKartBySeason.IdEmployeeKart\nwhere sl_SeasonList.DateBegin > :DateEnd and sl_EmpKartBySeason.Id > "
                "0\norder by sl_SeasonList.Id, sl_EmpKartBySeason.Id",
                {{"DateEnd", Value(DateEnd)}});
        };
        TSelectedRows later = readLater();
        // Every later period the balances flow through is claimed first: a
        // workstation calculating, closing or reopening one of them would
        // write its cards meanwhile, or be overwritten. Under the claims the
        // periods' rows are locked and their cards read again.
        std::set<int> periods;
        // Periods without a card of any carried employee are not affected and stay free for other
        // workstations.
        for (size_t i = 0; i < later.Rows.size(); ++i)
            if (carried.count(intOf(later.Field(i, "IdEmployeeKart")))) periods.insert(intOf(later.Field(i, "IdSeason")));
        for (const int id : periods) {
            // A period claimed earlier in the same operation is still held, and claiming it again
            // is needless; laterClaims_ is also the list from which the claims are released.
            if (std::find(laterClaims_.begin(), laterClaims_.end(), id) != laterClaims_.end()) continue;
            std::string holder;
            TDateTime since;
            if (!shop.ClaimProcess(ProcessIdOf(id), holder, since)) {
                const Value name = SelectOneValue(database, "select Name from sl_SeasonList where Id = :Id", {{"Id", Value(id)}});
                throw TStateRefused("Период <" + (name.isNull() ? std::string() : Trim(name.asString())) +
                                    "> обрабатывается на рабочей станции " + holder + " с " +
                                    FormatDateTime("dd.mm.yyyy hh:nn:ss", since));
            }
            laterClaims_.push_back(id);
            RequireLockedState(shop.Connection(), SeasonStateRow(id));
        }
        // The first reading only served to find the periods and may be outdated by the time they
        // are claimed. The amounts used below come from this second one.
        if (!periods.empty()) later = readLater();
        for (size_t i = 0; i < later.Rows.size(); ++i) {
            // Every row read counts, also one that is left alone.
            if ((i + 1) % kPacket == 0 || i + 1 == later.Rows.size()) p.Step(int(i + 1), int(later.Rows.size()));
            // The cards of employees the period has no card of keep their
            // own balances.
            const auto it = carried.find(intOf(later.Field(i, "IdEmployeeKart")));
            // The map holds only employees with a card in the period being closed or reopened; for
            // others there is no balance to carry.
            if (it == carried.end()) continue;
            const Currency c = it->second;
            // A closed period keeps its stored figures, though its turnover still enters the
            // balance carried on. In an open one a card is skipped when Sign is positive and its
            // opening balance already equals the carried one, so it keeps its status and need not
            // be calculated again.
            if (intOf(later.Field(i, "SeasonState")) < ssClosed &&
                (Sign < 0 || money(later.Field(i, "Balance0")) != c))
                update.Set(0, Value(c)).Set(1, later.Field(i, "Id")).Run();
            // Uses the formula of the update statement, so that the next period opens with what
            // this one closes with: 100 carried in, 50 in, 20 out and 110 given make 20 for the
            // employee's next card.
            it->second = c + money(later.Field(i, "SumIn")) - money(later.Field(i, "SumOut")) -
                         money(later.Field(i, "SumGiven"));
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Sets the status of employees dismissed within the period, both end dates included. They are
// found through the period's cards in the working tables, so closing calls it with -1 before the
// rows leave and reopening with 0 after they are back.
bool TSalarySeasons::SetDismissedEmployeesStatus(int Status, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        OwnGlobalTransaction tx(shop.Connection());
        Progress p("Изменение статуса в картотеке");
        const TSelectedRows rows = SelectRows(
            shop.DatabaseName(),
            "select distinct ek.Id, ek.Status\nfrom sl_EmpKartBySeason eks left outer join sl_EmployeeKart ek on ek.Id = "
            "eks.IdEmployeeKart\nwhere eks.IdSeason = :IdSeason and ek.DateOfDismissal >= :DateBegin and "
            "ek.DateOfDismissal <= :DateEnd",
            {{"IdSeason", Value(IdSeason)}, {"DateBegin", Value(DateBegin)}, {"DateEnd", Value(DateEnd)}});
        Repeated update(shop.Connection(), "update sl_EmployeeKart set Status = :Status where Id = :Id");
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const Value& status = rows.Field(i, "Status");
            // Employees who already have the status are not written again. A null status differs
            // from every value and is always updated.
            if (!status.isNull() && !status.isUnassigned() && intOf(status) == Status) continue;
            update.Set(0, Value(Status)).Set(1, rows.Field(i, "Id")).Run();
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
