/*
 * Runs the dialog in which the cashier reads a gift certificate to pay with it, to sell it or only
 * to look at it. A code comes from the scanner hook or from typed keys ended by Enter; both ways
 * meet in BarCodeEvent, which cleans it and looks it up in the local tables or on the server. In
 * payment mode both look-ups hand the remaining sum to payment, which adds the certificate to the
 * list in the shared cert_ object and works out what is paid. The outcome is left in cert_ (code,
 * bar code, id, Confirmed) and in PaySum. CheckSum has to be set before a code is read in payment
 * mode, since the paid amount is capped by it.
 */
#include "loyalty/frmQuaxelSaleCert.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "loyalty/QuaxelBonus.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/value/DateTime.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"

using namespace qx::ui;

// The position in the array is the state number, so the order is fixed: the look-ups compare with
// 1, 2 and 3, and setState uses the number as the list index.
const char* const kCertStates[6] = {"0. Выпущен",          "1. Передан для активации", "2. Активирован",
                                    "3. Частично погашен", "4. Полностью погашен",     "5. Просрочен (аннулирован)"};

namespace {

// An empty value gives an empty string, and trailing blanks are cut, so the result can go straight
// into an edit or a message.
std::string text0(const Variant& v) { return v.isEmpty() ? std::string() : TrimRight(v.toString()); }

// An empty value and one that does not convert both give zero. On the server path in payment mode
// a zero rest means that the certificate is not confirmed.
Currency money0(const Variant& v) {
    if (v.isEmpty()) return {};
    try {
        return v.toMoney();
    } catch (const std::exception&) {
        return {};
    }
}

// The date may arrive as text or as a real date, and both end up as dd.mm.yyyy. An empty date
// gives an empty string; a value that cannot be converted is shown as it came rather than stopping
// the look-up.
std::string dateText(const Variant& v) {
    if (v.isEmpty()) return {};
    try {
        const TDateTime d = v.isText() ? StrToDateTimeSafe(*v.asText()) : v.asDateTime();
        return d.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", d);
    } catch (const std::exception&) {
        return text0(v);
    }
}

std::string certSumText(Currency v) { return FormatMoney(v); }

} // namespace

