#pragma once

// The names a document header keeps of its two objects of accounting
// (NameType1/2) and its two analytic records (NameSpr1/2), brought back in
// line with Type_oper and CommonSpr in one pass over all headers. Each side
// that is asked for writes its protocol: the objects "SprName_<ws><stamp>Type.prt",
// the analytic records "TypeOperName_<ws><stamp>Spr.prt". All changes go in
// one transaction: a failure keeps every header as it was, is shown, and
// both protocols end by saying that nothing was saved.
//
//   TDocNamesResult r = Type_SprName(shop, true, true, options);

#include "trade/core/DataDiagnostics.h"

#include <string>

class TShop;

struct TDocNamesResult {
    // The protocol files (built whichever sides were asked for).
    std::string TypeFile, SprFile;
    // Headers whose names of objects / of analytic records were changed.
    int ChangedType = 0, ChangedSpr = 0;
    // Empty when the changes were saved.
    std::string Error;
};

// One pass for the sides asked for; nothing at all when neither is.
TDocNamesResult Type_SprName(TShop& Shop, bool NameType, bool NameSpr, const TDiagnosticOptions& Options);

// The boxes chbNameType and chbNameSpr of the data diagnostics: ticked
// together they make one pass.
void RegisterDocNamesDiagnosticSteps();
