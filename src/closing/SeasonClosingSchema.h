#pragma once

#include "core/data/Schema.h"

// The slots of the gate between the changes of documents and a closing.
inline constexpr int kSeasonClosingGateSlots = 16;

namespace schema {

// The record of the period closings (one row per run), the archive of the
// documents that closings deleted, the gate a run holds against changes of
// its days, and the server form of their deletion.
Unit seasonClosingSchema();

// The columns of Main that Arc_Main lacks and those of Doc that Arc_Doc
// lacks, as the catalogue has them now: a header or a row is archived with
// every column it has, also the ones that user fields, link columns and
// later versions added after the archive was made. Empty when the archive
// is complete (or not made yet).
Unit archiveColumnsSchema(qx::db::Attachment& Attachment);

} // namespace schema

// Adds to the archive tables the columns that Main and Doc gained; each
// column in a statement of its own, committed (never inside a closing's
// transaction). Raises when a column cannot be added.
void EnsureArchiveColumns(qx::db::Attachment& Attachment);
