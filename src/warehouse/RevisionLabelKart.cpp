/*
 * Builds and runs the card of one counted row: the goods item, its pieces, packs and netto amount,
 * price, storage place and, when switched on, weighing in a tare. Free functions hold the
 * arithmetic and the calculation lookup, while the form's step methods read the edits, call them
 * and write the results back. FormShow sets the card up and GoodsStep loads the item's factors,
 * then shows or hides the quantity fields. QuantityStep comes last, because it takes visibility as
 * the sign of which quantities count towards Total. The code here only reads the database, and an
 * accepted OK closes the card with mr::Ok.
 */
#include "warehouse/RevisionLabelKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

#include <cmath>

using namespace qx::ui;
namespace db = qx::db;

// Brings the three ways of counting to pieces: 5 pieces, 2 packs of 12 and 1.5 netto at 0.5 per
// piece give 5 + 24 + 3 = 32. A hidden field may still hold a number, so the two flags keep it out
// of the sum. The test on Netto also prevents a division by zero.
double RevisionCardTotal(double Pieces, double Packs, double LargeKoef, bool PacksShown, double NettoKol, double Netto,
                         bool NettoShown) {
    double total = Pieces;
    if (PacksShown) total += Packs * LargeKoef;
    if (NettoShown && Netto > 0) total += NettoKol / Netto;
    return total;
}

// Gives the quantity for a weighed item: 1.7 gross in a 0.5 tare at density 0.8 gives 1.2 / 0.8 =
// 1.5. Without a tare the gross weight is returned unchanged. A gross weight below the tare's
// gives a negative result.
double RevisionWeightPieces(double Gross, bool HasTare, double TareWeight, double Density, bool& Warn) {
    Warn = false;
    if (!HasTare) return Gross;
    // Density is rounded to five digits before the test, so 0.000004 counts as zero and never
    // becomes a divisor. In that case the net weight is returned undivided and Warn tells the
    // caller to report it.
    if (RoundToDigits(5, Density) > 0) return (Gross - TareWeight) / Density;
    Warn = true;
    return Gross - TareWeight;
}

// Takes the latest DateBegin not after Date, and the highest Id when several calculations begin at
// that moment. The aggregate yields null when nothing matches, which becomes 0. A failed read is
// logged and gives -1, so callers must test for above 0 and not for non-zero.
int RevisionCalculationId(TShop& Shop, int IdLabel, TDateTime Date) {
    try {
        const db::Value v = SelectOneValue(
            Shop.DatabaseName(),
            "select max(calc.Id) as Id from mf_Calculation calc where calc.IdLabel = :IdLabel and calc.DateBegin = "
            "(select max(mf.DateBegin) from mf_Calculation mf where mf.idlabel = calc.Idlabel and mf.DateBegin <= "
            ":DateDoc)",
            {{"IdLabel", db::Value(IdLabel)}, {"DateDoc", db::Value::date(Date, DatePart::DateTime)}});
        return v.isNull() ? 0 : int(v.asInt64());
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the calculation of a revision row's goods item: ") + e.what());
        return -1;
    }
}

