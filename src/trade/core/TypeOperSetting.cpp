/*
 * Builds the list statement for Type_oper, checks rows before a save or a deletion, and keeps the
 * rights-tree groups of their registers in step with the row. The rights work starts from a
 * snapshot of the row taken by readRightsRow, changes the tree nodes through ShopMakeRights and
 * then records the result in IdRights, IdRights1 or IdRights2. A snapshot does not follow later
 * updates, so code that needs the new state reads the row again. Deletion expects its check to
 * have run first; the batch deletion makes both calls itself. Refusals come back as a false result
 * with a text, while creating rights also shows messages directly.
 */
#include "trade/core/TypeOperSetting.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/SettingsRows.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "trade/core/TradeCoreHooks.h"

#include <algorithm>

namespace {

using qx::db::Value;

using qx::db::intOf;

// NULL reads as an empty string, so callers need only one test for a missing text.
std::string textOf(const Value& v) { return v.isNull() ? std::string() : v.asString(); }

// The columns of one row of Type_oper that the rights work reads.
struct RightsRow {
    // Tells a missing row from a row whose numbers are all zero; the other fields mean nothing
    // while this is false.
    bool found = false;
    int status = 0, showInReestr = 0, make2Reestr = 0;
    int idRights = 0, idRights1 = 0, idRights2 = 0;
    std::string name, nameReestr1, nameReestr2;
};

// Takes all the columns in one read, so the decisions of one caller rest on the same state of the
// row. The names are trimmed, which makes a register name of blanks count as no name in the tests
// for empty() further down.
RightsRow readRightsRow(int Id) {
    RightsRow r;
    const TSelectedRows rows =
        SelectRows(MainConnectionName,
                   "SELECT Status, ShowInReestr, Make2Reestr, IdRights, IdRights1, IdRights2, Name, NameReestr1, "
                   "NameReestr2 FROM Type_oper WHERE Id = :Id",
                   {{"Id", Value(Id)}});
    if (rows.Empty()) return r;
    r.found = true;
    r.status = intOf(rows.Field(0, "Status"));
    r.showInReestr = intOf(rows.Field(0, "ShowInReestr"));
    r.make2Reestr = intOf(rows.Field(0, "Make2Reestr"));
    r.idRights = intOf(rows.Field(0, "IdRights"));
    r.idRights1 = intOf(rows.Field(0, "IdRights1"));
    r.idRights2 = intOf(rows.Field(0, "IdRights2"));
    r.name = Trim(textOf(rows.Field(0, "Name")));
    r.nameReestr1 = Trim(textOf(rows.Field(0, "NameReestr1")));
    r.nameReestr2 = Trim(textOf(rows.Field(0, "NameReestr2")));
    return r;
}

// The column names are fixed here, never taken from data.
bool setRightsColumn(TShop& Shop, const char* Column, int Value, int Id) {
    // The column name is joined into the text because a column cannot be a bound parameter; the
    // value and the Id are bound. The int parameter Value hides the alias Value here, hence the
    // full qx::db::Value.
    return Shop.ExecSQL(std::string("UPDATE Type_oper SET ") + Column + " = :Value WHERE Id = :Id",
                        {{"Value", qx::db::Value(Value)}, {"Id", qx::db::Value(Id)}});
}

// The group node under parent 2 and its twelve task nodes.
void buildGroup(TShop& Shop, int IdRights, const std::string& Name) {
    TShopMakeRights& rights = (*Shop.ShopMakeRights());
    rights.AddTreeTaskRow(IdRights, 2, Name, 0, 0, 1);
    // The tasks are added in the order of this list, which is not numeric. The group row has to
    // exist first, since these nodes are added under its number.
    for (int task : {2, 1, 3, 4, 17, 18, 5, 6, 7, 8, 14, 13}) rights.AddTreeTaskFromTask(IdRights, task, 0);
}

// A number of zero or less means there is no group and gives false without touching the tree.
// Callers clear the column only on true, so a failed deletion keeps the number in the row and the
// group can still be found.
bool deleteGroup(TShop& Shop, int IdRights) {
    return IdRights > 0 && (*Shop.ShopMakeRights()).DeleteTreeTaskGroup(IdRights);
}

// A new group for column Column named Name; false when no number is free.
bool newGroup(TShop& Shop, const char* Column, int Id, const std::string& Name) {
    const int idRights = Shop.GetFreeTypeOperRightsId();
    if (idRights < 1) {
        ShowInfo("Ошибка при попытке создать группу прав");
        return false;
    }
    // The number is written to the row before the nodes are built. If the update fails, the
    // function stops here and no nodes appear in the tree that no row points to.
    if (!setRightsColumn(Shop, Column, idRights, Id)) return false;
    buildGroup(Shop, idRights, Name);
    return true;
}

} // namespace

