/*
 * Runs staff schedule orders through their life: choosing the script of a status step, deleting a
 * draft with the units it made, and splitting an order into one per row. The service reads its
 * settings once at construction and owns one order for the registers. Other order objects refer
 * back to the service and make themselves its current order while a step runs, so that scripts
 * called by the step work on the right document. When the step ends, or the object is destroyed
 * while still current, the earlier current order comes back. The service must therefore outlive
 * every order made on it.
 */
#include "salary/payroll/SalaryStaffs.h"
#include "salary/payroll/SalaryFieldLog.h"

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
#include "core/data/qxSqlConnection.h"
#include "core/script/ScriptObjects.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Section of the common settings that holds all the service's options; it also opens the text of
// the error reported for a broken field list.
constexpr const char* kStaff = "ШТАТНОЕ РАСПИСАНИЕ";
// Shared by the five script settings: the chosen value is the script's Id, and scripts with an
// empty Name are not offered.
constexpr const char* kScriptSpec =
    "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;DefaultOrder=Name;FilterText=Name <> '' ";

// clang-format off
constexpr const char* kDivisionNotChanged = "Параметр <IDDIVISION> является базовым и запрещен к простому изменению !!! (ШТАТНОЕ РАСПИСАНИЕ.ChangedFieldList)";
// clang-format on

using qx::db::intOf;
using qx::db::Value;

// The aggregate makes the query return one row even when the table has no definition, and takes
// the lowest Id when it has several. Both sides are compared in upper case.
int staffDefinition(const std::string& Database, std::string_view Table) {
    return intOf(SelectOneValue(Database, "select min(Id) from DefineSprInAnyTable where Upper(TableName) = :T",
                                {{"T", Value(UpperCaseRus(Table))}}));
}

} // namespace

// ---------------------------------------------------------------------------
// The staff order

TSalaryStaff::TSalaryStaff(TSalaryStaffs& Staffs, std::string Note) : TSalaryDocument(Staffs.Salary()), staffs_(Staffs) {
    // note_ is a member of the base class, so it is set here and not in the initializer list.
    note_ = std::move(Note);
}

// An order destroyed while it is current would leave the service with a dangling pointer, so the
// previous one is put back. If another order is current, nothing is touched.
TSalaryStaff::~TSalaryStaff() {
    if (staffs_.CurrentStaffRef() == this) staffs_.SetCurrentStaff(previous_);
}

int TSalaryStaff::IdTypeSpr() const { return staffs_.IdTypeSprStaffOrders; }

std::string TSalaryStaff::GetOrderTypeName(int OrderType) { return staffs_.GetOrderTypeName(OrderType); }

// Remembers the order that was current, so steps on different orders can nest: if a script running
// for A starts a step on B, the current order goes A, B and back to A. StepEnds must follow each
// call.
void TSalaryStaff::StepBegins() {
    previous_ = staffs_.CurrentStaffRef();
    staffs_.SetCurrentStaff(this);
}

void TSalaryStaff::StepEnds() { staffs_.SetCurrentStaff(previous_); }

// A new order object on the same service with the same note, not yet set to any document here.
std::unique_ptr<TSalaryDocument> TSalaryStaff::Sibling() { return std::make_unique<TSalaryStaff>(staffs_, note_); }

// Picks the script and the failure-logging flag for a status change. The deletion test has to stay
// first: DeleteDoc asks for the step from 0 to -1, which the From == 0 branch would otherwise take
// for posting a draft.
void TSalaryStaff::StepSettings(int From, int To, int& IdScript, bool& LogFailure) const {
    const TSalaryStaffs& s = staffs_;
    if (To < 0) IdScript = s.soIdScriptDeleteDoc, LogFailure = s.soDocActionWrongDelete;
    else if (From == 0) IdScript = s.soIdScriptChangeStatus1, LogFailure = s.soDocActionWrongStatus1;
    else if (From == 1 && To == 0) IdScript = s.soIdScriptChangeStatus0, LogFailure = s.soDocActionWrongStatus0;
    else if (From == 1) IdScript = s.soIdScriptChangeStatus1_2, LogFailure = s.soDocActionWrongStatus1_2;
    else IdScript = s.soIdScriptChangeStatus2_1, LogFailure = s.soDocActionWrongStatus2_1;
}

