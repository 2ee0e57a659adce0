#pragma once

// `TShopAnyTableForm`: the list in which the user picks a record of a
// user-defined table. Code panels, several-codes panels and id-list grids
// over such a table open it (F2 or their list button); the user searches,
// sorts, filters and maintains the table's records in it, and Enter (or a
// double click) returns the current record through the list's data source.
//
// The opener creates one list on first use, keeps it, and on every opening
// sets the members below, calls SetIdTypeSpr and Execute:
//
//   auto* list = new TShopAnyTableForm(panel);
//   list->Form->setCaption(definitionName);
//   list->SetAddFilterText(filter);
//   list->SetNameField("NAME"); list->TableName = "DISCOUNTLIST";
//   list->AliasPrefix = "DISCOUNTLIST_";
//   list->SetIdTypeSpr(idTypeSpr);
//   if (list->Execute() == mr::Ok) id = list->DataSource.dataSet()->fieldByName("Id").asInteger();
//
// Typed search text reaches the statement only as bound LIKE patterns; the
// names in the statement come from the table's definition and are checked
// as identifiers. The filter text of the definition and of the opener is
// the administrator's SQL and is taken as it stands.

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "references/AnyTableFilter.h"
#include "ui/grids/SprControl.h"
#include "userfields/UserFieldsInfo.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TShop;

// What the pick lists ask of the report component: printing a grid and
// previewing one of the reports of an id list (the report variables are
// set before). The report module installs them; without them the print and
// report buttons of the lists stay hidden.
struct TPickListReportHooks {
    std::function<void(qx::ui::Control& Grid, const std::string& Title)> PrintGrid;
    std::function<void(const std::string& ReportIds)> PreviewReports;
};
TPickListReportHooks& PickListReportHooks();

// The rights-tree code of a table's pick list: the built-in employee lists
// have theirs whatever the opener gave, then the opener's code when above
// 0, then 338 for contracts, else the table's TreeTask entry between 36500
// and 36800 (both excluded); 0 when there is none.
int AnyTablePickRightCode(std::string_view TableName, int PresetRightCode, int IdTypeSpr);

// A sort field list with each field replaced by the grid's replacement
// (SortFieldReplaces), a trailing " DESC" or " ASC" kept.
std::string ExpandPickSort(const TqxDBGrid& Grid, const std::string& Fields);

// The statement text of a pick list compared for "unchanged": upper case.
bool SameListStatement(const TcsQuery& Query, const std::string& Text, const TSqlParamValues& Params);

// Both pick lists build their statements from the same pieces:
// a name from a definition checked as an identifier (upper case; empty
// allowed only with AllowEmpty), std::invalid_argument naming What otherwise;
std::string PickIdentifier(std::string_view Name, const char* What, bool AllowEmpty = true);
// the select-list entries "NAME=caption;width" as statement lines: NAME (or
// ".NAME") a column of Table under Prefix + NAME, "ALIAS.FIELD" a column of
// an addition table under ALIAS_FIELD. PlainFields gets the plain names,
// Tables the addition tables other than Table, once each;
std::vector<std::string> PickSelectLines(const std::vector<std::string>& SelectList, const std::string& Table,
                                         const std::string& Prefix, std::vector<std::string>& PlainFields,
                                         std::vector<std::string>& Tables);
// the caption and width of a select-list value "caption;width";
std::string PickColumnCaption(const std::string& Value);
int PickColumnWidth(const std::string& Value);
// and the list query given the statement: made on first use, bound to
// Source, left alone when it holds this statement already (its filter off).
void PreparePickQuery(std::unique_ptr<TcsQuery>& Query, qx::db::DataSource& Source, const std::string& Text,
                      const TSqlParamValues& Params, const std::string& DatabaseName,
                      const std::function<void()>& AfterOpen);

// The user fields' display on an opened list: number formats ("FIELD=format")
// on numeric fields, and the texts of list fields from ListValues
// ("FIELD_n=text", kept by the caller while the list is open).
void ApplyUserFieldDisplay(qx::db::DataSet& Query, const std::vector<std::string>& NumberFormats,
                           const std::vector<std::string>& ListFields, const std::vector<std::string>& ListValues);

class TShopAnyTableForm;
class TcsPanelCode;

// Sets a pick list up for a table definition the way its openers do on
// every opening: caption, restrictions, search lengths, names, print forms,
// alias prefix and the filter (the definition's, and the opener's ANDed to
// it), then binds it to the definition.
void PrepareAnyTablePick(TShopAnyTableForm& List, int IdTypeSpr, std::string_view OpenerFilter);

