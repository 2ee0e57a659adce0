#pragma once

// `TcsOrderToSupplierForm` "Формирование заказа поставщику": the worksheet
// of supplier orders that a script fills and runs. The parameters stand as
// labelled items in the group "Параметры расчета"; the script captions,
// hides and shows the items and assigns its procedures to the buttons. The
// grid keeps the logged-in user's layout from one opening to the next. The
// form frees itself when it is closed: a script's reference to it then
// reads nil.

#include "platform/db/DataSource.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"

class TEditNumber;
class TFormLayout;
class TcsCheckBox;
class TcsDateTimeEdit;
class TcsPanelFewCode;
class TcsQueryComponent;
class TqxDBGrid;

// One labelled item of a layout: its caption on the left, the control it
// holds on the right. Hiding the item hides both; its caption is the
// label's text.
class TcsLayoutItem : public qx::ui::Panel {
public:
    explicit TcsLayoutItem(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TdxLayoutItem"; }
    QX_ANCESTRY(TcsLayoutItem, qx::ui::Panel)

    // Moves the control into the item, right of the caption.
    void Hold(qx::ui::Control* Held, int CaptionWidth);
    qx::ui::Control* HeldControl() const { return control_.get(); }
    qx::ui::Label* CaptionLabel() const { return label_; }
    void setText(std::string_view t) override;

private:
    qx::ui::Label* label_ = nullptr;
    qx::ui::Watch<qx::ui::Control> control_;
};

class TcsOrderToSupplierForm : public qx::ui::Form {
public:
    explicit TcsOrderToSupplierForm(qx::ui::Component* owner = nullptr);
    ~TcsOrderToSupplierForm() override;
    std::string className() const override { return "TcsOrderToSupplierForm"; }
    QX_ANCESTRY(TcsOrderToSupplierForm, qx::ui::Form)

    qx::ui::Panel* lcMain = nullptr;
    qx::ui::GroupBox* grpParams = nullptr;
    TcsPanelFewCode* pcSupplierFromDoc = nullptr;
    TcsDateTimeEdit* edtDat1 = nullptr;
    TcsDateTimeEdit* edtDat2 = nullptr;
    TcsPanelFewCode* pcTypeOper = nullptr;
    TcsPanelFewCode* pcSection = nullptr;
    TcsPanelFewCode* pcSupplierFromLabel = nullptr;
    TcsCheckBox* chbHideZero = nullptr;
    TEditNumber* edtKoef = nullptr;
    TEditNumber* edtDays = nullptr;
    TcsDateTimeEdit* edtDateOrder = nullptr;
    TcsLayoutItem *layDat1 = nullptr, *layDat2 = nullptr, *layTypeOper = nullptr, *laySection = nullptr,
                  *laySupplierFromDoc = nullptr, *laySupplierFromLabel = nullptr, *layHideZero = nullptr,
                  *layKoef = nullptr, *layDays = nullptr, *layDateOrder = nullptr;
    qx::ui::Button* btnCalc = nullptr;
    qx::ui::Button* btnMakeDoc = nullptr;
    qx::ui::Button* btnClearKolinvoiceColumn = nullptr;
    qx::ui::GroupBox* grpSupplierPeriod = nullptr;
    qx::ui::SpinEdit* edtSupplierPeriod = nullptr;
    qx::ui::Button* btnSaveSupplierPeriod = nullptr;
    TqxDBGrid* grid = nullptr;
    TcsQueryComponent* query = nullptr;
    qx::db::DataSource DataSource;
    TFormLayout* FormLayout = nullptr;

    // The grid's key in the stored layouts: the same for every copy of the form.
    static constexpr const char* kGridOwnerName = "csOrderToSupplierForm";

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& Action) override;

private:
    void saveGridLayout();
    bool layoutSaved_ = false;
};
