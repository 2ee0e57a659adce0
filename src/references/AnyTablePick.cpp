/*
 * Builds and runs the selection list over a user-defined table, and connects it to the panels and
 * grids that open it. PrepareAnyTablePick copies a DefineSprInAnyTable row into a
 * TShopAnyTableForm and ends with SetIdTypeSpr, which loads the field lists, composes the SQL and
 * creates the columns. BuildQuery composes the statement again after a search, sort or filter
 * change but never opens it; openQuery does that. Execute sets up buttons and handlers, positions
 * the list on the opener's current record and shows the window. InstallPickLists fills the hooks
 * through which other modules reach these openers, so it has to run before they are used.
 */
#include "references/AnyTablePick.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/db/SqlText.h"
#include "core/data/IdList.h"
#include "references/AnyTableList.h"
#include "references/AnyTableMultiPick.h"
#include "references/AnyTablePanelCode.h"
#include "references/AnyTableRecords.h"
#include "references/CommonSprPick.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "userfields/CardDesignHook.h"
#include "users/User.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A whole entry has to match, not a part of it; case is ignored on both sides through
// UpperCaseRus.
bool hasLine(const std::vector<std::string>& Lines, std::string_view Text) {
    const std::string u = UpperCaseRus(Text);
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return UpperCaseRus(l) == u; });
}

// For the paths that cannot go on without the main object: it throws where other code here tests
// MainShop and carries on without it.
TShop& shop() {
    if (!MainShop) throw std::runtime_error("Нет главного объекта программы");
    return *MainShop;
}

// Without a main object or its settings store the caller's default is the answer, so the list
// still opens.
bool readSettingBool(const char* Section, const char* Key, bool Default, const char* Caption) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    return s ? s->ReadBool(Section, Key, Default, Caption) : Default;
}

} // namespace

// The static is created on the first call and shared from then on. Its members may be unset, so
// callers test a hook before calling it.
TPickListReportHooks& PickListReportHooks() {
    static TPickListReportHooks hooks;
    return hooks;
}

// The order of the tests decides. The two employee tables override even a positive preset, a
// positive preset wins over the rest, then comes CONTRACTS, and only then the database is asked.
// With a preset of 500, CONTRACTS gives 500 and SL_EMPLOYEEKART gives 4204; with a preset of 0,
// CONTRACTS gives 338.
int AnyTablePickRightCode(std::string_view TableName, int PresetRightCode, int IdTypeSpr) {
    const std::string t = UpperCaseRus(Trim(TableName));
    if (t == "SL_EMPLOYEELIST") PresetRightCode = 4206;
    else if (t == "SL_EMPLOYEEKART") PresetRightCode = 4204;
    if (PresetRightCode > 0) return PresetRightCode;
    if (t == "CONTRACTS") return 338;
    // Both bounds are exclusive, so ids 36501 to 36799 qualify, and the ordering makes the first
    // row the lowest of them.
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT Id FROM TreeTask WHERE Id1 = :Id1 and Id > 36500 and Id < 36800 ORDER BY Id",
                   {{"Id1", IdTypeSpr}});
    // 0 means that no task was found; Execute then hides the edit, insert, copy and delete
    // buttons.
    return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
}

// Each comma-separated item loses its direction, is expanded by the grid and gets the direction
// back in upper case. If the grid maps G_NAME to GOODS.NAME and returns nothing for CODE, "G_NAME
// desc, CODE" becomes "GOODS.NAME DESC,CODE". Empty items are dropped.
std::string ExpandPickSort(const TqxDBGrid& Grid, const std::string& Fields) {
    std::string out;
    for (const std::string& raw : SplitText(Fields, ',')) {
        std::string f = Trim(raw), dir;
        if (f.empty()) continue;
        const std::string u = UpperCaseRus(f);
        // The size test asks for at least one character before the suffix, so a bare direction
        // word is not cut down to an empty field name.
        if (u.size() > 5 && u.substr(u.size() - 5) == " DESC") dir = " DESC";
        else if (u.size() > 4 && u.substr(u.size() - 4) == " ASC") dir = " ASC";
        if (!dir.empty()) f = Trim(f.substr(0, f.size() - dir.size()));
        const std::string r = Grid.ExpandSortFields(f);
        out += (out.empty() ? "" : ",") + (r.empty() ? f : r) + dir;
    }
    return out;
}

// These names are pasted into SQL text, where a parameter cannot stand for an identifier, so each
// is trimmed, upper-cased and checked here first. An empty name comes back empty when AllowEmpty
// is set, and the caller has to deal with it.
std::string PickIdentifier(std::string_view Name, const char* What, bool AllowEmpty) {
    const std::string n = UpperCaseRus(Trim(Name));
    if ((!n.empty() || !AllowEmpty) && !db::isPlainIdentifier(n))
        throw std::invalid_argument(std::string("Недопустимое имя (") + What + ") в описании справочника: " + n);
    return n;
}

// The key decides the table. For table GOODS and prefix G_, "NAME" gives ", GOODS.NAME AS G_NAME"
// and is added to PlainFields; "EXTRA.SIZE" gives ", EXTRA.SIZE AS EXTRA_SIZE" and adds EXTRA to
// Tables for the caller to join. SetIdTypeSpr and MakeColumns derive the same aliases on their
// own, so a change of the naming has to be made in all three.
std::vector<std::string> PickSelectLines(const std::vector<std::string>& SelectList, const std::string& Table,
                                         const std::string& Prefix, std::vector<std::string>& PlainFields,
                                         std::vector<std::string>& Tables) {
    std::vector<std::string> lines;
    for (const std::string& e : SelectList) {
        const std::string key = qx::os::nameOf(e);
        const size_t dot = key.find('.');
        // A leading dot is an empty table part and means the list's own table, the same as no dot.
        if (dot == std::string::npos || dot == 0) {
            const std::string k = PickIdentifier(dot == 0 ? key.substr(1) : key, "поле", false);
            lines.push_back(", " + Table + "." + k + " AS " + Prefix + k);
            PlainFields.push_back(k);
        } else {
            const std::string x = PickIdentifier(key.substr(0, dot), "таблица", false);
            const std::string y = PickIdentifier(key.substr(dot + 1), "поле", false);
            lines.push_back(", " + x + "." + y + " AS " + x + "_" + y);
            // The own table is already in FROM, and a second join of the same table under one name
            // would make the statement ambiguous, so each foreign table is recorded once.
            if (x != UpperCaseRus(Table) && std::find(Tables.begin(), Tables.end(), x) == Tables.end())
                Tables.push_back(x);
        }
    }
    return lines;
}

