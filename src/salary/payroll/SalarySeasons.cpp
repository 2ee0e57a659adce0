/*
 * Picks a pay period from sl_SeasonList, decides whether an operation may run on it, carries out
 * its opening and refuses writes into a period whose state does not permit them. The caller sets
 * IdSeason first. An opening checks the period, claims it, locks its row and checks again, then
 * runs the scripts and builders and writes the new state last. ErrorMessage and the dates are
 * shared by these steps and the scripts, and a non-empty ErrorMessage stops what follows. The
 * Require functions lock the same row through SeasonStateRow, so their writes and an opening wait
 * for each other.
 */
#include "salary/payroll/SalarySeasons.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "platform/db/FieldReaders.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <exception>
#include <sstream>
#include <utility>

namespace {

// The settings section that the constructor reads; the stored values are looked up by this text
// together with the key, so changing it would look for them elsewhere.
constexpr const char* kSeasonSection = "УПРАВЛЕНИЕ ПЕРИОДАМИ";
// Tells ReadTableValue which table the script settings choose from: the value kept is the Id of a
// LISTSCRIPTS row, which runScript later hands to RunScriptByIdEx.
constexpr const char* kSeasonScriptSpec =
    "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;DefaultOrder=Name;FilterText=Name <> '' ";
// The claims of the periods in ProcessesList stand above the program's own
// process ids.
constexpr int kSeasonProcessBase = 1000000000;

using qx::db::intOf;

// A null reads as an empty text and blanks at the ends are dropped, so callers can test for
// emptiness without looking at null separately.
std::string seasonText(const TSelectedRows& R, size_t I, const char* Field) {
    const qx::db::Value& v = R.Field(I, Field);
    return v.isNull() ? std::string() : Trim(v.asString());
}

// A null reads as 0, which for SeasonState is the same as ssCreated and for IsInArchive the same
// as not set.
int seasonInt(const TSelectedRows& R, size_t I, const char* Field) {
    const qx::db::Value& v = R.Field(I, Field);
    return v.isNull() ? 0 : intOf(v);
}

// The ids of a division list ("3,5,7"), those that read as 0 left out.
std::vector<std::string> divisionItems(std::string_view List) {
    // "3; 5,0" gives "3" and "5": the semicolon becomes a comma, the blank is trimmed and the 0 is
    // dropped. An empty result is meaningful to CheckSeasonOrder, which takes it as a period of no
    // particular division.
    std::vector<std::string> items;
    std::string text(List);
    for (char& c : text)
        if (c == ';') c = ',';
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const std::string t = Trim(item);
        // The text is rebuilt from the number, so the item has the plain form that the search
        // between commas in CheckSeasonOrder compares with.
        if (StrToIntSafe(t) != 0) items.push_back(std::to_string(StrToIntSafe(t)));
    }
    return items;
}

// Goes into the Busy text of SeasonStateRow, and so is shared by the Require functions and by the
// lock that an operation takes itself.
constexpr const char* kSeasonBusy =
    "Период обрабатывается на другой рабочей станции. Повторите попытку позже";

// The frame's progress window: a line per step, none without a screen.
class Steps {
public:
    // StartProgress may give no window; the null pointer is kept and Line then does nothing, so
    // the operation need not ask whether there is a screen.
    explicit Steps(const std::string& Caption) : progress_(SalaryScreen().StartProgress(Caption)) {}
    void Line(const std::string& Text) {
        if (progress_) progress_->Line(Text);
    }
    // Takes the window down before the end of the scope, so that it is gone when the closing
    // message appears; a later Line is ignored.
    void Close() { progress_.reset(); }

private:
    std::unique_ptr<TSalaryProgress> progress_;
};

} // namespace

// requireSeason reads SeasonState, Status and Name from the row this describes, so these columns
// must stay in Columns. Allows is left empty because the state is judged afterwards, when the
// period's name is at hand for the refusal text.
TLockedState SeasonStateRow(int IdSeason) {
    return {.Table = "sl_SeasonList",
            .KeyColumn = "Id",
            .Key = qx::db::Value(IdSeason),
            .Columns = "SeasonState, Status, Name, IsInArchive",
            .Allows = {},
            .Refusal = "Не найден указанный период (Id=" + std::to_string(IdSeason) + ")",
            .Busy = kSeasonBusy};
}

