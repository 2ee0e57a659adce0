/*
 * Makes a payment document for a document of sale or supply and links the two, either from a card
 * the user fills or straight from the document. On the card, SetDoc reads the document, FormShow
 * calls PrepareData to offer the payment objects, the field handlers keep base sum, rate and
 * currency sum in step, and BtnOk1Click passes the result to WriteOpl. FormPlatByDoc takes the
 * shorter way: it fills a card that is not shown and calls WriteOpl itself. The row read by SetDoc
 * stays as a snapshot that later steps compare with and copy from, so SetDoc, DocMove and DocOper
 * must be set first. WriteOpl stores payment, link, paid sums and balances in one transaction.
 */
#include "payments/PlatForming.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopDocSave.h"
#include "documents/ShopNumDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/FieldText.h"
#include "references/CurrencyPanel.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/csMaskEdit.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

using namespace qx::ui;
using qx::db::valueOf;

namespace {

// Ends in a space and without a WHERE, because PrepareData appends its condition and the ORDER BY
// to this text.
constexpr const char* kTypeOperSql =
    "SELECT id, type_spr, CodeSprDefault, name, MakeN1, MakeN2,\n"
    "NDocGeneratorFormula1,NDocGeneratorFormula2,NDocFormula1,NDocFormula2 \n"
    "FROM type_oper ";

// An unset, a null and a blank variable all come back as an empty string, so callers need one test
// for "not set by the script".
std::string variableText(const char* Name) {
    const Variant v = ReportVariables().Get(Name);
    return v.isEmpty() || v.isNull() ? std::string() : Trim(v.asString());
}

// NULL reads as 0, so a sum that was not filled counts in the arithmetic as no money.
double numberOf(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Value v = valueOf(D, Name);
    return v.isNull() ? 0.0 : v.asNumber();
}

// NULL reads as 0, which the callers take for "no reference", as PrepareData does with IdCurrency.
int intOfField(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Value v = valueOf(D, Name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

std::string textOf(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Value v = valueOf(D, Name);
    return v.isNull() ? std::string() : v.asString();
}

// Passes through the money type and back, so that both sides of a comparison are rounded by the
// same rule.
double round2(double X) { return RoundMoney(X).toDouble(); }

// No choice gives 0; callers therefore test for a key above 0 before they use it.
int keyOf(const TcsLookupCombobox& C) {
    const Variant k = C.KeyValue();
    if (k.isEmpty() || k.isNull()) return 0;
    return StrToIntSafe(Trim(k.asString()));
}

// The number of decimals a rate format ("0.0000") asks for.
int decimalsOf(const std::string& Format) {
    // For "0.0000" the size is 6 and the dot stands at 1, so 6 - 1 - 1 = 4. Optional places count
    // too: "0.00###" gives 5. A format without a dot gives 0.
    const size_t dot = Format.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(Format.size() - dot - 1);
}

} // namespace

// Kind 1 puts the payment object on side 2 of the payment, kind 2 on side 1; numbering, limits and
// the SummaToOpl columns follow it. A movement other than "+" does not settle the matter: the
// comparison of types below can still give 1. The test for a nonzero DocOper.Id keeps an unset
// object from matching a document whose IdType1 is 0.
int PlatByDocKind(const Moves& DocMove, const Opers& DocOper, int DocIdType1) {
    if (DocMove.Id > 0 && DocMove.TypeMove == "+") return 1;
    if (DocOper.Id != 0 && DocIdType1 == DocOper.Id) return 1;
    return 2;
}

// Keeps the order of the list and drops what is no positive whole number, as well as repeats: "5,
// 7,x,5,0" gives 5 and 7.
std::vector<int> PlatOperIds(const std::string& List) {
    std::vector<int> ids;
    size_t start = 0;
    // The bound includes the size itself, so an empty list or a trailing comma yields one empty
    // item, which is skipped. The last item sets start to size + 1 and ends the loop.
    while (start <= List.size()) {
        size_t end = List.find(',', start);
        if (end == std::string::npos) end = List.size();
        const std::string item = Trim(List.substr(start, end - start));
        // Digits only, so a sign rules an item out. At most nine of them keep std::stoi within
        // int: 999999999 still fits, while a longer number could throw.
        if (!item.empty() && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            item.size() < 10) {
            const int id = std::stoi(item);
            if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        start = end + 1;
    }
    return ids;
}

// List and default are settled separately: a script variable goes first, then the kind of movement
// when the document has one, then the object of accounting. A default outside the list it is
// tested against becomes 0, so 7 with the list "5,9" means no default.
TPlatOperChoice ChoosePlatOpers(const Moves& DocMove, const Opers& DocOper) {
    TPlatOperChoice c;
    const std::string userDefault = variableText("USER_PLATBYDOCTYPEOPERDEFAULT");
    const std::string userList = variableText("USER_PLATBYDOCTYPEOPERLIST");
    if (!userList.empty()) c.List = userList;
    else c.List = DocMove.Id > 0 ? DocMove.PlatOper : DocOper.PlatOper;
    if (!userDefault.empty()) {
        // A default of the login script counts only among its own list.
        const int id = StrToIntSafe(userDefault);
        c.Default = id > 0 && IdInCommaList(id, userList) ? id : 0;
    } else {
        // Without a script default the configured one is tested against the configured list, even
        // when the script has replaced List. PrepareData checks it once more against the rows that
        // were really loaded.
        const std::string& own = DocMove.Id > 0 ? DocMove.PlatOper : DocOper.PlatOper;
        const int id = DocMove.Id > 0 ? DocMove.PlatOperByDefault : DocOper.PlatOperByDefault;
        c.Default = id > 0 && IdInCommaList(id, own) ? id : 0;
    }
    return c;
}

TfrmPlatByDocKart::TfrmPlatByDocKart(TShop& Shop, Component* owner)
    : TFormKart(owner), shop_(Shop), FNumDoc(std::make_unique<TShopNumDoc>(Shop)) {
    setName("frmPlatByDocKart");
    setCaption("Оплата по документу");
    setBorderStyle(BorderStyle::Dialog);
    setClientSize(460, 330);
    setHelpContext(*this, 8);
    auto label = [this](const char* Text, int Top) {
        auto* l = add<Label>();
        l->setCaption(Text);
        l->setBounds(10, Top + 4, 120, 16);
    };
    queryTypeOper.SetSQLConnection(&shop_.Connection());
    // The source is tied to the query while that is still closed; PrepareData gives it its
    // statement, opens it and then loads the list of the combo box.
    datTypeOper.setDataSet(&queryTypeOper);
    label("Тип платежа", 10);
    cmbType = add<TcsLookupCombobox>("cmbType");
    cmbType->setBounds(135, 10, 315, 22);
    cmbType->setKeyField("ID");
    cmbType->setListField("NAME");
    cmbType->setListSource(&datTypeOper);
    cmbType->isCanClear = false;
    cmbType->setHint("Объекты учета платежей (Alt + стрелка вниз открывает весь список)");
    // Click, select and exit share one handler, so the counterparty panel and the OK button follow
    // the key whichever way it changed. The handler must therefore bear being called repeatedly
    // for the same key.
    cmbType->OnClick = [this](Component*) { cmbTypeClick(); };
    cmbType->OnSelect = [this](Component*) { cmbTypeClick(); };
    cmbType->OnExit = [this](Component*) { cmbTypeClick(); };
    pnlKontrAgent = add<TShopCommonSprPanelCode>("pnlKontrAgent");
    pnlKontrAgent->TableName = "CommonSpr";
    pnlKontrAgent->SetFieldName("NAME");
    pnlKontrAgent->setBounds(135, 40, 315, pnlKontrAgent->height());
    pnlKontrAgent->setHint("   F2 - вызов справочника");
    label("Дата оплаты", 75);
    dtpDateDoc = add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(135, 75, 110, 22);
    dtpDateDoc->setHint("Дата платежного документа");
    label("Номер документа", 105);
    edtNDoc = add<TcsTextEdit>("edtNDoc");
    edtNDoc->setBounds(135, 105, 160, 22);
    edtNDoc->setHint("Номер документа (Ctrl+N - генерация номера документа)");
    edtNDoc->OnEnter = [this](Component*) { edtNDocEnter(); };
    // Ctrl+N calculates a number even over one already typed, unlike entering the field, which
    // fills it only when empty. Key is set to 0 to mark the keystroke as used.
    edtNDoc->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == 'N' && Shift == shift::Ctrl) {
            CalcNumDoc(false);
            Key = 0;
        }
    };
    label("Сумма", 135);
    edtSumma = add<TEditNumber>("edtSumma");
    edtSumma->setBounds(135, 135, 160, 22);
    edtSumma->SetDecimalCount(2);
    edtSumma->setHint("Сумма платежа");
    edtSumma->OnEnter = [this](Component*) { edtSummaEnter(); };
    edtSumma->OnExit = [this](Component*) { edtSummaExit(); };
    label("Примечание", 165);
    edtPrim = add<TcsTextEdit>("edtPrim");
    edtPrim->setBounds(135, 165, 315, 22);
    edtPrim->setHint("Примечание");
    pnlCurrency = add<Panel>("pnlCurrency");
    pnlCurrency->setBounds(0, 195, 460, 95);
    pnlCurrency->setCaption("");
    auto currencyLabel = [this](const char* Text, int Top) {
        auto* l = pnlCurrency->add<Label>();
        l->setCaption(Text);
        l->setBounds(10, Top + 4, 120, 16);
    };
    currencyLabel("Валюта ", 0);
    pnlSelectCurrency = pnlCurrency->add<TCurrencyPanel>("pnlSelectCurrency");
    pnlSelectCurrency->setBounds(135, 0, 315, pnlSelectCurrency->height());
    pnlSelectCurrency->AfterUserSetCode = [this](Component*) { pnlSelectCurrencyAfterUserSetCode(); };
    pnlSelectCurrency->OnExit = [this](Component*) { pnlSelectCurrencyExit(); };
    currencyLabel("Курс", 35);
    edtCurs = pnlCurrency->add<TEditNumber>("edtCurs");
    edtCurs->setBounds(135, 35, 110, 22);
    // A starting precision; pnlSelectCurrencyAfterUserSetCode replaces it with that of the chosen
    // currency's rate format.
    edtCurs->SetDecimalCount(4);
    edtCurs->setHint("Курс валюты");
    edtCurs->OnExit = [this](Component*) { edtCursExit(); };
    currencyLabel("Сумма в валюте", 65);
    edtCurrencySum = pnlCurrency->add<TEditNumber>("edtCurrencySum");
    edtCurrencySum->setBounds(135, 65, 160, 22);
    edtCurrencySum->SetDecimalCount(2);
    edtCurrencySum->setHint("Сумма платежа в валюте");
    edtCurrencySum->OnEnter = [this](Component*) { edtCurrencySumEnter(); };
    edtCurrencySum->OnExit = [this](Component*) { edtCurrencySumExit(); };
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(260, 298, 90, 25);
    // The button must not close the card by itself: BtnOk1Click sets mr::Ok once the payment is
    // stored, and a refused or failed one leaves the card open.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(360, 298, 90, 25);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    SetShowHintBar(true);
    pnlKontrAgent->PrepareQueries();
    OnShow = [this](Component*) { FormShow(); };
    // The object is remembered on cancel as well as on OK, and PrepareData offers it when the card
    // is shown again.
    OnClose = [this](Component*, CloseAction&) {
        if (const int key = keyOf(*cmbType); key > 0) LastIdType = key;
    };
}

TfrmPlatByDocKart::~TfrmPlatByDocKart() = default;

// Must come before the card is shown or WriteOpl is called. The whole row is kept, because the
// limits copied into a payment may name any column of it. When there is no such document the
// result is false and the empty query stays in place, on which WriteOpl throws.
bool TfrmPlatByDocKart::SetDoc(int IdDoc) {
    idDoc_ = IdDoc;
    doc_ = std::make_unique<TcsViewQuery>();
    doc_->SetSQLConnection(&shop_.Connection());
    doc_->SetSQL("SELECT * FROM Main WHERE Id = :Id");
    doc_->ParamByName("Id") = qx::db::Value(IdDoc);
    doc_->open();
    return !doc_->isEmpty();
}

// Before SetDoc these give 0, so the card then behaves as for a document without currency or sums.
double TfrmPlatByDocKart::docNumber(const char* Field) const { return doc_ ? numberOf(*doc_, Field) : 0.0; }
int TfrmPlatByDocKart::docInt(const char* Field) const { return doc_ ? intOfField(*doc_, Field) : 0; }

// Worked out anew at each call from DocMove, DocOper and the snapshot, so changing one of them
// after the card was filled changes the side of the payment too.
int TfrmPlatByDocKart::Kind() const { return PlatByDocKind(DocMove, DocOper, docInt("IdType1")); }

int TfrmPlatByDocKart::selectedType() const { return keyOf(*cmbType); }

// Runs at each showing of the card. It relies on DocMove, DocOper, IsNewPlat and the document
// being set, and on FormShow having cleared the rate.
void TfrmPlatByDocKart::PrepareData() {
    const TPlatOperChoice choice = ChoosePlatOpers(DocMove, DocOper);
    // A default from the settings replaces the object used last, but the key already selected may
    // still win over both further down.
    if (choice.Default > 0) LastIdType = choice.Default;
    // Only whole ids reach the statement: the list may come from a script.
    const std::vector<int> ids = PlatOperIds(choice.List);
    std::string sql = kTypeOperSql;
    // Three cases: "5,7" gives WHERE Id IN (5,7); a list with text but no usable id gives no rows
    // at all; a blank list leaves the statement unfiltered, so the objects are shown though none
    // can be paid with.
    if (!ids.empty()) {
        sql += "WHERE Id IN (";
        for (size_t i = 0; i < ids.size(); ++i) sql += (i ? "," : "") + std::to_string(ids[i]);
        sql += ")";
    } else if (!IsEmptyStr(choice.List)) {
        sql += "WHERE 1 = 0";
    }
    queryTypeOper.close();
    queryTypeOper.SetSQL(sql + " ORDER BY name");
    queryTypeOper.open();
    cmbType->loadList();
    // Without a list of its own nothing may be paid through the card: the
    // objects stay on show, OK stays off.
    noPaymentObjects_ = ids.empty();
    if (noPaymentObjects_) {
        // Where the list is kept: the kind of movement's when the document
        // has one, else the object of accounting's.
        ShowInfo(DocMove.Id > 0 ? "Настройте список объектов учета платежей\r(\"Настройка\" > \"Виды движения\" > \"" +
                                      Trim(DocMove.Name) +
                                      "\" > страница \"Платежи\" > \"Типы платежей по документу\")"
                                : "Настройте список объектов учета платежей\r(\"Настройка\" > \"Объекты учета\" > \"" +
                                      Trim(DocOper.Name) + "\" > \"Изменить\" > страница \"Платежи\")");
    }
    BtnOk1->setEnabled(!noPaymentObjects_);
    // The card may be shown many times, so what was typed for the previous payment is cleared. The
    // date must be set before the currency part below, which looks up the rate for it.
    if (IsNewPlat) {
        edtNDoc->setText("");
        dtpDateDoc->SetTextDate(Variant(TDateTime::today()));
        edtPrim->setText("");
    }
    // The key stays when it is one of the new list (other than its first
    // row); else the object chosen last, else the first.
    const std::vector<Variant>& keys = cmbType->keys();
    auto inList = [&](int Id) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const Variant& k) { return !k.isEmpty() && StrToIntSafe(Trim(k.asString())) == Id; });
    };
    const int first = keys.empty() ? 0 : StrToIntSafe(Trim(keys.front().asString()));
    const int current = selectedType();
    // With keys 3, 5 and 9 a current 5 stays. A current 3, being the first row, gives way to
    // LastIdType when that is in the list, say 9; otherwise 3 is set again. With no usable first
    // key the choice is emptied.
    if (!(current > 0 && inList(current) && current != first)) {
        if (LastIdType > 0 && inList(LastIdType)) cmbType->SetKeyValue(Variant(LastIdType));
        else if (first > 0) cmbType->SetKeyValue(Variant(first));
        else cmbType->SetKeyValue(Variant());
    }
    if (docInt("IdCurrency") <= 0) {
        pnlCurrency->setVisible(false);
    } else {
        pnlCurrency->setVisible(true);
        pnlSelectCurrency->SetIdValue(docInt("IdCurrency"));
        // The order matters: the first handler shows the fields and sets their decimals, the
        // second looks up the rate, which it does only while the rate field is 0.
        pnlSelectCurrencyAfterUserSetCode();
        pnlSelectCurrencyExit();
    }
}