// Returns false with a reason in ErrorText both when a reference forbids the deletion and when the
// database raises an error, so callers need no handler of their own.
bool TSalaryStaff::DeleteStaffUnit(int IdStaff, std::string& ErrorText) {
    try {
        TShop& shop = salary_.Shop();
        if (!shop.Relation().CanDelete("sl_StaffList", IdStaff, ErrorText, 0)) return false;
        ExecStatement(shop.DatabaseName(), "delete from sl_StaffList where Id = :IdStaff", {{"IdStaff", Value(IdStaff)}});
        // Logged after the statement has run, so a refused or failed deletion leaves no record of
        // this kind.
        logRecord("sl_StaffList", IdStaff, 3, "");
        return true;
    } catch (const std::exception& e) {
        ErrorText = std::string("TSalaryStaff.DeleteStaffByDoc: ") + e.what();
        return false;
    }
}

// The work runs inside RunStep. The flag deleted is set by the last line of the body, and the
// object lets go of the document only when the step succeeded and the body ran to its end.
bool TSalaryStaff::DeleteDoc() {
    bool deleted = false;
    const bool ok = RunStep(Step(0, -1), [&] {
        const std::string database = salary_.Shop().DatabaseName();
        const Value id(idDocument_);
        // Only the units the order made itself: the targets of its changes
        // and closings are the schedule's, whatever their counts.
        std::vector<int> made;
        // The ids are collected before the order rows go, because those rows are the link from the
        // order to its units.
        for (const auto& r : SelectRows(database,
                                        "select IdStaff from sl_StaffOrder where IdDoc = :Id and IdStaff > 0 and "
                                        "IsNewStaff = 1 order by Id",
                                        {{"Id", id}})
                                 .Rows)
            made.push_back(intOf(r[0]));
        // Rows go before their header, and both before the units, so that the order's own rows no
        // longer point at a unit when DeleteStaffUnit looks for references.
        ExecStatement(database, "delete from sl_StaffOrder where IdDoc = :IdDocument", {{"IdDocument", id}});
        ExecStatement(database, "delete from sl_StaffOrderList where Id = :IdDocument", {{"IdDocument", id}});
        for (int unit : made) {
            // A refusal does not stop the deletion: a unit that is still referred to stays in the
            // schedule and the remaining units are tried.
            std::string refused;
            DeleteStaffUnit(unit, refused);
        }
        deleted = true;
    });
    if (ok && deleted) Clear();
    return ok;
}

// An order numbered 15 with three rows keeps its first row, while the second and third move to new
// orders 15/2 and 15/3, and made ends as 2. An order with one row stays as it is.
bool TSalaryStaff::SplitDocument() {
    ErrorMessage.clear();
    note_ = "Построчное разделение документа";
    const int id = idDocument_;
    // The last argument of finishBatch tells whether a transaction opened by this method is still
    // pending; none is at this point.
    if (!Prepared()) return finishBatch(false, id, false);
    TShop& shop = salary_.Shop();
    TqxSqlConnection& conn = shop.Connection();
    const std::string database = shop.DatabaseName();
    bool open = false;
    int made = 0;
    try {
        // Inside a transaction started by a caller the method joins it and leaves the commit to
        // that caller; open records which case applies.
        if (!conn.IsGlobalTransaction) {
            conn.StartGlobalTransaction();
            open = true;
        }
        const std::unique_ptr<TSalaryProgress> progress = startBatchProgress();
        TcsQuery target;
        target.SetDatabaseName(database);
        target.AutoApplyUpdatesOnPost = true;
        target.SetSqlText("select * from sl_StaffOrderList where Id = :Id");
        // This dataset serves for appending new headers, so it is opened on Id 0, the value Clear
        // uses for no document.
        target.ParamByName("Id")->set(Value(0));
        target.open();
        SetIdDocument(id);
        TcsQuery& header = Q_Header();
        TcsQuery& rows = Q_Rows();
        rows.FetchAll();
        const int total = rows.recordCount();
        const std::string number = Trim(header["NDOC"].asString());
        int n = 0;
        for (rows.first(); !rows.eof(); rows.next()) {
            ++n;
            batchStep(progress.get(), n, total);
            // The first row stays with the original header. It is still logged, with action 1,
            // while each moved row is logged with action 2.
            if (n == 1) {
                LogAction(1, Note(), id);
                continue;
            }
            const int newId = shop.idGenerator().NextId("sl_StaffOrderList");
            target.append();
            // The copy also brings over the source's key, owners and number, so these are
            // overwritten after it and not before.
            CopyRecordFields(header, target);
            NullNumericFieldsToZero(target);
            target["ID"].setAsInteger(newId);
            if (qx::db::Field* f = target.findField("IDOWNER")) f->setAsInteger(0);
            if (qx::db::Field* f = target.findField("IDINOWNER")) f->setAsInteger(0);
            target["NDOC"].setAsString(number + "/" + std::to_string(n));
            // Posting sends the new header at once because of AutoApplyUpdatesOnPost, so it is
            // written before the row changes that refer to it are applied after the loop.
            target.Post();
            rows.edit();
            rows["IDDOC"].setAsInteger(newId);
            rows.Post();
            LogAction(2, Note(), id);
            ++made;
        }
        rows.ApplyUpdates();
        rows.CommitUpdates();
        target.close();
        Clear();
        // Once committed, open is cleared, so an error raised later, such as by the message below,
        // does not make finishBatch treat the transaction as pending.
        if (open) conn.CommitGlobalTransaction();
        open = false;
        if (DoShowWarning && made > 0) ShowInfo(Note() + ". Сформировано документов: " + std::to_string(made));
        return finishBatch(true, id, false);
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
    }
    return finishBatch(false, id, open);
}