TfrmQuaxelSaleCert::TfrmQuaxelSaleCert(TcsQuaxelSaleCert& Cert, Component* owner) : TFormKart(owner), cert_(Cert) {
    setName("frmQuaxelSaleCert");
    setCaption("Бонусная система QuaxelBonus");
    // The bare caption is kept before a mode adds its suffix. SetMode builds from this copy, so
    // calling it again does not pile suffixes up.
    BaseCaption = caption();
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    // The form has to see keys ahead of the focused control, because the code is collected by the
    // form and not by an edit.
    setKeyPreview(true);
    setBounds(0, 0, 560, 340);
    pcCertInfo = add<PageControl>("pcCertInfo");
    pcCertInfo->setBounds(8, 8, 446, 230);
    tsCertInput = pcCertInfo->addPage("tsCertInput", "Считайте код сертификата");
    lblMessage = tsCertInput->add<Label>("lblMessage");
    lblMessage->setBounds(8, 8, 426, 180);
    lblMessage->setWordWrap(true);
    tsCertInfo = pcCertInfo->addPage("tsCertInfo", "Информация");
    pnlInfo = tsCertInfo->add<Panel>("pnlInfo");
    pnlInfo->setBounds(0, 0, 438, 200);
    pnlInfo->setEnabled(false);
    auto label = [this](const char* name, const char* text, int y) {
        Label* l = pnlInfo->add<Label>(name);
        l->setCaption(text);
        l->setBounds(8, y + 2, 130, 17);
        return l;
    };
    auto field = [this](const char* name, int y, int w) {
        Edit* e = pnlInfo->add<Edit>(name);
        e->setBounds(140, y, w, 21);
        e->setReadOnly(true);
        return e;
    };
    label("lblCertCode", "Номер", 8);
    edtCertCode = field("edtCertCode", 8, 280);
    lblBonus = label("lblBonus", "Сумма", 34);
    edtSumma = field("edtSumma", 34, 120);
    lblCanPay = label("lblCanPay", "Сумма оплаты", 60);
    edtSummaPay = field("edtSummaPay", 60, 120);
    label("lblDevision", "Подразделение", 86);
    edtDevision = field("edtDevision", 86, 280);
    label("lblDateSale", "Дата продажи", 112);
    edtDateSale = field("edtDateSale", 112, 120);
    label("lblState", "Состояние", 138);
    cmbState = pnlInfo->add<ComboBox>("cmbState");
    cmbState->setBounds(140, 138, 280, 21);
    cmbState->setItems(std::vector<std::string>(std::begin(kCertStates), std::end(kCertStates)));
    cmbState->setReadOnly(true);
    lblErrorMsg = tsCertInfo->add<Label>("lblErrorMsg");
    lblErrorMsg->setBounds(8, 168, 426, 17);
    pnlCertSumma = add<Panel>("pnlCertSumma");
    pnlCertSumma->setBounds(8, 244, 446, 24);
    Label* q = pnlCertSumma->add<Label>("lblQuantityCaption");
    q->setCaption("Количество:");
    q->setBounds(4, 4, 80, 17);
    lblCertQuantity = pnlCertSumma->add<Label>("lblCertQuantity");
    lblCertQuantity->setBounds(90, 4, 60, 17);
    Label* sc = pnlCertSumma->add<Label>("lblSummaCaption");
    sc->setCaption("Сумма:");
    sc->setBounds(180, 4, 60, 17);
    lblCertSumma = pnlCertSumma->add<Label>("lblCertSumma");
    lblCertSumma->setBounds(246, 4, 120, 17);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("Продолжить");
    btnOk->setBounds(220, 276, 120, 25);
    btnOk->setModalResult(mr::Ok);
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(348, 276, 106, 25);
    // Cancelling drops the whole payment list along with the code and the id, so certificates read
    // earlier in the same dialog do not stay behind.
    btnCancel->OnClick = [this](Component*) {
        cert_.CertCode.clear();
        cert_.CertBarCode.clear();
        cert_.CertId = -1;
        cert_.ClearCertificates();
        setModalResult(mr::Cancel);
    };
    OnShow = [this](Component*) { formShow(); };
    // Both deactivating and hiding lead here, so ReleaseScaner may be called more than once for
    // one showing.
    auto giveBack = [this](Component*) {
        try {
            if (cert_.ReleaseScaner) cert_.ReleaseScaner(this);
        } catch (const std::exception&) {
            // A scanner that cannot be switched leaves the dialog usable.
        }
    };
    OnDeactivate = giveBack;
    OnHide = giveBack;
    OnDialogKey = [](Component*, KeyCode key, ShiftState) { return key == vk::Return; };
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Keys pressed with a modifier are left alone: Shift+Enter neither ends a code nor closes
        // the dialog.
        if (shift != shift::None) return;
        if (key == vk::Escape) {
            key = 0;
            edtCertCode->setText("");
            cert_.CertCode.clear();
            cert_.CertBarCode.clear();
            cert_.Confirmed = false;
            setModalResult(mr::Cancel);
        } else if (key == vk::Return) {
            key = 0;
            // Enter has two meanings. With characters in the buffer it ends the code; with an
            // empty buffer it closes the dialog. The buffer is emptied before the look-up, so the
            // next code starts afresh and a second Enter closes instead of searching again.
            if (!KeyBuffer.empty()) {
                std::string code = std::exchange(KeyBuffer, {});
                BarCodeEvent(code);
            } else if (!cert_.Confirmed) {
                // Enter with nothing typed and nothing confirmed still closes with Ok, but with
                // zero sums and empty codes. A caller therefore has to look at Confirmed or the
                // sums and not at the modal result alone.
                PaySum = CheckSum = {};
                cert_.CertCode.clear();
                cert_.CertBarCode.clear();
                edtCertCode->setText("");
                cert_.Confirmed = false;
                setModalResult(mr::Ok);
            } else {
                setModalResult(mr::Ok);
            }
        }
    };
    OnKeyPress = [this](Component*, char32_t& ch) {
        // Control characters such as Enter and Backspace stay out of the buffer; Enter is dealt
        // with in OnKeyDown.
        if (ch < 32) return;
        // The character is stored as UTF-8, so a Cyrillic "Ж" put ahead of the code by the reader
        // arrives whole at NormalizeCardCode, which strips it. Zeroing ch afterwards keeps the
        // character from the focused control.
        KeyBuffer += EncodeUtf8(std::u32string(1, ch));
        ch = 0;
    };
    // This comes last because SetMode writes to controls created above.
    SetMode(0);
}

