#pragma once

// `TfrmCommonSprList`: the window of the analytic references, "Аналитические
// справочники". The kinds on the left, the records of the current kind on
// the right; or one fixed kind without the kinds panel. From it the user
// adds, copies, edits, views and deletes records through the record card,
// opens and closes them, searches and filters them, prints the grid and
// previews the kind's reports.
//
// The records query is BuildCommonSprQuery's (values bound); the filter of
// a fixed kind is kept per user as data in the profile folder.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "references/CommonSprList.h"
#include "userfields/UserFieldsInfo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TSectionRequest;
class TqxDBGrid;
class TToolButtonsPopup;
class TqxInsertRecord;
class TcsStatusBar;

namespace qx::ui {
class Edit;
class MenuItem;
class Panel;
class PopupMenu;
class Splitter;
class ToolBar;
class ToolButton;
} // namespace qx::ui

class TfrmCommonSprList : public qx::ui::Form {
public:
    explicit TfrmCommonSprList(qx::ui::Component* owner = nullptr);
    ~TfrmCommonSprList() override;
    std::string className() const override { return "TfrmCommonSprList"; }

    // Set by the opener before InitList: 0 shows every kind.
    int FixedIdType = 0;
    // The kind whose records are shown.
    int IdType() const { return idType_; }

    std::string RememberedCaption = "Аналитические справочники";
    const std::string ColumnPrefix = "COMMONSPR_";
    TCommonSprFilter Filter;
    TUserFieldStrings ShownFields, NumberFormats, ListFields, ListValues, AdditionTables, YesNoFields, ReferenceFields;
    // The same lists under the names of the grid's fields ("COMMONSPR_" + the
    // field, or TABLE_FIELD of an addition table), as the opened query has them.
    TUserFieldStrings GridNumberFormats, GridListFields, GridListValues;
    // The grid field of a user field's name.
    std::string GridFieldOf(std::string_view Name) const;

    TcsQuery qKinds, qSpr;
    qx::db::DataSource datKinds, datSpr;
    TqxDBGrid *grdKinds = nullptr, *grd = nullptr;
    qx::ui::Panel* pnlKinds = nullptr;
    qx::ui::Splitter* splitter = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;
    qx::ui::ToolButton *btnInsert = nullptr, *btnCopy = nullptr, *btnDelete = nullptr, *btnEdit = nullptr,
                       *btnRefresh = nullptr, *btnFilter = nullptr, *btnFilterOff = nullptr, *btnPrint = nullptr,
                       *btnPreview = nullptr, *btnExit = nullptr;
    qx::ui::Edit *edtSearch = nullptr, *edtContext = nullptr;
    TToolButtonsPopup* ppp = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *itemSort = nullptr, *itemStatus = nullptr, *itemContext = nullptr;
    // The record's contracts and their appendices; shown only while the
    // contracts are switched on and a contracts module answers them.
    qx::ui::MenuItem *itemContracts = nullptr, *itemContractApps = nullptr;
    // Marks on the records grid: Space, Ctrl+A, Ctrl+D; the marked ids go to reports.
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    // Of the current kind: searching starts from NStartSearch letters; from
    // NLocalSearch letters further typing narrows the loaded rows.
    int NStartSearch = 0, NLocalSearch = 0;
    // Whether the loaded rows are narrowed by typing rather than requeried.
    bool LocallyNarrowed() const { return localNarrowed_; }

    // Opens the kinds and settles on the fixed kind (or the first one).
    void InitList();
    // Change of kind: marks, search, locks, filter, columns, query.
    void SetKind(int Id);
    void InitQuery();
    void OpenQuery();
    void RefreshCaption();
    int CurrentId() const;
    bool Locked(qx::ui::ToolButton* Button) const;
    void SetLocks();

    void SearchChanged();
    void ContextSearch();
    void navBtnInsert();
    void navBtnCopy();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnRefresh();
    void navBtnFilter();
    void navBtnFilterOff();
    void navBtnPrint();
    void navBtnPreview();
    void itemEnterClick();
    void itemStatusClick();
    void grdDblClick();
    void itemContractsClick(bool Apps);
    // A grid that takes the focus becomes the navigator's: the record
    // commands are there for the records grid only.
    void GridEnter(TqxDBGrid* Grid);
    void SearchEnter();
    // Previews a report (a list "12,15" offers a choice) with the report
    // variables IdTypeSpr, IdSpr and InsertRecordList.
    void OnPreviewReportClick(qx::ui::Component* Sender, std::string Reports);

    std::string ProfileDir() const;

private:
    void refused() const;
    void saveLayout();
    void requery(int LocateId);
    void openOrResetLayout();
    bool narrowLocally(const std::string& Text);
    void dropLocalNarrowing();
    int idType_ = 0;
    // The column the search looks in (empty: the name).
    std::string searchField_;
    std::string lastSearch_;
    bool localNarrowed_ = false;
    bool settingKind_ = false;
    bool settingSearch_ = false;
};

// The contracts of an analytic record (Apps: the appendices of contracts),
// opened by the contracts module: contract kind, right id, the record's id
// and the kind (0 for the appendices). Without one the menu items stay hidden.
using TCommonSprContractsOpener =
    std::function<void(int ContractKind, int RightId, int IdSpr, int IdTypeSpr, bool Apps)>;
void SetCommonSprContractsOpener(TCommonSprContractsOpener Opener);
bool HasCommonSprContractsOpener();

// Brings the window of a kind (0: all kinds) to the front, or opens it.
TfrmCommonSprList* ShowCommonSprList(int IdType);
// The section openers: 351 (all kinds) and 35101-35299 (one kind, named by
// the rights-tree row of the code).
void OpenCommonSprListSection(const TSectionRequest& Request);

// The window as a modal picker (the formula editor of typical operations):
// true and the chosen record's Code after OK.
bool PickCommonSprCode(std::string& Code);
