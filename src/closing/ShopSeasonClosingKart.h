#pragma once

// `TfrmShopSeasonClosingKart` "Закрытие периода": the new period start and
// the closing's settings on four pages ("Дата", "Настройки для документов",
// "Настройки", "Партионный учет"), the test button and OK. The button that
// closes the window decides the kind of run; the window runs nothing.

#include "ui/base/FormKart.h"

class TShopSeasonClosing;
class TcsPanelCode;
class TcsListIdGrid;
namespace qx::ui {
class Button;
class CheckBox;
class DateTimeEdit;
class Edit;
class Label;
class Memo;
class PageControl;
class TabSheet;
}

class TfrmShopSeasonClosingKart : public TFormKart {
public:
    TfrmShopSeasonClosingKart(qx::ui::Component* owner, TShopSeasonClosing& Closing);
    std::string className() const override { return "TfrmShopSeasonClosingKart"; }

    qx::ui::PageControl* pgMain = nullptr;
    qx::ui::TabSheet *tsDate = nullptr, *tsDocs = nullptr, *tsSettings = nullptr, *pgBatch = nullptr;
    qx::ui::DateTimeEdit* dtpNewDate = nullptr;
    TcsPanelCode* pnlIDTYPEOPERREST = nullptr;
    qx::ui::Edit *edtSUMFIELDSBYKONTRAGENT2 = nullptr, *edtSUMFIELDSBYKONTRAGENT1 = nullptr,
                 *edtFieldListByKontragent1 = nullptr, *edtFieldListByKontragent2 = nullptr;
    TcsListIdGrid *grdLISTIDMOVESREST = nullptr, *grdLISTIDMOVESSeb0 = nullptr, *grdListTypeOperBatch = nullptr;
    qx::ui::CheckBox *chbLETSTATUS0DOCINARC = nullptr, *chbDOWRITEDOCSTOARCHVE = nullptr, *chbSAVECALCSUM0 = nullptr;
    qx::ui::Label* lblSebPeriod = nullptr;
    qx::ui::DateTimeEdit *dtpSeb1 = nullptr, *dtpSeb2 = nullptr;
    qx::ui::Memo* memAdditionFieldsInSeb = nullptr;
    qx::ui::Button* btnTest = nullptr;
    qx::ui::CheckBox* chbIsNotTestSaldo = nullptr;
    qx::ui::Button *BtnOk = nullptr, *BtnCancel = nullptr;

    void FormShow();
    void BtnOkClick();
    void btnTestClick();
    // The window's values into the closing's entries.
    void TakeEntries();
    // The date part of the new start ("" edit: the current start).
    TDateTime NewDate() const;

private:
    void newDateChange();
    void keepMinimum();
    void saveCalcSum0Click();

    TShopSeasonClosing& closing_;
};