// Any value other than 0 and 1 is treated as check mode. FewPays is read here and not later, so
// when that flag changes SetMode must be called again for the totals panel to follow.
void TfrmQuaxelSaleCert::SetMode(int AMode) {
    Mode = AMode;
    if (Mode == 0) {
        setCaption(BaseCaption + ". Оплата подарочным сертификатом");
        btnOk->setCaption("Продолжить");
        lblBonus->setCaption("Сумма остатка");
        lblCanPay->setCaption("Сумма оплаты");
        lblCanPay->setVisible(true);
        edtSummaPay->setVisible(true);
        pnlCertSumma->setVisible(cert_.FewPays);
    } else if (Mode == 1) {
        setCaption(BaseCaption + ". Продажа подарочного сертификата");
        btnOk->setCaption("Зарегистрировать");
        lblBonus->setCaption("Номинал");
        lblCanPay->setCaption("Сумма внесения");
        lblCanPay->setVisible(true);
        edtSummaPay->setVisible(true);
        pnlCertSumma->setVisible(false);
    } else {
        pnlCertSumma->setVisible(false);
        setCaption(BaseCaption + ". Проверка информации о сертификате");
        btnOk->setCaption("Закрыть");
        lblBonus->setCaption("Сумма остатка");
        lblCanPay->setVisible(false);
        edtSummaPay->setVisible(false);
    }
}

// Each showing starts with no code, nothing confirmed and OK disabled. The payment list, Mode,
// PaySum and CheckSum are not touched, so values set by the caller beforehand survive.
void TfrmQuaxelSaleCert::formShow() {
    try {
        if (cert_.TakeScaner) cert_.TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
    } catch (const std::exception&) {
        // Without the scanner the code is typed.
    }
    KeyBuffer.clear();
    // The input page is made visible and active before the other one is hidden, so the active page
    // is not a hidden one. showInfo keeps the same order the other way round.
    tsCertInput->setTabVisible(true);
    pcCertInfo->setActivePage(tsCertInput);
    btnOk->setEnabled(false);
    tsCertInfo->setTabVisible(false);
    lblMessage->setCaption("");
    edtCertCode->setText("");
    cert_.CertBarCode.clear();
    cert_.CertCode.clear();
    cert_.Confirmed = false;
}

int TfrmQuaxelSaleCert::ShownState() const { return cmbState->itemIndex(); }

// A number outside 0 to 5 selects nothing: 3 shows the fourth entry, while 6 or -1 clears the
// choice.
void TfrmQuaxelSaleCert::setState(int State) { cmbState->setItemIndex(State >= 0 && State < 6 ? State : -1); }

void TfrmQuaxelSaleCert::setSumma(Currency v) {
    summa_ = v;
    edtSumma->setText(certSumText(v));
}

void TfrmQuaxelSaleCert::setSummaPay(Currency v) {
    summaPay_ = v;
    edtSummaPay->setText(certSumText(v));
}

void TfrmQuaxelSaleCert::showInfo() {
    tsCertInfo->setTabVisible(true);
    pcCertInfo->setActivePage(tsCertInfo);
    tsCertInput->setTabVisible(false);
    btnOk->setEnabled(true);
    // Focus moves to OK only when the dialog is on screen, as a look-up can also be called while
    // it is not visible.
    if (visible() && btnOk->canFocus()) btnOk->setFocus();
}

// The sum shown is what remains on the listed certificates, which may be more than they pay of
// this receipt.
void TfrmQuaxelSaleCert::paymentPanel() {
    lblCertQuantity->setCaption(std::to_string(cert_.CertificateCount()));
    lblCertSumma->setCaption(certSumText(cert_.CertificatesRest()));
}

// The code is cleaned in the caller's own string. State and messages of the previous certificate
// are wiped first, so a look-up that fails early does not show them beside the new result.
void TfrmQuaxelSaleCert::BarCodeEvent(std::string& Code) {
    Code = NormalizeCardCode(Code);
    setState(-1);
    lblErrorMsg->setCaption("");
    lblMessage->setCaption("");
    if (cert_.UseLocalData) localLookUp(Code);
    else serverLookUp(Code);
    // The totals are refreshed after refusals too, because some of them empty the list.
    if (Mode == 0) paymentPanel();
}

