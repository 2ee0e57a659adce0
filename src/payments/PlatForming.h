#pragma once

// The payment card of a document, TfrmPlatByDocKart "Оплата по документу":
// one payment entered against one trade document. The user picks the object
// of accounting the money goes through ("Тип платежа": a cash desk, a bank
// account), optionally its analytic record, the date, number, sum, note and,
// for a document kept in a currency, the currency, rate and currency sum. OK
// stores the payment as a posted document of its own (a Main row without a
// kind of movement) linked to the paid document, in one change with the
// link, the paid sums, the entries where the enterprise books payments at
// once, the analytic balances and the spreading over orders.
//
//   TfrmPlatByDocKart& card = *SharedPlatByDocKart(shop);
//   card.SetDoc(IdDoc);
//   card.DocMove = move; card.DocOper = oper; card.IsNewPlat = true;
//   card.MaxSumma = rest; card.MaxSummaV = restV;
//   if (card.showModal() == mr::Ok) paid = card.ResultSumma;
//
// The document service forms the payment of a whole document without
// showing the card (FormPlatByDoc); InstallPlatForming hands that to the
// documents' after-save processing.

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TShop;
class TShopNumDoc;
class TcsLookupCombobox;
class TShopCommonSprPanelCode;
class TcsDateTimeEdit;
class TcsTextEdit;
class TEditNumber;
class TCurrencyPanel;
class TBtnOk;
class TBtnCancel;

// The kind of counterparty a payment of the document is entered for: 1
// (the counterparty on the document's side 2) for an incoming kind of
// movement, or for a document without a kind whose side 1 is the object the
// payment is entered from; else 2.
int PlatByDocKind(const Moves& DocMove, const Opers& DocOper, int DocIdType1);

// Which objects of accounting a payment may go through ("1,5,7"): the
// user's list when a login script set one, else the kind's, else the
// object's. Default: the user's default when it is in the user's list,
// else the kind's (or object's) default when it is in that record's own list.
struct TPlatOperChoice {
    std::string List;
    int Default = 0;
};
TPlatOperChoice ChoosePlatOpers(const Moves& DocMove, const Opers& DocOper);
// The ids of a comma list, as integers: items that are no positive whole
// number are dropped (the list ends up in SQL).
std::vector<int> PlatOperIds(const std::string& List);

class TfrmPlatByDocKart : public TFormKart {
public:
    explicit TfrmPlatByDocKart(TShop& Shop, qx::ui::Component* owner = nullptr);
    TfrmPlatByDocKart(qx::ui::Component* owner, TShop& Shop) : TfrmPlatByDocKart(Shop, owner) {}
    ~TfrmPlatByDocKart() override;
    std::string className() const override { return "TfrmPlatByDocKart"; }

    TcsLookupCombobox* cmbType = nullptr;
    TShopCommonSprPanelCode* pnlKontrAgent = nullptr;
    TcsDateTimeEdit* dtpDateDoc = nullptr;
    TcsTextEdit* edtNDoc = nullptr;
    TEditNumber* edtSumma = nullptr;
    TcsTextEdit* edtPrim = nullptr;
    qx::ui::Panel* pnlCurrency = nullptr;
    TCurrencyPanel* pnlSelectCurrency = nullptr;
    TEditNumber* edtCurs = nullptr;
    TEditNumber* edtCurrencySum = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    // The payment objects offered.
    TcsViewQuery queryTypeOper;
    qx::db::DataSource datTypeOper;

    // Set by the caller before the card is shown.
    Moves DocMove;
    Opers DocOper;
    bool IsNewPlat = true;
    Currency MaxSumma;
    double MaxSummaV = 0;
    bool IsAllowInputAnySumma = false;
    // Out: the part of the payment linked to the document.
    Currency ResultSumma;
    Currency ResultSummaV;
    int LastIdType = 0;

    // The paid document: its header row is read (false when it is missing).
    bool SetDoc(int IdDoc);
    int IdDoc() const { return idDoc_; }
    // The document's header as read by SetDoc.
    TcsViewQuery& Doc() { return *doc_; }
    TShop& Shop() const { return shop_; }
    // The kind of counterparty of the payment (side rule).
    int Kind() const;

    // Fills the list of payment objects and the first values of the controls.
    void PrepareData();
    // Stores the payment document and its link. False when a date check
    // refused it (nothing written); a database failure raises, and nothing
    // stays written either.
    bool WriteOpl(int IdType, int IdSpr, Currency Summa, double CursV, double SummaV, int IdCurrency,
                  Currency LinkSumma, Currency LinkSummaV);
    // Puts a generated number into edtNDoc.
    void CalcNumDoc(bool AtSave);
    // The id of the payment WriteOpl wrote last, and its link.
    int LastIdPlat = 0;
    int LastIdLink = 0;

    void FormShow();
    void cmbTypeClick();
    void edtNDocEnter();
    void BtnOk1Click();
    void pnlSelectCurrencyAfterUserSetCode();
    void pnlSelectCurrencyExit();
    void edtCursExit();
    void edtCurrencySumEnter();
    void edtCurrencySumExit();
    void edtSummaEnter();
    void edtSummaExit();

private:
    int selectedType() const;
    void updateOk();
    double docNumber(const char* Field) const;
    int docInt(const char* Field) const;

    TShop& shop_;
    int idDoc_ = 0;
    std::unique_ptr<TcsViewQuery> doc_;
    std::unique_ptr<TShopNumDoc> FNumDoc;
    double FCurs = 0;
    Currency FSummaOnEnter;
    double FCurrencySumOnEnter = 0;
    std::string FCurrencyCode;
    int FExactSum = 2;
    bool noPaymentObjects_ = false;
};

// The payment card of the program: made on first use and kept (a new one
// when the business object changed); FreeSharedPlatByDocKart frees it.
TfrmPlatByDocKart* SharedPlatByDocKart(TShop& Shop);
void FreeSharedPlatByDocKart();

// Deletes the payment links of a document (in the caller's transaction).
bool DeletePlatByDoc(TShop& Shop, int IdDoc, std::string& Error);

// The payment of a whole saved document as the after-save processing forms
// it through the payment object the kind (or the object) names by default.
bool FormPlatByDoc(TShop& Shop, int IdDoc, const Moves& DocMove, const Opers& Oper, std::string& Error);

void InstallPlatForming();
