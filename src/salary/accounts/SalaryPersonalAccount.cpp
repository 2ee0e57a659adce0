/*
 * Holds one row of sl_PersonalAccount, or a new row of sl_PABuffer, in live queries and checks
 * whether it may be changed before touching it. SetId loads a stored row, while
 * SetIdEmpKartBySeason or FindIdSeason choose the account and period for a new one. NewPA or
 * EditPA then opens the row, SetValue fills its fields, and SavePA writes it with its day list in
 * one transaction. The methods share id_, which must equal the Id of the row in entry_ for the
 * entry to count as held. Refusals come back as false or as a message box, while database
 * exceptions pass through to the caller.
 */
#include "salary/accounts/SalaryPersonalAccount.h"

#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <exception>

using namespace salary;

namespace {

constexpr const char* kClass = "TSalaryPersonalAccount.";
constexpr const char* kSetValue = "TSalaryPersonalAccount.SetValue (Изменение заголовка документа): ";
constexpr const char* kFindSeason =
    "TSalaryPersonalAccount.FindIdSeason (Поиск периода по дате и карточке сотрудника): ";

// Counts a row being inserted as well as one being edited: SavePABuffer relies on this right after
// NewPABuffer has appended its row.
bool isEditing(const TcsQuery* Query) { return Query && Query->IsActive() && Query->editing(); }

// Returns 0 alike for a closed query, no row, an unknown field and a null, so callers can treat 0
// as "none". The editing() test matters for a first row appended to an empty result, whose fields
// must stay readable before it is posted.
int fieldInt(const TcsQuery& Query, const char* Field) {
    if (!Query.IsActive() || (Query.isEmpty() && !Query.editing())) return 0;
    const qx::db::Field* f = Query.findField(Field);
    return f && !f->isNull() ? f->asInteger() : 0;
}

// This text is the key of dayList_ and is compared with the entries of offDayList_, so days must
// be written and looked up in this one format.
std::string dateText(TDateTime Date) { return FormatDateTime("dd.mm.yyyy", Date); }

} // namespace

TSalaryPersonalAccount::TSalaryPersonalAccount(TShopSalary& Salary) : salary_(Salary) { openEntry(); }

TSalaryPersonalAccount::~TSalaryPersonalAccount() = default;

// Creates the query on first use and returns the same object afterwards. The SQL text is left to
// the caller, which has to set it just once, when the query is new.
TcsQuery& TSalaryPersonalAccount::makeQuery(std::unique_ptr<TcsQuery>& Query) {
    if (!Query) {
        Query = std::make_unique<TcsQuery>();
        Query->SetDatabaseName(salary_.Shop().DatabaseName());
    }
    return *Query;
}

// Looked up anew at each call and may be null, so callers test the pointer before using the
// sheet's settings.
TSalaryWorkTimeSheet* TSalaryPersonalAccount::timeSheet() const {
    return salary_.Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
}

// ---------------------------------------------------------------------------
// The entry held

void TSalaryPersonalAccount::openEntry() {
    // The queries are built once and then reopened with new keys. The constructor gets here with
    // id_ = 0, so entry_ and kart_ exist before any other method runs, and those methods use them
    // without a null check.
    if (!entry_) {
        TcsQuery& q = makeQuery(entry_);
        // With these two flags a post is enough to store the row; SavePABuffer does nothing more
        // than post.
        q.AutoApplyUpdatesOnPost = true;
        q.AutoCommitUpdatesOnPost = true;
        q.SetSqlText("select * from sl_PersonalAccount where Id = :Id");
    }
    if (!kart_) {
        makeQuery(kart_).SetSQL({"select sl_EmpKartBySeason.Id, sl_EmpKartBySeason.IdEmployeeKart, "
                                 "sl_EmpKartBySeason.IdSeason, ",
                                 "sl_EmployeeKart.IdDivision, sl_EmployeeKart.IdWTNorm, ",
                                 "sl_SeasonList.DateBegin, sl_SeasonList.DateEnd, sl_SeasonList.SeasonState",
                                 "from sl_EmpKartBySeason",
                                 "left outer join sl_EmployeeKart on sl_EmployeeKart.Id = "
                                 "sl_EmpKartBySeason.IdEmployeeKart",
                                 "left outer join sl_SeasonList on sl_SeasonList.Id = sl_EmpKartBySeason.IdSeason",
                                 "where sl_EmpKartBySeason.Id = :IdEmpKartBySeason"});
    }
    entry_->close();
    entry_->ParamByName("Id")->set(qx::db::Value(id_));
    entry_->open();
    // kart_ takes its key from the row just opened in entry_, so the entry must be opened first.
    // Without an entry the key is 0.
    kart_->close();
    kart_->ParamByName("IdEmpKartBySeason")->set(qx::db::Value(fieldInt(*entry_, "IdEmpKartBySeason")));
    kart_->open();
    // The buffer query is only prepared here. NewPABuffer opens it when a row is to be added.
    if (!buffer_) {
        TcsQuery& q = makeQuery(buffer_);
        q.AutoApplyUpdatesOnPost = true;
        q.AutoCommitUpdatesOnPost = true;
        q.SetSqlText("select * from sl_PABuffer where Id = :Id");
    }
}

