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
    explicit Progress(const std::string& Caption) : progress_(SalaryScreen().StartProgress(Caption)) {}
    void Line(const std::string& Text) {
        if (progress_) progress_->Line(Text);
    }
    void Step(int Done, int Total) {
        if (progress_) progress_->Step(Done, Total, "%D из %D");
    }
    void Close() { progress_.reset(); }

private:
    std::unique_ptr<TSalaryProgress> progress_;
};

// The two sets of period tables: the working tables and the archive.
std::string checkedPrefix(const std::string& Prefix) {
    if (Prefix.empty() || Prefix == "Arc") return Prefix;
    throw std::invalid_argument("Неизвестный набор таблиц периода: " + Prefix);
}

// A statement prepared once and run in the connection's global
// transaction, row after row.
class Repeated {
public:
    Repeated(TqxSqlConnection& Conn, const std::string& Sql) : conn_(Conn), st_(Conn.Attachment(), Sql) {}
    Repeated& Set(size_t Index, Value V) {
        st_.setAt(Index, std::move(V));
        return *this;
    }
    int64_t Run() { return st_.execute(conn_.Transaction(conn_.GlobalTransDesc.TransactionID)); }

private:
    TqxSqlConnection& conn_;
    qx::db::Statement st_;
};

struct TableColumn {
    std::string Name;
    bool Number = false;
};

// The stored columns of a table, upper-case, in their order.
std::vector<TableColumn> tableColumns(const std::string& Database, const std::string& Table) {
    const TSelectedRows rows = SelectRows(
        Database,
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
        "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$COMPUTED_BLR IS NULL "
        "ORDER BY rf.RDB$FIELD_POSITION",
        {{"T", Value(UpperCaseRus(Table))}});
    std::vector<TableColumn> out;
    for (const auto& r : rows.Rows) {
        const int type = intOf(r[1]);
        out.push_back({UpperCaseRus(Trim(r[0].asString())),
                       type == 7 || type == 8 || type == 10 || type == 16 || type == 27});
    }
    return out;
}

int countOf(const std::string& Database, const std::string& Sql, int IdSeason) {
    const Value v = SelectOneValue(Database, Sql, {{"IdSeason", Value(IdSeason)}});
    return v.isNull() || v.isUnassigned() ? 0 : intOf(v);
}

using IdMap = std::map<int, int>;

// Copies the rows read into Dest: every column of Dest that the rows have,
// a null number as 0, a new id from Dest's generator and, when archiving,
// the old id in IdBeforeArc; Remap changes the links of a row before it is
// written, After follows a written row (old id, new id, its row). Gives the
// map old id -> new id.
IdMap copyRows(TShop& Shop, Progress& P, const TSelectedRows& Rows, const std::string& Dest, bool Archiving,
               const std::function<void(const std::string& Column, Value& V)>& Remap = {},
               const std::function<void(int Old, int New, size_t Row)>& After = {}) {
    IdMap ids;
    if (Rows.Rows.empty()) return ids;
    const int idAt = Rows.IndexOf("ID");
    if (idAt < 0) throw std::logic_error("Rows without Id for " + Dest);
    struct Filled {
        TableColumn Column;
        int From;
    };
    std::vector<Filled> filled;
    std::string names = "Id", params = ":P0";
    for (const TableColumn& c : tableColumns(Shop.DatabaseName(), Dest)) {
        if (c.Name == "ID" || c.Name == "IDBEFOREARC") continue;
        const int from = Rows.IndexOf(c.Name);
        if (from < 0) continue;
        filled.push_back({c, from});
        names += ", " + c.Name;
        params += ", :P" + std::to_string(filled.size());
    }
    if (Archiving) {
        names += ", IdBeforeArc";
        params += ", :P" + std::to_string(filled.size() + 1);
    }
    Repeated insert(Shop.Connection(), "insert into " + Dest + " (" + names + ") values (" + params + ")");
    const size_t total = Rows.Rows.size();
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

// A link remapped through the rows copied before: 0 when its row was not
// copied.
void remapLink(const IdMap& Map, Value& V) {
    const int old = V.isNull() || V.isUnassigned() ? 0 : intOf(V);
    if (old <= 0) return;
    const auto it = Map.find(old);
    V = Value(it == Map.end() ? 0 : it->second);
}

} // namespace

