/*
 * Carries personnel orders through their life: status changes between 0, 1 and 2, deletion,
 * splitting by rows and merging. Status changes and deletion pass through RunStep, which checks
 * the stored status, runs the configured script, does the work, logs it and reads the order again.
 * Around a step the service's current order is switched to the one being worked on, so that stored
 * scripts reach it. SetIdDocument loads the header and row queries that the other methods rely on,
 * and Prepared tells whether they hold the order. ErrorMessage is shared between scripts and
 * steps: a script that fills it refuses the operation.
 */
#include "salary/payroll/SalaryPersonalOrders.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr const char* kOrders = "КАДРОВЫЕ ПРИКАЗЫ";
constexpr const char* kScriptSpec =
    "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;DefaultOrder=Name;FilterText=Name <> '' ";
// These texts name the statuses that Step works with: 0 is Черновик, 1 is Чистовик, 2 is Закрыт.
// Each is shown when the stored status differs from the one a step starts from.
constexpr const char* kMustBeDraft = "Документ должен быть в статусе <Черновик>";
constexpr const char* kMustBePosted = "Документ должен быть в статусе <Чистовик>";
constexpr const char* kMustBeClosed = "Документ должен быть в статусе <Закрыт>";

using qx::db::intOf;

// NULL and blank text both come out as an empty string, so callers can join the result into
// messages without a check.
std::string textOf(const qx::db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

// Both NULL and an empty date give empty text, never a formatted zero date.
std::string dateText(const qx::db::Value& V) {
    if (V.isNull()) return {};
    const TDateTime d = V.asDateTime();
    return d.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", d);
}

// Empty text counts as not numeric, which keeps std::stoll in NextNumberTNum from being given
// nothing to convert.
bool allDigits(std::string_view S) {
    return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits at CR, LF or CRLF. Blank lines in the middle are kept because the position of a line is
// the order type number; only trailing blank ones go. "A\r\n\r\nB\r\n" gives "A", "", "B", so B
// keeps number 2.
std::vector<std::string> lines(const std::string& Text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= Text.size()) {
        const size_t end = Text.find_first_of("\r\n", at);
        out.push_back(Text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
        if (Text[end] == '\r' && at < Text.size() && Text[at] == '\n') ++at;
    }
    while (!out.empty() && Trim(out.back()).empty()) out.pop_back();
    return out;
}

// A LIKE pattern that matches Text literally (escape character "\").
std::string likeLiteral(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        // "5_1" becomes "5\_1"; unescaped, the underscore would match any character and let in
        // numbers such as "5x1". The query using the result must name the same escape character.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The text of a stored script's failure (the runner puts a line break before each).
std::string scriptError(const std::string& Text) { return Trim(Text); }

// Compares table names in upper case on both sides. If a table has several definitions, the lowest
// Id wins; if it has none, min still returns one row, holding NULL.
int definitionOf(const std::string& Database, std::string_view Table) {
    return intOf(SelectOneValue(Database, "select min(Id) from DefineSprInAnyTable where Upper(TableName) = :T",
                                {{"T", qx::db::Value(UpperCaseRus(Table))}}));
}

} // namespace

// ---------------------------------------------------------------------------
// The step frame

std::string TSalaryDocument::Note() const { return Trim(note_).empty() ? ClassName() : note_; }

// A negative IdDoc stands for the order this object holds. Failures are caught here and only
// noted, because an exception reaching RunStep would roll back work that had otherwise succeeded.
void TSalaryDocument::LogAction(int IdAction, std::string_view Prim, int IdDoc) {
    TShop& shop = salary_.Shop();
    if (!shop.User) return;
    try {
        shop.User->WriteDocAction(IdRights(), IdDoc < 0 ? idDocument_ : IdDoc, IdAction, HeaderTableName(), Prim, 0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the action of a salary document was not logged: ") + e.what());
    }
}

void TSalaryDocument::warn() const {
    ShowWarning(ClassName() + ": (IdDocument=" + std::to_string(idDocument_) + "). Ошибка \r" + ErrorMessage);
}

// Returns true only when the script, the body, the status update and the commit have all gone
// through. A transaction that is already running is joined, not owned: then neither commit nor
// rollback happens here, and both are left to whoever started it.
bool TSalaryDocument::RunStep(const TSalaryDocStep& Step, const std::function<void()>& Body) {
    // Must be empty before the script runs, since text found here afterwards is read as the
    // script's refusal.
    ErrorMessage.clear();
    if (!Prepared()) return false;
    TShop& shop = salary_.Shop();
    TqxSqlConnection& conn = shop.Connection();
    const std::string database = shop.DatabaseName();
    // Kept apart from idDocument_, which a script can change by assigning IdDocument. The status
    // update and the log entries stay with the order the step began on.
    const int id = idDocument_;
    bool open = false, own = false, ok = false;
    // Makes this order the current one before the script starts, so that the script's calls land
    // on it.
    StepBegins();
    try {
        // Asks the database rather than the open header query, whose copy of the status may be out
        // of date.
        const TSelectedRows header = SelectRows(database, "select Status from " + HeaderTableName() + " where Id = :Id",
                                                {{"Id", qx::db::Value(id)}});
        // An order that has been deleted meanwhile yields no row and is reported in the same way
        // as one in the wrong status.
        if (header.Empty() || intOf(header.Rows[0][0]) != Step.From) {
            ErrorMessage = Step.WrongStatus;
        } else {
            own = !conn.IsGlobalTransaction;
            if (own) conn.StartGlobalTransaction();
            // Stays true until the commit is done. Any earlier exit, by exception or by refusal,
            // therefore reaches the rollback and the failure entry below.
            open = true;
            bool failed = false;
            if (Step.IdScript > 0) {
                std::string error;
                if (!shop.scripter().RunScriptByIdEx(Step.IdScript, false, error)) {
                    failed = true;
                    std::string text = scriptError(error);
                    // Step sets this flag for deletion only. The runner's text, or a line with the
                    // script id if there is none, is then joined with whatever the script left in
                    // ErrorMessage.
                    if (Step.NameFailedScript) {
                        if (text.empty())
                            text = "Ошибка при выполнении скрипта (ID скрипта=" + std::to_string(Step.IdScript) + ")";
                        ErrorMessage = TrimRight(text + " " + ErrorMessage);
                    } else {
                        ErrorMessage = text;
                    }
                }
            }
            // A script can refuse in two ways: by failing, or by running to its end with
            // ErrorMessage filled. In both cases the body and the status update are skipped, and
            // so is the commit.
            if (!failed && ErrorMessage.empty()) {
                if (Body) Body();
                // Deletion passes -1, because once its body has run there is no header left to
                // hold a status.
                if (Step.To >= 0) {
                    // Only from the status read: another workstation that
                    // changed it meanwhile leaves nothing to change.
                    TcsExecSQLQuery q;
                    q.SetSQLConnection(&conn);
                    q.SetSQL("update " + HeaderTableName() + " set Status = :New where Id = :Id and Status = :Old");
                    q.SetParams({{"New", qx::db::Value(Step.To)},
                                 {"Id", qx::db::Value(id)},
                                 {"Old", qx::db::Value(Step.From)}});
                    q.ExecSQL();
                    // For a step from 0 to 1, a row already at 1 does not match Status = 0, so no
                    // row is affected. Throwing, rather than returning, sends control to the catch
                    // and undoes what the script and the body did.
                    if (q.RowsAffected() == 0) throw std::runtime_error(Step.WrongStatus);
                }
                LogAction(Step.IdAction, Note(), id);
                if (own) conn.CommitGlobalTransaction();
                open = false;
                ok = true;
            }
        }
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        // The warning and the prefix below depend on ErrorMessage not being empty, so an exception
        // without text gets a general word.
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
    }
    // Reached after success, refusal and a caught exception alike, so the previous current order
    // is put back in each of these cases.
    StepEnds();
    if (!ErrorMessage.empty()) ErrorMessage = Step.Prefix + ErrorMessage;
    if (open) {
        if (own) conn.RollbackGlobalTransaction();
        // Written after the rollback above, which therefore cannot take the entry away with the
        // failed work.
        if (Step.LogFailure) LogAction(Step.IdAction, "ERR! " + ErrorMessage, id);
    }
    // The open queries may still show the state from before the step, or changes that were rolled
    // back; reading again brings them in line with the database.
    Reload();
    if (DoShowWarning && !ErrorMessage.empty()) warn();
    return ok;
}

// ---------------------------------------------------------------------------
// The order object

TcsQuery& TSalaryDocument::Q_Header() {
    // Created on first use, so an order object that never loads a document holds no queries.
    if (!header_) {
        header_ = std::make_unique<TcsQuery>();
        header_->SetDatabaseName(salary_.Shop().DatabaseName());
        // A Post on the header is written to the database at once. The rows query below is not
        // given this setting.
        header_->AutoApplyUpdatesOnPost = true;
    }
    return *header_;
}

TcsQuery& TSalaryDocument::Q_Rows() {
    if (!rows_) {
        rows_ = std::make_unique<TcsQuery>();
        rows_->SetDatabaseName(salary_.Shop().DatabaseName());
    }
    return *rows_;
}

// Cancels unposted edits before closing, so they are lost. ForgetSql also clears the statements,
// which contain table names and must be rebuilt when the order changes its kind.
void TSalaryDocument::closeQueries(bool ForgetSql) {
    // Uses the pointers directly, since Q_Header and Q_Rows would create the queries just to close
    // them.
    for (TcsQuery* q : {header_.get(), rows_.get()}) {
        if (!q) continue;
        if (q->state() == qx::db::DataSetState::Edit || q->state() == qx::db::DataSetState::Insert) q->cancel();
        q->close();
        if (ForgetSql) q->SetSqlText({});
    }
}

void TSalaryDocument::openQueries() {
    TcsQuery& h = Q_Header();
    // Built only when empty, so the statement survives a change of document and just gets a new
    // parameter value.
    if (Trim(h.SqlText()).empty()) h.SetSqlText("SELECT * FROM " + HeaderTableName() + " WHERE Id = :IdDocument");
    TcsQuery& r = Q_Rows();
    // A script may have given the rows its own statement: it stays.
    if (Trim(r.SqlText()).empty()) {
        const std::string t = RowsTableName();
        r.SetSQL({"SELECT " + t + ".*", "FROM " + t, "WHERE " + t + ".IdDoc = :IdDocument", "ORDER BY " + t + ".Id"});
    }
    for (TcsQuery* q : {&h, &r}) {
        // A statement supplied by a script need not have this parameter; without it the query is
        // opened as it stands.
        if (qx::db::Param* p = q->ParamByName("IdDocument")) p->set(qx::db::Value(idDocument_));
        q->open();
    }
}

// Loads an order, or with 0 or less just closes the queries. The id is not checked: if no such
// order exists, the header opens empty and Prepared returns false. Calling it with the same id
// reads the order again and drops unposted edits.
void TSalaryDocument::SetIdDocument(int Id) {
    closeQueries(false);
    idDocument_ = Id;
    if (Id > 0) openQueries();
}

// True only when the header is open, has a row, and that row's ID equals idDocument_. The last
// comparison catches an object whose id and loaded row have drifted apart.
bool TSalaryDocument::Prepared() const {
    if (idDocument_ <= 0 || !header_ || !header_->IsActive() || header_->isEmpty()) return false;
    const qx::db::Field* f = header_->findField("ID");
    return f && !f->value().isNull() && f->asInteger() == idDocument_;
}

// Gives 0 for viewing, 1 for editing and 2 for inserting. Inserting is tested without Prepared,
// because a new row may not have its ID yet.
int TSalaryDocument::DocumentState() const {
    if (!header_ || !header_->IsActive()) return 0;
    if (header_->state() == qx::db::DataSetState::Insert) return 2;
    if (header_->state() == qx::db::DataSetState::Edit && Prepared()) return 1;
    return 0;
}

// On an error the message is shown and the script receives 0, while a field that is NULL comes
// back as NULL, so the two can be told apart.
Variant TSalaryDocument::GetHeaderValue(std::string_view FieldName) {
    const std::string heading = ClassName() + ".GetHeaderValue (Получение значений заголовка документа): ";
    if (!Prepared()) {
        ShowError(heading + "Документ не подготовлен для отображения данных");
        return Variant(0);
    }
    const std::string name = UpperCaseRus(Trim(FieldName));
    const qx::db::Field* f = name.empty() ? nullptr : header_->findField(name);
    if (!f) {
        ShowError(heading + "Поле <" + HeaderTableName() + "." + name + "> не найдено");
        return Variant(0);
    }
    const qx::db::Value v = f->value();
    if (v.isNull()) return v;
    // All numeric fields are handed over as floating point, whole numbers included: a status of 2
    // reaches the script as 2.0.
    if (qx::db::isNumericType(f->type())) return Variant(f->asFloat());
    if (qx::db::isTextType(f->type())) return Variant(f->asString());
    if (f->type() == qx::db::FieldType::Boolean) return Variant(f->asBoolean());
    if (qx::db::isDateType(f->type())) return Variant(f->asDateTime());
    return v;
}

// Changes the row in memory only. Posting is left to the code that started the edit or insert, and
// closing the queries before that discards the value.
void TSalaryDocument::SetHeaderValue(std::string_view FieldName, const Variant& FieldValue) {
    const std::string heading = ClassName() + ".SetHeaderValue (Изменение заголовка документа): ";
    const int state = DocumentState();
    if (state != 1 && state != 2) {
        ShowError(heading + "Документ не в состоянии изменения данных");
        return;
    }
    const std::string name = UpperCaseRus(Trim(FieldName));
    qx::db::Field* f = header_->findField(name);
    if (!f) {
        ShowError(heading + "Поле <" + HeaderTableName() + "." + name + "> не найдено");
        return;
    }
    // Keeps idDocument_ equal to the row's ID; otherwise Prepared would return false for the order
    // being edited.
    if (name == "ID") idDocument_ = int(qx::script::toInt(FieldValue));
    f->setValue(FieldValue);
}

// An unprepared order gives an empty string. Missing fields leave their place in the text blank,
// while a missing or NULL type is named as type 0.
std::string TSalaryDocument::GetDocumentInfo() {
    if (!Prepared()) return {};
    const qx::db::Field* type = header_->findField("ORDERTYPE");
    const qx::db::Field* number = header_->findField("NDOC");
    const qx::db::Field* date = header_->findField("DATEDOC");
    return "Приказ (" + GetOrderTypeName(type && !type->value().isNull() ? type->asInteger() : 0) + ") № " +
           (number ? Trim(number->asString()) : std::string()) + " от " +
           (date ? dateText(date->value()) : std::string());
}

// The result says that the order was loaded, not that a card was shown: with no Edit function set
// it is still true. The last argument, true, is the only difference from the call made for
// editing.
bool TSalaryDocument::InteractiveViewDocument() {
    if (!Prepared()) return false;
    const TSalaryOrderCards& cards = SalaryOrderCards();
    if (cards.Edit) cards.Edit(HeaderTableName(), IdTypeSpr(), idDocument_, true);
    return true;
}

bool TSalaryDocument::InteractiveEditDocument() {
    if (!Prepared()) return false;
    // Only an order in status 0 can be edited. For others the reason stays in ErrorMessage even
    // when warnings are switched off.
    if (intOf(header_->fieldByName("STATUS").value()) != 0) {
        ErrorMessage = GetDocumentInfo() + ": " + kMustBeDraft;
        if (DoShowWarning) ShowWarning("Редактирование документа. \r" + ErrorMessage);
        return false;
    }
    const TSalaryOrderCards& cards = SalaryOrderCards();
    const int id = idDocument_;
    if (cards.Edit) cards.Edit(HeaderTableName(), IdTypeSpr(), id, false);
    // The card may have changed the stored order, so the header and rows are read again.
    SetIdDocument(id);
    return true;
}

bool TSalaryDocument::InteractiveNewDocument() { return InteractiveCopyDocument(0); }

// Source id 0 asks for a new order without a source. If the card returns 0 or less, nothing was
// created and the object keeps the order it had.
bool TSalaryDocument::InteractiveCopyDocument(int IdDocSource) {
    const TSalaryOrderCards& cards = SalaryOrderCards();
    if (!cards.Insert) return false;
    const int id = cards.Insert(HeaderTableName(), IdTypeSpr(), IdDocSource);
    if (id <= 0) return false;
    SetIdDocument(id);
    return true;
}

// Exceptions are only logged here: RunStep calls this after its commit or rollback, when the
// outcome is settled and a failed reading must not replace it.
void TSalaryDocument::Reload() {
    if (idDocument_ <= 0) {
        SetIdDocument(0);
        return;
    }
    try {
        SetIdDocument(idDocument_);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("a salary document was not read again: ") + e.what());
    }
}

// Unlike LogAction, lets exceptions through. Called from a step's body, a failed entry would make
// RunStep roll the whole step back.
void TSalaryDocument::logRecord(std::string_view Table, int IdDoc, int IdAction, std::string_view Prim) {
    TShop& shop = salary_.Shop();
    if (shop.User) shop.User->WriteDocAction(IdRights(), IdDoc, IdAction, Table, Prim, 0);
}

// Turns a pair of statuses into the settings RunStep needs. A negative To means deletion; the
// script and the failure logging come from StepSettings, which each kind of document supplies.
TSalaryDocStep TSalaryDocument::Step(int From, int To) const {
    TSalaryDocStep step{.From = From, .To = To};
    StepSettings(From, To, step.IdScript, step.LogFailure);
    // Deletion has to be tested first: it is requested as Step(0, -1) and would otherwise be taken
    // by the From == 0 branch as a change to Чистовик.
    if (To < 0) {
        step.IdAction = 3;
        step.Prefix = "Удаление документа: ";
        step.WrongStatus = kMustBeDraft;
        step.NameFailedScript = true;
    } else if (From == 0) {
        step.IdAction = 18;
        step.Prefix = "Изменение статуса на <Чистовик>: ";
        step.WrongStatus = kMustBeDraft;
    } else if (From == 1 && To == 0) {
        step.IdAction = 17;
        step.Prefix = "Изменение статуса на <Черновик>: ";
        step.WrongStatus = kMustBePosted;
    } else if (From == 1) {
        step.IdAction = 5;
        step.Prefix = "Закрытие документа: ";
        step.WrongStatus = kMustBePosted;
    } else {
        step.IdAction = 6;
        step.Prefix = "Открытие документа: ";
        step.WrongStatus = kMustBeClosed;
    }
    return step;
}

// These four pass no body, so apart from the status and the log entry, whatever else a change does
// comes from the configured script.
bool TSalaryDocument::ChangeStatus0() { return RunStep(Step(1, 0)); }
bool TSalaryDocument::ChangeStatus1() { return RunStep(Step(0, 1)); }
bool TSalaryDocument::ChangeStatus1_2() { return RunStep(Step(1, 2)); }
bool TSalaryDocument::ChangeStatus2_1() { return RunStep(Step(2, 1)); }

// ---------------------------------------------------------------------------
// The order object

TSalaryPersonalOrder::TSalaryPersonalOrder(TSalaryPersonalOrders& Orders, std::string Note)
    : TSalaryDocument(Orders.Salary()), orders_(Orders) {
    note_ = std::move(Note);
}

TSalaryPersonalOrder::~TSalaryPersonalOrder() {
    // An order destroyed while it is still the current one hands the place back, so that the
    // service is not left pointing at a dead object.
    if (orders_.CurrentOrderRef() == this) orders_.SetCurrentOrder(previous_);
}

// The kind decides which tables are used, so the queries are closed and their statements dropped.
// The order is not loaded again here: Prepared stays false until SetIdDocument is called.
void TSalaryPersonalOrder::SetIsOtherOrder(bool Value) {
    if (Value == isOther_) return;
    closeQueries(true);
    isOther_ = Value;
}

int TSalaryPersonalOrder::IdTypeSpr() const {
    return isOther_ ? orders_.IdTypeSprOtherOrders : orders_.IdTypeSprOrders;
}

std::string TSalaryPersonalOrder::GetOrderTypeName(int OrderType) { return orders_.GetOrderTypeName(OrderType, isOther_); }

std::string TSalaryPersonalOrder::FindNextNumberTNum(std::string_view TNum) { return orders_.FindNextNumberTNum(TNum); }

// Remembers whose place it takes. When one order is worked on inside another's step, as in
// merging, StepEnds gives the place back to the outer one.
void TSalaryPersonalOrder::StepBegins() {
    previous_ = orders_.CurrentOrderRef();
    orders_.SetCurrentOrder(this);
}

void TSalaryPersonalOrder::StepEnds() { orders_.SetCurrentOrder(previous_); }

// A second object of the same kind, hence on the same tables, with no document loaded. Merging
// uses it to present an absorbed order to a script while this object keeps the target.
std::unique_ptr<TSalaryDocument> TSalaryPersonalOrder::Sibling() {
    auto o = std::make_unique<TSalaryPersonalOrder>(orders_, note_);
    o->SetIsOtherOrder(isOther_);
    return o;
}

// The branches must test the statuses in the same order as Step, with deletion first. The comma
// operator puts both assignments under one condition; a semicolon in its place would break the
// else chain.
void TSalaryPersonalOrder::StepSettings(int From, int To, int& IdScript, bool& LogFailure) const {
    const TSalaryPersonalOrders& s = orders_;
    if (To < 0) IdScript = s.poIdScriptDeleteDoc, LogFailure = s.poDocActionWrongDelete;
    else if (From == 0) IdScript = s.poIdScriptChangeStatus1, LogFailure = s.poDocActionWrongStatus1;
    else if (From == 1 && To == 0) IdScript = s.poIdScriptChangeStatus0, LogFailure = s.poDocActionWrongStatus0;
    else if (From == 1) IdScript = s.poIdScriptChangeStatus1_2, LogFailure = s.poDocActionWrongStatus1_2;
    else IdScript = s.poIdScriptChangeStatus2_1, LogFailure = s.poDocActionWrongStatus2_1;
}

// Deletes the order in a step from status 0, so only a draft can go. The body runs after the
// deletion script and inside the same transaction.
bool TSalaryPersonalOrder::DeleteDoc() {
    const TSalaryDocStep step = Step(0, -1);
    bool deleted = false;
    const bool ok = RunStep(step, [&] {
        const std::string database = salary_.Shop().DatabaseName();
        const qx::db::Value id(idDocument_);
        const int type = intOf(SelectOneValue(database, "select OrderType from " + HeaderTableName() + " where Id = :Id",
                                              {{"Id", id}}));
        // A draft hire or transfer has made its cards already: they go with it.
        if (!isOther_ && (type == 1 || type == 2)) {
            // The rows are read before anything is deleted, because they alone tell which employee
            // cards belong to the order.
            const TSelectedRows rows = SelectRows(
                database, "select Id, IdEmployeeKart, TNum from " + RowsTableName() + " where IdDoc = :Id order by Id",
                {{"Id", id}});
            auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
            const std::string note = GetDocumentInfo() + " (Удаление документа)";
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                const int kart = intOf(rows.Field(i, "IDEMPLOYEEKART"));
                if (kart <= 0) continue;
                // This text is used when the card service itself is absent; otherwise
                // DeleteEmployeeKart receives the variable and can put its own reason there.
                std::string error = "Картотека сотрудников недоступна";
                // The order's row still refers to the card at this moment, since the rows are
                // deleted only after the loop. It is therefore named as an exception, down to its
                // id: row 15 gives "sl_PersonalOrder,IdEmployeeKart,15".
                const std::vector<std::string> exceptions = {
                    "sl_PersonalOrder,IdEmployeeKart," + std::to_string(intOf(rows.Field(i, "ID"))),
                    "sl_ConstInOutList,IdEmployeeKart"};
                // One card that cannot be deleted stops everything: the exception leaves the body
                // before the order's rows and header are touched, and RunStep reports it.
                if (!accounts || !accounts->DeleteEmployeeKart(kart, IdRights(), error, false, exceptions, note))
                    throw std::runtime_error("Ошибка при удалении карточки " + textOf(rows.Field(i, "TNUM")) + " " +
                                             error);
            }
        }
        // Rows go before the header, so that none is ever left pointing to an order that no longer
        // exists.
        ExecStatement(database, "delete from " + RowsTableName() + " where IdDoc = :Id", {{"Id", id}});
        ExecStatement(database, "delete from " + HeaderTableName() + " where Id = :Id", {{"Id", id}});
        deleted = true;
    });
    // RunStep has just read the order again under its old id, so the object lets go of it only
    // now. After a failure it stays on the order.
    if (ok && deleted) SetIdDocument(0);
    return ok;
}

std::unique_ptr<TSalaryProgress> TSalaryDocument::startBatchProgress() const { return SalaryScreen().StartProgress(Note()); }

void TSalaryDocument::batchStep(TSalaryProgress* Progress, int Done, int Total) {
    // Having no progress display is allowed, and the batch then runs without one.
    if (Progress) Progress->Step(Done, Total, "%D из %D");
}

// The common exit of splitting and merging. It rolls back if asked, detaches the object from its
// order whatever the result, and shows the error. TransactionOpen may be true only if the caller
// started the transaction itself.
bool TSalaryDocument::finishBatch(bool Ok, int IdWorked, bool TransactionOpen) {
    if (!ErrorMessage.empty()) ErrorMessage = Note() + ": " + ErrorMessage;
    TqxSqlConnection& conn = salary_.Shop().Connection();
    // The connection is asked as well, since a transaction may already have ended when the failure
    // came from the commit itself.
    if (TransactionOpen && conn.IsGlobalTransaction) conn.RollbackGlobalTransaction();
    try {
        SetIdDocument(0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("a salary document was not closed: ") + e.what());
    }
    // Uses the id handed in, because idDocument_ has been reset to 0 by now.
    if (DoShowWarning && !ErrorMessage.empty())
        ShowWarning(ClassName() + ": (IdDocument=" + std::to_string(IdWorked) + "). Ошибка \r" + ErrorMessage);
    return Ok;
}

// Leaves the first row in the order and gives every further row a header of its own, copied from
// it. Order "12" with three rows becomes "12", "12/2" and "12/3". With MoveDates, a row's action
// date becomes the date of its order.
bool TSalaryPersonalOrder::SplitByRows(bool MoveDates) {
    ErrorMessage.clear();
    note_ = "Построчное разделение документа";
    const int id = idDocument_;
    if (!Prepared()) return finishBatch(false, id, false);
    TShop& shop = salary_.Shop();
    TqxSqlConnection& conn = shop.Connection();
    const std::string database = shop.DatabaseName();
    const std::string rowsTable = RowsTableName(), headerTable = HeaderTableName();
    // True only if the transaction was started here; one started outside is neither committed nor
    // rolled back by this method.
    bool open = false;
    int made = 0;
    try {
        if (!conn.IsGlobalTransaction) {
            conn.StartGlobalTransaction();
            open = true;
        }
        const std::unique_ptr<TSalaryProgress> progress = startBatchProgress();
        // The split order and the new ones, each posted change written at once.
        TcsQuery source, target;
        for (TcsQuery* q : {&source, &target}) {
            q->SetDatabaseName(database);
            q->AutoApplyUpdatesOnPost = true;
            q->SetSqlText("select * from " + headerTable + " where Id = :Id");
        }
        source.ParamByName("Id")->set(qx::db::Value(id));
        source.open();
        target.ParamByName("Id")->set(qx::db::Value(0));
        target.open();
        const TSelectedRows rows = SelectRows(
            database, "select Id, IdEmployee, ActionDate from " + rowsTable + " where IdDoc = :Id order by Id",
            {{"Id", qx::db::Value(id)}});
        // Taken before the loop because the first row may change the date and note of the source
        // record, while later orders are built from the original values.
        const std::string number = Trim(source["NDOC"].asString());
        const std::string prim = source["PRIM"].asString();
        const TDateTime date = source["DATEDOC"].value().isNull() ? TDateTime() : source["DATEDOC"].asDateTime();
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const size_t n = i + 1;
            batchStep(progress.get(), int(n), int(rows.Rows.size()));
            const qx::db::Value action = rows.Field(i, "ACTIONDATE");
            const bool hasDate = !action.isNull() && !action.asDateTime().isEmptyDate();
            const std::string fio =
                textOf(SelectOneValue(database, "select FIO from sl_EmployeeList where Id = :Id",
                                      {{"Id", qx::db::Value(intOf(rows.Field(i, "IDEMPLOYEE")))}}));
            if (n == 1) {
                // The original order is changed only if its first row falls on another day, with
                // the time of day ignored. Only then does its note receive the employee's name.
                if (MoveDates && hasDate && action.asDateTime().datePart() != date.datePart()) {
                    source.edit();
                    source["DATEDOC"].setAsDateTime(action.asDateTime());
                    source["PRIM"].setAsString(Trim(prim + " " + fio));
                    source.Post();
                    LogAction(1, Note(), id);
                }
                continue;
            }
            const int newId = shop.idGenerator().NextId(headerTable);
            target.append();
            // Copies the source's values, so the new id, number, note and date have to be set
            // after it or they would be overwritten.
            CopyRecordFields(source, target);
            NullNumericFieldsToZero(target);
            target["ID"].setAsInteger(newId);
            // These fields are looked up rather than assumed, as a header table may lack them.
            // Where present they are zeroed, so the new order does not carry over the original's
            // values.
            if (qx::db::Field* f = target.findField("IDOWNER")) f->setAsInteger(0);
            if (qx::db::Field* f = target.findField("IDINOWNER")) f->setAsInteger(0);
            target["NDOC"].setAsString(number + "/" + std::to_string(n));
            target["PRIM"].setAsString(Trim(prim + " " + fio));
            // The split order's own date and note, not the ones its first row gave it.
            if (MoveDates && hasDate) target["DATEDOC"].setAsDateTime(action.asDateTime());
            else if (date.isEmptyDate()) target["DATEDOC"].setValue(qx::db::Value::null());
            else target["DATEDOC"].setAsDateTime(date);
            // The header is written at once and thus exists before the row is moved to it below.
            target.Post();
            ExecStatement(database, "update " + rowsTable + " set IdDoc = :New where Id = :Id",
                          {{"New", qx::db::Value(newId)}, {"Id", rows.Field(i, "ID")}});
            LogAction(2, Note(), id);
            ++made;
        }
        source.close();
        target.close();
        if (open) conn.CommitGlobalTransaction();
        // Cleared right after the commit, so that an exception from the lines below does not ask
        // for a rollback.
        open = false;
        SetIdDocument(0);
        // Counts the new orders only: three rows give 2, as the first stays where it was.
        if (DoShowWarning && made > 0) ShowInfo(Note() + ". Сформировано документов: " + std::to_string(made));
        return finishBatch(true, id, false);
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
    }
    return finishBatch(false, id, open);
}