// The rate is zeroed before PrepareData, since a rate left from the previous showing would stop
// the lookup of a new one. The sums are set after it, because that lookup may write a base sum
// worked out from the old currency sum.
void TfrmPlatByDocKart::FormShow() {
    FSummaOnEnter = Currency();
    FCurrencySumOnEnter = 0;
    FCurs = 0;
    edtCurs->SetValue(0);
    SetShowHintBar(true);
    PrepareData();
    if (cmbType->canFocus()) cmbType->setFocus();
    cmbTypeClick();
    edtSumma->SetValue(MaxSumma.toDouble());
    edtCurrencySum->SetValue(MaxSummaV);
    // At the document's own rate the base sum is taken in proportion to the document, which keeps
    // to its totals instead of converting again. With Summa 1000, SummaV 300 and a rest of 150 it
    // is 1000 * 150 / 300 = 500. At another rate the currency sum is converted.
    if (pnlCurrency->visible() && edtCurs->visible() && edtCurs->GetValue() > 0) {
        if (edtCurs->GetValue() == docNumber("CursV") && docNumber("SummaV") > 0)
            edtSumma->SetValue(round2(docNumber("Summa") * MaxSummaV / docNumber("SummaV")));
        else
            try {
                // When the currency has no rate the exception is swallowed and the sum set from
                // MaxSumma stays.
                edtSumma->SetValue(DocCurrencies(shop_).ToBaseSum(pnlSelectCurrency->IdValue(),
                                                                  edtCurrencySum->GetValue(), edtCurs->GetValue()));
            } catch (const ENoCurrencyRate&) {
            }
    }
    // Comes last because the state of OK depends on the sum just filled in.
    updateOk();
    GlobalWaitMessage().HideMessage();
}