// Collects the conditions first and joins them afterwards, so WHERE appears only when at least one
// filter is set. With IdSpr = 5 and HideClosed the text asks for IdSpr equal to 5, 0 or NULL and
// for Status >= 0, ordered by Code, with the single parameter FilterIdSpr = 5. Filter numbers of
// zero or less mean the filter is off.
TSqlCondition BuildTypeOperListSql(const TTypeOperListFilter& Filter) {
    TSqlCondition result;
    std::vector<std::string> conditions;
    if (!Filter.Search.empty()) {
        // Without a sort field the search runs over Name, although the order below then falls back
        // to Code. Both sides of the comparison are put in upper case, so the search ignores case.
        const std::string field = "Upper(" + (Filter.SortField.empty() ? std::string("Name") : Filter.SortField) + ")";
        TSqlCondition search = GetSearchString(field, UpperCaseRus(Filter.Search));
        if (!search.Empty()) {
            conditions.push_back(search.Text);
            // This assignment replaces the whole parameter list, so it has to stay ahead of the
            // filters below, which append to it.
            result.Params = search.Params;
        }
    }
    if (Filter.IdSpr > 0) {
        // Rows without a reference of their own (0 or NULL) are listed under any chosen reference.
        // The brackets keep the OR together when the conditions are joined with AND.
        conditions.push_back(" (IdSpr = :FilterIdSpr OR IdSpr = 0 OR IdSpr IS NULL)");
        result.Params.push_back({"FilterIdSpr", Value(Filter.IdSpr)});
    }
    if (Filter.IdSettingGroup > 0) {
        conditions.push_back(" IdSettingGroup = :FilterIdSettingGroup");
        result.Params.push_back({"FilterIdSettingGroup", Value(Filter.IdSettingGroup)});
    }
    if (Filter.IdFilial > 0) {
        conditions.push_back(" (IdFilial = :FilterIdFilial)");
        result.Params.push_back({"FilterIdFilial", Value(Filter.IdFilial)});
    }
    if (Filter.HideClosed) conditions.push_back(" Status >= 0");
    result.Text = "SELECT Type_oper.* FROM Type_oper \n";
    if (!conditions.empty()) {
        result.Text += "WHERE ";
        for (size_t i = 0; i < conditions.size(); ++i) result.Text += (i ? " AND " : "") + conditions[i];
        result.Text += "\n";
    }
    // The sort field is one of the grid's own columns, not typed text.
    result.Text += "ORDER BY " + (Filter.SortField.empty() ? std::string("Code") : Filter.SortField);
    return result;
}

// A TypeSpr of zero or less means no reference and cannot clash with anything. The row's own Id is
// left out, so saving an existing goods object again does not find itself.
std::string GoodsObjectOfTypeSpr(TShop&, int TypeSpr, int Id) {
    if (TypeSpr <= 0) return {};
    const TSelectedRows rows =
        SelectRows(MainConnectionName,
                   "SELECT Name FROM Type_oper WHERE Has_row = 1 AND Type_spr = :TypeSpr AND Id <> :Id",
                   {{"TypeSpr", Value(TypeSpr)}, {"Id", Value(Id)}});
    return rows.Empty() ? std::string() : Trim(textOf(rows.Field(0, "Name")));
}

// Warnings are appended to what the caller already holds, while Error starts empty. The warnings
// are gathered before the refusals, so a refused row can bring both. The first refusal ends the
// checks: a goods row with neither a group nor a free reference reports only the group.
bool CheckTypeOperPost(TShop& Shop, const TTypeOperPostRow& Row, std::vector<std::string>& Warnings,
                       std::string& Error) {
    Error.clear();
    if (Row.TypeKontragent == 3)
        Warnings.push_back(
            "В текущей версии работа с контрагентами третьего типа тестируется и не рекомендуется к использованию");
    if (Trim(Row.Code).empty()) Warnings.push_back("Укажите код объекта учета");
    if (Trim(Row.Name).empty()) Warnings.push_back("Укажите наименование объекта учета");
    if (Row.Has_row == 1 && Row.IdShop <= 0) {
        Error = "Внимание!!! Необходимо задать группу объектов учета";
        return false;
    }
    if (Row.Has_row == 1 && Row.Type_spr > 0 && !GoodsObjectOfTypeSpr(Shop, Row.Type_spr, Row.Id).empty()) {
        Error = "Справочник секций не может быть одинаковым для нескольких объектов учета ТМЦ";
        return false;
    }
    return true;
}

