/*
 * Turns the opener's data, the row's item and the movement's settings into a plain description of
 * the card, without touching any control. RowKartView works in layers: looks and captions come
 * first, then rights, units and the document form's rules, and a shipped row overrides them last.
 * Later layers overwrite flags set by earlier ones, so their order matters. The tab order is built
 * at the end from the final flags.
 */
#include "documents/forms/DocRowKartView.h"

#include "core/data/StrProc.h"
#include "platform/value/FieldText.h"

// Whole-number division rounds down: 666 pixels at 120 dots per inch give 832. A density of 0 or
// less leaves the size unscaled.
int RowKartScale(int Pixels, int PixelsPerInch) {
    return PixelsPerInch <= 0 || PixelsPerInch == 96 ? Pixels : Pixels * PixelsPerInch / 96;
}

namespace {

std::string rowKartCaption(const std::string& Value, const char* Default) {
    const std::string v = Trim(Value);
    return v.empty() ? std::string(Default) : v;
}

// "," + id + "," occurs in a comma list.
bool rowKartListed(const std::string& List, int Id) {
    // The commas around both sides keep 5 from being found in "15,25"; the entries must stand
    // without spaces.
    return Id != 0 && ("," + List + ",").find("," + std::to_string(Id) + ",") != std::string::npos;
}

} // namespace

