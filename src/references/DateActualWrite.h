#pragma once

// The dates of actuality kept on the records of references: on a kind of
// objects of accounting (Type_oper.DateActual) and on an analytic record
// (CommonSpr.DateActual). A change of a document checks them before its
// transaction and reads them again in it, once it holds what the
// enterprise's date of actuality is written under; a write that moves one of
// them holds the same, so that such a change either reads the new date or
// has committed before it is written.

#include "core/data/CommonSql.h"

#include <functional>
#include <string_view>

class TShop;

// Holds, in the connection's global transaction and until it ends, what the
// changes of documents read their dates again under; raises when a change
// under way keeps it too long. Installed by the module that owns it; none:
// the date is written as it is.
using TDateActualWriteGate = std::function<void(TShop& Shop)>;
// Installs the gate's holder; returns the previous one.
TDateActualWriteGate SetDateActualWriteGate(TDateActualWriteGate Gate);

// Called in the transaction that writes record Id (0 or below: a new one)
// of Table with ColumnValues (checked column names, their values), before
// the write: holds the gate when the table keeps a date the documents check
// (TYPE_OPER, COMMONSPR), the values name its DateActual and the date
// changes. A new record, or a write that leaves the date as it stands,
// holds nothing: a card saved with other changes does not wait for postings.
// A gate still held elsewhere after the wait raises TStateRefused
// (kStateBusy).
void HoldGateWhenDateActualMoves(TShop& Shop, std::string_view Table, int Id, const TSqlParamValues& ColumnValues);
