#pragma once

// `TDBNavigator1`: the tool bar of 22 flat buttons above or below the grid
// of a list window: record movement, insert, copy, delete, edit, post and
// cancel, refresh, filter, print and reports, full window, grid mode, exit
// and export. A data link enables and disables the buttons as the dataset
// changes state. Apart from movement, post, cancel, insert, edit and refresh
// the buttons only raise the owner form's events (OnBtnInsert ...), with
// BeforeAction before and OnClick after every action. A button can be locked
// (kept disabled, for lack of a right for instance).

#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TNavigateBtn1 {
    nbFirst1, nbPrior1, nbNext1, nbLast1, nbSeparate1, nbInsert1, nbCopy1, nbDelete1, nbEdit1, nbPost1, nbCancel1,
    nbRefresh1, nbFilter1, nbFilterOff1, nbPrint1, nbPreview1, nbFullWindow1, nbGridMode1, nbExit1, nbFetch1,
    nbExcel1, nbSeparate2
};
constexpr int NavButtonCount = 22;

// A set of buttons: bit i for button i.
using TButtonSet1 = uint32_t;
constexpr TButtonSet1 NavBit(TNavigateBtn1 b) { return TButtonSet1(1) << int(b); }
inline bool NavHas(TButtonSet1 s, TNavigateBtn1 b) { return (s & NavBit(b)) != 0; }

class TDBNavigator1;

class TNavButton1 : public qx::ui::ToolButton {
public:
    explicit TNavButton1(qx::ui::Component* owner = nullptr) : ToolButton(owner) {}
    std::string className() const override { return "TNavButton1"; }
    TNavigateBtn1 Kind = nbFirst1;
    bool Locked() const { return locked_; }
    // A locked enabled button is disabled; an unlocked disabled one enabled.
    void SetLocked(bool Value);
    // The width the button takes on the bar.
    int BarWidth() const;

private:
    bool locked_ = false;
};

class TNavDataLink1 : public qx::db::DataLink {
public:
    explicit TNavDataLink1(TDBNavigator1* Navigator) : navigator_(Navigator) {}
    ~TNavDataLink1() override { navigator_ = nullptr; }
    void activeChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled(int) override { dataSetChanged(); }
    void editingChanged() override;
    // A destroyed source leaves the navigator unbound, its buttons disabled.
    void sourceDestroyed() override { activeChanged(); }

private:
    TDBNavigator1* navigator_;
};

class TDBNavigator1 : public qx::ui::ToolBar {
public:
    using ENavClick = std::function<void(qx::ui::Component* Sender, TNavigateBtn1 Button)>;

    // The owner must be a windowed control (a form or a panel).
    explicit TDBNavigator1(qx::ui::Component* owner = nullptr);
    ~TDBNavigator1() override;
    std::string className() const override { return "TDBNavigator1"; }

    // Every button except Post, Cancel and GridMode.
    static TButtonSet1 DeclaredVisibleButtons();

    qx::db::DataSource* GetDataSource() const { return link_ ? link_->dataSource() : nullptr; }
    void SetDataSource(qx::db::DataSource* Source);
    TButtonSet1 VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet1 Set);
    const std::vector<std::string>& Hints() const { return hints_; }
    void SetHints(const std::vector<std::string>& List);
    TNavButton1* Buttons(int Index) const { return buttons_.at(size_t(Index)); }

    // Performs a button's action as a click would.
    virtual void BtnClick(int Index);

    // Button states (called by the data link).
    void DataChanged();
    void EditingChanged();
    void ActiveChanged();
    void setEnabledState(bool Value);

    bool ConfirmDelete = true;
    bool DontLookCanModify = false;
    ENavClick BeforeAction, OnClick;
    qx::ui::NotifyEvent OnBtnInsert, OnBtnCopy, OnBtnDelete, OnBtnEdit, OnBtnRefresh, OnBtnFilter, OnBtnFilterOff,
        OnBtnPrint, OnBtnPreview, OnBtnGridMode, OnBtnExit, OnBtnExcel, OnBtnFullWindow;
    qx::ui::NotifyEvent OnExportToExcelDbGrid, OnExportToExcelDataSource;

    qx::ui::PopupMenu* ExportMenu() const { return exportMenu_; }
    qx::ui::PopupMenu* GroupMenu() const { return groupMenu_; }
    qx::ui::MenuItem* GroupItem = nullptr;
    qx::ui::MenuItem* TotalsItem = nullptr;
    qx::ui::MenuItem* ExportGridItem = nullptr;
    qx::ui::MenuItem* ExportDataItem = nullptr;

    // The sum of the widths of the shown buttons (24 when none).
    int BarWidth() const;

    // Exporting: a grid of the active form bound to the same data source
    // ("Экспорт таблицы в Excel"), the data source itself ("Экспорт данных в
    // Excel"). The program installs the exporters; none does nothing.
    static inline std::function<void(qx::ui::Control& Grid)> ExportGridHook;
    static inline std::function<void(qx::db::DataSource& Source)> ExportDataSourceHook;
    void ExportGridClick();
    void ExportDataClick();

protected:
    // A button shown or hidden (by the set or by the window itself): the
    // bar lays its shown buttons out again, in its own order and widths.
    void childrenChanged() override;

private:
    void fitSize();
    bool fitting_ = false;
    void lockRules();
    bool canModify() const;
    bool editingNow() const;
    void raise(const qx::ui::NotifyEvent& e);

    std::unique_ptr<TNavDataLink1> link_;
    std::vector<TNavButton1*> buttons_;
    TButtonSet1 visibleButtons_ = 0;
    std::vector<std::string> hints_;
    qx::ui::PopupMenu* exportMenu_ = nullptr;
    qx::ui::PopupMenu* groupMenu_ = nullptr;
    bool constructed_ = false;
};
