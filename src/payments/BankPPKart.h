#pragma once

// The card of one bank payment order ("Платежное поручение"), opened by the
// register on its own query row: new (the row being inserted), edit (the row
// in edit) or view (the row as it is). The card fills the requisites of the
// payer and the payee from their objects and records, numbers the order,
// evaluates the formulas of the purpose lines and, on OK, checks the order,
// writes it through the register and only then logs the action.
//
//   auto* k = make<TfrmBankPP>("");
//   k->Shop = &shop; k->Order = &qPlatBank; k->Banks = banks; k->WriteOrder = ...;
//   k->showModal();

#include "platform/db/DataSet.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TShop;
class TcsTextEdit;
class TcsDateTimeEdit;
class TEditNumber;
class TShopCommonSprPanelCode;
class TShopSprPrimPanelCode;
class TShopNumDoc;

// One object of accounting of the bank or payee lists.
struct TBankPPObject {
    int Id = 0;
    std::string Name, Code, CorrOper;
    int Type_spr = 0, IdSpr = 0;
    std::string CodeSprDefault;
    // Its orders are numbered on save when they come there without a number.
    int MakeN2 = 0;
};

// The objects of accounting Ids (all when empty), ordered by name.
std::vector<TBankPPObject> ReadBankPPObjects(TShop& Shop, const std::vector<int64_t>& Ids, bool All);

class TfrmBankPP : public TFormKart {
public:
    explicit TfrmBankPP(qx::ui::Component* owner = nullptr);
    ~TfrmBankPP() override;
    std::string className() const override { return "TfrmBankPP"; }

    // ---- set by the opener -------------------------------------------------------------
    TShop* Shop = nullptr;
    qx::db::DataSet* Order = nullptr;
    std::vector<TBankPPObject> Banks;
    int CurrentBank = 0;  // index in Banks
    // The register's writing step: posts the row and writes it to the
    // database; false when it was not written.
    std::function<bool()> WriteOrder;
    bool ViewOnly = false;

    // ---- controls --------------------------------------------------------------------------
    TcsTextEdit* edtNumDoc = nullptr;
    TcsDateTimeEdit* dtpDateDoc = nullptr;
    qx::ui::ComboBox *cmbKindPlat = nullptr, *cmbBanks = nullptr, *cmbKontragent = nullptr;
    // The payee object again, on the second page, in step with cmbKontragent.
    qx::ui::ComboBox* csDBLookupCombobox1 = nullptr;
    TShopCommonSprPanelCode *pnlAnalit = nullptr, *pnlKontragent = nullptr;
    // INN, KPP, BIK, settlement account, correspondent account, bank of the
    // payer (0) and the payee (1).
    TcsTextEdit* Requisites[2][6] = {};
    TEditNumber* edtSumma = nullptr;
    qx::ui::Label* lblSumma = nullptr;
    TShopSprPrimPanelCode* pnlPrim[3] = {};
    qx::ui::Button *btnNds0 = nullptr, *btnNds10 = nullptr, *btnNds18 = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // The two pages: the order and the requisites of a tax payment.
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet *tsMain = nullptr, *tsTax = nullptr;
    TcsTextEdit *edtVidOpl = nullptr, *edtNaznPlat = nullptr, *edtKodPlat = nullptr, *edtOcherPlat = nullptr;
    TcsDateTimeEdit* edtSrokOpl = nullptr;
    TEditNumber* edtBatchNumber = nullptr;
    TcsTextEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit5 = nullptr, *DBEdit7 = nullptr;
    qx::ui::ComboBox *dbcmbCodePlat = nullptr, *dbcmbNalPeriod = nullptr, *dbcmbCodeTypePlat = nullptr;
    TcsDateTimeEdit* EditDate1 = nullptr;
    // The budget fields again on the first page, kept in step with their
    // fields of the second page.
    TcsTextEdit *edtCodeBK = nullptr, *edtOkato = nullptr, *edtCodePlat = nullptr, *edtnalperiod = nullptr,
                *edtNDocForPlat = nullptr, *edtCodeTypePlat = nullptr;
    TcsDateTimeEdit* edtDateDocForPlat = nullptr;

    // The user fields of the additional-information register IDREESTRFIELDS,
    // drawn on the first showing, with their scripts.
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;

    int Mode() const { return mode_; }
    // Registers the card's own controls for the user fields' scripts.
    void FillControlList();
    void FormShow();
    void cmbBanksExit();
    void pnlAnalitAfterUserSetCode();
    void cmbKontragentExit();
    void pnlKontragentAfterUserSetCode();
    void pnlPrimAfterUserSetCode(int Line);
    void AddPrimText(const std::string& Text);
    void GenerateNewNDoc();
    void InitTypeOperQuery();
    void BtnOk1Click();
    void SummaChange();
    // Ctrl+F3 goes to the other page.
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    // Enter on OK of the first page goes on to the second page instead of saving.
    bool dialogKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;
    // The card's numbering object (none before the first showing).
    const TShopNumDoc* NumDoc() const { return numDoc_.get(); }

private:
    bool editing() const { return Order && Order->editing(); }
    const TBankPPObject* bank() const;
    const TBankPPObject* payee() const;
    void fillSide(int Side, int IdRecord);
    void setPayeeIndex(int Index);
    int primWidth(int Line) const;
    void setColumn(const char* Name, const qx::db::Value& V);

    // The plain text, choice and date fields and their columns.
    std::vector<std::pair<const char*, TcsTextEdit*>> textFields_;
    std::vector<std::pair<const char*, qx::ui::ComboBox*>> choiceFields_;
    std::vector<std::pair<const char*, TcsDateTimeEdit*>> dateFields_;
    std::vector<TBankPPObject> payees_;
    std::vector<TUserFieldDefinition> fieldDefs_;
    void drawUserFields();
    void changeFocus(const char* Name);
    // With isUseSprAccount, the bank requisites of Side from the first
    // account of the object; without one they are emptied, or kept with
    // KeepWhenNone.
    void fillFromAccount(int Side, int IdTypeOper, bool KeepWhenNone);
    std::unique_ptr<TShopNumDoc> numDoc_;
    int mode_ = 0, id_ = 0;
    bool shown_ = false;
};
