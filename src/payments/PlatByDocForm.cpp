#include "payments/PlatByDocForm.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/value/FieldText.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocSettings.h"
#include "payments/PlatForming.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"

#include <algorithm>

using namespace qx::ui;

TfrmPlatByDoc::TfrmPlatByDoc(TShop& Shop, Component* owner) : TFormKart(owner), shop_(Shop) {
    setName("frmPlatByDoc");
    setCaption("Платежи по документу");
    setClientSize(520, 320);
    lstPlat = add<ListBox>("lstPlat");
    lstPlat->setBounds(8, 8, 504, 240);
    lblSumma = add<Label>("lblSumma");
    lblSumma->setBounds(8, 256, 504, 16);
    auto* add = this->add<Button>("btnAdd");
    add->setCaption("Внести оплату");
    add->setBounds(8, 284, 140, 26);
    add->OnClick = [this](Component*) { AddPayment(); };
    auto* ok = this->add<Button>("btnOk");
    ok->setCaption("OK");
    ok->setBounds(432, 284, 80, 26);
    ok->OnClick = [this](Component*) { setModalResult(mr::Ok); };
}

void TfrmPlatByDoc::Open(int IdDoc, const Moves& DocKind, const Opers& DocOper, const std::string& Caption,
                         Currency Summa) {
    idDoc_ = IdDoc;
    Kind = DocKind;
    Oper = DocOper;
    DocSumma = Summa;
    setCaption(Caption);
    Refresh();
}

void TfrmPlatByDoc::Refresh() {
    // Only posted payments count in what the document has been paid.
    const TSelectedRows rows =
        SelectRows(MainConnectionName,
                   "SELECT m.NDoc, m.DateDoc, p.Summa, p.SummaV FROM PlatByDoc p JOIN Main m ON m.Id = p.IdPlat\n"
                   "WHERE p.IdDoc = :IdDoc AND m.Status >= 1 ORDER BY m.DateDoc, p.Id",
                   {{"IdDoc", qx::db::Value(idDoc_)}});
    Lines.clear();
    PaidSum = Currency();
    PaidSumV = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const Currency sum = rows.Field(i, "SUMMA").isNull() ? Currency()
                                                             : Currency::fromDouble(rows.Field(i, "SUMMA").asNumber());
        PaidSum += sum;
        if (!rows.Field(i, "SUMMAV").isNull()) PaidSumV += rows.Field(i, "SUMMAV").asNumber();
        const std::string date =
            rows.Field(i, "DATEDOC").isNull()
                ? std::string()
                : FormatDateTime("dd.mm.yyyy", rows.Field(i, "DATEDOC").asDateTime());
        Lines.push_back("№ " + Trim(rows.Field(i, "NDOC").asString()) + " от " + date + "  " +
                        qx::db::formatNumber("0.00", sum.toDouble()));
    }
    lstPlat->setItems(Lines);
    lblSumma->setCaption("Сумма документа: " + qx::db::formatNumber("0.00", DocSumma.toDouble()) +
                         "   Оплачено: " + qx::db::formatNumber("0.00", PaidSum.toDouble()));
}

bool TfrmPlatByDoc::AddPayment() {
    TfrmPlatByDocKart& card = *SharedPlatByDocKart(shop_);
    if (!card.SetDoc(idDoc_)) return false;
    card.IsAllowInputAnySumma = shop_.Service<TPlatByDocSettings>().IsAllowInputAnySumma;
    card.DocMove = Kind;
    card.DocOper = Oper;
    card.IsNewPlat = true;
    const Currency rest = DocSumma - PaidSum;
    card.MaxSumma = rest.raw() > 0 ? rest : Currency();
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT SummaV FROM Main WHERE Id = :Id",
                                       {{"Id", qx::db::Value(idDoc_)}});
    const double summaV = h.Empty() || h.Rows[0][0].isNull() ? 0.0 : h.Rows[0][0].asNumber();
    card.MaxSummaV = std::max(0.0, summaV - PaidSumV);
    if (card.showModal() != mr::Ok) return false;
    Changed = true;
    Refresh();
    return true;
}