TRowKartView RowKartView(const TRowKartViewContext& C, const TRowKartViewSettings& S) {
    const Moves& m = S.Move;
    TRowKartView v;
    const auto px = [&S](int n) { return RowKartScale(n, S.PixelsPerInch); };

    // Font and width by the kind's KOLFONTSIZE.
    const int k = m.KolFontSize;
    if (k > 20) {
        v.FontSize = k;
        v.SpansScreen = true;
        // The screen width is already in real pixels, so it is not scaled like the fixed widths
        // below: 1920 gives 1910.
        v.FormWidth = S.ScreenWidth - 10;
    } else if (k >= 1) {
        v.FontSize = k;
        v.LabelsBold = true;
        v.FormWidth = px(820);
    } else {
        v.FontSize = 8;
        v.FormWidth = px(666);
    }
    v.EditsBold = v.FontSize >= 11;
    v.FontName = v.FontSize >= 11 ? "Arial" : "MS Sans Serif";
    v.KolFreeFontName = v.FontName;
    // The stock figure follows the card's font but never goes below 14.
    v.KolFreeFontSize = v.FontSize > 14 ? v.FontSize : 14;

    // Panels by the settings and the kind.
    v.PrimShown = S.UseDocRowPrim;
    v.Cena_RShown = m.UseCena2;
    v.CenaCaption = Trim(m.NameCena1);
    v.Cena2Caption = Trim(m.NameCena2);
    v.NacCaption = rowKartCaption(m.NacenkaName, "% наценки");
    v.SummaNacCaption = rowKartCaption(m.SummaNacName, "Сумма наценки");
    v.SummaAllCaption = rowKartCaption(m.SummaAllName, "Сумма всего");
    v.SumCaption = rowKartCaption(m.SummaName, "Сумма");
    v.NacShown = !m.NotShowNac;
    v.SummaNacShown = !m.NotShowSummaNac;
    v.SummaAllShown = !m.NotShowSummaAll;
    v.SumShown = !m.NotShowSumma;
    v.BatchShown = S.BatchAccounting && (m.TypeKart == 2 || m.TypeKart == 3);

    // Prices: locked on the goods-selection card when the kind says so, else
    // by the kind's edit rights; a category listed to change prices always
    // may.
    if (C.FromLargeKart && m.InhibitChangeCenaInPocket) {
        v.Cena1Enabled = v.Cena2Enabled = false;
    } else {
        v.Cena1Enabled = m.EditCena1;
        v.Cena2Enabled = m.EditCena2;
    }
    // This must follow the lock above, as it lifts both that and missing edit rights; it needs a
    // chosen item.
    if (C.IdLabel > 0 && rowKartListed(m.AlwaysChangeCenaForCategory, C.IdCategory))
        v.Cena1Enabled = v.Cena2Enabled = true;
    v.NPShown = C.IsNP;
    v.CurrencyShown = C.CursDoc > 0;
    if (v.CurrencyShown) {
        v.CurrencyCenaCaption = "Цена в " + C.CurrencyCode;
        v.CurrencySumCaption = "Сумма в " + C.CurrencyCode;
        v.CurrencyDecimals = C.CurrencyExactSum;
    }
    v.CenaDecimals = m.CenaRound;
    // The length grows with the decimals, leaving 11 characters for the rest: 2 decimals give 13.
    v.CenaLength = m.CenaRound + 11;
    v.Cena2Decimals = m.CenaRound2;
    v.Cena2Length = m.CenaRound2 + 11;
    v.SumDecimals = 2;
    v.SumLength = 13;
    // Without the right to see money nothing of it is shown.
    if (!C.ShowSumma) {
        // Only visibility is cleared here; Cena1Enabled may still be true, so the tab order tests
        // both. The markup edits need no flag of their own because they depend on Cena_RShown.
        v.CenaShown = false;
        v.CurrencyShown = false;
        v.SumShown = false;
        v.NPShown = false;
        v.Cena_RShown = false;
    }
    v.KartTempShown = m.UseTempKart;

    // Units and packs of the item.
    const int d = C.KolRound > 0 && C.PieceUnit ? 0 : C.KolRound;
    // Piece goods take no decimals even when KolRound is 3. Without decimals the length is 8,
    // otherwise decimals plus 9, so 3 gives 12.
    v.KolDecimals = v.KolLargeDecimals = d;
    v.KolLength = v.KolLargeLength = d < 1 ? 8 : d + 9;
    // Without an item or its use of packs the factor is 0, which hides the pack edit.
    const double largeKoef = C.IdLabel > 0 && C.UseEdLarge ? C.LargeKoef : 0;
    v.PacksShown = largeKoef > 0 && m.UseLargeEdit;
    if (v.PacksShown) {
        v.KolLargeFirst = S.KolLargeIsFirstInDocKart;
        // A factor of 12 with units "box" and "pcs" reads "box (12 pcs)"; 12.5 keeps its fraction.
        v.EdLargeCaption = C.EdLarge + " (" + qx::db::formatNumber("0.###", largeKoef) + " " + C.Ed + ")";
        if (C.OnlyLargeInDoc) {
            // Goods sold in whole packs are entered through the pack edit alone, without decimals.
            v.KolEnabled = false;
            v.KolLargeDecimals = 0;
            v.KolLargeLength = 8;
        }
    }

    // The calculation button.
    v.ModelCalcShown = C.ModelCalcMode >= 1 && C.ModelCalcMode <= 3;
    v.ModelCalcTabStop = C.ModelCalcMode == 2 || C.ModelCalcMode == 3;

    // The document form's rules for rows.
    v.GoodsEnabled = C.GoodsPanelEnabled;
    // This disables the whole input area, so no edit gets into the tab order, whatever its own
    // flag says.
    if (!C.SummaEditedByRow) v.InputEnabled = false;
    if (!C.KolEditedByRow) {
        v.KolEnabled = false;
        v.KolLargeEnabled = false;
        v.GoodsEnabled = false;
    }

    v.CenaFirst = S.CenaIsFirstInDocKart;
    // GoodsEnabled must be final here: a new row whose goods panel was just disabled starts after
    // it.
    v.Focus = C.NewRow && v.GoodsEnabled ? RowKartStartFocus::Goods : RowKartStartFocus::AfterGoods;
    if (C.ModelCalcMode == 3 && v.ModelCalcShown) v.Focus = RowKartStartFocus::ModelCalc;

    // A shipped row is only looked at.
    if (C.KolInvoiceOut > 0) {
        v.Warning = "По данной позиции прошла отгрузка (" + qx::db::formatNumber("0.###", C.KolInvoiceOut) + " " +
                    Trim(C.RowEd) + "). Любые изменения запрещены";
        // With input, OK and the calculation button off, Tab reaches only Cancel. The focus is set
        // again because the choice above may point at a control now out of use.
        v.InputEnabled = false;
        v.OkEnabled = false;
        v.ModelCalcShown = false;
        v.Focus = RowKartStartFocus::Cancel;
    }

    // What Tab reaches, in order.
    auto& t = v.TabOrder;
    if (v.GoodsEnabled && v.InputEnabled) t.push_back("pnlLabel");
    if (v.BatchShown && v.InputEnabled) t.push_back("pnlLabelByBatch");
    const auto kolRow = [&] {
        if (!v.InputEnabled) return;
        // The pack edit needs both flags, since KolLargeEnabled stays true by default even when no
        // packs are shown.
        const bool kol = v.KolEnabled, large = v.PacksShown && v.KolLargeEnabled;
        if (v.KolLargeFirst) {
            if (large) t.push_back("edtKolLarge");
            if (kol) t.push_back("edtKol");
        } else {
            if (kol) t.push_back("edtKol");
            if (large) t.push_back("edtKolLarge");
        }
    };
    const auto cenaRow = [&] {
        if (!v.InputEnabled || !v.Cena1Enabled) return;
        if (v.CenaShown) t.push_back("edtCena");
        if (v.CurrencyShown) t.push_back("edtCurrencyCena");
    };
    if (v.CenaFirst) {
        cenaRow();
        kolRow();
    } else {
        kolRow();
        cenaRow();
    }
    // The sums follow the right to edit the first price, as changing a sum is governed by the same
    // flag.
    if (v.InputEnabled && v.Cena1Enabled) {
        if (v.SumShown) t.push_back("edtSumma");
        if (v.CurrencyShown) t.push_back("edtCurrencySum");
    }
    if (v.InputEnabled && v.Cena_RShown && v.Cena2Enabled) {
        if (v.NacShown) t.push_back("edtNacenka");
        t.push_back("edtCena_all");
        if (v.SummaNacShown) t.push_back("edtSumma_nac");
        if (v.SummaAllShown) t.push_back("edtSumma_all");
    }
    if (v.InputEnabled && v.PrimShown) t.push_back("pnlPrim");
    if (v.ModelCalcShown && v.ModelCalcTabStop) t.push_back("btnModelCalc");
    if (v.OkEnabled) t.push_back("BtnOk1");
    // Cancel is added unconditionally, so the list is never empty.
    t.push_back("BtnCancel1");
    return v;
}
