#pragma once

// The quantities and sums that source documents keep of what derived
// documents took from them: a derived row points at its source with
// IdDoc<X> and IdRow<X>, the source row keeps Kol<X> (quantity taken) and
// its header Summa<X> (sum taken). X is "BACK" for returns, or the suffix a
// kind of movement sets for entry on the basis of documents (DOUSE,
// DOFIELDNAMESUFFIKS). Only posted documents that are not orders count.
//
//   std::string error;
//   if (!RecalcBackDoc(shop, IdDoc, false, "BACK", &error))   // disagrees
//       RecalcBackDoc(shop, IdDoc, true, "BACK", &error);      // written anew

#include "trade/core/DataDiagnostics.h"

#include <string>
#include <string_view>
#include <vector>

class TShop;
class TqxSqlConnection;

// Whether Suffix (upper case) can name the link columns: a name of Latin
// letters, digits and "_" whose four columns IdDoc<X>, IdRow<X>, Kol<X> (Doc)
// and Summa<X> (Main) the catalogue has. Why not, in Reason.
bool IsCheckableLinkSuffix(TqxSqlConnection& Connection, std::string_view Suffix, std::string& Reason);

// Per row of the document: the quantity taken is the sum of Kol over rows
// of posted non-order documents whose IdRow<X> is the row; the sum taken
// adds, over rows with a positive Kol, the row's Summa / Kol times that
// quantity, rounded to money. Without DoFix: whether Kol<X> of every row
// and Summa<X> (both rounded to money) agree. With DoFix: writes the
// differing values in one transaction (the caller's global one when open)
// and answers whether that succeeded. An unusable suffix or a failed
// statement gives false with the reason in Error.
bool RecalcBackDoc(TShop& Shop, int IdDoc, bool DoFix, std::string_view Suffix, std::string* Error = nullptr);

struct TBackDocCheckResult {
    // The suffixes checked, in order ("BACK" first), and the lines of those
    // left out.
    std::vector<std::string> Suffixes, Skipped;
    // Documents found wrong (after the re-check), corrected, failed.
    int Found = 0;
    int Corrected = 0;
    int Failed = 0;
};

// The check of every suffix, with the protocol "ReBackDoc_<workstation><stamp>.prt".
// Database errors of the walk raise; a correction that fails is reported
// and the others go on.
TBackDocCheckResult ReBackDoc(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol);

// The name, box and places of the step in the data diagnostics.
void RegisterBackDocDiagnosticStep();
