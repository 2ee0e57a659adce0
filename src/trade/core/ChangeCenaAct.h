#pragma once

// Posting and reverting of repricing acts (TShopChangeCena::SetStatusFinal,
// SetStatusDraft, MakeSalesReports, DeleteSalesReports). The act writes
// documents and prices, which belong to subsystems above the trade core:
// they install the work here (the documents do at start-up, see
// InstallDocumentService). Without it an act cannot be posted and says so.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <functional>
#include <string>

class TShop;

struct TChangeCenaDocWork {
    // Posts (ToStatus 1) or un-posts (0) a document in the caller's
    // transaction; false with the reason.
    std::function<bool(TShop& Shop, int IdDoc, int ToStatus, const std::string& Note, std::string& Error)> ChangeStatus;
    // Deletes a draft with everything that hangs on it.
    std::function<bool(TShop& Shop, int IdDoc, const std::string& Note, std::string& Error)> DeleteDoc;
    // Recalculates the taxes and totals of a draft.
    std::function<bool(TShop& Shop, int IdDoc, std::string& Error)> RecalcNalog;
    // Writes a price column of an item in a group (and the columns that
    // depend on it), with its date and remark.
    std::function<bool(TShop& Shop, int IdShop, int IdLabel, const std::string& Field, Currency Value, TDateTime Date,
                       const std::string& Remark, std::string& Error)>
        SetPrice;
    // A price column of an item in a group.
    std::function<Currency(TShop& Shop, int IdShop, int IdLabel, const std::string& Field)> GetPrice;
};
void SetChangeCenaDocWork(TChangeCenaDocWork Work);
const TChangeCenaDocWork& ChangeCenaDocWork();
