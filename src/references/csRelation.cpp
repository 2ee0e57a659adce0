/*
 * Keeps the registry of references between tables (SprConstraints) and answers from it whether a
 * row may be deleted. Registration goes through two statements built once by Prepare, which has to
 * run after DataBaseName is set and before a constraint is added or deleted. The delete checks
 * need no Prepare: they read the registered references to a table and count the rows that hold the
 * id, up to the first hit. Names are stored and looked up in upper case, which is what lets the
 * two halves meet.
 */
#include "references/csRelation.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/qxSQLQuery.h"
#include "trade/core/Shop.h"

#include <map>
#include <stdexcept>

namespace {

// Each line, the last one included, ends with CR LF; an empty list gives an empty string.
std::string joinLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    return text;
}

// No list is written as null, whereas an empty list is written as an empty string.
qx::db::Value descriptionValue(const std::vector<std::string>* Description) {
    if (!Description) return qx::db::Value::null();
    return qx::db::Value(joinLines(*Description));
}

} // namespace

TcsRelation::TcsRelation() = default;
TcsRelation::~TcsRelation() = default;

// Both queries take DataBaseName as it is now; after changing it, call Prepare again, which
// replaces them.
void TcsRelation::Prepare() {
    delete_ = std::make_unique<TcsExecSQLQuery>();
    delete_->SetDatabaseName(DataBaseName);
    delete_->SetSQL("Delete from  SprConstraints where TableName = :TableName and FieldName = :FieldName and "
                    "ParentFieldId = :ParentFieldId");
    insert_ = std::make_unique<TcsExecSQLQuery>();
    insert_->SetDatabaseName(DataBaseName);
    insert_->SetSQL("Insert Into SprConstraints (TableName,FieldName,ParentFieldName,ParentFieldId,SprTableName,\n"
                    "\tSprParentFieldName,SprParentFieldId,RelationType, RusFieldName, Description)\n"
                    "Values (:TableName,:FieldName,:ParentFieldName,:ParentFieldId,:SprTableName,\n"
                    "\t:SprParentFieldName,:SprParentFieldId,:RelationType, :RusFieldName, :Description)");
}

// Turns a forgotten Prepare into a clear exception instead of the use of a null pointer.
void TcsRelation::requirePrepared() const {
    if (!delete_ || !insert_) throw std::logic_error("TcsRelation: Prepare was not called");
}

// A generator supplied in GenId has precedence. Otherwise an own one is created at the first need
// and kept, and its database name is set at each call so that it follows DataBaseName.
TGenId& TcsRelation::generator() {
    if (GenId) return *GenId;
    if (!ownGenId_) ownGenId_ = std::make_unique<TGenId>();
    ownGenId_->DataBaseName = DataBaseName;
    return *ownGenId_;
}

// Registers a field of MainTableName and derives the two parent field names from the tables
// involved, so the caller passes just the ids. Tables other than those named here get an empty
// parent field name.
void TcsRelation::AddConstraint(std::string_view FieldName, int ParentFieldId,
                                const std::vector<std::string>* Description, std::string_view RusFieldName,
                                std::string_view RelationType, int SprParentFieldId, std::string_view SprTableName) {
    const std::string spr = UpperCaseRus(SprTableName);
    std::string sprParentField;
    if (spr == "COMMONSPR") sprParentField = "ID_TYPE";
    else if (spr == "SPRATTR") sprParentField = "IDTYPESPR";
    const std::string parentField = UpperCaseRus(MainTableName) == "LABEL" ? "IDCATEGORY" : "";
    InsertConstraint(MainTableName, FieldName, Description, RusFieldName, RelationType, SprParentFieldId,
                     sprParentField, SprTableName, ParentFieldId, parentField);
}

