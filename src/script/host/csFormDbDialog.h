#pragma once

// `TcsFormDbDialog`: a list dialog that scripts fill. The script writes the
// statement of Query and opens it; the grid shows it with the navigator
// above, marks by Space once the marking component knows its key field
// (count on pnlInsert), and "Ok" / "Отмена" close it.
//
//   F := TcsFormDbDialog.Create(Application);
//   F.Query.SQL.Text := 'select Id, Name from Label';
//   F.csInsertRecord.FieldId := 'Id';
//   F.Query.Open;
//   if F.ShowModal = mrOk then Ids := F.csInsertRecord.ListId;
//   F.Free;

#include "platform/db/DataSource.h"
#include "ui/base/csDialogForm.h"

class TBDBGrid;
class TFormLayout;
class TcsDbNavigator;
class TcsInsertRecord;
class TcsQueryComponent;

class TcsFormDbDialog : public TcsForm {
public:
    explicit TcsFormDbDialog(qx::ui::Component* owner = nullptr);
    ~TcsFormDbDialog() override;
    std::string className() const override { return "TcsFormDbDialog"; }
    QX_ANCESTRY(TcsFormDbDialog, TcsForm)

    qx::ui::Panel* pnlTop = nullptr;
    TcsDbNavigator* csDbNavigator = nullptr;
    TBDBGrid* BDBGrid = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Panel* pnlButton = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TcsQueryComponent* Query = nullptr;
    qx::db::DataSource DataSource;
    TcsInsertRecord* csInsertRecord = nullptr;
    TFormLayout* FormLayout = nullptr;

    // The grid's key handler: marking keys go to the marking component
    // while it has a key field.
    void BDBGridKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);

protected:
    void doCreate() override;
};
