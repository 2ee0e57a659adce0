#pragma once

// ShopMakeDocOutByBatch of scripts, and the service of the report request
// SHOPMAKEDOCOUTBYBATCH(IdDoc) (DocReportRequests):
// the register's re-forming of an outgoing document's batches for one
// document. A draft is split again; a posted one is un-posted, split and
// posted again in its guarded status change, with the user's right to
// change the status of the kind's register. True when the document was
// re-formed or needed nothing.

#include <string>

// Note: the note of the document's status changes (the caller's name).
bool MakeDocOutByBatchFunction(int IdDoc, std::string& Error,
                               const std::string& Note = "Формирование параллельной картотеки по документам расхода");
void RegisterDocBatchScriptFunctions();