// Ends with id_ read back from the row, so an id that is not in the table leaves 0 rather than the
// number asked for. Clear runs first, which cancels an unsaved change and resets the account, card
// and period chosen earlier.
void TSalaryPersonalAccount::SetId(int Value) {
    Clear();
    id_ = Value;
    openEntry();
    idInOut_ = fieldInt(*entry_, "IdInOut");
    idEmployeeKart_ = fieldInt(*kart_, "IdEmployeeKart");
    idSeason_ = fieldInt(*kart_, "IdSeason");
    idEmpKartBySeason_ = fieldInt(*entry_, "IdEmpKartBySeason");
    id_ = fieldInt(*entry_, "Id");
    // ReadDayList stores a refusal in ErrorMessage, so entries without a sheet column or without
    // both dates are kept away from it: for them having no day list is normal and not an error.
    const TSalaryWorkTimeSheet* sheet = timeSheet();
    if (sheet && sheet->IsSheetByDays && PAState() != 2 && entryInt("IdSheetColumn") > 0 &&
        !noDate(entryDate("DateBegin")) && !noDate(entryDate("DateEnd")))
        ReadDayList();
    // The list now is what is stored: a later save need not write it.
    dayListChanged_ = false;
}

// Leaves kart_, season_ and inOut_ open. They are keyed by the ids reset here and are reopened
// when another id is set or asked for. Values such as idEmployeeKart_ must therefore be set after
// Clear or SetId, not before.
void TSalaryPersonalAccount::Clear() {
    id_ = idInOut_ = idEmployeeKart_ = idEmpKartBySeason_ = idSeason_ = 0;
    dayList_.Clear();
    normList_.Clear();
    offDayList_.clear();
    dayListChanged_ = false;
    for (TcsQuery* q : {entry_.get(), buffer_.get()}) {
        if (!q || !q->IsActive()) continue;
        // A pending edit or insert is cancelled before the close, so that it is dropped and not
        // left open on the query.
        if (q->editing()) q->cancel();
        q->close();
    }
}

// Compares the row's Id with id_ before looking at the dataset state, so a row that does not
// belong to id_ counts as 0. The result 0 covers both browsing and no entry at all; isEntryLoaded
// tells them apart. Rows of the buffer are not considered.
int TSalaryPersonalAccount::PAState() const {
    if (id_ <= 0 || !entry_ || !entry_->IsActive() || fieldInt(*entry_, "Id") != id_) return 0;
    if (entry_->state() == qx::db::DataSetState::Edit) return 1;
    if (entry_->state() == qx::db::DataSetState::Insert) return 2;
    return 0;
}

bool TSalaryPersonalAccount::isEntryLoaded() const {
    return id_ > 0 && entry_ && entry_->IsActive() && fieldInt(*entry_, "Id") == id_;
}

int TSalaryPersonalAccount::entryInt(const char* Field) const { return entry_ ? fieldInt(*entry_, Field) : 0; }

// Gives the date without its time, so that the limits of AutoMakeDayList compare whole days. A
// missing row, field or value gives an empty date.
TDateTime TSalaryPersonalAccount::entryDate(const char* Field) const {
    if (!entry_ || !entry_->IsActive() || (entry_->isEmpty() && !entry_->editing())) return TDateTime();
    const qx::db::Field* f = entry_->findField(Field);
    return f && !f->isNull() ? f->asDateTime().datePart() : TDateTime();
}

// The text stays until the next refusal replaces it, as success does not clear it. Callers should
// go by the returned bool and read the message only after false.
void TSalaryPersonalAccount::SetErrorMessage(std::string_view Text) {
    errorMessage_ = Trim(Text);
    if (DoShowWarning && !errorMessage_.empty()) ShowError(errorMessage_);
}

