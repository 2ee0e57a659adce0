#pragma once

// TfrmAskChange: "Оплата" - the receipt sum, one money field per payment
// kind, the total received and the change. Its logic is TAskChangeModel
// (equipment/ShopAskChange.h); the form shows the model and hands it the
// fields' values. After a confirmed sale it may stay as a small
// always-on-top window showing the change until a key is pressed.

#include "equipment/ShopAskChange.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

namespace qx::ui {
class Label;
class Memo;
class Panel;
class ScrollBox;
} // namespace qx::ui
class TEditNumber;

class TfrmAskChange : public TFormKart {
public:
    explicit TfrmAskChange(qx::ui::Component* owner = nullptr);
    ~TfrmAskChange() override;
    std::string className() const override { return "TfrmAskChange"; }

    TAskChangeModel Model;
    // Whether the owner wants no change window (the idle display lines go
    // out when the payment window closes).
    bool HideChangeWindow = true;

    // The preparation before showing (or a silent confirmation).
    void PrepareToPay();
    // Modal; true on a confirmed payment.
    bool ShowToPay();
    void ShowChangeWindow();
    void CloseChangeWindow();
    // The money field of a kind (in dialog order).
    TEditNumber* Field(size_t Index) const { return Index < fields_.size() ? fields_[Index] : nullptr; }
    // The confirmation: what the OK button does.
    void Confirm();

    qx::ui::Label* lblFirstSum = nullptr;
    qx::ui::Label* lblDiscount = nullptr;
    qx::ui::Label* lblSum = nullptr;
    qx::ui::Label* lblPayCaption = nullptr;
    qx::ui::Label* lblPay = nullptr;
    qx::ui::Label* lblChange = nullptr;
    qx::ui::ScrollBox* ScrollBox1 = nullptr;
    qx::ui::Panel* pnlPrim = nullptr;
    qx::ui::Memo* memPrim = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    int BaseHeight = 0;

private:
    void buildRows();
    // Values of the fields into the model, the sums (Sender: the field
    // left, -1 none), and the model back on screen.
    void refresh(int Sender);
    void showModel();
    std::vector<TEditNumber*> fields_;
    std::vector<qx::ui::Control*> captions_;
    std::vector<int> builtIds_;
    std::vector<qx::ui::Label*> saleRowCaptions_;
};