// Besides testing, this moves queryTypeOper to the chosen object when the earlier conditions hold.
// A key that is missing from the loaded list leaves OK off.
void TfrmPlatByDocKart::updateOk() {
    const int key = selectedType();
    BtnOk1->setEnabled(!noPaymentObjects_ && key > 0 && edtSumma->GetValue() > 0 && queryTypeOper.active() &&
                       queryTypeOper.locate("ID", qx::db::Value(key)));
}

void TfrmPlatByDocKart::cmbTypeClick() {
    const int key = selectedType();
    if (key > 0 && queryTypeOper.active()) queryTypeOper.locate("ID", qx::db::Value(key));
    // The ID is compared after the search, so a search that missed cannot pass off the row the
    // query happens to stand on as the chosen object.
    const bool found = key > 0 && queryTypeOper.active() && !queryTypeOper.isEmpty() &&
                       intOfField(queryTypeOper, "ID") == key;
    // An object with TYPE_SPR below 1 takes no counterparty. The hidden panel is also a signal:
    // numbering and saving then use 0 for it, whatever it still holds.
    if (!found || intOfField(queryTypeOper, "TYPE_SPR") < 1) {
        pnlKontrAgent->setVisible(false);
    } else {
        // Done only when the object changed, since the handler also runs on mere exit from the
        // list. A code already typed is carried over to the new type; an empty one takes the
        // object's default.
        if (pnlKontrAgent->IdType() != key) {
            pnlKontrAgent->SetIdType(key);
            const std::string code = Trim(pnlKontrAgent->CodeText());
            if (code.empty()) pnlKontrAgent->SetCodeText(Trim(textOf(queryTypeOper, "CODESPRDEFAULT")));
            else pnlKontrAgent->SetCodeText(code);
        }
        pnlKontrAgent->setVisible(true);
    }
    updateOk();
}

