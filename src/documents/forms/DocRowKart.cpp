#include "documents/forms/DocRowKart.h"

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

#include <utility>

using namespace qx::ui;

namespace {

// The kind of the standard remarks of document rows.
constexpr int kRowRemarks = 12;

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
    setClientSize(560, 390);

    Panel4 = add<Panel>("Panel4");
    Panel4->setAlign(Align::Top);
    Panel4->setBounds(0, 0, 560, 40);
    Panel4->setCaption("");
    Label4 = Panel4->add<Label>("Label4");
    Label4->setCaption("Товар");
    Label4->setBounds(8, 10, 80, 21);
    pnlLabel = Panel4->add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setHint("   F2 - вызов справочника");
    pnlLabel->setBounds(100, 8, 450, 23);
    pnlLabel->SetupForLabel();
    // Goods blocked by a price-change order can be chosen: the card tells
    // and the writing of the row refuses them.
    pnlLabel->SetFilterText("(Status >= 0 OR Status = -10)");
    // The focus enters and leaves the panel's code edit.
    NotifyEvent codeEnter = pnlLabel->CodeEdit()->OnEnter, codeExit = pnlLabel->CodeEdit()->OnExit;
    pnlLabel->CodeEdit()->OnEnter = [this, codeEnter](Component* s) {
        if (codeEnter) codeEnter(s);
        pnlLabelEnter();
    };
    pnlLabel->CodeEdit()->OnExit = [this, codeExit](Component* s) {
        if (codeExit) codeExit(s);
        pnlLabelExit();
    };
    pnlLabel->AfterUserSetCode = [this](Component*) { pnlLabelExit(); };
    pnlLabel->OnGetWeightBarcode = [this](Component*) {
        edtKol->SetValue(pnlLabel->BarcodeWeight);
        RefreshForm(RowKartSender::Kol);
    };

    lblKartTemp = add<Label>("lblKartTemp");
    lblKartTemp->setBounds(8, 42, 544, 21);
    lblKartTemp->setCaption("");
    pnlKolFree = add<Label>("pnlKolFree");
    pnlKolFree->setBounds(8, 64, 544, 21);
    pnlKolFree->setCaption("");
    pnlKolFree->setVisible(false);

    pnlKol = add<Panel>("pnlKol");
    pnlKol->setBounds(3, 86, 554, 36);
    pnlKol->setCaption("");
    lblInputKol = pnlKol->add<Label>("lblInputKol");
    lblInputKol->setCaption("Количество");
    lblInputKol->setBounds(5, 8, 90, 21);
    edtKolLarge = pnlKol->add<TEditNumber>("edtKolLarge");
    edtKolLarge->setBounds(97, 6, 80, 23);
    lblEdLarge = pnlKol->add<Label>("lblEdLarge");
    lblEdLarge->setBounds(182, 8, 100, 21);
    edtKol = pnlKol->add<TEditNumber>("edtKol");
    edtKol->setBounds(287, 6, 100, 23);
    lblEd = pnlKol->add<Label>("lblEd");
    lblEd->setBounds(392, 8, 50, 21);
    lblKol = pnlKol->add<Label>("lblKol");
    lblKol->setBounds(447, 8, 100, 21);

    auto numberEdit = [this](Panel* panel, const char* name, int x, bool minus) {
        auto* e = panel->add<TEditNumber>(name);
        e->setBounds(x, 6, 110, 23);
        e->SetLetMinus(minus);
        e->SetDecimalCount(2);
        return e;
    };
    auto caption = [](Panel* panel, const char* name, const char* text, int x) {
        auto* l = panel->add<Label>(name);
        l->setCaption(text);
        l->setBounds(x, 8, 90, 21);
        return l;
    };
    pnlCena = add<Panel>("pnlCena");
    pnlCena->setBounds(3, 124, 554, 36);
    pnlCena->setCaption("");
    caption(pnlCena, "lblCena1", "Цена", 5);
    edtCena = numberEdit(pnlCena, "edtCena", 97, false);
    caption(pnlCena, "lblSum", "Сумма", 287);
    edtSumma = numberEdit(pnlCena, "edtSumma", 387, false);