namespace {

// The period's row read and locked in Conn's writing transaction, refused
// unless Allows takes its state.
TSelectedRows requireSeason(TqxSqlConnection& Conn, int IdSeason, bool (*Allows)(int State), const std::string& Refusal,
                            const std::string& Default) {
    // The lock comes before the state is looked at: a state read without it could change between
    // the test and the caller's write.
    const TSelectedRows row = RequireLockedState(Conn, SeasonStateRow(IdSeason));
    // A negative Status is refused whatever the state is, in line with ReadSeason and
    // SelectSeason, which pass over such rows.
    if (intOf(row.First("Status")) < 0 || !Allows(intOf(row.First("SeasonState")))) {
        const std::string name = seasonText(row, 0, "Name");
        std::string text = Refusal.empty() ? Default : Refusal;
        // The first %NAME% is replaced, 6 being the length of the mark. This holds for a caller's
        // own Refusal too, so it may name the period in the same way; a text without the mark is
        // left as it is.
        if (const size_t at = text.find("%NAME%"); at != std::string::npos) text.replace(at, 6, name);
        throw TStateRefused(text);
    }
    return row;
}

} // namespace

// Takes state 1 alone: a period that is created but not yet opened is refused just like a closed
// one.
TSelectedRows RequireSeasonOpen(TqxSqlConnection& Conn, int IdSeason, const std::string& Refusal) {
    return requireSeason(
        Conn, IdSeason, [](int State) { return State == ssWorking; }, Refusal,
        "Для изменения данных статус периода \"%NAME%\" должен быть <В работе>");
}

// The comparison relies on the order of TSeasonState: 0 and 1 lie below ssClosed (2) and pass. A
// new state would have to be placed with this in mind.
TSelectedRows RequireSeasonNotClosed(TqxSqlConnection& Conn, int IdSeason, const std::string& Refusal) {
    return requireSeason(
        Conn, IdSeason, [](int State) { return State < ssClosed; }, Refusal,
        "Период <%NAME%> закрыт. Изменение данных запрещено");
}

// Works in two steps: the account gives the id of its period, then RequireSeasonOpen locks and
// judges that period. The caller's Refusal serves both for a missing account and for a period that
// is not open.
TSelectedRows RequireAccountSeasonOpen(TqxSqlConnection& Conn, int IdEmpKartBySeason, const std::string& Refusal) {
    // An account never moves to another period: its period's id needs no lock.
    const TSelectedRows account = SelectRows(Conn.Name(), "select IdSeason from sl_EmpKartBySeason where Id = :Id",
                                             {{"Id", qx::db::Value(IdEmpKartBySeason)}});
    if (account.Empty())
        throw TStateRefused(!Refusal.empty() ? Refusal
                                             : "Лицевой счет не найден (IdEmpKartBySeason=" +
                                                   std::to_string(IdEmpKartBySeason) +
                                                   "): период закрыт в архив или данные удалены");
    return RequireSeasonOpen(Conn, intOf(account.First("IdSeason")), Refusal);
}