// Moves the rows of the marked orders into the one this object holds and deletes their headers.
// With order 10 loaded and "10,11,12" marked, the rows of 11 and 12 end up in 10, and two headers
// go. The target may be in the list or not.
bool TSalaryDocument::MergeDocuments(std::string_view MarkedIdList) {
    ErrorMessage.clear();
    note_ = "Объединение отмеченных документов";
    const int id = idDocument_;
    if (!Prepared()) return finishBatch(false, id, false);
    TShop& shop = salary_.Shop();
    TqxSqlConnection& conn = shop.Connection();
    const std::string database = shop.DatabaseName();
    const std::string rowsTable = RowsTableName(), headerTable = HeaderTableName();
    bool open = false;
    try {
        // Reads the target again, so that the comparisons below use its stored type and status.
        SetIdDocument(id);
        const int type = intOf(header_->fieldByName("ORDERTYPE").value());
        const int status = intOf(header_->fieldByName("STATUS").value());
        const TSqlCondition marked = SQLWhereFromCommaString(MarkedIdList, "Id");
        TSelectedRows headers;
        // An empty list leaves the set of headers empty and runs no query.
        if (!marked.Empty())
            headers = SelectRows(database, "select * from " + headerTable + " where " + marked.Text + " order by Id",
                                 marked.Params);
        // All marked orders are compared with the target before the transaction starts, so a
        // mismatch leaves nothing to undo. The reason is shown here and ErrorMessage stays empty,
        // which keeps finishBatch from showing a second message.
        for (size_t i = 0; i < headers.Rows.size(); ++i) {
            if (intOf(headers.Field(i, "STATUS")) != status) {
                ShowInfo("Для объединения документы должны быть в одном статусе");
                return finishBatch(false, id, false);
            }
            if (intOf(headers.Field(i, "ORDERTYPE")) != type) {
                ShowInfo("Для объединения документы должны иметь один тип приказа");
                return finishBatch(false, id, false);
            }
        }
        // The absorbed orders are deleted: only drafts may go, as by their deletion.
        if (status != 0) throw std::runtime_error(kMustBeDraft);
        if (!conn.IsGlobalTransaction) {
            conn.StartGlobalTransaction();
            open = true;
        }
        const std::unique_ptr<TSalaryProgress> progress = startBatchProgress();
        // Taken from the same settings as DeleteDoc, so absorbing an order runs the same script as
        // deleting it.
        const int deleteScript = Step(0, -1).IdScript;
        int absorbed = 0;
        for (size_t i = 0; i < headers.Rows.size(); ++i) {
            batchStep(progress.get(), int(i) + 1, int(headers.Rows.size()));
            const int other = intOf(headers.Field(i, "ID"));
            // The target keeps its own rows and header, so it is passed over when it was marked
            // too.
            if (other == id) continue;
            const std::string info = "Документ № " + textOf(headers.Field(i, "NDOC")) + " от " +
                                     dateText(headers.Field(i, "DATEDOC"));
            if (deleteScript > 0) {
                // The deletion script sees the absorbed document as the one it works on.
                std::unique_ptr<TSalaryDocument> gone = Sibling();
                gone->SetIdDocument(other);
                gone->StepBegins();
                std::string error;
                const bool ran = shop.scripter().RunScriptByIdEx(deleteScript, false, error);
                // Ends before the result is examined, so the former current order is back before
                // any throw below. If the runner itself throws, the destructor of the temporary
                // order restores it.
                gone->StepEnds();
                if (!ran) {
                    std::string text = scriptError(error);
                    if (text.empty())
                        text = "Ошибка при выполнении скрипта (ID скрипта=" + std::to_string(deleteScript) + ")";
                    throw std::runtime_error(info + ": " + TrimRight(text + " " + gone->ErrorMessage));
                }
                // As in RunStep, a script that ran to its end can still refuse through
                // ErrorMessage. Here it is read from the temporary order, which was the current
                // one during the script.
                if (!gone->ErrorMessage.empty()) throw std::runtime_error(info + ": " + gone->ErrorMessage);
            }
            // Comes after the script, which thus still finds the rows under the absorbed order,
            // and before the header is deleted, so no row loses its order.
            ExecStatement(database, "update " + rowsTable + " set IdDoc = :IdNewDocument where IdDoc = :IdDocument",
                          {{"IdNewDocument", qx::db::Value(id)}, {"IdDocument", qx::db::Value(other)}});
            ExecStatement(database, "delete from " + headerTable + " where Id = :IdDocument",
                          {{"IdDocument", qx::db::Value(other)}});
            LogAction(3, info + ". " + Note(), other);
            ++absorbed;
        }
        // Has to precede SetIdDocument(0), since GetDocumentInfo gives an empty text once the
        // header is closed.
        LogAction(1, GetDocumentInfo() + ". " + Note(), id);
        if (open) conn.CommitGlobalTransaction();
        open = false;
        SetIdDocument(0);
        if (DoShowWarning && !headers.Empty())
            ShowInfo(Note() + ". Удалено заголовков документов: " + std::to_string(absorbed));
        return finishBatch(true, id, false);
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
    }
    return finishBatch(false, id, open);
}

