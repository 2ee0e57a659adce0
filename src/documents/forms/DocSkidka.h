#pragma once

// TfrmDocSkidka: the small dialog in which the user types the percent of a
// discount from a price-list column of a document (the column is chosen in
// the dialog), or of a markup to the last purchase price (SkidkaMode > 0).
// It computes nothing: its caller sets the fields below, shows it and, on
// Ok, reads ChosenPriceIndex, ChosenPriceCode(), ChosenShopIds() and the
// percents.
//
//   TfrmDocSkidka d;
//   d.created();
//   d.setCaption("Расчет цен: Скидка от цены прайса");
//   d.StartPriceField = "CENAPRICE2";
//   if (d.showModal() == qx::ui::mr::Ok) ... d.TypePercentList[0] ...
//
// TfrmDocDiscountSum asks for a discount given as a sum of money for the
// whole document.

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <string>
#include <utility>
#include <vector>

class TcsComboBoxCenaList;
class TcsPanelFewCode;
namespace qx::ui {
class Button;
class CheckBox;
class CurrencyEdit;
class Label;
class NumberEdit;
class Panel;
} // namespace qx::ui

class TfrmDocSkidka : public TFormKart {
public:
    explicit TfrmDocSkidka(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocSkidka"; }

    // 0 or less: a discount from a price-list price; above 0: a markup to
    // the last purchase price (no price column is offered).
    int SkidkaMode = 0;
    // Put into every percent field when the dialog is shown.
    double DefaultPercent = 0;
    // When not empty, the hint of every percent field.
    std::string EditHint;
    // Price kinds offered, codes framed by commas (",CENA_R,"); empty: all
    // price-list columns.
    std::string PriceKindList;
    // The price kind chosen first ("CENAPRICE2").
    std::string StartPriceField;
    // Groups of objects of accounting offered in pnlShops (ids separated by
    // "," or ";"); empty hides the group picker.
    std::string ShopIdList;
    // Default percent by price-column position: "1" for the first item.
    std::vector<std::pair<std::string, std::string>> ColumnDefaults;
    // Percent fields: one per goods discount type, or one without types.
    int TypeCount = 1;
    std::vector<std::string> TypeIdList{"0"};
    std::vector<std::string> TypePercentList{"0"};
    // The item of cmbPrice at Ok (-1: nothing chosen).
    int ChosenPriceIndex = -1;

    // Goods discount types in use: one percent field per type (id, name),
    // in the order given. Called before the dialog is shown.
    void SetDiscountTypes(const std::vector<std::pair<int, std::string>>& Types);
    // Prepares the controls (also for a caller that takes the choices
    // without showing the dialog).
    void FormShow();
    // Takes the choices and closes with OK.
    void BtnOk1Click();
    // Leaving percent field K (from 1): later fields that hold 0 take its value.
    void EditExit(int K);
    void cmbPricePropertiesChange();
    void chbSkidkaFromDocCenaClick();

    // The code of the chosen price kind ("" when none).
    std::string ChosenPriceCode() const;
    // The price-list column of the chosen kind: the number behind
    // "CENAPRICE", 0 for anything else.
    int ChosenPriceColumn() const;
    // Percent field K (from 1).
    qx::ui::NumberEdit* PercentEdit(int K) const;
    // The groups chosen in pnlShops, in the picker's order.
    std::vector<int> ChosenShopIds() const;

    qx::ui::Panel* pnlNPrice = nullptr;
    qx::ui::Label* lblPrice = nullptr;
    TcsComboBoxCenaList* cmbPrice = nullptr;
    qx::ui::CheckBox* chbSkidkaFromDocCena = nullptr;
    qx::ui::Label* Label1 = nullptr;
    TcsPanelFewCode* pnlShops = nullptr;
    qx::ui::CheckBox* chbShowKolSeb = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    void buildPercentFields();
    std::vector<qx::ui::NumberEdit*> edits_;
    std::vector<qx::ui::Label*> labels_;
};

// The discount of a document given as a sum of money.
class TfrmDocDiscountSum : public TFormKart {
public:
    explicit TfrmDocDiscountSum(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocDiscountSum"; }

    // The sum typed, 0 when empty; never below 0 after Ok.
    Currency Summa() const;

    qx::ui::CurrencyEdit* edSumma = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
};