// The width is the number after the first semicolon: "Name;120" gives 120. No semicolon, no number
// or a number too large for int gives 0, which the caller takes as "leave the width alone".
int PickColumnWidth(const std::string& Value) {
    const size_t p = Value.find(';');
    if (p == std::string::npos) return 0;
    try {
        return std::stoi(Value.substr(p + 1));
    } catch (...) {
        return 0;
    }
}

// The part before the first semicolon. A value with no semicolon, or one that starts with it,
// gives an empty caption.
std::string PickColumnCaption(const std::string& Value) {
    const size_t p = Value.find(';');
    return p != std::string::npos && p >= 1 ? Value.substr(0, p) : std::string();
}

// Leaves the query either untouched, when it already holds this statement, or closed with the new
// text and parameters. It never opens the query; the caller does that afterwards.
void PreparePickQuery(std::unique_ptr<TcsQuery>& Query, db::DataSource& Source, const std::string& Text,
                      const TSqlParamValues& Params, const std::string& DatabaseName,
                      const std::function<void()>& AfterOpen) {
    // An unchanged statement keeps its open rows and current position; only the local filter is
    // dropped. A caller that needs fresh rows for the same statement has to close the query
    // itself, as refreshAt and Execute do.
    if (Query && Query->DatabaseName() == DatabaseName && SameListStatement(*Query, Text, Params) &&
        !Query->emptied()) {
        Query->setFiltered(false);
        Query->setFilter("");
        return;
    }
    if (!Query) {
        Query = std::make_unique<TcsQuery>();
        Query->CachedUpdates = true;
        // The handler is attached only when the query is created, so the callback of the first
        // call stays for the life of the query and those of later calls are not used.
        Query->afterOpen = [AfterOpen](db::DataSet&) {
            if (AfterOpen) AfterOpen();
        };
    }
    if (Source.dataSet() != Query.get()) Source.setDataSet(Query.get());
    Query->close();
    Query->setEmptied(false);
    Query->SetSqlText(Text);
    Query->SetDatabaseName(DatabaseName);
    // Values are set after the text, since the parameters belong to the statement. A name the
    // query does not know is skipped.
    for (const auto& [name, value] : Params)
        if (db::Param* p = Query->ParamByName(name)) p->set(value);
    Query->setFiltered(false);
    Query->setFilter("");
}

// Letter case in the text is ignored. A parameter matches when it exists in the query, agrees on
// being null and has the same string form, so 5 and "5" count as equal.
bool SameListStatement(const TcsQuery& Query, const std::string& Text, const TSqlParamValues& Params) {
    if (UpperCaseRus(Query.SqlText()) != UpperCaseRus(Text)) return false;
    // ParamByName is called on a non-const query; nothing is changed through it here.
    auto& q = const_cast<TcsQuery&>(Query);
    for (const auto& [name, value] : Params) {
        db::Param* p = q.ParamByName(name);
        if (!p || p->value.isNull() != value.isNull() || p->value.asString() != value.asString()) return false;
    }
    return true;
}

// ---- TShopAnyTableForm ------------------------------------------------------------------------

TShopAnyTableForm::TShopAnyTableForm(Component* owner) : TFormSprList(owner, true) {
    Grid->ClearColumns();
}

TShopAnyTableForm::~TShopAnyTableForm() {
    // The source lets go of the query before the members, listQuery_ among them, are destroyed.
    DataSource.setDataSet(nullptr);
}

// The filter is part of the SQL, so the list is bound again to its current id, which reloads the
// field lists and rebuilds query and columns. While the id is still 0 the text is only stored.
void TShopAnyTableForm::SetAddFilterText(const std::string& Text) {
    addFilterText_ = Text;
    SetIdTypeSpr(idTypeSpr_);
}

// Everything that depends on the table is derived here, so TableName, AliasPrefix, PresetRightCode
// and the name and code fields have to be set before the call. Id 0 is stored and nothing else
// happens. Calling it again with the same id is a full reload.
void TShopAnyTableForm::SetIdTypeSpr(int Id) {
    // The rights task is looked up only while none is known; once positive it is kept, also when
    // the list is bound to another id.
    if (Id != idTypeSpr_ && rightCode_ <= 0 && Id > 0) rightCode_ = AnyTablePickRightCode(TableName, PresetRightCode, Id);
    idTypeSpr_ = Id;
    if (Id == 0) return;
    // Which service columns exist is read from the catalogue at each binding; BuildQuery and
    // MakeColumns both go by this set, so that no column refers to a field that was not selected.
    serviceColumns_.clear();
    if (!Trim(TableName).empty())
        for (const TCatalogueField& f : CatalogueFields(shop().Connection(), UpperCaseRus(Trim(TableName))))
            if (f.Name == "STATUS" || f.Name == "RECORDCOLOR" || f.Name == "RECORDFONT") serviceColumns_.insert(f.Name);
    // The lists are emptied before loading, so that no field of an earlier binding stays in the
    // query or the grid.
    for (TUserFieldStrings* l :
         {&NumberFormats, &DependentFields, &YesNoFields, &RefLinks, &ListFields, &ListValues, &SelectList, &AdditionTables})
        l->clear();
    // Columns added to the table since are seen.
    if (MainShop) MainShop->ClearFieldLengthCache(TableName);
    LoadUserFieldsInfo(&SelectList, nullptr, &DependentFields, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                       &RefLinks, "ANYTABLE", Id, {}, nullptr, &AdditionTables, AliasPrefix, true);

    const std::string T = UpperCaseRus(TableName);
    const std::string P = AliasPrefix;
    // Maps each alias of the select list back to its real column, so that sorting and searching
    // can address the table: "NAME" gives "G_NAME=GOODS.NAME" and "EXTRA.SIZE" gives
    // "EXTRA_SIZE=EXTRA.SIZE". It has to be complete before BuildQuery, which expands the sort
    // through it.
    std::vector<std::string>& replaces = Grid->SortFieldReplaces;
    replaces.clear();
    for (const std::string& e : SelectList) {
        const std::string key = qx::os::nameOf(e);
        const size_t dot = key.find('.');
        if (dot == std::string::npos || dot == 0) {
            const std::string k = dot == 0 ? key.substr(1) : key;
            replaces.push_back(P + k + "=" + T + "." + k);
        } else {
            replaces.push_back(ReplaceSubStr(".", key, "_") + "=" + key);
        }
    }
    replaces.push_back(P + "Status=" + T + ".Status");
    LookupAliases.clear();
    BuildLookupSortReplaces(RefLinks, LookupAliases, T, &DependentFields, "", replaces);
    BuildQuery();
    MakeColumns();
}

