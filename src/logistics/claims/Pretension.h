#pragma once

// Claims against documents ("Претензия"): discrepancies found in the goods
// of one trade document (shortage, surplus, defect per goods row) with the
// quantities to satisfy or refuse and the decision taken, and the
// correcting documents formed from them by a database procedure.
//
//   ShowPretensionByDoc(idMain, 1);   // the document's claim, a new one when it has none
//   ShowPretension(idClaim, 2);       // edit a claim (its record locked while the window is up)
//
// A window per claim, modeless, freed when closed. New and edited claims
// need the claim table's rights 2 and 1, whoever asks (menus and scripts).

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <cstdint>
#include <functional>
#include <string>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TShopCommonSprPanelCode;
class TShopAnyTableListingPanel;
class TfrmPretensionAddLabel;
class TFormLayout;
namespace qx::ui {
class Button;
class CheckBox;
class GroupBox;
class Label;
class PageControl;
class DBEdit;
class DBDateTimeEdit;
class DBCheckBox;
} // namespace qx::ui

// The quantities of a claim row, scaled by 10,000; empty values count as 0.
struct TPretensionRowQuantities {
    int64_t QuantityByDoc = 0;
    int64_t Quantity = 0;
    int64_t QuantitySatisfy = 0;
    int64_t QuantityNoSatisfy = 0;
    int Kind = 0;  // 0 shortage, 1 surplus, 2 defect, -1 not chosen
};

// The rules of every posted row: no negative quantities, a shortage or a
// defect no larger than the document's quantity, no more satisfied than
// found, and the refused quantity the rest.
void ApplyPretensionRowRules(TPretensionRowQuantities& Q);

// Window modes.
enum { pmNew = 0, pmView = 1, pmEdit = 2 };

class TfrmPretension : public TFormKart {
public:
    explicit TfrmPretension(qx::ui::Component* owner = nullptr);
    ~TfrmPretension() override;
    std::string className() const override { return "TfrmPretension"; }

    TShop* Shop = nullptr;
    // 0 or -1 for a claim not saved yet.
    int IdDoc = 0;
    // The source document ("Документ основание").
    int IdMain = 0;
    int DocMode = pmView;
    std::string BaseCaption;
    // The rows' definition: id, packet-input field, table name and the
    // prefix of its local columns (alias + "_").
    int IdRowsTypeSpr = 0;
    std::string PIFieldName, RowsTableName, RowsPrefix;
    // The settings of section ПРЕТЕНЗИИ.
    bool ShowQuantityCheck = true;
    std::string QuantityCaption = "Кол-во расхождение";

    TcsQuery qHeader, qRows, qSource, qDecisions;
    qx::db::DataSource dsHeader, dsRows, dsSource;

    qx::ui::Label* lblSource = nullptr;
    qx::ui::DBEdit *edtNDoc = nullptr, *edtPrim = nullptr, *edtNDocSF = nullptr;
    qx::ui::DBDateTimeEdit *edtDateDoc = nullptr, *edtDateDocSF = nullptr;
    qx::ui::DBCheckBox* chbAdjustmentSF = nullptr;
    qx::ui::GroupBox* gbAdjustmentSF = nullptr;
    TShopCommonSprPanelCode* pcManager = nullptr;
    qx::ui::PageControl* tcKind = nullptr;
    TDBNavigator1* nav = nullptr;
    TqxDBGrid* grdRows = nullptr;
    // The rows' list popup (the navigator's commands with their keys).
    TSprPopup* SprPopupRows = nullptr;
    qx::ui::Button *btnEdit = nullptr, *cxButton1 = nullptr, *btnAppendFromDoc = nullptr, *BtnOk = nullptr,
                   *BtnCancel1 = nullptr;
    qx::ui::Panel* pnlHidden = nullptr;
    // The window's place and size per user (none without a logged-in user).
    TFormLayout* Layout = nullptr;
    // The row picker of the source document, made on first use.
    TfrmPretensionAddLabel* AddLabel = nullptr;

    // Runs the packet input of a prepared listing panel; the panel's own
    // modal packet input unless a caller puts another in.
    std::function<void(TShopAnyTableListingPanel& Panel)> RunPacketInput;

    void InitForm();
    void SetMode(int Mode);
    void LoadClaim();
    // Writes header and rows in one transaction; false (changes kept, the
    // error shown) on a failure.
    bool SaveClaim();
    // Runs the procedure for the claim; the number of documents it made,
    // -1 when it could not run (the reason shown).
    int MakeDocuments(int Id);
    bool HasChanges() const;
    // Whether this window holds the claim's record lock.
    bool OwnsLock() const { return ownLock_; }
    void TakeLock() { ownLock_ = true; }

    void BtnOkClick();
    void BtnCancel1Click();
    void btnEditClick();
    void cxButton1Click();
    void btnAppendFromDocClick();
    void navBtnInsert();
    void navBtnDelete();
    void navBtnPrint();
    void navBtnPreview();
    void tcKindChange();
    void SetKindTab(int Index);

private:
    void qRowsBeforePost();
    void qRowsAfterDelete();
    void buildColumns();
    void rereadRows();
    void writeHeader(TqxSqlConnection& Conn);
    bool ownLock_ = false;
    bool closingSaved_ = false;
};

// Opens a claim; DocMode 1 view, 2 edit (the record locked first). False
// when nothing opened (rights, lock, a claim that is not there).
bool ShowPretension(int IdDoc, int DocMode);
// The claim of a document: the one it has in the mode asked, else a new
// one in mode 0 whatever was asked.
bool ShowPretensionByDoc(int IdMain, int DocMode);
// Deletes a claim with its rows in one transaction under its lock (freed on
// every path). Refused while a document formed from it exists. False with
// the reason (empty when the user said no or the lock told who holds it).
bool DeletePretension(int Id, bool Ask, std::string& ErrorText);

// The claim window of the card route: a claim the caller has locked for
// this workstation, shown modally; answers the claim's id when it was saved.
int ShowPretensionCard(int IdDoc, bool ViewOnly);
