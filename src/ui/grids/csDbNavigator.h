#pragma once

// The older dataset navigator: a panel with a flat tool bar of eighteen
// buttons (record movement, add, copy, delete, edit, save, cancel, refresh,
// filter, filter off, print and export, preview, more information, exit)
// bound to a data source. The buttons enable themselves by the dataset's
// state; movement acts on the dataset, most other buttons raise the form's
// events.

#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "ui/base/DbNavButton.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

enum TDbNavigateBtn {
    dbnFirst, dbnPrior, dbnNext, dbnLast, dbnSeparate, dbnInsert, dbnCopy, dbnDelete, dbnEdit, dbnPost,
    dbnCancel, dbnRefresh, dbnFilter, dbnFilterOff, dbnPrint, dbnPreview, dbnFullWindow, dbnExit
};
constexpr int DbNavButtonCount = 18;
using TDbButtonSet = std::set<TDbNavigateBtn>;

class TcsDbNavigator;

// Hands the dataset's notifications to its navigator.
class TDbNavDataLink : public qx::db::DataLink {
public:
    explicit TDbNavDataLink(TcsDbNavigator* Navigator) : navigator_(Navigator) {}
    ~TDbNavDataLink() override;
    void activeChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled(int distance) override;
    void editingChanged() override;

private:
    TcsDbNavigator* navigator_;
};

// A button that knows which navigator button it is.
class TcsNavButton : public TDbNavButton {
public:
    using TDbNavButton::TDbNavButton;
    TDbNavigateBtn Index = dbnFirst;
};

class TcsDbNavigator : public qx::ui::Panel {
public:
    explicit TcsDbNavigator(qx::ui::Component* owner = nullptr);
    ~TcsDbNavigator() override;
    std::string className() const override { return "TcsDbNavigator"; }

    qx::db::DataSource* DataSource() const { return link_->dataSource(); }
    void SetDataSource(qx::db::DataSource* Source);
    const TDbButtonSet& VisibleButtons() const { return visible_; }
    void SetVisibleButtons(const TDbButtonSet& Buttons);
    static TDbButtonSet DefaultVisibleButtons();
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    // One line per button in button order; an empty line keeps the built-in hint.
    const std::vector<std::string>& Hints() const { return hints_; }
    void SetHints(std::vector<std::string> Lines);
    bool ConfirmDelete = true;
    bool DontLookCanModify = false;

    using ENavClick = std::function<void(qx::ui::Component* Sender, TDbNavigateBtn Button)>;
    ENavClick BeforeAction, OnNavClick;
    qx::ui::NotifyEvent OnBtnInsert, OnBtnCopy, OnBtnEdit, OnBtnDelete, OnBtnRefresh, OnBtnFilter, OnBtnFilterOff,
        OnBtnPrint, OnBtnPreview, OnBtnFullWindow, OnBtnExit;
    qx::ui::NotifyEvent OnExportToExcelDbGrid, OnExportToExcelDataSource;

    // The action of one button (each button's click).
    virtual void BtnClick(TDbNavigateBtn Button);
    TcsNavButton* Button(TDbNavigateBtn B) const { return buttons_[size_t(B)]; }
    qx::ui::ToolBar* ToolBar() const { return toolBar_; }
    qx::ui::PopupMenu* ExportMenu() const { return exportMenu_; }
    // The export menu's two commands (tag 1: the data, tag 2: the grid).
    void ExportMenuClick(int Tag);
    static const char* ButtonHint(TDbNavigateBtn B);

    // Re-applies the enabling rules (the link calls these).
    void ActiveChanged();
    void DataChanged();
    void EditingChanged();
    void CalcMinSize();
    // Enables the panel and re-applies the rules.
    void SetEnabled(bool v);

private:
    void applyHints();
    bool modifiable() const;
    bool editing() const;
    void finishEnabling();

    std::unique_ptr<TDbNavDataLink> link_;
    qx::ui::ToolBar* toolBar_ = nullptr;
    qx::ui::PopupMenu* exportMenu_ = nullptr;
    std::array<TcsNavButton*, DbNavButtonCount> buttons_{};
    TDbButtonSet visible_;
    std::vector<std::string> hints_;
    bool flat_ = false;
};
