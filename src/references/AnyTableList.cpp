/*
 * Builds and runs the list window of a user-defined table, whose columns, joins, rights and
 * commands come from a stored definition row and its field definitions instead of fixed code.
 * ShowAnyTableSprList resolves the definition and the task, creates the form and calls InitList;
 * the model then loads the definition and turns it, with the filter, search and sort, into one
 * SELECT that the grid shows. The column names made for the grid must equal the aliases written
 * into that SELECT, so both sides derive them from the same alias map. The sort is read back from
 * the grid, which is why columns and layout have to exist before the query is built. Cards, status
 * changes, deletions, reports and scanner input act on the current or marked ids and then bring
 * the rows up to date.
 */
#include "references/AnyTableList.h"
#include "references/AnyTablePick.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRoutes.h"
#include "references/SystemAnyTables.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/Module.h"
#include "core/data/ModifySettingU.h"
#include "platform/os/NameValue.h"
#include "platform/db/SqlText.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Docking.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "reports/ReportUserFunctions.h"
#include "reports/csInterpretator.h"
#include "reports/csReport.h"
#include "core/data/AppHooks.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "equipment/csScaner.h"
#include "ui/base/Prompts.h"
#include "platform/ui/Components.h"
#include "ui/base/FormKart.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/GridSettingStore.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

using namespace qx::ui;

namespace {

// Declared here because MakeColumns needs it long before its body. The unnamed namespaces of one
// source file are the same namespace, so this and the later definition are one function.
bool storedOutputField(const std::string& Table, const std::string& Field, std::string& Kind);

// A scanner sends its characters closer together than this.
constexpr double kScanGapMs = 20;

// Reads the first row by column name. A missing column, an empty result and a null all give empty
// text, so a definition table that lacks a newer column behaves as if that setting were left
// blank.
std::string rowText(const TSelectedRows& r, std::string_view Name) {
    const int i = r.IndexOf(Name);
    if (i < 0 || r.Rows.empty()) return {};
    const qx::db::Value& v = r.Rows[0][size_t(i)];
    return v.isNull() ? std::string() : v.asString();
}

// Blank, non-numeric and out-of-range text all become 0, which the flags of the definition read as
// "off". std::stoi takes a leading number, so "12 x" gives 12.
int rowInt(const TSelectedRows& r, std::string_view Name) {
    const std::string t = Trim(rowText(r, Name));
    if (t.empty()) return 0;
    try {
        return std::stoi(t);
    } catch (...) {
        return 0;
    }
}

// Names from the definition are pasted into SQL text, so anything but a plain identifier throws
// std::invalid_argument. Empty text passes through, and the caller decides whether it is an error
// (the table) or gets a default (the alias, the name field).
std::string plainName(std::string_view Name, std::string_view What) {
    const std::string n = UpperCaseRus(Trim(Name));
    if (!n.empty() && !qx::db::isPlainIdentifier(n))
        throw std::invalid_argument("Недопустимое имя (" + std::string(What) + ") в описании справочника: " + n);
    return n;
}

// The aliases the addition tables of the user fields stand under in the
// list query, by table: the delivery table has its own short one; a table
// whose name leaves no room for its columns (the column is named table "_"
// field, and the server takes 31 characters) gets "ADD_" and a number, in
// the order of the fields; every other table stands under its name.
std::map<std::string, std::string> additionAliases(const TUserFieldStrings& UserFieldList, const std::string& TableName,
                                                   const std::string& Alias) {
    // The map starts with one entry, so size() is 1 when the first long table is met: it becomes
    // ADD_1, the next one ADD_2. BuildQuery and MakeColumns each build this map from the same
    // field list; a change in the order or the rule must reach both.
    std::map<std::string, std::string> aliases{{"RESTAURANT_DELIVERY", "RSTDLIV"}};
    for (const std::string& entry : UserFieldList) {
        const std::string key = qx::os::nameOf(entry);
        const size_t dot = key.find('.');
        if (dot == std::string::npos) continue;
        const std::string table = UpperCaseRus(key.substr(0, dot));
        // The table's own fields need no join and so no alias. One field that is too long is
        // enough to alias its table, and since the map is complete before it is used, the alias
        // then covers the table's short fields too.
        if (table == TableName || table == Alias || aliases.count(table)) continue;
        // The length tested is table + "_" + field. A table of 25 letters with a field of 5 makes
        // 31 and keeps its name; with a field of 6 it makes 32 and gets an alias.
        if (table.size() + 1 + (key.size() - dot - 1) > 31)
            aliases[table] = "ADD_" + std::to_string(aliases.size());
    }
    return aliases;
}

// Text with every "TABLE." of an aliased table (not part of a longer name) written "ALIAS.".
std::string withAliases(std::string Text, const std::map<std::string, std::string>& Aliases) {
    // Characters that can stand inside an SQL name. With them the search for "ORDERS." skips the
    // tail of "OLDORDERS." but accepts "(ORDERS." or " ORDERS.".
    auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    for (const auto& [table, alias] : Aliases) {
        const std::string from = table + ".";
        // The position moves past the text just written, so an alias is not scanned again for the
        // same table and the loop ends even if the alias contained the name. The match is by exact
        // case; the names in the map are upper case.
        for (size_t p = Text.find(from); p != std::string::npos; p = Text.find(from, p)) {
            if (p > 0 && partOfName(Text[p - 1])) {
                p += from.size();
                continue;
            }
            Text.replace(p, from.size(), alias + ".");
            p += alias.size() + 1;
        }
    }
    return Text;
}

// A table without an entry is its own alias. BuildQuery relies on that: it writes an alias after
// the joined table just when the result differs from the name.
std::string tableAlias(const std::map<std::string, std::string>& Aliases, const std::string& Table) {
    const auto a = Aliases.find(Table);
    return a == Aliases.end() ? Table : a->second;
}

// The replacement for the filter card, kept for the life of the program. While it is empty,
// SetAnyTableFilter falls back to showFilterCard.
TAnyTableFilterDialog& filterDialog() {
    static TAnyTableFilterDialog dialog;
    return dialog;
}

// The table's card in filter mode, shown modally; the values set on it.
bool showFilterCard(const std::vector<TUserFieldDefinition>& Fields, int IdTypeSpr, const std::string& TableName,
                    TAnyTableFilterValues& Values) {
    // The mode, the table and the definition id must be set before BeforeFormShow, which draws the
    // fields from them. Filter mode also changes what is drawn: numbers and dates get two bounds.
    auto* form = app().createForm<TfrmAnyTableSprKart>("AnyTableFilterKart");
    form->FilterMode = true;
    form->TableName = TableName;
    form->IdTypeSpr = IdTypeSpr;
    form->BeforeFormShow();
    // The card clears CanShow when the definition is missing or its activation script refuses. For
    // the caller this is the same as a cancelled dialog: false, with Values as they came in.
    if (!form->CanShow || !form->sbFields) {
        form->free();
        return false;
    }
    ScrollBox* box = form->sbFields;
    const bool accepted = form->showModal() == mr::Ok;
    if (accepted) {
        // The old values are dropped before the card is read, so a field the user emptied does not
        // keep its former condition. On Cancel this block is skipped and Values stays unchanged.
        // The form must live until the loop ends, since the texts are read from its controls.
        Values = {};
        for (const TUserFieldDefinition& d : Fields) {
            // Two spellings are in use: the control is looked up by the field name as the
            // definition writes it, while the value is stored under the upper-case name.
            const std::string f = UpperCaseRus(d.FieldName);
            auto text = [&](const std::string& Name) {
                auto* c = dynamic_cast<Control*>(box->findComponent(Name));
                return c ? Trim(c->text()) : std::string();
            };
            switch (d.FieldType) {
            case 0: case 14: Values.Set(f, text("E_" + d.FieldName)); break;
            case 1: case 2: case 6: case 11:
                // Type 1 filters by the code typed into the panel. The other panel types filter by
                // the id of the chosen record and keep its name apart, for showing; without a
                // chosen record they add no condition.
                if (auto* p = dynamic_cast<TcsPanelCode*>(box->findComponent("P_" + d.FieldName))) {
                    if (d.FieldType == 1) Values.Set(f, p->CodeText());
                    else if (p->IdValue() > 0) {
                        Values.Set(f, std::to_string(p->IdValue()));
                        Values.SetShown(f, p->EditNameText());
                    }
                }
                break;
            // A number is two values under one field: PRICE is read from N_PRICE_1 and N_PRICE_2
            // and stored under the same two names. Dates follow the same pattern with D_.
            case 3:
                Values.Set("N_" + f + "_1", text("N_" + d.FieldName + "_1"));
                Values.Set("N_" + f + "_2", text("N_" + d.FieldName + "_2"));
                break;
            case 4: case 19:
                Values.Set("D_" + f + "_1", text("D_" + d.FieldName + "_1"));
                Values.Set("D_" + f + "_2", text("D_" + d.FieldName + "_2"));
                break;
            // Here the first item of the list is a real choice, so index 0 counts and just -1
            // (nothing selected) is left out. The case of type 9 below differs: its first item
            // sets no condition, and values start at index 1.
            case 5: case 10:
                if (auto* b = dynamic_cast<ComboBox*>(box->findComponent("B_" + d.FieldName)); b && b->itemIndex() >= 0) {
                    Values.Set(f, std::to_string(b->itemIndex()));
                    Values.SetShown(f, b->text());
                }
                break;
            case 9:
                if (auto* b = dynamic_cast<ComboBox*>(box->findComponent("BB_" + d.FieldName)); b && b->itemIndex() > 0)
                    Values.Set(f, std::to_string(b->itemIndex()));
                break;
            default: break;
            }
        }
    }
    form->free();
    return accepted;
}

} // namespace

// ------------------------------------------------------------------ definition

bool ReadAnyTableDefinition(int IdTypeSpr, TAnyTableDefinition& D) {
    // False means that there is no such row, and D then keeps its old content. A row with an
    // unusable name or without a table throws instead, so the caller has two kinds of failure to
    // expect.
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", IdTypeSpr}});
    if (r.Empty()) return false;
    D = {};
    D.Id = IdTypeSpr;
    D.Name = Trim(rowText(r, "NAME"));
    D.TableName = plainName(rowText(r, "TABLENAME"), "таблица");
    if (D.TableName.empty()) throw std::invalid_argument("В описании справочника не указана таблица");
    D.AliasName = plainName(rowText(r, "ALIASNAME"), "псевдоним");
    // Without an alias the table stands under its own name. The alias also makes the prefix of the
    // result columns: alias GOODS gives GOODS_ and a key column GOODS_ID, the name the window
    // looks up to find the current record.
    if (D.AliasName.empty()) D.AliasName = D.TableName;
    // For this one alias the rows are read from another table than the one the definition names.
    // TableName goes on identifying the records for cards and status changes; FromTableName goes
    // into FROM and the catalogue checks.
    D.FromTableName = D.AliasName == "MF_CFACT" ? "MF_CALCULATIONFACT" : D.TableName;
    D.FieldPrefix = D.AliasName + "_";
    D.NameField = plainName(rowText(r, "FIELDNAME"), "поле наименования");
    // The name field is the sort and search column of last resort, so it may not stay empty; ID
    // serves when the definition names none.
    if (D.NameField.empty()) D.NameField = "ID";
    D.CodeField = plainName(rowText(r, "FIELDCODE"), "поле кода");
    D.FilterText = Trim(rowText(r, "FILTERTEXT"));
    D.ReportForms = Trim(rowText(r, "REPORTFORMS"));
    D.OnShowReestrScript = rowText(r, "ONSHOWREESTRSCRIPT");
    D.IdTreeTask = rowInt(r, "IDTREETASK");
    D.IdAfterSaveScript = rowInt(r, "IDAFTERSAVESCRIPT");
    D.AskFilterOnOpen = rowInt(r, "ASKFILTRINREESTR") == 1;
    D.StatusAsDocument = rowInt(r, "ISSTATUSASDOCUMENT") == 1;
    // The three restrictions switch on at any non-zero value, while the flags tested with "== 1"
    // need exactly 1.
    D.RestrictAdd = rowInt(r, "ISRESTRICTADD") != 0;
    D.RestrictEdit = rowInt(r, "ISRESTRICTEDIT") != 0;
    D.RestrictDelete = rowInt(r, "ISRESTRICTDELETE") != 0;
    D.HideClosed = rowInt(r, "ISHIDECLOSED") == 1;
    D.NStartSearch = rowInt(r, "NSTARTSEARCH");
    return true;
}

// Several definitions may describe one table; the one with the lowest id is taken. 0 means that
// there is none.
int AnyTableIdByName(std::string_view TableName) {
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT Id FROM DefineSprInAnyTable WHERE Upper(TableName) = :T ORDER BY Id",
                                       {{"T", UpperCaseRus(Trim(TableName))}});
    return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
}

// ------------------------------------------------------------------ model

