#include "costing/forms/LabelCalculationRowKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"

using namespace qx::ui;
namespace db = qx::db;

double LabelCalculationTotal(double Pieces, double Packs, double LargeKoef) {
    return Pieces + (LargeKoef > 0 ? Packs * LargeKoef : 0.0);
}

int LabelCalculationDecimals(int KolRound, bool PieceUnit) { return KolRound > 0 && PieceUnit ? 0 : KolRound; }

namespace {

double cardNumber(const db::Value& V) { return V.isNull() ? 0.0 : V.asNumber(); }
std::string cardText(const db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

void cardSetField(db::DataSet& D, const char* Name, const db::Value& V) {
    if (db::Field* f = D.findField(Name)) f->setValue(V);
}

} // namespace

TfrmLabelCalculationRowKart::TfrmLabelCalculationRowKart(Component* owner) : TFormKart(owner) {
    setName("frmLabelCalculationRowKart");
    setClientSize(600, 230);
    setHelpContext(*this, 27);
    auto label = [&](const char* name, const char* caption, int left, int top, int width = 140) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(left, top + 4, width, 16);
        return l;
    };
    label("lblLabel", "ТМЦ", 8, 10, 60);
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setBounds(70, 10, 520, pnlLabel->height());
    pnlLabel->setHint("Номенклатурный справочник  F2 - вызов справочника");
    pnlLabel->SetupForLabel();
    pnlLabel->OnExit = [this](Component*) { GoodsChosen(); };
    label("lblTypeSection", "Объект учета", 8, 50, 100);
    cmbTypeSection = add<ComboBox>("cmbTypeSection");
    cmbTypeSection->setStyle(ComboBox::Style::DropDownList);
    cmbTypeSection->setHint("Объекты учета ТМЦ. (Alt+стрелка вниз открывает весь список)");
    cmbTypeSection->setBounds(110, 50, 300, 24);
    cmbTypeSection->OnSelect = [this](Component*) { TypeSectionChanged(); };
    cmbTypeSection->OnExit = [this](Component*) { TypeSectionChanged(); };
    cmbTypeSection->OnDropDown = [this](Component*) { TypeSectionChanged(); };
    label("lblSection", "Склад материалов", 8, 84, 120);
    pnlSection = add<TShopCommonSprPanelCode>("pnlSection");
    pnlSection->setBounds(130, 84, 460, pnlSection->height());
    label("lblKolCaption", "Количество", 8, 124, 100);
    edtKolLarge = add<TEditNumber>("edtKolLarge");
    edtKolLarge->setHint("Количество <пачек>");
    edtKolLarge->setBounds(110, 124, 100, 24);
    edtKolLarge->OnExit = [this](Component*) { RecalcTotal(); };
    lblEdLarge = add<Label>("lblEdLarge");
    lblEdLarge->setBounds(215, 128, 90, 16);
    edtKol = add<TEditNumber>("edtKol");
    edtKol->setHint("Количество <штук>");
    edtKol->setBounds(110, 124, 100, 24);
    edtKol->OnExit = [this](Component*) { RecalcTotal(); };
    lblEd = add<Label>("lblEd");
    lblEd->setBounds(200, 128, 60, 16);
    lblKol = add<Label>("lblKol");
    lblKol->setBounds(110, 156, 300, 16);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(400, 190, 90, 26);
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOkClick()) setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(500, 190, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmLabelCalculationRowKart::FormShow() {
    setCaption("");
    const auto wait = ShowWaitMessage("Инициализация формы");
    SetShowHintBar(true);
    TShop* shop = Shop ? Shop : MainShop;
    const std::string dbName = shop ? shop->DatabaseName() : MainConnectionName;
    // The objects of accounting that hold goods.
    TypeSectionIds.clear();
    TypeSectionKinds.clear();
    std::vector<std::string> names;
    for (const auto& r : SelectRows(dbName, "SELECT Id, Name, Code, CodeSprDefault, Type_Spr\n"
                                            "FROM Type_oper\n"
                                            "WHERE (Has_Row = 1) AND (Type_Spr> 0) and Status >= 0\n"
                                            "ORDER BY Code")
                             .Rows) {
        TypeSectionIds.push_back(static_cast<int>(r[0].asInt64()));
        TypeSectionKinds.push_back(r[4].isNull() ? 0 : static_cast<int>(r[4].asInt64()));
        names.push_back(cardText(r[1]));
    }
    cmbTypeSection->setItems(names);
    // Components come from their categories only, and only open goods.
    pnlLabel->SetCategories(Categories);
    const int idLabel = LocalDoc ? db::intOf(*LocalDoc, "IdLabel") : 0;
    const int idSection = LocalDoc ? db::intOf(*LocalDoc, "IdSection") : 0;
    pnlLabel->SetCodeText(LocalDoc ? db::textOf(*LocalDoc, "Code") : std::string());
    if (idLabel > 0 && pnlLabel->IdValue() != idLabel) pnlLabel->SetIdValue(idLabel);
    edtKol->SetValue(LocalDoc ? db::floatOf(*LocalDoc, "Kol") : 0.0);
    edtKolLarge->SetValue(0);
    int index = names.empty() ? -1 : 0;
    if (idSection > 0 && shop) {
        const int type = shop->GetTypeOperBySpr(idSection);
        for (size_t i = 0; i < TypeSectionIds.size(); ++i)
            if (TypeSectionIds[i] == type) index = static_cast<int>(i);
    }
    cmbTypeSection->setItemIndex(index);
    TypeSectionChanged();
    pnlSection->SetIdValue(idSection);
    GoodsChosen();
    if (pnlLabel->enabled() && idLabel <= 0 && pnlLabel->CodeEdit()->canFocus()) setActiveControl(pnlLabel->CodeEdit());
    else if (edtKolLarge->visible() && edtKolLarge->canFocus()) setActiveControl(edtKolLarge);
    else if (edtKol->canFocus()) setActiveControl(edtKol);
}

void TfrmLabelCalculationRowKart::GoodsChosen() {
    TShop* shop = Shop ? Shop : MainShop;
    const std::string dbName = shop ? shop->DatabaseName() : MainConnectionName;
    LargeKoef = 0;
    ed_.clear();
    std::string edLarge;
    int kolRound = 0;
    if (pnlLabel->IdValue() > 0) {
        const TSelectedRows r = SelectRows(dbName,
                                           "SELECT L.Ed, L.EdLarge, L.LargeKoef, C.KolRound FROM Label L "
                                           "LEFT OUTER JOIN LabelCategory C ON C.Id = L.IdCategory WHERE L.Id = :Id",
                                           {{"Id", db::Value(pnlLabel->IdValue())}});
        if (!r.Empty()) {
            ed_ = cardText(r.Rows[0][0]);
            edLarge = cardText(r.Rows[0][1]);
            const bool packs = !shop || !shop->ShopLabel || shop->ShopLabel->UseLargeEd;
            if (packs) LargeKoef = cardNumber(r.Rows[0][2]);
            kolRound = r.Rows[0][3].isNull() ? 0 : static_cast<int>(r.Rows[0][3].asInt64());
        }
    }
    const bool packs = LargeKoef > 0;
    edtKolLarge->setVisible(packs);
    lblEdLarge->setVisible(packs);
    lblKol->setVisible(packs);
    if (!packs) edtKolLarge->SetValue(0);
    lblEdLarge->setCaption(edLarge);
    edtKol->setLeft(packs ? 320 : 110);
    lblEd->setLeft(edtKol->left() + 90 + 15);
    lblEd->setCaption(ed_);
    const bool piece = shop && shop->ShopLabel ? shop->ShopLabel->IsPieceUnit(ed_) : true;
    const int decimals = LabelCalculationDecimals(kolRound, piece);
    for (TEditNumber* e : {edtKol, edtKolLarge}) {
        e->SetDecimalCount(decimals);
        e->SetMaxLength(decimals == 0 ? 6 : decimals + 7);
    }
    if (visible()) {
        if (edtKolLarge->visible() && edtKolLarge->canFocus()) setActiveControl(edtKolLarge);
        else if (edtKol->canFocus()) setActiveControl(edtKol);
    }
    RecalcTotal();
}

void TfrmLabelCalculationRowKart::RecalcTotal() {
    TotalKol = LabelCalculationTotal(edtKol->GetValue(), edtKolLarge->GetValue(), edtKolLarge->visible() ? LargeKoef : 0);
    lblKol->setCaption(db::formatNumber("0.###", TotalKol) + " " + ed_);
}

void TfrmLabelCalculationRowKart::TypeSectionChanged() {
    const int i = cmbTypeSection->itemIndex();
    const int kind = i >= 0 && i < static_cast<int>(TypeSectionKinds.size()) ? TypeSectionKinds[size_t(i)] : 0;
    if (pnlSection->IdTypeSpr() != kind) pnlSection->SetIdTypeSpr(kind);
}

bool TfrmLabelCalculationRowKart::BtnOkClick() {
    RecalcTotal();
    if (pnlLabel->IdValue() <= 0) {
        ShowWarning("Код ТМЦ должен быть выбран из справочника");
        if (pnlLabel->CodeEdit()->canFocus()) setActiveControl(pnlLabel->CodeEdit());
        return false;
    }
    if (TotalKol == 0) {
        ShowWarning("Укажите количество");
        if (edtKol->canFocus()) setActiveControl(edtKol);
        return false;
    }
    // A typed code that names no section.
    if (pnlSection->IdValue() <= 0 && !Trim(pnlSection->CodeEdit()->text()).empty()) {
        ShowWarning("Код секции должен быть выбран из справочника");
        return false;
    }
    if (!LocalDoc) return true;
    TShop* shop = Shop ? Shop : MainShop;
    const std::string dbName = shop ? shop->DatabaseName() : MainConnectionName;
    const TSelectedRows r = SelectRows(dbName, "SELECT Code, BarCode, FullName, Ed FROM Label WHERE Id = :Id",
                                       {{"Id", db::Value(pnlLabel->IdValue())}});
    db::DataSet& d = *LocalDoc;
    if (d.state() == db::DataSetState::Browse) d.edit();
    cardSetField(d, "IdLabel", db::Value(pnlLabel->IdValue()));
    if (!r.Empty()) {
        cardSetField(d, "Code", db::Value(cardText(r.Rows[0][0])));
        cardSetField(d, "BarCode", db::Value(cardText(r.Rows[0][1])));
        cardSetField(d, "Name", db::Value(cardText(r.Rows[0][2])));
        cardSetField(d, "Ed", db::Value(cardText(r.Rows[0][3])));
    }
    cardSetField(d, "Kol", db::Value(TotalKol));
    cardSetField(d, "IdSection", db::Value(pnlSection->IdValue() > 0 ? pnlSection->IdValue() : 0));
    d.post();
    return true;
}
