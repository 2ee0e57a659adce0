#pragma once

// `TfrmDocPriceEdit`: the prices of one goods item of a price-change
// document for one group, with the markups over the last purchase price.
// Leaving a price gives its markup, leaving a markup its price, and later
// columns follow their formulas (TDocPriceCalc). OK records every column in
// the service's document open for editing (TcsDocPrice::AddPriceChange).
//
//   auto e = makeForm<TfrmDocPriceEdit>(owner);
//   e->Docs = &docs; e->IdLabel = 12; e->IdShop = 3; e->setCaption("Яблоки");
//   e->showModal();

#include "prices/DocPriceCalc.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
class TcsDocPrice;
class TFormLayout;
namespace qx::ui {
class CheckBox;
class Label;
class ScrollBox;
class Button;
}

class TfrmDocPriceEdit : public TFormKart {
public:
    explicit TfrmDocPriceEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocPriceEdit"; }

    TcsDocPrice* Docs = nullptr;
    int IdLabel = 0;
    int IdShop = 0;
    // Told each price written (column, value), for the document form's row.
    std::function<void(int Column, Currency Value)> OnPriceWritten;

    qx::ui::Label* pnlLastCena_P = nullptr;
    qx::ui::CheckBox *chbNacenka = nullptr, *chbCena = nullptr;
    qx::ui::ScrollBox* sbPrices = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    TEditNumber* PriceEdit(int N) const;
    TEditNumber* MarkupEdit(int N) const;
    const TDocPriceCalc& Calc() const { return calc_; }
    // Whether the group keeps a price list of its own (only then prices show).
    bool HasPriceList() const { return ownList_; }

    void FormShow();
    void OnExitCena(int N);
    void OnExitNacenka(int N);
    void BtnOkClick();
    // The two boxes are kept per user.
    void SaveChecks();

private:
    TFormLayout* layout_ = nullptr;
    TShop& shop() const;
    void buildLines();
    void showValues();
    void applyChecks();

    int builtFor_ = -1;
    int columns_ = 0;
    bool ownList_ = false;
    TDocPriceCalc calc_;
    std::vector<qx::ui::Control*> lines_;
};