// Registering the same reference again replaces it, since the old row is deleted first. That row
// is found by table, field and ParentFieldId alone: a second call that differs just in
// SprTableName replaces the first one too.
void TcsRelation::InsertConstraint(std::string_view TableName, std::string_view FieldName,
                                   const std::vector<std::string>* Description, std::string_view RusFieldName,
                                   std::string_view RelationType, int SprParentFieldId,
                                   std::string_view SprParentFieldName, std::string_view SprTableName,
                                   int ParentFieldId, std::string_view ParentFieldName) {
    requirePrepared();
    DeleteConstraint(TableName, FieldName, ParentFieldId);
    TcsExecSQLQuery& q = *insert_;
    // Upper case matters here: check() searches with an upper-case table name and compares the
    // relation type with "S". RusFieldName is display text and keeps its case.
    q.ParamByName("TableName") = qx::db::Value(UpperCaseRus(TableName));
    q.ParamByName("FieldName") = qx::db::Value(UpperCaseRus(FieldName));
    q.ParamByName("ParentFieldName") = qx::db::Value(UpperCaseRus(ParentFieldName));
    q.ParamByName("ParentFieldId") = qx::db::Value(ParentFieldId);
    q.ParamByName("SprTableName") = qx::db::Value(UpperCaseRus(SprTableName));
    q.ParamByName("SprParentFieldName") = qx::db::Value(UpperCaseRus(SprParentFieldName));
    q.ParamByName("SprParentFieldId") = qx::db::Value(SprParentFieldId);
    q.ParamByName("RelationType") = qx::db::Value(UpperCaseRus(RelationType));
    q.ParamByName("RusFieldName") = qx::db::Value(std::string(RusFieldName));
    q.ParamByName("Description") = descriptionValue(Description);
    q.ExecSQL();
}

void TcsRelation::DeleteConstraint(std::string_view TableName, std::string_view FieldName, int ParentFieldId) {
    requirePrepared();
    TcsExecSQLQuery& q = *delete_;
    q.ParamByName("TableName") = qx::db::Value(UpperCaseRus(TableName));
    q.ParamByName("FieldName") = qx::db::Value(UpperCaseRus(FieldName));
    q.ParamByName("ParentFieldId") = qx::db::Value(ParentFieldId);
    q.ExecSQL();
}

// Updates the description row of the table or creates it. check() joins this row by the upper-case
// TableName to show RusTableName in its refusal.
void TcsRelation::WriteTableDescription(std::string_view TableName, std::string_view RusTableName,
                                        const std::vector<std::string>* Description) {
    TcsQuery q;
    q.SetDatabaseName(DataBaseName);
    q.AutoApplyUpdatesOnPost = true;
    q.SetSqlText("SELECT * FROM TableDescription WHERE TableName = :TableName");
    q.ParamByName("TableName")->set(qx::db::Value(UpperCaseRus(TableName)));
    q.open();
    if (q.isEmpty())
        q.append();
    else
        q.edit();
    // A new row, or one without a positive Id, gets a number from the generator; an existing valid
    // Id is kept.
    if (q["Id"].isNull() || q["Id"].asInteger() <= 0) q["Id"].setAsInteger(generator().NextId("TableDescription"));
    q["TableName"].setAsString(UpperCaseRus(TableName));
    q["RusTableName"].setAsString(RusTableName);
    // Without a list the text already stored stays untouched.
    if (Description) q["Decription"].setAsString(joinLines(*Description));
    q.Post();
    q.close();
}

// ---------------------------------------------------------------------------
// Delete checks