// Walks the sort items and takes the first whose column has a length known to the main object; the
// name field is the fallback. It sets two names for one column: Search->LikeFieldName, the field
// as the data set calls it, and Grid->SearchFieldName, the expanded form for SQL, which is also
// returned.
std::string TShopAnyTableForm::chooseSearchColumn(const std::string& Sort) {
    const std::string T = UpperCaseRus(TableName);
    Grid->SearchFieldName.clear();
    Search->LikeFieldName.clear();
    std::string found;
    for (const std::string& raw : SplitText(Sort, ',')) {
        std::string item = Trim(raw);
        if (item.empty()) continue;
        std::string bare = item;
        if (const std::string u = UpperCaseRus(bare); u.size() > 5 && u.substr(u.size() - 5) == " DESC")
            bare = Trim(bare.substr(0, bare.size() - 5));
        const std::string expanded = Trim(ExpandPickSort(*Grid, bare));
        int length = 0;
        const size_t dot = expanded.find('.');
        if (dot == std::string::npos) {
            if (db::isPlainIdentifier(expanded) && shop().GetFieldLength(T, expanded, length)) found = bare;
        } else {
            std::string table = UpperCaseRus(expanded.substr(0, dot));
            // The part before the dot may be a join alias of a lookup, while the length is looked
            // up by table name, so a known alias is exchanged for its table first.
            const std::string aliased = NameValue(LookupAliases, table);
            if (!aliased.empty()) table = UpperCaseRus(aliased);
            if (shop().GetFieldLengthByName(table + "." + expanded.substr(dot + 1), length)) found = bare;
        }
        if (!found.empty()) break;
    }
    if (found.empty()) {
        Search->LikeFieldName = AliasPrefix + UpperCaseRus(Trim(NameField()));
        Grid->SearchFieldName = ExpandPickSort(*Grid, Search->LikeFieldName);
    } else {
        Search->LikeFieldName = found;
        Grid->SearchFieldName = ExpandPickSort(*Grid, found);
    }
    return Grid->SearchFieldName;
}

// Composes the whole statement from the current sort, search, filters and field lists. Without a
// table name it does nothing, so listQuery_ may still be null afterwards. Opening is left to the
// caller.
void TShopAnyTableForm::BuildQuery() {
    if (Trim(TableName).empty()) return;
    const std::string T = PickIdentifier(TableName, "таблица");
    const std::string P = PickIdentifier(AliasPrefix, "псевдоним");
    const std::string codeField = PickIdentifier(CodeField(), "поле кода");
    const std::string nameField = PickIdentifier(NameField(), "поле наименования");
    const std::string like = shop().LikeSymbol.empty() ? "%" : shop().LikeSymbol;

    // The search as typed, with "*" for the program's wildcard; folded to
    // upper case as the column is.
    SearchText = UpperCaseRus(ReplaceSubStr("*", Search->text(), like));

    // The order of precedence is UserDefaultOrder, then the grid's own sort, then the name field.
    // nameLineDue_ remembers the last case, since the alias sorted by then has to be in the select
    // list as well.
    std::string sort = Grid->SortFieldNameFew();
    nameLineDue_ = false;
    if (Trim(sort).empty() && !nameField.empty()) {
        sort = P + nameField;
        nameLineDue_ = true;
    }
    if (!Trim(UserDefaultOrder).empty()) sort = UserDefaultOrder;
    // The unexpanded sort is kept because chooseSearchColumn needs the field names as the data set
    // has them, not as SQL columns.
    const std::string rawSort = sort;
    if (SearchText.empty()) sort = ExpandPickSort(*Grid, sort);

    std::vector<std::string> lines;
    lines.push_back("SELECT ");
    lines.push_back(T + ".Id ");
    lines.push_back("," + T + ".Id AS " + P + "Id ");
    // The service columns only where the table has them: a table of the
    // program's own schema may lack them, and its list works without.
    if (serviceColumns_.count("STATUS")) lines.push_back("," + T + ".Status AS " + P + "Status ");
    // Colour and font are selected as a pair; a table with only one of them is listed without
    // either.
    if (serviceColumns_.count("RECORDCOLOR") && serviceColumns_.count("RECORDFONT"))
        lines.push_back("," + T + ".RecordColor, " + T + ".RecordFont ");
    if (!codeField.empty()) lines.push_back("," + T + "." + codeField);
    // When code and name are the same field it is selected once, otherwise the data set would get
    // two fields of one name.
    if (!nameField.empty() && nameField != codeField) lines.push_back("," + T + "." + nameField);
    // The same alias twice would give the dataset two fields of one name.
    if (UpperCaseRus(P) != T + "_") lines.push_back("," + T + ".Id AS " + T + "_Id ");
    std::vector<std::string> joins, plain;
    for (std::string& l : PickSelectLines(SelectList, T, P, plain, joins)) lines.push_back(std::move(l));
    // The aliased name line is added only if the user's fields did not already bring it, again to
    // avoid a double alias.
    const bool nameSelected = std::find(plain.begin(), plain.end(), nameField) != plain.end();
    if (nameLineDue_ && !nameSelected && !nameField.empty())
        lines.push_back(", " + T + "." + nameField + " AS " + P + nameField);
    const std::string sortText = ExpandPickSort(*Grid, rawSort);
    if (std::string s = MakeUserFieldsSelect(RefLinks, T, sortText, "", &DependentFields); !s.empty()) lines.push_back(s);
    lines.push_back("FROM " + T);
    // Tables from the definition are added to those found in the select list, without the own
    // table and without repeats.
    for (const std::string& t : AdditionTables) {
        const std::string x = PickIdentifier(t, "таблица");
        if (x != T && std::find(joins.begin(), joins.end(), x) == joins.end()) joins.push_back(x);
    }
    // The additional tables share the record's Id. The outer join keeps records that have no row
    // in them.
    for (const std::string& x : joins) lines.push_back("\tLEFT OUTER JOIN " + x + " ON " + x + ".Id = " + T + ".Id");
    if (std::string j = MakeUserFieldsJoins(RefLinks, T, sortText, &DependentFields); !j.empty()) lines.push_back(j);

    TSqlCondition condition;
    // A dialog filter with a condition takes the place of the typed search; the two are not
    // combined. The extra filter further down applies in either case.
    if (DialogFilterOn && !DialogFilter.Condition.Empty()) {
        condition = DialogFilter.Condition;
    } else if (!SearchText.empty()) {
        // The call is needed for its side effects too: it sets the names the search box and the
        // grid work with.
        const std::string column = chooseSearchColumn(rawSort);
        sort = ExpandPickSort(*Grid, rawSort);
        // SearchText gets a closing wildcard unless it has one: "ab" is kept as "AB%".
        // SearchChanged later compares its length with the box. The min guards substr against a
        // search shorter than the wildcard.
        if (SearchText.back() != '%' && SearchText.substr(SearchText.size() - std::min(SearchText.size(), like.size())) != like)
            SearchText += like;
        // The pattern goes from what was typed, so that a typed "%" stays text.
        condition = GetSearchString("Upper(" + column + ")", UpperCaseRus(Search->text()));
    }
    // The parentheses hold an OR inside the extra filter together when it is joined with AND. With
    // no other condition it stands alone, as "(Status = 0)".
    if (!Trim(addFilterText_).empty())
        condition.Text += (Trim(condition.Text).empty() ? "" : " AND ") + ("(" + addFilterText_ + ")");
    if (!Trim(condition.Text).empty()) lines.push_back("WHERE " + condition.Text);
    if (!Trim(sort).empty()) lines.push_back("ORDER BY " + sort);

    std::string text;
    for (const std::string& l : lines) text += l + "\n";

    PreparePickQuery(listQuery_, DataSource, text, condition.Params, shop().DatabaseName(), [this] { afterOpen(); });
}