// The search itself filters by state, so a certificate in the wrong state is reported as not
// found, unlike on the server path, which names the state problem. The left join keeps
// certificates that have no trading object.
void TfrmQuaxelSaleCert::localLookUp(const std::string& Code) {
    std::string sql = " select \n c.*, \n t.ID as TRADE_ID, \n t.CODE  as TRADE_CODE, \n t.NAME  as TRADE_NAME          , \n"
                      " t.ADDRESS_TOWN  as TRADE_ADDRESS_TOWN  , \n t.ADDRESS_STREET as TRADE_ADDRESS_STREET, \n"
                      " t.ADDRESS_HOME  as TRADE_ADDRESS_HOME \n from BONUS_CERT c \n"
                      " left join bonus_tradingobjects t on t.ID = c.idtradingobject \n where c.BARCODE = :BARCODE";
    // Payment takes state 2 only, so a partly spent certificate (3) is not found here; sale takes
    // state 1, and check mode has no filter.
    if (Mode == 0) sql += "\nand c.CERTSTATE = 2";
    if (Mode == 1) sql += "\nand c.CERTSTATE = 1";
    // Only the first 15 characters are searched for: an 18-character code loses its last three.
    // The shortened code is also the one kept in CertBarCode.
    const std::string barCode = Trim(StrLeft(Code, 15));
    const TSelectedRows rows = SelectRows(MainShop ? MainShop->DatabaseName() : std::string("RADerovi"), sql,
                                          {{"BARCODE", Variant(barCode)}});
    auto value = [&](const char* name) { return rows.Empty() ? Variant::null() : Variant(rows.First(name)); };
    // Zero stands for "not found". The constant below is written on each look-up when there is a
    // shop, so a failed search stores 0 over the previous id.
    cert_.CertId = rows.Empty() ? 0 : static_cast<int>(value("ID").asIntOr(0));
    if (MainShop) MainShop->SetConst("IdBonusCert_Card", Variant(cert_.CertId));
    cert_.CertCode = text0(value("CODE"));
    cert_.CertBarCode = barCode;
    edtCertCode->setText(cert_.CertCode);
    if (cert_.CertId > 0) {
        setState(static_cast<int>(value("CERTSTATE").asIntOr(-1)));
        edtDevision->setText(text0(value("TRADE_NAME")));
        lblBonus->setVisible(true);
        edtSumma->setVisible(true);
        edtDateSale->setText(dateText(value("DATEACTIVATION")));
        setSumma(money0(value("SUMREST")));
        if (Mode == 0) {
            payment(summa_, Code);
        } else {
            // Outside payment mode nothing is calculated: PaySum is shown as it stands.
            setSummaPay(PaySum);
            lblErrorMsg->setCaption("");
            lblMessage->setCaption("");
            showInfo();
            cert_.CertCode = edtCertCode->text();
            cert_.Confirmed = true;
        }
    } else {
        edtDevision->setText("");
        setSumma({});
        setSummaPay({});
        PaySum = {};
        tsCertInput->setTabVisible(true);
        pcCertInfo->setActivePage(tsCertInput);
        cert_.Confirmed = false;
        btnOk->setEnabled(false);
        edtDateSale->setText("");
        cert_.CertCode.clear();
        cert_.CertBarCode.clear();
        lblMessage->setCaption("Сертификат не найден в базе");
    }
}

void TfrmQuaxelSaleCert::serverLookUp(const std::string& Code) {
    TCertInfoByBarCode& info = cert_.CertInfo();
    info.Open(Code);
    // Shared by both refusals: the sums are zeroed and the input page returns, so another code can
    // be read without reopening the dialog.
    auto refuseInput = [&] {
        setSumma({});
        setSummaPay({});
        PaySum = {};
        edtDateSale->setText("");
        tsCertInfo->setTabVisible(false);
        tsCertInput->setTabVisible(true);
        pcCertInfo->setActivePage(tsCertInput);
        cert_.Confirmed = false;
        btnOk->setEnabled(false);
    };
    // An error of the request also empties the payment list, whereas a certificate refused below
    // for its state leaves the list as it was.
    if (info.ErrorCode() != 0) {
        lblMessage->setCaption(info.ErrorMessage());
        cert_.CertCode.clear();
        cert_.CertBarCode.clear();
        cert_.CertId = -1;
        cert_.ClearCertificates();
        edtCertCode->setText("");
        refuseInput();
        return;
    }
    const Variant id = info.GetField("ID"), state = info.GetField("CERTSTATE");
    const std::string code = text0(info.GetField("CODE"));
    const int s = state.isEmpty() ? -1 : static_cast<int>(state.asIntOr(-1));
    bool accepted = false;
    if (!id.isEmpty() && !state.isEmpty()) {
        // Payment takes an activated certificate (2), and a partly spent one (3) unless
        // certificates must be spent whole. Sale takes state 1 only; check mode takes any state as
        // long as both id and state came back.
        if (Mode == 0) accepted = s == 2 || (s == 3 && !cert_.PayFullSumma);
        else if (Mode == 1) accepted = s == 1;
        else accepted = true;
    }
    if (!accepted) {
        refuseInput();
        // The actual state is still selected in the list after a refusal, since BarCodeEvent has
        // cleared it.
        if (!state.isEmpty()) setState(s);
        if (id.isEmpty()) lblMessage->setCaption("Сертификат не найден в базе");
        else if (s != 2) lblMessage->setCaption("Сертификат № " + code + " не активен");
        else lblMessage->setCaption("Сертификат № " + code + " уже активен");
        return;
    }
    setState(s);
    cert_.CertId = static_cast<int>(id.asIntOr(-1));
    edtCertCode->setText(code);
    if (!info.GetField("TRADE_NAME").isEmpty()) edtDevision->setText(text0(info.GetField("TRADE_NAME")));
    lblBonus->setVisible(true);
    edtSumma->setVisible(true);
    edtDateSale->setText(dateText(info.GetField("DateActivation")));
    setSumma(money0(info.GetField("SumRest")));
    if (Mode == 0) {
        payment(summa_, Code);
        return;
    }
    setSummaPay(PaySum);
    cert_.Confirmed = true;
    // The code that was read is kept, also after a sale on the server.
    cert_.CertCode = edtCertCode->text();
    cert_.CertBarCode = Code;
    showInfo();
}

