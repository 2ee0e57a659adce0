/*
 * The document forms' device calls are answered by looking the device up again on each call and
 * turning a missing one into a plain result. The receipt register comes through cash(), the other
 * devices through equipment(), and the receipt limit, payment kinds and card charges through the
 * shop's ShopKKM. The object itself keeps only the shop pointer, which may be null. AskPayment
 * comes first in a payment; CardPaymentsDone or ReverseCardPayments then follows, on the same
 * dialog object of ShopKKM, once the outcome of the save is known.
 */
#include "documents/forms/DocFormDevices.h"

#include "core/data/StrProc.h"

#include "core/data/CommonSql.h"
#include "documents/ShopDocSave.h"
#include "equipment/BarCodeScaner.h"
#include "equipment/ShopAskChange.h"
#include "equipment/ShopKKM.h"
#include "equipment/csBarCode.h"
#include "equipment/csCash.h"
#include "equipment/csDisplay.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
#include "loyalty/QuaxelBonus.h"
#include "trade/core/Shop.h"

#include <memory>

TDocFormDevices::TDocFormDevices(TShop* Shop) : shop_(Shop) {}

TcsEquipment* TDocFormDevices::equipment() const {
    // The shop's own device set wins over the program-wide one. Either can be null, so callers
    // test the result.
    if (shop_ && shop_->Devices) return shop_->Devices;
    return ProgramEquipment;
}

TcsCash* TDocFormDevices::cash() const {
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    TcsCash* c = r && r->InUse() ? r->Cash() : nullptr;
    // Two switches must both be on, InUse of the document register and DeviceUse of its cash
    // object; with either off the callers see the same null as with no register.
    return c && c->DeviceUse ? c : nullptr;
}

bool TDocFormDevices::RegisterConnected() const {
    TcsCash* c = cash();
    return c && c->Connected();
}

bool TDocFormDevices::PrepareReceipt(int KindChek, bool PrintAfterClose) {
    TcsCash* c = cash();
    if (!c) return false;
    c->Reconnect(true);
    // With PrintAfterClose the register is still reconnected and its closing type reset, only the
    // receipt is not opened yet.
    if (!PrintAfterClose) c->OpenCheck(KindChek);
    c->SetTypeClose(0);
    return true;
}

bool TDocFormDevices::OpenDrawer() {
    TcsCash* c = cash();
    if (!c) return false;
    c->OpenDrawer();
    return true;
}

void TDocFormDevices::ShowDisplayLine(const std::string& Text, int Line) {
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    TcsDisplay* d = r && r->InUse() ? r->Display() : nullptr;
    // The register's own display comes first. The equipment's display stands in only when there is
    // no such object, not when the register's display is switched off.
    if (!d) {
        TcsEquipment* e = equipment();
        d = e ? e->Display : nullptr;
    }
    if (d && d->DeviceUse) d->ShowLine(Text, Line);
}

double TDocFormDevices::ScaleWeight(std::string& Error) {
    TcsEquipment* e = equipment();
    if (!e || !e->Scale) {
        Error = "Ошибка при работе с весами: \rВесы не подключены";
        return 0;
    }
    // Cleared before the reading, so that a reason left from an earlier call is not taken for a
    // new failure.
    Error.clear();
    return e->Scale->ReadWeight(&Error);
}

void TDocFormDevices::Beep(const std::string& Pattern, int Mode) {
    if (TcsEquipment* e = equipment()) e->Beep(Pattern, Mode);
}

bool TDocFormDevices::IsDiscountCardCode(const std::string& Code) {
    return shop_ && shop_->csBarCode && shop_->csBarCode->IsDiscountCardCode(Code);
}

int TDocFormDevices::MaxReceiptRows() const {
    // The limit belongs to a register in use, so without one the answer is 0, no limit, even when
    // ShopKKM is there.
    if (!cash() || !shop_ || !shop_->ShopKKM) return 0;
    return shop_->ShopKKM->GetMaxRowsInCheck();
}

