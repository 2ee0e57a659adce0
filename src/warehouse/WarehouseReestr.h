#pragma once

// What the document register asks of the stock: the batches of documents
// (the parallel card index), the counting of a document by scanner, the
// alcohol batches of a document and the revision document by compartment.
// The commands stand in the register's popup menu after its warehouse
// orders; "Алкоголь" is a button of its bar.

#include "core/data/Module.h"

#include <functional>
#include <string>
#include <vector>

class TfrmReestr;
struct Moves;
struct TSelectedRows;

// The services the register's commands call: the program's stock
// (StockReestrServices), or recording fakes in tests. Each may refuse with
// the reason in Error.
struct TStockReestrServices {
    std::function<bool(int IdDoc, std::vector<std::string>& Batches, std::string& Error)> ReadDocBatches;
    // Every row of an incoming document gets its batch rows again.
    std::function<bool(int IdDoc, const std::vector<std::string>& Params, const std::vector<std::string>& Batches,
                       int IdShop, int IdSection, std::string& Error)>
        AssignBatchesForDocIn;
    std::function<bool(int IdDoc, bool Reserve, std::string& Error)> AssignBatchesForDocOut;
    std::function<bool(int IdDoc, std::string& Error)> AutoPickBatchesForDocIn;
    std::function<bool(int IdDoc, int IdSection, std::string& Error)> ShowAssignDocByBatch;
    std::function<bool(int IdSection, int IdPartSection, int IdMoves, int RackBegin, int RackEnd, std::string& Error)>
        MakeCellRevisionDoc;
};

TStockReestrServices StockReestrServices();

// The batch parameter list of a document header.
std::vector<std::string> ReestrBatchParams(const TSelectedRows& Header, const Moves& Move);

// The batches of the chosen drafts again (incoming, or outgoing ones, the
// posted among them un-posted and posted again); the documents done lose
// their marks. Returns one line per document that failed (also shown).
std::vector<std::string> ReestrReDocInByBatch(TfrmReestr& R, const TStockReestrServices& S);
std::vector<std::string> ReestrReDocOutByBatch(TfrmReestr& R, const TStockReestrServices& S);
// The cards of the chosen incoming documents picked from the last batches.
void ReestrAutoPickBatches(TfrmReestr& R, const TStockReestrServices& S);
// The distribution of the current document over batches (the window of
// the incoming or the outgoing side's section).
void ReestrAssignDocByBatch(TfrmReestr& R, const TStockReestrServices& S, bool Incoming);
// The revision by compartment: the dialog, then the document of the
// compartment's racks; the register is refreshed after an accepted dialog.
void ReestrCellRevision(TfrmReestr& R, const TStockReestrServices& S);

// The commands the warehouse adds to the document registers.
std::vector<qx::modules::ReestrCommand> WarehouseReestrCommands();
