/*
 * Adds the card index's user fields, a typed search and a filter to a list of employee cards.
 * Field lists loaded for the card index feed the grid's columns, the sort replacements and the
 * statement. A change of search, filter or sort updates the shared state and calls InitQuery, the
 * window's callback, which is expected to build the statement through FillQuery and Prepare.
 * FindCardIndex has to run before LoadUserFields, and LoadUserFields before the columns are added.
 * AddSearchBar and AttachGrid set the pointers that the search, sort and caption methods use
 * unchecked.
 */
#include "salary/accounts/forms/EmployeeKartListSearch.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/os/Utf8.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "references/AnyTableList.h"
#include "salary/accounts/forms/PersonalAccountList.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <utility>

using namespace qx::ui;
namespace db = qx::db;

// A field "Rank" gives "EmpKart_Rank", and "sl_EmployeeList.Fio" gives "sl_EmployeeList_Fio". Only
// the first dot is replaced. Columns, sort replacements and formats look fields up by this name,
// so the statement has to use the same one.
std::string EmployeeKartUserColumn(const std::string& Name) {
    const size_t dot = Name.find('.');
    if (dot == std::string::npos) return "EmpKart_" + Name;
    std::string c = Name;
    c[dot] = '_';
    return c;
}

void TypeIntoSearch(Edit& Search, char32_t& Ch) {
    // Control characters such as Enter and Backspace keep their value, so the grid can still act
    // on them.
    if (Ch < 32 || (Ch == U' ' && Search.text().empty())) return;
    std::string text = Search.text();
    qx::os::appendUtf8(text, Ch);
    Search.setText(text);
    // Cleared only after the character went into the search; a non-zero Ch on return is still the
    // grid's to handle.
    Ch = 0;
}

void TEmployeeKartListSearch::FindCardIndex() {
    IdTypeSpr = AnyTableIdByName("sl_EmployeeKart");
    // An id below 1 is kept after the message, and LoadUserFields then leaves its lists empty.
    if (IdTypeSpr < 1) ShowError("Не найдено справочник <Картотека сотрудников> (sl_EmployeeKart)");
}

Panel* TEmployeeKartListSearch::AddSearchBar(Form& Owner, ToolButton* InFilter, std::function<void(bool)> Build) {
    Window = &Owner;
    SearchInFilter = InFilter;
    InitQuery = std::move(Build);
    auto* bar = Owner.add<Panel>("pnlSearch");
    bar->setAlign(Align::Bottom);
    bar->setHeight(30);
    bar->setCaption("");
    edtIncrSearch = bar->add<Edit>("edtIncrSearch");
    edtIncrSearch->setBounds(8, 4, 220, 22);
    edtIncrSearch->OnChange = [this](Component*) {
        if (!SettingSearch) ApplySearch(edtIncrSearch->text());
    };
    edtContextSearch = bar->add<Edit>("edtContextSearch");
    edtContextSearch->setBounds(240, 4, 220, 22);
    edtContextSearch->setVisible(false);
    // A fragment anywhere in the field.
    edtContextSearch->OnChange = [this](Component*) {
        // Emptying the fragment box starts no search and leaves the main search text as it was.
        if (Trim(edtContextSearch->text()).empty()) return;
        SettingSearch = true;
        // FillQuery reads the pattern from edtIncrSearch, so the fragment is put there: "abc"
        // becomes "*abc". The flag holds back that box's own OnChange, and the explicit
        // ApplySearch below then reads the list once.
        edtIncrSearch->setText("*" + edtContextSearch->text());
        SettingSearch = false;
        ApplySearch(edtIncrSearch->text());
    };
    return bar;
}

void TEmployeeKartListSearch::AttachGrid(TqxDBGrid& G, TcsQuery& Query) {
    Grid = &G;
    // The handler keeps a reference to Query, which must live as long as the grid can sort.
    // InitQuery puts the statement with the new order into Query, and the grid gets that same text
    // back.
    G.OnSort = [this, &Query](db::Field*, const std::string&, std::string& NewSql, bool&) {
        InitQuery(false);
        NewSql = Query.SqlText();
    };
}

void TEmployeeKartListSearch::ClearSearchText() {
    SettingSearch = true;
    edtIncrSearch->setText("");
    SettingSearch = false;
}

void TEmployeeKartListSearch::LoadUserFields() {
    // Emptied first, so that a second load does not add to the fields of the first and a missing
    // card index leaves no old ones.
    for (TUserFieldStrings* l : {&SelectFields, &RefLinks, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                                 &AdditionTables, &AliasTables})
        l->clear();
    if (IdTypeSpr > 0)
        LoadUserFieldsInfo(&SelectFields, nullptr, nullptr, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                           &RefLinks, "ANYTABLE", IdTypeSpr, {}, nullptr, &AdditionTables, "EmpKart_", false);
    for (TUserFieldStrings* l : {&SelectFields, &RefLinks})
        std::erase_if(*l, [](const std::string& e) { return UpperCaseRus(qx::os::nameOf(e)) == "IDEMPLOYEE"; });
}