// Setting the value already held succeeds even during an edit. The account is not changed here, so
// a caller that needs both to agree uses SetIdEmpKartBySeason, which derives the period from the
// account.
bool TSalaryPersonalAccount::SetIdSeason(int Value) {
    if (Value != idSeason_ && PAState() != 0) {
        SetErrorMessage("TSalaryPersonalAccount.SetIdSeason: Запись в состоянии изменения данных");
        return false;
    }
    idSeason_ = Value;
    return true;
}

bool TSalaryPersonalAccount::SetIdEmpKartBySeason(int Value) {
    if (Value == idEmpKartBySeason_) return true;
    if (PAState() > 0) {
        SetErrorMessage("TSalaryPersonalAccount.SetIdEmpKartBySeason: Запись в состоянии изменения данных");
        return false;
    }
    idEmpKartBySeason_ = Value;
    kart_->close();
    kart_->ParamByName("IdEmpKartBySeason")->set(qx::db::Value(Value));
    kart_->open();
    // The period comes from the account's own row. An unknown account, or 0, gives period 0, and
    // CheckPAForChange then refuses.
    idSeason_ = fieldInt(*kart_, "IdSeason");
    return true;
}

// Reopens only when idSeason_ differs from the key last used, so repeated calls cost no query. The
// row can therefore be older than the database, which is why the writing methods also call
// requireOpenPeriod inside their transaction.
TcsQuery& TSalaryPersonalAccount::QuerySeason() {
    // Taken before makeQuery, which fills season_; afterwards a new query could not be told from
    // an old one.
    const bool made = season_ != nullptr;
    TcsQuery& q = makeQuery(season_);
    if (!made) q.SetSqlText("select * from sl_SeasonList where Id = :IdSeason");
    if (!q.IsActive() || q.ParamByName("IdSeason")->value != qx::db::Value(idSeason_)) {
        q.close();
        q.ParamByName("IdSeason")->set(qx::db::Value(idSeason_));
        q.open();
    }
    return q;
}

// Works like QuerySeason, keyed by idInOut_, which SetId, SetIdInOut and a SetValue of IdInOut
// change.
TcsQuery& TSalaryPersonalAccount::QueryInOut() {
    const bool made = inOut_ != nullptr;
    TcsQuery& q = makeQuery(inOut_);
    if (!made) q.SetSqlText("select * from sl_InOutList where Id = :IdInOut");
    if (!q.IsActive() || q.ParamByName("IdInOut")->value != qx::db::Value(idInOut_)) {
        q.close();
        q.ParamByName("IdInOut")->set(qx::db::Value(idInOut_));
        q.open();
    }
    return q;
}

bool TSalaryPersonalAccount::CheckPAForChange() {
    TcsQuery& s = QuerySeason();
    if (fieldInt(s, "SeasonState") == 1) return true;
    const qx::db::Field* name = s.isEmpty() ? nullptr : s.findField("Name");
    // Written straight to the field and not through SetErrorMessage, so no box appears yet. NewPA,
    // EditPA and DeletePA add their own heading and show the text then.
    errorMessage_ = "Для изменения данных статус периода \"" + (name ? Trim(name->asString()) : std::string()) +
                    "\" должен быть <В работе>";
    return false;
}