// Adds the certificate to the list and works out the payment. With a receipt of 1000, 700 already
// listed and a new certificate of 500, the new one pays min(500, 300) = 300. The dialog then shows
// the total for the whole list, capped by the receipt, and not this single share.
void TfrmQuaxelSaleCert::payment(Currency Rest, const std::string& Code) {
    // Without several certificates the one read replaces the one before, so
    // the whole receipt is left for it.
    const Currency rest = CheckSum - (cert_.FewPays ? cert_.CertificatesRest() : Currency());
    const Currency pay = std::min(Rest, rest);
    // The id is copied because CertId is set to 0 in the refusal below, before the list is
    // filtered by it.
    const int id = cert_.CertId;
    cert_.AddCertificate(id, cert_.UseLocalData ? cert_.CertCode : edtCertCode->text(),
                         cert_.UseLocalData ? cert_.CertBarCode : Code, Rest, pay);
    setSummaPay(std::min(cert_.CertificatesRest(), CheckSum));
    // When certificates must be spent whole, the listed total may equal the receipt but not exceed
    // it: 1000 for a receipt of 1000 passes, 1500 is refused.
    if (cert_.PayFullSumma && cert_.CertificatesRest() > CheckSum) {
        lblErrorMsg->setCaption("Сумма сертификата больше суммы чека!");
        lblMessage->setCaption("");
        btnOk->setEnabled(false);
        PaySum = {};
        cert_.CertCode.clear();
        cert_.CertBarCode.clear();
        cert_.CertId = 0;
        // A certificate that may not pay leaves the list: a later one must
        // not make it payable.
        std::vector<TcsCertObject> kept;
        for (const TcsCertObject& c : cert_.Certificates())
            if (c.Id != id) kept.push_back(c);
        // The remaining entries were copied out first, as clearing empties the list they are then
        // added back to with their old shares.
        cert_.ClearCertificates();
        for (const TcsCertObject& c : kept) cert_.AddCertificate(c.Id, c.Code, c.BarCode, c.Rest, c.PaySum);
        setSummaPay(std::min(cert_.CertificatesRest(), CheckSum));
        // The refusal text is on the information page, so that page is opened although nothing is
        // confirmed; OK stays disabled.
        tsCertInfo->setTabVisible(true);
        pcCertInfo->setActivePage(tsCertInfo);
        tsCertInput->setTabVisible(false);
        cert_.Confirmed = false;
        return;
    }
    if (cert_.UseLocalData) {
        lblErrorMsg->setCaption("");
        lblMessage->setCaption("");
        showInfo();
        cert_.CertCode = edtCertCode->text();
        // PaySum receives the capped total of the list, so with several certificates it covers all
        // of them.
        PaySum = summaPay_;
        cert_.Confirmed = true;
        return;
    }
    if (Rest > Currency()) {
        cert_.Confirmed = true;
        lblMessage->setCaption("");
        cert_.CertCode = edtCertCode->text();
        cert_.CertBarCode = Code;
    } else {
        cert_.CertCode.clear();
        cert_.CertBarCode.clear();
        cert_.CertId = -1;
        cert_.ClearCertificates();
        cert_.Confirmed = false;
        lblMessage->setCaption("Нет средств");
    }
    tsCertInfo->setTabVisible(true);
    pcCertInfo->setActivePage(tsCertInfo);
    tsCertInput->setTabVisible(false);
    btnOk->setEnabled(cert_.Confirmed);
    if (cert_.Confirmed && visible() && btnOk->canFocus()) btnOk->setFocus();
    PaySum = summaPay_;
}