// ---------------------------------------------------------------------------
// The service

TSalaryStaffs::TSalaryStaffs(TShopSalary& Salary) : salary_(Salary) {
    TShop& shop = Salary.Shop();
    TcsCommonSetting& s = *shop.csCommonSetting;
    const std::string database = shop.DatabaseName();
    // The stored value is the position in the list of choices, counted from 0, with 0 as the
    // default.
    UseStaffOrders = s.ReadChoice(kStaff, "UseStaffOrders",
                                  "Не используется;Приказы разрешены к использованию;Только через приказы", 0,
                                  "Ведение штатного расписания через приказы");
    soIdScriptChangeStatus0 =
        s.ReadTableValue(kStaff, "soIdScriptChangeStatus0", kScriptSpec, 0, "Скрипт на изменение статуса на <Черновик>");
    soIdScriptChangeStatus1 =
        s.ReadTableValue(kStaff, "soIdScriptChangeStatus1", kScriptSpec, 0, "Скрипт на изменение статуса на <Чистовик>");
    soIdScriptChangeStatus1_2 =
        s.ReadTableValue(kStaff, "soIdScriptChangeStatus1_2", kScriptSpec, 0, "Скрипт на закрытие документа");
    soIdScriptChangeStatus2_1 =
        s.ReadTableValue(kStaff, "soIdScriptChangeStatus2_1", kScriptSpec, 0, "Скрипт на открытие документа");
    soIdScriptDeleteDoc = s.ReadTableValue(kStaff, "soIdScriptDeleteDoc", kScriptSpec, 0, "Скрипт на удаление документа");
    soDocActionWrongDelete = s.ReadBool(kStaff, "soDocActionWrongDelete", true,
                                        "Регистрировать в DocAction попытки удалить приказ, завершившиеся ошибкой");
    soDocActionWrongStatus0 =
        s.ReadBool(kStaff, "soDocActionWrongStatus0", true,
                   "Регистрировать в DocAction попытки изменить статус на <Черновик>, завершившиеся ошибкой");
    soDocActionWrongStatus1 =
        s.ReadBool(kStaff, "soDocActionWrongStatus1", true,
                   "Регистрировать в DocAction попытки изменить статус на <Чистовик>, завершившиеся ошибкой");
    soDocActionWrongStatus1_2 = s.ReadBool(kStaff, "soDocActionWrongStatus1_2", true,
                                           "Регистрировать в DocAction попытки закрыть документ, завершившиеся ошибкой");
    soDocActionWrongStatus2_1 = s.ReadBool(kStaff, "soDocActionWrongStatus2_1", true,
                                           "Регистрировать в DocAction попытки открыть документ, завершившиеся ошибкой");
    // Both definition ids are read before own_ is made, since the order's IdTypeSpr takes its
    // value from here. The second one also limits the field lists below to fields of the staff
    // units.
    IdTypeSprStaffOrders = staffDefinition(database, "sl_StaffOrderList");
    IdTypeSprStaff = staffDefinition(database, "sl_StaffList");
    own_ = std::make_unique<TSalaryStaff>(*this, "Реестр приказов по штатному расписанию");

    const std::string fieldSpec =
        "TableName=DefineSprFields;FieldId=Id;FieldCode=FieldName;FieldName=FieldNote;DefaultOrder=FieldName;"
        "FilterText=TableName='ANYTABLE' and IdTypeSpr=" +
        std::to_string(IdTypeSprStaff) + " and Status >= 0";
    std::string mainIds, changedIds, kartIds;
    s.ReadTableSet(kStaff, "MainFieldList", mainIds, fieldSpec, "", "Перечень полей, определяющих штатную единицу");
    s.ReadTableSet(kStaff, "ChangedFieldList", changedIds, fieldSpec, "",
                   "Перечень полей, разрешенных к изменению через приказы");
    // The list of changeable fields is passed as the default here, so unless set otherwise the
    // cards follow the same fields.
    s.ReadTableSet(kStaff, "ChangedInKartFieldList", kartIds, fieldSpec, changedIds,
                   "Перечень полей картотеки, измененяемые через приказы по штатному расписанию");
    // Turns stored field ids into upper-case names. A list that cannot be resolved is reported and
    // treated as empty, so one bad setting does not stop the service from being created; other
    // exceptions pass through.
    auto names = [&](const std::string& Ids, const char* Key) -> std::string {
        if (Trim(Ids).empty()) return {};
        try {
            return UpperCaseRus(GetNameFromCommaString(Ids, database, "DefineSprFields", "Id", "FieldName", ","));
        } catch (const std::invalid_argument& e) {
            ReportError("TSalaryStaffs", "Create", std::string(kStaff) + "." + Key + ": " + e.what(), false);
            return {};
        }
    };
    MainFieldList = names(mainIds, "MainFieldList");
    // The division is what a unit is: the administrator is warned that
    // changing it by an order is no simple change, and the list is kept as
    // it was set.
    std::string changed;
    for (const std::string& f : SalaryFieldNames(names(changedIds, "ChangedFieldList"))) {
        if (f == "IDDIVISION") ShowError(kDivisionNotChanged);
        changed += (changed.empty() ? "" : ",") + f;
    }
    ChangedFieldList = changed;
    const std::vector<std::string> allowed = SalaryFieldNames(ChangedFieldList);
    for (const std::string& f : SalaryFieldNames(names(kartIds, "ChangedInKartFieldList"))) {
        // Cards may follow only fields that orders may change; others are named in a message and
        // dropped. With changeable fields A,B and card fields B,C the result is "B,".
        if (std::find(allowed.begin(), allowed.end(), f) == allowed.end()) {
            ShowError("Параметр <" + f + "> не входит в перечень полей, \rразрешенных к изменению через приказы по "
                      "штатному расписанию !!!\r (ШТАТНОЕ РАСПИСАНИЕ.ChangedInKartFieldList)");
            continue;
        }
        ChangedInKartFieldList += f + ",";
    }
    // Copied to the cache last, when both values are final.
    Salary.SettingsCache.SetString("UseStaffOrders", std::to_string(UseStaffOrders));
    Salary.SettingsCache.SetString("ChangedInKartFieldList", ChangedInKartFieldList);
}