TSalarySeasons::TSalarySeasons(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting* settings = Salary.Shop().csCommonSetting;
    // Without a settings object the defaults of the header stay in force, with no scripts and the
    // flags true, and SettingsCache gets no entries from here.
    if (!settings) return;
    TcsCommonSetting& s = *settings;
    // The default 0 means that no script is chosen; runScript in OpenSeason treats it as a step
    // that succeeded.
    auto script = [&s](const char* Key, const char* Caption) { return s.ReadTableValue(kSeasonSection, Key, kSeasonScriptSpec, 0, Caption); };
    sIdScriptBeforeOpen = script("sIdScriptBeforeOpen", "Скрипт перед открытием периода");
    sIdScriptAfterOpen = script("sIdScriptAfterOpen", "Скрипт после открытия периода");
    sIdScriptBeforeOpen2 = script("sIdScriptBeforeOpen2", "Скрипт перед открытием закрытого периода");
    sIdScriptAfterOpen2 = script("sIdScriptAfterOpen2", "Скрипт после открытия закрытого периода");
    sIdScriptBeforeClose = script("sIdScriptBeforeClose", "Скрипт перед закрытием периода");
    sIdScriptAfterClose = script("sIdScriptAfterClose", "Скрипт после закрытия периода");
    sIdScriptBeforeClear = script("sIdScriptBeforeClear", "Скрипт перед очисткой базы");
    sIdScriptAfterClear = script("sIdScriptAfterClear", "Скрипт после очистки базы");
    LetNoCalcAccInClose = s.ReadBool(kSeasonSection, "LetNoCalcAccInClose", true,
                                     "Разрешено закрывать период при наличии нерассчитанных лицевых счетов");
    LetInConsistentSeason =
        s.ReadBool(kSeasonSection, "LetInConsistentSeason", true, "Разрешено непоследовательное закрытие/открытие периодов");
    FillSheetTimeInOpen = s.ReadBool(kSeasonSection, "FillSheetTimeInOpen", true,
                                     "При открытии периода заполнять время по табелю из графика рабочего времени");
    WriteIOPrimToArchive = s.ReadBool(kSeasonSection, "WriteIOPrimToArchive", true,
                                      "При закрытии периода в архив хранить примечания по алгоритму расчета");
    CheckExistFieldInArc = s.ReadBool(kSeasonSection, "CheckExistFieldInArc", true,
                                      "При закрытии периода проверять наличие всех полей в архивных таблицах");
    // The values are copied as texts under the names of the fields, once, at construction. A later
    // change of a field does not reach the cache through this code.
    TSortedList& cache = Salary.SettingsCache;
    for (const auto& [key, value] : {std::pair{"sIdScriptBeforeOpen", sIdScriptBeforeOpen},
                                     std::pair{"sIdScriptAfterOpen", sIdScriptAfterOpen},
                                     std::pair{"sIdScriptBeforeOpen2", sIdScriptBeforeOpen2},
                                     std::pair{"sIdScriptAfterOpen2", sIdScriptAfterOpen2},
                                     std::pair{"sIdScriptBeforeClose", sIdScriptBeforeClose},
                                     std::pair{"sIdScriptAfterClose", sIdScriptAfterClose},
                                     std::pair{"sIdScriptBeforeClear", sIdScriptBeforeClear},
                                     std::pair{"sIdScriptAfterClear", sIdScriptAfterClear}})
        cache.SetString(key, std::to_string(value));
    // Flags are stored as "1" and "0", so a reader of the cache must compare with these rather
    // than with words.
    for (const auto& [key, value] : {std::pair{"LetNoCalcAccInClose", LetNoCalcAccInClose},
                                     std::pair{"LetInConsistentSeason", LetInConsistentSeason},
                                     std::pair{"FillSheetTimeInOpen", FillSheetTimeInOpen}})
        cache.SetString(key, value ? "1" : "0");
}

TSalarySeasons::~TSalarySeasons() = default;

// Period 12 gets the process id 1000000012. The sum stays within a 32-bit int for ids up to
// 1147483647. Claim and release must both go through this method, or a claim would be released
// under another id.
int TSalarySeasons::ProcessIdOf(int Id) { return kSeasonProcessBase + Id; }

// Reads the matching periods oldest first and asks the user only when there is a real choice.
int TSalarySeasons::SelectSeason(int IdDivision, bool OnlyOpen) {
    std::string sql = "select * from sl_SeasonList \nwhere Status >= 0";
    // A period in state 0 is offered in neither case: OnlyOpen takes state 1, otherwise states 1
    // and 2 are taken.
    sql += OnlyOpen ? " and SeasonState = 1 " : " and SeasonState > 0 ";
    if (IdDivision > 0) {
        const std::string id = std::to_string(IdDivision);
        sql += "\n and (DivisionList like '%," + id + ",%' \n or DivisionList like '" + id +
               ",%' \n or DivisionList like '%," + id + "')";
    }
    sql += "\norder by DateBegin, DateEnd ";
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), sql);
    // No match gives 0 and a single match is returned without a question; from two on, the
    // chooser's answer is passed through as it is, so callers must be ready for values that are
    // not ids.
    if (r.Rows.empty()) return 0;
    if (r.Rows.size() == 1) return seasonInt(r, 0, "Id");
    std::vector<TSeasonChoice> rows;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        rows.push_back({.Id = seasonInt(r, i, "Id"), .Name = seasonText(r, i, "Name"), .Prim = seasonText(r, i, "Prim")});
    return SalaryScreen().ChooseSeason(rows);
}

