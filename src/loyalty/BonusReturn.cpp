/*
 * Works out which bonuses go back to the card and which are taken away when goods are returned,
 * and runs the dialog that registers this. The check finds the sale by branch and receipt number,
 * marks the rows being returned with the sale's prices and computes two sums from them.
 * Registering copies the sums to the shared bonus object and may set the text block for the
 * receipt header; the exit without bonuses clears both. Registration is offered only after a check
 * has found a sale.
 */
#include "loyalty/BonusReturn.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "loyalty/QuaxelBonus.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

namespace {

Currency rounded2(Currency v) { return Currency::fromDouble(RoundToDigits(2, v.toDouble())); }

// Money arrives from the server as text, so conversion can fail. An empty or unreadable amount
// counts as zero and does not stop the check.
Currency moneyOr0(const Variant& v) {
    if (v.isEmpty()) return {};
    try {
        return v.toMoney();
    } catch (const std::exception&) {
        return {};
    }
}

std::string sumText(Currency v) { return FormatMoney(v); }

} // namespace

void MarkReturnRows(std::vector<TBonusReturnRow>& Rows, const std::string& Code, Currency Price,
                    Currency PriceWDiscount) {
    // A row on which nothing was spent neither gives bonus back nor takes
    // accrued bonus away.
    if (Price - PriceWDiscount < Currency::fromRaw(100)) return;
    // Codes are compared trimmed and in upper case, so padding and case do not matter. There is no
    // stop at the first match: every returned row with the code gets the prices, and if the sale
    // lists a code twice, the later discounted row wins.
    const std::string code = UpperCaseRus(Trim(Code));
    for (TBonusReturnRow& r : Rows)
        if (UpperCaseRus(Trim(r.Code)) == code) {
            r.BPrice = Price;
            r.BPriceWDiscount = PriceWDiscount;
        }
}

// Example: one row with price 100, 80 after discount and quantity 2 gives back 40 and part 160.
// With 30 bonus accrued on a sale of 500, of which 100 earned none, the base is 400 and Reduce is
// 30 * 160 / 400 = 12. Rows with zero prices add nothing.
TBonusReturnSums BonusReturnSums(const std::vector<TBonusReturnRow>& Rows, Currency TitleBonusIn,
                                 Currency TitleSumWDiscount, Currency TitleSumBonusNo) {
    Currency back, part;
    for (const TBonusReturnRow& r : Rows) {
        back += (r.BPrice - r.BPriceWDiscount) * r.Quantity;
        part += r.BPriceWDiscount * r.Quantity;
    }
    TBonusReturnSums s;
    // Rounded once, after all rows are summed, so roundings of single rows do not pile up.
    s.Back = rounded2(back);
    const Currency base = TitleSumWDiscount - TitleSumBonusNo;
    // A zero or negative base means that nothing in the sale could earn bonus; the division is
    // then skipped.
    if (base > Currency()) s.Reduce = rounded2(TitleBonusIn * part / base);
    return s;
}

// The amount taken away comes first here, the reverse of setSums. Both are Currency, so swapped
// arguments would compile.
std::string BonusReturnBlock(Currency Reduced, Currency Returned) {
    const char* crlf = "\r\n";
    return std::string("********************") + crlf + " Бонусная программа" + crlf + " возврат товара" + crlf +
           "Списано:  " + BonusBlockValue(Reduced) + crlf + "Начислено:" + BonusBlockValue(Returned) + crlf +
           "********************" + crlf;
}

