#pragma once

// `TShopRevision`: the service behind stocktaking. It reads the settings of
// revisions, and carries the operations on whole revisions: copying,
// packing a closed one, the total of its rows, the section's date of
// actuality after a closed full revision; it opens the commissions window
// and the register after asking the section.
//
//   TShopRevision rev(shop);
//   rev.ReadSettings();
//   if (!rev.IsConfigured) ShowWarning("Настройте параметры ввода ревизии");
//   const int copy = rev.CopyRevision(12, true, false);   // 0 when refused

#include "core/data/csViewQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShop;
class TProgressForm;

class TShopRevision {
public:
    explicit TShopRevision(TShop& Shop);
    ~TShopRevision();
    TShopRevision(const TShopRevision&) = delete;
    TShopRevision& operator=(const TShopRevision&) = delete;

    TShop& Shop() const { return shop_; }

    // ---- settings (section "РЕВИЗИЯ") ----------------------------------------
    std::string NDocGeneratorFormula, NDocFormula;
    // Comma lists of ids: the kinds of movement and objects of accounting
    // offered for the surplus receipt and the shortage write-off.
    std::string ID_MOVES_IN, ID_MOVES_OUT, ID_OPER_IN, ID_OPER_OUT;
    bool AutoFillDateActual = false;
    std::string LISTIDOPERWCALCS, LISTIDOPERWTARES;
    bool DontLookCenaRev = false;
    bool DontModifyCena = false;
    std::string FIELD_CENA = "CenaPrice1";
    bool ShowKoltekInDoc = false;
    bool UseLargeEd = false;
    // All four lists of kinds and objects are set.
    bool IsConfigured = false;
    // The captions of those of the four lists that are not set.
    std::vector<std::string> MissingSettings;
    // Reads the settings (a missing one is created with its default) and
    // runs the schema checks the lists of objects switch on.
    void ReadSettings();

    // The section code whose rights packing and summing ask (right 1).
    int IdRights = 306;

    // ---- revisions ------------------------------------------------------------
    // The header and the rows of a revision, open; the same queries each time.
    TcsViewQuery& OpenHeader(int IdRev);
    TcsViewQuery& OpenRows(int IdRev);
    // A new draft with the header and rows of the revision, in one
    // transaction (nothing is left of a copy that failed). Only counted rows
    // skips rows whose KolReal is not above 0; without quantities they are
    // zeroed. The new revision's id; 0 when refused or failed (said).
    int CopyRevision(int IdRev, bool OnlyCounted, bool CopyKol);
    // Deletes the uncounted rows of a closed revision that neither of its
    // documents names, in one transaction; the number deleted (-1 refused).
    int PackRevision(int IdRev);
    // Revision.SummaReal := the sum of its rows, written only when the two
    // differ to two decimals.
    void RecalcSummaReal(int IdRev, bool& Changed);
    // The section's date of actuality := the date of its latest closed full
    // revision (empty without one), when AutoFillDateActual is on.
    void SetSectionDateActual(int IdSection);
    // At the start of the closing (Closing) or reopening of revision IdRev,
    // in its transaction: when the section's date of actuality is going to
    // move, the closing's gate is held now, before any row a posting takes,
    // so that the two never wait for each other crosswise.
    void HoldGateForSectionDate(int IdSection, int IdRev, bool Closing);

    // ---- closing and reopening (ShopRevisionClose.cpp) ------------------------
    // Closes a draft: the differences between the counted and the book
    // quantities become a posted surplus receipt and a posted shortage
    // write-off (status 3), the revision status 1 with its total. One
    // transaction that first locks the revision as a draft, so of two
    // workstations one closes it; any failure leaves everything as it was
    // and is shown. True when closed.
    bool CloseRevision(int IdRev);
    // Reopens a closed revision: its documents are un-posted and deleted, the
    // revision becomes a draft; one transaction under the lock of the
    // revision as closed. True when reopened.
    bool ReopenRevision(int IdRev);
    // Un-posts and deletes the documents an earlier closing made, in the
    // caller's transaction; a refused un-posting raises with its reason.
    // The actions to log after the commit are appended to Logged.
    void DeleteLinkedDocs(int IdRev, std::vector<int>* Logged = nullptr);
    // Called at the closing's steps ("cells read": a revision by cell has
    // read its cells' stock and written nothing yet).
    std::function<void(const char* Step)> StepProbe;