void TDocFormDevices::ReInitScanner() {
    TcsEquipment* e = equipment();
    if (e && e->Scaner && e->Scaner->DeviceUse) e->Scaner->ReInit();
}

void TDocFormDevices::SetScannerLock(int Mode) {
    TcsEquipment* e = equipment();
    if (!e) return;
    // Both scanners get the mode, and the port of each gets it too where it has one, so the two
    // levels stay in step.
    for (TcsScaner* s : {e->Scaner, e->Scaner2}) {
        if (!s) continue;
        s->LockBarCodeEvent = Mode;
        if (s->Port) s->Port->LockBarCodeEvent = Mode;
    }
}

void TDocFormDevices::SetScannerLogs(bool On, const std::string& Path) {
    TcsEquipment* e = equipment();
    if (!e) return;
    for (TcsScaner* s : {e->Scaner, e->Scaner2})
        if (s && s->Port) {
            s->Port->WriteLogs = On;
            s->Port->WriteLogsPath = Path;
        }
}

bool TDocFormDevices::SelectPayList(const Moves& Move, std::string& PayList) {
    PayList.clear();
    // Without the receipt service there is nothing to choose from.
    if (!shop_ || !shop_->ShopKKM) return true;
    // A database whose payment kinds were never set up has none to offer.
    if (CatalogueFields(shop_->Connection(), "KKM_PAYLIST").empty()) return true;
    return shop_->ShopKKM->SelectPayList(Move, PayList);
}

bool TDocFormDevices::AskPayment(TDocPayment& Payment, std::string& Error) {
    Payment.Received = Currency();
    if (!shop_) {
        Error = "Диалог оплаты не подключен";
        return false;
    }
    // The receipt service's dialog keeps the card charges until the
    // document's receipt ends (given back when its save fails).
    std::unique_ptr<TShopAskChange> own;
    if (!shop_->ShopKKM) own = std::make_unique<TShopAskChange>(*shop_);
    // The reference may point into own, which therefore has to live until the function returns.
    TShopAskChange& ask = shop_->ShopKKM ? shop_->ShopKKM->AskChange() : *own;
    // The receipt service's dialog object is shared between payments, so it is cleared before this
    // document's values go in.
    ask.Clear();
    ask.IdDoc = Payment.IdDoc;
    ask.SummaFullCheck = Payment.ReferenceSum;
    ask.SummaCheck = Payment.SumToPay;
    ask.PayList = Payment.PayList;
    ask.KindCheck = Payment.KindChek;
    ask.IdScriptBeforeInput = Payment.IdScript;
    ask.HideChangeWindow = !Payment.ShowChange;
    ask.UseBonus = Payment.UseBonus;
    ask.UseBonusLocal = Payment.UseBonusLocal;
    ask.BonusRows = Payment.Rows;
    try {
        if (!ask.Execute()) {
            Error = "Оплата не принята";
            return false;
        }
    } catch (const std::exception& e) {
        // A payment that could not be asked for is not taken.
        Error = std::string("Оплата не принята: ") + e.what();
        return false;
    }
    Payment.Received = ask.SummaMoney;
    return true;
}

void TDocFormDevices::ReverseCardPayments() {
    if (shop_ && shop_->ShopKKM) shop_->ShopKKM->AskChange().ReverseCardPayments();
}

void TDocFormDevices::CardPaymentsDone() {
    if (shop_ && shop_->ShopKKM) shop_->ShopKKM->AskChange().CardPaymentsDone();
}

TcsQuaxelBonus* TDocFormDevices::Bonus() const {
    TcsEquipment* e = equipment();
    return e ? e->Bonus : nullptr;
}

void TDocFormDevices::LogScannedCode(const std::string& Command, const std::string& Code) {
    if (!shop_) return;
    // The line is the command, a semicolon and the code; the card test comes before writing, so a
    // recognised card number does not reach the log whole.
    shop_->WriteKPMLog(Command + ";" + (IsDiscountCardCode(Code) ? MaskedCardCode(Code) : Code));
}
