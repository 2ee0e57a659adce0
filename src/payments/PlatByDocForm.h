#pragma once

// TfrmPlatByDoc "Платежи по документу": the posted payments linked to one
// trade document (kinds of counterparty 1 and 2), with the document's sum,
// what has been paid, returns and the rest in the status bars. Insert enters
// a payment through the payment card, Delete deletes a payment document
// that is linked wholly to this document, the popup's "Отвязать" item
// removes a payment's link; each is one change, and the sums shown are
// recomputed from the links afterwards. Closing is refused while the
// payments exceed the document's sum by more than 0.01.
//
//   TfrmPlatByDoc w(shop);
//   w.Open(IdDoc, kind, oper, caption, summa);
//   w.showModal();
//   if (w.IsModified || w.PaidSumma != before) ... the document's paid sums from its links

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/value/Currency.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <string>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
namespace qx::ui {
class MenuItem;
class StatusBar;
} // namespace qx::ui

class TfrmPlatByDoc : public TFormKart {
public:
    explicit TfrmPlatByDoc(TShop& Shop, qx::ui::Component* owner = nullptr);
    ~TfrmPlatByDoc() override;
    std::string className() const override { return "TfrmPlatByDoc"; }

    TDBNavigator1* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::StatusBar *stb1 = nullptr, *stb2 = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* itemDelPlatByDoc = nullptr;
    TcsQuery queryPlatByDoc;
    qx::db::DataSource datPlatByDoc;

    Moves DocMove;
    Opers DocOper;
    double DocSumma = 0;
    // The linked sums of the listed payments.
    Currency PaidSumma;
    double PaidSummaV = 0;
    // A payment was added, deleted or unlinked in this showing.
    bool IsModified = false;
    int GridUserId = 0;

    // Reads the document's header and its payments.
    void Open(int IdDoc, const Moves& Move, const Opers& Oper, const std::string& Caption, double Summa);
    int IdDoc() const { return idDoc_; }

    void FormShow();
    // False (and a warning) while the payments exceed the document's sum.
    bool FormCloseQuery();
    void MakeColumns();
    void RefreshPanel();
    void navBtnInsert();
    void navBtnDelete();
    void navBtnRefresh();
    void navBtnPrint();
    void navBtnPreview();
    void itemDelPlatByDocClick();
    void OnPreviewReportClick(qx::ui::Component* Sender, const std::string& ReportId);
    // The payment document of the current row deleted with its link.
    void DeleteCurrentRecord();

private:
    // The current row's refusal by its storno records; true when refused.
    bool refusedByStorno(int IdPlat, int Kind);
    void readHeader();
    TShop& shop_;
    int idDoc_ = 0;
    double summaBack_ = 0, summaV_ = 0, summaBackV_ = 0;
    int idCurrency_ = 0;
};