int TSalarySeasons::UncalculatedCount() {
    return countOf(salary_.Shop().DatabaseName(),
                   "select Count(*) as cnt from sl_EmpKartBySeason where IdSeason = :IdSeason and Status < 1", IdSeason);
}

bool TSalarySeasons::runScript(int Id, const std::string& Text, const Line& Progress) {
    if (Id <= 0) return ErrorMessage.empty();
    Progress(Text);
    std::string error;
    if (!salary_.Shop().scripter().RunScriptByIdEx(Id, false, error)) ErrorMessage = error;
    return ErrorMessage.empty();
}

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
            TExclusiveProcess claim(shop, ProcessIdOf(IdSeason));
            if (!claim.Claimed()) {
                ErrorMessage = "Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                               FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin());
            } else if (Work(row, line, success) && ErrorMessage.empty()) {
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
        if (ErrorMessage.empty()) ErrorMessage = Texts.Caption;
        errors.push_back(Texts.ErrorLine);
        errors.push_back(ErrorMessage);
    }
    try {
        shop.InsertBaseAction(4203, IdSeason, Texts.LogTitle + Note, DateBegin, DateEnd, &errors, 0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the action log of a period operation: ") + e.what());
    }
    reported_ = true;
    if (ok) ShowInfo(success);
    else ShowError(Texts.Failure + ErrorMessage);
    return ok;
}

bool TSalarySeasons::CloseSeason() {
    static const FrameTexts texts{"Закрытие периода", "Ошибки при закрытии периода: ", "Закрытие периода. ",
                                  "Период закрыт !!!", "Ошибка при закрытии периода: "};
    return runOperation(texts, 2, [this](const TSeasonRow&, const Line& Step, std::string&) {
        std::string error;
        auto fail = [this](const std::string& Text) {
            ErrorMessage = Text;
            return false;
        };
        if (!runScript(sIdScriptBeforeClose, "Выполнение скрипта <Перед закрытием периода>", Step)) return false;
        Step("Пересчет начального сальдо по всем периодам после текущего");
        if (!RecalcLaterBalances(1, error)) return fail(error);
        Step("Изменение статуса уволенных сотрудников");
        if (!SetDismissedEmployeesStatus(-1, error)) return fail(error);
        if (ToArchive && CheckExistFieldInArc) {
            Step("Проверка возможности записи данных в архив");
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
            if (!CopySeasonData("", "Arc", error)) return fail(error);
            Step("Удаление данных из рабочей базы");
            if (!DeleteSeasonData(error, "", false, false)) return fail(error);
        }
        if (!runScript(sIdScriptAfterClose, "Выполнение скрипта <После закрытия периода>", Step)) return false;
        Step("Обновление статуса периода");
        ExecStatement(salary_.Shop().DatabaseName(),
                      "update sl_SeasonList set SeasonState = 2, ISINARCHIVE = :A where Id = :Id",
                      {{"A", Value(ToArchive ? 1 : 0)}, {"Id", Value(IdSeason)}});
        return true;
    });
}