    pnlCurrencyCena = add<Panel>("pnlCurrencyCena");
    pnlCurrencyCena->setBounds(3, 162, 554, 36);
    pnlCurrencyCena->setCaption("");
    lblCurrencyCena = pnlCurrencyCena->add<Label>("lblCurrencyCena");
    lblCurrencyCena->setCaption("Цена в валюте");
    lblCurrencyCena->setBounds(5, 8, 90, 21);
    edtCurrencyCena = numberEdit(pnlCurrencyCena, "edtCurrencyCena", 97, false);
    caption(pnlCurrencyCena, "lblCurrencySum", "Сумма по курсу", 287);
    edtCurrencySum = numberEdit(pnlCurrencyCena, "edtCurrencySum", 387, false);

    pnlNP = add<Panel>("pnlNP");
    pnlNP->setBounds(3, 200, 554, 36);
    pnlNP->setCaption("");
    pnlNP->setEnabled(false);
    caption(pnlNP, "lblNP", "Налог с продаж", 5);
    edtNP = numberEdit(pnlNP, "edtNP", 97, true);
    caption(pnlNP, "lblSummaNP", "сумма", 212);
    edtSummaNP = numberEdit(pnlNP, "edtSummaNP", 260, true);
    edtSummaWithNP = numberEdit(pnlNP, "edtSummaWithNP", 387, true);

    pnlCena_R = add<Panel>("pnlCena_R");
    pnlCena_R->setBounds(3, 238, 554, 66);
    pnlCena_R->setCaption("");
    caption(pnlCena_R, "Label7", "% наценки", 5);
    edtNacenka = numberEdit(pnlCena_R, "edtNacenka", 97, true);
    // The longest caption takes the room up to its field.
    caption(pnlCena_R, "lblCena2", "Цена реализации", 287)->setWidth(98);
    edtCena_all = numberEdit(pnlCena_R, "edtCena_all", 387, true);
    auto* Label8 = pnlCena_R->add<Label>("Label8");
    Label8->setCaption("Сумма наценки");
    Label8->setBounds(5, 38, 90, 21);
    edtSumma_nac = pnlCena_R->add<TEditNumber>("edtSumma_nac");
    edtSumma_nac->setBounds(97, 36, 110, 23);
    edtSumma_nac->SetDecimalCount(2);
    auto* Label10 = pnlCena_R->add<Label>("Label10");
    Label10->setCaption("Сумма всего");
    Label10->setBounds(287, 38, 90, 21);
    edtSumma_all = pnlCena_R->add<TEditNumber>("edtSumma_all");
    edtSumma_all->setBounds(387, 36, 110, 23);
    edtSumma_all->SetDecimalCount(2);
    edtSumma_all->SetLetMinus(false);

    // Every number edit recalculates the others when it is left.
    const std::pair<TEditNumber*, RowKartSender> senders[] = {
        {edtKol, RowKartSender::Kol},          {edtKolLarge, RowKartSender::KolLarge},
        {edtCena, RowKartSender::Cena},        {edtCurrencyCena, RowKartSender::CurrencyCena},
        {edtSumma, RowKartSender::Summa},      {edtCurrencySum, RowKartSender::CurrencySum},
        {edtNP, RowKartSender::NP},            {edtNacenka, RowKartSender::Nacenka},
        {edtCena_all, RowKartSender::CenaAll}, {edtSummaNP, RowKartSender::Form},
        {edtSummaWithNP, RowKartSender::Form}, {edtSumma_nac, RowKartSender::Form},
        {edtSumma_all, RowKartSender::Form}};
    for (const auto& [edit, sender] : senders) edit->OnExit = [this, sender](Component*) { RefreshForm(sender); };
    edtKol->SetLetMinus(false);
    edtKolLarge->SetLetMinus(false);

    pnlInputPrim = add<Panel>("pnlInputPrim");
    pnlInputPrim->setBounds(3, 306, 554, 36);
    pnlInputPrim->setCaption("");
    Label12 = pnlInputPrim->add<Label>("Label12");
    Label12->setCaption("Примечание");
    Label12->setBounds(5, 8, 90, 21);
    pnlPrim = pnlInputPrim->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->setHint("   F2 - вызов справочника");
    pnlPrim->setBounds(97, 6, 450, 23);
    // Any text may be typed; a standard remark is a choice, not a must.
    pnlPrim->isSimpleCode = true;
    pnlPrim->CountSymbolInSearch = 8;
    pnlPrim->SetTypePrim(kRowRemarks);