// ---------------------------------------------------------------------------
// The service

TSalaryOrderCards& SalaryOrderCards() {
    // One set of card functions for the whole program, created at the first call. Callers test
    // Edit and Insert before use, so either may be left unset.
    static TSalaryOrderCards cards;
    return cards;
}

TSalaryPersonalOrders::TSalaryPersonalOrders(TShopSalary& Salary) : salary_(Salary) {
    TShop& shop = Salary.Shop();
    TcsCommonSetting& s = *shop.csCommonSetting;
    POInputTaxData = s.ReadBool(kOrders, "POInputTaxData", true,
                                "Вводить сведения о доходах при оформлении приказа на прием");
    UseStaffValue = s.ReadChoice("ШТАТНОЕ РАСПИСАНИЕ", "UseStaff",
                                 "Не используется;Штатное расписание разрешено к использованию;Только из штатного "
                                 "расписания",
                                 1, "Использовать штатное расписание");
    // For the script settings the default 0 means that no script runs: the steps start one only
    // for an id above 0.
    poIdScriptChangeStatus0 =
        s.ReadTableValue(kOrders, "poIdScriptChangeStatus0", kScriptSpec, 0, "Скрипт на изменение статуса на <Черновик>");
    poIdScriptChangeStatus1 =
        s.ReadTableValue(kOrders, "poIdScriptChangeStatus1", kScriptSpec, 0, "Скрипт на изменение статуса на <Чистовик>");
    poIdScriptChangeStatus1_2 =
        s.ReadTableValue(kOrders, "poIdScriptChangeStatus1_2", kScriptSpec, 0, "Скрипт на закрытие документа");
    poIdScriptChangeStatus2_1 =
        s.ReadTableValue(kOrders, "poIdScriptChangeStatus2_1", kScriptSpec, 0, "Скрипт на открытие документа");
    poIdScriptDeleteDoc = s.ReadTableValue(kOrders, "poIdScriptDeleteDoc", kScriptSpec, 0, "Скрипт на удаление документа");
    poIdScriptDeleteRowDoc =
        s.ReadTableValue(kOrders, "poIdScriptDeleteRowDoc", kScriptSpec, 0, "Скрипт на удаление строки из документа");
    // This flag and the four after it decide whether a failed step leaves an "ERR!" entry;
    // StepSettings pairs each with its script id. They are on by default.
    poDocActionWrongDelete =
        s.ReadBool(kOrders, "poDocActionWrongDelete", true,
                   "Регистрировать в DocAction попытки удалить приказ, завершившиеся ошибкой");
    poDocActionWrongStatus0 =
        s.ReadBool(kOrders, "poDocActionWrongStatus0", true,
                   "Регистрировать в DocAction попытки изменить статус на <Черновик>, завершившиеся ошибкой");
    poDocActionWrongStatus1 =
        s.ReadBool(kOrders, "poDocActionWrongStatus1", true,
                   "Регистрировать в DocAction попытки изменить статус на <Чистовик>, завершившиеся ошибкой");
    poDocActionWrongStatus1_2 = s.ReadBool(kOrders, "poDocActionWrongStatus1_2", true,
                                           "Регистрировать в DocAction попытки закрыть документ, завершившиеся ошибкой");
    poDocActionWrongStatus2_1 = s.ReadBool(kOrders, "poDocActionWrongStatus2_1", true,
                                           "Регистрировать в DocAction попытки открыть документ, завершившиеся ошибкой");
    for (const auto& [key, value] :
         {std::pair{"poIdScriptChangeStatus0", poIdScriptChangeStatus0},
          std::pair{"poIdScriptChangeStatus1", poIdScriptChangeStatus1},
          std::pair{"poIdScriptChangeStatus1_2", poIdScriptChangeStatus1_2},
          std::pair{"poIdScriptChangeStatus2_1", poIdScriptChangeStatus2_1},
          std::pair{"poIdScriptDeleteDoc", poIdScriptDeleteDoc}})
        Salary.SettingsCache.SetString(key, std::to_string(value));
    // The cache holds text, so flags are stored as "1" and "0", under the same keys as the
    // settings.
    for (const auto& [key, value] : {std::pair{"poDocActionWrongDelete", poDocActionWrongDelete},
                                     std::pair{"poDocActionWrongStatus0", poDocActionWrongStatus0},
                                     std::pair{"poDocActionWrongStatus1", poDocActionWrongStatus1},
                                     std::pair{"poDocActionWrongStatus1_2", poDocActionWrongStatus1_2},
                                     std::pair{"poDocActionWrongStatus2_1", poDocActionWrongStatus2_1}})
        Salary.SettingsCache.SetString(key, value ? "1" : "0");
    const std::string database = shop.DatabaseName();
    // These ids must be known before the field list is read further down, because its filter
    // contains IdTypeSprKart.
    IdTypeSprOrders = definitionOf(database, "sl_PersonalOrderList");
    IdTypeSprOtherOrders = definitionOf(database, "sl_POtherOrderList");
    IdTypeSprKart = definitionOf(database, "sl_EmployeeKart");
    // The service is still under construction here. That is enough for the order, whose
    // constructor only calls Salary() and keeps the reference.
    own_ = std::make_unique<TSalaryPersonalOrder>(*this, "Реестр кадровых приказов");
    std::string fields;
    s.ReadTableSet(kOrders, "ChangedFieldList", fields,
                   "TableName=DefineSprFields;FieldId=Id;FieldCode=FieldName;FieldName=FieldNote;DefaultOrder="
                   "FieldName;FilterText=TableName='ANYTABLE' and IdTypeSpr=" +
                       std::to_string(IdTypeSprKart) + " and Status >= 0",
                   "", "Перечень полей картотеки, разрешенных к изменению через приказы");
    if (!Trim(fields).empty()) {
        // The setting holds field ids, which are turned into upper-case names. A malformed list is
        // reported and leaves ChangedFieldList unset, but the service is still created; other
        // exceptions stop the construction.
        try {
            ChangedFieldList =
                UpperCaseRus(GetNameFromCommaString(fields, database, "DefineSprFields", "Id", "FieldName", ","));
        } catch (const std::invalid_argument& e) {
            ReportError("TSalaryPersonalOrders", "Create",
                        std::string("Перечень полей картотеки, разрешенных к изменению через приказы: ") + e.what(),
                        false);
        }
    }
}