bool TAnyTableListModel::InitList(const std::string& ProfileDir) {
    // Brings the model to its starting state. The steps depend on each other: the definition gives
    // the table, the catalogue tells which optional columns it has, the opening script may rewrite
    // the conditions, and the stored filter needs the field definitions. Unusable names in the
    // definition leave as exceptions, not as false.
    Ready = true;
    SearchActive = false;
    Filter = {};
    if (!ReadAnyTableDefinition(IdTypeSpr, Def)) {
        ShowError("Справочник не найден в списке");
        Ready = false;
        return false;
    }
    if (DocumentMode) Def.StatusAsDocument = true;
    // The table read must be one the database has.
    CheckedTableName(Shop.Connection(), Def.FromTableName);
    // The optional columns are taken into the query just when the table has them; naming a missing
    // one would make the whole SELECT fail. The two colour columns are selected together, so both
    // must be there.
    bool status = false, color = false, font = false;
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), Def.FromTableName)) {
        status |= f.Name == "STATUS";
        color |= f.Name == "RECORDCOLOR";
        font |= f.Name == "RECORDFONT";
    }
    HasStatusColumn = status;
    HasColorColumns = color && font;
    FirstFilterText = Def.FilterText;
    // The opener's condition is added to the definition's in brackets: "A=1" and "B=2 or C=3"
    // become "A=1 and (B=2 or C=3)", so an "or" inside the second cannot widen the first. From
    // here on the query uses the joined text.
    if (!Trim(SystemFilterText).empty())
        FirstFilterText += (FirstFilterText.empty() ? "" : " and ") + ("(" + SystemFilterText + ")");
    BaseCaption = CaptionOverride.empty() ? Def.Name : CaptionOverride;
    // Closed records start hidden. The window sets this again from its button after InitList and
    // before the first query.
    ShowClosed = false;
    runOpeningScript();

    // A second InitList refills these lists, so entries of the former definition are removed
    // first.
    for (TUserFieldStrings* l : {&UserFieldList, &AdditionTables, &ReferenceFields, &ParentLookupFields, &NumberFormats,
                                 &YesNoFields, &ListIndexFields, &ListIndexTexts})
        l->clear();
    LoadUserFieldsInfo(&UserFieldList, nullptr, &ParentLookupFields, &NumberFormats, &YesNoFields, &ListIndexFields,
                       &ListIndexTexts, &ReferenceFields, "ANYTABLE", IdTypeSpr, {}, nullptr, &AdditionTables,
                       Def.FieldPrefix, true);
    if (UserFieldList.empty()) ShowWarning("Внимание!!! Необходимо определить поля для текущего справочника");
    Fields = ReadFieldDefinitions("ANYTABLE", IdTypeSpr);

    // The saved filter is rebuilt from its values on today's definitions.
    TAnyTableFilterValues values;
    std::string description;
    // What is stored is the values, not SQL, so a changed field definition is taken into account.
    // If the values no longer fit, the list opens without a filter instead of failing. A stored
    // description, when there is one, replaces the rebuilt text.
    if (LoadAnyTableFilter(ProfileDir, IdTypeSpr, values, description)) {
        try {
            Filter = BuildAnyTableFilter(Fields, values, Def.AliasName, Def.TableName, Shop.LikeSymbol);
            if (!Trim(description).empty()) Filter.Description = description;
        } catch (const std::invalid_argument&) {
            Filter = {};
        }
    }
    return true;
}

// The definition's opening script sees the table and both conditions under
// FORM.* and may change the conditions; a script with errors changes nothing.
void TAnyTableListModel::runOpeningScript() {
    // Blank lines are dropped, and a script made of nothing else is not run, which leaves both
    // conditions exactly as they were.
    std::vector<std::string> lines;
    for (const std::string& l : qx::os::splitLines(Def.OnShowReestrScript))
        if (!Trim(l).empty()) lines.push_back(l);
    if (lines.empty()) return;
    TcsInterpretator i;
    i.Variables.Set("FORM.TABLENAME", ::Variant(Def.TableName));
    i.Variables.Set("FORM.IdTypeSpr", ::Variant(int64_t(IdTypeSpr)));
    i.Variables.Set("FORM.ALIASNAME", ::Variant(Def.AliasName));
    // The script gets this text with the opener's condition already joined in. A change made to
    // FORM.SYSTEMFILTERTEXT alone therefore does not alter the current query, which reads
    // FirstFilterText.
    i.Variables.Set("FORM.FIRSTFILTERTEXT", ::Variant(FirstFilterText));
    i.Variables.Set("FORM.SYSTEMFILTERTEXT", ::Variant(SystemFilterText));
    if (i.RunScript(lines) > 0) {
        if (Shop.ShowInterpretateErrors) ShowInfoMemo(i.Errors, "Ошибки при выполнении скрипта");
        return;
    }
    // The script's value is taken as it is, empty included: clearing FORM.FIRSTFILTERTEXT removes
    // the condition, because BuildQuery skips a blank one.
    FirstFilterText = Trim(i.Variables.Get("FORM.FIRSTFILTERTEXT").toString());
    SystemFilterText = Trim(i.Variables.Get("FORM.SYSTEMFILTERTEXT").toString());
}

// Without a user no right is granted. On task 380 the rights 1 to 4 are granted to any user; its
// other rights, and every right of other tasks, are asked from the user object.
bool TAnyTableListModel::HasRight(int N) const {
    if (!Shop.User) return false;
    const int task = RightsTask();
    if (task == 380 && N >= 1 && N <= 4) return true;
    return Shop.User->HasRight(task, N);
}

// Every right in AllOf must be held, and at least one in AnyOf unless that list is empty. With
// both lists empty the command is open to everybody. A Task above 0 asks for the rights on that
// task instead of the list's own.
bool TAnyTableRights::Granted(const TAnyTableListModel& Model) const {
    auto has = [&](int N) {
        return Task > 0 ? HasAnyTableRight(Model.Shop, Task, N) : Model.HasRight(N);
    };
    for (int n : AllOf)
        if (!has(n)) return false;
    if (AnyOf.empty()) return true;
    return std::any_of(AnyOf.begin(), AnyOf.end(), has);
}

// The first test rules the change out whatever the rights are. After it, documents accept any one
// of the rights 17, 18 and 4, other tables just 4.
bool TAnyTableListModel::CanChangeStatus() const {
    if (HideStatus || Def.RestrictEdit || !HasStatusColumn) return false;
    if (Def.StatusAsDocument) return HasRight(17) || HasRight(18) || HasRight(4);
    return HasRight(4);
}

// The search goes over the column the list is sorted by. With alias GOODS and the sort "GOODS_NAME
// DESC,GOODS_ID" the first entry loses " DESC" and its prefix, and the result is GOODS.NAME.
std::string TAnyTableListModel::searchColumn() const {
    const std::string& A = Def.AliasName;
    for (const std::string& raw : SplitText(SortFields, ',')) {
        std::string f = UpperCaseRus(Trim(raw));
        if (f.empty()) continue;
        // " DESC" is five characters; the size test keeps at least one character of a name in
        // front of it.
        if (f.size() > 5 && f.substr(f.size() - 5) == " DESC") f = Trim(f.substr(0, f.size() - 5));
        std::string table = Def.TableName, column = f;
        if (f.rfind(Def.FieldPrefix, 0) == 0) column = f.substr(Def.FieldPrefix.size());
        else if (const size_t dot = f.find('.'); dot != std::string::npos) {
            // The length lookup wants the real table name, so an alias is turned back into the
            // table it stands for. The returned column carries the alias again, because the query
            // knows the table by that.
            table = f.substr(0, dot) == A ? Def.FromTableName : f.substr(0, dot);
            column = f.substr(dot + 1);
        }
        int length = 0;
        if (qx::db::isPlainIdentifier(column) && Shop.GetFieldLength(table, column, length))
            return (table == Def.FromTableName ? A : table) + "." + column;
        // The first non-empty sort field decides. If it is not usable as a search column, the
        // later ones are not tried and the name field is searched.
        break;
    }
    return A + "." + Def.NameField;
}

// Puts the statement together as text: select list, joins, conditions, sort. The parameters are
// collected beside the conditions that name them. A field COLOR of table GOODS becomes
// "GOODS.COLOR AS GOODS_COLOR", a field EXTRA.COLOR becomes "EXTRA.COLOR AS EXTRA_COLOR";
// MakeColumns asks the result for just these names.
TSqlCondition TAnyTableListModel::BuildQuery() {
    const std::string& A = Def.AliasName;
    const std::string& P = Def.FieldPrefix;
    TSqlCondition q;
    std::vector<std::string> lines;
    // The key is selected twice. The window reads the prefixed one, in CurrentId and in its calls
    // of locate, so it must stay in the select list even if no user field shows it.
    std::string select = "SELECT " + A + ".Id, " + A + ".Id AS " + P + "Id ";
    if (HasStatusColumn) select += "\n," + A + ".Status AS " + P + "Status ";
    if (HasColorColumns) select += "\n," + A + ".RecordColor," + A + ".RecordFont ";
    std::vector<std::string> joins;
    const std::map<std::string, std::string> aliases = additionAliases(UserFieldList, Def.TableName, A);
    for (const std::string& entry : UserFieldList) {
        const std::string key = qx::os::nameOf(entry);
        const size_t dot = key.find('.');
        std::string table = dot == std::string::npos ? std::string() : UpperCaseRus(key.substr(0, dot));
        const std::string field = dot == std::string::npos ? key : key.substr(dot + 1);
        // Table and field go into the text unquoted, so an entry that is not a plain identifier is
        // left out of the query.
        if (!qx::db::isPlainIdentifier(field) || (!table.empty() && !qx::db::isPlainIdentifier(table))) continue;
        // A field of the table itself may be written with its table's name.
        if (table == Def.TableName || table == A) table.clear();
        if (table.empty()) {
            select += "\n, " + A + "." + field + " AS " + P + field;
        } else {
            const std::string alias = tableAlias(aliases, table);
            select += "\n, " + alias + "." + field + " AS " + alias + "_" + field;
            // A table is joined once however many of its fields are shown; a second join under the
            // same name would make the statement invalid. The vector keeps the order in which the
            // tables were met.
            if (std::find(joins.begin(), joins.end(), table) == joins.end()) joins.push_back(table);
        }
    }
    // These tables are joined even when none of their fields is shown, so that a filter or a sort
    // can still name their columns. The own table is skipped: it already stands in FROM.
    for (const std::string& t : AdditionTables) {
        const std::string table = UpperCaseRus(t);
        if (table == Def.TableName || table == A || !qx::db::isPlainIdentifier(table)) continue;
        if (std::find(joins.begin(), joins.end(), table) == joins.end()) joins.push_back(table);
    }

    // The sort: the grid's fields as columns of the query, else the name field.
    std::string sort;
    // A grid column name is turned back into a query column: with prefix GOODS_, "GOODS_NAME DESC"
    // gives "GOODS.NAME DESC". A name with a dot stays as it is, and a bare name gets the alias in
    // front. Entries whose parts are not plain identifiers are dropped, and if nothing remains the
    // name field is used.
    for (const std::string& raw : SplitText(SortFields, ',')) {
        std::string f = UpperCaseRus(Trim(raw));
        if (f.empty()) continue;
        std::string dir;
        if (f.size() > 5 && f.substr(f.size() - 5) == " DESC") {
            dir = " DESC";
            f = Trim(f.substr(0, f.size() - 5));
        }
        std::string column;
        if (f.rfind(P, 0) == 0) column = A + "." + f.substr(P.size());
        else if (f.find('.') != std::string::npos) column = f;
        else column = A + "." + f;
        const size_t dot = column.find('.');
        if (!qx::db::isPlainIdentifier(column.substr(0, dot)) || !qx::db::isPlainIdentifier(column.substr(dot + 1)))
            continue;
        sort += (sort.empty() ? "" : ",") + column + dir;
    }
    if (sort.empty()) sort = A + "." + Def.NameField;

    // The names of referenced records are read through the addition tables' aliases too.
    select += withAliases(MakeUserFieldsSelect(ReferenceFields, A, sort + "," + A + "." + Def.NameField, "", &ParentLookupFields),
                          aliases);
    lines.push_back(select);
    lines.push_back("FROM " + Def.FromTableName + (A != Def.FromTableName ? " " + A : std::string()));
    // An addition row shares the id of its main record. The join is an outer one because that row
    // may be missing: the record must still appear, with empty cells.
    for (const std::string& t : joins) {
        const std::string alias = tableAlias(aliases, t);
        if (alias != t)
            lines.push_back("\tLEFT OUTER JOIN " + t + " " + alias + " ON " + alias + ".Id = " + A + ".Id");
        else
            lines.push_back("\tLEFT OUTER JOIN " + t + " ON " + t + ".Id = " + A + ".Id");
    }
    // The reference joins come after the addition tables because their conditions may name them,
    // and a joined table has to be introduced before it is used.
    const std::string refJoins = withAliases(
        MakeUserFieldsJoins(ReferenceFields, A, sort + "," + A + "." + Def.NameField, &ParentLookupFields), aliases);
    if (!Trim(refJoins).empty()) lines.push_back(refJoins);

    std::vector<std::string> where;
    // Set again below when a search takes part in the query. The caption reads it to name the
    // searched column, so a value from an earlier search must not survive.
    SearchField.clear();
    // Filter and search exclude each other, and the filter wins if both are on. Caption tests them
    // in the same order, so the title tells what the query really does.
    if (Filter.On()) {
        std::string text = Filter.Condition.Text;
        // An addition table's alias stands for its name.
        text = withAliases(text, aliases);
        where.push_back(text);
        q.Params.insert(q.Params.end(), Filter.Condition.Params.begin(), Filter.Condition.Params.end());
    } else if (SearchActive) {
        // Column and text are both put in upper case, so the search does not depend on case. The
        // text goes in as a parameter and not into the statement.
        SearchField = searchColumn();
        const TSqlCondition s = GetSearchString("Upper(" + SearchField + ")", UpperCaseRus(Trim(SearchText)), "Search");
        if (!s.Empty()) {
            where.push_back(Trim(s.Text));
            q.Params.insert(q.Params.end(), s.Params.begin(), s.Params.end());
        }
    }
    // The definition's own condition is the administrator's text.
    if (!Trim(FirstFilterText).empty()) where.push_back("(" + FirstFilterText + ")");
    // Closed records carry a negative status. The comparison also leaves out rows whose status is
    // null, because in SQL a null does not satisfy it.
    if (!ShowClosed && HasStatusColumn) where.push_back(A + ".Status >= 0");
    if (!where.empty()) {
        std::string w = "WHERE ";
        for (size_t i = 0; i < where.size(); ++i) w += (i ? " AND " : "") + where[i];
        lines.push_back(w);
    }
    // The sort was worked out before the joins because MakeUserFieldsSelect and
    // MakeUserFieldsJoins need it too: they receive the sort columns along with the name field.
    lines.push_back("ORDER BY " + sort);
    for (size_t i = 0; i < lines.size(); ++i) q.Text += (i ? "\n" : "") + lines[i];
    return q;
}

