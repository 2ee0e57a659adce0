#pragma once

// The rate forms of the currencies: the rate card `TfrmCurrencyCursKart`
// ("Установка курса валюты"), the filter of the rates register
// `TfrmCurrencyCursFiltr` and the register itself (the rates of the chosen
// currency and period, edited through the card).

#include "core/data/DateTime.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "ui/base/FormKart.h"

#include <string>

class TCurrencyPanel;
class TEditNumber;
class TcsDateTimeEdit;
class TqxDBGrid;

namespace qx::ui {
class Button;
class ToolBar;
} // namespace qx::ui

class TfrmCurrencyCursKart : public TFormKart {
public:
    explicit TfrmCurrencyCursKart(qx::ui::Component* owner = nullptr, bool SaveButton = false);
    std::string className() const override { return "TfrmCurrencyCursKart"; }

    // With it "Установить курс на дату" stores the rate (OK) and "Ok" only
    // hands it back (Yes).
    const bool SaveButton;
    TCurrencyPanel* pcCurrency = nullptr;
    TcsDateTimeEdit* edtDate = nullptr;
    TEditNumber* edtCurs = nullptr;
    qx::ui::Button *btnSetRate = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;

    TDateTime Date() const;
    void SetDate(TDateTime Date);
    double Rate() const;
    void SetRate(double Rate);
    // "Укажите валюту" / "Укажите курс валюты"; false when the input is not complete.
    bool CheckInput();
    void btnSetRateClick();
    void BtnOkClick();
    void FormShow();
    void CurrencyChanged();
};

class TfrmCurrencyCursFiltr : public TFormKart {
public:
    explicit TfrmCurrencyCursFiltr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCurrencyCursFiltr"; }

    TCurrencyPanel* pcCurrency = nullptr;
    TcsDateTimeEdit *edtDate1 = nullptr, *edtDate2 = nullptr;
};

// The rates of a currency and period, as the register reads them: the text
// with :Dat1, :Dat2 and :IdCurrency bound (an empty date or a currency of 0
// adds no condition).
std::string CurrencyCursQueryText(int IdCurrency, bool HasDate1, bool HasDate2);

class TfrmCurrencyCursList : public qx::ui::Form {
public:
    explicit TfrmCurrencyCursList(qx::ui::Component* owner = nullptr);
    ~TfrmCurrencyCursList() override;
    std::string className() const override { return "TfrmCurrencyCursList"; }

    int IdCurrency = 0;
    TDateTime Date1, Date2;  // 0: no bound
    TcsQuery qCurs;
    qx::db::DataSource datCurs;
    TqxDBGrid* grd = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;

    void OpenQuery();
    int CurrentId() const;
    // The card for a new rate (today, 0) or for the current one (currency
    // and date fixed); OK stores it.
    void InsertRate();
    void EditRate();
    void DeleteRate();
};
