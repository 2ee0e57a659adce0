// What a staff order does to the staff schedule: units made or their
// positions raised, positions closed or given back, unit fields changed
// with the cards that sit on the unit, and each taken back. They write
// inside the caller's transaction and commit nothing: the status change
// around them takes every row back when one of them says false.

#include "salary/payroll/SalaryFieldLog.h"
#include "salary/payroll/SalaryStaffs.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using qx::db::intOf;
using qx::db::Value;

// subtract throws this text, and the order methods that call it catch it and pass it on through
// ErrorMessage.
constexpr const char* kNegative = "Количество штатных единиц не может быть отрицательным";

// Null and blank text both come out as an empty string, so callers need only one test.
std::string staffText(const Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

// The column names of a table (upper case), read from an empty selection.
std::vector<std::string> staffColumns(const std::string& Database, const std::string& Table) {
    // The selection is wanted only for its field descriptions, so the table can be empty. Names
    // are upper-cased here, and whatever is looked up in the list has to be upper case too.
    TcsQuery q;
    q.SetDatabaseName(Database);
    q.SetSqlText("select * from " + Table + " where Id = -1");
    q.open();
    std::vector<std::string> out;
    for (int i = 0; i < q.fieldCount(); ++i) out.push_back(UpperCaseRus(q.field(i).name()));
    return out;
}

// The comparison is exact, with no case folding, so Name must be in the upper case that
// staffColumns produces.
bool hasColumn(const std::vector<std::string>& Names, const std::string& Name) {
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// "division post" of a row's unit.
std::string staffUnitName(const std::string& Database, const Value& IdDivision, const Value& IdPost) {
    // A division or post without a name contributes an empty string, while the space between the
    // two parts stays.
    const std::string division =
        staffText(SelectOneValue(Database, "select Name from sl_DivisionList where Id = :Id", {{"Id", IdDivision}}));
    const std::string post =
        staffText(SelectOneValue(Database, "select Name from sl_PostList where Id = :Id", {{"Id", IdPost}}));
    return division + " " + post;
}

// A column the query does not have counts as empty, just like a null or a value of blanks, so
// callers can ask about optional columns without checking first.
bool staffFieldEmpty(const TcsQuery& Q, const char* Name) {
    const qx::db::Field* f = Q.findField(Name);
    return !f || Trim(f->value().isNull() ? std::string() : f->asString()).empty();
}

} // namespace

// Takes Count positions off both the total and the vacancies of a unit. A negative Count adds them
// back, which is how UpdateStaffCountByDoc reverses itself. Failure is reported by exception, so a
// caller needs a try block around it.
void TSalaryStaff::subtract(int IdStaff, int Count) {
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows unit = SelectRows(database, "select StaffCount, VacancyCount from sl_StaffList where Id = :Id",
                                          {{"Id", Value(IdStaff)}});
    // Both counters must stay at zero or above. With 5 positions, 2 of them vacant, taking 3
    // leaves 2 in total but -1 vacant, so it throws before anything is written. An Id with no unit
    // passes the check, and the update then touches no row.
    if (!unit.Empty() &&
        (intOf(unit.Rows[0][0]) - Count < 0 || intOf(unit.Rows[0][1]) - Count < 0))
        throw std::runtime_error(kNegative);
    ExecStatement(database,
                  "update sl_StaffList set StaffCount = coalesce(StaffCount, 0) - :StaffCount, VacancyCount = "
                  "coalesce(VacancyCount, 0) - :StaffCount where Id = :IdStaff",
                  {{"StaffCount", Value(Count)}, {"IdStaff", Value(IdStaff)}});
}

// For each order row, finds the unit whose key fields equal the row's and raises its counters, or
// makes a new unit when none matches. The unit's Id goes back into the row, so that
// DeleteStaffByDoc knows what to undo.
bool TSalaryStaff::CreateStaffByDoc() {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    const std::vector<std::string> keys = SalaryFieldNames(staffs_.MainFieldList);
    // Without keys the where clause below would have no conditions, so the method stops here.
    if (keys.empty()) {
        ErrorMessage = "Не настроен перечень полей, определяющих штатную единицу";
        return false;
    }
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::vector<std::string> unitColumns = staffColumns(database, "sl_StaffList");
        // The key names come from a setting and are pasted into SQL text, which makes this column
        // list the gate for them. ID is refused as a key because a row's own ID is not that of a
        // unit.
        const std::vector<std::string> rowColumns = staffColumns(database, "sl_StaffOrder");
        // The names stand in the statement: only columns of both tables.
        for (const std::string& k : keys)
            if (!hasColumn(unitColumns, k) || !hasColumn(rowColumns, k) || k == "ID") {
                ErrorMessage = "Поле <" + k + "> перечня полей, определяющих штатную единицу, не найдено в "
                               "штатном расписании или в приказе";
                return false;
            }
        // Keys IDDIVISION and IDPOST, for instance, give "where IDDIVISION = :IDDIVISION and
        // IDPOST = :IDPOST". Each parameter bears the name of its column, so the loop over the
        // rows can fill it by key name.
        std::vector<std::string> sql = {"select * ", "from sl_StaffList ", "where "};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) sql.push_back("  and ");
            sql.push_back(keys[i] + " = :" + keys[i]);
        }
        TcsQuery unit;
        unit.SetDatabaseName(database);
        // Each Post has to reach the table at once, because the next row searches it again. Two
        // rows with the same keys, for 2 and 3 positions, then share one unit: the first makes it
        // with 2, the second finds it and raises it to 5.
        unit.AutoApplyUpdatesOnPost = true;
        unit.SetSQL(sql);
        const std::string info = GetDocumentInfo();
        TcsQuery& rows = Q_Rows();
        rows.close();
        rows.open();
        rows.FetchAll();
        std::vector<int> relinked;
        for (rows.first(); !rows.eof(); rows.next()) {
            unit.close();
            for (const std::string& k : keys) {
                const qx::db::Field& f = rows[k];
                qx::db::Param* p = unit.ParamByName(k);
                // A null number is searched for as 0, in line with NullNumericFieldsToZero below,
                // which stores zeros in the unit. A null parameter would match nothing in an SQL
                // equality.
                if (qx::db::isNumericType(f.type())) p->set(Value(f.value().isNull() ? 0.0 : f.asFloat()));
                else if (qx::db::isDateType(f.type()))
                    p->set(f.value().isNull() ? Value::null() : Value(f.asDateTime()));
                else if (qx::db::isTextType(f.type())) p->set(Value(f.value().isNull() ? std::string() : f.asString()));
                else p->set(f.value());
            }
            unit.open();
            const int linked = intOf(rows["IDSTAFF"].value());
            // A row may already be linked to a unit. If that unit is among the matches, locate
            // leaves the cursor on it. Otherwise the row moves to the first match, and the old
            // unit is remembered for deletion after the loop.
            if (linked > 0 && !unit.isEmpty() && !unit.locate("ID", Value(linked))) {
                relinked.push_back(linked);
                unit.first();
            }
            const bool found = !unit.isEmpty();
            // The counters have to be read before CopyRecordFields, which can overwrite them with
            // the row's own values.
            const int unitCount = found ? intOf(unit["STAFFCOUNT"].value()) : 0;
            const int vacancyCount = found ? intOf(unit["VACANCYCOUNT"].value()) : 0;
            int id = 0;
            if (!found) {
                id = shop.idGenerator().NextId("sl_StaffList");
                unit.append();
            } else {
                id = unit["ID"].asInteger();
                unit.edit();
            }
            // A matched unit keeps its code and name where the row brings none.
            const Value code = found ? unit["CODE"].value() : Value::null();
            const Value name = found ? unit["NAME"].value() : Value::null();
            // The row also has fields such as ID and STAFFCOUNT that mean something else in the
            // unit. Those the unit must own are therefore set again after this copy, and moving
            // the copy further down would undo them.
            CopyRecordFields(rows, unit);
            NullNumericFieldsToZero(unit);
            if (found) {
                if (staffFieldEmpty(rows, "CODE")) unit["CODE"].setValue(code);
                if (staffFieldEmpty(rows, "NAME")) unit["NAME"].setValue(name);
            } else {
                if (staffFieldEmpty(rows, "CODE")) {
                    // The generated number is padded to six digits, so 42 becomes "000042".
                    char code[32];
                    std::snprintf(code, sizeof code, "%06d", shop.idGenerator().NextId("slCode_Staff"));
                    unit["CODE"].setAsString(code);
                }
                if (staffFieldEmpty(rows, "NAME"))
                    unit["NAME"].setAsString(staffUnitName(database, rows["IDDIVISION"].value(), rows["IDPOST"].value()));
            }
            unit["ID"].setAsInteger(id);
            unit["STATUS"].setAsInteger(0);
            // The row's positions are added to both counters. A unit with 4 positions, 1 of them
            // vacant, and a row for 3 end at 7 and 4.
            const int positions = intOf(rows["STAFFCOUNT"].value());
            unit["STAFFCOUNT"].setAsInteger(positions + unitCount);
            unit["VACANCYCOUNT"].setAsInteger(positions + vacancyCount);
            unit.Post();
            logRecord("sl_StaffList", id, 18, info);
            // The row remembers whether its unit is the order's own, for the take-back.
            const bool made = !found || (linked == id && intOf(rows["ISNEWSTAFF"].value()) == 1);
            // The row is written only if its link or flag differs. A row already linked to unit 12
            // with the flag at 1 that finds unit 12 again keeps the flag, so the unit still counts
            // as made by this order.
            if (linked != id || intOf(rows["ISNEWSTAFF"].value()) != (made ? 1 : 0)) {
                rows.edit();
                rows["IDSTAFF"].setAsInteger(id);
                rows["ISNEWSTAFF"].setAsInteger(made ? 1 : 0);
                rows.Post();
            }
        }
        unit.close();
        // The new links must be stored before the old units are deleted, so that these rows no
        // longer refer to them.
        rows.ApplyUpdates();
        rows.CommitUpdates();
        // Deletion is only attempted here: if DeleteStaffUnit refuses, the old unit stays, the
        // reason is dropped and the method still succeeds.
        for (int old : relinked) {
            std::string refused;
            DeleteStaffUnit(old, refused);
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
        return false;
    }
}

