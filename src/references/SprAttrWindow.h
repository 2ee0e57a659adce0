#pragma once

// `TfrmSprAttr` "Справочники атрибутов": the kinds of attribute dictionary
// on the left, the entries of the chosen kind on the right, with a search
// by the beginning of the name, marks, and the commands add, copy, change,
// delete and "Изменить статус" (Ctrl+Enter) as far as the user's rights on
// section 364 allow (1 change, 2 add and copy, 3 delete, 4 status), and the
// print and export of the list in front (right 24 where the enterprise uses
// rights on printing).

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <functional>
#include <string>

class TToolButtonsPopup;
class TcsStatusBar;
class TqxDBGrid;
namespace qx::ui {
class DataGrid;
}
class TcsInsBDBGrid;
namespace qx::ui {
class Edit;
class MenuItem;
class PopupMenu;
class ToolBar;
class ToolButton;
} // namespace qx::ui

class TfrmSprAttr : public qx::ui::Form {
public:
    explicit TfrmSprAttr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSprAttr"; }

    TcsQuery qDefineSprAttr, qSprAttr;
    qx::db::DataSource dsDefineSprAttr, dsSprAttr;
    TqxDBGrid* grdDefinespr = nullptr;
    TcsInsBDBGrid* grdSpr = nullptr;
    qx::ui::Edit* edtIncrSearch = nullptr;
    qx::ui::ToolBar* nav = nullptr;
    qx::ui::ToolButton *btnInsert = nullptr, *btnCopy = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                       *btnRefresh = nullptr, *btnPrint = nullptr, *btnExcel = nullptr;
    TToolButtonsPopup* ppp = nullptr;
    qx::ui::MenuItem* miChangeStatus = nullptr;
    // The key hints of the popup's items.
    TcsStatusBar* StatusBar = nullptr;
    // Asks the name of a new or changed entry (a person answers a small
    // dialog; tests answer here). False when cancelled.
    std::function<bool(const std::string& Caption, std::string& Name)> AskName;

    // Opens the kinds and the entries of the first one.
    void FormShow();
    // A grid took the focus: the record commands show, as the rights allow,
    // only on the entries.
    void GridEnter(bool Entries);
    // The entries of the chosen kind under the search text.
    void RefreshRows();
    int CurrentKind() const;
    int CurrentEntry() const;
    void ChooseKind();
    void navBtnInsert();
    void navBtnCopy();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnRefresh();
    void miChangeStatusClick();
    // The grid that prints and exports, with its title: the kinds under the
    // window's caption when their grid has the focus, else the entries of
    // the chosen kind (caption + ": " + the kind's name).
    qx::ui::DataGrid& PrintTarget(std::string& Title);
    // Printing and export are locked without right 24 when the enterprise
    // uses rights on printing.
    bool PrintLocked() const;
    void navBtnPrint();
    // The grid in front goes to the program's grid export.
    void navBtnExcel();

private:
    bool right(int Code) const;
    // Id 0: a new entry of the chosen kind under IdParent.
    void writeEntry(int Id, const std::string& Name, int IdParent);
    void reopenOn(int Id);
};

// The name of a new or changed entry, asked in a small dialog; false when
// cancelled.
bool AskSprAttrName(const std::string& Caption, std::string& Name);

// Opens the window modeless (one per program); it frees itself when closed.
TfrmSprAttr* ShowSprAttrWindow();