TSalaryPersonalOrders::~TSalaryPersonalOrders() {
    // Cleared first, so that the destructor of own_, which checks whether it is the current order,
    // finds nothing to put back.
    current_ = nullptr;
    own_.reset();
}

std::vector<std::string>& TSalaryPersonalOrders::typeList(bool IsOtherOrder) {
    const size_t k = IsOtherOrder ? 1 : 0;
    if (!typesRead_[k]) {
        // Marked as read before the attempt, so a failed or empty reading is not repeated and its
        // error is shown once, not at every lookup. The two kinds of orders are kept separately,
        // at 0 and 1.
        typesRead_[k] = true;
        const int definition = IsOtherOrder ? IdTypeSprOtherOrders : IdTypeSprOrders;
        try {
            const qx::db::Value v = SelectOneValue(
                salary_.Shop().DatabaseName(),
                "select ListValues from DefineSprFields where IdTypeSpr = :IdTypeSpr and FieldName = 'ORDERTYPE'",
                {{"IdTypeSpr", qx::db::Value(definition)}});
            if (!v.isNull() && !v.isUnassigned()) types_[k] = lines(v.asString());
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("the kinds of personnel orders were not read: ") + e.what());
        }
        if (types_[k].empty())
            ShowError(IsOtherOrder ? "Не определен список видов прочих кадровых приказов"
                                   : "Не определен список видов приказов");
    }
    return types_[k];
}