TfrmRevisionLabelKart::TfrmRevisionLabelKart(Component* owner) : TFormKart(owner) {
    setCaption("Позиция ревизионной ведомости");
    setClientSize(560, 342);
    setHelpContext(*this, 306);
    // Both helper lambdas capture top by reference, so a control lands on the row that top marks
    // at the time of the call. Moving a "top +=" line shifts everything created after it.
    int top = 10;
    auto label = [&](const char* name, const char* caption, int left) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(left, top + 4, 150, 16);
        return l;
    };
    auto number = [&](const char* name, const char* hint, int left, int decimals) {
        auto* e = add<TEditNumber>(name);
        e->setBounds(left, top, 100, 24);
        e->setHint(hint);
        e->SetDecimalCount(decimals);
        e->SetLetMinus(true);
        // Leaving any field made by this helper recalculates the total and the sum, so changing
        // the price refreshes the sum as well.
        e->OnExit = [this](Component*) { QuantityStep(); };
        return e;
    };
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setBounds(8, top, 540, pnlLabel->height());
    pnlLabel->setHint("Номенклатурный справочник  F2 - вызов справочника");
    pnlLabel->SetupForLabel();
    pnlLabel->OnExit = [this](Component*) { GoodsStep(); };
    // RecipeStep hangs on the user's choice of a code, not on leaving the panel, so merely tabbing
    // through does not reset a tick the user changed by hand.
    pnlLabel->AfterUserSetCode = [this](Component*) { RecipeStep(); };
    top += pnlLabel->height() + 8;
    label("lblKol", "Количество", 8);
    edtKol = number("edtKol", "Количество штук", 160, 3);
    lblEd = add<Label>("lblEd");
    lblEd->setBounds(265, top + 4, 60, 16);
    edtKolLarge = number("edtKolLarge", "Количество пачек", 330, 3);
    lblEdLarge = add<Label>("lblEdLarge");
    lblEdLarge->setBounds(435, top + 4, 50, 16);
    lblLargeKoef = add<Label>("lblLargeKoef");
    lblLargeKoef->setBounds(490, top + 4, 60, 16);
    top += 30;
    label("lblKolNetto", "Нетто", 8);
    edtKolNetto = number("edtKolNetto", "Количество в единицах измерения <Нетто>", 160, 3);
    top += 30;
    label("lblCena", "Цена", 8);
    edtCena = number("edtCena", "Цена на момент ревизии", 160, 2);
    label("lblSumma", "Сумма", 270);
    edtSumma = number("edtSumma", "Сумма", 330, 2);
    // The sum is output only: QuantityStep overwrites it from price and total.
    edtSumma->setEnabled(false);
    top += 30;
    label("lblPlace", "Места хранения", 8);
    edtPartSection = number("edtPartSection", "Места хранения: Отсек", 160, 0);
    edtStellage = number("edtStellage", "Места хранения: Стеллаж", 265, 0);
    edtCell = number("edtCell", "Места хранения: Ячейка", 370, 0);
    for (TEditNumber* e : {edtPartSection, edtStellage, edtCell}) e->setWidth(95);
    top += 30;
    chbCalc = add<CheckBox>("chbCalc");
    chbCalc->setCaption("Разложить на ингредиенты по калькуляции, действующей на дату ревизии");
    chbCalc->setHint("Разбор по калькуляции работает только в полной ревизии");
    chbCalc->setBounds(8, top, 540, 20);
    top += 20;
    // Why the box cannot be ticked, when it cannot.
    lblCalcMessage = add<Label>("lblCalcMessage");
    lblCalcMessage->setCaption("");
    lblCalcMessage->setBounds(26, top, 300, 16);
    top += 18;
    chbDoTares = add<CheckBox>("chbDoTares");
    chbDoTares->setCaption("Рассчитать объем по весу ");
    chbDoTares->setBounds(8, top, 200, 20);
    chbDoTares->OnClick = [this](Component*) { TareStep(); };
    cbTare = add<ComboBox>("cbTare");
    cbTare->setStyle(ComboBox::Style::DropDownList);
    cbTare->setHint("Вид  тары");
    cbTare->setBounds(210, top, 180, 24);
    cbTare->OnExit = [this](Component*) { WeightStep(); };
    top += 28;
    lblWeight = add<Label>("lblWeight");
    lblWeight->setCaption("Вес брутто");
    lblWeight->setBounds(210, top + 4, 80, 16);
    edtWeight = add<TEditNumber>("edtWeight");
    edtWeight->setHint("Вес брутто (с тарой) в кг.");
    edtWeight->SetDecimalCount(4);
    edtWeight->setBounds(295, top, 100, 24);
    edtWeight->OnExit = [this](Component*) { WeightStep(); };
    lblWeightEd = add<Label>("lblWeightEd");
    lblWeightEd->setCaption("кг.");
    lblWeightEd->setBounds(400, top + 4, 40, 16);
    top += 30;
    lblTotal = add<Label>("lblTotal");
    lblTotal->setBounds(8, top, 300, 16);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(360, 302, 90, 26);
    // With no modal result of its own the button does not close the card. The handler sets mr::Ok
    // only after BtnOkClick accepts the input, so a refused card stays open.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOkClick()) setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(460, 302, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

int TfrmRevisionLabelKart::IdLabel() const { return pnlLabel->IdValue(); }

// TareIds runs parallel to the items of cbTare, so both must be filled together and in the same
// order. No selection (index -1) or an index beyond the list gives 0, meaning no tare.
int TfrmRevisionLabelKart::IdTare() const {
    const int i = cbTare->itemIndex();
    return i >= 0 && i < int(TareIds.size()) ? TareIds[size_t(i)] : 0;
}

// An id that is not in TareIds leaves index at -1, which clears the selection.
void TfrmRevisionLabelKart::SetIdTare(int Id) {
    int index = -1;
    for (size_t i = 0; i < TareIds.size(); ++i)
        if (TareIds[i] == Id) index = int(i);
    cbTare->setItemIndex(index);
}