// The pick list of a user-defined table behind a code panel (its list
// button and F2): the table's own list with the buttons the user's rights
// allow (adding a record among them); the chosen record is the panel's.
bool PickAnyTableRecordForPanel(TcsPanelCode& Panel, int IdTypeSpr);

// Puts the pick lists of user-defined tables and analytic references behind
// the code panels of reference fields and the id-list grids (start-up of
// the references module).
void InstallPickLists();

class TShopAnyTableSprPanelCode;
// The reference button (F2) of a code panel bound to a user-defined table
// (after the panel took the focus and ran BeforeButtonClick),
// wherever the panel stands: the table's pick list, configured from the
// panel (its extra filter, Params and IdTreeTask), and the chosen record
// handed to the panel. A failure is logged and shown; the panel keeps its value.
bool PickForAnyTablePanel(TShopAnyTableSprPanelCode& Panel);

class TShopAnyTableSprPanelFewCode;
// The choose button of a several-records panel bound to a user-defined
// table: the table's pick list marking the panel's records, configured
// from the panel (its extra filter, Params and IdTreeTask); on OK the
// marked records (the current one when none is marked) become the panel's.
// A failure is only logged; the panel keeps its list.
void ChooseForAnyTableFewPanel(TShopAnyTableSprPanelFewCode& Panel);

class TShopAnyTableForm : public TFormSprList {
public:
    explicit TShopAnyTableForm(qx::ui::Component* owner = nullptr);
    ~TShopAnyTableForm() override;
    std::string className() const override { return "TShopAnyTableForm"; }

    // ---- set by the opener before each showing ------------------------------------------
    std::string FieldId = "Id";
    // The mark column of a several-records choice; empty for a single choice.
    std::string FieldIns;
    std::string AliasPrefix;
    std::string UserDefaultOrder;
    std::string ReportForms;
    int LikeStartLength = 0, LikeMinLength = 0;
    bool RestrictAdd = false, RestrictDelete = false, RestrictEdit = false;
    int IdAfterSaveScript = 0;
    std::vector<std::string> CardValues;
    int PresetRightCode = 0;
    // NAME=value lines the card scripts see as constants while a card opened
    // from the list is on screen.
    std::vector<std::string> Params;
    qx::db::DataSet* CurrentRecord = nullptr;

    int IdTypeSpr() const { return idTypeSpr_; }
    // Binds the list to a table definition and rebuilds its lists, statement
    // and columns (0 only stores 0).
    void SetIdTypeSpr(int Id);
    const std::string& AddFilterText() const { return addFilterText_; }
    void SetAddFilterText(const std::string& Text);

    // ---- kept by the list -------------------------------------------------------------------
    int RightCode() const { return rightCode_; }
    TAnyTableFilter DialogFilter;
    bool DialogFilterOn = false;
    std::string SearchText;
    TcsQuery* ListQuery() const { return listQuery_.get(); }
    // The lists of the table's user fields.
    TUserFieldStrings SelectList, DependentFields, NumberFormats, YesNoFields, ListFields, ListValues, RefLinks,
        AdditionTables, LookupAliases;

    qx::ui::ModalResult Execute() override;
    // Rebuilds the statement from the current state; an unchanged statement
    // leaves the open query with its rows and position.
    void BuildQuery();
    void MakeColumns();

    // ---- handlers --------------------------------------------------------------------------
    void SearchChanged(qx::ui::Component* Sender);
    void ContextChanged();
    void FilterClick();
    void FilterOffClick2();
    void PrintClick();
    void PreviewClick();
    void InsertClick();
    void CopyClick();
    void EditClick();
    void DeleteClick();
    void RunReports(const std::string& Ids);
    // Whether the print button answers with a refusal only.
    bool PrintLocked() const { return printLocked_; }

private:
    std::string chooseSearchColumn(const std::string& Sort);
    void openQuery();
    void refreshAt(int Id);
    void afterOpen();
    int currentInt(std::string_view Field) const;

    int idTypeSpr_ = 0;
    int rightCode_ = 0;
    bool printLocked_ = false;
    bool nameLineDue_ = false;
    std::string addFilterText_;
    // Which of Status, RecordColor and RecordFont the table has.
    std::set<std::string> serviceColumns_;
    std::unique_ptr<TcsQuery> listQuery_;
    bool reportHandlerSet_ = false;
};