std::string TAnyTableListModel::Caption(std::string_view SearchColumnCaption) const {
    if (Filter.On()) return BaseCaption + " Фильтр: " + Filter.Description;
    if (SearchActive) {
        std::string c = SearchColumnCaption.empty() ? BaseCaption + " Контекстный фильтр"
                                                    : BaseCaption + " Контекстный фильтр по полю " + std::string(SearchColumnCaption);
        return c + ": \"" + SearchText + "\"";
    }
    return BaseCaption;
}

// BuildAnyTableFilter may throw for unusable values; the old filter then stays, since nothing has
// been assigned. A card left empty gives a filter that is not on, and a running search goes on.
void TAnyTableListModel::ApplyFilter(const TAnyTableFilterValues& Values) {
    Filter = BuildAnyTableFilter(Fields, Values, Def.AliasName, Def.TableName, Shop.LikeSymbol);
    if (Filter.On()) SearchActive = false;
}

void TAnyTableListModel::FilterOff() {
    Filter = {};
    SearchActive = false;
}

// The filter is switched off by its flag but keeps its values. Blank text turns the search off as
// well, so emptying the search box shows the whole list.
void TAnyTableListModel::SetSearch(std::string_view Text) {
    SearchText = std::string(Text);
    Filter.Active = false;
    SearchActive = !Trim(SearchText).empty();
}

void TAnyTableListModel::SaveFilter(const std::string& ProfileDir) const { SaveAnyTableFilter(ProfileDir, IdTypeSpr, Filter); }

// Reads a scanned code in one of three ways: for the card table as card data, for more than 7
// characters as search text, otherwise as a record id. False means that the code said nothing and
// the list must stay as it is. AsSearch tells the window to put the code into its search box.
bool TAnyTableListModel::BarCodeFilter(std::string_view Code, bool& AsSearch) {
    AsSearch = false;
    const std::string code = Trim(Code);
    if (code.empty()) return false;
    TAnyTableFilter f;
    if (Def.TableName == "RESTAURANT_CARDS") {
        f.Condition.Text = Def.AliasName + ".CARDDATA = :CardData";
        f.Condition.Params = {{"CardData", code}};
        f.Description = "По Карте";
    } else if (Utf8Length(code) > 7) {
        AsSearch = true;
        SetSearch(code);
        return true;
    } else {
        // The whole code must be a positive number. "00123" gives 123; "123A" stops after 3 of its
        // 4 characters and is refused; "0" and text without digits are refused too. A code of 7
        // digits is still an id, one of 8 has already been taken as search text.
        int id = 0;
        try {
            size_t used = 0;
            id = std::stoi(code, &used);
            if (used != code.size()) id = 0;
        } catch (...) {
            id = 0;
        }
        if (id <= 0) return false;
        f.Condition.Text = Def.AliasName + ".Id = :CodeId";
        f.Condition.Params = {{"CodeId", id}};
        f.Description = "Id = " + std::to_string(id);
    }
    f.Active = true;
    // The new condition replaces the whole filter, the values set on the filter card included, and
    // ends a running search.
    Filter = f;
    SearchActive = false;
    return true;
}

// ------------------------------------------------------------------ filter card

void SetAnyTableFilterDialog(TAnyTableFilterDialog Dialog) { filterDialog() = std::move(Dialog); }

// The dialog works on a copy of the values and Filter is assigned at the very end. On Cancel, or
// if building the condition throws, the caller's filter is what it was before.
bool SetAnyTableFilter(TAnyTableFilter& Filter, std::string_view Prefix, std::string_view TableName, int IdTypeSpr) {
    const std::vector<TUserFieldDefinition> fields = ReadFieldDefinitions("ANYTABLE", IdTypeSpr);
    TAnyTableFilterValues values = Filter.Values;
    const bool ok = filterDialog() ? filterDialog()(fields, IdTypeSpr, std::string(TableName), values)
                                   : showFilterCard(fields, IdTypeSpr, std::string(TableName), values);
    if (!ok) return false;
    const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Фильтрация данных");
    // Without a business object, or with an empty setting, the standard SQL wildcard is used.
    std::string like = "%";
    if (MainShop && !MainShop->LikeSymbol.empty()) like = MainShop->LikeSymbol;
    Filter = BuildAnyTableFilter(fields, values, Prefix, TableName, like);
    return true;
}

// ------------------------------------------------------------------ window

TfrmAnyTableSprList::TfrmAnyTableSprList(Component* owner) : Form(owner), Model(*MainShop) {
    // The model holds a reference to the main business object, so MainShop must exist before a
    // list is created. Nothing is read from the database here: until InitList has run the window
    // has no columns and no query text.
    setClientSize(1000, 560);
    qSpr.SetDatabaseName(MainConnectionName);
    datSpr.setDataSet(&qSpr);
    // Moving to another row drives everything that depends on the record: the edit and delete
    // buttons and the memo texts. The destructor takes the handler off again.
    qSpr.afterScroll = [this](qx::db::DataSet&) { qSprAfterScroll(); };

    tbMain = add<ToolBar>("tbMain");
    tbMain->setAlign(Align::Top);
    tbMain->setShowCaptions(true);
    tbMain->setButtonSize(118, 24);
    tbMain->setBounds(0, 0, 900, 30);
    btnInsert = tbMain->addButton("navBtnInsert", "Добавить");
    // The extension is looked at when the button is pressed, not now, because the opener fills it
    // in after the form has been created.
    btnInsert->OnClick = [this](Component*) {
        if (Extension.Insert) Extension.Insert(*this);
        else navBtnInsert();
    };
    btnCopy = tbMain->addButton("navBtnCopy", "Копировать");
    btnCopy->OnClick = [this](Component*) { navBtnCopy(); };
    btnEdit = tbMain->addButton("navBtnEdit", "Изменить");
    btnEdit->OnClick = [this](Component*) {
        if (Extension.Edit) Extension.Edit(*this);
        else navBtnEdit();
    };
    btnDelete = tbMain->addButton("navBtnDelete", "Удалить");
    btnDelete->OnClick = [this](Component*) {
        if (Extension.Delete) Extension.Delete(*this);
        else navBtnDelete();
    };
    btnFilter = tbMain->addButton("navBtnFilter", "Фильтр");
    btnFilter->OnClick = [this](Component*) { navBtnFilter(); };
    btnFilterOff = tbMain->addButton("navBtnFilterOff", "Снять фильтр");
    btnFilterOff->OnClick = [this](Component*) { navBtnFilterOff(); };
    btnRefresh = tbMain->addButton("navBtnRefresh", "Обновить");
    btnRefresh->OnClick = [this](Component*) { navBtnRefresh(); };
    btnShowClosed = tbMain->addButton("btnShowClosed", "Показать закрытые");
    btnShowClosed->setStyle(ToolButton::Style::Check);
    // The button keeps its own pressed state.
    btnShowClosed->OnClick = [this](Component*) { btnShowClosedClick(); };

    auto* searchBar = add<Panel>("pnlSearch");
    pnlSearch_ = searchBar;
    searchBar->setAlign(Align::Top);
    searchBar->setBounds(0, 30, 900, 30);
    searchBar->setCaption("");
    auto* l1 = searchBar->add<Label>("lblIncrSearch");
    l1->setCaption("Поиск:");
    l1->setBounds(8, 8, 50, 16);
    edtIncrSearch = searchBar->add<Edit>("edtIncrSearch");
    edtIncrSearch->setBounds(60, 4, 220, 22);
    edtIncrSearch->OnChange = [this](Component*) {
        // Code that fills this box itself raises the flag, so its change of text does not start a
        // search of its own and the query runs once.
        if (settingSearch_) return;
        // The search starts with the definition's number of letters; a
        // fragment search (a leading like symbol) at once.
        const std::string typed = Trim(edtIncrSearch->text());
        const std::string& like = Model.Shop.LikeSymbol.empty() ? std::string("%") : Model.Shop.LikeSymbol;
        const int missing = Model.Def.NStartSearch - int(Utf8Length(typed));
        // With a minimum of 3 letters, "ab" only shows the hint that one more is needed and the
        // rows stay as they are. "*a" starts at once. Empty text also passes, because it has to
        // end the search.
        if (!typed.empty() && typed[0] != '*' && typed.rfind(like, 0) != 0 && missing > 0) {
            lblSearchHint->setCaption(TqxIncrementalSearch::MoreCharsText(missing));
            return;
        }
        lblSearchHint->setCaption("");
        Model.SetSearch(edtIncrSearch->text());
        ApplySearch();
    };
    auto* l2 = searchBar->add<Label>("lblContextSearch");
    l2->setCaption("Поиск по фрагменту:");
    l2->setBounds(300, 8, 140, 16);
    edtContextSearch = searchBar->add<Edit>("edtContextSearch");
    edtContextSearch->setBounds(445, 4, 220, 22);
    lblSearchHint = searchBar->add<Label>("lblSearchHint");
    lblSearchHint->setCaption("");
    lblSearchHint->setBounds(670, 8, 10, 16);
    lblSearchHint->setAutoSize(true);
    edtContextSearch->OnChange = [this](Component*) {
        // Emptying the fragment box does nothing by itself: the last search stays on until the
        // other box changes or the filter is taken off.
        if (Trim(edtContextSearch->text()).empty()) return;
        // A fragment anywhere in the field.
        settingSearch_ = true;
        // The fragment is copied to the main box with a leading "*", which is how the search text
        // asks for a match anywhere. The model is then given that same text, so box, caption and
        // query agree.
        edtIncrSearch->setText("*" + edtContextSearch->text());
        settingSearch_ = false;
        Model.SetSearch(edtIncrSearch->text());
        ApplySearch();
    };

    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setDataSource(&datSpr);

    ppp = make<TToolButtonsPopup>("ppp");
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    itemHideStatus = ppp->add("Скрывать закрытые записи", textToShortCut("Ctrl+H"),
                              [this](Component*) { btnShowClosedClick(); });
    itemHideStatus->setName("itemHideStatus");
    itemEnter = ppp->add("Просмотр записи", textToShortCut("Enter"), [this](Component*) { itemEnterClick(); });
    itemEnter->setName("itemEnter");
    itemStatus = ppp->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { runStatus(); });
    itemStatus->setName("itemStatus");
    itemCloseDoc = ppp->add("Закрыть (открыть) ", textToShortCut("Shift+Enter"), [this](Component*) { itemCloseDocClick(); });
    itemCloseDoc->setName("itemCloseDoc");
    itemUnlockRecord =
        ppp->add("Снять блокировку с записи", textToShortCut("Ctrl+U"), [this](Component*) { itemUnlockRecordClick(); });
    itemUnlockRecord->setName("itemUnlockRecord");
    itemPacketDelDoc = ppp->add("Пакетное удаление записей", textToShortCut("Ctrl+Del"),
                                [this](Component*) { itemPacketDelDocClick(); });
    itemPacketDelDoc->setName("itemPacketDelDoc");
    grd->setPopupMenu(ppp);
    // Packet deletion works on marked records only.
    ppp->OnPopup = [this](Component*) { itemPacketDelDoc->setEnabled(InsertRecord->GetMarkedCount() > 0); };
    grd->SetOnDblClick([this](Component*) { grdDblClick(); });
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SearchRunning = [this] { return edtIncrSearch->focused() && !edtIncrSearch->text().empty(); };
    // Marking needs to know which field holds the id. Until InitList has set it, the grid handles
    // no mark keys and shows no mark icons.
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (!InsertRecord->FieldId().empty()) InsertRecord->GridKeyDown(Key, Shift);
    };
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const qx::db::Value&, int& Index) {
        if (!InsertRecord->FieldId().empty()) Index = InsertRecord->GetMarkIconIndex(Row);
    };
    // The search by id, print, reports and services stand in the search row:
    // the record commands fill the top bar's width.
    auto* tbSide = pnlSearch_->add<ToolBar>("tbSide");
    tbSide->setShowCaptions(true);
    tbSide->setButtonSize(80, 24);
    tbSide->setAlign(Align::Right);
    tbSide->setBounds(595, 2, 5 * 80, 26);
    // Only as wide as its shown buttons: the fragment search keeps its room.
    tbSide->setAutoSize(true);
    btnSearchById = tbSide->addButton("dxBarButton1", "Поиск по Id");
    btnSearchById->OnClick = [this](Component*) { SearchByIdClick(); };
    itemSearchById = ppp->add("Поиск по Id документа", textToShortCut("Ctrl+F7"), [this](Component*) { SearchByIdClick(); });
    itemSearchById->setName("Id1");
    // A digit may be the start of a keyboard scanner's code: it is held
    // until the next keys show whether a person or a scanner typed.
    setKeyPreview(true);
    tmrScan_ = make<Timer>("tmrScan");
    // The period is 25 ms, a little longer than the 20 ms gap. A single digit typed by a person is
    // therefore already overdue at the first tick and goes on to its control at once.
    tmrScan_->setInterval(int(kScanGapMs) + 5);
    tmrScan_->setEnabled(false);
    tmrScan_->OnTimer = [this](Component*) { ScanTick(double(app().nowMs())); };
    // A character of 0 tells the form that the key has been used. ScanKey answers true for a key
    // that is held or that ended a scan.
    OnKeyPress = [this](Component*, char32_t& Ch) {
        if (ScanKey(Ch, double(app().nowMs()))) Ch = 0;
    };
    // Enter closing a scan must not open the record first.
    OnShortCut = [this](KeyCode Key, ShiftState Shift) {
        if (refusedShortCut(Key, Shift)) return true;
        if (!scan_.Reading() || Key != vk::Return || shift::keys(Shift) != shift::None) return false;
        ScanKey(U'\r', double(app().nowMs()));
        return true;
    };
    btnPrint = tbSide->addButton("navBtnPrint", "Печать");
    btnPrint->OnClick = [this](Component*) { navBtnPrint(); };
    btnPreview = tbSide->addButton("navBtnPreview", "Отчеты");
    btnPreview->OnClick = [this](Component*) { OnPreviewReportClick(Model.Def.ReportForms); };
    // The record commands of the bars with their hot keys (Ins, F4, Del...).
    ppp->SetButtons({{npEdit, btnEdit}, {npInsert, btnInsert}, {npCopy, btnCopy}, {npDelete, btnDelete},
                     {npRefresh, btnRefresh}, {npFilter, btnFilter}, {npFilterOff, btnFilterOff}, {npPrint, btnPrint},
                     {npPreview, btnPreview}});

    btnDetailinfo = tbSide->addButton("btnDetailinfo", "Подробно");
    btnDetailinfo->setVisible(false);
    btnDetailinfo->OnClick = [this](Component*) { btnDetailinfoClick(); };

    btnRstAccount = tbSide->addButton("btnRstAccount", "Гостевой счет");
    btnRstAccount->setVisible(false);
    btnRstAccount->OnClick = [this](Component*) { btnRstAccountClick(); };

    btnShowServices = tbSide->addButton("btnShowServices", "Сервисы");
    btnShowServices->setStyle(ToolButton::Style::Check);
    btnShowServices->setVisible(false);
    btnShowServices->OnClick = [this](Component*) { btnShowServicesClick(); };
    DockSiteRight = add<DockSite>("DockSiteRight");
    DockSiteRight->setAlign(Align::Right);
    DockSiteRight->setWidth(300);
    DockSiteRight->setVisible(false);
    pnlServices = DockSiteRight->add<DockPanel>("pnlServices");
    pnlServices->setCaption("Сервисы");
    pnlServices->setAlign(Align::Client);
    pnlServices->setVisible(false);
    pnlServices->setFloatSite(make<FloatDockSite>("pnlServicesFloat"));
    // Closing the panel by its own button must release the tool button too, since the button's
    // state is what is stored for the next opening.
    pnlServices->OnClose = [this](Component*) {
        btnShowServices->setDown(false);
        DockSiteRight->setVisible(false);
    };
    StatusBar = add<TcsStatusBar>("StatusBar1");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;

    TimerShowInfo = make<Timer>("TimerShowInfo");
    TimerShowInfo->setInterval(300);
    TimerShowInfo->setEnabled(false);
    TimerShowInfo->OnTimer = [this](Component*) { TimerShowInfoTimer(); };

    // Nothing is stored for a list that did not become ready: its settings were never loaded, and
    // defaults would overwrite what the user has. The layout is saved while the query is still
    // open. The form is freed afterwards, so pointers to it end here.
    OnClose = [this](Component*, CloseAction& action) {
        if (Model.Ready) {
            if (Model.Shop.User) Model.Shop.User->WriteProfile("AnySpr_" + std::to_string(Model.IdTypeSpr), "IsShowClosed",
                                                             btnShowClosed->down() ? "1" : "0");
            if (Model.Shop.User && btnShowServices->visible())
                Model.Shop.User->WriteProfile("AnySpr_" + std::to_string(Model.IdTypeSpr), "IsShowServices",
                                              btnShowServices->down() ? "1" : "0");
            try {
                grd->SaveLayoutOfUser();
            } catch (const std::exception& e) {
                // A layout that cannot be stored never keeps the window open.
                WriteErrorLog(std::string("TfrmAnyTableSprList.FormClose: ") + e.what());
            }
            if (qSpr.active()) qSpr.close();
            Model.SaveFilter(profileDir());
            Model.Shop.ClearFieldLengthCache(Model.Def.TableName);
            // The reports read the common variables once: they take the changes now.
            if (Model.Def.TableName == "COMMONVARIABLES") {
                try {
                    if (TcsReport* report = MainReport()) report->InitVariables();
                } catch (...) {
                    LogSwallowedError("the reload of the common report variables");
                }
            }
        }
        action = CloseAction::Free;
    };
}

