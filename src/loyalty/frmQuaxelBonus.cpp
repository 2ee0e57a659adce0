#include "loyalty/frmQuaxelBonus.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"

using namespace qx::ui;

std::string NormalizeCardCode(std::string_view Code) {
    std::string c = Trim(Code);
    if (!c.empty() && (c.front() == ';' || UpperCaseRus(StrLeft(c, 1)) == "Ж")) c = SubStr(c, 2, Utf8Length(c));
    if (!c.empty() && (c.back() == '?' || c.back() == ',')) c.pop_back();
    return c;
}

Currency BonusSpendLimit(Currency Balance, Currency PayPercent, Currency CheckSum, int Digits) {
    const Currency balance = Balance > Currency() ? Balance : Currency();
    const Currency limit = PayPercent == Currency(100)
                               ? CheckSum
                               : Currency::fromDouble(RoundToDigits(Digits, (PayPercent * CheckSum / Currency(100)).toDouble()));
    Currency pay = std::min(balance, limit);
    if (pay > CheckSum) pay = CheckSum;
    return pay;
}

std::string BonusBlockValue(Currency Value) {
    return PadLeftStr(qx::db::formatNumber("######0.00", Value.toDouble()), 10, " ");
}

std::string BonusSaleBlock(Currency Available, Currency Spent, Currency Accrued) {
    const char* crlf = "\r\n";
    return std::string("********************") + crlf + " Бонусная программа" + crlf + "Доступно: " +
           BonusBlockValue(Available) + crlf + "Списано:  " + BonusBlockValue(Spent) + crlf + "Начислено:" +
           BonusBlockValue(Accrued) + crlf + "Остаток:  " + BonusBlockValue(Available - Spent + Accrued) + crlf +
           "********************" + crlf;
}

