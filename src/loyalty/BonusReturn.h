#pragma once

// TfrmBonusReturn "Бонусная система. Регистрация возврата товара": the sale
// being returned is read back from the bonus server by branch and receipt
// number (F5); the bonus spent on the returned goods goes back to the card
// and a share of the bonus accrued on the sale is written off. F10 leaves
// both sums for the payment of the return receipt, F11 returns without
// bonus, Esc keeps the document unsaved.

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

namespace qx::ui {
class Label;
class Edit;
} // namespace qx::ui
class TcsPanelCode;
class TcsQuaxelBonus;

// One returned row and the sale's prices found for its goods.
struct TBonusReturnRow {
    int IdRow = 0;
    int IdDocBack = 0;
    std::string Code;
    Currency Cena, Cena_R, Summa, Summa_Nac, Quantity;
    Currency BPrice, BPriceWDiscount;
};

// Marks the rows of the goods code (trimmed, case ignored) with the sale's
// prices when a bonus was spent on them (the prices 0.01 apart or more).
void MarkReturnRows(std::vector<TBonusReturnRow>& Rows, const std::string& Code, Currency Price,
                    Currency PriceWDiscount);
// The bonus given back (the spent part of the returned goods) and the
// accrued bonus written off (TitleBonusIn in the share of the returned goods
// among the bonus-earning sum of the sale), both rounded to 2 decimals.
struct TBonusReturnSums {
    Currency Back;
    Currency Reduce;
};
TBonusReturnSums BonusReturnSums(const std::vector<TBonusReturnRow>& Rows, Currency TitleBonusIn,
                                 Currency TitleSumWDiscount, Currency TitleSumBonusNo);
// The receipt's bonus block of a return, six lines each ended by CR LF.
std::string BonusReturnBlock(Currency Reduced, Currency Returned);

class TfrmBonusReturn : public TFormKart {
public:
    explicit TfrmBonusReturn(TcsQuaxelBonus& Bonus, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBonusReturn"; }

    std::vector<TBonusReturnRow> ReturnRows;

    void acCheckBonusExecute();
    void acOkExecute();
    void acNoBonusPayExecute();

    TcsPanelCode* pcFilial = nullptr;
    qx::ui::Edit* edtNCheck = nullptr;
    qx::ui::Button* btnCheckData = nullptr;
    qx::ui::Edit* edtSummaReturn = nullptr;
    qx::ui::Edit* edtBonusReturn = nullptr;
    qx::ui::Edit* edtBonusReduce = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnNoPayBonus = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void SetSummaReturn(Currency Sum);
    Currency BonusReturn() const { return back_; }
    Currency BonusReduce() const { return reduce_; }

private:
    void setSums(Currency Back, Currency Reduce);
    TcsQuaxelBonus& bonus_;
    Currency back_, reduce_;
};
