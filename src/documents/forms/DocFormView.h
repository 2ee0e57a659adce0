#pragma once

// The layout of the document form as a pure function: what is visible,
// enabled and locked, the page and the focused control, computed from the
// mode, the kind's options, the user's rights and the settings. The form
// only copies the view onto its controls; tests call DocFormView directly.
//
//   TDocFormViewInput in;
//   in.DocState = dsEdit; in.HasRows = true; in.Move = move;
//   in.HasRight = [&](int Kind, int Id) { return user.HasRight(Kind, Id); };
//   TDocFormViewState v = DocFormView(in);

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>

struct TDocFormViewInput {
    int DocState = 0;
    bool HasRows = false;
    Moves Move;
    Opers Own;
    bool ShowSumma = true;
    // The user's right (kind, id).
    std::function<bool(int Kind, int Id)> HasRight;
    bool UseBatches = false;
    bool UseKartByCell = false;
    bool UsePriceGroups = false;
    bool RegisterPresent = false;
    // Mode 4: the document has accounting entries; tax rates by period.
    bool HasAccountingEntries = false;
    bool TaxesByPeriod = false;
    // An edited document whose currency is not the base one and whose rate
    // is not above 0 opens on its header.
    bool CurrencyWithoutRate = false;
    // The own analytic panel is shown.
    bool OwnAnalitShown = false;
    bool VidDocEnabled = false;
};

enum TDocFormPage { dpHeader = 0, dpRows = 1, dpCosts = 2 };

struct TDocFormViewState {
    std::string TitleSuffix;
    bool HeaderEnabled = false;
    bool OkEnabled = false;
    // Insert, edit, delete of rows and the row commands.
    bool RowsLocked = true;
    bool NavEditLocked = true;
    bool NavInsertLocked = true;
    bool RowsPageVisible = false;
    bool CostsPageVisible = false;
    bool SumPanelVisible = false;
    bool SummaVisible = true;
    bool DateEnabled = false;
    bool NumberEnabled = false;
    bool ChooserEnabled = false;
    bool CounterpartyEnabled = false;
    bool OwnAnalitEnabled = false;
    bool SalesTaxEnabled = false;
    bool VidDocEnabled = false;
    bool ItemBackVisible = false, ItemBackEnabled = false;
    bool ItemDOVisible = false, ItemDOEnabled = false;
    std::string ItemDOCaption = "Документ на основании ...";
    std::string ItemDOShortCut;
    bool ItemShowLastCenaEnabled = false;
    bool ItemLabelEditVisible = false, ItemLabelEditEnabled = false;
    bool ItemPriceGroupsVisible = false;
    bool ItemOpenBoxVisible = false, ItemOpenBoxEnabled = false;
    bool ItemSkidkaVisible = false, ItemSkidkaEnabled = false;
    bool ItemNakidkaVisible = false, ItemNakidkaEnabled = false;
    bool ItemTextImportEnabled = false;
    bool ItemReCalcNalogEnabled = false;
    bool ItemScannerAcceptVisible = false;
    bool ItemCheckRedKolVisible = false;
    std::string FilterCaption;
    int Page = dpHeader;
    // The control that takes the focus: "grdDocRow", "BtnCancel1",
    // "edtNumDoc", "pnlAnalit", "cmbVid_doc".
    std::string Focus;
};

TDocFormViewState DocFormView(const TDocFormViewInput& In);

// Mode 4: whether the document has accounting entries (one bound COUNT);
// an error is logged and counts as having them (the date stays disabled).
bool DocHasAccountingEntries(const std::string& DatabaseName, int IdDoc);

// The page Ctrl+F3 leads to from Page (with rows only; the costs page when
// it is enabled).
int NextDocFormPage(int Page, bool HasRows, bool CostsEnabled);

// A picture key reduced to a file name (no folder parts, no way up); empty
// when nothing is left.
std::string DocRowPictureKey(const std::string& KeyValue);

// The picture file of a goods row: Folder + "/" + the key + Suffix, the key
// being the row's CODE, ID or a "LABEL_" field named by Field, reduced to a
// file name; empty when the field is missing or the key empty.
std::string DocRowPicturePath(const std::string& Folder, const std::string& Field, const std::string& KeyValue,
                              bool FieldPresent, const std::string& Suffix);