// Runs after each opening, because display formats and text handlers are set on fields of the open
// data set.
void TShopAnyTableForm::afterOpen() {
    if (!listQuery_ || !listQuery_->active()) return;
    ApplyUserFieldDisplay(*listQuery_, NumberFormats, ListFields, ListValues);
}

// NumberFormats holds "field=format" entries and touches numeric fields only. A list field shows
// text in place of its stored number: with "STATE_2=Closed" in ListValues, a 2 in field STATE is
// shown as "Closed". Fields the query lacks are skipped.
void ApplyUserFieldDisplay(db::DataSet& Query, const std::vector<std::string>& NumberFormats,
                           const std::vector<std::string>& ListFields, const std::vector<std::string>& ListValues) {
    for (const std::string& f : NumberFormats)
        if (db::Field* field = Query.findField(qx::os::nameOf(f)); field && db::isNumericType(field->type()))
            field->setDisplayFormat(qx::os::valueOf(f));
    for (const std::string& name : ListFields) {
        db::Field* field = Query.findField(name);
        if (!field) continue;
        const std::string key = UpperCaseRus(name);
        // The handler keeps ListValues by reference and the key by value, so the caller's vector
        // has to live as long as the fields use the handler. The form passes its own member.
        field->setOnGetText([&ListValues, key](const db::Field& f, bool displayText) -> std::string {
            if (!displayText || f.isNull()) return {};
            return NameValue(ListValues, key + "_" + std::to_string(f.asInteger()));
        });
    }
}

// The field names set here have to equal the aliases made by BuildQuery. The columns are rebuilt
// from nothing at each binding.
void TShopAnyTableForm::MakeColumns() {
    Grid->ClearColumns();
    const std::string P = AliasPrefix;
    // Hidden at first; it is there for lists opened with marking, so FieldIns has to be set before
    // the list is bound.
    if (!FieldIns.empty()) {
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(FieldIns);
        c->setWidth(15);
        c->setTitle(" ");
        c->setVisible(false);
    }
    if (serviceColumns_.count("STATUS")) {
        TcsColumn* status = Grid->CreateColumn();
        status->SetFieldName(P + "Status");
        status->SetImageComboBox(2);
        status->setTitle(" ");
        status->setWidth(20);
    }
    // Shared finish of a column: Value holds "caption;width", and Field decides between check box,
    // image and plain text.
    auto dress = [&](TcsColumn* c, const std::string& Field, const std::string& Value) {
        c->setTitle(PickColumnCaption(Value));
        c->setTitleAlignment(Alignment::Center);
        if (const int w = PickColumnWidth(Value); w > 0) c->setWidth(w);
        if (hasLine(YesNoFields, Field)) c->SetIsCheckBox(true);
        if (UpperCaseRus(Field).find("WASPRINTED") != std::string::npos) c->SetImageComboBox(8);
    };
    for (const std::string& e : SelectList) {
        const std::string value = qx::os::valueOf(e);
        // An entry such as "Name;-999" gets no column. Its field is still selected, since
        // PickSelectLines looks only at the key.
        if (value.size() >= 4 && value.substr(value.size() - 4) == "-999") continue;
        const std::string key = qx::os::nameOf(e);
        const size_t dot = key.find('.');
        const std::string part = dot == std::string::npos ? key : key.substr(dot + 1);
        std::string field;
        // A lookup field goes by its bare name, without prefix or table; the others follow the
        // aliases of PickSelectLines.
        if (!NameValue(RefLinks, UpperCaseRus(part)).empty()) field = part;
        else if (dot == std::string::npos || dot == 0) field = P + (dot == 0 ? key.substr(1) : key);
        else field = ReplaceSubStr(".", key, "_");
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(field);
        dress(c, field, value);
    }
    for (const std::string& e : DependentFields) {
        const std::string name = qx::os::nameOf(e);
        // A name that ends in a dot is not a field of its own: the entry "X." holds the caption
        // and width of field X, which are read below.
        if (name.empty() || name.back() == '.') continue;
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(name);
        dress(c, name, NameValue(DependentFields, name + "."));
    }
    // The fixed order replaces the grid's sort list, and the query is composed again with it. If
    // the statement comes out the same, PreparePickQuery leaves the query as it is.
    if (!Trim(UserDefaultOrder).empty()) {
        Grid->SortFieldList.clear();
        Grid->SetSortFieldName(UserDefaultOrder);
        BuildQuery();
    }
}

// Does nothing on an open query, so one that PreparePickQuery left unchanged keeps its rows and
// position.
void TShopAnyTableForm::openQuery() {
    if (listQuery_ && !listQuery_->active()) listQuery_->open();
}