TfrmAnyTableSprList::~TfrmAnyTableSprList() {
    // Another list may have become the current one since this was opened; its pointer must not be
    // cleared.
    if (AnyTableSprListWindow == this) AnyTableSprListWindow = nullptr;
    // The scanner must not call a list that is gone. A list left open when
    // the main window closes outlives its business object: only a live one
    // (still the main one) has a scanner to hand back.
    if (&Model.Shop == MainShop && Model.Shop.Devices && Model.Shop.Devices->Scaner &&
        Model.Shop.Devices->Scaner->HandlerObject() == this) {
        try {
            Model.Shop.Devices->ScanerToDefault();
        } catch (...) {
            LogSwallowedError("the scanner's return to its default handler");
        }
    }
    // Handler and data source are detached before the members are destroyed, so nothing that
    // happens while the query goes away can call into a half-destroyed form.
    qSpr.afterScroll = nullptr;
    datSpr.setDataSet(nullptr);
}

std::string TfrmAnyTableSprList::profileDir() const {
    // A user without a profile folder, or no user at all, keeps the filter in the working
    // directory.
    return Model.Shop.User && !Model.Shop.User->ProfilePath.empty() ? Model.Shop.User->ProfilePath : std::string(".");
}

// The order matters: the model first, then the command states, the columns, the report keys, the
// extension, the stored layout and last the query. The layout can be applied only to columns that
// exist, and InitQuery takes the sort from the grid the layout has set up. On an early return
// Ready is false and the caller frees the form.
void TfrmAnyTableSprList::InitList() {
    Modified = false;
    setHelpContext(*this, Model.TaskId);
    if (!Model.InitList(profileDir())) return;
    // Without the switch the closed records stay hidden, because ShowClosed below needs the button
    // to be visible as well as pressed.
    if (Model.HideStatus || !Model.HasClosedSwitch()) {
        btnShowClosed->setVisible(false);
        // The user's last choice is restored just when the definition does not hide closed
        // records; if it does, the button starts released whatever was stored.
        itemHideStatus->setVisible(false);
    } else if (!Model.Def.HideClosed && Model.Shop.User) {
        std::string shown;
        Model.Shop.User->ReadProfileString("AnySpr_" + std::to_string(Model.IdTypeSpr), "IsShowClosed", shown, "0");
        btnShowClosed->setDown(shown == "1");
    }
    Model.ShowClosed = btnShowClosed->visible() && btnShowClosed->down();
    // The restaurant price list shows the services of its rows beside them.
    const TAnyTableServicesHooks& services = AnyTableServicesHooks();
    // The module must supply both hooks, one to build the frame and one to fill it. The frame is
    // built once and kept if InitList runs again.
    if (UpperCaseRus(Trim(Model.Def.TableName)) == "RESTAURANT_PRICE" && services.CreateFrame &&
        services.ShowForRecord) {
        if (!frmServicesKart) frmServicesKart = services.CreateFrame(*pnlServices);
        btnShowServices->setVisible(frmServicesKart != nullptr);
    }
    if (btnShowServices->visible()) {
        std::string shown;
        if (Model.Shop.User)
            Model.Shop.User->ReadProfileString("AnySpr_" + std::to_string(Model.IdTypeSpr), "IsShowServices", shown,
                                               "0");
        btnShowServices->setDown(shown == "1");
        // The query is usually not open yet, so the click below opens an empty panel. With
        // LastInfoId at 0 the timer sees the first record as a new one and fills the panel after
        // the list has been read.
        LastInfoId = 0;
        TimerShowInfo->setEnabled(true);
        btnShowServicesClick();
    }
    // The question comes before the query, so an unfiltered read of a large table is avoided.
    // Cancel marks the model not ready, and ShowAnyTableSprList then drops the window without
    // showing it.
    if (Model.Def.AskFilterOnOpen) {
        TAnyTableFilter f = Model.Filter;
        if (!SetAnyTableFilter(f, Model.Def.AliasName, Model.Def.TableName, Model.IdTypeSpr)) {
            Model.Ready = false;
            return;
        }
        Model.Filter = f;
    }
    // When the list is opened to choose a record, the viewing command goes together with its key.
    // grdDblClick depends on this: with the item hidden, a double click chooses the row.
    if (PickMode) {
        itemEnter->setEnabled(false);
        itemEnter->setVisible(false);
        itemEnter->setShortCut(0);
    }
    // The commands the user's rights on the table allow.
    btnInsert->setEnabled(Model.CanInsert());
    btnCopy->setEnabled(Model.CanInsert());
    btnEdit->setEnabled(Model.CanEdit());
    btnDelete->setEnabled(Model.CanDelete());
    itemPacketDelDoc->setVisible(Model.CanDelete());
    // Printing and the reports need right 24 while rights on printing are used.
    const bool printLocked = Model.Shop.UseRightsOnPrint && !Model.HasRight(24);
    btnPrint->setEnabled(!printLocked);
    btnPreview->setEnabled(!printLocked);
    // For documents the command stays visible even without the right; itemStatusClick then says
    // that the right is missing.
    itemStatus->setVisible(Model.CanChangeStatus() || (Model.Def.StatusAsDocument && !Model.HideStatus));
    itemCloseDoc->setVisible(Model.Def.StatusAsDocument && !Model.HideStatus);
    InsertRecord->SetFieldId(Model.Def.FieldPrefix + "ID");
    MakeColumns();
    // Report keys are added before the extension, whose check for taken keys walks the items of
    // this popup.
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& id) { OnPreviewReportClick(id); };
    host.DataSet = &qSpr;
    AddReportHotKeys(Model.Shop, ppp, Model.Def.ReportForms, 0, false, host);
    applyExtension();
    // The restaurant's logs and payments open the guest account (or
    // pre-account) their row belongs to.
    {
        static const char* const kAccountTables[] = {
            "RESTAURANT_ORDERS", "RESTAURANT_ACCOUNTPAYMENTS", "RESTAURANT_PREACCOUNTPAYMENTS", "RESTAURANT_ACCOUNTLOGS",
            "RESTAURANT_ACCOUNTADVANCES", "RESTAURANT_PREACCOUNTS", "RESTAURANT_CABINETLOGS",
            "RESTAURANT_DELETIONINORDERS", "RESTAURANT_RESOURCELOGS", "RESTAURANT_ACCOUNTCHEQUES",
            "RESTAURANT_BALANCEACCOUNTS", "RESTAURANT_EXPENSESLOGS", "RESTAURANT_PRINTQUEUE", "RESTAURANT_ORDERSTATES",
            "RESTAURANT_ACCOUNTRESOURCES"};
        const std::string& t = Model.Def.TableName;
        // One definition is recognised by its alias, the others by their table. A table added here
        // must have an IDACCOUNT field, which the button reads.
        const bool shown = Model.Def.AliasName == "RSTEXPAYS" ||
                           std::any_of(std::begin(kAccountTables), std::end(kAccountTables), [&](const char* n) { return t == n; });
        btnRstAccount->setVisible(shown);
        btnRstAccount->setCaption(t == "RESTAURANT_PREACCOUNTPAYMENTS" ? "Предварительный счет" : "Гостевой счет");
    }
    // "Подробно" of a table whose module has a detail window.
    if (const TAnyTableDetailWindow* detail = AnyTableDetailWindow(Model.Def.TableName)) {
        btnDetailinfo->setVisible(true);
        btnDetailinfo->setEnabled(detail->EnableRight <= 0 || Model.HasRight(detail->EnableRight));
    } else {
        btnDetailinfo->setVisible(false);
    }
    // The user's own layout of the table's grid, where users keep theirs; the
    // grid keeps of a stored layout only the columns it has.
    grd->GridOwnerName = "AnySpr_" + std::to_string(Model.IdTypeSpr);
    grd->LoadLayoutOfUser();
    StatusBar->ShowShortcuts();
    InitQuery();
    openQuery();
    // Called directly so that buttons and memos are right after opening, for a list without rows
    // too.
    qSprAfterScroll();
}