namespace {

std::string moneyText(Currency v) { return qx::db::formatNumber("0.00", v.toDouble()); }

Label* captionLabel(Control* parent, const char* name, const char* text, int x, int y) {
    Label* l = parent->add<Label>(name);
    l->setCaption(text);
    l->setBounds(x, y, 120, 17);
    return l;
}

Edit* field(Control* parent, const char* name, int x, int y, int w) {
    Edit* e = parent->add<Edit>(name);
    e->setBounds(x, y, w, 21);
    e->setReadOnly(true);
    return e;
}

std::string textOrEmpty(const Variant& v) { return v.isEmpty() ? std::string() : TrimRight(v.toString()); }

Currency moneyOrZero(const Variant& v) {
    if (v.isEmpty()) return {};
    try {
        return v.toMoney();
    } catch (const std::exception&) {
        return {};
    }
}

int intOrZero(const Variant& v) {
    if (v.isEmpty()) return 0;
    try {
        return static_cast<int>(v.toInt());
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TfrmQuaxelBonus::TfrmQuaxelBonus(TcsQuaxelBonus& Bonus, Component* owner) : TFormKart(owner), bonusObject_(Bonus) {
    setName("frmQuaxelBonus");
    setCaption("Бонусная система QuaxelBonus");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);
    setBounds(0, 0, 460, 330);
    pcCardInfo = add<PageControl>("pcCardInfo");
    pcCardInfo->setBounds(8, 8, 436, 240);
    tsCardInput = pcCardInfo->addPage("tsCardInput", "Считайте код карты");
    lblMessage = tsCardInput->add<Label>("lblMessage");
    lblMessage->setBounds(8, 8, 416, 190);
    lblMessage->setWordWrap(true);
    tsCardInfo = pcCardInfo->addPage("tsCardInfo", "Информация");
    pnlCardInfo = tsCardInfo->add<Panel>("pnlCardInfo");
    pnlCardInfo->setBounds(0, 0, 428, 210);
    pnlCardInfo->setEnabled(false);
    captionLabel(pnlCardInfo, "lblCardCode", "Код карты", 8, 10);
    edtCardCode = field(pnlCardInfo, "edtCardCode", 140, 8, 270);
    captionLabel(pnlCardInfo, "lblSurName", "Фамилия", 8, 36);
    edtSURNAME = field(pnlCardInfo, "edtSURNAME", 140, 34, 270);
    captionLabel(pnlCardInfo, "lblFirstName", "Имя", 8, 62);
    edtFirstName = field(pnlCardInfo, "edtFirstName", 140, 60, 270);
    captionLabel(pnlCardInfo, "lblLastName", "Отчество", 8, 88);
    edtLastName = field(pnlCardInfo, "edtLastName", 140, 86, 270);
    captionLabel(pnlCardInfo, "lblProgramm", "Программа", 8, 114);
    lblProgrammName = pnlCardInfo->add<Label>("lblProgrammName");
    lblProgrammName->setBounds(140, 114, 270, 17);
    lblBonus = captionLabel(pnlCardInfo, "lblBonus", "Бонус", 8, 140);
    edtBonus = field(pnlCardInfo, "edtBonus", 140, 138, 100);
    lblCanPay = captionLabel(pnlCardInfo, "lblCanPay", "Можно потратить", 8, 166);
    edtBonusPay = field(pnlCardInfo, "edtBonusPay", 140, 164, 100);
    lblPercent = pnlCardInfo->add<Label>("lblPercent");
    lblPercent->setBounds(250, 166, 60, 17);
    lblPercent->setCaption("%");
    lblDiscountPercent = captionLabel(pnlCardInfo, "lblDiscountPercent", "Процент скидки", 8, 140);
    edtDiscountPercent = field(pnlCardInfo, "edtDiscountPercent", 140, 138, 100);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("F10-Регистрация");
    btnOk->setBounds(8, 256, 140, 25);
    btnOk->OnClick = [this](Component*) { btnOkClick(); };
    btnNoPayBonus = add<Button>("btnNoPayBonus");
    btnNoPayBonus->setCaption("F11-Не тратить бонусы");
    btnNoPayBonus->setBounds(156, 256, 150, 25);
    btnNoPayBonus->OnClick = [this](Component*) { btnNoPayBonusClick(); };
    btnNoCard = add<Button>("btnNoCard");
    btnNoCard->setCaption("F12-Продажа без карты");
    btnNoCard->setBounds(156, 256, 150, 25);
    btnNoCard->OnClick = [this](Component*) { btnNoCardClick(); };
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Esc-Отмена");
    btnCancel->setBounds(314, 256, 130, 25);
    btnCancel->setModalResult(mr::Cancel);
    OnShow = [this](Component*) { formShow(); };
    auto giveBack = [this](Component*) {
        // The scanner goes back to the program's own handler.
        try {
            if (bonusObject_.ReleaseScaner) bonusObject_.ReleaseScaner(this);
        } catch (const std::exception&) {
            // A scanner that cannot be switched leaves the dialog usable.
        }
    };
    OnDeactivate = giveBack;
    OnHide = giveBack;
    // Enter ends a code here; it does not move between fields.
    OnDialogKey = [](Component*, KeyCode key, ShiftState) { return key == vk::Return; };
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (shift != shift::None) return;
        if (key == vk::F12 && btnNoCard->visible()) {
            key = 0;
            btnNoCard->click();
        } else if (key == vk::F11 && btnNoPayBonus->visible()) {
            key = 0;
            btnNoPayBonus->click();
        } else if (key == vk::F10 && btnOk->visible() && btnOk->enabled()) {
            key = 0;
            btnOk->click();
        } else if (key == vk::Escape) {
            key = 0;
            edtCardCode->setText("");
            bonusObject_.CardCode.clear();
            bonusObject_.CardAccepted = false;
            setModalResult(mr::Cancel);
        } else if (key == vk::Return) {
            key = 0;
            if (!KeyBuffer.empty()) {
                std::string code = KeyBuffer;
                KeyBuffer.clear();
                BarCodeEvent(code);
            } else if (!bonusObject_.CardAccepted) {
                // A sale without a card.
                BonusToPay = {};
                bonusObject_.CardCode.clear();
                edtCardCode->setText("");
                bonusObject_.CardAccepted = false;
                setModalResult(mr::Ok);
            } else {
                setModalResult(mr::Ok);
            }
        }
    };
    OnKeyPress = [this](Component*, char32_t& ch) {
        if (ch == U'\r' || ch == U'\n' || ch < 32) return;
        KeyBuffer += EncodeUtf8(std::u32string(1, ch));
        ch = 0;
    };
}

void TfrmQuaxelBonus::formShow() {
    IsBonusProgram = false;
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    bonusObject_.BlockWritten = false;
    try {
        if (bonusObject_.TakeScaner)
            bonusObject_.TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
    } catch (const std::exception&) {
        // Without the scanner the code is typed.
    }
    KeyBuffer.clear();
    tsCardInput->setTabVisible(true);
    pcCardInfo->setActivePage(tsCardInput);
    btnOk->setEnabled(false);
    btnNoPayBonus->setVisible(false);
    tsCardInfo->setTabVisible(false);
    lblMessage->setCaption("");
    edtCardCode->setText("");
    bonusObject_.CardCode.clear();
    bonusObject_.CardAccepted = false;
    btnNoCard->setVisible(true);
}

void TfrmQuaxelBonus::setBonus(Currency v) {
    bonus_ = v;
    edtBonus->setText(moneyText(v));
}

void TfrmQuaxelBonus::setBonusPay(Currency v) {
    bonusPay_ = v;
    edtBonusPay->setText(moneyText(v));
}

void TfrmQuaxelBonus::setDiscount(Currency v) {
    discount_ = v;
    edtDiscountPercent->setText(qx::db::formatNumber(",0.#%;-,0.#%", v.toDouble()));
}

void TfrmQuaxelBonus::BarCodeEvent(std::string& Code) {
    Code = NormalizeCardCode(Code);
    PayPercent = {};
    BonusPercent = {};
    if (bonusObject_.LocalMode) localLookUp(Code);
    else serverLookUp(Code);
}

void TfrmQuaxelBonus::localLookUp(const std::string& Code) {
    // A failing query goes to the application's exception handler.
    const TSelectedRows rows = SelectRows(
        MainShop ? MainShop->DatabaseName() : std::string("RADerovi"),
        " select c.*, b.*\n from BONUS_CARDS c \n      left join BONUS_PROGRAMINFO_P(\"NOW\",c.ID) b on 1 = 1 \n where \n"
        "  c.BARCODE = :BARCODE ",
        {{"BARCODE", Variant(Trim(StrLeft(Code, 15)))}});
    const bool found = !rows.Empty();
    auto value = [&](const char* name) { return found ? Variant(rows.First(name)) : Variant::null(); };
    bonusObject_.CardId = found ? intOrZero(value("ID")) : 0;
    if (MainShop) MainShop->SetConst("IdBonus_Card", Variant(bonusObject_.CardId));
    bonusObject_.CardCode = textOrEmpty(value("CODE"));
    edtCardCode->setText(bonusObject_.CardCode);
    edtFirstName->setText(textOrEmpty(value("FIRSTNAME")));
    edtSURNAME->setText(textOrEmpty(value("SURNAME")));
    edtLastName->setText(textOrEmpty(value("LASTNAME")));
    if (intOrZero(value("BP_ID")) != 0) {
        btnNoCard->setVisible(false);
        lblProgrammName->setCaption(textOrEmpty(value("BP_NAME")));
        if (intOrZero(value("BP_TYPE")) != 0) {
            discountView(moneyOrZero(value("DISCOUNT")));
        } else {
            BonusPercent = moneyOrZero(value("BP_PERCENT"));
            bonusView(moneyOrZero(value("BP_SUMMABONUS")), moneyOrZero(value("BP_PAYPERCENT")));
        }
        accept();
    } else {
        notBound("Карта не привязана к бонусной программе");
    }
}

void TfrmQuaxelBonus::serverLookUp(const std::string& Code) {
    TCardInfoByBarCode& card = bonusObject_.CardInfoByBarCode();
    if (bonusObject_.UseTradeCode) card.OpenByTradeCode(Code, std::to_string(bonusObject_.TradeCode));
    else card.Open(Code);
    if (card.ErrorCode() != 0) {
        lookUpError(Code, card.ErrorMessage());
        return;
    }
    const Variant state = card.GetField("CARDSTATE");
    if (!state.isEmpty() && intOrZero(state) != 1) {
        const int s = intOrZero(state);
        const char* name = s == 0 ? "Заведена" : s == 2 ? "Закрыта" : s == 3 ? "Заменена" : "Неизвестен";
        notBound(std::string("Эта карта не активирована.\rСтатус карты: \"") + name + "\"");
        return;
    }
    bonusObject_.CardId = intOrZero(card.GetField("ID"));
    edtCardCode->setText(textOrEmpty(card.GetField("CODE")));
    edtFirstName->setText(textOrEmpty(card.GetField("FIRSTNAME")));
    edtLastName->setText(textOrEmpty(card.GetField("LASTNAME")));
    edtSURNAME->setText(textOrEmpty(card.GetField("SURNAME")));
    if (card.GetField("BP_ID").isEmpty()) {
        notBound("Карта не привязана к бонусной программе");
        return;
    }
    btnNoCard->setVisible(false);
    lblProgrammName->setCaption(textOrEmpty(card.GetField("BP_NAME")));
    if (intOrZero(card.GetField("BP_TYPE")) == 0) {
        BonusPercent = moneyOrZero(card.GetField("BP_PERCENT"));
        bonusView(moneyOrZero(card.GetField("BP_SummaBonus")), moneyOrZero(card.GetField("BP_PAYPERCENT")));
    } else {
        discountView(moneyOrZero(card.GetField("DISCOUNT")));
    }
    accept();
}

void TfrmQuaxelBonus::bonusView(Currency Balance, Currency PayPercentOfCard) {
    IsBonusProgram = true;
    for (Control* c : std::initializer_list<Control*>{btnNoPayBonus, lblBonus, edtBonus, lblCanPay, edtBonusPay, lblPercent})
        c->setVisible(true);
    lblDiscountPercent->setVisible(false);
    edtDiscountPercent->setVisible(false);
    setDiscount({});
    bonusObject_.DiscountPercent = {};
    setBonus(Balance > Currency() ? Balance : Currency());
    if (PayPercentOfCard > Currency()) {
        PayPercent = PayPercentOfCard;
        lblPercent->setCaption(PayPercentOfCard.toString() + "%");
    } else {
        lblPercent->setCaption("");
    }
    setBonusPay(BonusSpendLimit(bonus_, PayPercentOfCard, CheckSum, bonusObject_.BonusRoundDigits));
}

void TfrmQuaxelBonus::discountView(Currency Percent) {
    IsBonusProgram = false;
    BonusPercent = {};
    PayPercent = {};
    lblDiscountPercent->setVisible(true);
    edtDiscountPercent->setVisible(true);
    for (Control* c : std::initializer_list<Control*>{btnNoPayBonus, lblBonus, edtBonus, lblCanPay, edtBonusPay, lblPercent})
        c->setVisible(false);
    setBonus({});
    setBonusPay({});
    setDiscount(Percent);
    bonusObject_.DiscountPercent = discount_;
}

void TfrmQuaxelBonus::accept() {
    tsCardInfo->setTabVisible(true);
    pcCardInfo->setActivePage(tsCardInfo);
    tsCardInput->setTabVisible(false);
    btnOk->setEnabled(true);
    if (btnOk->canFocus()) btnOk->setFocus();
    lblMessage->setCaption("");
    bonusObject_.CardCode = edtCardCode->text();
    BonusToPay = bonusPay_;
    bonusObject_.CardAccepted = true;
}

void TfrmQuaxelBonus::notBound(const std::string& Message) {
    btnNoPayBonus->setVisible(false);
    btnNoCard->setVisible(true);
    if (btnNoCard->canFocus()) btnNoCard->setFocus();
    setBonus({});
    setBonusPay({});
    BonusToPay = {};
    lblProgrammName->setCaption("");
    tsCardInput->setTabVisible(true);
    pcCardInfo->setActivePage(tsCardInput);
    btnOk->setEnabled(false);
    bonusObject_.CardAccepted = false;
    IsBonusProgram = false;
    lblMessage->setCaption(Message);
}

void TfrmQuaxelBonus::lookUpError(const std::string& Code, const std::string& Message) {
    lblMessage->setCaption(Message);
    if (MainShop) {
        MainShop->WriteErrorLog("******************" + NowToStr());
        // The code is a secret of the card's holder: only its end is kept.
        MainShop->WriteErrorLog("Ошибка при поиске карты по штрихкоду: " + MaskedCardCode(Code) + "\r" +
                                "Текст ошибки: " + Message);
    }
    bonusObject_.CardCode.clear();
    bonusObject_.CardId = -1;
    edtCardCode->setText("");
    setBonusPay({});
    BonusToPay = {};
    bonusObject_.CardAccepted = false;
    btnNoCard->setVisible(true);
    if (btnNoCard->canFocus()) btnNoCard->setFocus();
    btnOk->setEnabled(false);
    btnNoPayBonus->setVisible(false);
    tsCardInfo->setTabVisible(false);
    tsCardInput->setTabVisible(true);
    pcCardInfo->setActivePage(tsCardInput);
}

void TfrmQuaxelBonus::writeBlock(bool SpendNothing) {
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    bonusObject_.BlockWritten = false;
    // F11 spends nothing whether or not the block is printed.
    if (SpendNothing) {
        setBonusPay({});
        bonusObject_.CardAccepted = true;
        BonusToPay = {};
    }
    if (!IsBonusProgram || !bonusObject_.PrintBonusInfo) return;
    const Currency base = CheckSum - bonusPay_ - bonusObject_.SummaNoBonus;
    const Currency accrual = Currency::fromDouble(
        RoundToDigits(bonusObject_.BonusRoundDigits, (BonusPercent * base / Currency(100)).toDouble()));
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(BonusSaleBlock(bonus_, bonusPay_, accrual)));
    bonusObject_.BlockWritten = true;
    bonusObject_.BlockAvailable = bonus_;
    bonusObject_.BlockSpent = bonusPay_;
}

void TfrmQuaxelBonus::btnOkClick() {
    writeBlock(false);
    setModalResult(mr::Ok);
}

void TfrmQuaxelBonus::btnNoPayBonusClick() {
    writeBlock(true);
    setModalResult(mr::Ok);
}

void TfrmQuaxelBonus::btnNoCardClick() {
    bonusObject_.CardCode.clear();
    bonusObject_.CardId = -1;
    edtCardCode->setText("");
    setBonusPay({});
    BonusToPay = {};
    bonusObject_.CardAccepted = false;
    setModalResult(mr::Ok);
}