// Looks for a later period that stands in the way. Closing (Mode 2) is blocked by a later period
// that is closed already, opening by a later one that is not closed. DateEnd must hold the end of
// the period in question before the call, as PrepareOperation sees to.
bool TSalarySeasons::CheckSeasonOrder(int Mode, std::string_view DivisionList, std::string& ErrorText) {
    ErrorText.clear();
    // The setting switches the whole check off, before the database is asked.
    if (LetInConsistentSeason) return true;
    const std::vector<std::string> items = divisionItems(DivisionList);
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                       std::string("select * \nfrom sl_SeasonList \nwhere DateBegin > :DateEnd\n") +
                                           (Mode == 2 ? "and SeasonState > 1" : "and SeasonState < 2") +
                                           "\norder by DateEnd",
                                       {{"DateEnd", qx::db::Value(DateEnd)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        // Commas at both ends let the first and last items be found like those in the middle:
        // "5,7" becomes ",5,7,", where ",5," is found, while "15,7" does not match it.
        const std::string list = "," + seasonText(r, i, "DivisionList") + ",";
        // A period without divisions, on either side, counts as overlapping with every other: its
        // empty list gives ",," here or an empty items.
        bool conflict = items.empty() || list == ",,";
        for (const std::string& item : items)
            if (list.find("," + item + ",") != std::string::npos) conflict = true;
        if (!conflict) continue;
        // The first conflict in the order of DateEnd is the one named to the user; the rest are
        // not looked at.
        ErrorText = "Запрещено непоследовательное закрытие/открытие периодов.\rНайден период в недопустимом статусе <" +
                    seasonText(r, i, "Name") + ">";
        return false;
    }
    return true;
}

bool TSalarySeasons::ReadSeason(int Id, TSeasonRow& Row) {
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                       "select Id, DateBegin, DateEnd, SeasonState, Name, ISINARCHIVE, DivisionList\n"
                                       "from sl_SeasonList\nwhere Id = :IdSeason and Status >= 0",
                                       {{"IdSeason", qx::db::Value(Id)}});
    // Row is left untouched on failure, so the caller must not use it then. Id 0 is refused even
    // if the query gave a row.
    if (Id == 0 || r.Rows.empty()) return false;
    Row.Id = Id;
    Row.Name = seasonText(r, 0, "Name");
    Row.DivisionList = seasonText(r, 0, "DivisionList");
    // A null date becomes a default TDateTime and not an error; the period is still reported as
    // found.
    Row.DateBegin = r.Field(0, "DateBegin").isNull() ? TDateTime() : r.Field(0, "DateBegin").asDateTime();
    Row.DateEnd = r.Field(0, "DateEnd").isNull() ? TDateTime() : r.Field(0, "DateEnd").asDateTime();
    Row.SeasonState = seasonInt(r, 0, "SeasonState");
    Row.IsInArchive = seasonInt(r, 0, "ISINARCHIVE");
    return true;
}

// Checks from the cheap to the costly: the row, its state, the order of periods and last the count
// of cards. It writes nothing to the database but resets ErrorMessage and reported_, so a message
// set before the call is lost.
bool TSalarySeasons::PrepareOperation(int Mode, TSeasonRow& Row) {
    ErrorMessage.clear();
    reported_ = false;
    if (!ReadSeason(IdSeason, Row)) {
        ErrorMessage = "Не найден указанный период (Id=" + std::to_string(IdSeason) + ")";
        return false;
    }
    // Modes 1 and -1 take states 0 and 1, Mode 2 takes 1 alone, and any other Mode wants a closed
    // period.
    const bool fits = Mode == 1 || Mode == -1 ? Row.SeasonState < ssClosed
                      : Mode == 2             ? Row.SeasonState == ssWorking
                                              : Row.SeasonState == ssClosed;
    if (!fits) {
        ErrorMessage = "Указанный период <" + Row.Name + "> (Id=" + std::to_string(IdSeason) + ")" +
                       " находится в недопустимом статусе";
        return false;
    }
    // The dates are taken over before CheckSeasonOrder runs, because it reads DateEnd from the
    // object and not from Row; in the other order it would compare with the period of an earlier
    // operation.
    DateBegin = Row.DateBegin;
    DateEnd = Row.DateEnd;
    // Mode -1 ends here, with the dates set but without the check of the order.
    if (Mode == -1) return true;
    std::string error;
    // Every Mode but 2 is checked as an opening, the taking back of a closed period included.
    if (!CheckSeasonOrder(Mode == 2 ? 2 : 1, Row.DivisionList, error)) {
        ErrorMessage = error;
        return false;
    }
    // The cards are counted only when closing and only when the setting forbids uncalculated ones;
    // a count of 0 lets the closing go on.
    if (Mode == 2 && !LetNoCalcAccInClose) {
        if (const int count = UncalculatedCount(); count > 0) {
            ErrorMessage = "Не рассчитано " + std::to_string(count) + " лицевых счетов. " +
                           "Запрещено закрывать период при наличии нерассчитанных лицевых счетах";
            return false;
        }
    }
    return true;
}