void TfrmAnyTableSprList::qSprAfterScroll() {
    // A posted document (or a delivery under way) is not edited nor deleted here.
    const std::string P = Model.Def.FieldPrefix;
    // A missing field, a null and an empty list all read as 0, the status of a draft, so they do
    // not block editing by themselves.
    auto statusOf = [&](const std::string& Field) {
        qx::db::Field* f = qSpr.active() && !qSpr.isEmpty() ? qSpr.findField(Field) : nullptr;
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    };
    // A module that replaced the command keeps its own rules (and says them).
    auto setEdit = [&](bool On) {
        if (!Extension.Edit) btnEdit->setEnabled(On);
    };
    auto setDelete = [&](bool On) {
        if (!Extension.Delete) btnDelete->setEnabled(On);
    };
    // Documents can be edited and deleted up to status 0; from 1 on both are off. For tables
    // outside these two branches the states set by InitList stay. The rights are asked again here
    // because the status alone must not switch a forbidden button on.
    if (Model.Def.StatusAsDocument && !Model.HideStatus && Model.HasStatusColumn) {
        const int status = statusOf(P + "STATUS");
        setEdit(status < 1 && Model.CanEdit());
        setDelete(status <= 0 && Model.CanDelete());
    } else if (Model.Def.FromTableName == "DELIVERYDOCS" && qSpr.findField(Model.Def.AliasName + "_IDSTATE")) {
        // For this table one condition decides both commands: the state below 1, no editing
        // restriction and right 1.
        const bool open = statusOf(Model.Def.AliasName + "_IDSTATE") < 1 && !Model.Def.RestrictEdit && Model.HasRight(1);
        setEdit(open);
        setDelete(open);
    }
    ShowMemoFields();
    itemPacketDelDoc->setEnabled(InsertRecord->GetMarkedCount() > 0);
}

// The memos are not bound to the query; their text is copied at each move of the cursor. Without a
// record or a value they are emptied, so the text of the previous row does not remain.
void TfrmAnyTableSprList::ShowMemoFields() {
    for (auto& [name, memo] : MemoFields) {
        qx::db::Field* f = qSpr.active() && !qSpr.isEmpty() ? qSpr.findField(name) : nullptr;
        memo->setText(f && !f->isNull() ? f->asString() : std::string());
    }
}

void TfrmAnyTableSprList::MakeColumns() {
    grd->ClearColumns();
    const std::string& P = Model.Def.FieldPrefix;
    const std::map<std::string, std::string> aliases =
        additionAliases(Model.UserFieldList, Model.Def.TableName, Model.Def.AliasName);
    // Freeing the panel frees the memo inside it, and the splitter is found by the name it was
    // given at creation. The pairs are cleared right after, because their pointers are no longer
    // valid.
    for (auto& [name, memo] : MemoFields) {
        if (Component* splitter = findComponent("splMemo_" + name)) splitter->free();
        memo->parent()->free();
    }
    MemoFields.clear();
    if (!Model.HideStatus && Model.HasStatusColumn) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(P + "STATUS");
        if (Model.Def.StatusAsDocument) {
            // The text comes from the status handler of the query's field.
            // Wide enough for "Черновик" in the grid's font.
            c->setTitle("Статус");
            c->setWidth(70);
            c->setAlignment(Alignment::Left);
        } else {
            // A closed record shows the closed picture.
            c->setTitle(" ");
            c->setWidth(20);
            c->SetImageComboBox(2);
        }
        // Group rows count their records.
        c->setFooterKind(FooterKind::Count);
        c->setFooterFormat("Кол. записей = ");
    }
    for (const std::string& entry : Model.UserFieldList) {
        std::string key = qx::os::nameOf(entry);
        const std::string value = qx::os::valueOf(entry);
        // The value has the form "caption;width": "Цена;80" gives the caption and 80. Without a
        // semicolon the caption is empty and the width 0, which becomes 150 below; a width that is
        // not a number ends the same way.
        const size_t semi = value.find(';');
        const std::string caption = semi == std::string::npos || semi == 0 ? std::string() : value.substr(0, semi);
        int width = 0;
        if (semi != std::string::npos) {
            try {
                width = std::stoi(value.substr(semi + 1));
            } catch (...) {
                width = 0;
            }
        }
        std::string field;
        const size_t dot = key.find('.');
        // The name must be the one BuildQuery gave the column. For alias GOODS, "COLOR" and
        // "GOODS.COLOR" both give GOODS_COLOR; "EXTRA.COLOR" gives EXTRA_COLOR, or ADD_1_COLOR if
        // that table stands under an alias.
        if (dot == std::string::npos || key.substr(0, dot) == Model.Def.TableName || key.substr(0, dot) == Model.Def.AliasName)
            field = P + key.substr(dot == std::string::npos ? 0 : dot + 1);
        else
            field = tableAlias(aliases, key.substr(0, dot)) + "_" + key.substr(dot + 1);
        // A reference field shows the name of its record.
        for (const std::string& ref : Model.ReferenceFields)
            if (UpperCaseRus(qx::os::nameOf(ref)) == key) field = UpperCaseRus(qx::os::nameOf(ref));
        const std::string plain = UpperCaseRus(dot == std::string::npos ? key : key.substr(dot + 1));
        // -1 stands for a field without a definition: it becomes an ordinary column, without memo
        // or sum.
        int type = -1;
        for (const TUserFieldDefinition& d : Model.Fields)
            if (UpperCaseRus(d.FieldName) == plain) type = d.FieldType;
        std::string outputKind;
        // A stored report's bytes are no text for a memo: it keeps its column,
        // where Enter shows the report itself.
        if (type == 7 && !storedOutputField(Model.Def.TableName, plain, outputKind)) {
            // A memo below the grid, with a splitter on its top edge.
            auto* panel = add<Panel>("pnlMemo_" + field);
            panel->setAlign(Align::Bottom);
            panel->setHeight(150);
            panel->setCaption("");
            auto* splitter = add<Splitter>("splMemo_" + field);
            splitter->setAlign(Align::Bottom);
            auto* memo = panel->add<Memo>("memo_" + field);
            memo->setAlign(Align::Client);
            memo->setReadOnly(true);
            Font font = memo->font();
            font.name = "Courier New";
            font.size = 10;
            memo->setFont(font);
            MemoFields.emplace_back(field, memo);
            // The field has its memo now and gets no grid column. It is still in the select list,
            // which is where ShowMemoFields reads it.
            continue;
        }
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setWidth(width > 0 ? width : 150);
        const bool yesNo = std::find(Model.YesNoFields.begin(), Model.YesNoFields.end(), field) != Model.YesNoFields.end();
        // A number chosen from a list shows its item's text.
        if (std::find(Model.ListIndexFields.begin(), Model.ListIndexFields.end(), field) != Model.ListIndexFields.end())
            c->setAlignment(Alignment::Left);
        // The first matching rule decides: a check box for yes/no fields, a picture for names with
        // WASPRINTED, a sum in the footer for type 3. ID and names with NDOC get no sum, since
        // adding up such numbers means nothing.
        if (yesNo) c->SetIsCheckBox(true);
        else if (field.find("WASPRINTED") != std::string::npos) c->SetImageComboBox(8);
        else if (type == 3 && field.find("NDOC") == std::string::npos && plain != "ID") c->setFooterKind(FooterKind::Sum);
    }
    // Added under the same condition as in BuildQuery, so the columns have fields behind them.
    // They have no width and stay hidden.
    if (Model.HasColorColumns) {
        GridColumn* color = grd->addColumn("RECORDCOLOR", "", 0);
        color->setVisible(false);
        GridColumn* font = grd->addColumn("RECORDFONT", "", 0);
        font->setVisible(false);
    }
    grd->WidenColumnsToTitles();
}

// Rebuilds the statement from the grid's sort and the model's state. The query is closed just when
// the text has changed; the parameters are set in either case. A search for other text may keep
// the same statement, so callers that need fresh rows close the query themselves, as requery and
// ApplySearch do.
void TfrmAnyTableSprList::InitQuery() {
    Model.SortFields = grd->SortFieldNameFew().empty() ? grd->GetSortFieldName() : grd->SortFieldNameFew();
    const TSqlCondition q = Model.BuildQuery();
    if (q.Text != qSpr.SqlText()) {
        if (qSpr.active()) qSpr.close();
        qSpr.SetSqlText(q.Text);
    }
    q.ApplyTo(qSpr.params());
    RefreshFormCaption();
}

// Does nothing when the query is open already, so a caller that wants the rows read again has to
// close it first.
void TfrmAnyTableSprList::openQuery() {
    if (qSpr.active()) return;
    try {
        qSpr.open();
    } catch (const std::exception&) {
        // One connection check and one retry; a second failure reaches the caller.
        Model.Shop.CheckConnection();
        qSpr.open();
    }
    // The fields exist only once the query is open, so their formats and text handlers are set
    // after each opening. The display changes the shown text; code that reads a field's value
    // still gets the number.
    for (const std::string& f : Model.NumberFormats)
        if (qx::db::Field* field = qSpr.findField(qx::os::nameOf(f))) {
            field->setDisplayFormat(qx::os::valueOf(f));
            // A zero shows as an empty cell.
            Model.Shop.SetGetText(*field, &TShop::NumberGetText);
        }
    if (Model.Def.StatusAsDocument)
        if (qx::db::Field* field = qSpr.findField(Model.Def.FieldPrefix + "STATUS"))
            Model.Shop.SetGetText(*field, &TShop::DocStatusGetText);
    // A time of day shows without its date.
    for (const TUserFieldDefinition& d : Model.Fields)
        if (d.FieldType == 24)
            if (qx::db::Field* field = qSpr.findField(Model.Def.FieldPrefix + UpperCaseRus(d.FieldName)))
                field->setOnGetText([](const qx::db::Field& F, bool) {
                    return F.isNull() ? std::string() : FormatDateTime("hh:nn:ss", F.asDateTime());
                });
    // A field chosen from a list of items shows its item's text.
    ApplyUserFieldDisplay(qSpr, {}, Model.ListIndexFields, Model.ListIndexTexts);
    // The sort mark is known and field-sized columns have their widths now.
    grd->WidenColumnsToTitles();
}

// Closing first forces a new read even if the statement is unchanged. The position is lost by
// this, so callers that want to stay on a record remember its id and locate it afterwards.
void TfrmAnyTableSprList::requery() {
    if (qSpr.active()) qSpr.close();
    InitQuery();
    openQuery();
}

// If the statement fails, the user sees the error with its text, and the list is opened again
// without filter and search so that the window stays usable. A failure of that second opening goes
// to the caller.
void TfrmAnyTableSprList::ApplySearch() {
    InitQuery();
    if (qSpr.active()) qSpr.close();
    try {
        openQuery();
    } catch (const std::exception& e) {
        ShowMessageCaption(std::string("Ошибка\n") + e.what() + "\n\n" + qSpr.SqlText(), "Ошибка выполнения запроса", 0);
        Model.Filter = {};
        Model.SearchActive = false;
        InitQuery();
        openQuery();
    }
    RefreshFormCaption();
}

void TfrmAnyTableSprList::RefreshFormCaption() {
    std::string column;
    if (Model.SearchActive && !Model.SearchField.empty()) {
        // The searched column is written with a dot and the grid's with an underscore: GOODS.NAME
        // becomes GOODS_NAME, whose column supplies the title. If the grid does not show that
        // column, the caption goes without its name.
        const std::string field = ReplaceSubStr(".", Model.SearchField, "_");
        std::string shortName = field;
        if (field.rfind(Model.Def.AliasName + "_", 0) == 0) shortName = Model.Def.FieldPrefix + field.substr(Model.Def.AliasName.size() + 1);
        if (GridColumn* c = grd->ColumnByField(shortName)) column = c->title();
    }
    setCaption(Model.Caption(column));
}

