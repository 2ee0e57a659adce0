#include "payments/PlatByDocForm.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/value/FieldText.h"
#include "documents/ReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatForming.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"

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
    if (!card.PrepareData(idDoc_, Kind, Oper)) return false;
    if (card.showModal() != mr::Ok) return false;
    std::string error;
    if (!card.WriteOpl(Kind.Id > 0 ? Kind.PlatOperByDefault : Oper.PlatOperByDefault, error)) {
        ShowError(error);
        return false;
    }
    Changed = true;
    Refresh();
    return true;
}

void InstallPaymentsReestrCommandLinks() {
    TReestrLinks& l = ReestrLinks();
    auto pay = [] { return &MainShop->Service<TShopPlatByDoc>(); };
    l.ShowPlatByDoc = [](int IdDoc, const Moves& Kind, const Opers& Oper, const std::string& Caption, Currency Summa,
                         Currency& Paid, double& PaidV, bool& Changed) {
        if (!MainShop) return false;
        TfrmPlatByDoc w(*MainShop);
        w.Open(IdDoc, Kind, Oper, Caption, Summa);
        w.showModal();
        Paid = w.PaidSum;
        PaidV = w.PaidSumV;
        Changed = w.Changed;
        return true;
    };
    l.ShowPlatByDocKart = [](const TPaymentCardInput& In, Currency& Paid, double& PaidV) {
        if (!MainShop) return false;
        // One card for the program, kept between payments.
        TfrmPlatByDocKart& card = *SharedPlatByDocKart(*MainShop);
        if (!card.PrepareData(In.IdDoc, In.Kind, In.Oper)) return false;
        card.SummaToPay->SetValue(In.SummaToPay.toDouble());
        card.PaidSum->SetValue(In.SummaToPay.toDouble());
        card.SummaToPayV->SetValue(In.SummaToPayV);
        card.PaidSumV->SetValue(In.SummaToPayV);
        if (card.showModal() != mr::Ok) return false;
        Paid = card.PaidSum->GetCurrencyValue();
        PaidV = card.PaidSumV->GetValue();
        // A larger sum than is left to pay only where the setting allows it.
        if (!In.AllowAnySumma && Paid > In.SummaToPay) Paid = In.SummaToPay;
        if (!In.AllowAnySumma && PaidV > In.SummaToPayV) PaidV = In.SummaToPayV;
        if (PaidV < 0) PaidV = 0;
        card.PaidSum->SetValue(Paid.toDouble());
        card.PaidSumV->SetValue(PaidV);
        if (Paid.raw() <= 0 && PaidV <= 0) return true;
        std::string error;
        const int idOper = In.Kind.Id > 0 ? In.Kind.PlatOperByDefault : In.Oper.PlatOperByDefault;
        if (!card.WriteOpl(idOper, error)) {
            ShowError(error);
            return false;
        }
        return true;
    };
    l.WritePaidSums = [pay](int IdDoc, Currency Sum, double SumV, bool Add, std::string& Error) {
        TShopPlatByDoc* p = pay();
        const bool ok = Add ? p->AddSummaOpl(IdDoc, Sum, SumV) : p->SetSummaOpl(IdDoc, Sum, SumV);
        Error = p->LastError;
        return ok;
    };
    l.GetPlatSummaV = [pay](int IdPlat, int Kind) { return pay()->GetPlatSummaV(IdPlat, Kind); };
    l.CheckSummaToOpl = [pay](int IdPlat, Currency& Sum, bool Correct, int Kind) {
        return pay()->CheckSummaToOpl(IdPlat, Sum, Correct, Kind);
    };
    l.MovePlatFromInvoice = [pay](int IdDoc, int Kind, std::string& Error) {
        TShopPlatByDoc* p = pay();
        const bool ok = p->MovePlatFromInvoice(IdDoc, Kind);
        Error = p->LastError;
        return ok;
    };
    l.AllocatePayment = [pay](int IdPlat, bool ForOrders, bool AskDeletePlatOutDoc, bool Quiet) {
        return pay()->AllocatePayment(IdPlat, ForOrders, AskDeletePlatOutDoc, Quiet);
    };
    l.StornoPayment = [pay](int IdPlat) { return pay()->StornoPayment(IdPlat); };
    l.AllocateAdvances = [pay](int IdDoc) { return pay()->AllocateAdvances(IdDoc); };
    l.AutoAllocateDoc = [pay](int IdPlat, int Kind, std::string& Error) {
        return pay()->AutoAllocateDoc(IdPlat, Kind, Error);
    };
    l.DeleteByPlat = [pay](int IdPlat, int Kind, const std::string& Note, std::string& Error) {
        return pay()->DeleteByPlat(IdPlat, Kind, true, Note, true, Error);
    };
    l.PlatWithSumma2 = [pay](bool Customer) {
        TShopPlatByDoc* p = pay();
        if (MainShop->csCommonSetting) p->ReadSumma2Settings(*MainShop->csCommonSetting);
        return Customer ? p->IsCustomerPlatWithSumma2 : p->IsSupplierPlatWithSumma2;
    };
}