void TEmployeeKartListSearch::AddUserColumns() {
    for (const std::string& f : SelectFields) {
        const std::string name = qx::os::nameOf(f), value = qx::os::valueOf(f);
        TcsColumn* col = Grid->CreateColumn();
        // A reference field shows the referred record's text, in the column
        // the reference's select part names by the field itself.
        const bool reference = std::any_of(RefLinks.begin(), RefLinks.end(), [&](const std::string& r) {
            return UpperCaseRus(qx::os::nameOf(r)) == UpperCaseRus(name);
        });
        col->SetFieldName(UpperCaseRus(reference ? name : EmployeeKartUserColumn(name)));
        // The value is read as "title;width": "Stage;80" gives the title "Stage" and the width 80.
        // Without a semicolon the title is empty and the width is 100, as it is for a width that
        // does not come out above 0.
        const size_t semi = value.find(';');
        col->setTitle(semi == std::string::npos || semi == 0 ? std::string() : value.substr(0, semi));
        const int width = semi == std::string::npos ? 0 : StrToIntSafe(value.substr(semi + 1));
        col->setWidth(width > 0 ? width : 100);
        col->setTitleAlignment(Alignment::Center);
        // The lists are searched for the upper-case name as it stands, so their entries match only
        // when held in upper case.
        const std::string key = UpperCaseRus(name);
        if (std::find(YesNoFields.begin(), YesNoFields.end(), key) != YesNoFields.end()) col->SetIsCheckBox(true);
        // A field whose value picks a text of its list shows the text, left.
        if (std::find(ListFields.begin(), ListFields.end(), key) != ListFields.end())
            col->setAlignment(Alignment::Left);
    }
}

// A plain field "Rank" adds "EMPKART_RANK=sl_EmployeeKart.Rank"; a qualified name is its own
// source. RefreshCaption reads such pairs backwards to find a column's title.
void TEmployeeKartListSearch::AddUserSortReplaces(std::vector<std::string>& Replaces) {
    for (const std::string& f : SelectFields) {
        const std::string name = qx::os::nameOf(f);
        Replaces.push_back(UpperCaseRus(EmployeeKartUserColumn(name)) + "=" +
                           (name.find('.') == std::string::npos ? "sl_EmployeeKart." + name : name));
    }
    std::vector<std::string> lookup;
    BuildLookupSortReplaces(RefLinks, AliasTables, "sl_EmployeeKart", nullptr, "", lookup);
    Replaces.insert(Replaces.end(), lookup.begin(), lookup.end());
}

void TEmployeeKartListSearch::FormatUserFields(TcsQuery& Query) {
    // Number fields in their formats, empty for 0.
    for (const std::string& f : NumberFormats)
        if (db::Field* field = Query.findField(UpperCaseRus(EmployeeKartUserColumn(qx::os::nameOf(f))))) {
            field->setDisplayFormat(qx::os::valueOf(f));
            if (MainShop) MainShop->SetGetText(*field, &TShop::NumberGetText);
        }
    for (const std::string& l : ListFields)
        if (db::Field* field = Query.findField(UpperCaseRus(EmployeeKartUserColumn(l)))) {
            const std::string key = UpperCaseRus(l);
            // The field with key "STAGE" and the value 3 shows the ListValues entry named
            // "STAGE_3". The handler holds this object's pointer, so the object must outlive the
            // reading of the field.
            field->setOnGetText([this, key](const db::Field& F, bool) {
                if (F.isNull()) return std::string();
                return qx::os::valueOfName(ListValues, key + "_" + std::to_string(F.asInteger()));
            });
        }
}

std::string TEmployeeKartListSearch::SortFields() const {
    return Grid->ExpandSortFields(Grid->SortFieldNameFew().empty() ? Grid->GetSortFieldName()
                                                                   : Grid->SortFieldNameFew());
}

std::string TEmployeeKartListSearch::SearchField() const {
    const std::string sort = SortFields();
    size_t from = 0;
    // The last piece sets from to one past the size, which ends the loop; an empty sort takes one
    // pass and falls through to the name.
    while (from <= sort.size()) {
        size_t to = sort.find(',', from);
        if (to == std::string::npos) to = sort.size();
        std::string f = Trim(sort.substr(from, to - from));
        from = to + 1;
        // A direction after the field is not part of it.
        if (const size_t blank = f.find(' '); blank != std::string::npos) f = f.substr(0, blank);
        if (f.empty()) continue;
        int length = 0;
        // The length call gets a copy, so f is returned as it was cut from the sort.
        std::string probe = f;
        if (MainShop && MainShop->GetFieldLengthByName(probe, length) && length > 0) return f;
    }
    return "sl_EmployeeList.Fio";
}