    // ---- the price check before closing (ShopRevisionPrices.cpp) -------------
    // The rows whose counted price differs from a positive accounting price
    // on the revision's date (the price before the earliest later
    // revaluation of the revision's price group, else the item's Cena_R).
    std::vector<struct TWrongCena> FindWrongPrices(int IdRev);
    // True when closing may go on: DontLookCenaRev, or no difference. Else
    // the differences are shown; with OK they are corrected (CenaReal,
    // SummaReal, CenaTek) in one transaction; closing stops either way.
    bool CheckWrongPrices(int IdRev);
    // Under the revision's draft lock (raises when it is no draft any more),
    // each row's sum from the quantity it holds then: a row counted on or
    // scanned into on another workstation while the differences were shown
    // is valued with its new count.
    void CorrectWrongPrices(int IdRev, const std::vector<TWrongCena>& Rows);
    // Shows the differences; true for OK. The window by default.
    std::function<bool(const std::vector<TWrongCena>&)> ShowWrongPrices;

    // ---- the data-collection terminal (ShopRevisionTerminal.cpp) ----------------
    // Adds the terminal's lines ("code", "code;quantity" or "code,quantity")
    // to the rows of the revision and commission: a weight code counts its
    // weight, a code alone 1; a quantity that is no number above 0 and an
    // unknown code are listed in Errors. All under the revision's draft
    // lock, in one transaction. The lines counted; Progress, when given,
    // advances by one a line.
    int FillLabelFromLines(int IdRev, int IdRevKom, int IdShop, const std::string& PriceField,
                           const std::vector<std::string>& Lines, std::vector<std::string>& Errors,
                           TProgressForm* Progress = nullptr);
    // Reads the terminal, counts its lines under a progress window and shows
    // the errors ("Ошибки при приеме данных").
    void FillLabelFromTerminalData(int IdRev, int IdRevKom, int IdShop, const std::string& PriceField);
    // The terminal's lines; GetDataFromTerminal by default.
    std::function<int(std::vector<std::string>&)> ReadTerminal;

    // ---- windows --------------------------------------------------------------
    // Asks for a section and shows its commissions.
    void ShowCommissions();
    // Asks for a section of the object (0: any) and opens its register.
    void ShowRevisionList(int IdTypeOper, int IdRightsCode);

    // ---- run-time schema checks -------------------------------------------------
    // Describes the reference of tares when its description is missing.
    void CheckTaresTable();
    void CheckCalcProductColumn();

private:
    TShop& shop_;
    std::unique_ptr<TcsViewQuery> header_, rows_;
};

// The register window of revisions; installed by the register. Gets the
// service, the rights code and the section dialog's choice.
struct TAskSectionChoice;
// A counted row whose price differs from the accounting price.
struct TWrongCena {
    int IdLabel = 0;
    int IdRow = 0;
    std::string CodeLabel;
    std::string NameLabel;
    double CenaUchet = 0;
    double CenaRev = 0;
    double KolRev = 0;
};

// The price of a row of a closing document: consignment for a write-off
// kind that uses it; the counted price when the revision's own price field
// is the kind's; the counted price when the kind has no price field; else
// the item's price in the kind's field, or the counted price when that is 0.
// Rates above 0 convert from a currency column.
struct TRevisionRowPricing {
    bool Konsign = false;
    double KonsignPrice = 0;
    std::string RevisionField;
    double RevisionRate = 0;
    std::string KindField;
    double KindFieldValue = 0;
    double KindRate = 0;
};
double RevisionRowCena(const TRevisionRowPricing& P, double CountedPrice);

// How many goods items the closing's progress bar moves between two
// repaints: the largest of 10000, 5000, 1000 and 500 of which the catalogue
// holds more than 50, else 100.
int RevisionCloseRefreshStep(int GoodsCount);

using TRevisionListOpener = std::function<void(TShopRevision&, int IdRightsCode, const TAskSectionChoice&)>;
TRevisionListOpener& RevisionListOpener();
