#include "payments/PlatForming.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopDocSave.h"
#include "payments/PlatByDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;

namespace {

std::unique_ptr<TcsViewQuery> mainRow(TShop& Shop, int IdDoc) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&Shop.Connection());
    q->SetSQL("SELECT * FROM Main WHERE Id = :Id");
    q->ParamByName("Id") = qx::db::Value(IdDoc);
    q->open();
    return q;
}

using qx::db::valueOf;

} // namespace

TfrmPlatByDocKart::TfrmPlatByDocKart(TShop& Shop, Component* owner) : TFormKart(owner), shop_(Shop) {
    setName("frmPlatByDocKart");
    setCaption("Оплата по документу");
    setClientSize(360, 120);
    setBorderStyle(BorderStyle::Dialog);
    auto* l1 = add<Label>();
    l1->setCaption("Сумма к оплате");
    l1->setBounds(12, 16, 150, 16);
    SummaToPay = add<TEditNumber>("SummaToPay");
    SummaToPay->setBounds(170, 12, 170, 24);
    SummaToPay->setReadOnly(true);
    auto* l2 = add<Label>();
    l2->setCaption("Оплачено");
    l2->setBounds(12, 48, 150, 16);
    PaidSum = add<TEditNumber>("PaidSum");
    PaidSum->setBounds(170, 44, 170, 24);
    auto* l3 = add<Label>();
    l3->setCaption("К оплате в валюте");
    l3->setBounds(12, 80, 150, 16);
    SummaToPayV = add<TEditNumber>("SummaToPayV");
    SummaToPayV->setBounds(170, 76, 170, 24);
    SummaToPayV->setReadOnly(true);
    auto* l4 = add<Label>();
    l4->setCaption("Оплачено в валюте");
    l4->setBounds(12, 112, 150, 16);
    PaidSumV = add<TEditNumber>("PaidSumV");
    PaidSumV->setBounds(170, 108, 170, 24);
    for (TEditNumber* e : {SummaToPayV, PaidSumV}) e->SetDecimalCount(4);
    setClientSize(360, 150);
}

bool TfrmPlatByDocKart::PrepareData(int IdDoc, const Moves& DocMove, const Opers&) {
    idDoc_ = IdDoc;
    move_ = DocMove;
    auto h = mainRow(shop_, IdDoc);
    if (h->isEmpty()) return false;
    auto num = [&](const char* Name) {
        const qx::db::Value v = valueOf(*h, Name);
        return v.isNull() ? 0.0 : v.asNumber();
    };
    const double toPay = num("Summa") - num("SummaOpl");
    SummaToPay->setValue(toPay);
    PaidSum->setValue(toPay);
    const double toPayV = std::max(0.0, num("SummaV") - num("SummaOplV") - num("SummaBackV"));
    SummaToPayV->setValue(toPayV);
    PaidSumV->setValue(toPayV);
    DatePlat = h->fieldByName("DateDoc").asDateTime();
    NDoc = Trim(valueOf(*h, "NDoc").asString());
    return true;
}

