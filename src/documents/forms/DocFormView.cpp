/*
 * Turns the form's mode, the kind's options, rights and settings into one layout value, and adds
 * small helpers for the posted-entry check, page cycling and row picture paths. DocFormView starts
 * from the locked defaults of TDocFormViewState, applies the options of the kind, then one of
 * three mode branches, and derives the navigator locks last. Nothing is kept between calls. Only
 * DocHasAccountingEntries reads the database; its result can be passed in as HasAccountingEntries.
 */
#include "documents/forms/DocFormView.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/forms/DocFormState.h"

TDocFormViewState DocFormView(const TDocFormViewInput& In) {
    TDocFormViewState v;
    const Moves& m = In.Move;
    const bool kind = m.Id > 0;
    // Without a HasRight callback every right counts as refused, so a caller that leaves it unset
    // gets the restricted menu and no exception.
    auto right = [&](int Kind, int Id) { return In.HasRight && In.HasRight(Kind, Id); };
    v.TitleSuffix = DocModeInfo(In.DocState).TitleSuffix;
    v.RowsPageVisible = In.HasRows;
    v.CostsPageVisible = In.HasRows && (!kind || m.UseZatrat > 0);
    v.SumPanelVisible = In.HasRows;
    v.SummaVisible = In.ShowSumma;
    v.ItemShowLastCenaEnabled = right(81, 317);
    v.ItemLabelEditEnabled = v.ItemLabelEditVisible = right(304, 1);
    v.ItemPriceGroupsVisible = In.UsePriceGroups && v.ItemLabelEditVisible;
    v.ItemOpenBoxVisible = v.ItemOpenBoxEnabled = m.IsKKM > 0 && In.RegisterPresent && right(345, 346);
    // Returns and documents on the basis of others.
    if (m.UseBack) {
        v.ItemBackVisible = v.ItemBackEnabled = true;
    }
    if (m.DoUse) {
        v.ItemDOVisible = v.ItemDOEnabled = true;
        if (!Trim(m.DoName).empty()) v.ItemDOCaption = Trim(m.DoName);
        v.ItemDOShortCut = Trim(m.DoKey);
    }
    // Modes 1 to 3 (new, edit, copy). Mode 4 is numerically above them but edits the header alone,
    // so a plain "not view" test would unlock the rows there.
    const bool rowModes = In.DocState >= dsNew && In.DocState <= dsCopy;
    if (In.DocState == dsHeader) {
        v.HeaderEnabled = true;
        v.OkEnabled = true;
        v.NumberEnabled = true;
        v.DateEnabled = !In.HasAccountingEntries && !In.TaxesByPeriod;
        v.RowsLocked = true;
        v.FilterCaption = "Фильтр по началу слова";
        v.Page = dpHeader;
        v.Focus = "edtNumDoc";
    } else if (rowModes) {
        v.HeaderEnabled = v.OkEnabled = true;
        v.RowsLocked = false;
        v.ItemTextImportEnabled = v.ItemReCalcNalogEnabled = true;
        v.ItemSkidkaEnabled = m.UseSkidka > 0;
        v.ItemNakidkaEnabled = m.UseNacenka;
        v.FilterCaption = "Фильтр по началу слова";
        v.NumberEnabled = v.DateEnabled = v.ChooserEnabled = v.CounterpartyEnabled = v.OwnAnalitEnabled = true;
        v.SalesTaxEnabled = true;
        v.VidDocEnabled = In.VidDocEnabled;
        if (In.DocState == dsEdit && In.HasRows && !In.CurrencyWithoutRate) {
            v.Page = dpRows;
            v.Focus = "grdDocRow";
        } else if (In.DocState == dsEdit && In.HasRows) {
            v.Page = dpHeader;
            v.Focus = "edtNumDoc";
        } else {
            v.Page = dpHeader;
            v.Focus = In.OwnAnalitShown ? "pnlAnalit" : In.VidDocEnabled ? "cmbVid_doc" : "edtNumDoc";
        }
    } else {
        v.FilterCaption = "Фильтр по фрагменту";
        v.RowsLocked = true;
        // Needed because the UseBack block above has already enabled the item; it stays visible
        // but disabled in view mode.
        v.ItemBackEnabled = false;
        v.ItemSkidkaEnabled = v.ItemNakidkaEnabled = false;
        v.Page = In.HasRows ? dpRows : dpHeader;
        v.Focus = In.HasRows ? "grdDocRow" : "BtnCancel1";
    }
    // Must follow the mode branches, which settle RowsLocked. The two lines below only add locks:
    // batches stop editing but leave inserting as it was, while rows taken strictly from a source
    // document stop both.
    v.NavEditLocked = v.NavInsertLocked = v.RowsLocked;
    if (In.UseBatches) v.NavEditLocked = true;
    if ((m.UseBack && m.BackOnlyByDoc) || (m.DoUse && m.DoOnly)) v.NavEditLocked = v.NavInsertLocked = true;
    v.ItemScannerAcceptVisible = rowModes;
    v.ItemSkidkaVisible = v.ItemSkidkaEnabled;
    v.ItemNakidkaVisible = v.ItemNakidkaEnabled;
    v.ItemCheckRedKolVisible = kind && rowModes;
    return v;
}

bool DocHasAccountingEntries(const std::string& DatabaseName, int IdDoc) {
    try {
        const qx::db::Value n = SelectOneValue(DatabaseName, "SELECT COUNT(*) AS Cnt FROM BuhOper WHERE IdMain = :IdMain",
                                               {{"IdMain", qx::db::Value(IdDoc)}});
        return !n.isNull() && n.asInt64() > 0;
    } catch (const std::exception&) {
        // The date stays disabled rather than let a posted date move.
        LogSwallowedError("DrawForm: Ошибка при вычислении количества проводок по документу");
        return true;
    }
}

// With costs enabled the cycle is 0, 1, 2, 0; without them it is 0, 1, 0. A form without rows
// stays on its page.
int NextDocFormPage(int Page, bool HasRows, bool CostsEnabled) {
    if (!HasRows) return Page;
    if (Page == dpHeader) return dpRows;
    if (Page == dpRows) return CostsEnabled ? dpCosts : dpHeader;
    return dpHeader;
}

// "a/b\c" gives "c", and "dir/" gives an empty key because nothing follows the last separator.
std::string DocRowPictureKey(const std::string& KeyValue) {
    std::string key = Trim(KeyValue);
    // Only a file name: no folder parts, no way up.
    if (const size_t slash = key.find_last_of("/\\"); slash != std::string::npos) key = key.substr(slash + 1);
    if (key.empty() || key == "." || key == "..") return {};
    return key;
}

// Trailing separators of the folder are dropped before one is added: "pics//", key "12" and suffix
// ".jpg" give "pics/12.jpg".
std::string DocRowPicturePath(const std::string& Folder, const std::string& Field, const std::string& KeyValue,
                              bool FieldPresent, const std::string& Suffix) {
    (void)Field;
    if (!FieldPresent) return {};
    const std::string key = DocRowPictureKey(KeyValue);
    if (key.empty()) return {};
    std::string folder = Folder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder + "/" + key + Suffix;
}
