#pragma once

// `TcsListIdGrid`: a read-only grid showing the records of an id list
// (",12,40,") of one table, with the keys that change the list: Enter,
// Insert or a double click choose the records (through the host, the
// multi-pick list window or the check-tree window), Delete removes the
// current record and Ctrl+Delete empties the list.
//
//   auto* g = form->add<TcsListIdGrid>("grdStores");
//   g->TableName = "Sklad";   // on the main connection unless DatabaseName says otherwise
//   g->FieldCode = "Code"; g->FieldName = "Name"; g->Caption = "Склады";
//   g->SetListId(row["ListSklad"].asString());
//   ...
//   g->WriteToField(row["ListSklad"]);
//
// `TShopCommonSprListIdGrid` chooses records of one analytic reference
// (CommonSpr), `TShopAnyTableListIdGrid` of a user-defined table.

#include "core/data/csDBQuery.h"
#include "core/data/MainConnectionName.h"
#include "ui/base/csListIdGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TcsListIdGrid : public TqxDBGrid {
public:
    explicit TcsListIdGrid(qx::ui::Component* owner = nullptr);
    ~TcsListIdGrid() override;
    std::string className() const override { return "TcsListIdGrid"; }

    std::string Caption, FilterText, FieldId = "Id", FieldCode, FieldName, FieldParent, TableName;
    std::string DatabaseName = MainConnectionName;
    // ORDER BY field of the choice list when nothing else gives one.
    std::string DefaultOrder;
    bool ListIdReadOnly = false;
    // Off: choose in the check-tree window; on: in the list window.
    bool UseListWindow = false;
    bool AutoColumns = true;
    // The search handlers of the list window do nothing while set.
    bool SearchLocked = false;

    qx::ui::NotifyEvent OnChangeListId;
    // When set, the choice is left to the host (it sets the list itself).
    qx::ui::NotifyEvent OnGetListReport;
    qx::ui::NotifyEvent OnBeforeChoose;
    std::function<void(TFormSprList* Window)> OnCreateListWindow;

    // The list: trimmed, ",," made ",", a lone "," empty.
    std::string GetListId() const;
    // Stores the list and shows its records.
    void SetListId(const std::string& List);
    // The list into a field: a blob takes it whole, a text field too short
    // for it is refused with a warning and keeps its value. True when stored.
    bool WriteToField(qx::db::Field& Field) const;
    // Every id of the table the filter lets through.
    void SelectAll();
    // The choice (also bound to the keys and the double click).
    void ChooseList();
    void RefreshRows();

    TcsQuery& Query() { return *query_; }
    TFormSprList* ListWindow() const { return listWindow_.get(); }
    TcsQuery* ListQuery() const { return listQuery_.get(); }

    virtual void ShowListWindow();
    // The chooser of print forms (the reports module installs it): a grid
    // over ListReports marks its forms there instead of the generic list.
    // Takes the list, returns true with the chosen one.
    static inline std::function<bool(std::string& IdList)> PrintFormChooser;
    // Rebuilds the choice list's statement; an unchanged statement leaves an
    // open query as it is.
    virtual void BuildListQuery(const std::string& SortField, const std::string& SearchText);
    virtual void PrepareListWindow() {}
    virtual int GetMarkIcon(int Row) const;
    void InitSetting() override;

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void dblClick() override;

    // The list window's handlers.
    void SearchChanged();
    void ContextSearchChanged();
    void ListSortChanged();

protected:
    TListIdSource Source() const;
    // The list-window choice; raises what goes wrong.
    void RunListWindow();
    // The marks of the window preset from the list; after a modal OK the
    // marked ids (the current row when none) become the list. True on OK.
    bool ChooseInWindow(TFormSprList& Window);
    // The window's columns: the hidden key, code and name.
    void BuildWindowColumns(TFormSprList& Window);
    TFormSprList& EnsureListWindow();
    TcsQuery& EnsureListQuery();
    void FocusGrid();
    void ChangedByUser();

private:
    std::unique_ptr<TcsQuery> query_, listQuery_;
    qx::db::DataSource source_;
    qx::ui::Watch<TFormSprList> listWindow_;
    std::string listId_;
    bool bound_ = false;
};

// Records of one analytic reference (CommonSpr of kind IdTypeSpr).
class TShopCommonSprListIdGrid : public TcsListIdGrid {
public:
    explicit TShopCommonSprListIdGrid(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopCommonSprListIdGrid"; }

    // An SQL condition from code, added to the reference's.
    std::string AddFilterText;
    std::vector<std::string> Params;

    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int Id);
    void ShowListWindow() override;

    // The program's pick list of an analytic reference, prepared for this
    // grid (the references module installs it); without it, or when it
    // gives none, the plain list window.
    static inline std::function<TFormSprList*(TShopCommonSprListIdGrid& Grid)> PickListHook;

private:
    int idTypeSpr_ = 0;
};

// Records of a user-defined table (a row of DefineSprInAnyTable).
class TShopAnyTableListIdGrid : public TcsListIdGrid {
public:
    explicit TShopAnyTableListIdGrid(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopAnyTableListIdGrid"; }

    std::string AddFilterText;
    std::vector<std::string> Params;

    int IdTypeSpr = 0;
    std::string ReportForms, AliasName;
    int IdAfterSaveScript = 0;
    bool IsRestrictAdd = false, IsRestrictDelete = false, IsRestrictEdit = false;

    // Reads the table's definition: names, caption, filter, restrictions.
    void SetIdTypeSpr(int Id);
    void ShowListWindow() override;

    // The program's pick list of a user-defined table, prepared for this
    // grid (the references module installs it); without it, or when it
    // gives none, the plain list window.
    static inline std::function<TFormSprList*(TShopAnyTableListIdGrid& Grid)> PickListHook;
};