void TfrmAnyTableSprList::navBtnFilter() {
    TAnyTableFilter f = Model.Filter;
    if (!SetAnyTableFilter(f, Model.Def.AliasName, Model.Def.TableName, Model.IdTypeSpr)) return;
    Model.Filter = f;
    if (Model.Filter.On()) Model.SearchActive = false;
    requery();
}

// Both boxes are emptied under the flag; otherwise each change of text would start a query before
// the one at the end.
void TfrmAnyTableSprList::navBtnFilterOff() {
    Model.FilterOff();
    settingSearch_ = true;
    edtIncrSearch->setText("");
    edtContextSearch->setText("");
    settingSearch_ = false;
    requery();
}

void TfrmAnyTableSprList::btnShowClosedClick() {
    Model.ShowClosed = btnShowClosed->visible() && btnShowClosed->down();
    requery();
}

// The id is remembered before the rows are read again, and the cursor returns to it. If the record
// is gone or no longer meets the conditions, it is simply not found.
void TfrmAnyTableSprList::navBtnRefresh() {
    const int id = CurrentId();
    requery();
    if (id > 0) qSpr.locate(Model.Def.FieldPrefix + "ID", qx::db::Value(id));
}

// 0 stands for "no record": query closed, list empty or key null. The commands that work on one
// record test for it before they do anything.
int TfrmAnyTableSprList::CurrentId() const {
    if (!qSpr.active() || qSpr.isEmpty()) return 0;
    qx::db::Field* f = qSpr.findField(Model.Def.FieldPrefix + "ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// ------------------------------------------------------------------ commands

namespace {

int listStatusOf(const TcsQuery& q, const std::string& Prefix) {
    qx::db::Field* f = q.findField(Prefix + "STATUS");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

} // namespace

namespace {

// The list's own row as the caller the card brings up to date: its
// columns under the table's prefix, the addition tables' columns, the
// texts of reference fields and the columns of parent-dependent fields.
TAnyTableCaller listCaller(TfrmAnyTableSprList& List) {
    // The card receives a pointer to the list's own query and works on its current row. The list
    // must therefore stay open while the card is shown.
    TAnyTableCaller c;
    c.DataSet = &List.qSpr;
    c.FieldPrefix = List.Model.Def.FieldPrefix;
    c.RelatedTables = List.Model.AdditionTables;
    c.ResultTexts = List.Model.ReferenceFields;
    c.TaskId = List.Model.RightsTask();
    // The lookup map also holds helper lines whose names end with ".".
    for (const std::string& l : List.Model.ParentLookupFields) {
        // Of the lookup lines, those are passed on whose value has the form FIELD.COLUMN and whose
        // name is a real column name.
        const std::string name = qx::os::nameOf(l);
        if (!name.empty() && name.back() != '.' && qx::os::valueOf(l).find('.') != std::string::npos)
            c.ResultValues.push_back(l);
    }
    return c;
}

} // namespace

void TfrmAnyTableSprList::navBtnInsert() {
    // The new record comes into the list's rows through the card; no re-query.
    TAnyTableCaller caller = listCaller(*this);
    BeforeEdit();
    // The two ids after the definition tell the kind of call: 0 and 0 for an empty new record, 0
    // and a source id for a copy, the same id twice for editing.
    EditAnyTableRecordFor(caller, Model.Def.TableName, Model.IdTypeSpr, 0, 0, Model.Def.IdAfterSaveScript);
    AfterEdit();
    Modified = true;
    // The cursor may already stand on the new row; locate runs just when it does not.
    if (LastAnyTableRecordId > 0 && CurrentId() != LastAnyTableRecordId)
        qSpr.locate(Model.Def.FieldPrefix + "ID", qx::db::Value(LastAnyTableRecordId));
}

void TfrmAnyTableSprList::navBtnCopy() {
    const int source = CurrentId();
    if (source <= 0) return;
    TAnyTableCaller caller = listCaller(*this);
    BeforeEdit();
    EditAnyTableRecordFor(caller, Model.Def.TableName, Model.IdTypeSpr, 0, source, Model.Def.IdAfterSaveScript);
    AfterEdit();
    Modified = true;
    const int id = LastAnyTableRecordId;
    requery();
    if (id > 0) qSpr.locate(Model.Def.FieldPrefix + "ID", qx::db::Value(id));
}

void TfrmAnyTableSprList::navBtnEdit() {
    const int id = CurrentId();
    if (id <= 0) return;
    TAnyTableCaller caller = listCaller(*this);
    BeforeEdit();
    EditAnyTableRecordFor(caller, Model.Def.TableName, Model.IdTypeSpr, id, id, Model.Def.IdAfterSaveScript);
    AfterEdit();
    Modified = true;
    navBtnRefresh();
}

void TfrmAnyTableSprList::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0) return;
    // A refused or failed deletion returns false, and then neither the marks nor the rows are
    // touched.
    if (DeleteAnyTableRecord(Model.Shop, nullptr, caption(), Model.Def.TableName, Model.IdTypeSpr, id)) {
        Modified = true;
        // A record that is gone cannot stay among the marked ones.
        if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
        // Only its row leaves the list: no re-query, so the user stays at the
        // same position (the last row when the deleted one was the last).
        if (CurrentId() == id || qSpr.locate(Model.Def.FieldPrefix + "ID", qx::db::Value(id))) qSpr.deleteRecord();
    }
}

namespace {

// The kind of stored output a blob field of a table holds: the lines
// "TABLE.FIELD=FRP|RTF|TXT" of ИНТЕРФЕЙС / MemoFieldsType, else for the
// tables of saved and printed reports an empty kind (read from the bytes).
// False for any other field.
bool storedOutputField(const std::string& Table, const std::string& Field, std::string& Kind) {
    // The first setting line with this key and a known kind decides, so a setting overrides the
    // built-in answer below. "REPORTPRINTACTION.REPORTBODY=RTF" gives RTF; without that line the
    // same field returns true with an empty kind. A line with another kind is passed over.
    const std::string key = UpperCaseRus(Table) + "." + UpperCaseRus(Field);
    if (MainShop && MainShop->csCommonSetting) {
        std::vector<std::string> lines;
        MainShop->csCommonSetting->ReadMemo("ИНТЕРФЕЙС", "MemoFieldsType", lines,
                                            "Содержимое BLOB полей справочников (ТАБЛИЦА.ПОЛЕ=FRP, RTF или TXT)");
        for (const std::string& line : lines) {
            if (UpperCaseRus(Trim(qx::os::nameOf(line))) != key) continue;
            const std::string kind = UpperCaseRus(Trim(qx::os::valueOf(line)));
            if (kind == "FRP" || kind == "RTF" || kind == "TXT") {
                Kind = kind;
                return true;
            }
        }
    }
    Kind.clear();
    return key == "PREVIEWREPORTLIST.REPORTPREVIEW" || key == "REPORTPRINTACTION.REPORTBODY";
}

} // namespace

// False means that the selected column is not a stored report, and itemEnterClick goes on to open
// the record. Columns of joined tables do not carry the list's prefix and are left to the record
// view as well.
bool TfrmAnyTableSprList::ShowStoredOutputOfColumn(int Id) {
    const GridColumn* column = grd->selectedColumn();
    const std::string& prefix = Model.Def.FieldPrefix;
    if (!column || prefix.empty() || column->fieldName().rfind(prefix, 0) != 0) return false;
    const std::string field = column->fieldName().substr(prefix.size());
    std::string kind;
    if (!storedOutputField(Model.Def.TableName, field, kind)) return false;
    // The field name goes into the statement only as a column the table has.
    bool known = false;
    for (const TCatalogueField& f : CatalogueFields(ConnectionByName(MainConnectionName), Model.Def.TableName))
        if (UpperCaseRus(f.Name) == UpperCaseRus(field)) known = true;
    if (!known) return false;
    // The content is read by id at this moment rather than taken from the list's row. A null gives
    // empty bytes, a blob its raw bytes, and another type its text.
    const qx::db::Value body =
        SelectOneValue(MainConnectionName,
                       "SELECT " + qx::db::sqlIdentifier(UpperCaseRus(field)) + " FROM " +
                           qx::db::sqlIdentifier(UpperCaseRus(Model.Def.TableName)) + " WHERE ID = :Id",
                       {{"Id", qx::db::Value(Id)}});
    const std::string bytes =
        body.isNull() ? std::string() : body.is<qx::db::Blob>() ? body.get<qx::db::Blob>().bytes : body.asString();
    ShowSavedReportOutput(bytes, kind);
    return true;
}

void TfrmAnyTableSprList::itemEnterClick() {
    const int id = CurrentId();
    if (id <= 0) return;
    // Enter in the column of a stored report shows the report itself.
    if (ShowStoredOutputOfColumn(id)) return;
    BeforeEdit();
    ViewAnyTableRecord(Model.Def.TableName, Model.IdTypeSpr, id, Model.RightsTask());
    AfterEdit();
}

// As long as viewing is available, a double click views the record. In pick mode InitList has
// hidden that command, so the click stores the id and closes the window with OK.
void TfrmAnyTableSprList::grdDblClick() {
    if (itemEnter->visible() && itemEnter->enabled()) {
        itemEnterClick();
        return;
    }
    const int id = CurrentId();
    if (PickMode && id > 0) {
        ChosenId = id;
        setModalResult(mr::Ok);
    }
}

// Without marks the work is the current record and no question is asked. With marks the user
// chooses through InsertRecord, and an empty result means that there is nothing to do.
std::vector<int> TfrmAnyTableSprList::ChooseWorkList(const std::string& Caption) {
    std::vector<int> ids;
    const int current = CurrentId();
    if (InsertRecord->GetMarkedCount() == 0) {
        if (current > 0) ids.push_back(current);
        return ids;
    }
    InsertRecord->ChooseWorkList(Caption, current);
    for (const std::string& m : InsertRecord->WorkList)
        if (const int id = std::atoi(m.c_str()); id > 0) ids.push_back(id);
    return ids;
}

void TfrmAnyTableSprList::itemStatusClick() {
    const int id = CurrentId();
    if (id <= 0 || !Model.HasStatusColumn) return;
    if (!Model.CanChangeStatus()) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    const int status = listStatusOf(qSpr, Model.Def.FieldPrefix);
    // The current row decides what is offered, and the same target then goes to every chosen
    // record. If the current document has status 0, all chosen ones are to become 1, even those
    // that differ from it now.
    if (status >= 2) {
        ShowWarning("Режим предназначен для обработки документов в статусе <Чистовик> и <Черновик>");
        return;
    }
    int target = 0;
    std::string name, title;
    if (Model.Def.StatusAsDocument) {
        target = status > 0 ? 0 : 1;
        name = status > 0 ? "Черновик" : "Чистовик";
        title = "Изменение статуса документов на <" + name + ">";
    } else {
        // Outside documents the status just switches between open (0) and closed (-1); a positive
        // status counts as open and is closed.
        target = status < 0 ? 0 : -1;
        name = status < 0 ? "Открыт" : "Закрыт";
        title = "Изменение статуса на <" + name + ">";
    }
    const std::vector<int> work = ChooseWorkList(title);
    if (work.empty()) return;
    std::vector<std::string> errors;
    const std::string idField = Model.Def.FieldPrefix + "ID";
    const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Изменение статуса");
    int position = 0;
    for (int each : work) {
        ++position;
        wait->ShowMessage(work.size() == 1 ? std::string("Изменение статуса")
                                           : "Изменение статуса: " + std::to_string(position));
        std::string reason;
        // The record is made current first, because its own status is read from the row and passed
        // along with the target. A record outside the list cannot supply it and becomes an error
        // line.
        if (!qSpr.locate(idField, qx::db::Value(each))) {
            // The record may be gone, or only filtered out of this list.
            const bool inDatabase = !SelectRows(MainConnectionName,
                                                "SELECT Id FROM " + CheckedTableName(Model.Shop.Connection(), Model.Def.TableName) +
                                                    " WHERE Id = :Id",
                                                {{"Id", each}})
                                         .Empty();
            reason = inDatabase ? "Запись не найдена текущем массиве записей"
                                : "Запись не найдена в базе данных  (Возможно удалена с другой рабочей станции)";
        } else {
            Modified = true;
            // A failure of one record is its error line; the others go on.
            try {
                if (ChangeAnyTableRecordStatus(Model.Shop, Model.Def.TableName, each,
                                               listStatusOf(qSpr, Model.Def.FieldPrefix), target, reason)) {
                    // A record that went through loses its mark. One that failed keeps it, so the
                    // command can be repeated on the rest.
                    if (InsertRecord->IsMarked(each)) InsertRecord->UnmarkRecord(each);
                    continue;
                }
            } catch (const std::exception& e) {
                reason = std::string("Изменение статуса завершено с ошибкой. Текст ошибки: ") + e.what();
            }
        }
        errors.push_back(" " + reason);
    }
    wait->HideMessage();
    if (!errors.empty()) {
        std::string text;
        for (const std::string& e : errors) text += (text.empty() ? "" : "\n") + e;
        ShowMessageCaption(text, "Ошибки при изменение статуса на " + name, 0);
    }
    // The rows are read again once, after the whole run, and the cursor returns to the record it
    // started from.
    requery();
    qSpr.locate(idField, qx::db::Value(id));
}

void TfrmAnyTableSprList::itemPacketDelDocClick() {
    const int marked = InsertRecord->GetMarkedCount();
    if (marked == 0) {
        ShowInfo("Режим предназначен для пакетного удаления. Не найдено отмеченных записей");
        return;
    }
    if (!AskQuestion("Пакетное удаление записей", "Внимание!!! Предпринимается попытка удалить " +
                                                      std::to_string(marked) + " записей.\nУдалять? "))
        return;
    if (!Model.CanDelete()) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    // Marks are kept as text; an entry that does not give a positive id is left out.
    std::vector<int> ids;
    for (const std::string& m : InsertRecord->Marks())
        if (const int id = std::atoi(m.c_str()); id > 0) ids.push_back(id);
    TAnyTablePacketDeletion done;
    const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Удаление записей.");
    try {
        done = DeleteAnyTableRecords(Model.Shop, Model.Def.TableName, Model.IdTypeSpr, ids, Model.Def.StatusAsDocument,
                                     [&](int Processed, int Deleted) {
                                         wait->ShowMessage("Удаление записей. Обработано: " + std::to_string(Processed) +
                                                           " Удалено: " + std::to_string(Deleted));
                                     });
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("itemPacketDelDocClick: Пакетное удаление записей ") + e.what());
        ShowError(std::string("Пакетное удаление записей ") + e.what());
    }
    wait->HideMessage();
    // Marks are removed just for the records reported as deleted. The others stay marked, so the
    // user can see them and try again.
    for (int id : done.DeletedIds) InsertRecord->UnmarkRecord(id);
    if (done.Deleted > 0) Modified = true;
    const std::vector<std::string> report = done.Report();
    // Without errors the first line of the report is enough; otherwise all its lines are shown
    // together.
    if (done.Errors.empty()) {
        ShowInfo(report.front());
    } else {
        std::string text;
        for (const std::string& line : report) text += (text.empty() ? "" : "\n") + line;
        ShowMessageCaption(text, "Пакетное удаление записей", 0);
    }
    navBtnRefresh();
}