std::string TSalaryPersonalOrders::GetOrderTypeName(int OrderType, bool IsOtherOrder) {
    const std::vector<std::string>& list = typeList(IsOtherOrder);
    // Type numbers are zero-based positions in the list. The negative test must come first, since
    // the conversion to size_t would turn -1 into a huge number.
    if (OrderType < 0 || size_t(OrderType) >= list.size()) return {};
    return list[size_t(OrderType)];
}

// Returns the text before the first dot: "15.002" gives "15". Without a dot, or with the dot in
// first place, the whole text is the prefix.
std::string TNumPrefix(std::string_view TNum) {
    const size_t dot = TNum.find('.');
    return std::string(dot != std::string_view::npos && dot >= 1 ? TNum.substr(0, dot) : TNum);
}

// Adds one to the largest number in use under the prefix; gaps are not filled. For "15.001" with
// "15.002", "15.010" and "150.011" stored, the prefix is "15", the last one is skipped, the
// largest is 10 and the result is "15.011". With nothing stored the result is "15.001".
std::string NextNumberTNum(std::string_view TNum, const std::vector<std::string>& Existing) {
    const std::string prefix = TNumPrefix(TNum);
    long long largest = 0;
    for (const std::string& e : Existing) {
        const std::string t = Trim(e);
        // The length test makes sure that there is a dot position and at least one character after
        // it, so the index t[prefix.size()] stays in range.
        if (t.size() <= prefix.size() + 1 || t.compare(0, prefix.size(), prefix) != 0 || t[prefix.size()] != '.')
            continue;
        const std::string suffix = t.substr(prefix.size() + 1);
        // Fifteen digits always fit in a long long, so std::stoll cannot overflow. Longer or
        // non-numeric endings are left out of the count.
        if (!allDigits(suffix) || suffix.size() > 15) continue;
        largest = std::max(largest, std::stoll(suffix));
    }
    char buf[32];
    // Pads to at least three digits and does not cut longer numbers: after 999 comes 1000.
    std::snprintf(buf, sizeof buf, "%03lld", largest + 1);
    return prefix + "." + buf;
}

