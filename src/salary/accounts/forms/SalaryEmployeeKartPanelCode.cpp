/*
 * Builds the SQL by which a code panel finds one employee card and lists many. The constructor
 * sets the two single-card look-ups, by id and by personnel number; InitQuery composes the list
 * statement from the sort field, the panel's filter and the typed text. Column names are checked
 * against the database catalogue before they enter the statement, and the typed text travels as a
 * bound parameter. A failure while composing is logged and not passed on to the caller.
 */
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/qxDbGrid.h"

#include <stdexcept>

using namespace qx::ui;

// Ends with a space, so a "where" can be appended directly. The outer join keeps a card whose
// employee row is missing, with an empty name.
const char* const TSalaryEmployeeKartPanelCode::BaseSql =
    "select sl_EmployeeList.FIO as Employee_FIO, sl_EmployeeKart.* from sl_EmployeeKart left outer join "
    "sl_EmployeeList on sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee ";

namespace {

// The name column of the list is the employee's name.
constexpr const char* kNameReplace = "EMPLOYEE_FIO=SL_EMPLOYEELIST.FIO";
// In upper case because InitQuery upper-cases the sort name before it looks for this text in it.
constexpr const char* kEmployeeName = "SL_EMPLOYEELIST.FIO";

} // namespace

TSalaryEmployeeKartPanelCode::TSalaryEmployeeKartPanelCode(Component* owner) : TcsPanelCode(owner) {
    // Without a shop the database name stays as the base class left it.
    if (MainShop) DatabaseName = MainShop->DatabaseName();
    TableName = "sl_EmployeeKart";
    SetFieldId("Id");
    SetFieldCode("TNum");
    SetFieldName("EMPLOYEE_FIO");
    DefaultOrder = FieldName();
    SetCodeLength(10);
    SetCaption("Справочник сотрудников");
    SetIdSQL(std::string(BaseSql) + "where sl_EmployeeKart.Id = :Id");
    SetCodeSQL(std::string(BaseSql) + "where sl_EmployeeKart.TNum = :Code");
}

void TSalaryEmployeeKartPanelCode::InitQuery(const std::string& SortField, const std::string& SearchText) {
    try {
        TFormSprList* list = ListForm();
        if (!list) list = CreateListForm();
        TcsInsBDBGrid* grid = list->Grid;
        // Also a list the base panel made when F2 opened it.
        if (NameValue(grid->SortFieldReplaces, "EMPLOYEE_FIO").empty()) grid->SortFieldReplaces.push_back(kNameReplace);
        list->Form->setCaption(Caption());
        std::string sort = SortField;
        // The first non-empty source wins: the argument, the grid's single sort field, the first
        // of its several fields, then the panel's defaults.
        if (sort.empty()) sort = grid->GetSortFieldName();
        if (sort.empty() && !grid->SortFieldList.empty()) sort = grid->SortFieldList.front();
        if (sort.empty()) sort = DefaultOrder;
        if (sort.empty()) sort = FieldName();
        sort = UpperCaseRus(Trim(sort));
        // Turns the list's column name into a real one: "Employee_FIO" becomes "EMPLOYEE_FIO"
        // above and "SL_EMPLOYEELIST.FIO" here, which columnOf can split at the dot.
        if (std::string r = NameValue(grid->SortFieldReplaces, sort); !r.empty()) sort = UpperCaseRus(r);

        // Only columns of the two tables reach the statement: a card field
        // stands qualified by the card table, the name by the employees'.
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        struct Column {
            std::string sql;
            int length = 0;
            bool text = false;
        };
        // A name without a dot is taken as a card field, so "TNUM" is looked up in
        // sl_EmployeeKart. Another table or an unknown field throws, which ends InitQuery in the
        // catch below before a statement is set.
        const auto columnOf = [&](const std::string& Name) -> Column {
            std::string table = "sl_EmployeeKart", field = Name;
            if (const size_t dot = Name.find('.'); dot != std::string::npos) {
                table = Name.substr(0, dot);
                field = Name.substr(dot + 1);
                if (UpperCaseRus(table) != "SL_EMPLOYEEKART" && UpperCaseRus(table) != "SL_EMPLOYEELIST")
                    throw std::invalid_argument("no list column " + Name);
            }
            for (const TCatalogueField& c : CatalogueFields(conn, table))
                if (c.Name == UpperCaseRus(field))
                    return {CheckedTableName(conn, table) + "." + CheckedFieldName(conn, table, field), c.CharLength,
                            c.CharLength > 0};
            throw std::invalid_argument("no list column " + Name);
        };
        const Column order = columnOf(sort);
        Column searched = order;
        // A sort column that is not text cannot be searched by pattern, so the name is searched
        // while the order stays as asked.
        if (!searched.text) searched = columnOf(kEmployeeName);

        std::string search = UpperCaseRus(SearchText);
        // The panel gives the text with the wildcard after it; the typed
        // part is matched as typed, its "*" as any run of characters.
        const std::string like = LikeSymbol();
        // With "%" as the wildcard, "IVAN%" is split into "IVAN" and trailing = true. The wildcard
        // goes back on after LikePatternOf, which therefore sees only the typed part.
        bool trailing = false;
        if (!search.empty() && search.size() >= like.size() &&
            search.compare(search.size() - like.size(), like.size(), like) == 0) {
            search.erase(search.size() - like.size());
            trailing = true;
        }
        // Text as long as the column or longer is cut to one character less and matched by its
        // beginning: for a length of 10, "1234567890" becomes "123456789" plus the wildcard.
        if (searched.length > 0 && Utf8Length(search) >= searched.length) {
            search = SubStr(search, 1, searched.length - 1);
            trailing = true;
        }
        // Empty text without a wildcard gives no pattern, and then neither the search condition
        // nor its parameter is added.
        std::string pattern = search.empty() && !trailing ? std::string() : LikePatternOf(search);
        if (trailing) pattern += like;

        std::string cond;
        // The brackets keep an OR inside the filter from mixing with the AND that may follow.
        if (!Trim(FilterText()).empty()) cond = "(" + FilterText() + ")";
        if (!pattern.empty()) {
            if (!cond.empty()) cond += " AND ";
            // The text is upper-cased, so the field is compared upper-cased too.
            cond += " Upper(" + searched.sql + ") LIKE CAST(:Pattern AS VARCHAR(250)) ESCAPE '\\'";
        }
        std::string sql = "select sl_EmployeeList.FIO as Employee_FIO, sl_EmployeeKart.* \n";
        // WHERE works on the joined rows, so even when the list starts from the employees, a
        // filter on card fields drops those without a card unless it accepts null.
        sql += sort.find(kEmployeeName) != std::string::npos
                   ? "from sl_EmployeeList left outer join sl_EmployeeKart on sl_EmployeeKart.IdEmployee = "
                     "sl_EmployeeList.Id"
                   : "from sl_EmployeeKart left outer join sl_EmployeeList on sl_EmployeeList.Id = "
                     "sl_EmployeeKart.IdEmployee";
        if (!cond.empty()) sql += "\nWHERE (" + cond + ")";
        sql += "\nORDER BY " + order.sql;
        TSqlParamValues params;
        // Bound under the same test that put :Pattern into the text, so the statement and its
        // parameters agree.
        if (!pattern.empty()) params.push_back({"Pattern", qx::db::Value(pattern)});
        SetListStatement(sql, params);
    } catch (const std::exception& e) {
        // An error before SetListStatement leaves the list with the statement it had.
        LogErrorToFile(className(), "InitQuery", e.what(), false);
    }
}