bool TcsRelation::CanDelete(std::string_view TableName, int Id, std::string& ErrorText, int ParentId) {
    // Child rows deleted together with their master do not hold it.
    static const std::map<std::string, std::vector<std::string>> kOwnChildren = {
        {"MF_CALCULATION", {"MF_LABELCALCULATION,IDCALCULATION"}},
        {"RESTAURANT_CALCS", {"RESTAURANT_CALCITEMS,IDCALC"}},
        {"RESTAURANT_PRICE", {"RESTAURANT_PRICELABELS,IDPRICE", "RESTAURANT_PRICELOGS,IDPRICE"}},
    };
    // Deleting an MF_CALCULATION row, for example, is not held up by MF_LABELCALCULATION rows that
    // point to it through IDCALCULATION.
    const auto own = kOwnChildren.find(UpperCaseRus(TableName));
    return check(TableName, Id, own == kOwnChildren.end() ? nullptr : &own->second, ErrorText, ParentId);
}

// A line "TABLE,FIELD" skips that reference entirely; "TABLE,FIELD,5,7" ignores just the referring
// rows with Id 5 and 7. The caller's list is changed: its lines are put into upper case, as
// check() compares them in that form.
bool TcsRelation::CanDeleteExcept(std::string_view TableName, int Id, std::vector<std::string>& Exceptions,
                                  std::string& ErrorText, int ParentId) {
    for (std::string& line : Exceptions) line = UpperCaseRus(line);
    return check(TableName, Id, &Exceptions, ErrorText, ParentId);
}