// Called on entering the field and again by BtnOk1Click, so a user who skipped the field still
// gets a number. A number already there is left alone.
void TfrmPlatByDocKart::edtNDocEnter() {
    if (!Trim(edtNDoc->text()).empty()) return;
    const int key = selectedType();
    if (key <= 0 || !queryTypeOper.active() || !queryTypeOper.locate("ID", qx::db::Value(key))) return;
    // The payment object numbers the payments of its side by itself.
    const bool make = Kind() == 2 ? intOfField(queryTypeOper, "MAKEN1") == 1 : intOfField(queryTypeOper, "MAKEN2") == 1;
    if (make) CalcNumDoc(false);
}

// AtSave tells a silent attempt on OK from a request: on OK an object without a generator formula
// leaves the number empty, while Ctrl+N and automatic numbering calculate regardless. Without a
// chosen object nothing happens.
void TfrmPlatByDocKart::CalcNumDoc(bool AtSave) {
    const int key = selectedType();
    if (key <= 0 || !queryTypeOper.active() || !queryTypeOper.locate("ID", qx::db::Value(key))) return;
    const int spr = pnlKontrAgent->visible() ? pnlKontrAgent->IdValue() : 0;
    TShopNumDoc& num = *FNumDoc;
    // FNumDoc is kept from call to call, so what an earlier calculation left in it has to be
    // overwritten before the next.
    num.Header = nullptr;
    // For kind 2 the payment object is side 1 and the document's first side becomes side 2, the
    // same layout WriteOpl stores, so formulas see the sides the payment will have.
    if (Kind() == 2) {
        num.SetGeneratorFormula(textOf(queryTypeOper, "NDOCGENERATORFORMULA1"));
        num.SetNumberFormula(textOf(queryTypeOper, "NDOCFORMULA1"));
        num.IdType1 = key;
        num.IdType2 = docInt("IdType1");
        num.IdSpr1 = spr;
        num.IdSpr2 = docInt("IdSpr1");
    } else {
        num.SetGeneratorFormula(textOf(queryTypeOper, "NDOCGENERATORFORMULA2"));
        num.SetNumberFormula(textOf(queryTypeOper, "NDOCFORMULA2"));
        num.IdType1 = DocOper.Id;
        num.IdType2 = docInt("IdType2");
        num.IdSpr1 = docInt("IdSpr2");
        num.IdSpr2 = spr;
    }
    // Stands after the formulas are set, because it tests the one just loaded and not that of the
    // previous object.
    if (AtSave && num.GeneratorFormula().empty()) return;
    num.IdMoves = 0;
    num.IdType = key;
    num.CalcNumber();
    edtNDoc->setText(num.NumDoc);
}

