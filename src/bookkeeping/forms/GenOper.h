#pragma once

// The period dialog of the entry generation, "Формирование проводок"
// (`TfrmGenOper`): the period, the subjects of business (offered when the
// enterprise has several), the objects of accounting, "Только измененные
// документы" (with UseBuhState) and "В одной транзакции". OK runs the
// generator over the documents they select and shows the run's protocol.
//
//   MainShop->Service<TcsShopGenOper>().ShowPeriodForm(0);   // Бухгалтерия > Генерация проводок

#include "ui/base/FormKart.h"

#include <string>

class TcsShopGenOper;
class TcsPanelFewCode;
namespace qx::ui {
class CheckBox;
class DateTimeEdit;
class Label;
}  // namespace qx::ui

class TfrmGenOper : public TFormKart {
public:
    TfrmGenOper(qx::ui::Component* owner, TcsShopGenOper& Gen);
    std::string className() const override { return "TfrmGenOper"; }

    qx::ui::Label *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    qx::ui::DateTimeEdit *dtpDate1 = nullptr, *dtpDate2 = nullptr;
    TcsPanelFewCode *pnlFirms = nullptr, *pnlTypeOper = nullptr;
    qx::ui::CheckBox *chbOnlyChanged = nullptr, *chbInTransaction = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The protocol file of the last run.
    std::string ProtocolFileName;
    // What the last run answered (false also when nothing ran).
    bool LastRunOk = false;

    // A subject of business of the rights tree's task: chosen, applied and
    // no longer offered.
    void FixFirm(int IdFirm);
    void FormShow();
    // A subject of business was chosen or cleared: the objects offered are
    // those of the chosen subjects.
    void pnlFirmsAfterUserSetCode();
    void BtnOk1Click();
    // The run over the chosen documents; the protocol is shown whatever
    // happened.
    void GenOper();

private:
    TcsShopGenOper& gen_;
};

// Shows the dialog modally over the generator (IdFirm as in
// TcsShopGenOper::ShowPeriodForm) and frees it.
void ShowGenOperWindow(TcsShopGenOper& Gen, int IdFirm);
// Generations started from a window show their documents in a progress window.
void InstallGenOperProgress();
