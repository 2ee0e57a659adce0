#pragma once

// The status of a document's header row, for RequireLockedState: a write
// based on what the document is reads it there, with the row held as its
// posting and taking back hold it. Refused when the document is gone.

#include "core/data/LockedState.h"

inline TLockedState DocStatusRow(int IdDoc) {
    return {.Table = "Main",
            .KeyColumn = "Id",
            .Key = qx::db::Value(IdDoc),
            .Columns = "Status",
            .Allows = {},
            .Refusal = "Документ удален другим пользователем",
            .Busy = "Документ в это время изменяется на другом рабочем месте"};
}
