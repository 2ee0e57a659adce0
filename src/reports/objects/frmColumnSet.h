#pragma once

// TfrmColumnSet ("Свойства столбцов"): the designer's editor of the columns
// of a report grid. It works on a hidden working grid of its own holding a
// copy of every column, so Cancel leaves the grid object as it was; on OK
// the object takes the columns back in the order of the list.
//
//   TfrmColumnSet form;
//   form.Show(objectGrid, formats);   // copies the columns
//   if (form.showModal() == mr::Ok) { ... form.Columns(), form.Formats ... }

#include <string>
#include <vector>

#include "platform/ui/Form.h"

class TqxDBGrid;
class TcsColumn;
class TBtnOk;
class TBtnCancel;

namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class ListBox;
class PageControl;
} // namespace qx::ui

// The stored parts of a column (header, field, width, alignment, whether
// it may be edited) onto another column.
void CopyGridColumn(const TcsColumn& from, TcsColumn& to);

class TfrmColumnSet : public qx::ui::Form {
public:
    explicit TfrmColumnSet(qx::ui::Component* owner = nullptr);
    ~TfrmColumnSet() override;
    std::string className() const override { return "TfrmColumnSet"; }
    QX_ANCESTRY(TfrmColumnSet, qx::ui::Form)

    qx::ui::ListBox* lbColumn = nullptr;
    qx::ui::Button *btnCreate = nullptr, *btnDelete = nullptr, *btnUp = nullptr, *btnDown = nullptr;
    qx::ui::PageControl* Pages = nullptr;
    qx::ui::ComboBox *cmbField = nullptr, *cmbAlign = nullptr, *cmbReadOnly = nullptr;
    qx::ui::Edit *edtWidth = nullptr, *edtIndex = nullptr, *edtCaption = nullptr, *edtMask = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // One display format per column, by position.
    std::vector<std::string> Formats;

    // Copies the columns of the object's grid into the working grid (bound
    // to the same data) and shows the first.
    void Show(const TqxDBGrid& source, const std::vector<std::string>& formats);
    // The working columns in the order of the list.
    const std::vector<TcsColumn*>& Columns() const { return items_; }

    void ShowColumn();
    void CreateClick();
    void DeleteClick();
    void MoveClick(int step);
    void FieldChanged();
    void AlignChanged();
    void WidthChanged();
    void WidthExit();
    void CaptionChanged();
    void MaskChanged();
    void ReadOnlyChanged();

private:
    TcsColumn* selected() const;
    void listChanged(int select);

    TqxDBGrid* grid_ = nullptr;
    std::vector<TcsColumn*> items_;
    bool showing_ = false;
};