void TEmployeeKartListSearch::FillQuery(TPersonalAccountListQuery& Q) const {
    Q.SelectFields = SelectFields;
    // Set before the reference parts, which are built with Q.SortFields.
    Q.SortFields = SortFields();
    Q.ReferenceSelect =
        RefLinks.empty() ? std::string() : MakeUserFieldsSelect(RefLinks, "sl_EmployeeKart", Q.SortFields, "", nullptr);
    Q.ReferenceJoins =
        RefLinks.empty() ? std::string() : MakeUserFieldsJoins(RefLinks, "sl_EmployeeKart", Q.SortFields, nullptr);
    if (Filter.On()) Q.Filter = Filter.Condition;
    if (SearchOn) {
        Q.SearchText = edtIncrSearch->text();
        Q.SearchField = SearchField();
        // RefreshCaption looks up the searched column by this name, so the statement has to be
        // filled before Prepare refreshes the caption.
        Grid->SearchFieldName = Q.SearchField;
    }
    if (MainShop && !MainShop->LikeSymbol.empty()) Q.LikeSymbol = MainShop->LikeSymbol;
}

void TEmployeeKartListSearch::Prepare(TcsQuery& Query, const TSqlCondition& Sql, bool Reopen) {
    // With the same text and no Reopen the query is left as it is and just gets its parameters.
    // Otherwise it is closed here, and opening it is left to the caller.
    if (Sql.Text != Query.SqlText() || Reopen) {
        if (Query.active()) Query.close();
        if (Sql.Text != Query.SqlText()) Query.SetSqlText(Sql.Text);
    }
    // Follows the change of text, so that the values go to the parameters of the statement now in
    // the query.
    Sql.ApplyTo(Query.params());
    RefreshCaption();
}

void TEmployeeKartListSearch::RefreshCaption() {
    std::string column;
    if (SearchOn && !Grid->SearchFieldName.empty()) {
        // A column may carry the field with a dot or with "_": "sl_EmployeeList.Fio" is found as
        // SL_EMPLOYEELIST.FIO or SL_EMPLOYEELIST_FIO. If neither matches, the sort replacements
        // are tried.
        const std::string wanted = UpperCaseRus(Grid->SearchFieldName);
        std::string underscored = wanted;
        std::replace(underscored.begin(), underscored.end(), '.', '_');
        for (int i = 0; i < Grid->columnCount(); ++i) {
            const std::string f = UpperCaseRus(Grid->column(i)->fieldName());
            if (f == wanted || f == underscored) column = Grid->column(i)->title();
        }
        // The sort expression of a column stands for that column.
        if (column.empty())
            for (const std::string& r : Grid->SortFieldReplaces)
                if (UpperCaseRus(qx::os::valueOf(r)) == wanted)
                    for (int i = 0; i < Grid->columnCount(); ++i)
                        if (UpperCaseRus(Grid->column(i)->fieldName()) == UpperCaseRus(qx::os::nameOf(r)))
                            column = Grid->column(i)->title();
    }
    Window->setCaption(PersonalAccountListCaption(BaseCaption, Filter.On(), Filter.Description, SearchOn, column,
                                                  edtIncrSearch->text()));
}

void TEmployeeKartListSearch::ApplySearch(const std::string& Text) {
    SearchOn = !Trim(Text).empty();
    // Only Active is dropped; the condition stays in Filter.
    if (Filter.On() && !SearchInFilter->down()) Filter.Active = false;
    // The pattern is a bound value: the same statement is read again.
    InitQuery(true);
}

void TEmployeeKartListSearch::FilterOn() {
    // A copy is edited, so a cancelled dialog leaves the current filter and search untouched.
    TAnyTableFilter f = Filter;
    if (!SetAnyTableFilter(f, "sl_EmployeeKart", "sl_EmployeeKart", IdTypeSpr)) return;
    Filter = f;
    Filter.Active = true;
    SearchOn = false;
    SearchInFilter->setVisible(true);
    InitQuery(true);
}

void TEmployeeKartListSearch::FilterOff() {
    // With the flag up, emptying both boxes starts no search, and the list is read once at the
    // end.
    SettingSearch = true;
    edtIncrSearch->setText("");
    edtContextSearch->setText("");
    SettingSearch = false;
    SearchOn = false;
    Filter.Active = false;
    SearchInFilter->setVisible(false);
    InitQuery(true);
}