void TfrmAnyTableSprList::navBtnPrint() { qx::report::PrintGrid(*grd, caption()); }

void TfrmAnyTableSprList::OnPreviewReportClick(const std::string& ReportList) {
    const int id = CurrentId();
    // A report works on the marked records, or on the current one if none is marked. Their ids are
    // handed over through FillInsertDoc before the report starts.
    std::vector<std::string> marks = InsertRecord->Marks();
    if (marks.empty() && id > 0) marks.push_back(std::to_string(id));
    Model.Shop.FillInsertDoc(Model.Def.TableName, marks);
    ReportVariables().Set("IdTypeSpr", ::Variant(Model.IdTypeSpr));
    ReportVariables().Set("TableName", ::Variant(Model.Def.TableName));
    ReportVariables().Set("IdSpr", ::Variant(id));
    // The request to refresh can come back in either of two places, so both are set to false
    // first. A value left by an earlier report would otherwise cause a needless re-query.
    ReportVariables().Set("isRefreshReestr", ::Variant(false));
    Model.Shop.SetConst("isRefreshReestr", ::Variant(false));
    // A handler set by the opener replaces the whole choice. Otherwise a blank list opens report
    // 42 and any other text goes to the report function.
    if (OnPreviewReport) {
        OnPreviewReport(ReportList);
    } else if (Trim(ReportList).empty()) {
        PreviewReportById(42);
    } else {
        std::vector<::Variant> args{::Variant(ReportList)};
        ::Variant result;
        ReportUserFunction("FR_PREVIEWREPORT", args, result);
    }
    // A report or its script may ask for the list to be read again.
    if (ReportVariables().Get("isRefreshReestr").asBoolOr(false) ||
        Model.Shop.GetConst("isRefreshReestr").asBoolOr(false))
        navBtnRefresh();
}

void TfrmAnyTableSprList::itemCloseDocClick() {
    const int id = CurrentId();
    if (id <= 0 || !Model.Def.StatusAsDocument) return;
    // Moves one document between posted and closed: 1 becomes 2 with right 5, and 2 becomes 1 with
    // right 6. Other statuses are refused. The command works on the current record and ignores
    // marks, and the logged action has the number of the right that was used.
    const int status = listStatusOf(qSpr, Model.Def.FieldPrefix);
    int target = 0;
    if (status == 1) {
        if (!Model.HasRight(5)) {
            ShowInfo("Уточните свои права у администратора");
            return;
        }
        target = 2;
    } else if (status == 2) {
        if (!Model.HasRight(6)) {
            ShowWarning("Уточните свои права у администратора");
            return;
        }
        target = 1;
    } else {
        ShowWarning("Режим предназначен для обработки документов в статусе <Чистовик> и <Закрыт>");
        return;
    }
    Modified = true;
    std::string reason;
    if (!ChangeAnyTableRecordStatus(Model.Shop, Model.Def.TableName, id, status, target, reason)) {
        ShowError("Ошибка при изменении статуса: " + reason);
        return;
    }
    if (Model.Shop.User) Model.Shop.User->WriteDocAction(0, id, target == 2 ? 5 : 6, Model.Def.TableName, "", 0);
    navBtnRefresh();
}

// ------------------------------------------------------------------ a module's extension

namespace {

const char* const kNoRightsText = "Уточните свои права у администратора";

// The short cuts a person can fire from the list: its visible popup items
// (with their submenus) and the grid's mark keys.
void ownShortCuts(const MenuItem& Item, std::vector<ShortCut>& Out) {
    // A hidden item is skipped together with its submenu, so its key is free for an extension. A
    // disabled one still holds its key.
    for (const MenuItem* i : Item.items()) {
        if (!i->visible()) continue;
        if (i->shortCut()) Out.push_back(i->shortCut());
        ownShortCuts(*i, Out);
    }
}

} // namespace

void TfrmAnyTableSprList::applyExtension() {
    if (!Extension.ViewCaption.empty()) itemEnter->setCaption(Extension.ViewCaption);
    statusReplaced_ = bool(Extension.Status);
    if (statusReplaced_) {
        itemStatus->setVisible(true);
        itemStatus->setEnabled(Extension.StatusRights.Granted(Model));
    }
    // The captions and the status command above are set on each run, but the commands are added
    // once: a second InitList finds CommandItems filled and adds no duplicates.
    if (!CommandItems.empty() || Extension.Commands.empty()) return;
    // A module's own packet deletion or search takes the key of the list's.
    for (MenuItem* own : {itemPacketDelDoc, itemSearchById})
        for (const TAnyTableListCommand& c : Extension.Commands)
            if (own && own->shortCut() && !Trim(c.ShortCut).empty() && textToShortCut(Trim(c.ShortCut)) == own->shortCut())
                own->setShortCut(0);
    // Collected after the list's own items have given up the keys an extension claims; otherwise
    // those keys would be reported as taken.
    std::vector<ShortCut> taken{textToShortCut("Space"), textToShortCut("Ctrl+A"), textToShortCut("Ctrl+D")};
    ownShortCuts(ppp->items(), taken);
    std::vector<std::pair<std::string, MenuItem*>> submenus;
    for (size_t i = 0; i < Extension.Commands.size(); ++i) {
        const TAnyTableListCommand& c = Extension.Commands[i];
        MenuItem* parent = &ppp->items();
        // The positions count from the list's own first item: the
        // navigator's "Меню" and its separator stand above it.
        const int lead = dynamic_cast<TNavigatorPopup*>(ppp) && dynamic_cast<TNavigatorPopup*>(ppp)->MenuMenuItem() ? 2 : 0;
        // A negative position appends. Position 0 with a lead of 2 gives index 2, the place of the
        // list's first own item, and a position beyond the end is cut to the end.
        int position = c.Position < 0 ? ppp->items().count() : std::min(c.Position + lead, ppp->items().count());
        // Commands with the same submenu caption share one submenu. The first of them creates it
        // at its position; the positions of the later ones are ignored and they are appended in
        // order.
        if (!c.Submenu.empty()) {
            auto found = std::find_if(submenus.begin(), submenus.end(),
                                      [&c](const auto& s) { return s.first == c.Submenu; });
            if (found == submenus.end()) {
                submenus.emplace_back(c.Submenu, ppp->items().insert(position, c.Submenu));
                found = submenus.end() - 1;
            }
            parent = found->second;
            position = parent->count();
        }
        if (c.Caption == "-") {
            CommandItems.push_back(parent->insert(position, "-"));
            continue;
        }
        ShortCut key = 0;
        if (!Trim(c.ShortCut).empty()) {
            key = textToShortCut(Trim(c.ShortCut));
            // An unreadable or already taken key is a mistake in the module's command table, so it
            // stops the opening with an exception instead of leaving a command that does not
            // react.
            if (!key) throw std::logic_error("Неизвестная комбинация клавиш команды \"" + c.Caption + "\": " + c.ShortCut);
            if (std::find(taken.begin(), taken.end(), key) != taken.end())
                throw std::logic_error("Комбинация клавиш " + c.ShortCut + " команды \"" + c.Caption +
                                       "\" уже занята в списке \"" + Model.BaseCaption + "\"");
            taken.push_back(key);
        }
        // The handler keeps the index and not a reference, and runCommand checks it against the
        // current list, so it stays valid if the vector moves its elements.
        MenuItem* item = parent->insert(position, c.Caption, key, [this, i](Component*) { runCommand(i); });
        if (!c.Name.empty()) item->setName(c.Name);
        const bool enabled = c.Rights.Granted(Model);
        item->setEnabled(enabled);
        CommandItems.push_back(item);
        if (c.BarButton) {
            ToolButton* button = tbMain->addButton(c.Name.empty() ? std::string() : "btn" + c.Name, c.Caption);
            button->setHint(c.Hint);
            button->setEnabled(enabled);
            button->OnClick = [this, i](Component*) { runCommand(i); };
            CommandButtons.push_back(button);
        }
    }
}

void TfrmAnyTableSprList::runCommand(size_t Index) {
    if (Index >= Extension.Commands.size()) return;
    const TAnyTableListCommand& c = Extension.Commands[Index];
    // The rights are asked again at the moment of use. The state of the item and its button dates
    // from InitList.
    if (!c.Rights.Granted(Model)) {
        ShowInfo(kNoRightsText);
        return;
    }
    if (c.Run) c.Run(*this);
}

void TfrmAnyTableSprList::runStatus() {
    if (!statusReplaced_) {
        itemStatusClick();
        return;
    }
    if (!Extension.StatusRights.Granted(Model)) {
        ShowInfo(kNoRightsText);
        return;
    }
    Extension.Status(*this);
}

bool TfrmAnyTableSprList::refusedShortCut(KeyCode Key, ShiftState Shift) {
    // Only where the popup's keys reach: the grid has the focus.
    bool reached = false;
    // Goes from the focused control up through its parents until one has this popup. The search
    // boxes are outside the grid, so keys typed there are not answered with a message about
    // rights.
    for (Control* c = activeControl(); c && !reached; c = c->parent()) reached = c->popupMenu() == ppp;
    if (!reached) return false;
    const ShortCut key = makeShortCut(Key, shift::keys(Shift));
    if (!key) return false;
    // A disabled item does not react to its key, so the user would get no answer. For an
    // extension's commands and a replaced status command the reason is shown, and true tells the
    // form that the key is used up.
    std::vector<MenuItem*> items = CommandItems;
    if (statusReplaced_) items.push_back(itemStatus);
    for (MenuItem* item : items)
        if (item->visible() && !item->enabled() && item->shortCut() == key) {
            ShowInfo(kNoRightsText);
            return true;
        }
    return false;
}

void TfrmAnyTableSprList::btnRstAccountClick() {
    const bool pre = Model.Def.TableName == "RESTAURANT_PREACCOUNTPAYMENTS";
    // The row's link to the account is read from the list's own columns. An empty link, or a
    // database without a definition for the account table, ends the command quietly.
    qx::db::Field* f =
        qSpr.active() && !qSpr.isEmpty() ? qSpr.findField(Model.Def.FieldPrefix + (pre ? "IDPREACCOUNT" : "IDACCOUNT")) : nullptr;
    const int account = f && !f->isNull() ? int(f->asInteger()) : 0;
    if (account <= 0) return;
    const std::string table = pre ? "RESTAURANT_PREACCOUNTS" : "RESTAURANT_ACCOUNTS";
    const int definition = AnyTableIdByName(table);
    if (definition <= 0) return;
    BeforeEdit();
    ViewAnyTableRecord(table, definition, account);
    AfterEdit();
    setActiveControl(grd);
}