bool CheckTypeOperForDelete(TShop& Shop, int Id, std::string& Reason) {
    Reason.clear();
    // An Id that names no row is refused without a reason, so Reason may be empty after false.
    if (Id <= 0) return false;
    // Documents are counted before the general relation check, which lets the user see how many of
    // them stand in the way. Either of the two type columns is enough to block the deletion.
    const Value count = SelectOneValue(MainConnectionName,
                                       "SELECT COUNT(*) AS cnt FROM Main WHERE IdType1 = :IdTypeOper OR IdType2 = "
                                       ":IdTypeOper ",
                                       {{"IdTypeOper", Value(Id)}});
    if (intOf(count) > 0) {
        Reason = "Найдено " + std::to_string(intOf(count)) +
                 " документов по этому объекту учета. Удаление невозможно";
        return false;
    }
    std::string text;
    if (Shop.Relation().CanDelete("Type_oper", Id, text, 0)) return true;
    Reason = "Нельзя удалять запись: " + text;
    return false;
}

// The row is read first because its rights numbers are gone once it is deleted. A row that no
// longer exists counts as deleted. The nodes are removed only after the commit: if the DELETE
// fails, the object stays together with its rights groups and Error holds the text of the
// exception.
bool DeleteTypeOper(TShop& Shop, int Id, std::string& Error) {
    const RightsRow r = readRightsRow(Id);
    if (!r.found) return true;
    try {
        OwnTransaction t(Shop.Connection());
        qx::db::Statement del(t.att(), "DELETE FROM Type_oper WHERE Id = :Id");
        del.set("Id", Id);
        del.execute(t.tx());
        t.commit();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    // The nodes of the rights groups go with the object; its numbers stay
    // claimed and are never handed out again.
    for (int g : {r.idRights, r.idRights1, r.idRights2})
        if (g > 0) (*Shop.ShopMakeRights()).DeleteTreeTaskGroup(g);
    return true;
}

std::vector<std::string> DeleteTypeOpers(TShop& Shop, const std::vector<int>& Ids) {
    // The callback reports success with an empty string. For a refused row it reads code and name
    // for the line; if the row cannot be found, those two parts stay empty but the tabs remain, so
    // the line keeps its four parts.
    return DeleteMarkedRows("Пакетное удаление объектов учета", Ids, [&Shop](int id) {
        std::string reason;
        if (CheckTypeOperForDelete(Shop, id, reason) && DeleteTypeOper(Shop, id, reason)) return std::string();
        const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT Id, Code, Name FROM Type_oper WHERE Id = :Id",
                                              {{"Id", Value(id)}});
        const std::string code = rows.Empty() ? "" : textOf(rows.Field(0, "Code"));
        const std::string name = rows.Empty() ? "" : textOf(rows.Field(0, "Name"));
        return "IdTypeOper=" + std::to_string(id) + "\t" + code + "\t" + name + "\t" + reason;
    });
}

// Missing rows, closed ones (negative status) and objects not shown in a register need nothing.
// With two registers a nameless one is ignored: names "A" and "" with IdRights1 = 15 give false,
// and the same row with IdRights1 = 0 gives true.
bool TypeOperNeedsRights(TShop&, int Id) {
    const RightsRow r = readRightsRow(Id);
    if (!r.found || r.status < 0 || r.showInReestr != 1) return false;
    if (r.make2Reestr != 1) return r.idRights <= 0;
    return (!r.nameReestr1.empty() && r.idRights1 <= 0) || (!r.nameReestr2.empty() && r.idRights2 <= 0);
}

namespace {

// Brings the groups in line with the number of registers: the groups of the other layout are
// removed first, then the lacking ones are created. Existing groups of the right layout are kept
// and reported to the user.
void createTypeOperRights(TShop& Shop, int Id) {
    RightsRow r = readRightsRow(Id);
    if (!r.found) return;
    if (r.showInReestr != 1) {
        ShowInfo("Права определяются только для реестров документов");
        return;
    }
    if (r.make2Reestr == 1) {
        if (r.idRights > 0 && deleteGroup(Shop, r.idRights)) setRightsColumn(Shop, "IdRights", 0, Id);
        // The row is read again to see whether the single group is really gone. If its number is
        // still there, no new groups are made, so the object does not end up with both layouts at
        // once.
        r = readRightsRow(Id);
        if (!r.found || r.idRights != 0) return;
        const std::string names[2] = {r.nameReestr1, r.nameReestr2};
        const int ids[2] = {r.idRights1, r.idRights2};
        // The two registers are handled independently: one that is nameless or already has its
        // group is skipped, and the other can still get its own.
        for (int n = 0; n < 2; ++n) {
            if (names[n].empty()) continue;
            if (ids[n] != 0) {
                ShowInfo(std::string(n == 0 ? "Группа прав для приходных документов уже создана. IdRights1 = "
                                            : "Группа прав для расходных документов уже создана. IdRights2 = ") +
                         std::to_string(ids[n]));
                continue;
            }
            newGroup(Shop, n == 0 ? "IdRights1" : "IdRights2", Id, names[n]);
        }
        return;
    }
    // Going back to a single register drops the two separate groups. The snapshot need not be read
    // again here, as these updates do not touch IdRights, the column tested next.
    if (r.idRights1 > 0 && deleteGroup(Shop, r.idRights1)) setRightsColumn(Shop, "IdRights1", 0, Id);
    if (r.idRights2 > 0 && deleteGroup(Shop, r.idRights2)) setRightsColumn(Shop, "IdRights2", 0, Id);
    if (r.idRights != 0) {
        ShowInfo("Группа прав для реестра уже создана. IdRights = " + std::to_string(r.idRights));
        return;
    }
    newGroup(Shop, "IdRights", Id, r.name);
}

} // namespace