// The query only narrows the choice by prefix; NextNumberTNum does the exact check and the
// counting. TNum is passed on whole, as the prefix is worked out again there.
std::string TSalaryPersonalOrders::FindNextNumberTNum(std::string_view TNum) {
    const std::string prefix = TNumPrefix(TNum);
    const TSelectedRows rows =
        SelectRows(salary_.Shop().DatabaseName(), "select TNum from sl_EmployeeKart where TNum like :P escape '\\'",
                   {{"P", qx::db::Value(likeLiteral(prefix) + ".%")}});
    std::vector<std::string> numbers;
    for (const auto& r : rows.Rows) numbers.push_back(textOf(r[0]));
    return NextNumberTNum(TNum, numbers);
}

// Answers true for whatever it has no say in: other tables, rows already gone, rows not belonging
// to the order open in own_, and the case where no script is set. Only the row deletion script can
// bring about a refusal.
bool TSalaryPersonalOrders::CanDeleteRecord(const std::string& TableName, int Id) {
    const std::string table = UpperCaseRus(TableName);
    // The table name becomes part of the SQL text below, and this test limits it to the two known
    // names.
    if (table != "SL_PERSONALORDER" && table != "SL_POTHERORDER") return true;
    const TSelectedRows row = SelectRows(salary_.Shop().DatabaseName(), "select Id from " + table + " where Id = :Id",
                                         {{"Id", qx::db::Value(Id)}});
    if (row.Empty()) return true;
    // The row of the order whose card was opened from a register.
    TSalaryPersonalOrder& order = *own_;
    // Both kinds of orders have rows, and their ids may coincide, so the table has to match too.
    if (!order.Prepared() || UpperCaseRus(order.RowsTableName()) != table) return true;
    TcsQuery& rows = order.Q_Rows();
    // Besides checking that the row belongs to the open order, this moves the rows query to it, so
    // the script finds the row to be deleted as the current one.
    if (!rows.IsActive() || !rows.locate("ID", qx::db::Value(Id))) return true;
    if (poIdScriptDeleteRowDoc <= 0) return true;
    std::string error;
    const bool ran = salary_.Shop().scripter().RunScriptByIdEx(poIdScriptDeleteRowDoc, false, error);
    const std::string text = scriptError(error);
    if (!ran && !text.empty()) {
        ShowError(text);
        return false;
    }
    if (!order.ErrorMessage.empty()) {
        ShowError(order.ErrorMessage);
        return false;
    }
    return true;
}

Variant TSalaryPersonalOrders::ScriptObject() {
    // The class name must be the one under which RegisterPersonalOrderScriptClass describes the
    // members, for that is how script calls find them.
    return qx::script::trackedObject(this, "TSalaryPersonalOrder", life_, "TComponent");
}
