#include "documents/forms/DocRowKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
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
    setClientSize(560, 170);

    Panel4 = add<Panel>("Panel4");
    Panel4->setAlign(Align::Top);
    Panel4->setBounds(0, 0, 560, 40);
    Panel4->setCaption("");
    Label4 = Panel4->add<Label>("Label4");
    Label4->setCaption("Товар");
    Label4->setBounds(8, 10, 80, 21);
    lblLabel = Panel4->add<Label>("lblLabel");
    lblLabel->setBounds(100, 10, 450, 21);

    pnlKol = add<Panel>("pnlKol");
    pnlKol->setBounds(3, 42, 554, 36);
    pnlKol->setCaption("");
    lblInputKol = pnlKol->add<Label>("lblInputKol");
    lblInputKol->setCaption("Количество");
    lblInputKol->setBounds(5, 8, 90, 21);
    edtKol = pnlKol->add<TEditNumber>("edtKol");
    edtKol->setBounds(97, 6, 120, 23);
    edtKol->SetLetMinus(false);
    lblEd = pnlKol->add<Label>("lblEd");
    lblEd->setBounds(225, 8, 80, 21);

    pnlInputPrim = add<Panel>("pnlInputPrim");
    pnlInputPrim->setBounds(3, 80, 554, 36);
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
    Panel3->setBounds(0, 130, 560, 40);
    Panel3->setCaption("");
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

TfrmDocRowKart::~TfrmDocRowKart() { datLocalDoc.setDataSet(nullptr); }

void TfrmDocRowKart::FormShow() {
    const bool remarks = MainShop && MainShop->UseDocRowPrim;
    pnlInputPrim->setVisible(remarks);
    if (MainShop) pnlPrim->DatabaseName = MainShop->DatabaseName();
    pnlPrim->PrepareQueries();
    edtKol->SetDecimalCount(KolDecimals);
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartEditing(*row)) return;
    lblLabel->setCaption(rowText(*row, "Code") + "  " + rowText(*row, "name"));
    lblEd->setCaption(rowText(*row, "Ed"));
    const double input = rowNumber(*row, "InputKol");
    edtKol->SetValue(input != 0 ? input : rowNumber(*row, "kol"));
    pnlPrim->SetCodeText(remarks ? rowText(*row, "Prim") : std::string());
    edtKol->setFocus();
}

bool TfrmDocRowKart::BtnOk1Click() {
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartEditing(*row)) {
        setModalResult(mr::Cancel);
        return false;
    }
    const double kol = edtKol->GetValue();
    // What was returned of the row cannot be taken off it.
    const double back = rowNumber(*row, "KolBack");
    if (back > 0 && back > kol) {
        ShowWarning("По данной позиции прошел возврат. Количество не может быть меньше " +
                    qx::db::formatNumber("0.###", back));
        edtKol->setFocus();
        return false;
    }
    (*row)["kol"].setAsFloat(kol);
    if (qx::db::Field* f = row->findField("InputKol")) f->setAsFloat(kol);
    if (qx::db::Field* f = row->findField("InputKolLarge")) f->setAsFloat(0);
    // The remark panel's text, whether picked from the list or typed.
    if (pnlInputPrim->visible())
        if (qx::db::Field* f = row->findField("Prim")) f->setAsString(Trim(pnlPrim->CodeText()));
    setModalResult(mr::Ok);
    return true;
}

TfrmDocRowKart& SharedDocRowKart() {
    static Watch<TfrmDocRowKart> card;
    if (!card) card = app().createForm<TfrmDocRowKart>("frmDocRowKart");
    return *card.get();
}
