#include "equipment/WaitBarCode.h"

using namespace qx::ui;

TfrmWaitBarCode::TfrmWaitBarCode(Component* owner) : TFormKart(owner) {
    setName("frmWaitBarCode");
    setCaption("Считайте штриховой код");
    setBorderStyle(BorderStyle::Dialog);
    setFormStyle(FormStyle::StayOnTop);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 320, 110);
    edtBarcode = add<Edit>("edtBarcode");
    edtBarcode->setBounds(12, 16, 288, 21);
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(140, 52, 75, 25);
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(224, 52, 75, 25);
    BtnCancel->setCancel(true);  // Escape closes it
    OkButton = BtnOk;
    OnShow = [this](Component*) { edtBarcode->setFocus(); };
}

void TfrmWaitBarCode::ScanerBarCode(std::string& BarCode) {
    edtBarcode->setText(BarCode);
    BtnOk->click();
}