void TfrmPlatByDocKart::pnlSelectCurrencyAfterUserSetCode() {
    FCurrencyCode.clear();
    FExactSum = 2;
    TcsCurrency& currencies = DocCurrencies(shop_);
    const int id = pnlSelectCurrency->IdValue();
    if (id > 0 && id != currencies.IdMainCurrency) {
        FCurrencyCode = currencies.GetCodeText(id);
        FExactSum = currencies.GetExactSum(id);
        edtCurs->setVisible(true);
        edtCurrencySum->setVisible(true);
        // Rate and sum are read before the decimals change and written back afterwards, so that
        // they are shown in the new precision.
        const double rate = edtCurs->GetValue(), sum = edtCurrencySum->GetValue();
        edtCurs->SetDecimalCount(decimalsOf(currencies.GetRateFormat(id)));
        edtCurrencySum->SetDecimalCount(FExactSum);
        edtCurs->SetValue(rate);
        edtCurrencySum->SetValue(sum);
    } else {
        // With the main currency or none, both fields are cleared as well as hidden, because
        // BtnOk1Click reads them as long as the panel around them is visible.
        edtCurs->SetValue(0);
        edtCurrencySum->SetValue(0);
        edtCurs->setVisible(false);
        edtCurrencySum->setVisible(false);
    }
}

// Looks up a rate only when the field holds 0, so a rate typed by hand is kept. The day is that of
// the payment, or today when the date is empty.
void TfrmPlatByDocKart::pnlSelectCurrencyExit() {
    const int id = pnlSelectCurrency->IdValue();
    if (edtCurs->GetValue() != 0 || id <= 0) return;
    TcsCurrency& currencies = DocCurrencies(shop_);
    const Variant date = dtpDateDoc->TextDate();
    const TDateTime day = date.isEmpty() || date.isNull() ? TDateTime::today() : date.asDateTime();
    const double rate = currencies.GetRate(id, day);
    edtCurs->SetValue(rate);
    // FCurs is the rate last applied. Setting it together with the field keeps edtCursExit from
    // taking the looked-up rate for a change by the user.
    FCurs = rate;
    if (rate > 0 && edtCurrencySum->enabled()) try {
            edtSumma->SetValue(currencies.ToBaseSum(id, edtCurrencySum->GetValue(), rate));
        } catch (const ENoCurrencyRate&) {
        }
}

// A new rate keeps the currency sum and recalculates the base sum: 100 in currency stays 100
// whatever the rate becomes. A rate of 0 leaves both sums as they are.
void TfrmPlatByDocKart::edtCursExit() {
    if (edtCurs->GetValue() == FCurs) return;
    FCurs = edtCurs->GetValue();
    if (FCurs > 0) try {
            edtSumma->SetValue(
                DocCurrencies(shop_).ToBaseSum(pnlSelectCurrency->IdValue(), edtCurrencySum->GetValue(), FCurs));
        } catch (const ENoCurrencyRate&) {
        }
}

// The value on entry lets the exit handler tell an edit from a mere pass through the field, which
// would otherwise overwrite a base sum corrected by hand.
void TfrmPlatByDocKart::edtCurrencySumEnter() { FCurrencySumOnEnter = edtCurrencySum->GetValue(); }

void TfrmPlatByDocKart::edtCurrencySumExit() {
    if (FCurs > 0 && edtCurrencySum->GetValue() != FCurrencySumOnEnter) try {
            edtSumma->SetValue(
                DocCurrencies(shop_).ToBaseSum(pnlSelectCurrency->IdValue(), edtCurrencySum->GetValue(), FCurs));
        } catch (const ENoCurrencyRate&) {
        }
    updateOk();
}

void TfrmPlatByDocKart::edtSummaEnter() { FSummaOnEnter = edtSumma->GetCurrencyValue(); }

// The reverse direction: an edited base sum recalculates the currency sum at FCurs. Both values
// are rounded before they are compared, so a difference below the precision of money does not
// count as an edit.
void TfrmPlatByDocKart::edtSummaExit() {
    if (FCurs > 0 && RoundMoney(edtSumma->GetValue()) != RoundMoney(FSummaOnEnter)) try {
            edtCurrencySum->SetValue(
                DocCurrencies(shop_).ToCurrencySum(pnlSelectCurrency->IdValue(), edtSumma->GetValue(), FCurs));
        } catch (const ENoCurrencyRate&) {
        }
    BtnOk1->setEnabled(!noPaymentObjects_ && selectedType() > 0 && edtSumma->GetValue() > 0);
}

// The results are zeroed first and filled only at the end, so after a refusal the caller finds
// zeros and not the sums of an earlier payment.
void TfrmPlatByDocKart::BtnOk1Click() {
    ResultSumma = Currency();
    ResultSummaV = Currency();
    const int type = selectedType();
    if (type <= 0 || noPaymentObjects_) {
        ShowInfo("Укажите тип платежа");
        return;
    }
    // The object's automatic numbering is tried first, then its generator formula. If neither
    // applies the payment is written with an empty number.
    edtNDocEnter();
    if (Trim(edtNDoc->text()).empty()) CalcNumDoc(true);
    if (!IsAllowInputAnySumma && RoundMoney(edtSumma->GetValue()) > RoundMoney(MaxSumma)) {
        // A currency document may take more money than its rest when the
        // rate moved, as long as the currency sum fits.
        const bool overV = round2(edtCurrencySum->GetValue()) > round2(MaxSummaV);
        // With rests of 1000 and 100 in currency, 1050 for 100 passes, since the currency sum
        // fits; 1050 for 101 is refused. When there is no currency rest, exceeding the base rest
        // is enough to refuse.
        if (overV || MaxSummaV == 0) {
            std::string text = "Сумма не должна превышать " + FormatMoneyOrEmpty(MaxSumma);
            if (overV && MaxSummaV > 0) text += "\rв валюте: " + qx::db::formatNumber("0.######", MaxSummaV);
            ShowInfo(text);
            if (edtSumma->canFocus()) edtSumma->setFocus();
            return;
        }
    }
    if (!pnlCurrency->visible()) edtCurrencySum->SetValue(0);
    Currency linkSumma, linkSummaV;
    if (IsNewPlat) {
        const Currency summa = RoundMoney(edtSumma->GetValue());
        linkSumma = summa;
        // The payment keeps the full sum and only the link is cut to the rest: 1500 paid against a
        // rest of 1000 gives a payment of 1500 with 1000 linked to this document.
        if (IsAllowInputAnySumma && linkSumma > MaxSumma) linkSumma = MaxSumma;
        int idCurrency = 0;
        double summaV = 0, cursV = 0;
        if (pnlCurrency->visible() && pnlSelectCurrency->IdValue() > 0) {
            idCurrency = pnlSelectCurrency->IdValue();
            summaV = edtCurrencySum->GetValue();
            cursV = edtCurs->GetValue();
            linkSummaV = Currency::fromDouble(summaV);
            if (IsAllowInputAnySumma && summaV > MaxSummaV) linkSummaV = Currency::fromDouble(MaxSummaV);
        }
        const int idSpr = pnlKontrAgent->visible() ? pnlKontrAgent->IdValue() : 0;
        try {
            // False means the date was refused and the field has the focus, so the card just stays
            // open; other failures arrive as exceptions.
            if (!WriteOpl(type, idSpr, summa, cursV, summaV, idCurrency, linkSumma, linkSummaV)) return;
        } catch (const std::exception& e) {
            // Nothing of the payment stays; the card stays open with what
            // the user typed.
            GlobalWaitMessage().HideMessage();
            ShowError(std::string("Ошибка при записи платежного документа: ") + e.what());
            return;
        }
    }
    ResultSumma = linkSumma;
    ResultSummaV = linkSummaV;
    setModalResult(mr::Ok);
}