// Works in two passes. The first gives back positions on units that existed before and unlinks the
// ones the order made; the second deletes those, once the unlinked rows are stored.
bool TSalaryStaff::DeleteStaffByDoc() {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    try {
        const std::string info = GetDocumentInfo();
        TcsQuery& rows = Q_Rows();
        rows.close();
        rows.open();
        rows.FetchAll();
        // The units the order made: unlinked, then deleted when nothing else
        // refers to them. Every other row only gives its positions back.
        std::vector<std::pair<int, int>> made;
        for (rows.first(); !rows.eof(); rows.next()) {
            const int unit = intOf(rows["IDSTAFF"].value());
            const int count = intOf(rows["STAFFCOUNT"].value());
            if (unit > 0 && intOf(rows["ISNEWSTAFF"].value()) == 1) {
                // Unit and count are kept aside because the link is cleared just below, and the
                // second pass needs both.
                made.emplace_back(unit, count);
                rows.edit();
                rows["IDSTAFF"].setAsInteger(0);
                rows["ISNEWSTAFF"].setAsInteger(0);
                rows.Post();
                continue;
            }
            // If the unit can no longer give up that many positions, this throws and the whole
            // take-back returns false.
            subtract(unit, count);
            logRecord("sl_StaffList", unit, 17, info);
        }
        // The cleared links have to be in the table before DeleteStaffUnit looks for references,
        // or the order's own rows could hold the unit back.
        if (!made.empty()) {
            rows.ApplyUpdates();
            rows.CommitUpdates();
        }
        for (const auto& [unit, count] : made) {
            std::string refused;
            // A unit that cannot be deleted loses only this order's share. One made with 3
            // positions and since raised to 5 stays with 2.
            if (DeleteStaffUnit(unit, refused)) continue;
            subtract(unit, count);
            logRecord("sl_StaffList", unit, 17, info);
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = std::string("TSalaryStaff.DeleteStaffByDoc: ") + e.what();
        return false;
    }
}

// Koef carries the direction: for a row of 3 positions, 1 takes 3 off the unit and -1 puts 3 back.
// An empty Note is replaced in the log by the document info.
bool TSalaryStaff::UpdateStaffCountByDoc(int Koef, std::string_view Note) {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    try {
        const std::string note = Note.empty() ? GetDocumentInfo() : std::string(Note);
        // The rows are only read here, so a plain selection by document is enough and Q_Rows is
        // left alone.
        const TSelectedRows rows =
            SelectRows(salary_.Shop().DatabaseName(),
                       "select IdStaff, StaffCount from sl_StaffOrder where IdDoc = :IdDoc order by Id",
                       {{"IdDoc", Value(idDocument_)}});
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int unit = intOf(rows.Rows[i][0]);
            subtract(unit, intOf(rows.Rows[i][1]) * Koef);
            logRecord("sl_StaffList", unit, 0, note + ". Кол-во единиц изменено на " + std::to_string(Koef));
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = std::string("TSalaryStaff.CloseStaffByDoc: ") + e.what();
        return false;
    }
}

// One routine serves both directions. Applying saves the unit's current values in the row's OLD
// columns and writes the new ones; undoing writes the OLD columns back. The employee cards on the
// unit follow in the same pass.
bool TSalaryStaff::updateStaff(bool Apply) {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::vector<std::string> fields = SalaryFieldNames(staffs_.ChangedFieldList);
        const std::vector<std::string> kartFields = SalaryFieldNames(staffs_.ChangedInKartFieldList);
        const std::vector<std::string> unitColumns = staffColumns(database, "sl_StaffList");
        const std::vector<std::string> rowColumns = staffColumns(database, "sl_StaffOrder");
        const std::vector<std::string> kartColumns = staffColumns(database, "sl_EmployeeKart");
        // Each changeable field needs a column in the unit and two in the order row: RATE, say,
        // also requires RATEOLD. All names are checked before the first write.
        for (const std::string& f : fields)
            if (!hasColumn(unitColumns, f) || !hasColumn(rowColumns, f) || !hasColumn(rowColumns, f + "OLD") || f == "ID") {
                ErrorMessage = "Поле <" + f + "> перечня полей, разрешенных к изменению через приказы, не найдено в "
                               "штатном расписании или в приказе";
                return false;
            }
        for (const std::string& f : kartFields)
            if (!hasColumn(kartColumns, f)) {
                ErrorMessage = "Поле <" + f + "> не найдено в картотеке сотрудников";
                return false;
            }
        // The same pair of log codes that CreateStaffByDoc and DeleteStaffByDoc use for doing and
        // undoing.
        const int action = Apply ? 18 : 17;
        const std::string info = GetDocumentInfo();
        TSalaryFieldCaptions unitCaptions(database, "sl_StaffList"), kartCaptions(database, "sl_EmployeeKart");
        TcsQuery unit, karts;
        unit.SetDatabaseName(database);
        unit.AutoApplyUpdatesOnPost = true;
        unit.SetSQL({"select * ", "from sl_StaffList ", "where Id = :IdStaff"});
        karts.SetDatabaseName(database);
        karts.SetSqlText("select * from sl_EmployeeKart where IdStaff = :IdStaff");
        TcsQuery& rows = Q_Rows();
        rows.close();
        rows.open();
        rows.FetchAll();
        bool rowsChanged = false;
        for (rows.first(); !rows.eof(); rows.next()) {
            const int idStaff = intOf(rows["IDSTAFF"].value());
            unit.close();
            unit.ParamByName("IdStaff")->set(Value(idStaff));
            unit.open();
            // A missing unit stops the whole order, even if earlier rows have already been
            // written; the caller's rollback removes those.
            if (unit.isEmpty()) {
                ErrorMessage = "В штатном расписании не найдена запись (ID=" + std::to_string(idStaff) + ")";
                return false;
            }
            // The old values must be taken before the unit is edited below. If a field goes from
            // 100 to 150, its OLD column gets 100 here, and that is what the undo later restores.
            if (Apply) {
                rows.edit();
                for (const std::string& f : fields) rows[f + "OLD"].setValue(unit[f].value());
                rows.Post();
                rowsChanged = true;
            }
            unit.edit();
            std::string log;
            for (const std::string& f : fields) SalaryAssignLogged(rows[Apply ? f : f + "OLD"], unit[f], log, unitCaptions);
            // Comes after the field loop, so a name built from division and post replaces whatever
            // the loop copied into NAME.
            if (staffFieldEmpty(rows, "NAME"))
                unit["NAME"].setAsString(staffUnitName(database, rows["IDDIVISION"].value(), rows["IDPOST"].value()));
            unit.Post();
            logRecord("sl_StaffList", idStaff, action, SalaryLogNote(info + ". ", log));
            // The query is reopened for each unit, so the edits to the cards of one unit have to
            // be applied before the next row closes it.
            karts.close();
            karts.ParamByName("IdStaff")->set(Value(idStaff));
            karts.open();
            karts.FetchAll();
            bool kartsChanged = false;
            for (karts.first(); !karts.eof(); karts.next()) {
                karts.edit();
                std::string kartLog;
                // Cards take their values from the order row and not from the unit, with the same
                // choice between new and OLD columns.
                for (const std::string& f : kartFields)
                    SalaryAssignLogged(rows[Apply ? f : f + "OLD"], karts[f], kartLog, kartCaptions);
                karts.Post();
                kartsChanged = true;
                logRecord("sl_EmployeeKart", karts["ID"].asInteger(), action, SalaryLogNote(info + ". ", kartLog));
            }
            if (kartsChanged) {
                karts.ApplyUpdates();
                karts.CommitUpdates();
            }
        }
        // Only applying edits the rows. An undo leaves the OLD columns as they were.
        if (rowsChanged) {
            rows.ApplyUpdates();
            rows.CommitUpdates();
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
        return false;
    }
}

bool TSalaryStaff::UpdateStaffByDoc() { return updateStaff(true); }

// Relies on the OLD columns that UpdateStaffByDoc filled, so it makes sense only after that has
// run for the same order.
bool TSalaryStaff::UnUpdateStaffByDoc() { return updateStaff(false); }