void TfrmAnyTableSprList::btnDetailinfoClick() {
    const TAnyTableDetailWindow* detail = AnyTableDetailWindow(Model.Def.TableName);
    const int id = CurrentId();
    if (!detail || !detail->Open || id <= 0) return;
    if (detail->EnableRight > 0 && !Model.HasRight(detail->EnableRight)) {
        ShowInfo(kNoRightsText);
        return;
    }
    ReportVariables().Set("IdTypeSpr", ::Variant(Model.IdTypeSpr));
    ReportVariables().Set("TableName", ::Variant(Model.Def.TableName));
    ReportVariables().Set("IdSpr", ::Variant(id));
    ReportVariables().Set("isRefreshReestr", ::Variant(false));
    TAnyTableDetailRequest request;
    request.TableName = Model.Def.TableName;
    request.IdTypeSpr = Model.IdTypeSpr;
    request.IdSpr = id;
    request.RightsTask = Model.RightsTask();
    request.CanCheck = Model.HasRight(8001);
    // The route is copied before the call, so what is being run stays alive even if the registered
    // entry changes while the window is open.
    const TAnyTableDetailRoute open = detail->Open;
    open(request);
}

void TfrmAnyTableSprList::itemUnlockRecordClick() {
    const int id = CurrentId();
    if (id > 0) UnlockAnyTableRecord(Model.Shop, Model.Def.TableName, id);
}

// A code the model does not understand leaves list and boxes alone. For a search the model already
// holds the text; the box is filled just to show it, under the flag that keeps the change from
// starting a second query.
void TfrmAnyTableSprList::BarCodeEvent(std::string_view Code) {
    bool asSearch = false;
    if (!Model.BarCodeFilter(Code, asSearch)) return;
    if (asSearch) {
        settingSearch_ = true;
        edtIncrSearch->setText(Trim(Code));
        settingSearch_ = false;
        ApplySearch();
        return;
    }
    requery();
}

// ------------------------------------------------------------------ keyboard scanner

namespace {

std::string utf8Of(const std::u32string& Text) {
    std::string out;
    for (char32_t c : Text) {
        // The ranges are those of UTF-8: one byte below 0x80, two below 0x800, three below
        // 0x10000, otherwise four. U+0416 gives 0xC0|0x10 = 0xD0 and 0x80|0x16 = 0x96.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Ends the capture and empties it, so the next key starts afresh. A completed scan is returned
// without its line ends; anything else is returned exactly as it was typed, to be given back to
// the user's control.
TScanKeyCapture::Result TScanKeyCapture::finish(bool Complete) {
    Result r;
    std::u32string code;
    for (char32_t c : text_)
        if (c != U'\r' && c != U'\n') code += c;
    if (Complete && text_.size() > 1) {
        r.kind = Result::Scan;
        r.text = utf8Of(code);
    } else {
        r.kind = Result::Release;
        r.text = utf8Of(text_);
    }
    reading_ = false;
    text_.clear();
    return r;
}

TScanKeyCapture::Result TScanKeyCapture::Key(char32_t Ch, double TimeMs) {
    // A capture can begin only with a digit; other first characters pass by untouched. Once it
    // runs, later characters of any kind belong to it.
    if (!reading_) {
        if (Ch < U'0' || Ch > U'9') return {};
        reading_ = true;
        last_ = TimeMs;
        text_ = std::u32string(1, Ch);
        return {Result::Held, {}, false};
    }
    // Digits at 0, 5 and 10 ms followed by Enter at 15 ms are a scan. A digit at 0 and another at
    // 120 ms are typing: the first is released and the second starts a new capture. A gap of
    // exactly 20 ms already counts as typing.
    if (TimeMs - last_ >= kScanGapMs) {
        // Too slow for a scanner: a person typed what was held, and this
        // key is looked at afresh.
        Result r = finish(false);
        // finish has ended the capture, so this call takes the branch above and does not go
        // deeper. keyHeld tells the caller that the new key is being held while the old ones are
        // released.
        r.keyHeld = Key(Ch, TimeMs).kind == Result::Held;
        return r;
    }
    last_ = TimeMs;
    text_ += Ch;
    if (Ch == U'\r') return finish(true);
    return {Result::Held, {}, false};
}

TScanKeyCapture::Result TScanKeyCapture::Tick(double TimeMs) {
    // Without a further key nothing would release a held digit, so the timer asks here whether the
    // gap has passed.
    if (!reading_ || TimeMs - last_ < kScanGapMs) return {};
    return finish(false);
}

// True means that the key must not reach its control now. The common case, a character that is no
// digit while nothing is held, leaves at once and costs no delay.
bool TfrmAnyTableSprList::ScanKey(char32_t Ch, double TimeMs) {
    const bool digit = Ch >= U'0' && Ch <= U'9';
    if (!scan_.Reading() && !digit) return false;
    const TScanKeyCapture::Result r = scan_.Key(Ch, TimeMs);
    switch (r.kind) {
    case TScanKeyCapture::Result::Held: tmrScan_->setEnabled(true); return true;
    case TScanKeyCapture::Result::Scan:
        tmrScan_->setEnabled(false);
        BarCodeEvent(r.text);
        return true;
    case TScanKeyCapture::Result::Release:
        // The held keys are replayed before this key is answered. If it is not held itself, false
        // lets it through after them, so the typed order is kept. The timer goes on just when the
        // new key began another capture.
        replayKeys(r.text);
        tmrScan_->setEnabled(scan_.Reading());
        return r.keyHeld;
    default: return false;
    }
}

void TfrmAnyTableSprList::ScanTick(double TimeMs) {
    const TScanKeyCapture::Result r = scan_.Tick(TimeMs);
    if (r.kind == TScanKeyCapture::Result::Release) replayKeys(r.text);
    if (!scan_.Reading()) tmrScan_->setEnabled(false);
}

void TfrmAnyTableSprList::replayKeys(const std::string& Keys) {
    // Keys held back while it was not yet clear whether a scanner typed
    // them go on to the control that has the focus, as typed.
    Control* target = activeControl();
    if (!target) return;
    // A key handler may free the control in the middle of the text; the watch notices it and the
    // remaining characters are dropped.
    const qx::ui::Watch<Control> alive(target);
    for (char32_t c : toCodePoints(Keys)) {
        if (!alive) return;
        char32_t ch = c;
        target->keyPress(ch);
    }
}

void TfrmAnyTableSprList::SearchByIdClick() {
    const int id = InputIntegerDialog("Введите штрихкод", "Id документа", 0);
    // A typed id takes the same way as a scanned code, so the table and the length of the number
    // decide in BarCodeFilter how it is read.
    BarCodeEvent(std::to_string(id));
}

// The scanner follows the active window: with several lists open, the one activated last receives
// the codes, and it gives the scanner back when it is left.
void TfrmAnyTableSprList::activate() {
    Form::activate();
    bindScanner();
}

void TfrmAnyTableSprList::deactivate() {
    releaseScanner();
    Form::deactivate();
}

void TfrmAnyTableSprList::bindScanner() {
    // Errors of the device are no business of the list.
    try {
        if (Model.Shop.Devices && Model.Shop.Devices->Scaner)
            Model.Shop.Devices->SwitchScaner([this](std::string& Code) { BarCodeEvent(Code); }, this);
    } catch (...) {
        LogSwallowedError("the scanner's routing to the list");
    }
}

void TfrmAnyTableSprList::releaseScanner() {
    try {
        // The handler is taken back only if it is still this list's. Another window may have
        // claimed the scanner in the meantime and must keep it.
        if (Model.Shop.Devices && Model.Shop.Devices->Scaner && Model.Shop.Devices->Scaner->HandlerObject() == this)
            Model.Shop.Devices->ScanerToDefault();
    } catch (...) {
        LogSwallowedError("the scanner's return to its default handler");
    }
}

TAnyTableServicesHooks& AnyTableServicesHooks() {
    static TAnyTableServicesHooks hooks;
    return hooks;
}

void TfrmAnyTableSprList::btnShowServicesClick() {
    // The panel needs the button visible and pressed and the frame created. LastInfoId is set
    // along with the loading, so the timer does not load the same record again.
    const bool show = btnShowServices->visible() && btnShowServices->down() && frmServicesKart;
    pnlServices->setVisible(show);
    DockSiteRight->setVisible(show);
    if (!show) return;
    LastInfoId = CurrentId();
    if (LastInfoId > 0) AnyTableServicesHooks().ShowForRecord(*frmServicesKart, LastInfoId);
}

// Loading is tied to the timer and not to each move of the cursor: running quickly through the
// rows loads just the record that is current at a tick. The id is noted before loading, so a
// record that fails is not tried again every 300 ms.
void TfrmAnyTableSprList::TimerShowInfoTimer() {
    if (!qSpr.active()) return;
    const int id = CurrentId();
    if (id == LastInfoId) return;
    LastInfoId = id;
    if (!pnlServices->visible() || !frmServicesKart || id <= 0) return;
    // The panel is an aid: a failure to read it never disturbs the list.
    try {
        AnyTableServicesHooks().ShowForRecord(*frmServicesKart, id);
    } catch (...) {
        LogSwallowedError("the services panel of a record");
    }
}

// The opener's NAME=value parameters become constants of the business object while a card is open,
// and AfterEdit removes them again. The scanner is released so that codes read in the card do not
// filter the list behind it. The two calls belong together around each card.
void TfrmAnyTableSprList::BeforeEdit() {
    for (const std::string& p : Model.Params)
        if (const std::string name = Trim(qx::os::nameOf(p)); !name.empty()) Model.Shop.SetConst(name, ::Variant(qx::os::valueOf(p)));
    releaseScanner();
}

void TfrmAnyTableSprList::AfterEdit() {
    for (const std::string& p : Model.Params)
        if (const std::string name = Trim(qx::os::nameOf(p)); !name.empty()) Model.Shop.ClearConst(name);
    bindScanner();
}

// ------------------------------------------------------------------ opening

namespace {

// The built-in tables whose definition is written on the spot when their
// list is asked for in a database that does not have it yet.
bool createdOnDemand(const std::string& Table) {
    for (const char* t : {"ZATRAT", "SHOPS", "BUHBOOKS", "BUHPLAN", "CURRENCYLIST", "DISCOUNTLIST", "LABELSKIDKA",
                          "SKIDKASCALEBYDOCLIST"})
        if (Table == t) return true;
    return false;
}

} // namespace

TfrmAnyTableSprList* NewAnyTableSprList(int IdTypeSpr, int TaskId) {
    // Several lists (also of one table) may be open at once.
    static int opened = 0;
    // The counter gives each form its own name. The form comes back without content: the caller
    // can still set its extension, pick mode or conditions, and must call InitList before showing
    // it.
    auto* form = app().createForm<TfrmAnyTableSprList>("frmAnyTableSprList" + std::to_string(++opened));
    form->Model.IdTypeSpr = IdTypeSpr;
    form->Model.TaskId = TaskId;
    return form;
}

TfrmAnyTableSprList* ShowAnyTableSprList(int IdTypeSpr, std::string_view TableName, int TaskId) {
    if (!MainShop) return nullptr;
    std::string table = UpperCaseRus(Trim(TableName));
    // Id and table name can each stand in for the other. A name is resolved to its definition,
    // written first if it is one of the built-in tables; an id alone is resolved to its table
    // below, because the task of the rights depends on the table.
    if (IdTypeSpr <= 0 && !table.empty()) {
        IdTypeSpr = GetAnyTableIdTypeSpr(table);
        if (IdTypeSpr <= 0 && createdOnDemand(table)) {
            QuaxelSystemSprInsert(*MainShop, table);
            IdTypeSpr = GetAnyTableIdTypeSpr(table);
        }
        if (IdTypeSpr <= 0) {
            ShowError("Не найдено определение справочника <" + table + "> (IdTypeSpr=" + std::to_string(IdTypeSpr) + ")");
            return nullptr;
        }
    }
    if (table.empty() && IdTypeSpr > 0) {
        const TSelectedRows d = SelectRows(MainConnectionName, "SELECT TableName FROM DefineSprInAnyTable WHERE Id = :Id",
                                           {{"Id", IdTypeSpr}});
        if (!d.Empty() && !d.Rows[0][0].isNull()) table = UpperCaseRus(Trim(d.Rows[0][0].asString()));
    }
    // Opening the list needs right 365 on the table's task.
    if (!table.empty()) {
        // A task given by the caller is used as it is; otherwise the table's own is looked up. If
        // neither gives one, or there is no user, the list is refused.
        if (TaskId <= 0) TaskId = GetAnyTableTask(table);
        if (TaskId <= 0 || !MainShop->User || !MainShop->User->HasRight(365, TaskId)) {
            ShowInfo("Уточните свои права у администратора");
            return nullptr;
        }
    }
    auto* form = NewAnyTableSprList(IdTypeSpr, TaskId);
    form->InitList();
    // Not ready means that the definition was not found, which InitList has reported, or that the
    // user cancelled the opening filter. The form has not been shown yet and is freed here.
    if (!form->Ready()) {
        form->free();
        return nullptr;
    }
    // Refers to the list opened last; the form's destructor clears it when that list goes.
    AnyTableSprListWindow = form;
    form->show();
    return form;
}

// A section names its list by table or by definition id, and the name comes first. Code is passed
// on as the task, so 0 lets the table's own task be looked up.
void OpenAnyTableSprListSection(const TSectionRequest& r) {
    if (!r.TableName.empty()) ShowAnyTableSprList(0, r.TableName, r.Code);
    else ShowAnyTableSprList(r.Id1, {}, r.Code);
}