bool TfrmPlatByDocKart::WriteOpl(int IdTypeOper, std::string& Error) {
    try {
        auto h = mainRow(shop_, idDoc_);
        if (h->isEmpty() || IdTypeOper <= 0) {
            Error = "Не определен документ или объект учета оплаты";
            return false;
        }
        OwnGlobalTransaction tx(shop_.Connection());
        const int idPlat = shop_.idGenerator().NextId("Main");
        const int64_t paid = PaidSum->valueScaled4();
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdSpr2, Summa, SummaV, IdCurrency, CursV, "
                 "Status, typs, IdParentDoc, TypeMove) VALUES (:Id, :DateDoc, :NDoc, :IdType1, :IdSpr1, :IdSpr2, "
                 ":Summa, :SummaV, :IdCurrency, :CursV, 1, 1, :IdParentDoc, :TypeMove)");
        q.ParamByName("Id") = qx::db::Value(idPlat);
        q.ParamByName("DateDoc") = valueOf(*h, "DateDoc");
        q.ParamByName("NDoc") = qx::db::Value(NDoc);
        q.ParamByName("IdType1") = qx::db::Value(IdTypeOper);
        q.ParamByName("IdSpr1") = valueOf(*h, "IdSpr1");
        q.ParamByName("IdSpr2") = valueOf(*h, "IdSpr2");
        q.ParamByName("Summa") = qx::db::Value(Currency::fromRaw(paid));
        // The payment carries what it pays in currency, not the document's
        // whole currency sum.
        const double paidV = PaidSumV->GetValue();
        q.ParamByName("SummaV") = qx::db::Value(paidV);
        q.ParamByName("IdCurrency") = valueOf(*h, "IdCurrency");
        q.ParamByName("CursV") = valueOf(*h, "CursV");
        q.ParamByName("IdParentDoc") = qx::db::Value(idDoc_);
        q.ParamByName("TypeMove") = qx::db::Value(move_.TypeMove);
        q.ExecSQL();
        TcsViewQuery link;
        link.SetSQLConnection(&shop_.Connection());
        link.SetSQL("INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, Summa, SummaV) VALUES (:Id, :IdDoc, :IdPlat, :Summa, "
                    ":SummaV)");
        link.ParamByName("SummaV") = qx::db::Value(paidV);
        link.ParamByName("Id") = qx::db::Value(shop_.idGenerator().NextId("PlatByDoc"));
        link.ParamByName("IdDoc") = qx::db::Value(idDoc_);
        link.ParamByName("IdPlat") = qx::db::Value(idPlat);
        link.ParamByName("Summa") = qx::db::Value(Currency::fromRaw(paid));
        link.ExecSQL();
        tx.commit();
        // The payment and the document it pays get their entries anew where
        // the enterprise books them as documents change; what fails there is
        // in the run's protocol, and the payment stays.
        const TDocPostingLinks& links = DocPostingLinks();
        if (links.EntrySettings && links.GenEntries && links.EntrySettings(shop_).AutoGenOperByDoc) {
            std::string ignored;
            links.GenEntries(shop_, {idPlat, idDoc_}, ignored);
        }
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

namespace {
Watch<TfrmPlatByDocKart> sharedCard;
} // namespace

TfrmPlatByDocKart* SharedPlatByDocKart(TShop& Shop) {
    if (TfrmPlatByDocKart* c = sharedCard.get(); c && &c->Shop() != &Shop) FreeSharedPlatByDocKart();
    if (!sharedCard.get()) sharedCard = app().createForm<TfrmPlatByDocKart>("frmPlatByDocKart", Shop);
    return sharedCard.get();
}

void FreeSharedPlatByDocKart() {
    TfrmPlatByDocKart* c = sharedCard.get();
    sharedCard = Watch<TfrmPlatByDocKart>();
    if (c) c->free();
}

bool DeletePlatByDoc(TShop& Shop, int IdDoc, std::string& Error) {
    try {
        // The payments it formed before go with their links: unchecked, and
        // their sums follow when the payments themselves go.
        return Shop.Service<TShopPlatByDoc>().DeleteByDoc(IdDoc, false, "Формирование оплаты по документу", false,
                                                           Error);
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

bool FormPlatByDoc(TShop& Shop, int IdDoc, const Moves& DocMove, const Opers& Oper, std::string& Error) {
    TfrmPlatByDocKart card(Shop);
    if (!card.PrepareData(IdDoc, DocMove, Oper)) {
        Error = "Документ не найден";
        return false;
    }
    auto h = mainRow(Shop, IdDoc);
    const qx::db::Value idMoves = valueOf(*h, "IdMoves");
    int idOper = !idMoves.isNull() && idMoves.asInt64() >= 1 ? DocMove.PlatOperByDefault : Oper.PlatOperByDefault;
    const Variant chosen = ReportVariables().Get("USER_PLATBYDOCTYPEOPERDEFAULT");
    if (!chosen.isEmpty()) {
        const std::string text = Trim(chosen.asString());
        const int v = StrToIntSafe(text);
        if (v > 0 && std::to_string(v) == text) idOper = v;
    }
    // The payment takes the next number of its object's counter when the
    // object numbers its documents itself: the second counter for payments
    // of incoming documents, the first for any other.
    if (idOper > 0) {
        Opers payOper;
        if (Shop.ReadOpers(idOper, payOper)) {
            std::string number;
            if (DocMove.TypeMove == "+" && payOper.MakeN2)
                Shop.GetNewNDoc("", "", 0, idOper, 0, number);
            else if (DocMove.TypeMove != "+" && payOper.MakeN1)
                Shop.GetNewNDoc("", "", idOper, 0, 0, number);
            if (!number.empty()) card.NDoc = number;
        }
    }
    return card.WriteOpl(idOper, Error);
}

void InstallPlatForming() {
    TDocPaymentHooks hooks;
    hooks.DeleteByDoc = DeletePlatByDoc;
    hooks.MakePlatByDoc = FormPlatByDoc;
    SetDocPaymentHooks(std::move(hooks));
}