void TfrmRevisionLabelKart::FormShow() {
    for (Control* c : std::initializer_list<Control*>{edtPartSection, edtStellage, edtCell}) c->setVisible(ByCell);
    findControl("lblPlace")->setVisible(ByCell);
    chbCalc->setVisible(RecipePanel);
    chbCalc->setEnabled(RecipeEnabled);
    lblCalcMessage->setVisible(RecipePanel);
    lblCalcMessage->setCaption(RecipePanel && !RecipeEnabled ? "Не работает в выборочной ревизии" : "");
    chbDoTares->setVisible(TarePanel);
    // Replaces the two decimals set in the constructor; QuantityStep rounds the sum to the same
    // MoneyDecimals.
    edtCena->SetDecimalCount(MoneyDecimals);
    edtSumma->SetDecimalCount(MoneyDecimals);
    edtCena->setEnabled(!DontModifyCena);
    // The pick list shows each item's price and its stock in the section.
    pnlLabel->ShowCena = !PriceField.empty() && IdShop > 0;
    pnlLabel->CenaField = PriceField;
    pnlLabel->CenaIdShop = IdShop;
    pnlLabel->ShowKoltek = IdSection > 0;
    pnlLabel->KoltekIdSection = IdSection;
    if (TarePanel && Shop) {
        // The id is kept rather than the index, since the reloaded list may put the same tare
        // elsewhere. It must be read before TareIds is cleared, because IdTare looks it up there.
        const int keep = IdTare();
        TareIds.clear();
        std::vector<std::string> names;
        for (const auto& r : SelectRows(Shop->DatabaseName(), "SELECT Id, Name FROM REVISION_TARES ORDER BY Name").Rows) {
            TareIds.push_back(int(r[0].asInt64()));
            names.push_back(Trim(r[1].asString()));
        }
        cbTare->setItems(names);
        SetIdTare(keep);
    }
    // Runs before GoodsStep, which picks the field to focus by whether edtKol is enabled.
    TareStep();
    Total = 0;
    // A new row without goods starts at the code edit and skips GoodsStep, which then runs when
    // the goods panel is left. If the panel is disabled the card goes on to GoodsStep even without
    // an item.
    if (pnlLabel->enabled() && IdLabel() <= 0) {
        if (pnlLabel->CodeEdit()->canFocus()) setActiveControl(pnlLabel->CodeEdit());
        return;
    }
    GoodsStep();
}