bool TSalarySeasons::ReopenSeason() {
    static const FrameTexts texts{"Открытие закрытого периода", "Ошибки при открытии закрытого периода: ",
                                  "Открытие закрытого периода. ", "Период восстановлен !!!",
                                  "Ошибка при открытием закрытого периода: "};
    return runOperation(texts, 0, [this](const TSeasonRow& Row, const Line& Step, std::string&) {
        std::string error;
        auto fail = [this](const std::string& Text) {
            ErrorMessage = Text;
            return false;
        };
        ToArchive = Row.IsInArchive == 1;
        if (!runScript(sIdScriptBeforeOpen2, "Выполнение скрипта <Перед открытием закрытого периода>", Step))
            return false;
        Step("Изменение статуса уволенных сотрудников");
        if (!SetDismissedEmployeesStatus(0, error)) return fail(error);
        if (ToArchive) {
            Step("Восстановление данных из архива");
            if (!CopySeasonData("Arc", "", error)) return fail(error);
            Step("Удаление данных из архива");
            if (!DeleteSeasonData(error, "Arc", false, false)) return fail(error);
        }
        // The balances follow from the period's own cards, which are back
        // in the working tables by now; the later cards are to be
        // calculated again.
        Step("Пересчет начального сальдо по всем периодам после текущего");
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
    static const FrameTexts texts{"Очистка данных периода", "Ошибки при очистке периода: ", "Очистка периода. ",
                                  "Данные по периоду удалены !!!", "Ошибка при очистке периода: "};
    return runOperation(texts, -1, [this, OnlyManual](const TSeasonRow&, const Line& Step, std::string& Success) {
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
        if (!DeleteSeasonData(error, "", OnlyManual, false)) {
            ErrorMessage = error;
            return false;
        }
        Step("Обновление статуса периода");
        if (countOf(database, "select Count(*) as cnt from sl_EmpKartBySeason where IdSeason=:IdSeason", IdSeason) == 0)
            ExecStatement(database, "update sl_SeasonList set SeasonState = 0 where Id = :Id", {{"Id", Value(IdSeason)}});
        else
            Success = "Данные по периоду удалены НЕ ПОЛНОСТЬЮ!!!";
        return true;
    });
}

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
            claimed.push_back(id);
        }
        if (ErrorMessage.empty()) {
            OwnGlobalTransaction tx(shop.Connection());
            if (runScript(sIdScriptBeforeClear, "Выполнение скрипта <Перед очисткой базы>", line)) {
                for (size_t i = 0; i < periods.Rows.size(); ++i) {
                    IdSeason = intOf(periods.Field(i, "Id"));
                    const bool archived = intOf(periods.Field(i, "ISINARCHIVE")) == 1 &&
                                          intOf(periods.Field(i, "SeasonState")) >= ssClosed;
                    std::string error;
                    if (!DeleteSeasonData(error, archived ? "Arc" : "", false, true)) {
                        ErrorMessage = Trim(periods.Field(i, "Name").isNull() ? std::string()
                                                                              : periods.Field(i, "Name").asString()) +
                                       ". " + error;
                        break;
                    }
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
            if (ErrorMessage.empty()) {
                tx.commit();
                ok = true;
            }
        }
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        ok = false;
    }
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

bool TSalarySeasons::DeleteOffWorkDays(std::string& ErrorText, TDateTime Date) {
    ErrorText.clear();
    ExecStatement(salary_.Shop().DatabaseName(), "delete from sl_OffWorkDays where Dat <= :DateEnd",
                  {{"DateEnd", Value(Date.datePart())}});
    return true;
}

bool TSalarySeasons::CheckArchiveFields(const std::string& Table, const std::string& ArcTable, std::string& ErrorText,
                                        const std::string& SkipFields) {
    ErrorText.clear();
    try {
        const std::string database = salary_.Shop().DatabaseName();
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

bool TSalarySeasons::CopySeasonData(const std::string& SourcePrefix, const std::string& DestPrefix,
                                    std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::string s = checkedPrefix(SourcePrefix), d = checkedPrefix(DestPrefix);
        if (s == d) throw std::invalid_argument("Период копируется в те же таблицы");
        const bool archiving = d == "Arc";
        const TSqlParamValues season{{"IdSeason", Value(IdSeason)}};
        auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
        auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
        const bool byDays = sheet && sheet->KeptByDays(DateBegin);
        const bool buh = accounts && accounts->UseBuhSchet;
        OwnGlobalTransaction tx(shop.Connection());
        Progress p(archiving ? "Закрытие периода: Перенос данных в архив"
                             : "Открытие закрытого периода: Восстановление данных из архива");
        // The rows of an account's table of the period in the tables of a
        // prefix.
        auto accountRows = [](const std::string& Prefix, const char* Base, const char* Select) {
            return std::string(Select) + "from sl_" + Prefix + "EmpKartBySeason eks\n" + "left outer join sl_" + Prefix +
                   "PersonalAccount pa on pa.IdEmpKartBySeason=eks.id\n" + "left outer join sl_" + Prefix + Base +
                   " pasd on pasd.IdPersonalAccount=pa.Id\n" + "where eks.IdSeason = :IdSeason and pasd.Id>0";
        };
        auto personalAccounts = [](const std::string& Prefix, const char* Select) {
            const std::string eks = "sl_" + Prefix + "EmpKartBySeason", pa = "sl_" + Prefix + "PersonalAccount";
            return std::string(Select) + "from " + eks + "\nleft outer join " + pa + " on " + pa +
                   ".IdEmpKartBySeason = " + eks + ".Id\nwhere " + eks + ".IdSeason = :IdSeason and " + pa + ".Id > 0";
        };
        // The destination holds nothing of the period, or nothing is copied.
        struct Check {
            const char* Base;
            std::string Sql;
        };
        std::vector<Check> checks = {
            {"EmpKartBySeason", "select Count(*) from sl_" + d + "EmpKartBySeason where IdSeason = :IdSeason"},
            {"IODOCUMENT", "select Count(*) from sl_" + d + "IODOCUMENT where IdSeason = :IdSeason"},
            {"PersonalAccount", personalAccounts(d, "select Count(*) ")},
            {"EmployeeTaxData", "select Count(*) from sl_" + d + "EmployeeTaxData where IdSeason = :IdSeason"}};
        if (byDays) checks.push_back({"PASheetByDays", accountRows(d, "PASheetByDays", "select Count(*) ")});
        if (buh) checks.push_back({"PABuhSchets", accountRows(d, "PABuhSchets", "select Count(*) ")});
        for (const Check& c : checks)
            if (countOf(database, c.Sql, IdSeason) > 0) {
                ErrorText = (archiving ? "Нарушена целостность данных !!! В архиве (sl_Arc" + std::string(c.Base) + ") "
                                       : "Нарушена целостность данных !!! В sl_" + std::string(c.Base) + " ") +
                            kFoundRows;
                return false;
            }

        p.Line(archiving ? "Запись рееестра лицевых счетов в архив" : "Восстановление рееестра лицевых счетов из архива");
        const IdMap karts =
            copyRows(shop, p,
                     SelectRows(database, "select * from sl_" + s + "EmpKartBySeason where IdSeason = :IdSeason order by Id",
                                season),
                     "sl_" + d + "EmpKartBySeason", archiving);

        p.Line(archiving ? "Запись документов на начисления/удержания в архив"
                         : "Восстановление документов на начисления/удержания из архива");
        const IdMap docs = copyRows(
            shop, p,
            SelectRows(database, "select * from sl_" + s + "IODOCUMENT where IdSeason = :IdSeason order by Id", season),
            "sl_" + d + "IODOCUMENT", archiving);

        p.Line(archiving ? "Запись содержимого лицевых счетов в архив"
                         : "Восстановление содержимого лицевых счетов из архива");
        {
            const std::string eks = "sl_" + s + "EmpKartBySeason", pa = "sl_" + s + "PersonalAccount",
                              doc = "sl_" + s + "IODocument";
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
        const TSelectedRows accountSource =
            SelectRows(database, personalAccounts(s, ("select sl_" + s + "PersonalAccount.* ").c_str()) +
                                     "\norder by sl_" + s + "EmpKartBySeason.Id, sl_" + s + "PersonalAccount.Id",
                       season);
        const int sourceAt = accountSource.IndexOf("IDRECORDSOURCE");
        // The sources of the rows made by orders follow their rows; a link
        // is moved once, from the side its row leaves.
        Repeated follow(shop.Connection(), archiving ? "update sl_PASource set IsInArchive=1, IdPA = :IdPA where "
                                                       "IdPA=:IdPAOld and coalesce(IsInArchive, 0) = 0"
                                                     : "update sl_PASource set IsInArchive=0, IdPA = :IdPA where "
                                                       "IdPA=:IdPAOld and IsInArchive = 1");
        const IdMap accounts_ = copyRows(
            shop, p, accountSource, "sl_" + d + "PersonalAccount", archiving,
            [&](const std::string& Column, Value& V) {
                if (Column == "IDEMPKARTBYSEASON") remapLink(karts, V);
                else if (Column == "IDDOC") remapLink(docs, V);
            },
            [&](int Old, int New, size_t Row) {
                if (sourceAt < 0) return;
                const Value& source = accountSource.Rows[Row][size_t(sourceAt)];
                if (source.isNull() || source.isUnassigned() || intOf(source) != 1) return;
                follow.Set(0, Value(New)).Set(1, Value(Old)).Run();
            });

        p.Line(archiving ? "Запись данных по расчету налога в архив" : "Восстановление данных по расчету налога из архива");
        copyRows(shop, p,
                 SelectRows(database, "select * from sl_" + s + "EmployeeTaxData where IdSeason = :IdSeason order by Id",
                            season),
                 "sl_" + d + "EmployeeTaxData", archiving);

        auto toAccounts = [&accounts_](const std::string& Column, Value& V) {
            if (Column == "IDPERSONALACCOUNT") remapLink(accounts_, V);
        };
        if (byDays) {
            p.Line(archiving ? "Запись данных табеля в разрезе дней" : "Восстановление данных табеля в разрезе дней из архива");
            copyRows(shop, p,
                     SelectRows(database, accountRows(s, "PASheetByDays", "select pasd.* ") + "\norder by pasd.Id", season),
                     "sl_" + d + "PASheetByDays", archiving, toAccounts);
        }
        if (buh) {
            p.Line(archiving ? "Запись данных бухгалтерии" : "Восстановление данных бухгалтерии из архива");
            copyRows(shop, p,
                     SelectRows(database, accountRows(s, "PABuhSchets", "select pasd.* ") + "\norder by pasd.Id", season),
                     "sl_" + d + "PABuhSchets", archiving, toAccounts);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TSalarySeasons::DeleteSeasonData(std::string& ErrorText, const std::string& Prefix, bool OnlyManual,
                                      bool WithNorms) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::string p = checkedPrefix(Prefix);
        const TSqlParamValues season{{"IdSeason", Value(IdSeason)}};
        const std::string manual = OnlyManual ? "and (pa.IdRecordSource=0 or pa.IdRecordSource is null)\n" : "";
        OwnGlobalTransaction tx(shop.Connection());
        Progress progress("Закрытие периода: Удаление данных");
        // The rows of an account's table go account by account.
        auto perAccount = [&](const char* Line, const char* Base, const char* Alias) {
            progress.Line(Line);
            const TSelectedRows rows =
                SelectRows(database,
                           std::string("select pa.Id\nfrom sl_") + p + "EmpKartBySeason eks\nleft outer join sl_" + p +
                               "PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id\nleft outer join sl_" + p + Base +
                               " " + Alias + " on " + Alias + ".IdPersonalAccount = pa.Id\nwhere eks.IdSeason = :IdSeason\n" +
                               manual + "and " + Alias + ".Id > 0\ngroup by pa.Id",
                           season);
            Repeated del(shop.Connection(), "delete from sl_" + p + Base + " where IdPersonalAccount = :IdPersonalAccount");
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                del.Set(0, rows.Rows[i][0]).Run();
                if ((i + 1) % kPacket == 0 || i + 1 == rows.Rows.size()) progress.Step(int(i + 1), int(rows.Rows.size()));
            }
        };
        perAccount("Удаление содержимого табеля по дням", "PASheetByDays", "pasd");
        perAccount("Удаление данных по счетам (бухгалтерия)", "PABuhSchets", "pabs");

        progress.Line("Удаление содержимого лицевых счетов");
        {
            const TSelectedRows karts = SelectRows(
                database, "select Id from sl_" + p + "EmpKartBySeason where IdSeason = :IdSeason order by Id", season);
            Repeated del(shop.Connection(), "delete from sl_" + p + "PersonalAccount where IdEmpKartBySeason = :IdEmpKartBySeason" +
                                                (OnlyManual ? " and (IdRecordSource=0 or IdRecordSource is null)" : ""));
            for (size_t i = 0; i < karts.Rows.size(); ++i) {
                del.Set(0, karts.Rows[i][0]).Run();
                if ((i + 1) % kPacket == 0 || i + 1 == karts.Rows.size()) progress.Step(int(i + 1), int(karts.Rows.size()));
            }
        }
        progress.Line("Удаление рееестра лицевых счетов");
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
        if (WithNorms) {
            progress.Line("Удаление содержимого графиков рабочего времени");
            ExecStatement(database, "delete from sl_WTNORMCONTENTS where IdSeason = :IdSeason", season);
        }
        progress.Line("Удаление данных по расчету налога");
        ExecStatement(database, "delete from sl_" + p + "EmployeeTaxData where IdSeason = :IdSeason", season);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TSalarySeasons::RecalcLaterBalances(int Sign, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        Progress p("Закрытие периода: Пересчет сальдо по более поздним периодам");
        p.Line("Чтение сальдо по закрываемому периоду");
        std::map<int, Currency> carried;
        auto money = [](const Value& V) { return V.isNull() || V.isUnassigned() ? Currency() : V.toMoney(); };
        const TSelectedRows own =
            SelectRows(database, "select * from sl_EmpKartBySeason where IdSeason = :IdSeason order by Id",
                       {{"IdSeason", Value(IdSeason)}});
        for (size_t i = 0; i < own.Rows.size(); ++i)
            carried[intOf(own.Field(i, "IdEmployeeKart"))] =
                money(own.Field(i, "BalanceEnd")).rounded(2, RoundingRule::HalfAwayFromZero);
        p.Step(int(own.Rows.size()), int(own.Rows.size()));
        p.Line("Обновление сальдо");
        // The closing balance follows from the new opening balance.
        Repeated update(shop.Connection(),
                        "update sl_EmpKartBySeason set Balance0 = :Balance0, BalanceEnd = :Balance0 + coalesce(SumIn, 0) - "
                        "coalesce(SumOut, 0) - coalesce(SumGiven, 0), Status = 0 where Id = :IdEmpKartBySeason");
        const TSelectedRows later = SelectRows(
            database,
            "select sl_SeasonList.Id as IdSeason, sl_SeasonList.SeasonState, sl_EmpKartBySeason.Id, "
            "sl_EmpKartBySeason.IdEmployeeKart, \nsl_EmpKartBySeason.SumIn, sl_EmpKartBySeason.SumOut, "
            "sl_EmpKartBySeason.SumGiven, \nsl_EmpKartBySeason.Balance0, sl_EmpKartBySeason.BalanceEnd, "
            "\nsl_EmployeeKart.IdDivision\nfrom sl_SeasonList \nleft outer join sl_EmpKartBySeason on "
            "sl_EmpKartBySeason.IdSeason = sl_SeasonList.Id\nleft outer join sl_EmployeeKart on sl_EmployeeKart.Id = "
            "sl_EmpKartBySeason.IdEmployeeKart\nwhere sl_SeasonList.DateBegin > :DateEnd and sl_EmpKartBySeason.Id > "
            "0\norder by sl_SeasonList.Id, sl_EmpKartBySeason.Id",
            {{"DateEnd", Value(DateEnd)}});
        for (size_t i = 0; i < later.Rows.size(); ++i) {
            // The cards of employees the period has no card of keep their
            // own balances.
            const auto it = carried.find(intOf(later.Field(i, "IdEmployeeKart")));
            if (it == carried.end()) continue;
            const Currency c = it->second;
            if (intOf(later.Field(i, "SeasonState")) < ssClosed &&
                (Sign < 0 || money(later.Field(i, "Balance0")) != c))
                update.Set(0, Value(c)).Set(1, later.Field(i, "Id")).Run();
            it->second = c + money(later.Field(i, "SumIn")) - money(later.Field(i, "SumOut")) -
                         money(later.Field(i, "SumGiven"));
            if ((i + 1) % kPacket == 0 || i + 1 == later.Rows.size()) p.Step(int(i + 1), int(later.Rows.size()));
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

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
