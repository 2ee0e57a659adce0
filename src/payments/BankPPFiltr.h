#pragma once

// The filter of the register of payment orders: the dialog's values
// (TBankPPFilter), the condition they make (bound parameters, ids as
// integers), the words after " Фильтр: ", and the per-user file
// "FiltrParam_frmBankPPReestr.tmp" that keeps the values between openings.
// `TfrmBankPPFiltr` "Установка фильтра в реестре платежных поручений" edits them.
//
//   TBankPPFilter f; f.Summa1 = Currency::fromInt(100);
//   TSqlCondition c = BankPPFilterCondition(f);   // "PlatBank.Summa > :Summa1" with 99.99

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "core/data/IdList.h"
#include "platform/value/Currency.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <optional>
#include <string>

class TcsPanelFewCode;
namespace qx::ui {
class Button;
class ComboBox;
class CurrencyEdit;
class DateTimeEdit;
class SpinEdit;
}

struct TBankPPFilter {
    std::optional<TDateTime> DateDoc1, DateDoc2;
    // Payer and payee objects (Type_oper) and analytic records (CommonSpr).
    IdList TypePlat, Plat, TypePol, Pol;
    // Inclusive bounds; 0: none.
    Currency Summa1, Summa2;
    // -1: any; 0 draft, 1 posted.
    int Status = -1;
    // -1: any; 0 "Создан" .. 3 "Проведен".
    int IdState = -1;
    // 0: none.
    int BatchNumber1 = 0, BatchNumber2 = 0;

    bool operator==(const TBankPPFilter&) const = default;
};

// The condition of the register's WHERE, empty when nothing is filled.
TSqlCondition BankPPFilterCondition(const TBankPPFilter& Filter);

// The names of the rows of Table ("Type_oper" or "CommonSpr") with these
// ids, joined by " ИЛИ ".
using TBankPPNames = std::function<std::string(const char* Table, const IdList& Ids)>;
// The filter in words; empty when there is nothing to say.
std::string BankPPFilterWords(const TBankPPFilter& Filter, const TBankPPNames& Names);

std::string BankPPFilterFile(const std::string& ProfileDir);
void SaveBankPPFilter(const std::string& FileName, const TBankPPFilter& Filter);
// False when there is no file, or when a line of it is no value of its
// kind: then Filter is left as it was and the damage is logged.
bool LoadBankPPFilter(const std::string& FileName, TBankPPFilter& Filter);

class TfrmBankPPFiltr : public TFormKart {
public:
    explicit TfrmBankPPFiltr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBankPPFiltr"; }

    qx::ui::DateTimeEdit *edtDateDoc1 = nullptr, *edtDateDoc2 = nullptr;
    TcsPanelFewCode *pnlType1 = nullptr, *pnlSpr1 = nullptr, *pnlType2 = nullptr, *pnlSpr2 = nullptr;
    qx::ui::CurrencyEdit *edtSumma1 = nullptr, *edtSumma2 = nullptr;
    qx::ui::ComboBox *cmbStatusDoc = nullptr, *cmbStateDoc = nullptr;
    qx::ui::SpinEdit *edtBatchNo1 = nullptr, *edtBatchNo2 = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // PayerObjects: the IDOPERS objects; PayeeObjects: the correspondents
    // of the bank objects (comma lists).
    void Prepare(const TBankPPFilter& Filter, const std::string& PayerObjects, const std::string& PayeeObjects);
    TBankPPFilter Values() const;

    // Shows the analytic picker only for objects that have a reference kind.
    void pnlType1AfterUserSetCode();
    void pnlType2AfterUserSetCode();

private:
    bool prepared_ = false;
};