void CreateTypeOperRights(TShop& Shop, int Id) {
    // The nodes have to be remembered before the creation, because the grant below is given this
    // earlier state to tell which nodes are new.
    const TShopMakeRights::TTreeNodes before = Shop.ShopMakeRights()->TreeNodes();
    createTypeOperRights(Shop, Id);
    // The administrator may use the new registers at once.
    Shop.ShopMakeRights()->GrantNewNodesToAdministrator(before);
}

// The three groups are handled separately, and a column is set to 0 only after its group was
// deleted, so one failure does not stop the others.
void DeleteTypeOperRights(TShop& Shop, int Id) {
    const RightsRow r = readRightsRow(Id);
    if (!r.found) return;
    if (r.idRights > 0 && deleteGroup(Shop, r.idRights)) setRightsColumn(Shop, "IdRights", 0, Id);
    if (r.idRights1 > 0 && deleteGroup(Shop, r.idRights1)) setRightsColumn(Shop, "IdRights1", 0, Id);
    if (r.idRights2 > 0 && deleteGroup(Shop, r.idRights2)) setRightsColumn(Shop, "IdRights2", 0, Id);
}

bool SetTypeOperSettingGroup(TShop& Shop, const std::vector<int>& Ids, std::optional<int> IdSettingGroup) {
    return SetSettingGroupOfRows(Shop, "Type_oper", Ids, IdSettingGroup);
}

bool TypeOperListFits(TShop& Shop, const std::string& Column, const std::string& Text, std::string& Warning) {
    return ListFitsColumn(Shop, "Type_oper", Column, Text, Warning);
}

const std::vector<TTypeOperListAction>& TypeOperListActions() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The five items that add are followed by the five that remove, in the same order of columns;
    // Add is what tells the two halves apart.
    static const std::vector<TTypeOperListAction> actions = {
        {"Добавить объекты учета в список допустимых корреспонденций",
         "Добавление объектов учета в список допустимых коррепонденций", true, "Type_oper", "0", "Status>=0",
         "CorrOper"},
        {"Добавить печатные формы в перечень отчетов в реестрах", "Добавление печатных форм в перечень отчетов в реестрах",
         true, "ListReports", "Parent", "", "PrintForms"},
        {"Добавить печатные формы в перечень отчетов ", "Добавление печатных форм в перечень отчетов", true,
         "ListReports", "Parent", "", "OperReportForms"},
        {"Добавить печатные формы в перечень отчетов  в справочниках",
         "Добавление печатных форм в перечень отчетов в справочниках", true, "ListReports", "Parent", "",
         "SprReportForms"},
        {"Добавить объекты учета в список допустимых платежей", "Добавление объектов учета в список допустимых платежей",
         true, "Type_oper", "0", "Status>=0", "PlatOper"},
        {"Удалить объекты учета из списка допустимых корреспонденций",
         "Удаление объектов учета из списка допустимых корреспонденций", false, "Type_oper", "0", "Status>=0",
         "CorrOper"},
        {"Удалить печатные формы из перечня отчетов в реестрах", "Удаление печатных форм из перечня отчетов в реестрах",
         false, "ListReports", "Parent", "", "PrintForms"},
        {"Удалить печатные формы из перечня отчетов ", "Удаление печатных форм из перечня отчетов", false,
         "ListReports", "Parent", "", "OperReportForms"},
        {"Удалить печатные формы из перечня отчетов  в справочниках",
         "Удаление печатных форм из перечня отчетов в справочниках", false, "ListReports", "Parent", "",
         "SprReportForms"},
        {"Удалить объекты учета из списка допустимых платежей", "Удаление объектов учета из списка допустимых платежей",
         false, "Type_oper", "0", "Status>=0", "PlatOper"},
    };
    return actions;
}