TfrmBonusReturn::TfrmBonusReturn(TcsQuaxelBonus& Bonus, Component* owner) : TFormKart(owner), bonus_(Bonus) {
    setName("frmBonusReturn");
    setCaption("Бонусная система. Регистрация возврата товара");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    // Lets the form's OnKeyDown see the function keys while an edit has the focus.
    setKeyPreview(true);
    setBounds(0, 0, 470, 250);
    auto caption = [this](const char* name, const char* text, int y) {
        Label* l = add<Label>(name);
        l->setCaption(text);
        l->setBounds(8, y + 2, 150, 17);
    };
    caption("lblFilial", "Подразделение:", 10);
    // The Id chosen here is the first half of the key by which the check looks up the sale.
    pcFilial = add<TcsPanelCode>("pcFilial");
    pcFilial->setBounds(160, 8, 290, 23);
    pcFilial->DatabaseName = "RADerovi";
    pcFilial->TableName = "FILIALLIST";
    pcFilial->SetFieldCode("ID");
    pcFilial->SetFieldId("Id");
    pcFilial->SetFieldName("NAME");
    pcFilial->SetCodeLength(4);
    caption("lblNCheck", "Номер чека:", 40);
    edtNCheck = add<Edit>("edtNCheck");
    edtNCheck->setBounds(160, 38, 100, 21);
    edtNCheck->setMaxLength(10);
    // Another receipt number needs another check before registering.
    edtNCheck->OnChange = [this](Component*) { btnOk->setVisible(false); };
    btnCheckData = add<Button>("btnCheckData");
    btnCheckData->setCaption("F5-Проверить");
    btnCheckData->setBounds(270, 36, 120, 25);
    btnCheckData->OnClick = [this](Component*) { acCheckBonusExecute(); };
    // These fields only display. The amounts that get registered are held in back_ and reduce_,
    // not read back from the text.
    auto sum = [this](const char* name, int y) {
        Edit* e = add<Edit>(name);
        e->setBounds(160, y, 120, 21);
        e->setReadOnly(true);
        return e;
    };
    caption("lblSummaReturn", "Сумма возврата:", 70);
    edtSummaReturn = sum("edtSummaReturn", 68);
    caption("lblBonusReturn", "Возвращается бонус:", 100);
    edtBonusReturn = sum("edtBonusReturn", 98);
    caption("lblBonusReduce", "Списывается бонус:", 130);
    edtBonusReduce = sum("edtBonusReduce", 128);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("F10-Регистрация");
    btnOk->setBounds(8, 180, 140, 25);
    // Hidden until a check finds the sale. The F10 branch below tests the same visibility, so the
    // key cannot get round it.
    btnOk->setVisible(false);
    btnOk->OnClick = [this](Component*) { acOkExecute(); };
    btnNoPayBonus = add<Button>("btnNoPayBonus");
    btnNoPayBonus->setCaption("F11-Без учета бонусов");
    btnNoPayBonus->setBounds(156, 180, 160, 25);
    btnNoPayBonus->OnClick = [this](Component*) { acNoBonusPayExecute(); };
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Esc-Отмена");
    btnCancel->setBounds(324, 180, 126, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    // Must follow the creation of both bonus edits, since it writes to them.
    setSums({}, {});
    // Drops a block left by an earlier return, so that it is not printed if this dialog is
    // cancelled.
    OnShow = [](Component*) { ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string())); };
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Combinations such as Alt+F10 are left to others; a key handled below is set to 0 so that
        // it goes no further.
        if (shift != shift::None) return;
        if (key == vk::F5) {
            key = 0;
            acCheckBonusExecute();
        } else if (key == vk::F10 && btnOk->visible()) {
            key = 0;
            acOkExecute();
        } else if (key == vk::F11) {
            key = 0;
            acNoBonusPayExecute();
        }
    };
}

void TfrmBonusReturn::SetSummaReturn(Currency Sum) { edtSummaReturn->setText(sumText(Sum) + "р."); }

// Keeps the amounts and their display in step; acOkExecute registers the kept values.
void TfrmBonusReturn::setSums(Currency Back, Currency Reduce) {
    back_ = Back;
    reduce_ = Reduce;
    edtBonusReturn->setText(sumText(Back));
    edtBonusReduce->setText(sumText(Reduce));
}

