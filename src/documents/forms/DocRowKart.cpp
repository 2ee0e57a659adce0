/*
 * Shows the modal card in which one document row is entered, filling its edits from the row that
 * the caller has put into edit or insert state. The constructor builds the controls and wires
 * their events; Open attaches the rows, and showing the card runs FormShow. FormShow works out the
 * View, applies it, loads the values and lays out the controls, in that order, because values need
 * the decimals and the layout needs the final captions and visibility. Leaving a number edit calls
 * RefreshForm with a mark of which edit it was. One card is reused for many rows, so the opening
 * and closing steps must clear what the previous row left behind.
 */
#include "documents/forms/DocRowKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WindowHelpers.h"
#include "costing/ModelCalc.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "platform/value/Keys.h"

#include <algorithm>
#include <functional>

#include <utility>

using namespace qx::ui;

namespace {

// The kind of the standard remarks of document rows.
constexpr int kRowRemarks = 12;

// A missing field and a null both read as 0, so callers can use columns that some tables lack, but
// cannot tell an absent value from a real 0.
double rowNumber(const qx::db::DataSet& Row, const char* Name) {
    const qx::db::Field* f = Row.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

std::string rowText(const qx::db::DataSet& Row, const char* Name) {
    const qx::db::Field* f = Row.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

bool rowKartEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

} // namespace

TfrmDocRowKart::TfrmDocRowKart(Component* owner) : TFormKart(owner) {
    setName("frmDocRowKart");
    setCaption("Ввод строки документа");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    // The form must see the keys before the focused control does, both for the Return check in
    // FormKeyDown and for the "*" that weighs.
    setKeyPreview(true);
    setClientSize(666, 390);

    Panel4 = add<Panel>("Panel4");
    Panel4->setAlign(Align::Top);
    Panel4->setBounds(0, 0, 666, 40);
    Panel4->setCaption("");
    Label4 = Panel4->add<Label>("Label4");
    Label4->setCaption("Товар");
    Label4->setBounds(8, 10, 80, 21);
    pnlLabel = Panel4->add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setHint("   F2 - вызов справочника");
    pnlLabel->setBounds(100, 8, 550, 23);
    pnlLabel->SetupForLabel();
    // Tab goes from the code on to the quantity (F2 opens the list).
    pnlLabel->ListButton()->setTabStop(false);
    // The focus enters and leaves the panel's code edit.
    NotifyEvent codeEnter = pnlLabel->CodeEdit()->OnEnter, codeExit = pnlLabel->CodeEdit()->OnExit;
    // Assigning OnEnter replaces the panel's own handler, so that one is saved above and called
    // first; without it the panel would lose its reaction to the focus. The exit handler below is
    // chained in the same way.
    pnlLabel->CodeEdit()->OnEnter = [this, codeEnter](Component* s) {
        if (codeEnter) codeEnter(s);
        pnlLabelEnter();
    };
    pnlLabel->CodeEdit()->OnExit = [this, codeExit](Component* s) {
        if (codeExit) codeExit(s);
        pnlLabelExit();
    };
    // A choice made by the user in the panel takes the same path as a typed code that is left, so
    // both fill the card alike.
    pnlLabel->AfterUserSetCode = [this](Component*) { pnlLabelExit(); };
    // The focus does not pass through edtKol here, so its OnExit does not run and the
    // recalculation has to be started by hand.
    pnlLabel->OnGetWeightBarcode = [this](Component*) {
        edtKol->SetValue(pnlLabel->BarcodeWeight);
        RefreshForm(RowKartSender::Kol);
    };
    // The batch card, 5 pixels below the goods (shown with batch accounting
    // for the kinds that keep batches).
    pnlLabelByBatch = Panel4->add<TShopLabelByBatchPanelCode>("pnlLabelByBatch");
    pnlLabelByBatch->setBounds(100, 36, 550, 23);
    pnlLabelByBatch->setVisible(false);

    Panel3 = add<Panel>("Panel3");
    Panel3->setAlign(Align::Bottom);
    Panel3->setBounds(0, 350, 666, 40);
    Panel3->setCaption("");
    btnModelCalc = Panel3->add<Button>("btnModelCalc");
    btnModelCalc->setCaption("&Калькуляция параметров");
    btnModelCalc->setBounds(8, 8, 170, 25);
    btnModelCalc->OnClick = [this](Component*) { btnModelCalcClick(); };
    btnCustomCalc = Panel3->add<Button>("btnCustomCalc");
    btnCustomCalc->setCaption("Расчет стоимости");
    btnCustomCalc->setBounds(185, 8, 140, 25);
    btnCustomCalc->OnClick = [this](Component*) { btnCustomCalcClick(); };
    btnCustomCalc->setVisible(false);
    BtnOk1 = Panel3->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(470, 8, 85, 25);
    // Only the checks of BtnOk1Click close the card with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnOk1->OnEnter = [this](Component*) { BtnOk1Enter(); };
    BtnCancel1 = Panel3->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(565, 8, 85, 25);
    // Cancel closes the card by its modal result alone, with no handler and no checks.
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;

    Panel2 = add<Panel>("Panel2");
    Panel2->setAlign(Align::Client);
    Panel2->setCaption("");
    // Tab goes from the goods to the input area, then to the buttons.
    Panel2->setTabOrder(1);

    lblKartTemp = Panel2->add<Label>("lblKartTemp");
    lblKartTemp->setBounds(3, 4, 650, 21);
    lblKartTemp->setCaption("");
    lblKartTemp->setAlignment(Alignment::Center);
    lblKartTemp->setWordWrap(true);
    pnlKolFree = Panel2->add<Label>("pnlKolFree");
    pnlKolFree->setBounds(3, 26, 650, 21);
    pnlKolFree->setCaption("");
    pnlKolFree->setVisible(false);

    // The row panels get no bounds here, and the bounds of captions and edits below are only
    // starting values; ReSizeByFont places them for the actual font.
    auto panel = [this](const char* name) {
        auto* p = Panel2->add<Panel>(name);
        p->setCaption("");
        p->setBevelOuter(Bevel::None);
        return p;
    };
    auto caption = [](Panel* p, const char* name, const char* text) {
        auto* l = p->add<Label>(name);
        l->setCaption(text);
        l->setBounds(5, 8, 90, 21);
        return l;
    };
    // The minus flag is set for the tax edits, the markup, the second price and the markup sum;
    // the quantities, the first price and the other sums take no negative number. Two decimals are
    // a starting value that applyView changes for most of the edits.
    auto numberEdit = [](Panel* p, const char* name, bool minus) {
        auto* e = p->add<TEditNumber>(name);
        e->setBounds(160, 6, 110, 23);
        e->SetLetMinus(minus);
        e->SetDecimalCount(2);
        return e;
    };

    pnlKol = panel("pnlKol");
    lblInputKol = caption(pnlKol, "lblInputKol", "Количество");
    edtKolLarge = numberEdit(pnlKol, "edtKolLarge", false);
    lblEdLarge = caption(pnlKol, "lblEdLarge", "");
    edtKol = numberEdit(pnlKol, "edtKol", false);
    lblEd = caption(pnlKol, "lblEd", "");
    lblKol = caption(pnlKol, "lblKol", "");

    pnlCena = panel("pnlCena");
    lblCena1 = caption(pnlCena, "lblCena1", "Цена");
    edtCena = numberEdit(pnlCena, "edtCena", false);
    pnlCurrencyCena = panel("pnlCurrencyCena");
    lblCurrencyCena = caption(pnlCurrencyCena, "lblCurrencyCena", "Цена в валюте");
    edtCurrencyCena = numberEdit(pnlCurrencyCena, "edtCurrencyCena", false);
    pnlSum = panel("pnlSum");
    lblSum = caption(pnlSum, "lblSum", "Сумма");
    edtSumma = numberEdit(pnlSum, "edtSumma", false);
    pnlCurrencySum = panel("pnlCurrencySum");
    lblCurrencySum = caption(pnlCurrencySum, "lblCurrencySum", "Сумма по курсу");
    edtCurrencySum = numberEdit(pnlCurrencySum, "edtCurrencySum", false);

    // The sales tax is shown, never typed.
    pnlNP = panel("pnlNP");
    pnlNP->setEnabled(false);
    caption(pnlNP, "lblNP", "Налог с продаж");
    edtNP = numberEdit(pnlNP, "edtNP", true);
    caption(pnlNP, "lblNPPercent", "%");
    caption(pnlNP, "lblSummaNP", "сумма");
    edtSummaNP = numberEdit(pnlNP, "edtSummaNP", true);
    caption(pnlNP, "lblSummaWithNP", "c налогом с продаж");
    edtSummaWithNP = numberEdit(pnlNP, "edtSummaWithNP", true);

    pnlCena_R = panel("pnlCena_R");
    Label7 = caption(pnlCena_R, "Label7", "% наценки");
    edtNacenka = numberEdit(pnlCena_R, "edtNacenka", true);
    lblCena2 = caption(pnlCena_R, "lblCena2", "Цена реализации");
    edtCena_all = numberEdit(pnlCena_R, "edtCena_all", true);
    Label8 = caption(pnlCena_R, "Label8", "Сумма наценки");
    edtSumma_nac = numberEdit(pnlCena_R, "edtSumma_nac", true);
    Label10 = caption(pnlCena_R, "Label10", "Сумма всего");
    edtSumma_all = numberEdit(pnlCena_R, "edtSumma_all", false);

    // Every number edit recalculates the others when it is left.
    const std::pair<TEditNumber*, RowKartSender> senders[] = {
        {edtKol, RowKartSender::Kol},          {edtKolLarge, RowKartSender::KolLarge},
        {edtCena, RowKartSender::Cena},        {edtCurrencyCena, RowKartSender::CurrencyCena},
        {edtSumma, RowKartSender::Summa},      {edtCurrencySum, RowKartSender::CurrencySum},
        {edtNP, RowKartSender::NP},            {edtNacenka, RowKartSender::Nacenka},
        {edtCena_all, RowKartSender::CenaAll}, {edtSummaNP, RowKartSender::Form},
        {edtSummaWithNP, RowKartSender::Form}, {edtSumma_nac, RowKartSender::Form},
        {edtSumma_all, RowKartSender::Form}};
    // The sender is copied into each handler, because the table it comes from ends with the
    // constructor. The tax sums, the markup sum and the total pass Form, the same mark FormShow
    // uses for a card without a row.
    for (const auto& [edit, sender] : senders) edit->OnExit = [this, sender](Component*) { RefreshForm(sender); };
    // A quantity edit that gets the focus selects its text.
    for (TEditNumber* e : {edtKol, edtKolLarge}) e->OnEnter = [e](Component*) { e->selectAll(); };

    pnlInputPrim = panel("pnlInputPrim");
    Label12 = caption(pnlInputPrim, "Label12", "Примечание");
    pnlPrim = pnlInputPrim->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->setHint("   F2 - вызов справочника");
    pnlPrim->setBounds(160, 6, 450, 23);
    // Any text may be typed; a standard remark is a choice, not a must.
    pnlPrim->isSimpleCode = true;
    pnlPrim->CountSymbolInSearch = 8;
    pnlPrim->SetTypePrim(kRowRemarks);

    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
    // A category priced by its own script is priced as soon as the card is
    // up.
    OnActivate = [this](Component*) {
        // Activation can come again when the card gets the focus back from another window. The
        // flag is set before the call, so that a window opened by the calculation does not start
        // it a second time; FormShow clears it for the next row.
        if (IsShown && !customCalcRun_ && UsesCustomCalc()) {
            customCalcRun_ = true;
            btnCustomCalcClick();
        }
    };
    // "*" weighs: the workstation's scale adds its weight to the quantity.
    // The character goes on to the focused control all the same.
    OnKeyPress = [this](Component*, char32_t& Ch) {
        if (Ch == U'*') AddScaleWeight();
    };
    // Gives the card a first layout before any View exists; FormShow repeats it with the view's
    // font size.
    ReSizeByFont(8);
}

void TfrmDocRowKart::AddScaleWeight() {
    // The equipment and its scale may both be absent; a plain local TcsScale then gives the
    // weight, so the code below has one path.
    TcsScale* scale = ProgramEquipment ? ProgramEquipment->Scale : nullptr;
    TcsScale none;
    const double weight = scale ? scale->GetWeight() : none.GetWeight();
    // The weight is added, not set, so several weighings build up one quantity: 1.5 in the edit
    // and 0.2504 on the scale give 1.75.
    edtKol->SetValue(edtKol->GetValue() + RoundToDigits(3, weight));
}

// Lets callers name the control they would like without first checking that it exists and can take
// the focus.
void TfrmDocRowKart::focusIfCan(Control* C) {
    if (C && C->canFocus()) C->setFocus();
}

// The rows belong to the caller of Open, so the card only lets go of them.
TfrmDocRowKart::~TfrmDocRowKart() { datLocalDoc.setDataSet(nullptr); }

TRowKartViewSettings TfrmDocRowKart::viewSettings() const {
    TRowKartViewSettings s;
    s.Move = DocMove;
    // Without a shop the document settings keep the defaults of TRowKartViewSettings.
    if (MainShop) {
        s.UseDocRowPrim = DocumentSettingsOf(*MainShop).UseDocRowPrim;
        s.KolLargeIsFirstInDocKart = DocumentSettingsOf(*MainShop).KolLargeIsFirstInDocKart;
        s.CenaIsFirstInDocKart = DocumentSettingsOf(*MainShop).CenaIsFirstInDocKart;
        s.BatchAccounting = MainShop->ShopKartByBatch != nullptr;
    }
    s.FormFontSize = ProgramEquipment && ProgramEquipment->UseSmallMonitor ? 14 : 0;
    s.ScreenWidth = app().screen().width;
    s.PixelsPerInch = app().screen().pixelsPerInch;
    return s;
}

// Gathers what RowKartView needs to know about the opening, the row and the goods item. With
// IdLabel 0 the goods part is skipped, and only the fallback for the decimals still applies.
TRowKartViewContext TfrmDocRowKart::viewContext(int IdLabel) const {
    TRowKartViewContext c;
    c.ShowSumma = ShowSumma;
    c.IsNP = IsNP;
    c.FromLargeKart = FromLargeKart;
    c.CursDoc = CursDoc;
    c.CurrencyCode = CurrencyCode;
    c.CurrencyExactSum = CurrencyExactSum;
    // The mode counts only when a calculation is attached; a mode without one is passed as 0.
    c.ModelCalcMode = ModelCalc ? ModelCalcMode : 0;
    c.GoodsPanelEnabled = GoodsPanelEnabled;
    c.KolEditedByRow = KolEditedByRow;
    c.SummaEditedByRow = SummaEditedByRow;
    if (const qx::db::DataSet* row = datLocalDoc.dataSet(); row && row->active()) {
        c.NewRow = row->state() == qx::db::DataSetState::Insert;
        c.KolInvoiceOut = rowNumber(*row, "KolInvoiceOut");
        c.RowEd = rowText(*row, "Ed");
    }
    c.IdLabel = IdLabel;
    if (IdLabel > 0) {
        // goods() cannot be called on a const object, hence the cast in this const method.
        TShopLabel& g = const_cast<TfrmDocRowKart*>(this)->goods();
        qx::db::DataSet& l = g.GetLabel(IdLabel);
        if (!l.isEmpty()) {
            c.IdCategory = static_cast<int>(rowNumber(l, "IdCategory"));
            c.LargeKoef = rowNumber(l, "LargeKoef");
            c.Ed = rowText(l, "Ed");
            c.EdLarge = rowText(l, "EdLarge");
        }
        // The category id comes from the item read just above, so the item has to be read first;
        // an item without a category leaves the category options at their defaults.
        if (c.IdCategory > 0) {
            qx::db::DataSet& cat = g.GetCategory(c.IdCategory);
            if (!cat.isEmpty()) {
                c.UseEdLarge = static_cast<int>(rowNumber(cat, "UseEdLarge")) == 1;
                c.KolRound = static_cast<int>(rowNumber(cat, "KolRound"));
                // A field the category table may lack.
                c.OnlyLargeInDoc = static_cast<int>(rowNumber(cat, "IsOnlyLargeInDoc")) == 1;
            }
        }
        // This is worked out before the fallback below, so only a rounding set by the category
        // leads to the piece-unit test, never the opener's KolDecimals.
        c.PieceUnit = c.KolRound > 0 && g.IsPieceUnit(c.Ed);
    }
    // A category without its own rounding keeps the opener's decimals.
    if (c.KolRound <= 0) c.KolRound = KolDecimals;
    return c;
}

namespace {

// The face and size of one control, bold as asked.
void rowKartFont(Control& c, const TRowKartView& v, bool bold) {
    // The control's own font is taken as the base, so attributes not named here, such as its
    // colour, are kept.
    Font f = c.font();
    f.name = v.FontName;
    f.size = v.FontSize;
    f.bold = bold;
    c.setFont(f);
}

} // namespace

// Carries the View over to the controls and decides nothing itself; the View must be assigned
// before the call. The fonts come first and the visibility later, and the places are left to
// ReSizeByFont, which reads both.
void TfrmDocRowKart::applyView() {
    const TRowKartView& v = View;
    // Fonts: every label, edit and button takes the view's size.
    Font formFont = font();
    formFont.name = v.FontName;
    formFont.size = v.FontSize;
    formFont.bold = false;
    setFont(formFont);
    std::vector<Control*> all;
    // The walk goes down through every level and collects a flat list. It is a std::function
    // because a plain lambda cannot call itself by name.
    const std::function<void(Control&)> walk = [&](Control& parent) {
        for (Control* c : parent.children()) {
            all.push_back(c);
            walk(*c);
        }
    };
    walk(*this);
    for (Control* c : all) {
        // A panel keeps its font, but the controls inside it are in the list in their own right.
        if (dynamic_cast<Panel*>(c)) continue;
        if (auto* e = dynamic_cast<TEditNumber*>(c)) {
            Font f = e->font();
            f.name = v.FontName;
            f.size = v.FontSize;
            f.bold = v.EditsBold;
            e->SetFont(f);
        } else if (dynamic_cast<Label*>(c)) {
            rowKartFont(*c, v, v.LabelsBold);
        } else {
            rowKartFont(*c, v, dynamic_cast<Button*>(c) ? false : v.EditsBold);
        }
    }
    // The loop above gave these two labels the common font, so their special fonts must be set
    // after it. With a view size of 8 the stock line gets 10.
    Font freeFont = pnlKolFree->font();
    freeFont.name = v.KolFreeFontName;
    freeFont.size = v.KolFreeFontSize;
    freeFont.bold = true;
    pnlKolFree->setFont(freeFont);
    Font stockFont = lblKartTemp->font();
    stockFont.size = v.FontSize + 2;
    stockFont.bold = true;
    lblKartTemp->setFont(stockFont);

    pnlInputPrim->setVisible(v.PrimShown);
    pnlCena_R->setVisible(v.Cena_RShown);
    // An empty caption in the view means that the label keeps the text it has.
    if (!v.CenaCaption.empty()) lblCena1->setCaption(v.CenaCaption);
    if (!v.Cena2Caption.empty()) lblCena2->setCaption(v.Cena2Caption);
    Label7->setCaption(v.NacCaption);
    Label8->setCaption(v.SummaNacCaption);
    Label10->setCaption(v.SummaAllCaption);
    lblSum->setCaption(v.SumCaption);
    Label7->setVisible(v.NacShown);
    edtNacenka->setVisible(v.NacShown);
    Label8->setVisible(v.SummaNacShown);
    edtSumma_nac->setVisible(v.SummaNacShown);
    Label10->setVisible(v.SummaAllShown);
    edtSumma_all->setVisible(v.SummaAllShown);
    for (TEditNumber* c : {edtCena, edtSumma, edtCurrencyCena, edtCurrencySum})
        c->setEnabled(v.Cena1Enabled);
    for (TEditNumber* c : {edtCena_all, edtNacenka, edtSumma_all, edtSumma_nac})
        c->setEnabled(v.Cena2Enabled);
    pnlNP->setVisible(v.NPShown);
    pnlCena->setVisible(v.CenaShown);
    pnlCurrencyCena->setVisible(v.CurrencyShown);
    pnlCurrencySum->setVisible(v.CurrencyShown);
    if (v.CurrencyShown) {
        lblCurrencyCena->setCaption(v.CurrencyCenaCaption);
        lblCurrencySum->setCaption(v.CurrencySumCaption);
        for (TEditNumber* e : {edtCurrencyCena, edtCurrencySum}) {
            // The number is read before the decimals change and written back afterwards, so that
            // the edit shows it with the new count.
            const double x = e->GetValue();
            e->SetDecimalCount(v.CurrencyDecimals);
            e->SetValue(x);
        }
    }
    const auto numbers = [](TEditNumber* e, int decimals, int length) {
        const double x = e->GetValue();
        e->SetDecimalCount(decimals);
        e->SetMaxLength(length);
        e->SetValue(x);
    };
    numbers(edtCena, v.CenaDecimals, v.CenaLength);
    numbers(edtCena_all, v.Cena2Decimals, v.Cena2Length);
    numbers(edtSumma, v.SumDecimals, v.SumLength);
    // The sum's own panel stays for the currency sum beside it.
    pnlSum->setVisible(v.SumShown || v.CurrencyShown);
    lblSum->setVisible(v.SumShown);
    edtSumma->setVisible(v.SumShown);
    lblKartTemp->setVisible(v.KartTempShown);
    pnlLabelByBatch->setVisible(v.BatchShown);
    btnModelCalc->setVisible(v.ModelCalcShown);
    btnModelCalc->setTabStop(v.ModelCalcTabStop);
    pnlLabel->SetEnabled(v.GoodsEnabled);
    Panel2->setEnabled(v.InputEnabled);
    BtnOk1->setEnabled(v.OkEnabled);
    applyUnitsView();
}

// Applies the part of the View that concerns quantities and packs, and the tab order that depends
// on it.
void TfrmDocRowKart::applyUnitsView() {
    const TRowKartView& v = View;
    const auto numbers = [](TEditNumber* e, int decimals, int length) {
        const double x = e->GetValue();
        e->SetDecimalCount(decimals);
        e->SetMaxLength(length);
        e->SetValue(x);
    };
    numbers(edtKol, v.KolDecimals, v.KolLength);
    numbers(edtKolLarge, v.KolLargeDecimals, v.KolLargeLength);
    edtKolLarge->setVisible(v.PacksShown);
    lblEdLarge->setVisible(v.PacksShown);
    lblKol->setVisible(v.PacksShown);
    // When packs are not shown the hidden edit is set to 0, so a pack count from an earlier item
    // cannot stay behind unseen.
    if (v.PacksShown) lblEdLarge->setCaption(v.EdLargeCaption);
    else if (edtKolLarge->GetValue() != 0) edtKolLarge->SetValue(0);
    edtKol->setEnabled(v.KolEnabled);
    edtKolLarge->setEnabled(v.KolLargeEnabled);
    // Tab reaches the controls in the view's order: the rows of the input
    // area, then the edits inside each row.
    const auto position = [&v](const char* name) {
        // A name missing from the list gets the position after the last one, so listed controls
        // always come before unlisted ones.
        for (size_t i = 0; i < v.TabOrder.size(); ++i)
            if (v.TabOrder[i] == name) return static_cast<int>(i);
        return static_cast<int>(v.TabOrder.size());
    };
    // The tab order of the rows follows the same flag as their places in ReSizeByFont; the two
    // must change together, or Tab would jump up and down the card.
    if (v.CenaFirst) {
        pnlCena->setTabOrder(0);
        pnlCurrencyCena->setTabOrder(1);
        pnlKol->setTabOrder(2);
    } else {
        pnlKol->setTabOrder(0);
        pnlCena->setTabOrder(1);
        pnlCurrencyCena->setTabOrder(2);
    }
    pnlSum->setTabOrder(3);
    pnlCurrencySum->setTabOrder(4);
    // Packs go first when the view's list says so, or when they are both shown and marked as
    // first. If neither edit is listed, their positions are equal and the second condition
    // decides.
    if (position("edtKolLarge") < position("edtKol") || (v.KolLargeFirst && v.PacksShown)) {
        edtKolLarge->setTabOrder(0);
        edtKol->setTabOrder(1);
    } else {
        edtKol->setTabOrder(0);
        edtKolLarge->setTabOrder(1);
    }
}

// IsShown is false until the values are loaded, which keeps the Return check, the automatic OK and
// the automatic price calculation from acting on a half-filled card.
void TfrmDocRowKart::FormShow() {
    IsShown = false;
    setCaption("Ввод строки документа");
    CellAction = 0;
    ItemCenaR = 0;
    // The goods are read afresh for every row.
    ownGoods_.reset();
    customCalcRun_ = false;
    lblKartTemp->setCaption("");
    pnlKolFree->setCaption("");
    BtnOk1->setEnabled(true);
    Panel2->setEnabled(true);
    if (MainShop) {
        pnlPrim->DatabaseName = MainShop->DatabaseName();
        pnlLabel->DatabaseName = MainShop->DatabaseName();
    }
    pnlPrim->PrepareQueries();
    qx::db::DataSet* row = datLocalDoc.dataSet();
    // A row that is not open for editing counts as no row: the card then comes up with goods id 0
    // and leaves this method early.
    const bool editing = row && row->active() && rowKartEditing(*row);
    const int idLabel = editing ? static_cast<int>(rowNumber(*row, "IdLabel")) : 0;
    // The view comes before the values, because it sets the decimals and lengths of the edits that
    // are filled further down.
    View = RowKartView(viewContext(idLabel), viewSettings());
    applyView();
    if (ModelCalc && row) ModelCalc->DocTable = row;

    // The goods panel: stock of the section, prices of the kind's shop, the
    // document's categories; closed goods only where the kind shows them.
    // Goods blocked by a price-change order can be chosen: the card tells
    // and the writing of the row refuses them.
    pnlLabel->ShopLabel = &goods();
    pnlLabel->ShowKoltek = DocMove.ShowKoltek > 0;
    // The section, the shop and the price field are emptied when their option is off, since the
    // panel is reused and would otherwise keep those of the previous opening.
    pnlLabel->KoltekIdSection = pnlLabel->ShowKoltek ? IdSection : 0;
    pnlLabel->ShowCena = DocMove.UseCena1;
    pnlLabel->CenaIdShop = DocMove.UseCena1 ? DocMove.IdShop : 0;
    pnlLabel->CenaField = DocMove.UseCena1 ? FieldCenaInDoc : std::string();
    pnlLabel->IdRight = GoodsRightsId;
    pnlLabel->SetCategories(CategoryList);
    // The filter applies only to kinds with TypeKart 0 that do not show closed goods; for the
    // others the empty text removes a filter left from an earlier row. PrepareQueries follows once
    // all these settings are in place.
    pnlLabel->SetFilterText(DocMove.TypeKart == 0 && !DocMove.ShowCloseLabel ? "(Status >= 0 OR Status = -10)" : "");
    pnlLabel->PrepareQueries();
    if (View.BatchShown) {
        pnlLabelByBatch->ShopLabel = &goods();
        if (MainShop) {
            pnlLabelByBatch->DatabaseName = MainShop->DatabaseName();
            pnlLabelByBatch->ShopKartByBatch = MainShop->ShopKartByBatch;
        }
        pnlLabelByBatch->PrepareQueries();
    }
    CodeOnEnter.clear();
    KolFree = 0;
    // There is nothing to load here, but the card still needs its recalculation, its layout and
    // the IsShown mark.
    if (!editing) {
        RefreshForm(RowKartSender::Form);
        IsShown = true;
        ReSizeByFont(View.FontSize);
        return;
    }
    // One price in use with a listed type is enough. A kind with only the first price in use and
    // TypeCena1 2 gives false.
    TakesCatalogPrice = (DocMove.UseCena1 && (DocMove.TypeCena1 == 0 || DocMove.TypeCena1 == 1 ||
                                              DocMove.TypeCena1 == 3 || DocMove.TypeCena1 == 4)) ||
                        (DocMove.UseCena2 && (DocMove.TypeCena2 == 0 || DocMove.TypeCena2 == 1));
    OldRowCena = rowNumber(*row, "Cena");
    OldRowIdLabel = idLabel;
    OldRowKol = rowNumber(*row, "kol");

    pnlPrim->SetCodeText(View.PrimShown ? rowText(*row, "Prim") : std::string());
    // The reused panel still holds the last item, so a row without goods has to clear it.
    if (idLabel > 0) pnlLabel->SetIdValue(idLabel);
    else pnlLabel->ClearClick();
    CodeOnEnter = UpperCaseRus(Trim(pnlLabel->CodeText()));
    lblEd->setCaption(rowText(*row, "Ed"));
    // The quantity: the row's, a weighed bar code's for a new row, else the
    // kind's default.
    const bool newRow = row->state() == qx::db::DataSetState::Insert;
    const double input = rowNumber(*row, "InputKol");
    // A row entered in packs has its parts kept apart: with InputKol 0, InputKolLarge 2 and kol 24
    // the edit gets 0 and the packs get 2. Only when both parts are 0 is the full kol taken, here
    // 24.
    double kol = input != 0 || rowNumber(*row, "InputKolLarge") != 0 ? input : rowNumber(*row, "kol");
    // Defaults are for new rows without a quantity: first the opener's DefaultKol, then the kind's
    // own if it is above 0. An edited row with quantity 0 keeps its 0.
    if (newRow && kol == 0) {
        kol = DefaultKol;
        if (kol == 0 && DocMove.DefaultKol.toDouble() > 0) kol = DocMove.DefaultKol.toDouble();
    }
    edtKol->SetValue(kol);
    edtKolLarge->SetValue(rowNumber(*row, "InputKolLarge"));
    RowKol = rowNumber(*row, "kol");
    // A row without a pack factor must not overwrite LargeKoef with 0.
    if (const double koef = rowNumber(*row, "KoefLarge"); koef > 0) LargeKoef = koef;
    edtNP->SetValue(rowNumber(*row, "NP"));
    edtCena->SetValue(rowNumber(*row, "Cena"));
    edtSumma->SetValue(rowNumber(*row, "summa"));
    edtSumma_nac->SetValue(rowNumber(*row, "summa_nac"));
    edtCurrencySum->SetValue(rowNumber(*row, "summaV"));
    edtCurrencyCena->SetValue(rowNumber(*row, "CenaV"));
    const double cenaR = rowNumber(*row, "Cena_R");
    if (!newRow || rowText(*row, "Code").empty()) {
        edtCena_all->SetValue(cenaR);
        edtNacenka->SetValue(rowNumber(*row, "proc_nac"));
    } else if (cenaR > 0) {
        edtCena_all->SetValue(cenaR);
    }
    // The total is worked out from the two edits just filled and is not read from the row.
    edtSumma_all->SetValue(edtSumma->GetValue() + edtSumma_nac->GetValue());

    IsShown = true;
    // The item as the row has it: units, packs and stock; an edited row
    // keeps its prices.
    pnlLabelExit();
    CodeOnEnter.clear();
    // Taken after the goods have been handled, so it holds the quantity the card really starts
    // with.
    KolShown = edtKol->GetValue();
    if (View.BatchShown) {
        // The goods choice above bound the panel to the row's item.
        const int batch = static_cast<int>(rowNumber(*row, "IdLabelByBatch"));
        pnlLabelByBatch->SetIdValue(batch);
        IdLabelByBatch = batch;
    }
    OldRowSumma = rowNumber(*row, "Summa");
    OldRowSummaPrice = rowNumber(*row, "kol") * rowNumber(*row, "CenaPrice");
    OldRowSummaV = rowNumber(*row, "SummaV");
    OldRowSummaNac = rowNumber(*row, "Summa_Nac");
    OldRowSummaNDS = rowNumber(*row, "SummaNDS");

    // A shipped row is only looked at.
    if (!View.Warning.empty()) {
        ShowWarning(View.Warning);
        lblKartTemp->setCaption("");
        pnlKolFree->setCaption("");
    }
    // The layout measures captions and visible controls, so it waits until all of them are
    // settled; the focus is set last.
    ReSizeByFont(View.FontSize);
    switch (View.Focus) {
    case RowKartStartFocus::Goods: focusIfCan(pnlLabel->CodeEdit()); break;
    case RowKartStartFocus::Cancel: focusIfCan(BtnCancel1); break;
    case RowKartStartFocus::ModelCalc: focusIfCan(btnModelCalc); break;
    case RowKartStartFocus::AfterGoods:
        // This case has to stay the last one: order is initialised inside it, and C++ does not
        // allow a jump past that to a later case label.
        std::vector<TEditNumber*> order{edtKol, edtKolLarge, edtCena};
        if (View.CenaFirst) order = {edtCena, edtKolLarge, edtKol};
        else if (View.KolLargeFirst) order = {edtKolLarge, edtKol, edtCena};
        // The first edit that can really take input gets the focus. Its own visible flag says
        // nothing about the panel around it, so that is asked too: with the price first but its
        // panel hidden, the choice moves on to packs and then to pieces.
        for (TEditNumber* e : order)
            if (e->visible() && e->enabled() && e->parent()->visible() && Panel2->enabled()) {
                focusIfCan(e);
                break;
            }
        break;
    }
}

// Lays out the whole card from top to bottom for one font size. y is the top of the next row in
// Panel2 and grows with each row placed, so the order of the blocks is the order on the screen. S
// scales design pixels to the screen.
void TfrmDocRowKart::ReSizeByFont(int Size) {
    const auto S = [](int n) { return ScaleToScreen(n); };
    if (Size <= 0) Size = 8;
    const int W = View.FormWidth > 0 ? View.FormWidth : width();
    const int half = W / 2;
    // Worked example without screen scaling: size 8 gives an edit of 23 and a row of 35; size 14
    // gives 14 x 21 / 8 = 36, so an edit of 38 and a row of 50.
    const int editH = std::max(S(21), Size * 21 / 8 + S(2));
    const int gap = S(8);
    const int rowH = editH + 2 * S(6);
    for (TEditNumber* e : {edtKol, edtKolLarge, edtCena, edtSumma, edtCurrencyCena, edtCurrencySum, edtNP, edtSummaNP,
                           edtSummaWithNP, edtNacenka, edtCena_all, edtSumma_nac, edtSumma_all}) {
        // An edit without a length limit gets 10 characters before its width is adjusted. The
        // widths must be final here, because everything below is placed by them.
        if (e->MaxLength() <= 0) e->SetMaxLength(10);
        e->AdjustWidth();
        e->setHeight(editH);
    }
    // Hidden captions are left out, so a long text that is not shown does not push the edits to
    // the right.
    const auto widest = [](std::initializer_list<Label*> ls) {
        int w = 0;
        for (Label* l : ls)
            if (l->visible()) w = std::max(w, measureText(l->font(), l->caption()).width);
        return w;
    };
    const auto middle = [&](Label* l, int top) { l->setTop(top + (editH - l->height()) / 2); };

    // The goods, and the batch card under it.
    Label4->setBounds(S(8), S(8), measureText(Label4->font(), Label4->caption()).width + S(4), editH);
    const int goodsLeft = Label4->left() + Label4->width() + S(15);
    pnlLabel->setBounds(goodsLeft, S(8), std::max(S(100), W - goodsLeft - S(15)), editH);
    const Control& goodsPanel = *pnlLabel;
    pnlLabelByBatch->setBounds(goodsPanel.left(), goodsPanel.top() + editH + 5, goodsPanel.width(), editH);
    // Unscaled, with edits 23 high, the panel is 39 high for the goods alone and 67 with the batch
    // card.
    Panel4->setHeight((pnlLabelByBatch->visible() ? goodsPanel.top() + editH + 5 : goodsPanel.top()) + editH + S(8));

    // The caption columns: the left one for quantity, price and sum, the
    // right one for the currency and second-price captions.
    const int col = std::max(S(160), widest({lblInputKol, lblCena1, lblSum, Label7, Label8, Label10, Label12}) + S(15));
    const int rightLeft = half - S(20);
    const int rightCol =
        std::max(S(100), widest({lblCurrencyCena, lblCurrencySum, lblCena2}) + S(15));
    const auto row = [&](Panel* p, int top, int left, int width, int height) {
        p->setBounds(left, top, std::max(S(50), width), height);
    };

    int y = S(4);
    if (lblKartTemp->visible()) {
        // Automatic sizing is turned off so that the label keeps the width and height given here.
        lblKartTemp->setAutoSize(false);
        lblKartTemp->setBounds(3, y, W - S(16), 3 * Size + 5);
        y += lblKartTemp->height() + S(4);
    }
    if (pnlKolFree->visible()) {
        const int w = std::min(W - S(16), 5 * edtKol->width() / 2);
        pnlKolFree->setAutoSize(false);
        pnlKolFree->setBounds(W - w - S(10), y, w, std::max(editH, (3 * Size + 5) / 2));
        y += pnlKolFree->height() + S(4);
    }

    // Quantity: the first edit in the caption column, the second (packs in
    // use) in the right column, or under the first when the captions would
    // run into it.
    const bool packs = edtKolLarge->visible();
    TEditNumber* first = packs && View.KolLargeFirst ? edtKolLarge : edtKol;
    TEditNumber* second = packs ? (first == edtKol ? edtKolLarge : edtKol) : nullptr;
    Label* firstUnit = first == edtKol ? lblEd : lblEdLarge;
    Label* secondUnit = second == edtKol ? lblEd : lblEdLarge;
    lblInputKol->setLeft(S(5));
    first->setLeft(col);
    firstUnit->setLeft(col + first->width() + S(5));
    int kolHeight = rowH;
    // The quantity panel begins 3 pixels from the left, while rightLeft is counted from the edge
    // of Panel2; taking the 3 off lines this edit up with the currency edits in the rows below.
    const int secondLeft = rightLeft + rightCol - S(3);
    first->setTop(S(6));
    middle(lblInputKol, S(6));
    middle(firstUnit, S(6));
    if (second) {
        const bool stacked = firstUnit->left() + firstUnit->width() + S(10) > secondLeft;
        const int top = stacked ? S(6) + editH + S(10) : S(6);
        second->setBounds(stacked ? col : secondLeft, top, second->width(), editH);
        secondUnit->setLeft(second->left() + second->width() + S(5));
        middle(secondUnit, top);
        lblKol->setLeft(std::max(firstUnit->left() + firstUnit->width(), secondUnit->left() + secondUnit->width()) +
                        S(15));
        middle(lblKol, top);
        // Two lines of 23 with the gap and the margins make 68 in place of 35.
        if (stacked) kolHeight = 2 * editH + S(10) + 2 * S(6);
    }

    // Places one caption with its edit inside a row panel; the panel itself is placed by row.
    const auto captionRow = [&](Panel* p, Label* l, TEditNumber* e, int left) {
        l->setLeft(S(5));
        middle(l, S(6));
        e->setBounds(left, S(6), e->width(), editH);
        (void)p;
    };
    const bool currency = pnlCurrencyCena->visible();
    // With currency the left panels end just short of the right ones: for a width of 666,
    // unscaled, they run from 3 to 311 and the right column starts at 313. Without currency they
    // take the full width.
    const int leftWidth = currency ? half - S(25) : W - 12;
    const int rightWidth = W - rightLeft - S(8);
    // This and cenaRow below capture y by reference and move it on, so whichever is called first
    // stands higher.
    const auto kolRow = [&] {
        row(pnlKol, y, 3, W - 12, kolHeight);
        y += kolHeight;
    };
    const auto cenaRow = [&] {
        if (!pnlCena->visible() && !currency) return;
        row(pnlCena, y, 3, leftWidth, rowH);
        captionRow(pnlCena, lblCena1, edtCena, col);
        row(pnlCurrencyCena, y, rightLeft, rightWidth, rowH);
        captionRow(pnlCurrencyCena, lblCurrencyCena, edtCurrencyCena, rightCol);
        y += rowH;
    };
    if (View.CenaFirst) {
        cenaRow();
        kolRow();
    } else {
        kolRow();
        cenaRow();
    }
    // The sum row is also needed when only the currency sum is shown, since the two share one
    // line.
    if (pnlSum->visible() || currency) {
        row(pnlSum, y, 3, leftWidth, rowH);
        captionRow(pnlSum, lblSum, edtSumma, col);
        row(pnlCurrencySum, y, rightLeft, rightWidth, rowH);
        captionRow(pnlCurrencySum, lblCurrencySum, edtCurrencySum, rightCol);
        y += rowH;
    }
    if (pnlNP->visible()) {
        row(pnlNP, y, 3, W - 12, rowH);
        // Caption, rate, "%", "сумма" and its sum, then the sum with the tax.
        int x = S(5);
        // The controls are set side by side in the order in which the constructor added them, so
        // that order matters. The rate is pushed out to the caption column to stand under the
        // edits above.
        for (Control* c : pnlNP->children()) {
            if (auto* l = dynamic_cast<Label*>(c)) middle(l, S(6));
            else c->setBounds(c->left(), S(6), c->width(), editH);
            if (c == edtNP) x = std::max(x, col);
            c->setLeft(x);
            x += c->width() + S(5);
        }
        y += rowH;
    }
    if (pnlCena_R->visible()) {
        // Markup and second price side by side; the markup sum and the sum
        // of all under the markup.
        int top = S(6);
        Label7->setLeft(S(5));
        middle(Label7, top);
        edtNacenka->setBounds(col, top, edtNacenka->width(), editH);
        lblCena2->setLeft(rightLeft + S(5) - 3);
        middle(lblCena2, top);
        edtCena_all->setBounds(rightLeft - 3 + rightCol, top, edtCena_all->width(), editH);
        int rows = 1;
        for (auto [l, e] : {std::pair<Label*, TEditNumber*>{Label8, edtSumma_nac}, {Label10, edtSumma_all}}) {
            // A hidden pair takes no line, so the next one moves up and the panel gets lower.
            if (!e->visible()) continue;
            top += editH + gap;
            l->setLeft(S(5));
            middle(l, top);
            e->setBounds(col, top, e->width(), editH);
            ++rows;
        }
        // With three lines, an edit of 23 and a gap of 8, this gives 3 x 31 + 6 = 99, which leaves
        // 8 under the last edit.
        const int h = rows * (editH + gap) + S(6);
        row(pnlCena_R, y, 3, W - 12, h);
        y += h;
    }
    if (pnlInputPrim->visible()) {
        row(pnlInputPrim, y, 3, W - 12, rowH);
        Label12->setLeft(S(5));
        middle(Label12, S(6));
        pnlPrim->setBounds(col, S(6), std::max(S(100), W - 12 - col - S(15)), editH);
        y += rowH;
    }

    // Buttons: OK and Cancel three times as wide as high on the right, the
    // calculation buttons on the left.
    const int btnH = std::max(S(25), S(10) + 15 * Size / 8);
    const int btnW = std::max(3 * btnH, measureText(BtnCancel1->font(), BtnCancel1->caption()).width + S(20));
    Panel3->setHeight(btnH + 2 * S(7));
    // The right-hand buttons are placed from the edge inwards, so Cancel must have its place
    // before OK is set beside it.
    BtnCancel1->setBounds(W - btnW - S(10), S(7), btnW, btnH);
    BtnOk1->setBounds(BtnCancel1->left() - S(25) - btnW, S(7), btnW, btnH);
    btnModelCalc->setBounds(S(8), S(7), measureText(btnModelCalc->font(), btnModelCalc->caption()).width + S(24),
                            btnH);
    // Takes the left edge itself when the other calculation button is hidden.
    btnCustomCalc->setBounds(btnModelCalc->visible() ? btnModelCalc->left() + btnModelCalc->width() + S(8) : S(8),
                             S(7), measureText(btnCustomCalc->font(), btnCustomCalc->caption()).width + S(24), btnH);

    const ScreenInfo& screen = app().screen();
    // The height is cut so that at least 50 pixels of the screen remain free.
    const int h = std::min(Panel4->height() + y + S(10) + Panel3->height(), screen.height - 50);
    setClientSize(W, h);
    // The size has to be set first, since the centre is worked out from width() and height(). The
    // card stands 30 pixels above the middle, but never beyond the top or left edge.
    setLeft(std::max(0, screen.width / 2 - width() / 2));
    setTop(std::max(0, screen.height / 2 - height() / 2 - 30));
}

// Drops what held for one opening only and enables the controls that the view may have disabled,
// so the next row starts from a neutral card.
void TfrmDocRowKart::FormClose() {
    IsRowCopy = false;
    DefaultKol = 0;
    LookupFields.clear();
    IsShown = false;
    edtKol->setEnabled(true);
    edtKolLarge->setEnabled(true);
    pnlLabel->SetEnabled(true);
    Panel2->setEnabled(true);
}

void TfrmDocRowKart::keyDown(KeyCode& Key, ShiftState Shift) {
    FormKeyDown(Key, Shift);
    // A key set to 0 counts as used up, so the Return refused in FormKeyDown does not reach the
    // base form.
    if (Key != 0) TFormKart::keyDown(Key, Shift);
}

void TfrmDocRowKart::FormKeyDown(KeyCode& Key, ShiftState Shift) {
    if (Key != vk::Return || shift::keys(Shift) != shift::None) return;
    // Return passes when goods are chosen, while the card is still loading, or when Cancel has the
    // focus, so the card can always be left without goods.
    if (pnlLabel->IdValue() > 0 || !IsShown || activeControl() == BtnCancel1) return;
    // A code typed into the goods panel is looked up as the focus leaves it.
    if (activeControl() == pnlLabel->CodeEdit() && !Trim(pnlLabel->CodeText()).empty()) return;
    Key = 0;
    ShowWarning("Код ТМЦ должен быть выбран из справочника");
    if (pnlLabel->Enabled()) focusIfCan(pnlLabel->CodeEdit());
}

void TfrmDocRowKart::BtnOk1Enter() {
    // With this option merely reaching the button accepts the row. A disabled button is passed
    // over, so a view that forbids OK cannot be bypassed this way.
    if (DocMove.AutoPressButtonOk && IsShown && BtnOk1->enabled()) BtnOk1Click();
}

bool TfrmDocRowKart::Open(const TDocRowKartOpening& Opening, qx::db::DataSet& Rows) {
    // Replaces the whole opening part of the card in one assignment, so no setting in it survives
    // from the previous row.
    static_cast<TDocRowKartOpening&>(*this) = Opening;
    datLocalDoc.setDataSet(&Rows);
    bool ok = false;
    try {
        // FormShow runs inside this call, so the opening and the rows must be attached before it.
        ok = showModal() == mr::Ok;
    } catch (...) {
        // After an exception the card is detached and reset here before the row is cancelled, and
        // then the exception goes on to the caller. The reused card would otherwise keep pointing
        // at rows that may soon be gone.
        datLocalDoc.setDataSet(nullptr);
        FormClose();
        if (Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert) Rows.cancel();
        throw;
    }
    // Detached before the cancel below, so the card no longer follows the rows when they change
    // state.
    datLocalDoc.setDataSet(nullptr);
    // A row the card did not write is not kept half-entered.
    if (Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert) Rows.cancel();
    FromLargeKart = false;
    return ok;
}

TfrmDocRowKart& SharedDocRowKart() {
    // Remembers the card between calls; when the test below finds it no longer there, a new one is
    // created. All callers get the same object, so a second row must not be opened on it while the
    // first is still shown.
    static Watch<TfrmDocRowKart> card;
    if (!card) card = app().createForm<TfrmDocRowKart>("frmDocRowKart");
    return *card.get();
}