// The source is tested before the status, so a row with a source gets its answer from the accounts
// service whatever its Status is. If that service is absent the change is refused. A row with
// neither a source nor Status 3 passes.
bool TSalaryPersonalAccount::checkGuard(std::string& Reason) {
    const int source = entryInt("IdRecordSource");
    if (source > 0) {
        auto* accounts = salary_.Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
        if (accounts) return accounts->CheckRecordSource(id_, source, Reason, false);
        Reason = "Операция запрещена. Все изменения производятся через документ: ";
        return false;
    }
    if (entryInt("Status") == 3) {
        // Closed with its document: the document names the way to change it.
        const TSelectedRows doc =
            SelectRows(salary_.Shop().DatabaseName(), "select NDoc, DateDoc from sl_IODocument where Id = :IdDoc",
                       {{"IdDoc", qx::db::Value(entryInt("IdDoc"))}});
        std::string text;
        // If the document row is not found, the refusal still stands and its text simply ends
        // after the colon.
        if (!doc.Empty()) {
            const qx::db::Value& number = doc.Field(0, "NDoc");
            const TDateTime date = dateOf(doc.Field(0, "DateDoc"));
            text = "№ " + (number.isEmpty() ? std::string() : Trim(number.asString())) + " от " +
                   (noDate(date) ? std::string() : dateText(date));
        }
        Reason = "Операция запрещена. Все изменения производятся через документ: " + text;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Adding, changing and deleting

bool TSalaryPersonalAccount::NewPA(int NewId) {
    if (PAState() > 0) {
        SetErrorMessage("TSalaryPersonalAccount.NewPA (Добавление): Запись уже в состоянии изменения данных");
        return false;
    }
    if (!CheckPAForChange()) {
        SetErrorMessage("TSalaryPersonalAccount.NewPA (Добавление): " + errorMessage_);
        return false;
    }
    if (isEditing(buffer_.get())) {
        SetErrorMessage("TSalaryPersonalAccount.NewPA (Добавление): Открыта запись в буфер");
        return false;
    }
    // After Clear the query is closed; a new row goes into it opened empty.
    if (!entry_->IsActive()) {
        entry_->ParamByName("Id")->set(qx::db::Value(0));
        entry_->open();
    }
    entry_->append();
    // A positive NewId is used as it is, for instance 120 gives row 120, while 0 or less draws the
    // next number. PAState reports 2 only once the row's Id equals id_, so both are set before
    // SetValue can be used.
    id_ = NewId > 0 ? NewId : int(salary_.Shop().idGenerator().NextId("sl_PersonalAccount"));
    (*entry_)["Id"].setAsInteger(id_);
    (*entry_)["IdEmpKartBySeason"].setAsInteger(idEmpKartBySeason_);
    return true;
}

bool TSalaryPersonalAccount::NewPABuffer(int NewId) {
    if (isEditing(buffer_.get())) {
        SetErrorMessage("TSalaryPersonalAccount.NewPABuffer (Добавление в буфер лицевых счетов): Запись уже в состоянии изменения данных");
        return false;
    }
    // Stored as it stands and never shown: the callers collect it.
    if (idSeason_ > 0 && fieldInt(QuerySeason(), "SeasonState") == 2) {
        errorMessage_ = "TSalaryPersonalAccount.NewPABuffer (Добавление в буфер лицевых счетов): Попытка добавить данные по закрытому периоду";
        return false;
    }
    if (isEditing(entry_.get())) {
        SetErrorMessage("TSalaryPersonalAccount.NewPABuffer (Добавление в буфер лицевых счетов): Открыта запись в лицевой счет");
        return false;
    }
    if (!buffer_->IsActive()) {
        buffer_->ParamByName("Id")->set(qx::db::Value(0));
        buffer_->open();
    }
    buffer_->append();
    // From here id_ is a number of sl_PABuffer. PAState does not look at the buffer, so SetValue
    // reaches this row only with LetWriteToBuffer on.
    id_ = NewId > 0 ? NewId : int(salary_.Shop().idGenerator().NextId("sl_PABuffer"));
    (*buffer_)["Id"].setAsInteger(id_);
    (*buffer_)["IdEmployeeKart"].setAsInteger(idEmployeeKart_);
    return true;
}

// Chooses the target row first, then checks the field. Names are trimmed and upper-cased, which is
// why the comparisons below use capitals. The value stays in memory until SavePA or SavePABuffer.
bool TSalaryPersonalAccount::SetValue(std::string_view FieldName, const Variant& FieldValue) {
    const std::string name = UpperCaseRus(Trim(FieldName));
    TcsQuery* q = nullptr;
    std::string table;
    if (LetWriteToBuffer && isEditing(buffer_.get())) {
        q = buffer_.get();
        table = "sl_PABuffer";
    } else {
        const int state = PAState();
        if (state != 1 && state != 2) {
            ShowError("TSalaryPersonalAccount.SetValue (Изменение заголовка документа): Документ не в состоянии изменения данных");
            return false;
        }
        q = entry_.get();
        table = "sl_PersonalAccount";
        // An entry being edited stays with its source: only a new row may
        // be given one (by the script of the order that makes it).
        std::string reason;
        // For IDRECORDSOURCE the guard is not called and reason stays empty, so the next line
        // supplies the text. For other fields checkGuard has already filled it.
        if (state == 1 && (name == "IDRECORDSOURCE" || !checkGuard(reason))) {
            if (reason.empty()) reason = "Поле <" + table + "." + name + "> изменяется только при добавлении записи";
            ShowError(std::string(kSetValue) + reason);
            return false;
        }
    }
    qx::db::Field* f = name.empty() ? nullptr : q->findField(name);
    if (!f) {
        ShowError(q == buffer_.get()
                      ? "TSalaryPersonalAccount.SetValue (Изменение заголовка документа): Поле <sl_PABuffer." + name +
                            "> не найдено"
                      : "TSalaryPersonalAccount.SetValue (Изменение заголовка документа): Поле <sl_PersonalAccount." +
                            name + "> не найдено");
        return false;
    }
    // The key and the account of the row follow the object's properties.
    if (name == "ID" || name == "IDEMPKARTBYSEASON") {
        ShowError(std::string(kSetValue) + "Поле <" + table + "." + name + "> задается свойством объекта");
        return false;
    }
    // Keeps the object's kind in step with the row, so that QueryInOut returns the kind just
    // written.
    if (name == "IDINOUT") idInOut_ = int(VarToIntSafe(FieldValue));
    // Only a non-empty value for a date field goes through the script's date conversion; an empty
    // one is passed on as it is.
    if (qx::db::isDateType(f->type()) && !FieldValue.isEmpty())
        f->setAsDateTime(qx::script::toDate(FieldValue));
    else
        f->setValue(FieldValue);
    return true;
}

// Reads the entry in any state, including values set but not yet saved, but never the buffer row.
// A null is returned as null, and an integer field holding 7 comes back as 7.0.
Variant TSalaryPersonalAccount::GetValue(std::string_view FieldName) {
    if (!isEntryLoaded()) {
        ShowError("TSalaryPersonalAccount.GetValue (Получение значений заголовка документа): Документ не подготовлен для отображения данных");
        return Variant(0);
    }
    const std::string name = UpperCaseRus(Trim(FieldName));
    const qx::db::Field* f = name.empty() ? nullptr : entry_->findField(name);
    if (!f) {
        ShowError("TSalaryPersonalAccount.GetValue (Получение значений заголовка документа): Поле <sl_PersonalAccount." +
                  name + "> не найдено");
        return Variant(0);
    }
    const qx::db::Value v = f->value();
    if (v.isNull()) return v;
    if (qx::db::isNumericType(f->type())) return Variant(f->asFloat());
    if (qx::db::isTextType(f->type())) return Variant(f->asString());
    if (f->type() == qx::db::FieldType::Boolean) return Variant(f->asBoolean());
    if (qx::db::isDateType(f->type())) return Variant(f->asDateTime());
    return v;
}

bool TSalaryPersonalAccount::EditPA() {
    const std::string heading = "TSalaryPersonalAccount.EditPA (Редактирование): ";
    // Must come before the PAState test, which gives 0 for a missing entry just as for one being
    // browsed.
    if (!isEntryLoaded()) {
        SetErrorMessage("TSalaryPersonalAccount.EditPA (Редактирование): Запись не найдена (Id=" + std::to_string(id_) +
                        ")");
        return false;
    }
    if (PAState() > 0) {
        SetErrorMessage("TSalaryPersonalAccount.EditPA (Редактирование): Запись уже в состоянии изменения данных");
        return false;
    }
    if (!CheckPAForChange()) {
        SetErrorMessage(heading + errorMessage_);
        return false;
    }
    std::string reason;
    if (!checkGuard(reason)) {
        SetErrorMessage(heading + reason);
        return false;
    }
    entry_->edit();
    return true;
}

// Turns only TStateRefused into a message and false; other exceptions go on to the caller's
// handler. It has to run inside the transaction that writes, before the first change.
bool TSalaryPersonalAccount::requireOpenPeriod(const std::string& Heading) {
    try {
        RequireAccountSeasonOpen(salary_.Shop().Connection(), idEmpKartBySeason_);
        return true;
    } catch (const TStateRefused& e) {
        SetErrorMessage(Heading + e.what());
        return false;
    }
}

// The condition on Status leaves accounts already at 0 untouched.
void TSalaryPersonalAccount::markKartNotCalculated() {
    ExecStatement(salary_.Shop().DatabaseName(),
                  "update sl_EmpKartBySeason set Status = 0 where Id = :IdEmpKartBySeason and Status > 0",
                  {{"IdEmpKartBySeason", qx::db::Value(idEmpKartBySeason_)}});
}

bool TSalaryPersonalAccount::SavePA() {
    if (PAState() == 0) {
        SetErrorMessage("TSalaryPersonalAccount.SavePA (Запись изменений): Запись не в состоянии изменения данных");
        return false;
    }
    NullNumericFieldsToZero(*entry_);
    // Kept for the reload after an exception. A failed edit returns to the stored row; a failed
    // insert has no stored row, so SetId leaves all ids at 0 and the account must be chosen again.
    const int held = id_;
    try {
        // The row, the account's mark and the days go together, into a
        // period still open when they are written.
        OwnGlobalTransaction tx(salary_.Shop().Connection());
        // Leaves before anything is posted and without a commit. The row stays in its edit or
        // insert state with its values, so the caller can try again or call Clear.
        if (!requireOpenPeriod("TSalaryPersonalAccount.SavePA (Запись изменений): ")) return false;
        entry_->post();
        markKartNotCalculated();
        // Comes after the post, so the entry's row is written before the days that refer to its
        // id.
        if (dayListChanged_) SaveHour();
        tx.commit();
    } catch (...) {
        // The query shows what the database holds again.
        SetId(held);
        throw;
    }
    return true;
}

bool TSalaryPersonalAccount::SavePABuffer() {
    if (!isEditing(buffer_.get())) {
        SetErrorMessage("TSalaryPersonalAccount.SavePABuffer (Запись изменений): Запись не в состоянии изменения данных");
        return false;
    }
    NullNumericFieldsToZero(*buffer_);
    buffer_->post();
    return true;
}

bool TSalaryPersonalAccount::DeletePA() {
    const std::string heading = "TSalaryPersonalAccount.DeletePA (Удаление): ";
    if (!isEntryLoaded()) {
        SetErrorMessage("TSalaryPersonalAccount.DeletePA (Удаление): Запись не найдена (Id=" + std::to_string(id_) + ")");
        return false;
    }
    if (PAState() > 0) {
        SetErrorMessage("TSalaryPersonalAccount.DeletePA (Удаление): Запись в состоянии изменения данных");
        return false;
    }
    if (!CheckPAForChange()) {
        SetErrorMessage(heading + errorMessage_);
        return false;
    }
    std::string reason;
    if (!checkGuard(reason)) {
        SetErrorMessage(heading + reason);
        return false;
    }
    const int held = id_;
    try {
        OwnGlobalTransaction tx(salary_.Shop().Connection());
        if (!requireOpenPeriod(heading)) return false;
        const TSalaryWorkTimeSheet* sheet = timeSheet();
        // Days of columns that the time sheet fills itself are entered there, so only the days of
        // other columns are deleted with the entry.
        if (sheet && sheet->IsSheetByDays && !isSheetColumn(entryInt("IdSheetColumn")))
            ExecStatement(salary_.Shop().DatabaseName(),
                          "delete from sl_PASheetByDays where IdPersonalAccount = :IdPersonalAccount",
                          {{"IdPersonalAccount", qx::db::Value(id_)}});
        entry_->deleteRecord();
        // Called explicitly because the automatic flags set in openEntry apply to a post, and a
        // deletion is not one.
        entry_->ApplyUpdates();
        markKartNotCalculated();
        tx.commit();
    } catch (...) {
        // The transaction object is already destroyed when the handler runs, so the reload reads
        // the state after the transaction has ended.
        SetId(held);
        throw;
    }
    // Resets the account and period too. Adding another row afterwards needs SetIdEmpKartBySeason
    // again.
    SetId(0);
    return true;
}

// Needs idEmployeeKart_ set first. Both ends of the period count as inside it, and if several
// periods contain the date the first row returned is used. On success both the period and the
// account are set.
bool TSalaryPersonalAccount::FindIdSeason(TDateTime Dat) {
    if (idEmployeeKart_ == 0) {
        SetErrorMessage("TSalaryPersonalAccount.FindIdSeason (Поиск периода по дате и карточке сотрудника): Не указано значение IdEmployeeKart");
        return false;
    }
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows rows =
        SelectRows(database,
                   "select sl_EmpKartBySeason.Id, sl_EmpKartBySeason.IdSeason "
                   "from sl_EmpKartBySeason left outer join sl_SeasonList on sl_SeasonList.Id = "
                   "sl_EmpKartBySeason.IdSeason "
                   "where sl_EmpKartBySeason.IdEmployeeKart = :IdEmployeeKart "
                   "and sl_SeasonList.DateBegin <= :Dat and sl_SeasonList.DateEnd >= :Dat",
                   {{"IdEmployeeKart", qx::db::Value(idEmployeeKart_)}, {"Dat", qx::db::Value(Dat.datePart())}});
    // With LetWriteToBuffer a missing period is not an error: period and account become 0 and the
    // call succeeds, ready for NewPABuffer.
    if (!rows.Empty() || LetWriteToBuffer) {
        const int season = rows.Empty() ? 0 : intOf(rows.Field(0, "IdSeason"));
        const int account = rows.Empty() ? 0 : intOf(rows.Field(0, "Id"));
        const int oldSeason = idSeason_;
        // A setter that refuses (an entry is being edited) leaves both ids
        // as they were and its reason in ErrorMessage.
        if (!SetIdSeason(season)) return false;
        if (!SetIdEmpKartBySeason(account)) {
            idSeason_ = oldSeason;
            return false;
        }
        return true;
    }
    const qx::db::Value tnum = SelectOneValue(database, "select TNum from sl_EmployeeKart where Id = :IdEmployeeKart",
                                              {{"IdEmployeeKart", qx::db::Value(idEmployeeKart_)}});
    SetErrorMessage(std::string(kFindSeason) + "\rНе найдено периода для сотрудника " +
                    (tnum.isEmpty() ? std::string() : Trim(tnum.asString())) + " (IdEmployeeKart = " +
                    std::to_string(idEmployeeKart_) + ", Dat = " + dateText(Dat) + ")");
    return false;
}

// ---------------------------------------------------------------------------
// The day list

bool TSalaryPersonalAccount::isSheetColumn(int IdSheetColumn) const {
    const TSalaryWorkTimeSheet* sheet = timeSheet();
    if (!sheet) return false;
    return IdSheetColumn == sheet->WorkDaySheetColumn || IdSheetColumn == sheet->WorkHourSheetColumn ||
           IdInCommaList(IdSheetColumn, sheet->NightSheetColumnList) ||
           IdInCommaList(IdSheetColumn, sheet->OutWorkSheetColumnList);
}

// The first reason that applies is reported. ReadDayList passes false because a row still being
// inserted has no stored days to read; the methods that fill or write the list pass true.
bool TSalaryPersonalAccount::checkDayListAllowed(bool AllowInsert) {
    const TSalaryWorkTimeSheet* sheet = timeSheet();
    const int column = entryInt("IdSheetColumn");
    const char* reason = nullptr;
    if (!sheet || !sheet->IsSheetByDays) reason = "Табель в разрезе дней не используется";
    else if (id_ == 0) reason = "Не установлено свойство ID (Id=0)";
    else if (!AllowInsert && PAState() == 2) reason = "Запись находится в состоянии добавления данных";
    else if (column <= 0) reason = "Не указана колонка табеля";
    else if (isSheetColumn(column)) reason = "Данные по рабочим, ночным, праздничным часам указываются в табеле";
    if (!reason) return true;
    SetErrorMessage(reason);
    return false;
}

void TSalaryPersonalAccount::ClearDayList() {
    dayList_.Clear();
    dayListChanged_ = true;
}

bool TSalaryPersonalAccount::ReadDayList() {
    // The list is emptied even if the read is then refused, and it counts as changed afterwards.
    // SetId resets that mark after loading.
    ClearDayList();
    if (!checkDayListAllowed(false)) {
        SetErrorMessage(std::string(kClass) + "ReadDayList: " + errorMessage_);
        return false;
    }
    const TSelectedRows rows =
        SelectRows(salary_.Shop().DatabaseName(),
                   "select Dat, NHour, NDay from sl_PASheetByDays where IdPersonalAccount = :IdPersonalAccount",
                   {{"IdPersonalAccount", qx::db::Value(id_)}});
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        dayList_.SetString(dateText(dateOf(rows.Field(i, "Dat"))),
                           moneyOf(rows.Field(i, "NHour")).toString() + "," + moneyOf(rows.Field(i, "NDay")).toString());
    return true;
}

std::string TSalaryPersonalAccount::GetHourValueList(TDateTime Dat) const { return dayList_.GetString(dateText(Dat)); }

// Divides the hours by the norm of that date: 4 hours against a norm of 8 give 0.5 day. A date
// with no norm hours gives 0, which also avoids dividing by zero.
Currency TSalaryPersonalAccount::dayPartByNorm(Currency NHour, TDateTime Dat) {
    if (NHour.isZero()) return {};
    const int norm = fieldInt(*kart_, "IdWTNorm");
    // The norms load when first needed, so a day part is right also after
    // a day list read from the database.
    if (TSalaryWorkTimeSheet* sheet = timeSheet()) sheet->LoadWTNormDays(norm, normList_, offDayList_);
    const Currency hours = TSalaryWorkTimeSheet::GetNormHoursOfDay(normList_, norm, Dat);
    return hours.isZero() ? Currency() : NHour / hours;
}

bool TSalaryPersonalAccount::SetHourValue(TDateTime Dat, Currency NHour, Currency NDay) {
    const std::string heading = std::string(kClass) + "SetHourValue: ";
    if (!checkDayListAllowed(true)) {
        SetErrorMessage(heading + errorMessage_);
        return false;
    }
    if (fieldInt(*kart_, "IdWTNorm") <= 0) {
        SetErrorMessage("TSalaryPersonalAccount.SetHourValue: Не удается определить график рабочего времени");
        return false;
    }
    // The day part is worked out only when hours come without one; a part given by the caller is
    // kept.
    if (!NHour.isZero() && NDay.isZero()) NDay = dayPartByNorm(NHour, Dat);
    const std::string text =
        NHour.isZero() && NDay.isZero() ? std::string() : NHour.toString() + "," + NDay.toString();
    const std::string date = dateText(Dat);
    // Only a real difference marks the list, so setting the same hours again does not make SavePA
    // write the days.
    if (text != dayList_.GetString(date)) {
        dayList_.SetString(date, text);
        dayListChanged_ = true;
    }
    return true;
}

// Replaces the whole list. The first pass takes the dates of the work norm within the entry's
// period; the second, on request, fills the dates still absent. For a seven-day entry whose norm
// lists five days, the second pass can add the other two.
bool TSalaryPersonalAccount::AutoMakeDayList(bool IncludeOutWork, bool IncludeCelebrate) {
    if (!checkDayListAllowed(true)) {
        SetErrorMessage(std::string(kClass) + "AutoMakeDayList: " + errorMessage_);
        return false;
    }
    const int norm = fieldInt(*kart_, "IdWTNorm");
    if (TSalaryWorkTimeSheet* sheet = timeSheet()) sheet->LoadWTNormDays(norm, normList_, offDayList_);
    ClearDayList();
    const TDateTime from = entryDate("DateBegin"), to = entryDate("DateEnd");
    for (int i = 0; i < normList_.Count(); ++i) {
        const TDateTime date = StrToDateSafe(normList_.NameAt(i));
        // normList_ also holds an entry named by the norm's number, which is not a date and is
        // skipped here; the second pass reads its hours.
        if (date.isEmptyDate() || date < from || date > to) continue;
        const Currency hours = Currency::parse(normList_.StringAt(i)).value_or(Currency());
        // A raw value equal to the scale is exactly 1, so a date with hours counts as one full
        // day. As the part is not zero, SetHourValue does not compute it.
        SetHourValue(date, hours, hours > Currency() ? Currency::fromRaw(Currency::Scale) : Currency());
    }
    if (IncludeOutWork && !noDate(from) && !noDate(to)) {
        const Currency hours =
            Currency::parse(normList_.GetString(std::to_string(norm))).value_or(Currency());
        for (TDateTime date = from; date <= to; date = TDateTime(date.Value + 1)) {
            const std::string text = dateText(date);
            if (!IncludeCelebrate && std::find(offDayList_.begin(), offDayList_.end(), text) != offDayList_.end())
                continue;
            // Dates already filled from the norm keep their own hours.
            if (dayList_.IndexOfKey(text) >= 0) continue;
            SetHourValue(date, hours, hours > Currency() ? Currency::fromRaw(Currency::Scale) : Currency());
        }
    }
    return true;
}

bool TSalaryPersonalAccount::SaveHour() {
    if (!checkDayListAllowed(true)) {
        SetErrorMessage(std::string(kClass) + "SaveHour: " + errorMessage_);
        return false;
    }
    // Only the flag decides, not the number of days: an emptied list that is marked as changed
    // still goes on to the write.
    if (!dayListChanged_) return true;
    // Not null here, as checkDayListAllowed has already refused a missing sheet.
    TSalaryWorkTimeSheet* sheet = timeSheet();
    TSortedList values;
    // Each key carries the entry's id before the date, so entry 42 gives "42_" and the date,
    // because WriteSheetByDays accepts a list of several entries.
    for (int i = 0; i < dayList_.Count(); ++i)
        values.SetString(std::to_string(id_) + "_" + dayList_.NameAt(i), dayList_.StringAt(i));
    std::string error;
    // The days go into a period still open when they are written (inside
    // SavePA its transaction, on their own one of theirs).
    OwnGlobalTransaction tx(salary_.Shop().Connection());
    if (!requireOpenPeriod(std::string(kClass) + "SaveHour: ")) return false;
    // On a refusal the transaction is left without a commit and dayListChanged_ stays true, so a
    // later save tries the days again.
    if (!sheet->WriteSheetByDays(IdList{id_}, TDateTime(), TDateTime(), values, error)) {
        SetErrorMessage(std::string(kClass) + "SaveHour: " + error);
        return false;
    }
    tx.commit();
    // Written: a later save of this or another entry writes days only when
    // they change again.
    dayListChanged_ = false;
    return true;
}