bool TSalarySeasons::lockUnderClaim(int Mode, TSeasonRow& Row) {
    // Between the first look and the claim another workstation may have
    // changed the period and let its claim go: what it left is what counts,
    // and with the row locked no write into the period comes in meanwhile.
    RequireLockedState(salary_.Shop().Connection(), SeasonStateRow(IdSeason));
    // The whole check is repeated and Row filled anew. If the first look saw state 0 and another
    // workstation has opened the period since, Row now says 1; Mode 1 still accepts that, and
    // OpenSeason then leaves the state unwritten.
    return PrepareOperation(Mode, Row);
}

void TSalarySeasons::releaseLaterClaims() {
    std::vector<int> held;
    // The list is emptied before the first release, so a further call finds nothing and no claim
    // is released twice.
    held.swap(laterClaims_);
    for (const int id : held) salary_.Shop().ReleaseProcess(ProcessIdOf(id));
}

// Every failure inside ends up in ErrorMessage with ok left false, so that the log row and the
// message at the end are reached on success and failure alike.
bool TSalarySeasons::OpenSeason() {
    TShop& shop = salary_.Shop();
    reported_ = false;
    ErrorMessage.clear();
    std::vector<std::string> errors;
    Steps steps("Открытие периода");
    steps.Line("Чтение настроек");
    bool ok = false;
    // A script run that failed, or that left an error, stops the opening.
    auto runScript = [&](int Id, const std::string& Line) {
        if (Id <= 0) return true;
        steps.Line(Line);
        std::string error;
        // The verdict is taken from ErrorMessage and not from the call alone, because a script can
        // run to its end and still refuse by writing the property ErrorMessage.
        if (!shop.scripter().RunScriptByIdEx(Id, false, error)) ErrorMessage = error;
        return ErrorMessage.empty();
    };
    try {
        TSeasonRow row;
        // This first look needs no claim and turns away an unsuitable period early; its answer is
        // not final, since lockUnderClaim asks again.
        if (PrepareOperation(1, row)) {
            // The claim lives until the end of this block, so it is gone before the log row is
            // written and the user is shown a message.
            TExclusiveProcess claim(shop, ProcessIdOf(IdSeason));
            if (!claim.Claimed()) {
                ErrorMessage = "Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                               FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin());
            } else if (lockUnderClaim(1, row)) {
                // Either service may be missing; its steps are then left out and the opening goes
                // on without them.
                auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
                auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
                // Each builder stops the opening with its reason.
                auto build = [&](const std::string& Line, auto&& Builder) {
                    // Once one step has failed the following ones return at once, so the builders
                    // can be listed in a row without a test between them.
                    if (!ErrorMessage.empty()) return;
                    steps.Line(Line);
                    std::string error;
                    // A builder that fails without a reason is reported by its progress line;
                    // ErrorMessage must not stay empty, as that would count as success.
                    if (!Builder(error)) ErrorMessage = error.empty() ? Line : error;
                };
                if (runScript(sIdScriptBeforeOpen, "Выполнение скрипта <Перед открытием периода>")) {
                    // The norms are computed only when the time sheet is kept by days at the start
                    // of the period.
                    if (sheet && sheet->KeptByDays(DateBegin))
                        build("Вычисление сводных данных по графикам", [&](std::string& E) {
                            return sheet->CalcWTNormContents(IdSeason, DateBegin, DateEnd, E);
                        });
                    if (accounts) {
                        build("Формирование постоянных начислений/удержаний из обязательств по платежам",
                              [&](std::string& E) {
                                  return accounts->MakeConstIOFromPayOrders(IdSeason, E, DateBegin, DateEnd);
                              });
                        build("Создание картотеки по открываемому периоду", [&](std::string& E) {
                            TSeasonKartIndexOptions options;
                            return accounts->CreateSeasonKartIndex(IdSeason, row.DivisionList, E, options, DateBegin,
                                                                   DateEnd);
                        });
                        // A buffered row that cannot be written stops the
                        // opening: the period would otherwise miss it.
                        build("Запись информации по Н/У из буфера", [&](std::string& E) {
                            return accounts->WriteBufferToAccounts(IdSeason, row.DivisionList, DateBegin, DateEnd, E);
                        });
                    }
                    // The result is not needed, as ErrorMessage is tested next. The script runs
                    // before the state is written, so for a new period it still finds state 0, and
                    // its refusal stops the opening.
                    if (ErrorMessage.empty())
                        runScript(sIdScriptAfterOpen, "Выполнение скрипта <После открытия периода>");
                }
                if (ErrorMessage.empty()) {
                    steps.Line("Обновление статуса периода");
                    // An open period stays open without a write.
                    if (row.SeasonState == ssCreated)
                        ExecStatement(shop.DatabaseName(),
                                      "update sl_SeasonList set SeasonState = 1 where Id = :Id and SeasonState = 0",
                                      {{"Id", qx::db::Value(IdSeason)}});
                    // Commit comes before ok is set: if it throws, the opening is reported as
                    // failed.
                    claim.Commit();
                    ok = true;
                }
            }
        }
    } catch (const std::exception& e) {
        // The text of the exception replaces whatever a step had left in ErrorMessage.
        ErrorMessage = e.what();
        ok = false;
    }
    steps.Close();
    if (!ok) {
        // Covers a failure that left no text, so that neither the log nor the message ends in
        // nothing.
        if (ErrorMessage.empty()) ErrorMessage = "Период не открыт";
        errors.push_back("Ошибки при открытии периода: ");
        errors.push_back(ErrorMessage);
    }
    // Logged for both outcomes, with errors empty on success. By now the opening is decided, so a
    // failure to log is noted and does not change the result.
    try {
        shop.InsertBaseAction(4203, IdSeason, "Открытие периода. " + Note, DateBegin, DateEnd, &errors, 0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the action log of a period's opening: ") + e.what());
    }
    // Set after the work because PrepareOperation clears it; Reported then tells the caller that
    // the user has already been given the outcome.
    reported_ = true;
    if (ok) ShowInfo("Период открыт !!!");
    else ShowError("Ошибка при открытии периода: " + ErrorMessage);
    return ok;
}

Variant TSalarySeasons::ScriptObject() { return qx::script::trackedObject(this, "TSalarySeasons", life_, "TComponent"); }

TSalarySeasons* SalarySeasonsOf(TShopSalary& Salary) {
    return Salary.Service<TSalarySeasons>(TSalaryServiceKind::Seasons);
}

void RegisterSalarySeasonsScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalarySeasons");
    // A second registration finds the properties filled and leaves them, so the call may be
    // repeated.
    if (!c.Properties.empty()) return;
    auto of = [](const Variant& Self) -> TSalarySeasons& {
        auto* s = qx::script::objectAs<TSalarySeasons>(Self);
        // A script object that no longer leads to the service raises a script error here instead
        // of letting the accessors use a null pointer.
        if (!s) qx::script::raiseError("Объект SalarySeasons недоступен");
        return *s;
    };
    // IdSeason and the dates have no Write, so a script cannot turn a running operation to another
    // period. ErrorMessage is writable so that a script can stop the operation, and Note is read
    // only when the log row is made, so a script run during the opening can still add to it.
    c.Properties = {
        {.Name = "IdSeason", .Type = "Integer", .Read = [of](const Variant& S) { return Variant(of(S).IdSeason); }},
        {.Name = "DateBegin", .Type = "TDate", .Read = [of](const Variant& S) { return Variant(of(S).DateBegin); }},
        {.Name = "DateEnd", .Type = "TDate", .Read = [of](const Variant& S) { return Variant(of(S).DateEnd); }},
        {.Name = "ErrorMessage",
         .Type = "String",
         .Read = [of](const Variant& S) { return Variant(of(S).ErrorMessage); },
         .Write = [of](const Variant& S, const Variant& V) { of(S).ErrorMessage = qx::script::toText(V); }},
        {.Name = "Note",
         .Type = "String",
         .Read = [of](const Variant& S) { return Variant(of(S).Note); },
         .Write = [of](const Variant& S, const Variant& V) { of(S).Note = qx::script::toText(V); }},
    };
}
