/*
 * Adds rows to DefineSprFields and clears the values kept in the addition tables those rows name.
 * The insert runs on the main connection and does nothing when the row is already there. The
 * delete runs on the connection it is given, so that it joins the transaction open there. The
 * insert turns an exception into a false result, while the delete lets it reach the caller, who
 * owns the transaction.
 */
#include "userfields/FieldDefinitions.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"

#include <stdexcept>

namespace {

// A NULL name becomes an empty string, which the delete loop then skips.
std::string additionTableText(const qx::db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

} // namespace

// The lookup, the new id and the insert share one try block, so a failure in one of them ends in
// the same report and false.
bool InsertFieldInfo(const TFieldInfo& Info) {
    try {
        const std::string table = UpperCaseRus(Trim(Info.TableName));
        const std::string field = UpperCaseRus(Trim(Info.FieldName));
        // The parameters are trimmed and upper-cased to match Upper() in the query: " Note1 " is
        // sought as NOTE1 and finds a stored "note1".
        const TSelectedRows found =
            SelectRows(MainConnectionName,
                       "SELECT Id FROM DefineSprFields \n"
                       "WHERE IdTypeSpr = :IdTypeSpr AND Upper(TableName) = :TableName AND Upper(FieldName)= :FieldName",
                       {{"IdTypeSpr", Info.IdTypeSpr}, {"TableName", table}, {"FieldName", field}});
        if (!found.Empty()) return true;

        TGenId gen;
        gen.DataBaseName = MainConnectionName;
        const int id = gen.NextId("DefineSprFields");
        // Throwing here skips the insert, so no row is written with an id of zero or below; the
        // handler below reports it.
        if (id <= 0) throw std::runtime_error("Не удалось получить код для DefineSprFields");
        // Numeric columns not named here (Status among them) start at 0.
        ExecStatement(
            MainConnectionName,
            "INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, FieldLength, ListValues, "
            "FieldSpr, ShowInReestr, Is_Always, Nomer, FieldKind, ParentFieldSpr, TypeLetter, IsFormula, "
            "DefaultValue, WidthInReestr, FieldNote, FieldHint, IsUnique, IsVisible, RelationFieldForParent, "
            "PageNumber, IsVirtual, Status, ShowInPI) VALUES (:Id, :IdTypeSpr, :TableName, :FieldName, :FieldType, "
            ":FieldLength, :ListValues, :FieldSpr, :ShowInReestr, :Is_Always, :Nomer, :FieldKind, :ParentFieldSpr, "
            ":TypeLetter, :IsFormula, :DefaultValue, :WidthInReestr, :FieldNote, :FieldHint, :IsUnique, :IsVisible, "
            ":RelationFieldForParent, :PageNumber, :IsVirtual, 0, 0)",
            {{"Id", id},
             {"IdTypeSpr", Info.IdTypeSpr},
             {"TableName", table},
             {"FieldName", field},
             {"FieldType", Info.FieldType},
             {"FieldLength", Info.FieldLength},
             {"ListValues", Info.ListValues},
             {"FieldSpr", Info.FieldSpr},
             {"ShowInReestr", Info.ShowInReestr},
             {"Is_Always", Info.Is_Always},
             {"Nomer", Info.Nomer},
             {"FieldKind", Info.FieldKind},
             {"ParentFieldSpr", Info.ParentFieldSpr},
             {"TypeLetter", Info.TypeLetter},
             {"IsFormula", Info.IsFormula},
             {"DefaultValue", Info.DefaultValue},
             {"WidthInReestr", Info.WidthInReestr},
             {"FieldNote", Info.FieldNote},
             {"FieldHint", Info.FieldHint},
             {"IsUnique", Info.IsUnique},
             {"IsVisible", Info.IsVisible},
             {"RelationFieldForParent", Info.RelationFieldForParent},
             {"PageNumber", Info.PageNumber},
             {"IsVirtual", Info.FieldType == 12 ? 1 : 0}});
        return true;
    } catch (...) {
        ReportError("TcsControlsFromBase", "InsertFieldInfo", "", true);
        return false;
    }
}

bool DeleteUserFieldValues(TqxSqlConnection& Connection, std::string_view TableName, int IdTypeSpr, int Id) {
    // Both the query and the deletes go by this name, which keeps them on the caller's connection.
    const std::string db = Connection.Name();
    // Deleting the values on their own would lose them whenever the record's
    // own delete then fails or is refused.
    if (!Connection.IsGlobalTransaction)
        throw std::logic_error("DeleteUserFieldValues: the record's delete transaction is not open");
    // Serves twice: as the query parameter and, in the loop, to recognise the record's own table.
    const std::string host = UpperCaseRus(Trim(TableName));
    // Fields can share an addition table, and the grouping returns it once: three fields naming
    // the same table give one delete. Virtual fields are left out, such as those of type 12 that
    // InsertFieldInfo marks with 1.
    const TSelectedRows tables = SelectRows(db,
                                            "SELECT AdditionTableName FROM DefineSprFields \n"
                                            "WHERE Upper(TableName) = :TableName AND IdTypeSpr= :IdTypeSpr \n"
                                            "AND AdditionTableName <> '' AND (IsVirtual = 0 OR IsVirtual IS NULL)\n"
                                            "GROUP BY AdditionTableName",
                                            {{"TableName", host}, {"IdTypeSpr", IdTypeSpr}});
    for (const auto& row : tables.Rows) {
        const std::string name = Trim(additionTableText(row.at(0)));
        // A field may name the record's own table as its addition table. With host LABEL, " label
        // " is trimmed, upper-cased and skipped; otherwise the delete below would remove the
        // record itself.
        if (name.empty() || UpperCaseRus(name) == host) continue;
        // A table the field setting has not made yet holds no values.
        if (CatalogueFields(Connection, name).empty()) continue;
        // A table name cannot be a bound parameter, so it joins the text through CheckedTableName,
        // while Id is bound. Addition rows carry the record's own Id, and a record without values
        // simply matches none.
        ExecStatement(db, "DELETE FROM " + CheckedTableName(Connection, name) + "\nWHERE Id= :Id",
                      {{"Id", Id}});
    }
    return true;
}