    Panel3 = add<Panel>("Panel3");
    Panel3->setAlign(Align::Bottom);
    Panel3->setBounds(0, 350, 560, 40);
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
    BtnOk1->setBounds(370, 8, 85, 25);
    // Only the checks of BtnOk1Click close the card with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = Panel3->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(465, 8, 85, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;

    OnShow = [this](Component*) { FormShow(); };
    // A category priced by its own script is priced as soon as the card is
    // up.
    OnActivate = [this](Component*) {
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
}

void TfrmDocRowKart::AddScaleWeight() {
    TcsScale* scale = ProgramEquipment ? ProgramEquipment->Scale : nullptr;
    TcsScale none;
    const double weight = scale ? scale->GetWeight() : none.GetWeight();
    edtKol->SetValue(edtKol->GetValue() + RoundToDigits(3, weight));
}

void TfrmDocRowKart::focusIfCan(Control* C) {
    if (C && C->canFocus()) C->setFocus();
}

TfrmDocRowKart::~TfrmDocRowKart() { datLocalDoc.setDataSet(nullptr); }

void TfrmDocRowKart::FormShow() {
    IsShown = false;
    setCaption("Ввод строки документа");
    // The goods are read afresh for every row.
    ownGoods_.reset();
    customCalcRun_ = false;
    const bool remarks = MainShop && MainShop->UseDocRowPrim;
    pnlInputPrim->setVisible(remarks);
    if (MainShop) pnlPrim->DatabaseName = MainShop->DatabaseName();
    pnlPrim->PrepareQueries();
    edtKol->SetDecimalCount(KolDecimals);
    edtKolLarge->SetDecimalCount(KolDecimals);
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartEditing(*row)) return;
    TakesCatalogPrice = (DocMove.UseCena1 && (DocMove.TypeCena1 == 0 || DocMove.TypeCena1 == 1 ||
                                              DocMove.TypeCena1 == 3 || DocMove.TypeCena1 == 4)) ||
                        (DocMove.UseCena2 && (DocMove.TypeCena2 == 0 || DocMove.TypeCena2 == 1));
    pnlCena->setVisible(ShowSumma);
    pnlCurrencyCena->setVisible(ShowSumma && CursDoc > 0);
    pnlNP->setVisible(ShowSumma && IsNP);
    pnlCena_R->setVisible(ShowSumma && DocMove.UseCena2);
    btnModelCalc->setVisible(ModelCalc != nullptr);
    pnlLabel->ShopLabel = &goods();
    if (MainShop) pnlLabel->DatabaseName = MainShop->DatabaseName();
    pnlLabel->PrepareQueries();
    const int idLabel = static_cast<int>(rowNumber(*row, "IdLabel"));
    if (idLabel > 0) pnlLabel->SetIdValue(idLabel);
    else pnlLabel->ClearClick();
    lblEd->setCaption(rowText(*row, "Ed"));
    const double input = rowNumber(*row, "InputKol");
    edtKol->SetValue(input != 0 ? input : rowNumber(*row, "kol"));
    edtKolLarge->SetValue(rowNumber(*row, "InputKolLarge"));
    edtCena->SetValue(rowNumber(*row, "Cena"));
    edtCena_all->SetValue(rowNumber(*row, "Cena_R"));
    edtCurrencyCena->SetValue(rowNumber(*row, "CenaV"));
    edtNP->SetValue(rowNumber(*row, "NP"));
    pnlPrim->SetCodeText(remarks ? rowText(*row, "Prim") : std::string());
    ItemCenaR = 0;
    OldRowKol = rowNumber(*row, "kol");
    OldRowCena = rowNumber(*row, "Cena");
    OldRowIdLabel = idLabel;
    CodeOnEnter.clear();
    IsShown = true;
    // The item as the row has it: units, packs and stock; an edited row
    // keeps its prices.
    pnlLabelExit();
    CodeOnEnter.clear();
    if (idLabel > 0) focusIfCan(edtKol);
    else focusIfCan(pnlLabel->CodeEdit());
}

TfrmDocRowKart& SharedDocRowKart() {
    static Watch<TfrmDocRowKart> card;
    if (!card) card = app().createForm<TfrmDocRowKart>("frmDocRowKart");
    return *card.get();
}