void TfrmRevisionLabelKart::GoodsStep() {
    // Cleared first so that no item, or one without these values, does not inherit the factors of
    // the item chosen before.
    LargeKoef = 0;
    Netto = 0;
    std::string ed, edLarge, edNetto;
    if (Shop && IdLabel() > 0) {
        const TSelectedRows r = SelectRows(Shop->DatabaseName(), "SELECT * FROM Label WHERE Id = :Id",
                                           {{"Id", db::Value(IdLabel())}});
        if (!r.Empty()) {
            ed = Trim(r.Field(0, "ED").asString());
            // The query selects every column, and IndexOf checks that the optional ones exist. A
            // missing column or a null value gives 0, which hides the packs and keeps them out of
            // the total.
            LargeKoef = r.IndexOf("LARGEKOEF") >= 0 && !r.Field(0, "LARGEKOEF").isNull() ? r.Field(0, "LARGEKOEF").asNumber() : 0;
            edLarge = r.IndexOf("EDLARGE") >= 0 ? Trim(r.Field(0, "EDLARGE").asString()) : "";
            Netto = r.IndexOf("NETTO") >= 0 && !r.Field(0, "NETTO").isNull() ? r.Field(0, "NETTO").asNumber() : 0;
            edNetto = r.IndexOf("EDNETTO") >= 0 ? Trim(r.Field(0, "EDNETTO").asString()) : "";
        }
        // An empty price takes the item's price in the sheet's field.
        if (edtCena->GetValue() == 0 && !PriceField.empty() && IdShop > 0) {
            const TSelectedRows c = SelectRows(Shop->DatabaseName(),
                                               "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                               {{"IdLabel", db::Value(IdLabel())}, {"IdShop", db::Value(IdShop)}});
            if (!c.Empty() && c.IndexOf(PriceField) >= 0 && c.Field(0, PriceField).asNumber() > 0)
                edtCena->SetValue(c.Field(0, PriceField).asNumber());
        }
    }
    lblEd->setCaption(ed);
    // Visibility has to be settled before the QuantityStep call below, which reads it to decide
    // what to add up.
    edtKolNetto->setVisible(NettoUnits && Netto > 0);
    findControl("lblKolNetto")->setVisible(NettoUnits && Netto > 0);
    if (NettoUnits && Netto > 0) findControl("lblKolNetto")->setCaption(edNetto);
    const bool packs = LargeUnits && LargeKoef > 0;
    edtKolLarge->setVisible(packs);
    lblEdLarge->setVisible(packs);
    lblLargeKoef->setVisible(packs);
    if (packs) {
        lblEdLarge->setCaption(edLarge);
        lblLargeKoef->setCaption("(" + db::formatNumber("0.###", LargeKoef) + ")");
    }
    QuantityStep();
    // Focus goes to packs when shown, otherwise to pieces, otherwise to the price. While weighing
    // is on, edtKol is disabled and cannot take it.
    if (edtKolLarge->visible() && edtKolLarge->canFocus()) setActiveControl(edtKolLarge);
    else if (edtKol->enabled() && edtKol->canFocus()) setActiveControl(edtKol);
    else if (edtCena->canFocus()) setActiveControl(edtCena);
}

// Recomputes from the edits each time and keeps no running state, so it can be called repeatedly.
// With two money decimals, a price of 10.99 and a total of 0.333 give 3.65967, shown as 3.66.
// Total itself is not rounded, and its label appears only when packs or netto are in use.
void TfrmRevisionLabelKart::QuantityStep() {
    Total = RevisionCardTotal(edtKol->GetValue(), edtKolLarge->GetValue(), LargeKoef, edtKolLarge->visible(),
                              edtKolNetto->GetValue(), Netto, edtKolNetto->visible());
    edtSumma->SetValue(RoundToDigits(MoneyDecimals, edtCena->GetValue() * Total));
    lblTotal->setVisible(edtKolLarge->visible() || edtKolNetto->visible());
    lblTotal->setCaption("Итого : " + db::formatNumber("0.###", Total) + " " + lblEd->caption());
}

// While weighing is on, the quantities are locked, because WeightStep overwrites edtKol. Switching
// it off unlocks them and leaves the calculated number in place.
void TfrmRevisionLabelKart::TareStep() {
    const bool tare = TarePanel && chbDoTares->checked();
    for (TEditNumber* e : {edtKol, edtKolNetto, edtKolLarge}) e->setEnabled(!tare);
    cbTare->setVisible(tare);
    edtWeight->setVisible(tare);
    lblWeight->setVisible(tare);
    lblWeightEd->setVisible(tare);
}

void TfrmRevisionLabelKart::RecipeStep() {
    if (!RecipePanel || Mode != 1 || !Shop) return;
    // A partial revision breaks nothing into products: the box stays off there.
    const bool recipe = RecipeEnabled && IdLabel() > 0 && RevisionCalculationId(*Shop, IdLabel(), DateDoc) > 0;
    chbCalc->setEnabled(recipe);
    chbCalc->setChecked(recipe);
}

// Reads the tare anew on each call and puts the result into edtKol alone. No tare chosen, or one
// no longer in the table, makes the gross weight the quantity. A null density is read as 0 and
// leads to the warning.
void TfrmRevisionLabelKart::WeightStep() {
    double tareWeight = 0, density = 0;
    bool hasTare = false;
    if (Shop && IdTare() > 0) {
        const TSelectedRows r = SelectRows(Shop->DatabaseName(), "SELECT WEIGHT, DENSITY FROM REVISION_TARES WHERE Id = :Id",
                                           {{"Id", db::Value(IdTare())}});
        if (!r.Empty()) {
            hasTare = true;
            tareWeight = r.Rows[0][0].isNull() ? 0 : r.Rows[0][0].asNumber();
            density = r.Rows[0][1].isNull() ? 0 : r.Rows[0][1].asNumber();
        }
    }
    bool warn = false;
    edtKol->SetValue(RevisionWeightPieces(edtWeight->GetValue(), hasTare, tareWeight, density, warn));
    if (warn) ShowWarning("В справочнике тары укажите плотность для расчета объема");
    // The total follows the weight at once, not only when another field is left.
    QuantityStep();
}

// Only a missing goods item is refused; a zero or negative quantity passes.
bool TfrmRevisionLabelKart::BtnOkClick() {
    if (IdLabel() <= 0) {
        ShowWarning("Товар необходимо выбрать из справочника");
        if (pnlLabel->CodeEdit()->canFocus()) setActiveControl(pnlLabel->CodeEdit());
        return false;
    }
    // Recalculates once more so that Total and the sum match the edits even if the last field's
    // OnExit has not run. WeightStep ends in QuantityStep itself, so one branch is enough.
    if (TarePanel && chbDoTares->checked()) WeightStep();
    else QuantityStep();
    return true;
}