// Returns false only for a refused date and throws for the rest. Number, date and note are read
// from the card's fields even when it is not shown, so a caller must fill them first. Summa is
// what the payment is worth, LinkSumma the part of it that pays this document.
bool TfrmPlatByDocKart::WriteOpl(int IdType, int IdSpr, Currency Summa, double CursV, double SummaV, int IdCurrency,
                                 Currency LinkSumma, Currency LinkSummaV) {
    LastIdPlat = LastIdLink = 0;
    if (!doc_ || doc_->isEmpty()) throw std::runtime_error("Не найден документ " + std::to_string(idDoc_));
    const int k = Kind();
    const Variant dateValue = dtpDateDoc->TextDate();
    const TDateTime date = (dateValue.isEmpty() || dateValue.isNull() ? TDateTime::today() : dateValue.asDateTime())
                               .datePart();
    TShopDoc& documents = ShopDocOf(shop_);
    // For kind 1 both sides of the document are checked as well as the payment object, for kind 2
    // the payment object alone. This comes before the transaction opens, so a refusal has nothing
    // to undo.
    const bool datesOk =
        (k != 1 || (documents.CheckDateActual(docInt("IdType2"), docInt("IdSpr2"), date, true) &&
                    documents.CheckDateActual(docInt("IdType1"), docInt("IdSpr1"), date, true))) &&
        documents.CheckDateActual(IdType, IdSpr, date, true);
    if (!datesOk) {
        if (dtpDateDoc->canFocus()) dtpDateDoc->setFocus();
        return false;
    }
    GlobalWaitMessage().ShowMessage("Запись данных");
    TqxSqlConnection& conn = shop_.Connection();
    TShopPlatByDoc& payments = shop_.Service<TShopPlatByDoc>();
    // The payment, its link, the paid sums, entries, balances and the
    // spreading over orders are one change: a failure leaves none of them.
    OwnGlobalTransaction tx(conn);
    // The document as it stands now, with its row held: what another
    // workstation paid since the card was filled is no longer there to pay.
    payments.LockMainRow(idDoc_);
    {
        TcsViewQuery now;
        now.SetSQLConnection(&conn);
        now.SetSQL("SELECT SummaOpl, SummaOplV FROM Main WHERE Id = :Id");
        now.ParamByName("Id") = qx::db::Value(idDoc_);
        now.open();
        if (now.isEmpty())
            throw std::runtime_error("Документ не найден в БД (возможно удален с другой рабочей станции) Id=" +
                                     std::to_string(idDoc_));
        // What was paid since SetDoc is the difference to the snapshot. With a rest of 1000 and
        // 300 taken meanwhile, a link of 800 exceeds 700 and throws, while 700 passes. The small
        // tolerances absorb the error of floating point; a limit of 0 switches its half of the
        // check off.
        const double taken = numberOf(now, "SummaOpl") - docNumber("SummaOpl");
        const double takenV = numberOf(now, "SummaOplV") - docNumber("SummaOplV");
        if ((taken > 0.005 && MaxSumma.raw() > 0 && LinkSumma.toDouble() > MaxSumma.toDouble() - taken + 0.005) ||
            (takenV > 0.000005 && MaxSummaV > 0 && LinkSummaV.toDouble() > MaxSummaV - takenV + 0.000005))
            throw std::runtime_error(kDocPaidElsewhere);
    }
    const int idPlat = shop_.idGenerator().NextId("Main");
    std::vector<std::pair<std::string, qx::db::Value>> columns;
    // The first value given for a name stays and later ones are dropped, whatever their case. The
    // limit fields added below thus cannot replace the id, sums or sides set here, and no column
    // is named twice in the INSERT.
    auto column = [&](const std::string& Name, qx::db::Value V) {
        for (const auto& c : columns)
            if (UpperCaseRus(c.first) == UpperCaseRus(Name)) return;
        columns.emplace_back(Name, std::move(V));
    };
    column("Id", qx::db::Value(idPlat));
    column("NDoc", qx::db::Value(Trim(edtNDoc->text())));
    column("DateDoc", qx::db::Value::date(date, DatePart::Date));
    column("Summa", qx::db::Value(Summa));
    column("Prim", qx::db::Value(Trim(edtPrim->text())));
    column("IdShop", qx::db::Value(docInt("IdShop")));
    column("Status", qx::db::Value(1));
    column("Typs", qx::db::Value(0));
    column("IsInvoice", qx::db::Value(0));
    column("IdMoves", qx::db::Value(0));
    column("IdCurrency", qx::db::Value(IdCurrency));
    column("SummaV", qx::db::Value(SummaV));
    column("CursV", qx::db::Value(CursV));
    // Formed from the document it pays.
    column("IdParentDoc", qx::db::Value(idDoc_));
    TcsViewQuery& typeOper = shop_.GetTypeOper(IdType);
    const std::string typeName = typeOper.isEmpty() ? std::string() : Trim(textOf(typeOper, "Name"));
    typeOper.close();
    std::string sprName;
    if (IdSpr > 0) {
        TcsViewQuery& spr = shop_.GetCommonSpr(IdSpr);
        sprName = spr.isEmpty() ? std::string() : Trim(textOf(spr, "Name"));
        spr.close();
    }
    // The counterparty of the document stands on its side of the payment,
    // the payment object on the other.
    const int counterSide = k == 1 ? 2 : 1;
    const std::string cs = std::to_string(counterSide);
    const int idType1 = k == 1 ? docInt("IdType2") : IdType;
    const int idSpr1 = k == 1 ? docInt("IdSpr2") : IdSpr;
    const int idType2 = k == 1 ? IdType : docInt("IdType1");
    const int idSpr2 = k == 1 ? IdSpr : docInt("IdSpr1");
    column("IdType1", qx::db::Value(idType1));
    column("IdSpr1", qx::db::Value(idSpr1));
    column("NameType1", qx::db::Value(k == 1 ? textOf(*doc_, ("NameType" + cs).c_str()) : typeName));
    column("NameSpr1", qx::db::Value(k == 1 ? textOf(*doc_, ("NameSpr" + cs).c_str()) : sprName));
    column("IdType2", qx::db::Value(idType2));
    column("IdSpr2", qx::db::Value(idSpr2));
    column("NameType2", qx::db::Value(k == 1 ? typeName : textOf(*doc_, ("NameType" + cs).c_str())));
    column("NameSpr2", qx::db::Value(k == 1 ? sprName : textOf(*doc_, ("NameSpr" + cs).c_str())));
    // The payment carries its share of the document's SummaNP and SummaNDS: with 200 of 1200 in
    // the document, a payment of 600 gets 200 / 1200 * 600 = 100. A document without a positive
    // sum gives 0, which also avoids dividing by zero.
    const double docSumma = docNumber("Summa");
    column("SummaNP",
           qx::db::Value(docSumma > 0 ? RoundMoney(docNumber("SummaNP") / docSumma * Summa.toDouble()) : Currency()));
    column("SummaNDS",
           qx::db::Value(docSumma > 0 ? RoundMoney(docNumber("SummaNDS") / docSumma * Summa.toDouble()) : Currency()));
    // The linked sum goes into the column of its kind and the other gets 0. A payment of an order
    // leaves both at 0, in line with posting, which does not count an order's links there either.
    column("SummaToOpl1", qx::db::Value(k == 1 && !DocMove.IsInvoice ? LinkSumma : Currency()));
    column("SummaToOpl2", qx::db::Value(k == 2 && !DocMove.IsInvoice ? LinkSumma : Currency()));
    // The document's fields the enterprise limits its payments by go with
    // the payment; only columns Main has (names come from a setting).
    const TPlatByDocSettings& settings = shop_.Service<TPlatByDocSettings>();
    const std::string& limits = k == 1 ? settings.FieldListForPlatLimit1 : settings.FieldListForPlatLimit2;
    for (const std::string& raw : SplitText(limits, ',')) {
        const std::string name = Trim(raw);
        // The snapshot was read with SELECT *, so its fields are the columns of Main; a name from
        // the setting that is not among them is skipped.
        if (name.empty() || !doc_->findField(name)) continue;
        column(name, valueOf(*doc_, name));
    }
    std::string names, params;
    TcsViewQuery insert;
    insert.SetSQLConnection(&conn);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Column names become part of the statement and so pass CheckedFieldName, while values
        // travel as parameters: the text starts "Id, NDoc" against ":P0, :P1". The index ties the
        // two together, so the order of columns must not change between the loops.
        names += (i ? ", " : "") + CheckedFieldName(conn, "Main", columns[i].first);
        params += (i ? ", :P" : ":P") + std::to_string(i);
    }
    insert.SetSQL("INSERT INTO Main (" + names + ") VALUES (" + params + ")");
    for (size_t i = 0; i < columns.size(); ++i) insert.ParamByName("P" + std::to_string(i)) = columns[i].second;
    insert.ExecSQL();

    TPlatLink link;
    link.IdDoc = idDoc_;
    link.IdPlat = idPlat;
    link.DateDoc = doc_->fieldByName("DateDoc").isNull() ? TDateTime() : doc_->fieldByName("DateDoc").asDateTime();
    link.DatePlat = date;
    link.Summa = LinkSumma;
    link.TypeKontragent = k;
    link.IsInvoice = DocMove.IsInvoice ? 1 : 0;
    link.SummaV = LinkSummaV.toDouble();
    link.CursV = CursV;
    link.IdCurrency = IdCurrency;
    std::string refused;
    const int idLink = payments.AddLink(link, "Ввод платежного документа в реестре накладных", false, refused);
    // Without a link the payment must not remain, so this throws and the row just inserted goes
    // with the transaction.
    if (idLink <= 0) throw std::runtime_error(refused.empty() ? "Связь платежа с документом не записана" : refused);
    // What the document is paid follows from its links.
    Currency paid;
    double paidV = 0;
    // Has to follow AddLink, so that the new link is counted. The last argument is the one
    // CheckDocumentPayments passes to correct a stored sum, not merely to compare it.
    payments.CheckSummaOpl(idDoc_, paid, true);
    payments.CheckSummaOplV(idDoc_, paidV, true);
    const TDocPostingLinks& links = DocPostingLinks();
    // Both hooks may be unset, so they are tested before the call, and entries are made only when
    // the settings ask for it. The payment goes first in the list, then the document it pays.
    if (links.EntrySettings && links.GenEntries && links.EntrySettings(shop_).AutoGenOperByDoc) {
        // A formula's error leaves the documents without new entries, as
        // the run's protocol tells; a failure of the run undoes the payment.
        std::string error;
        // A false result without a text is passed over; only one with a text ends the payment.
        if (!links.GenEntries(shop_, {idPlat, idDoc_}, error) && !error.empty())
            throw std::runtime_error("Ошибка при генерации проводок: " + error);
    }
    if (shop_.User) shop_.User->WriteDocAction(0, idPlat, 2, "Main", "Ввод платежного документа", 0);
    const Currency summaV = Currency::fromDouble(SummaV);
    // Side 1 of the payment gains what side 2 loses, in base money and in currency, so the sides
    // must be the ones written to the row above.
    shop_.AddSprSaldo(idType1, idSpr1, Summa, summaV);
    shop_.SubSprSaldo(idType2, idSpr2, Summa, summaV);
    // Needs the id of the stored link and stays ahead of the commit, so a failure in spreading
    // undoes the payment too.
    if (shop_.UseInvoice && (DocMove.IsInvoice || DocMove.LetInvoiceOut)) {
        GlobalWaitMessage().ShowMessage("Поиск совместных с заказом оплат");
        payments.SpreadLinkByInvoice(idLink, k);
    }
    tx.commit();
    // Set after the commit, so nonzero ids stand for a payment that is really stored; they were
    // zeroed on entry.
    LastIdPlat = idPlat;
    LastIdLink = idLink;
    GlobalWaitMessage().HideMessage();
    return true;
}

