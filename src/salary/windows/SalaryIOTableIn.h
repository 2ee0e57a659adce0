#pragma once

// `TfrmIOTableIn` "Таблица входимостей Н/У": which accrual kinds (or which
// deduction kinds) belong to which accrual base, as one matrix: a row per
// open kind of the type, a check-mark column per open base of the type. A
// mark is a row of sl_IOTableInContents. The marks live in `Marks` until Ok
// (Ctrl+Enter) writes what changed on screen; Cancel leaves everything.
//
//   auto* w = app().createForm<TfrmIOTableIn>("frmIOTableIn");
//   w->TypeIO = "+";
//   w->showModal();
//   w->free();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <set>
#include <string>

class TBDBGrid;
class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
namespace qx::ui {
class GridColumn;
class MenuItem;
} // namespace qx::ui

class TfrmIOTableIn : public TFormKart {
public:
    explicit TfrmIOTableIn(qx::ui::Component* owner = nullptr);
    ~TfrmIOTableIn() override;
    std::string className() const override { return "TfrmIOTableIn"; }

    // "+" accruals, "-" deductions.
    std::string TypeIO = "+";
    // The marked cells, each "C_" + base id + "_" + kind id.
    std::set<std::string> Marks;

    TcsQuery qIO;
    qx::db::DataSource datIO;
    TBDBGrid* grdIO = nullptr;
    TDBNavigator1* DBNavigator11 = nullptr;
    TSprPopup* PopupMenu1 = nullptr;
    qx::ui::MenuItem* itemSpace = nullptr;
    qx::ui::MenuItem* itemSpaceRow = nullptr;
    qx::ui::MenuItem* itemSpaceColumn = nullptr;
    TcsStatusBar* csStatusBar1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    void FormShow();
    // The columns of the bases of the type and the query of its kinds.
    void DrawColumn();
    // The marks as the database holds them.
    void ReadData();
    // Writes what changed since ReadData in one transaction; false (the
    // marks kept, the reason shown) when it failed.
    bool WriteData();
    void grdIOGetIconIndex(qx::ui::GridColumn& Column, int& Index);
    void itemSpaceClick();
    void itemSpaceRowClick();
    void itemSpaceColumnClick();
    void DBNavigator11BtnPrint();
    void BtnOk1Click();

    // The key of the current row's cell of a base column.
    std::string CellKey(const std::string& FieldName) const;

private:
    static bool isBaseColumn(const std::string& FieldName);
    void setMark(const std::string& Key, bool On);
    // What ReadData found: saving compares with it.
    std::set<std::string> read_;
};
