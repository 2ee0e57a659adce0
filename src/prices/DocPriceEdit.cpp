/*
 * Shows and edits the prices of one goods item inside an open price-change document. On show it
 * loads the group's price settings, the last purchase and the document row into calc_, which then
 * holds the working values; the edits on screen only display them. Leaving an edit passes its
 * value to calc_ and refreshes the fields, and Ok writes the columns to the document from calc_.
 * IdShop, IdLabel and Docs have to be set before the dialog is shown.
 */
#include "prices/DocPriceEdit.h"
#include "prices/DocPriceCalc.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/StdControls.h"
#include "prices/csDocPrice.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;

namespace {

constexpr const char* kDocPriceRemark = "Редактирование цены в прайсе по клавише ENTER";

} // namespace

// Only the fixed controls are made here. The price lines depend on the group's number of columns,
// so buildLines adds them when the form is shown.
TfrmDocPriceEdit::TfrmDocPriceEdit(Component* owner) : TFormKart(owner) {
    setName("frmDocPriceEdit");
    setCaption("Цена");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 304);
    setClientSize(ScaleToScreen(360), ScaleToScreen(150));
    auto* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setHeight(ScaleToScreen(28));
    top->setBevelOuter(Bevel::None);
    chbNacenka = top->add<CheckBox>("chbNacenka");
    chbNacenka->setCaption("Наценка");
    chbNacenka->setChecked(true);
    chbNacenka->setBounds(ScaleToScreen(160), ScaleToScreen(4), ScaleToScreen(85), ScaleToScreen(20));
    chbNacenka->OnClick = [this](Component*) { applyChecks(); };
    chbCena = top->add<CheckBox>("chbCena");
    chbCena->setCaption("Цена");
    chbCena->setChecked(true);
    chbCena->setBounds(ScaleToScreen(250), ScaleToScreen(4), ScaleToScreen(85), ScaleToScreen(20));
    chbCena->OnClick = [this](Component*) { applyChecks(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(ScaleToScreen(40));
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(ScaleToScreen(150), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(ScaleToScreen(252), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    pnlLastCena_P = add<Label>("pnlLastCena_P");
    pnlLastCena_P->setAlign(Align::Bottom);
    pnlLastCena_P->setHeight(ScaleToScreen(20));
    sbPrices = add<ScrollBox>("sbPrices");
    sbPrices->setAlign(Align::Client);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
    // The state of the boxes is stored on close without looking at the modal result, so it does
    // not depend on the prices being accepted.
    OnClose = [this](Component*, CloseAction&) { SaveChecks(); };
}

void TfrmDocPriceEdit::SaveChecks() {
    // layout_ is made by the first FormShow; before that there is no store to write to.
    if (!layout_) return;
    layout_->WriteControlValue("chbNacenka", chbNacenka->checked() ? "1" : "0");
    layout_->WriteControlValue("chbCena", chbCena->checked() ? "1" : "0");
}

// Throws instead of returning a shop without goods, so callers can dereference ShopLabel without a
// test of their own.
TShop& TfrmDocPriceEdit::shop() const {
    TShop* s = MainShop;
    if (!s || !s->ShopLabel) throw std::runtime_error("Нет объекта товаров");
    return *s;
}

// Edits are found by the names buildLines gives them: column 3 has "N_3" for the price and "Nac_3"
// for the markup. showValues and applyChecks use the result without a null test, so columns_ must
// match the lines that were built.
TEditNumber* TfrmDocPriceEdit::PriceEdit(int N) const { return find<TEditNumber>("N_" + std::to_string(N)); }
TEditNumber* TfrmDocPriceEdit::MarkupEdit(int N) const { return find<TEditNumber>("Nac_" + std::to_string(N)); }

void TfrmDocPriceEdit::buildLines() {
    // The lines of the previous group go first, so the names stay unique.
    for (Control* c : lines_) c->free();
    // The controls are freed by now, so the old pointers must go before new ones are added.
    lines_.clear();
    TShop& s = shop();
    const TPriceListSetting& setting = s.PriceSetting(IdShop);
    std::string look;
    bool markups = false;
    if (s.csCommonSetting) {
        s.csCommonSetting->ReadString("ПРАЙС", "LOOK_PRICE_COLUMN", look, "", "Колонки прайса для просмотра");
        markups = s.csCommonSetting->ReadBool("ПРАЙС", "ShowNacenkaByEdit", false,
                                              "При редактировании цены показывать наценку к цене последнего прихода");
    }
    chbNacenka->setVisible(markups);
    columns_ = setting.NPrice;
    // Hidden columns get their edits too. The later loops run over 1..columns_ and expect a pair
    // of edits for each number.
    for (int n = 1; n <= columns_; ++n) {
        const int top = (n - 1) * 25;
        const bool shown = PriceColumnLooked(look, n);
        auto* l = sbPrices->add<Label>("");
        l->setCaption(setting.GetPriceColumnName(n));
        l->setBounds(ScaleToScreen(10), ScaleToScreen(top + 7), ScaleToScreen(145), ScaleToScreen(18));
        l->setVisible(shown);
        auto* markup = sbPrices->add<TEditNumber>("Nac_" + std::to_string(n));
        markup->SetDecimalCount(3);
        // A price below the last purchase price gives a negative markup: 60 against 80 is -25.
        markup->SetLetMinus(true);
        markup->setBounds(ScaleToScreen(160), ScaleToScreen(top + 5), ScaleToScreen(80), ScaleToScreen(22));
        markup->setVisible(markups);
        // n is captured by value, because the handler runs long after the loop variable is gone.
        markup->OnExit = [this, n](Component*) { OnExitNacenka(n); };
        auto* price = sbPrices->add<TEditNumber>("N_" + std::to_string(n));
        price->SetDecimalCount(setting.GetPriceColumnRound(n));
        price->setBounds(ScaleToScreen(250), ScaleToScreen(top + 5), ScaleToScreen(95), ScaleToScreen(22));
        price->setVisible(shown);
        price->OnExit = [this, n](Component*) { OnExitCena(n); };
        lines_.insert(lines_.end(), {l, markup, price});
    }
    // Every line on the screen while it fits, centred from top to bottom.
    const int screenHeight = app().screen().height;
    // Four columns ask for 4 * 25 + 140 = 240 units before scaling. The height is capped at 70
    // pixels less than the screen, and the scroll box takes the lines that do not fit.
    setHeight(std::min(ScaleToScreen(columns_ * 25 + 140), screenHeight - 70));
    setTop((screenHeight - height()) / 2);
    // Remembers which group the lines belong to, so that FormShow can reuse them for the next item
    // of the same group.
    builtFor_ = IdShop;
}

// Runs on each show and reloads everything for the current item. The order counts: settings, then
// lines, then the calculator's inputs, then Start, and only after that the fields and the focus.
void TfrmDocPriceEdit::FormShow() {
    TShop& s = shop();
    TShopLabel& goods = *s.ShopLabel;
    // The user's store first: the lines then size the dialog over a stored place.
    if (!layout_) {
        layout_ = make<TFormLayout>("FormLayout");
        if (MainShop && MainShop->User) layout_->ProfilePath = MainShop->User->ProfilePath;
        layout_->SetLayoutName("frmDocPriceEdit");
    }
    s.ReadPriceSetting(IdShop);
    Shops group;
    s.ReadShops(IdShop, group);
    // A KindCena of 0 makes the dialog passive: the fields show 0 and are disabled, the exit
    // handlers return early and Ok writes nothing.
    ownList_ = group.KindCena != 0;
    const TPriceListSetting& setting = s.PriceSetting(IdShop);
    if (builtFor_ != IdShop || columns_ != setting.NPrice) buildLines();

    // The last purchase price of the group, and in the base currency.
    const TSelectedRows stored = SelectRows(s.DatabaseName(), "SELECT * FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                                            {{"L", qx::db::Value(IdLabel)}, {"S", qx::db::Value(IdShop)}});
    // Gives null both when the item has no stored row in this group and when the table has no such
    // column, so the readers below need one emptiness test.
    auto storedValue = [&](const std::string& Name) {
        return stored.Empty() || stored.IndexOf(Name) < 0 ? qx::db::Value::null() : stored.Field(0, Name);
    };
    const qx::db::Value last = storedValue("LASTCENA_P");
    // A fresh calculator drops the columns, rates and functions of the item shown before.
    calc_ = TDocPriceCalc();
    // No stored purchase price becomes zero, and the markups then come out as 0.
    calc_.LastPrice = last.isEmpty() ? Currency() : Currency::fromDouble(last.asDouble());
    const qx::db::Value lastCurrency = storedValue("IDLASTCURRENCY");
    calc_.LastCurrency = lastCurrency.isEmpty() ? 0 : static_cast<int>(lastCurrency.asInt64());
    // Without the currency list BaseCurrency stays 0, so any positive currency id counts as
    // foreign and sums are simply multiplied or divided by the rate.
    if (TcsCurrency* currencies = s.csCurrency) {
        // Sums go to and from the base currency by each currency's own formula.
        calc_.BaseCurrency = currencies->IdMainCurrency;
        calc_.ToBaseSum = [currencies](int Id, double Sum, double Rate) { return currencies->ToBaseSum(Id, Sum, Rate); };
        calc_.ToCurrencySum = [currencies](int Id, double Sum, double Rate) {
            return currencies->ToCurrencySum(Id, Sum, Rate);
        };
    }
    // LastForeign compares LastCurrency with BaseCurrency, so both must be set before this test.
    if (calc_.LastForeign()) calc_.LastRate = goods.CurrencyRate(calc_.LastCurrency, TDateTime::today());
    calc_.Columns.clear();
    for (int n = 1; n <= columns_; ++n) {
        TDocPriceCalcColumn c;
        c.Digits = setting.GetPriceColumnRound(n);
        if (const std::vector<std::string>* f = setting.GetPriceColumnFormula(n); f && !f->empty()) {
            std::string text;
            // The lines are joined with "\n" because the calculator holds one string per formula;
            // Evaluate splits them again through PriceFormulaLines.
            for (const std::string& l : *f) text += (text.empty() ? "" : "\n") + l;
            // Today's rates go in once here, so later recalculations work on a text that already
            // contains them.
            c.Formula = goods.SubstituteCurrencyRates(text, false, TDateTime::today());
        }
        c.Currency = setting.GetPriceColumnCurrency(n);
        // The same test as the calculator's own for a foreign column. A base currency column keeps
        // rate 0, which toBase does not look at.
        if (c.Currency > 0 && c.Currency != calc_.BaseCurrency) c.Rate = goods.CurrencyRate(c.Currency, TDateTime::today());
        calc_.Columns.push_back(c);
    }
    // calc_ keeps this function after FormShow returns. goods refers to the shop's ShopLabel, not
    // to a local object, so that object must outlive the editing.
    calc_.Evaluate = [this, &goods](int Column, const std::string& Formula) {
        return goods.RoundPrice(Column, goods.CalcPriceByFormula(IdShop, IdLabel, PriceFormulaLines(Formula), TDateTime::today()));
    };
    // The document row's prices (the stored ones while the item has no row).
    std::vector<Currency> prices;
    // Stays empty without a loaded document, which sends every column to the stored price below.
    TSelectedRows row;
    if (Docs && Docs->LoadedIdDoc > 0)
        row = SelectRows(s.DatabaseName(), "SELECT * FROM DocPriceRow WHERE IdDocPrice = :D AND IdLabel = :L",
                         {{"D", qx::db::Value(Docs->LoadedIdDoc)}, {"L", qx::db::Value(IdLabel)}});
    for (int n = 1; n <= columns_; ++n) {
        const std::string name = "CENAPRICE" + std::to_string(n);
        // The fallback depends on the row and its column being there, not on the value: a null
        // price in an existing document row becomes zero and does not bring back the stored price.
        const qx::db::Value v = !row.Empty() && row.IndexOf(name) >= 0 ? row.Field(0, name) : storedValue(name);
        prices.push_back(v.isEmpty() ? Currency() : Currency::fromDouble(v.asDouble()));
    }
    // Columns, rates and functions must be complete before this call. The prices show as loaded,
    // even where a formula would give another value, until an edit sets off the recalculation.
    calc_.Start(prices);

    std::string currencyName;
    if (calc_.LastCurrency > 0) {
        const TSelectedRows c = SelectRows(s.DatabaseName(), "SELECT Name FROM CurrencyList WHERE Id = :Id",
                                           {{"Id", qx::db::Value(calc_.LastCurrency)}});
        if (!c.Empty() && !c.Field(0, "NAME").isNull()) currencyName = Trim(c.Field(0, "NAME").asString());
    }
    std::string caption = "Цена последнего прихода: " + FormatNumberByFormat("0.00###", calc_.LastPrice.toDouble()) +
                          " " + currencyName;
    // Only a foreign purchase gets the rate and the converted price: 10 at a rate of 90 shows 900
    // as the base price, unless the currency's own formula gives another sum.
    if (calc_.LastForeign())
        caption += " (по курсу " + FormatNumberByFormat("0.00###", calc_.LastRate) + " цена " +
                   FormatNumberByFormat("0.00###", calc_.BasePrice().toDouble()) + ") ";
    pnlLastCena_P->setCaption(caption);
    // The boxes as the user left them (a stored value that is no Boolean turns a box on).
    for (CheckBox* box : {chbNacenka, chbCena}) {
        const std::string stored = Trim(layout_->ReadControlValue(box->name()));
        // An empty stored value leaves the box as it is; "0" and "false" in either case clear it.
        if (!stored.empty()) box->setChecked(stored != "0" && UpperCaseRus(stored) != "FALSE");
    }
    showValues();
    // Must come before the search for the focus, because it decides which edits are enabled and so
    // can take it.
    applyChecks();
    // The first edit of the lines that takes the focus (a markup before its price).
    for (Control* c : tabOrderList())
        if (c->parent() == sbPrices && c->canFocus()) {
            setActiveControl(c);
            break;
        }
}

// Rewrites all lines and not just the edited one, since one change can move the price and markup
// of every later column.
void TfrmDocPriceEdit::showValues() {
    for (int n = 1; n <= columns_; ++n) {
        PriceEdit(n)->SetValue(ownList_ ? calc_.Price(n).toDouble() : 0.0);
        MarkupEdit(n)->SetValue(ownList_ ? calc_.Markup(n) : 0.0);
    }
}

// The boxes only lock the edits. Columns behind a cleared box still follow their formulas and are
// still written by Ok.
void TfrmDocPriceEdit::applyChecks() {
    for (int n = 1; n <= columns_; ++n) {
        MarkupEdit(n)->setEnabled(chbNacenka->checked() && ownList_);
        PriceEdit(n)->setEnabled(chbCena->checked() && ownList_);
    }
}

void TfrmDocPriceEdit::OnExitCena(int N) {
    TEditNumber* e = PriceEdit(N);
    if (!e || !ownList_) return;
    // When the value rounds to the current price, nothing is recalculated and the fields are left
    // alone.
    if (calc_.PriceLeft(N, e->GetCurrencyValue())) showValues();
}

void TfrmDocPriceEdit::OnExitNacenka(int N) {
    TEditNumber* m = MarkupEdit(N);
    if (!m || !PriceEdit(N) || !ownList_) return;
    // The result is ignored because the markup can change while the price does not. With a
    // purchase price of 3 and a price of 4.00 the edit shows 33.333; leaving it gives 3.99999,
    // which rounds back to 4.00, and the markup is now exactly 33.333.
    calc_.MarkupLeft(N, m->GetValue());
    showValues();
}

void TfrmDocPriceEdit::BtnOkClick() {
    // The edit being left takes its value first.
    if (Control* a = activeControl())
        for (int n = 1; n <= columns_; ++n) {
            // Ok can be triggered while an edit still has the focus and its exit handler has not
            // run. Should that handler run again later, the same price is no change for calc_.
            if (a == PriceEdit(n)) OnExitCena(n);
            if (a == MarkupEdit(n)) OnExitNacenka(n);
        }
    if (ownList_ && Docs) {
        // Every column goes into the document (a hidden one too); the
        // service logs only real changes.
        for (int n = 1; n <= columns_; ++n) {
            // Taken from calc_ and not from the edit, so the document gets the value rounded for
            // the column.
            const Currency v = calc_.Price(n);
            bool written = false;
            // The exception is caught per column, so a failure in one does not keep the following
            // columns from being written; its text is left in Docs->LastError.
            try {
                written = Docs->AddPriceChange(IdShop, IdLabel, kDocPriceRemark, TDateTime::today(), v,
                                               "CENAPRICE" + std::to_string(n));
            } catch (const std::exception& e) {
                Docs->LastError = e.what();
            }
            // Each failed column gives its own message, and OnPriceWritten hears only of columns
            // the document accepted.
            if (!written) ShowInfo("Ошибка при попытке установить цену");
            else if (OnPriceWritten) OnPriceWritten(n, v);
        }
    }
    // Set on every path that gets here, also when ownList_ is false or there is no document, so
    // the result alone does not say that prices were written.
    setModalResult(mr::Ok);
}
