#pragma once

// `TfrmChangeCena` "Переоценка": the revaluation acts of one group of
// objects of accounting, with their status change (posting and un-posting
// through TShopChangeCena), delete of drafts, the filter dialog
// `TfrmChangeCenaFiltr` and the remembered filter values. One window
// ("frmChangeCena") at a time.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "prices/ChangeCenaFiltr.h"
#include "ui/base/FormKart.h"

#include <string>

class TqxDBGrid;
class TcsPanelFewCode;
namespace qx::ui {
class Button;
class ComboBox;
class DateTimeEdit;
class Edit;
class MenuItem;
class PopupMenu;
class ToolBar;
class ToolButton;
}

class TfrmChangeCenaFiltr : public TFormKart {
public:
    explicit TfrmChangeCenaFiltr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmChangeCenaFiltr"; }

    qx::ui::DateTimeEdit *edtDate1 = nullptr, *edtDate2 = nullptr;
    // "Черновик", "Закрыт" and the empty item (all).
    qx::ui::ComboBox* cmbStatus = nullptr;
    qx::ui::Edit* edtPrim = nullptr;
    // "Объекты учета ТМЦ": the group's objects of accounting, several at a
    // time; shown in groups with price columns only.
    qx::ui::Label* lblObjects = nullptr;
    TcsPanelFewCode* pcObjects = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The objects offered are those of the group; none in a group kept at
    // the accounting price.
    void SetGroup(int IdShop, bool ByObjects);
    void Prepare(const TChangeCenaFilter& Filter);
    TChangeCenaFilter Values() const;
};

class TfrmChangeCena : public qx::ui::Form {
public:
    explicit TfrmChangeCena(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmChangeCena"; }

    int IdShop = 0;
    int RightsKey = 302;
    TChangeCenaFilter Filter;
    bool FilterOn = false;

    TcsQuery qActs;
    qx::db::DataSource dsActs;
    TqxDBGrid* grdActs = nullptr;
    qx::ui::ToolBar* tbNavigator = nullptr;
    qx::ui::ToolButton *nbFilter = nullptr, *nbFilterOff = nullptr, *nbInsert = nullptr, *nbEdit = nullptr,
                       *nbDelete = nullptr, *nbPrint = nullptr, *nbPreview = nullptr, *nbRefresh = nullptr,
                       *nbExit = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemStatus = nullptr, *itemView = nullptr;
    // The note of the current act in full, under the grid.
    qx::ui::Label* lblPrim = nullptr;

    void Open(int Group, int Rights);
    void RefreshList();
    int CurrentId() const;
    int CurrentStatus() const;
    // "Изменить статус" (Ctrl+Enter).
    void StatusClick();
    void DeleteClick();
    // The act form: a new act, a draft for editing, any act to view.
    void InsertClick();
    void EditClick();
    void ViewClick();
    void FilterClick();
    void FilterOffClick();
    // Report 2 from the navigator, a hot key's report otherwise, with the
    // current act and the group.
    void PreviewReport(int IdReport);

private:
    bool has(int Right) const;
    void setCaptionByFilter();
    std::string groupName_;
    int kindCena_ = 0;
};

// The section's way in: "Переоценка" asks the group (SelectShop, rights
// 302); a per-group item names its group (rights: its code).
void OpenChangeCena(int IdShop, int RightsKey);
