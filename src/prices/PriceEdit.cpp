/*
 * Shows the prices of one goods item in one group, recalculates them while they are edited and
 * writes the changed ones. FormShow picks the mode, rebuilds the lines when needed and takes two
 * snapshots: the stored prices and the displayed ones, which may be pending in a document. Leaving
 * an edit passes its value through calc_, which also moves the dependent columns. BtnOkClick
 * compares the edits with both snapshots inside one transaction before it writes. Shop, IdShop and
 * IdLabel have to be set before the card is shown.
 */
#include "prices/PriceEdit.h"
#include "prices/DocPriceCalc.h"
#include "prices/csDocPrice.h"

#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/WindowHelpers.h"

#include <stdexcept>

using namespace qx::ui;

namespace {

constexpr const char* kRemark = "Редактирование цены в прайсе по клавише ENTER";

// An inactive or empty query, a missing column and a null all give zero, so an item without a
// price row opens with zero prices instead of failing.
Currency fieldMoney(TcsQuery& q, const std::string& Name) {
    qx::db::Field* f = q.active() && !q.isEmpty() ? q.findField(Name) : nullptr;
    return f && !f->isNull() ? Currency::fromDouble(f->asFloat()) : Currency();
}

// Zero stands for every absent value here too; FormShow takes a currency id of 0 as no currency
// and asks for no rate.
int fieldInt(TcsQuery& q, const std::string& Name) {
    qx::db::Field* f = q.active() && !q.isEmpty() ? q.findField(Name) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

} // namespace

// Creates only the controls common to both modes. The price lines depend on the group, which the
// caller sets after construction, so buildLines adds them at the first showing.
TfrmPriceEdit::TfrmPriceEdit(Component* owner) : TFormKart(owner) {
    setName("frmPriceEdit");
    setCaption("Цена");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(ScaleToScreen(460), ScaleToScreen(150));
    chbNacenka = add<CheckBox>("chbNacenka");
    chbNacenka->setCaption("Наценка");
    chbNacenka->setBounds(ScaleToScreen(160), ScaleToScreen(4), ScaleToScreen(85), ScaleToScreen(20));
    chbNacenka->OnClick = [this](Component*) { applyChecks(); };
    chbCena = add<CheckBox>("chbCena");
    chbCena->setCaption("Цена");
    chbCena->setBounds(ScaleToScreen(250), ScaleToScreen(4), ScaleToScreen(85), ScaleToScreen(20));
    chbCena->OnClick = [this](Component*) { applyPriceCheck(); };
    lblLastCena = add<Label>("lblLastCena");
    lblLastCena->setAlign(Align::Bottom);
    lblLastCena->setHeight(ScaleToScreen(20));
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(ScaleToScreen(40));
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(ScaleToScreen(250), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(ScaleToScreen(352), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

// Falls back to MainShop when the caller gave no shop. It throws if there is no shop or no goods
// service, which is why the other methods dereference ShopLabel without a check.
TShop& TfrmPriceEdit::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s || !s->ShopLabel) throw std::runtime_error("Нет объекта товаров");
    return *s;
}

// Lines are found by component name, so the prefixes "N_" and "Nac_" must match those used in
// buildLines.
TEditNumber* TfrmPriceEdit::PriceEdit(int N) const { return find<TEditNumber>("N_" + std::to_string(N)); }
TEditNumber* TfrmPriceEdit::MarkupEdit(int N) const { return find<TEditNumber>("Nac_" + std::to_string(N)); }

void TfrmPriceEdit::buildLines() {
    // The old controls go first because the new ones take the same names, and the edits are looked
    // up by name.
    for (Control* c : lines_) c->free();
    lines_.clear();
    TShop& s = shop();
    const TPriceListSetting& setting = s.PriceSetting(IdShop);
    std::string shown;
    if (s.csCommonSetting) s.csCommonSetting->ReadString("ПРАЙС", "LOOK_PRICE_COLUMN", shown, "", "Отображаемые колонки прайса");
    // A column hidden by the setting still gets its edits, only invisible. The loops over
    // 1..columns_ rely on this, since they use PriceEdit(n) and MarkupEdit(n) without a null
    // check.
    auto line = [&](int n, const std::string& caption, int top, int decimals, bool shownColumn) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(ScaleToScreen(10), ScaleToScreen(top + 2), ScaleToScreen(145), ScaleToScreen(18));
        l->setVisible(shownColumn);
        auto* markup = add<TEditNumber>("Nac_" + std::to_string(n));
        markup->SetDecimalCount(3);
        markup->SetLetMinus(true);
        markup->setBounds(ScaleToScreen(160), ScaleToScreen(top), ScaleToScreen(80), ScaleToScreen(22));
        markup->OnExit = [this, n](Component*) { OnExitNacenka(n); };
        auto* price = add<TEditNumber>("N_" + std::to_string(n));
        price->SetDecimalCount(decimals);
        price->setBounds(ScaleToScreen(250), ScaleToScreen(top), ScaleToScreen(95), ScaleToScreen(22));
        price->setVisible(shownColumn);
        if (n > 0) price->OnExit = [this, n](Component*) { OnExitCena(n); };
        markup->OnKeyPress = [this, n](Component*, char32_t& ch) { refuseTyped(MarkupEdit(n), n, true, ch); };
        price->OnKeyPress = [this, n](Component*, char32_t& ch) { refuseTyped(PriceEdit(n), n, false, ch); };
        lines_.insert(lines_.end(), {l, markup, price});
        if (n > 0) {
            auto* stored = add<Label>("L_Cena_" + std::to_string(n));
            stored->setBounds(ScaleToScreen(355), ScaleToScreen(top + 2), ScaleToScreen(100), ScaleToScreen(18));
            stored->setVisible(shownColumn);
            lines_.push_back(stored);
        }
    };
    if (accounting_) {
        line(0, "Цена учетная", 40, 2, true);
        setClientSize(ScaleToScreen(460), ScaleToScreen(150));
    } else {
        // Column n starts at 25 * n + 25 before scaling, so with three columns the last begins at
        // 100 and ends at 122. The height is then 25 * 3 + 140 = 215, of which the bottom 60
        // belong to the buttons and the purchase price label. A hidden column keeps its place and
        // leaves a gap.
        for (int n = 1; n <= columns_; ++n)
            line(n, setting.GetPriceColumnName(n), 25 * n + 25, setting.GetPriceColumnRound(n), PriceColumnLooked(shown, n));
        setClientSize(ScaleToScreen(460), ScaleToScreen(25 * columns_ + 140));
    }
    builtFor_ = IdShop;
}

void TfrmPriceEdit::FormShow() {
    TShop& s = shop();
    TShopLabel& goods = *s.ShopLabel;
    s.ReadPriceSetting(IdShop);
    Shops group;
    s.ReadShops(IdShop, group);
    const TPriceListSetting& setting = s.PriceSetting(IdShop);
    // The accounting line is used for a group with KindCena 0 and also for one whose price list
    // has no columns.
    const bool accounting = group.KindCena == 0 || setting.NPrice <= 0;
    // The controls are reused between showings unless the group, the mode or the number of columns
    // changed. builtFor_ starts at -1, so the first showing for group 0 builds them too.
    if (builtFor_ != IdShop || accounting != accounting_ || columns_ != setting.NPrice) {
        accounting_ = accounting;
        columns_ = setting.NPrice;
        buildLines();
    }
    // An earlier showing may have disabled OK because of stock. It is enabled before applyChecks
    // runs, which reads this state to decide whether the markup box is visible.
    BtnOk1->setEnabled(true);
    chbCena->setVisible(!accounting_);
    chbNacenka->setVisible(!accounting_);

    // The column loop below still reads from this query, so nothing called in between may reopen
    // it.
    TcsQuery& prices = goods.GetLabelCena(IdShop, IdLabel);
    lastPrice_ = fieldMoney(prices, "LastCena_P");
    lastCurrency_ = fieldInt(prices, "IdLastCurrency");
    lblLastCena->setCaption("Цена последнего прихода: " + FormatNumberByFormat("0.00###", lastPrice_.toDouble()));

    values_.clear();
    shown_.clear();
    displayed_.clear();
    if (accounting_) {
        const Currency r = fieldMoney(prices, "Cena_R");
        PriceEdit(0)->SetValue(r.toDouble());
        MarkupEdit(0)->SetValue(markupOf(r).toDouble());
        values_[0] = r;
        shown_[0] = r;
        displayed_[0] = r;
        // The accounting price of goods in stock changes only by a revaluation act.
        const bool inStock = s.ShopKart && s.ShopKart->GetKolTekByShop(IdLabel, IdShop) > 0;
        if (inStock) {
            ShowWarning("Имеются ненулевые остатки по товару. Изменение цены производится только через переоценку.");
            PriceEdit(0)->setEnabled(false);
            MarkupEdit(0)->setVisible(false);
            BtnOk1->setEnabled(false);
            setActiveControl(BtnCancel1);
            return;
        }
        // Undoes what the stock branch above may have set during an earlier showing with the same
        // controls.
        PriceEdit(0)->setEnabled(true);
        MarkupEdit(0)->setVisible(true);
        MarkupEdit(0)->setEnabled(true);
        // The price is what the card is opened for; the markup beside it
        // is the way round.
        setActiveControl(PriceEdit(0));
        return;
    }
    // With price-change documents the card shows the prices pending in the
    // group's current document.
    std::map<int, Currency> pending;
    // Pending prices arrive as text lines. "CENAPRICE3=12.50" has a nine-character prefix, so atoi
    // starts at "3=12.50", stops at the equals sign and gives column 3, and 12.50 is parsed as its
    // price. Lines with another prefix, without an equals sign or with an unreadable amount are
    // skipped, and the stored price is shown instead.
    if (s.UseDocPrice && s.Service<TcsDocPrice>().WorksByPriceDocuments(IdShop)) {
        std::vector<std::string> lines;
        s.Service<TcsDocPrice>().GetPendingPrices(IdShop, IdLabel, lines);
        for (const std::string& l : lines) {
            const size_t eq = l.find('=');
            if (eq == std::string::npos || l.rfind("CENAPRICE", 0) != 0) continue;
            if (const auto v = Currency::parse(l.substr(eq + 1))) pending[std::atoi(l.c_str() + 9)] = *v;
        }
    }
    calc_ = TDocPriceCalc();
    calc_.LastPrice = lastPrice_;
    calc_.LastCurrency = lastCurrency_;
    if (lastCurrency_ > 0) calc_.LastRate = goods.CurrencyRate(lastCurrency_, TDateTime::today());
    std::vector<Currency> start;
    for (int n = 1; n <= columns_; ++n) {
        TDocPriceCalcColumn c;
        c.Digits = setting.GetPriceColumnRound(n);
        if (const std::vector<std::string>* f = setting.GetPriceColumnFormula(n); f && !f->empty()) {
            std::string text;
            // The formula's lines are joined into one text for the substitution of today's rates;
            // Evaluate splits them again with PriceFormulaLines.
            for (const std::string& l : *f) text += (text.empty() ? "" : "\n") + l;
            c.Formula = goods.SubstituteCurrencyRates(text, false, TDateTime::today());
        }
        c.Currency = setting.GetPriceColumnCurrency(n);
        if (c.Currency > 0) c.Rate = goods.CurrencyRate(c.Currency, TDateTime::today());
        calc_.Columns.push_back(c);
        const Currency storedPrice = fieldMoney(prices, "CenaPrice" + std::to_string(n));
        const Currency v = pending.count(n) ? pending[n] : storedPrice;
        if (auto* stored = find<Label>("L_Cena_" + std::to_string(n)))
            stored->setCaption("(" + FormatNumberByFormat("0.00###", v.toDouble()) + ")");
        start.push_back(v);
        // The two snapshots differ when a price is pending. With 100 stored and 120 pending the
        // card displays 120: leaving it at 120 writes nothing, while 130 is written only if the
        // database still holds 100.
        displayed_[n] = v;
        shown_[n] = storedPrice;
    }
    // The result is rounded by the column's own rule before calc_ receives it. The lambda refers
    // to the goods service and to this card, so both must outlive calc_'s use of it; the group and
    // item are read at the moment of the call.
    calc_.Evaluate = [this, &goods](int Column, const std::string& Formula) {
        return goods.RoundPrice(Column, goods.CalcPriceByFormula(IdShop, IdLabel, PriceFormulaLines(Formula), TDateTime::today()));
    };
    calc_.Start(start);
    showColumns();
    applyChecks();
    for (int n = 1; n <= columns_; ++n)
        if (TEditNumber* e = PriceEdit(n); e->visible() && e->enabled()) {
            setActiveControl(e);
            break;
        }
}

void TfrmPriceEdit::applyChecks() {
    if (accounting_) return;
    const bool markups =
        shop().csCommonSetting &&
        shop().csCommonSetting->ReadBool("ПРАЙС", "ShowNacenkaByEdit", false,
                                         "При редактировании цены показывать наценку к цене последнего прихода");
    chbNacenka->setVisible(markups && BtnOk1->enabled());
    // A markup can be typed only with its box checked and a purchase price to count from. The
    // comparison with Count() stands before MarkupEditable(n), so calc_ is not asked about a
    // column it does not have.
    for (int n = 1; n <= columns_; ++n) {
        MarkupEdit(n)->setVisible(markups);
        // Without a purchase price there is nothing to mark up.
        MarkupEdit(n)->setReadOnly(!chbNacenka->checked() || n > calc_.Count() || !calc_.MarkupEditable(n));
    }
    // Without the markups the prices are what is edited.
    if (!chbNacenka->visible()) {
        // With the box hidden the user could not unlock the prices, so it is checked for them.
        // applyPriceCheck is called outright, which makes the edits writable even if the box was
        // checked already.
        chbCena->setChecked(true);
        chbCena->setVisible(false);
        applyPriceCheck();
    }
}

void TfrmPriceEdit::applyPriceCheck() {
    if (accounting_) return;
    for (int n = 1; n <= columns_; ++n) PriceEdit(n)->setReadOnly(!chbCena->checked());
}

// Percent over the last purchase price: 100 against 80 gives (100 - 80) / 80 * 100 = 25. A zero
// purchase price gives 0 and avoids the division.
Currency TfrmPriceEdit::markupOf(Currency Value) const {
    if (lastPrice_.isZero()) return Currency();
    return Currency::fromDouble((Value - lastPrice_).toDouble() / lastPrice_.toDouble() * 100.0);
}

void TfrmPriceEdit::showColumns() {
    for (int n = 1; n <= calc_.Count(); ++n) {
        PriceEdit(n)->SetValue(calc_.Price(n).toDouble());
        MarkupEdit(n)->SetValue(calc_.Markup(n));
    }
}

// Hands the typed price to calc_ and refills all the lines when calc_ returns true, because later
// columns may have moved with it. In accounting mode it does nothing.
void TfrmPriceEdit::OnExitCena(int N) {
    TEditNumber* e = PriceEdit(N);
    if (!e || N < 1 || accounting_) return;
    if (calc_.PriceLeft(N, e->GetCurrencyValue())) showColumns();
}

void TfrmPriceEdit::refuseTyped(TEditNumber* e, int N, bool Markup, char32_t& ch) {
    // Codes below 32 are control keys such as Backspace and Enter, which have to pass even in a
    // read-only edit.
    if (!e || ch < 32) return;
    std::string why;
    if (Markup) {
        // Asked before the read-only state because a missing purchase price makes the markup
        // read-only as well. Advice to check the box would not help then.
        const bool nothingToMarkUp = accounting_ ? lastPrice_.isZero() : !calc_.MarkupEditable(N);
        if (nothingToMarkUp)
            why = "Наценка не вводится: у товара нет цены последнего прихода (или курса ее валюты), наценку не от "
                  "чего считать. Введите цену.";
        else if (e->readOnly())
            why = "Наценка не редактируется: отметьте \"Наценка\" вверху карточки.";
    } else if (e->readOnly()) {
        why = "Цена не редактируется: отметьте \"Цена\" вверху карточки.";
    }
    if (why.empty()) return;
    // A key that Ok would not take into account is said so at once.
    ch = 0;
    ShowWarning(why);
}

void TfrmPriceEdit::OnExitNacenka(int N) {
    TEditNumber* price = PriceEdit(N);
    TEditNumber* markup = MarkupEdit(N);
    if (!price || !markup) return;
    const double m = markup->GetValue();
    if (N >= 1 && !accounting_) {
        if (calc_.MarkupLeft(N, m)) showColumns();
        return;
    }
    // The accounting line is computed here without calc_: a markup of 25 on a purchase price of 80
    // gives (25 + 100) * 80 / 100 = 100.
    price->SetValue((m + 100) * lastPrice_.toDouble() / 100);
    values_[N] = price->GetCurrencyValue();
}

void TfrmPriceEdit::BtnOkClick() {
    // OK is disabled while goods in stock bar a change of the accounting price; the check holds
    // for a direct call of this method as well.
    if (!BtnOk1->enabled()) return;
    // The edit being left takes its value first.
    if (Control* a = activeControl())
        for (int n = accounting_ ? 0 : 1; n <= (accounting_ ? 0 : columns_); ++n) {
            // OK can be reached while an edit still has the focus and its OnExit has not run.
            // Without this step the columns that follow from the last typed value would be
            // compared and written with their old prices.
            if (a == PriceEdit(n) && n > 0) OnExitCena(n);
            if (a == MarkupEdit(n)) OnExitNacenka(n);
        }
    TShop& s = shop();
    TShopLabel& goods = *s.ShopLabel;
    // A price changed meanwhile on another workstation is named and left.
    std::string changedElsewhere;
    std::vector<std::string> failures;
    try {
        // Runs before the transaction opens, so it is no part of what the commit covers, and only
        // for columns that differ from what was displayed.
        if (!accounting_)
            for (int n = 1; n <= columns_; ++n)
                if (PriceEdit(n)->GetCurrencyValue() != displayed_[n]) goods.EnsurePriceColumn("CenaPrice" + std::to_string(n));
        // The stored prices are read with the item's row locked in the
        // transaction that writes: a price another workstation writes
        // after this window opened is seen here, and one it writes while
        // this runs waits for it.
        OwnGlobalTransaction unit(s.Connection());
        // Tells whether a stored price is still the one read at showing. If 100 was read and 110
        // is stored now, the name joins the list for the final message and false keeps that price
        // from being overwritten.
        auto stillShown = [&](int n, Currency stored, const std::string& name) {
            const auto it = shown_.find(n);
            if (it == shown_.end() || stored == it->second) return true;
            changedElsewhere += (changedElsewhere.empty() ? "" : ", ") + name;
            return false;
        };
        if (accounting_) {
            const Currency v = PriceEdit(0)->GetCurrencyValue();
            const Currency stored = goods.LockedPrice(IdShop, IdLabel, "Cena_R");
            // Equality with the stored price is tested first, so a value that another workstation
            // has already set to the same amount is neither written nor reported.
            const bool write = v != stored && stillShown(0, stored, "Цена учетная");
            if (StepProbe) StepProbe("prices compared");
            if (write && !goods.SetPriceAndRecalc(IdShop, IdLabel, "Cena_R", v, TDateTime::today(), kRemark))
                failures.push_back("Ошибка при попытке установить цену");
        } else {
            const TPriceListSetting& setting = s.PriceSetting(IdShop);
            // All the changed columns are compared before the first one is written, so a write to
            // one column cannot affect the comparison of another.
            std::vector<std::pair<int, Currency>> changed;
            for (int n = 1; n <= columns_; ++n) {
                const Currency v = PriceEdit(n)->GetCurrencyValue();
                const std::string field = "CenaPrice" + std::to_string(n);
                // The cheap test stands first: the locked read is made only for columns that the
                // user changed.
                if (v != displayed_[n] &&
                    stillShown(n, goods.LockedPrice(IdShop, IdLabel, field), setting.GetPriceColumnName(n)))
                    changed.emplace_back(n, v);
            }
            if (StepProbe) StepProbe("prices compared");
            for (const auto& [n, v] : changed)
                if (!goods.SetPrice(IdShop, IdLabel, "CenaPrice" + std::to_string(n), v, TDateTime::today(), kRemark,
                                    true) &&
                    goods.GetPrice(IdShop, IdLabel, "CenaPrice" + std::to_string(n)) != goods.RoundPrice(n, v))
                    failures.push_back("Ошибка при попытке установить цену " + setting.GetPriceColumnName(n));
        }
        // A column that failed was only noted above, so the commit still keeps the others. An
        // exception skips this line.
        unit.commit();
    } catch (const TStateRefused& e) {
        // A refusal leaves the card open with the typed values, since no modal result is set.
        // Exceptions of other types go on to the caller.
        ShowInfo(e.what());
        return;
    }
    // The messages wait until the transaction is over, so no row stays locked while a dialog is
    // open.
    for (const std::string& f : failures) ShowInfo(f);
    if (!changedElsewhere.empty())
        ShowInfo("Цены изменены на другой рабочей станции и оставлены без изменения: " + changedElsewhere);
    // Set even if no price was changed or some columns were left or failed, so a true from
    // EditItemPrices does not prove that each price was written.
    setModalResult(mr::Ok);
}

bool EditItemPrices(TShop& Shop, int IdShop, int IdLabel, const std::string& Caption) {
    // Without an item the card is not created, and the result is the same as for a cancelled one.
    if (IdLabel <= 0) return false;
    auto card = makeForm<TfrmPriceEdit>(nullptr);
    card->Shop = &Shop;
    card->IdShop = IdShop;
    card->IdLabel = IdLabel;
    card->setCaption(Caption);
    return card->showModal() == mr::Ok;
}