// Runs one count for each registered reference and stops at the first that finds rows, describing
// it in ErrorText. True comes back with ErrorText empty, also when nothing is registered for the
// table.
bool TcsRelation::check(std::string_view TableName, int Id, const std::vector<std::string>* Exceptions,
                        std::string& ErrorText, int ParentId) {
    ErrorText.clear();
    const std::string table = UpperCaseRus(TableName);
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    // For these two tables a reference is registered for one kind of entry. ParentId 7 checks the
    // references registered for 7 and those with 0, which hold for every kind. For other tables
    // ParentId has no effect on the result.
    const bool byKind = table == "COMMONSPR" || table == "SPRATTR";
    TcsViewQuery relations;
    relations.SetSQLConnection(&conn);
    // The outer join keeps references whose table has no description; their message merely lacks
    // the readable name. Grouping leaves out ParentFieldId, so a field registered under several
    // parents is counted once.
    relations.SetSQL(
        "SELECT SprConstraints.TableName, SprConstraints.FieldName, SprConstraints.RelationType, "
        "SprConstraints.RusFieldName, TableDescription.RusTableName \nFROM SprConstraints \n"
        "\tLEFT OUTER JOIN TableDescription ON TableDescription.TableName = SprConstraints.TableName\n" +
        std::string(byKind ? "WHERE SprConstraints.SprTableName = :SprTableName and ( SprConstraints.SprParentFieldId "
                             "= :SprParentFieldId or  SprConstraints.SprParentFieldId = 0) "
                           : "WHERE SprConstraints.SprTableName = :SprTableName") +
        "\nGROUP BY SprConstraints.TableName, SprConstraints.FieldName, SprConstraints.RelationType, "
        "SprConstraints.RusFieldName, TableDescription.RusTableName");
    relations.ParamByName("SprTableName") = qx::db::Value(table);
    if (byKind) relations.ParamByName("SprParentFieldId") = qx::db::Value(ParentId);
    const TSelectedRows rows = OpenRows(relations);

    const std::string id = std::to_string(Id);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        auto text = [&](const char* c) {
            const qx::db::Value& v = rows.Field(i, c);
            return v.isNull() ? std::string() : Trim(v.asString());
        };
        const std::string refTable = text("TableName"), refField = text("FieldName"), kind = text("RelationType");
        std::string excluded;
        bool skipped = false;
        if (Exceptions) {
            const std::string key = UpperCaseRus(refTable + "," + refField);
            for (const std::string& line : *Exceptions) {
                // The comma after the key keeps a longer field name from matching: "T,IDCALC" does
                // not take "T,IDCALCULATION" for its own. From "T,IDCALC,5,7" the part "5,7," is
                // collected, and several such lines add up.
                if (line == key) skipped = true;
                else if (line.starts_with(key + ",")) excluded += line.substr(key.size() + 1) + ",";
            }
        }
        if (skipped) continue;

        // The referring names come from the registry: only those of the catalogue stand in the statement.
        std::string sql;
        TSqlParamValues params;
        try {
            // Table and field names cannot be bound as parameters, so they are checked before they
            // go into the text. A name that is refused arrives as invalid_argument in the handler
            // below.
            const std::string t = CheckedTableName(conn, refTable);
            const std::string f = CheckedFieldName(conn, refTable, refField);
            std::string where;
            // "S" means the field holds a single id; every other type is treated as a text field
            // with a list of ids.
            if (kind == "S") {
                where = f + "= :Id";
                params.emplace_back("Id", qx::db::Value(Id));
            } else {
                // A comma list, with or without commas at its ends; a list of
                // this one id alone holds it too.
                where = f + " = :Pattern0";
                params.emplace_back("Pattern0", qx::db::Value(id));
                // The commas keep id 12 from being found inside 112. "12,30" matches the first
                // pattern, "5,12,30" the fourth and "5,12" the last, while "112,3" matches none.
                const std::string patterns[] = {id + ",%", "," + id + ",%", "," + id + ",", "%," + id + ",%",
                                                "%," + id};
                for (size_t p = 0; p < std::size(patterns); ++p) {
                    // Numbering goes on from 1, as Pattern0 is the plain comparison above.
                    const std::string name = "Pattern" + std::to_string(p + 1);
                    where += " or " + f + " Like :" + name;
                    params.emplace_back(name, qx::db::Value(patterns[p]));
                }
            }
            // The brackets are needed because "and" binds tighter than "or": without them the
            // exclusion added below would apply to the last pattern alone.
            sql = "Select count(*) as cnt from " + t + " where (" + where + ")";
            // Excluded rows are recognised by their own Id column, not by the referring field.
            const TSqlCondition notThese = SQLWhereFromCommaString(excluded, "Id", "Excluded");
            if (!notThese.Empty()) {
                sql += " and not " + notThese.Text;
                params.insert(params.end(), notThese.Params.begin(), notThese.Params.end());
            }
        } catch (const std::invalid_argument&) {
            // A registry entry that does not fit the database is shown to the user with all its
            // details, and then the exception goes on. The caller thus gets no answer at all,
            // rather than a true that would permit the deletion unchecked.
            const std::string dashes(47, '-');
            ShowInfoMemo({"Ошибка описания в SprConstrains", dashes, "Проверяется таблица : " + table,
                          "IdParent : " + std::to_string(ParentId), "Id : " + id, dashes,
                          "Найдены ограничения для : " + refTable, "Поле : " + refField, "Тип Связи : " + kind, dashes,
                          "Предположительная ошибка : Отсутствует поле " + refField + " в таблице : " + refTable},
                         "Контроль целостности данных");
            throw;
        }
        // One referring row is enough to refuse, so the remaining references are not counted.
        if (SelectOneValue(conn.Name(), sql, params).asInt64() > 0) {
            ErrorText = "\rИмеются связанные записи\rТаблица : " + text("RusTableName") + "   (" + refTable +
                        ")\rПоле : " + text("RusFieldName") + "   (" + refField + ")";
            return false;
        }
    }
    return true;
}

// Sets the hook through which the trade core obtains its registry for a shop. Until it is called,
// this code does not provide one. Each call of the hook makes a new object, which the caller owns.
void InstallRelationRegistry() {
    TradeCoreHooks().MakeRelation = [](TShop& Shop) -> std::unique_ptr<TRelationRegistry> {
        auto relation = std::make_unique<TcsRelation>();
        // The name has to be set before Prepare, which copies it into the statements.
        relation->DataBaseName = Shop.Connection().Name();
        // With the shop's generator set, generator() creates none of its own.
        relation->GenId = Shop.GenId;
        relation->Prepare();
        return relation;
    };
}
