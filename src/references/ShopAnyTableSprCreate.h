#pragma once

// `TfrmShopAnyTableSprCreate`: the dialog in which the administrator marks
// which of an installer's standard references to add ("Добавлять?") and
// which to change ("Изменять?"), and whether the structure check runs
// afterwards. It writes nothing: the caller reads the marks after Ok.
//
//   TfrmShopAnyTableSprCreate* d = app().createForm<TfrmShopAnyTableSprCreate>();
//   d->SprList = &lines;            // "KEY=title"
//   d->setCaption("...");
//   if (d->showModal() == mr::Ok) rows = d->Rows();
//
// Space (the popup's "Поставить/снять галочку") turns the mark of the
// focused column over and moves down, stopping on the last row; a click on a
// mark column's title turns that column over from the current row down.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "references/ReferenceSetRun.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TqxDBGrid;
class TSprPopup;
namespace qx::ui {
class CheckBox;
class GridColumn;
class MenuItem;
class Panel;
}

class TfrmShopAnyTableSprCreate : public TFormKart {
public:
    explicit TfrmShopAnyTableSprCreate(qx::ui::Component* owner = nullptr);
    ~TfrmShopAnyTableSprCreate() override;
    std::string className() const override { return "TfrmShopAnyTableSprCreate"; }

    // The caller's lines; the dialog neither owns nor changes them.
    const std::vector<std::string>* SprList = nullptr;

    qx::db::ClientDataSet qSpr;
    qx::db::DataSource DataSource1;
    TqxDBGrid* grd = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    qx::ui::CheckBox* CheckBox1 = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* itemSpace = nullptr;

    void FormShow();
    void FillList();
    // Space: the focused mark column's value of the row turned over, then
    // the next row (the last one stays).
    void itemSpaceClick();
    // A title click on a mark column: that column set, from the current row
    // to the last, to the opposite of the current row's value; then the
    // first row. Other columns do nothing.
    void grdSort(qx::ui::GridColumn& Column);

    // The rows with their marks, in the dialog's order.
    std::vector<TReferenceSetRow> Rows();
};
