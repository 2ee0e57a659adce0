#pragma once

// A local working table opened by name (see LocalTable), and two helpers for
// the controls of any dataset.

#include "platform/db/DataSet.h"
#include "platform/db/LocalTable.h"

#include <string>

class TcsTable : public qx::db::LocalTable {
public:
    using qx::db::LocalTable::LocalTable;
};

// Enables the dataset's controls as many times as they were disabled.
void EnableControlsFully(qx::db::DataSet& DataSet);
// Disables the controls only when they are not disabled already.
void DisableControlsOnce(qx::db::DataSet& DataSet);