void TfrmBonusReturn::acCheckBonusExecute() {
    // Results of an earlier check go first. Without this, rows marked from another receipt would
    // still count in the new sums, and its card could be used.
    bonus_.CardCode.clear();
    bonus_.CardId = -1;
    for (TBonusReturnRow& r : ReturnRows) r.BPrice = r.BPriceWDiscount = {};
    Currency bonusNo, bonusIn, sumWDiscount;
    const int receipt = StrToIntSafe(edtNCheck->text());
    const int branch = pcFilial->GetIdValue();
    if (receipt > 0 && branch > 0) {
        TSaleInfo sale;
        // Branch 12 and receipt 345 make the key "12_345". When either number is not above zero,
        // the server is not asked, the card stays -1 and both sums become zero.
        sale.Open(std::to_string(branch) + "_" + std::to_string(receipt));
        if (sale.ErrorCode() != 0) {
            // Cleared before raising, so that the amounts of an earlier receipt do not stay on
            // screen beside the error.
            setSums({}, {});
            throw EQxBsError(sale.ErrorMessage());
        }
        // A sale without a card can be registered too; its sums are zero and acOkExecute leaves
        // CardAccepted false.
        btnOk->setVisible(sale.RecordCount() > 0);
        sale.First();
        if (!sale.Eof()) {
            // The title values are read from the first record only; the cursor does not move, so
            // the loop below still marks that record's row.
            bonusNo = moneyOr0(sale.GetField("TITLE_SUMMABONUSNO"));
            bonusIn = moneyOr0(sale.GetField("TITLE_SUMMABONUSIN"));
            sumWDiscount = moneyOr0(sale.GetField("TITLE_SUMMAWDISCOUNT"));
            bonus_.CardCode = sale.GetField("TITLE_CARD_CODE").isEmpty() ? std::string()
                                                                         : sale.GetField("TITLE_CARD_CODE").toString();
            const Variant id = sale.GetField("TITLE_CARD_ID");
            // A missing card must become -1, as the test below takes any id from 1 up for a real
            // card.
            bonus_.CardId = id.isEmpty() ? -1 : static_cast<int>(id.toInt());
        }
        for (; !sale.Eof(); sale.Next())
            MarkReturnRows(ReturnRows, sale.GetField("ROW_LABEL_CODE").toString(), moneyOr0(sale.GetField("ROW_PRICE")),
                           moneyOr0(sale.GetField("ROW_PRICEWDISCOUNT")));
    }
    if (bonus_.CardId >= 1) {
        // The discounted total goes before the part without bonus. All three amounts have one
        // type, so a wrong order would go unnoticed and change the base.
        const TBonusReturnSums s = BonusReturnSums(ReturnRows, bonusIn, sumWDiscount, bonusNo);
        setSums(s.Back, s.Reduce);
    } else {
        setSums({}, {});
    }
}

void TfrmBonusReturn::acOkExecute() {
    // Cleared first, so that the header stays empty unless the card was accepted and printing is
    // on.
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    // What the customer gets back goes to ReturnBonusIn and what is taken away to ReturnBonusUsed;
    // without a card the check has made both zero.
    bonus_.ReturnBonusIn = back_;
    bonus_.ReturnBonusUsed = reduce_;
    bonus_.CardAccepted = bonus_.CardId > 0;
    setModalResult(mr::Ok);
    if (bonus_.CardAccepted && bonus_.PrintBonusInfo)
        ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(BonusReturnBlock(reduce_, back_)));
}

// Needs no check beforehand, so goods can be returned even when the bonus server gives no answer.
// The dialog still ends with mr::Ok; the cleared card and CardAccepted tell the caller that no
// bonus is involved.
void TfrmBonusReturn::acNoBonusPayExecute() {
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    setModalResult(mr::Ok);
    bonus_.ReturnBonusIn = bonus_.ReturnBonusUsed = {};
    bonus_.CardAccepted = false;
    bonus_.CardCode.clear();
    bonus_.CardId = -1;
}
