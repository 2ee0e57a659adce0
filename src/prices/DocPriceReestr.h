#pragma once

// `TfrmDocPriceReestr` "Распоряжения на изменение цен прайса": the register
// of price-change documents of all groups (section 315) or of one group
// (31501-31599), where documents are made, opened, approved or returned to
// draft, applied, deleted, filtered, printed and imported. The actions on a
// row (TDocPriceReestrActions) check the author (per-user documents), the
// status shown against the stored one and the record lock first.
//
//   docs.ShowReestr(-1);   // the window, modeless, one at a time

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "prices/DocPriceReestrFiltr.h"

#include <map>
#include <string>

class TcsDocPrice;
class TqxDBGrid;
class TcsStatusBar;
class TqxInsertRecord;
namespace qx::ui {
class MenuItem;
class PopupMenu;
class ToolBar;
class ToolButton;
}

// "Назначение": the names of the groups of a ListIdShops joined by ", ";
// an id after the last comma is not shown.
std::string DocPriceGroupNames(std::string_view ListIdShops, const std::map<int, std::string>& Names);

// The actions of the register on one document; each answers whether it
// was done, after telling the user why not.
class TDocPriceReestrActions {
public:
    explicit TDocPriceReestrActions(TcsDocPrice& Docs) : docs_(Docs) {}

    // Draft -> approved or back, by the status the row shows.
    bool ChangeStatus(int Id, int ShownStatus);
    // Applies an approved document.
    bool Apply(int Id, int ShownStatus);
    // Deletes a draft after the question: release of its goods, rows,
    // header and action log in one transaction.
    bool Delete(int Id, int ShownStatus);
    // Opens a draft for editing (the form unlocks it when it closes).
    bool Edit(int Id, int ShownStatus);
    void View(int Id);
    // "Снять блокировку": one's own lock freely, another's only with right
    // (3, 379) after the warning naming workstation and user, logged.
    bool RemoveLock(int Id);

private:
    bool authorAllows(int Id, const char* Refusal);
    TcsDocPrice& docs_;
};

class TfrmDocPriceReestr : public qx::ui::Form {
public:
    explicit TfrmDocPriceReestr(qx::ui::Component* owner = nullptr);
    ~TfrmDocPriceReestr() override;
    std::string className() const override { return "TfrmDocPriceReestr"; }

    TcsDocPrice* Docs = nullptr;
    // The register's group (0 or less: all).
    int IdShop = 0;
    TDocPriceFilter Filter;

    TcsQuery qReestr;
    qx::db::DataSource dsReestr;
    TqxDBGrid* grdReestr = nullptr;
    // The key hints of the popup.
    TcsStatusBar* StatusBar = nullptr;
    TqxInsertRecord* csInsertRecord1 = nullptr;
    qx::ui::ToolBar* tbNavigator = nullptr;
    qx::ui::ToolButton *nbFilter = nullptr, *nbFilterOff = nullptr, *nbInsert = nullptr, *nbEdit = nullptr,
                       *nbDelete = nullptr, *nbPrint = nullptr, *nbPreview = nullptr, *nbRefresh = nullptr,
                       *nbExit = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemView = nullptr, *itemStatus = nullptr, *itemApply = nullptr, *itemImport = nullptr,
                     *itemUnlock = nullptr, *itemSort = nullptr;

    // Opens the register for a group with the remembered filter.
    void Open(int Group);
    void RefreshList();
    int CurrentId() const;
    int CurrentStatus() const;
    // The text of a display column of a row ("Вид документа", "Статус", ...).
    std::string CellText(int Row, const std::string& Field) const;
    void UpdateActions();

    void FilterClick();
    void FilterOffClick();
    void InsertClick();
    void EditClick();
    void DeleteClick();
    void ViewClick();
    void StatusClick();
    void ApplyClick();
    void ImportClick();
    void UnlockClick();
    void PreviewClick();

private:
    bool has(int Right) const;
    void setCaptionByFilter();
    void saveFilter();
    // The ORDER BY list: the grid's sort fields then the id, so equal values
    // keep the order of creation; the date and number without a choice.
    std::string sortOrder() const;

    std::string baseCaption_;
    std::map<int, std::string> groupNames_;
    // The user whose grid layout was loaded; the layout is kept for him.
    int layoutUserId_ = 0;
    void saveGridLayout();
};

// Makes the register reachable from the service (sections 315, 31501-31599).
void InstallDocPriceReestr();