TSalaryStaffs::~TSalaryStaffs() {
    // The order's destructor calls back into the service, so own_ is destroyed here while all
    // members still exist, after current_ has been cleared.
    current_ = nullptr;
    own_.reset();
}

std::string TSalaryStaffs::GetOrderTypeName(int OrderType) {
    // The flag is set before the read, so a failure or an empty list is reported once and the
    // query is not repeated on later calls.
    if (!typesRead_) {
        typesRead_ = true;
        try {
            const Value v = SelectOneValue(
                salary_.Shop().DatabaseName(),
                "select ListValues from DefineSprFields where IdTypeSpr = :IdTypeSpr and FieldName = 'ORDERTYPE'",
                {{"IdTypeSpr", Value(IdTypeSprStaffOrders)}});
            if (!v.isNull() && !v.isUnassigned()) types_ = SplitTextLines(v.asString());
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("the kinds of staff orders were not read: ") + e.what());
        }
        if (types_.empty()) ShowError("Не определен список видов приказов");
    }
    // The kind is the line's position from 0: with two lines, 0 and 1 give a name and 2 gives an
    // empty text. The negative test comes first because the cast would turn -1 into a huge index.
    if (OrderType < 0 || size_t(OrderType) >= types_.size()) return {};
    return types_[size_t(OrderType)];
}

// The script sees the class TSalaryStaff, but the object handed over is the service; staffOf
// relies on this when it casts back.
Variant TSalaryStaffs::ScriptObject() { return qx::script::trackedObject(this, "TSalaryStaff", life_, "TComponent"); }