namespace {
// One card reused between showings, which is how the object chosen last is still known. It may be
// empty, so it is read through get() and tested.
Watch<TfrmPlatByDocKart> sharedCard;
} // namespace

TfrmPlatByDocKart* SharedPlatByDocKart(TShop& Shop) {
    // A card keeps a reference to its shop and queries on that shop's connection, so one made for
    // another shop is freed and not reused.
    if (TfrmPlatByDocKart* c = sharedCard.get(); c && &c->Shop() != &Shop) FreeSharedPlatByDocKart();
    if (!sharedCard.get()) sharedCard = app().createForm<TfrmPlatByDocKart>("frmPlatByDocKart", Shop);
    return sharedCard.get();
}

void FreeSharedPlatByDocKart() {
    TfrmPlatByDocKart* c = sharedCard.get();
    // The shared handle is emptied before the card is freed, so code running during its
    // destruction cannot fetch it again. With no card this does nothing.
    sharedCard = Watch<TfrmPlatByDocKart>();
    if (c) c->free();
}

// Exceptions are turned into false and a text in Error, the same way the caller learns of an
// ordinary refusal.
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

// The card serves here as a holder of fields for WriteOpl. It is not shown, so FormShow and
// PrepareData do not run, and date, number and object have to be set by hand. The document is paid
// in full, without a counterparty on the side of the payment object.
bool FormPlatByDoc(TShop& Shop, int IdDoc, const Moves& DocMove, const Opers& Oper, std::string& Error) {
    TfrmPlatByDocKart card(Shop);
    if (!card.SetDoc(IdDoc)) {
        Error = "Документ не найден";
        return false;
    }
    card.DocMove = DocMove;
    card.DocOper = Oper;
    card.IsNewPlat = true;
    card.IsAllowInputAnySumma = Shop.Service<TPlatByDocSettings>().IsAllowInputAnySumma;
    TcsViewQuery& h = card.Doc();
    int idOper = intOfField(h, "IdMoves") >= 1 ? DocMove.PlatOperByDefault : Oper.PlatOperByDefault;
    const std::string chosen = variableText("USER_PLATBYDOCTYPEOPERDEFAULT");
    if (!chosen.empty()) {
        const int v = StrToIntSafe(chosen);
        // The script's object counts only when written as a plain number: "12" is taken, while
        // "012" reads as 12, does not match its own text and is ignored. Unlike on the card, it is
        // not checked against a list.
        if (v > 0 && std::to_string(v) == chosen) idOper = v;
    }
    if (idOper <= 0) {
        Error = "Не определен объект учета оплаты";
        return false;
    }
    // The payment bears the date of the document, not today's, and WriteOpl takes it from this
    // field.
    card.dtpDateDoc->SetTextDate(Variant(h.fieldByName("DateDoc").asDateTime()));
    // The payment takes the next number of its object's counter when the
    // object numbers its documents itself (the second counter for payments
    // of incoming documents, the first for any other), else the number of
    // the document it pays.
    std::string number;
    Opers payOper;
    if (Shop.ReadOpers(idOper, payOper)) {
        if (DocMove.TypeMove == "+" && payOper.MakeN2)
            Shop.GetNewNDoc("", "", 0, idOper, 0, number);
        else if (DocMove.TypeMove != "+" && payOper.MakeN1)
            Shop.GetNewNDoc("", "", idOper, 0, 0, number);
    }
    card.edtNDoc->setText(number.empty() ? Trim(textOf(h, "NDoc")) : number);
    try {
        // Money is read in its scaled form and not through a double, so the payment equals the
        // document exactly. The same sum serves as payment and as link.
        const Currency summa = Currency::fromRaw(valueOf(h, "Summa").isNull() ? 0 : valueOf(h, "Summa").asScaled4());
        const double summaV = numberOf(h, "SummaV");
        if (!card.WriteOpl(idOper, 0, summa, numberOf(h, "CursV"), summaV, intOfField(h, "IdCurrency"), summa,
                           Currency::fromDouble(summaV))) {
            // WriteOpl gives false for a refused date alone, which is why this one text is enough.
            Error = "Дата оплаты ранее даты актуальности";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GlobalWaitMessage().HideMessage();
        Error = e.what();
        return false;
    }
}

// Ties both functions to the document code, which reaches them through TDocPaymentHooks instead of
// calling them by name.
void InstallPlatForming() {
    TDocPaymentHooks hooks;
    hooks.DeleteByDoc = DeletePlatByDoc;
    hooks.MakePlatByDoc = FormPlatByDoc;
    SetDocPaymentHooks(std::move(hooks));
}