// 0 stands for no data set, a closed or empty one, a missing field or a null; callers treat it as
// "no current record".
int TShopAnyTableForm::currentInt(std::string_view Field) const {
    db::DataSet* ds = DataSource.dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    db::Field* f = ds->findField(Field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// Closing comes first: for an unchanged statement BuildQuery would leave the open query alone and
// the saved record would not be seen. If the record does not pass the filters the list goes to its
// first row; with Id 0 no record is looked for.
void TShopAnyTableForm::refreshAt(int Id) {
    if (!listQuery_) return;
    listQuery_->close();
    BuildQuery();
    openQuery();
    if (Id > 0 && !listQuery_->locate("Id", db::Value(Id))) listQuery_->first();
    try {
        Form->setFocus();
    } catch (...) {
        // A window that cannot take the focus (not shown yet) leaves it where it is.
    }
}

// May be called many times on one form. Handlers and button states are set each time, as rights,
// restrictions and report list can differ between openings.
qx::ui::ModalResult TShopAnyTableForm::Execute() {
    TDBNavigator1* nav = Navigator;
    TPickListReportHooks& reports = PickListReportHooks();
    // The report hot keys are added to the popup menu once; a second pass would add them again.
    if (!reportHandlerSet_) {
        reportHandlerSet_ = true;
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& id) { RunReports(id); };
        if (MainShop && reports.PreviewReports) AddReportHotKeys(*MainShop, Popup, ReportForms, 0, false, host);
    }
    if (!FieldIns.empty()) Grid->SetFieldIns(FieldIns);
    SetDataSet(listQuery_.get());
    Search->SetLikeStartLength(LikeStartLength);
    Search->SetLikeMinLength(LikeMinLength);
    Search->AfterChange = [this](Component* s) { SearchChanged(s); };
    ContextSearch->AfterChange = [this](Component*) { ContextChanged(); };
    ContextSearch->SetCurrentControl(Grid);
    Grid->OnGetIconIndex = [this](Component*, int row, int, int, const std::string&, const db::Value&, int& index) {
        if (!FieldIns.empty() && Grid->InsertRecord()) index = Grid->InsertRecord()->GetMarkIconIndex(row);
    };
    // The grid is given the text that BuildQuery composed, so that a sort keeps the current search
    // and filters.
    Grid->OnSort = [this](db::Field*, const std::string&, std::string& newSql, bool&) {
        BuildQuery();
        if (listQuery_) newSql = listQuery_->SqlText();
    };

    // Edit, insert, copy and delete are only shown for now; the rights below decide on them. The
    // filter buttons stay visible.
    for (TNavigateBtn1 b : {nbFilter1, nbFilterOff1, nbEdit1, nbInsert1, nbCopy1, nbDelete1})
        nav->Buttons(b)->setVisible(true);
    nav->Buttons(nbPrint1)->setVisible(bool(reports.PrintGrid));
    nav->Buttons(nbPreview1)->setVisible(bool(reports.PreviewReports) && !Trim(ReportForms).empty());
    const bool usePrintRights = readSettingBool("ИНТЕРФЕЙС", "UseRightsOnPrint", false,
                                                "Использовать права на печать в списках");
    TUser* user = MainShop ? MainShop->User : nullptr;
    // Without a rights task or a user each right is refused. As used below, 1 is editing, 2
    // inserting and copying, 3 deleting.
    auto right = [&](int n) { return rightCode_ > 0 && user && user->HasRight(rightCode_, n); };
    // Printing is free unless the setting turns on the check; then right 24 of the list's task is
    // needed.
    printLocked_ = usePrintRights && !(user && user->HasRight(rightCode_, 24));
    nav->Buttons(nbPrint1)->SetLocked(printLocked_);
    nav->Buttons(nbPrint1)->setEnabled(!printLocked_);
    nav->Buttons(nbEdit1)->setVisible(right(1) && !RestrictEdit);
    nav->Buttons(nbInsert1)->setVisible(right(2) && !RestrictAdd);
    nav->Buttons(nbCopy1)->setVisible(right(2) && !RestrictAdd);
    nav->Buttons(nbDelete1)->setVisible(right(3) && !RestrictDelete);

    nav->OnBtnPreview = [this](Component*) { PreviewClick(); };
    nav->OnBtnPrint = [this](Component*) { PrintClick(); };
    nav->OnBtnCopy = [this](Component*) { CopyClick(); };
    nav->OnBtnEdit = [this](Component*) { EditClick(); };
    nav->OnBtnInsert = [this](Component*) { InsertClick(); };
    nav->OnBtnDelete = [this](Component*) { DeleteClick(); };
    nav->OnBtnFilter = [this](Component*) { FilterClick(); };
    nav->OnBtnFilterOff = [this](Component*) { FilterOffClick2(); };

    // Starts the list near the record the opener holds by putting the first word of its name into
    // the search box, as "Bolt" from "Bolt M6". This has to come before BuildQuery, which reads
    // the box.
    if (CurrentRecord) {
        std::string column = Grid->SearchFieldName;
        if (Trim(column).empty()) {
            column = NameField();
            Grid->SearchFieldName = column;
        }
        // The search name may be an SQL column, while the record knows only field names, so
        // "GOODS.NAME" is looked up as "NAME".
        if (const size_t dot = column.find('.'); dot != std::string::npos)
            column = ReplaceSubStr(".", column.substr(dot + 1), "_");
        std::string text;
        if (db::Field* f = CurrentRecord->findField(column)) text = f->asString();
        if (const size_t sp = text.find(' '); sp != std::string::npos && sp >= 1) text = text.substr(0, sp);
        Search->setText(text);
        Search->EndSearch();
    }
    BuildQuery();
    // The query may have been created only by the BuildQuery just above, so the source is checked
    // again.
    if (listQuery_ && DataSource.dataSet() != listQuery_.get()) DataSource.setDataSet(listQuery_.get());
    // Each opening lists the records as they are now, also those added in
    // another window since the list was last open.
    if (listQuery_ && listQuery_->active()) listQuery_->close();
    openQuery();
    if (CurrentRecord && listQuery_) {
        try {
            db::Field* f = CurrentRecord->findField("Id");
            if (!(f && listQuery_->locate("Id", db::Value(f->asInteger())))) listQuery_->first();
        } catch (...) {
            // The current record is gone: the list stays where the reopen put it.
        }
    }
    return TFormSprList::Execute();
}

// Tries to narrow the loaded rows first and goes to the database only when that is not possible.
// ContextChanged calls it too, with another sender, so that StripFragmentSymbols is not run on the
// text it has just set.
void TShopAnyTableForm::SearchChanged(Component* Sender) {
    Search->ShowHint("");
    if (Sender == Search) Search->StripFragmentSymbols();
    if (!Search->CancelLikeFilter()) return;
    const std::string box = UpperCaseRus(Search->text());
    // The local filter will do only if the box holds at least as many characters as the loaded
    // search. After "AB%", typing "ABC" has three against three and may be filtered locally; going
    // back to "A" needs a new query. Characters are counted, not bytes, since a Cyrillic letter
    // takes two bytes in UTF-8.
    if (!SearchText.empty() && DecodeUtf8(SearchText).size() <= DecodeUtf8(box).size() && Search->ApplyLikeFilter()) return;
    db::DataSet* ds = DataSource.dataSet();
    // Controls are frozen while the query is replaced. The pointer is kept so that the same data
    // set is released on both ways out, also when an exception passes through.
    if (ds) ds->disableControls();
    try {
        BuildQuery();
        Navigator->Buttons(nbFilterOff1)->setVisible(!Search->text().empty());
        openQuery();
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
}

void TShopAnyTableForm::ContextChanged() {
    db::DataSet* ds = DataSource.dataSet();
    if (ds) ds->disableControls();
    try {
        const std::string like = shop().LikeSymbol.empty() ? "%" : shop().LikeSymbol;
        const std::string context = ContextSearch->text();
        // The leading wildcard makes the text match anywhere in the column: "ab" goes into the
        // search box as "%ab" when the wildcard is "%". An empty context clears the search.
        Search->setText(context.empty() ? std::string() : like + context);
        SearchChanged(ContextSearch);
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
    try {
        Grid->setFocus();
    } catch (...) {
        // A grid that cannot take the focus (not shown yet) leaves it where it is.
    }
}

// The dialog works on a copy, so leaving it without confirming keeps the filter in force.
void TShopAnyTableForm::FilterClick() {
    TAnyTableFilter f = DialogFilter;
    if (!SetAnyTableFilter(f, "", TableName, idTypeSpr_)) return;
    DialogFilter = f;
    DialogFilterOn = true;
    BuildQuery();
    openQuery();
}

// Drops the typed search along with the dialog filter, since BuildQuery would otherwise fall back
// to the text still in the box.
void TShopAnyTableForm::FilterOffClick2() {
    DialogFilter = {};
    DialogFilterOn = false;
    Search->ClearText();
    BuildQuery();
    openQuery();
}

void TShopAnyTableForm::PrintClick() {
    // The lock is tested here as well as on the button, so the handler refuses by itself however
    // it is called.
    if (printLocked_) {
        ShowWarning("Уточните свои права у администратора");
        return;
    }
    if (PickListReportHooks().PrintGrid) PickListReportHooks().PrintGrid(*Grid, Form->caption());
}

void TShopAnyTableForm::PreviewClick() { RunReports(ReportForms); }

// Takes the whole ReportForms list from the preview button or a single id from a hot key. The
// variables are set before the reports start; IdSpr is 0 when no record is current.
void TShopAnyTableForm::RunReports(const std::string& Ids) {
    TReportVariables& vars = ReportVariables();
    vars.Set("IdTypeSpr", ::Variant(idTypeSpr_));
    vars.Set("TableName", ::Variant(TableName));
    vars.Set("IdSpr", ::Variant(currentInt("Id")));
    if (PickListReportHooks().PreviewReports) PickListReportHooks().PreviewReports(Ids);
}

namespace {

// The opener's parameters stand as constants while a card of the list is
// on screen, and go when it closes, however it closes.
class CardParams {
public:
    // Sets each named parameter as a constant of the main object; entries with an empty name are
    // skipped here and in the destructor alike.
    explicit CardParams(const std::vector<std::string>& Params) : params_(Params) {
        if (MainShop)
            for (const std::string& p : params_)
                if (const std::string name = Trim(qx::os::nameOf(p)); !name.empty())
                    MainShop->SetConst(name, ::Variant(qx::os::valueOf(p)));
    }
    ~CardParams() {
        if (MainShop)
            for (const std::string& p : params_)
                if (const std::string name = Trim(qx::os::nameOf(p)); !name.empty()) MainShop->ClearConst(name);
    }
    // A copy would clear the constants when it goes, while the original still needs them.
    CardParams(const CardParams&) = delete;
    CardParams& operator=(const CardParams&) = delete;

private:
    // Only a reference is kept, so the list has to outlive this object; the form's own Params
    // does, since the object lives within one click handler.
    const std::vector<std::string>& params_;
};

} // namespace

void TShopAnyTableForm::InsertClick() {
    int id = 0;
    {
        CardParams params(Params);
        InsertAnyTableRecord(TableName, idTypeSpr_, id, IdAfterSaveScript);
    }
    refreshAt(id);
}

void TShopAnyTableForm::CopyClick() {
    // The current record's id goes in as the source, where InsertClick passes 0, and the list is
    // then positioned on whatever id the call leaves in the variable.
    int id = currentInt("Id");
    if (id <= 0) return;
    {
        CardParams params(Params);
        InsertAnyTableRecord(TableName, idTypeSpr_, id, IdAfterSaveScript);
    }
    refreshAt(id);
}

void TShopAnyTableForm::EditClick() {
    const int id = currentInt("Id");
    if (id <= 0) return;
    {
        CardParams params(Params);
        EditAnyTableRecord(TableName, idTypeSpr_, id, 0, false, IdAfterSaveScript);
    }
    // The list is read again whether or not the card changed anything, as the result of the edit
    // is not looked at.
    refreshAt(id);
}

void TShopAnyTableForm::DeleteClick() {
    // BuildQuery selects the key both as Id and with the alias prefix; the prefixed one is read
    // here.
    const int id = currentInt(AliasPrefix + "Id");
    if (id <= 0) return;
    DeleteAnyTableRecord(shop(), DataSource.dataSet(), Form->caption(), TableName, idTypeSpr_, id);
}

// ---- openers ------------------------------------------------------------------------------------

void PrepareAnyTablePick(TShopAnyTableForm& List, int IdTypeSpr, std::string_view OpenerFilter) {
    // Everything is copied from the definition before SetIdTypeSpr at the end, which works from
    // the fields set here. A definition that does not exist is an error, not an empty list.
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", IdTypeSpr}});
    if (r.Empty()) throw std::runtime_error("Нет описания таблицы " + std::to_string(IdTypeSpr));
    // A column missing from the result reads as empty, just like a null, so a database without one
    // of the optional columns still works.
    auto text = [&](const char* name) {
        return r.IndexOf(name) < 0 || r.Field(0, name).isNull() ? std::string() : Trim(r.Field(0, name).asString());
    };
    // Empty text, text without a number and an out-of-range number all read as 0.
    auto number = [&](const char* name) {
        try {
            return text(name).empty() ? 0 : std::stoi(text(name));
        } catch (...) {
            return 0;
        }
    };
    const std::string table = PickIdentifier(text("TABLENAME"), "таблица");
    CheckedTableName(shop().Connection(), table);
    std::string alias = PickIdentifier(text("ALIASNAME"), "псевдоним");
    // Without an alias the table name serves: GOODS gives the prefix "GOODS_". BuildQuery then
    // leaves out its extra GOODS_Id line, which would repeat the alias.
    if (alias.empty()) alias = table;
    std::string filter = text("FILTERTEXT");
    // Each side gets parentheses, so that an OR in one does not reach into the other: "A=1" and
    // "B=2" give "(A=1) AND (B=2)". Either one alone stays as it is.
    if (!Trim(OpenerFilter).empty())
        filter = filter.empty() ? std::string(OpenerFilter) : "(" + filter + ") AND (" + std::string(OpenerFilter) + ")";

    List.Form->setCaption(text("NAME"));
    List.SetAddFilterText(filter);
    List.RestrictEdit = number("ISRESTRICTEDIT") == 1;
    List.RestrictDelete = number("ISRESTRICTDELETE") == 1;
    List.RestrictAdd = number("ISRESTRICTADD") == 1;
    List.LikeStartLength = number("NSTARTSEARCH");
    List.LikeMinLength = number("NLOCALSEARCH");
    List.SetCodeField(PickIdentifier(text("FIELDCODE"), "поле кода"));
    List.FieldId = "Id";
    List.IdAfterSaveScript = number("IDAFTERSAVESCRIPT");
    std::string name = PickIdentifier(text("FIELDNAME"), "поле наименования");
    // The list always needs something to sort and search by, so the key stands in for a missing
    // name field.
    List.SetNameField(name.empty() ? "ID" : name);
    List.TableName = table;
    List.ReportForms = text("REPORTFORMS");
    List.AliasPrefix = alias + "_";
    // Comes last: it loads the fields and builds the query and columns from all that was set
    // above.
    List.SetIdTypeSpr(IdTypeSpr);
}

namespace {

template <class T>
T& childList(qx::ui::Component& Owner, const char* Name) {
    // An existing child of that name and type is used again, so one list serves all openings of a
    // panel or grid and keeps its state between them. Each opener therefore has to set afresh what
    // must not carry over.
    if (auto* l = dynamic_cast<T*>(Owner.findComponent(Name))) return *l;
    auto* l = new T(&Owner);
    l->setName(Name);
    return *l;
}

// The analytic panels filter by the reference themselves; the pick list
// takes only what the card added to that.
std::string extraOfAnalyticFilter(const std::string& Filter, int IdTypeSpr) {
    // For type 7, "Id_Type=7" gives nothing, "(Id_Type=7) AND Status=0" gives "Status=0", and any
    // other text is passed on unchanged.
    const std::string base = "Id_Type=" + std::to_string(IdTypeSpr);
    if (Trim(Filter) == base) return {};
    if (const std::string head = "(" + base + ") AND "; Filter.rfind(head, 0) == 0) return Filter.substr(head.size());
    return Filter;
}

// Kind 3 opens a user-defined table, any other kind the common reference list. The result is true
// even after a cancel: it says that the click was dealt with, not that a value was chosen.
bool pickForPanel(TcsPanelCode& Panel, int Kind, int IdTypeSpr) {
    // A panel already bound to this definition takes the fuller path, which also hands over its
    // rights task, parameters, order and caption.
    if (auto* own = dynamic_cast<TShopAnyTableSprPanelCode*>(&Panel); own && Kind == 3 && own->IdTypeSpr() == IdTypeSpr)
        return PickForAnyTablePanel(*own);
    db::DataSet* current = Panel.IdValue() > 0 ? Panel.GetSelectedRecord() : nullptr;
    int chosen = 0;
    bool ok = false;
    if (Kind == 3) {
        auto& list = childList<TShopAnyTableForm>(Panel, "AnyTablePick");
        PrepareAnyTablePick(list, IdTypeSpr, Panel.FilterText());
        list.CurrentRecord = current;
        ok = list.Execute() == mr::Ok;
        // The pointer is only borrowed from the panel, and the list lives on for the next opening,
        // so it is not kept beyond this one.
        list.CurrentRecord = nullptr;
        if (db::DataSet* ds = list.DataSource.dataSet(); ok && ds && ds->active() && !ds->isEmpty())
            chosen = int(ds->fieldByName(list.FieldId).asInteger());
    } else {
        auto& list = childList<TShopCommonSprForm>(Panel, "CommonSprPick");
        list.AliasPrefix = "COMMONSPR_";
        list.SetAddFilterText(extraOfAnalyticFilter(Panel.FilterText(), IdTypeSpr));
        list.SetIdTypeSpr(IdTypeSpr);
        list.CurrentRecord = current;
        ok = list.Execute() == mr::Ok;
        list.CurrentRecord = nullptr;
        if (db::DataSet* ds = list.DataSource.dataSet(); ok && ds && ds->active() && !ds->isEmpty())
            chosen = int(ds->fieldByName(list.FieldId).asInteger());
    }
    // After a cancel or without a current row the panel keeps its value.
    if (ok && chosen > 0) Panel.SetIdValue(chosen);
    return true;
}

} // namespace

// False only for a panel without a definition id. A cancel and a logged error both return true,
// and the value then stays as it was unless the error came after it was set.
bool PickForAnyTablePanel(TShopAnyTableSprPanelCode& Panel) {
    if (Panel.IdTypeSpr() <= 0) return false;
    auto& list = childList<TShopAnyTableForm>(Panel, "AnyTablePick");
    try {
        // The rights task and the parameters first: the list settles its
        // rights when it is bound to the table.
        list.PresetRightCode = Panel.IdTreeTask;
        list.Params = Panel.Params;
        list.UserDefaultOrder = Panel.UserDefaultOrder;
        PrepareAnyTablePick(list, Panel.IdTypeSpr(), Panel.AddFilterText());
        // The hint goes in after PrepareAnyTablePick, which sets the caption from the definition
        // and would overwrite it.
        if (!Panel.hint().empty()) list.Form->setCaption(Panel.hint());
        const int current = Panel.IdValue();
        list.CurrentRecord = current > 0 ? Panel.GetSelectedRecord() : nullptr;
        const bool ok = list.Execute() == mr::Ok;
        db::DataSet* ds = list.DataSource.dataSet();
        const int chosen = ok && ds && ds->active() && !ds->isEmpty() ? int(ds->fieldByName(list.FieldId).asInteger()) : 0;
        if (chosen > 0) {
            // The record may have been edited in the list.
            if (chosen == current)
                if (db::DataSet* record = Panel.GetSelectedRecord()) RefreshDataSet(*record);
            Panel.SetIdValue(chosen);
        }
    } catch (const std::exception& e) {
        LogErrorToFile(Panel.className(), "OnButtonClick", e.what(), true);
    }
    // Stands after the catch, so the borrowed record is also released when the opening failed.
    list.CurrentRecord = nullptr;
    return true;
}

// The variant for panels that hold several ids: the panel's ids are shown as marks, and on OK the
// marked ones replace them. A cancel leaves the panel as it was.
void ChooseForAnyTableFewPanel(TShopAnyTableSprPanelFewCode& Panel) {
    if (Panel.IdTypeSpr() <= 0) return;
    try {
        Panel.SetFocus();
        auto& list = childList<TShopAnyTableForm>(Panel, "AnyTablePick");
        if (Panel.BeforeButtonClick) Panel.BeforeButtonClick(&Panel);
        const std::string key = Panel.GetFieldId();
        list.PresetRightCode = Panel.IdTreeTask;
        list.Params = Panel.Params;
        // Set before PrepareAnyTablePick, because MakeColumns creates the mark column only when
        // this name is known.
        list.FieldIns = key;
        list.CurrentRecord = nullptr;
        PrepareAnyTablePick(list, Panel.IdTypeSpr(), Panel.AddFilterText);
        if (const std::string caption = Panel.Caption(); !caption.empty()) list.Form->setCaption(caption);
        TcsInsBDBGrid* g = list.Grid;
        g->SetFieldId(key);
        g->SetFieldIns(key);
        g->setKeyFieldName(key);
        g->InitMarking();
        TqxInsertRecord* marks = g->InsertRecord();
        // The list is used again between openings, so old marks go before the panel's present ids
        // are marked.
        marks->UnmarkAll();
        for (int id : Panel.Ids()) marks->DoMarkRecord(id);
        marks->RefreshInsertPanel();
        if (list.Execute() != mr::Ok) return;
        // OK without a mark means the row under the cursor. Hence unmarking everything and
        // pressing OK does not empty the panel as long as the list has a current row.
        if (marks->GetMarkedCount() == 0) {
            try {
                db::DataSet* ds = list.DataSource.dataSet();
                db::Field* f = ds && ds->active() && !ds->isEmpty() ? ds->findField(key) : nullptr;
                if (f && !f->isNull()) marks->MarkRecord(int(f->asInteger()));
            } catch (const std::exception&) {
                // No current row to take: nothing is chosen.
            }
        }
        IdList chosen;
        for (const std::string& id : marks->Marks()) chosen.Add(IdList::Parse(id));
        Panel.SetIdList(chosen.Joined());
    } catch (const std::exception& e) {
        LogErrorToFile(Panel.className(), "OnButtonClick", e.what(), false);
    }
}

bool PickAnyTableRecordForPanel(TcsPanelCode& Panel, int IdTypeSpr) { return pickForPanel(Panel, 3, IdTypeSpr); }

// Only stores the functions; nothing is opened here. Each hook finds or creates its list when it
// is called.
void InstallPickLists() {
    TradeCoreHooks().MakeUserTablePanel = [](qx::ui::Control& Parent, const std::string& Name,
                                              const std::string& TableName) -> TcsPanelCode* {
        const int id = GetAnyTableIdTypeSpr(TableName);
        // A null result tells the caller that the table has no definition to build a panel from.
        if (id <= 0) return nullptr;
        auto* p = Parent.add<TcsAnyTablePanelCode>(Name);
        p->DatabaseName = MainConnectionName;
        p->SetIdTypeSpr(id);
        p->PrepareQueries();
        return p;
    };
    // The list is prepared and returned without being shown; running it is up to the grid's code.
    // The grid owns it, so the caller must not delete it.
    TShopAnyTableListIdGrid::PickListHook = [](TShopAnyTableListIdGrid& Grid) -> TFormSprList* {
        auto& list = childList<TShopAnyTableForm>(Grid, "AnyTablePick");
        list.FieldIns = "Id";
        list.CurrentRecord = nullptr;
        PrepareAnyTablePick(list, Grid.IdTypeSpr, Grid.AddFilterText);
        return &list;
    };
    UserFieldPickListHook() = [](TcsPanelCode& Panel, int Kind, int IdTypeSpr) {
        if (Kind != 1 && Kind != 3) return;
        // Kind and id are captured by value because the function is called long after this hook
        // has returned. The panel comes in as an argument and is not captured.
        Panel.OpenPickList = [Kind, IdTypeSpr](TcsPanelCode& p) { return pickForPanel(p, Kind, IdTypeSpr); };
    };
    UserFieldAnyTablePanelHooks().Create = [](qx::ui::Component& Container, const std::string& Name,
                                              int IdTypeSpr) -> TcsPanelCode* {
        auto* p = Container.make<TcsAnyTablePanelCode>(Name);
        // Unlike MakeUserTablePanel above, this one leaves the queries unprepared; SetFilter below
        // prepares them once the filter is known.
        p->DatabaseName = MainConnectionName;
        p->SetIdTypeSpr(IdTypeSpr);
        return p;
    };
    UserFieldAnyTablePanelHooks().SetFilter = [](TcsPanelCode& Panel, const std::string& Filter) {
        auto* p = dynamic_cast<TShopAnyTableSprPanelCode*>(&Panel);
        // False tells the caller that the panel is of another type and its filter was not touched.
        if (!p) return false;
        p->SetAddFilterText(Filter);
        p->PrepareQueries();
        return true;
    };
}
