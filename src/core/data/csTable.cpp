/*
 * Unwinds or sets a dataset's disabled controls without callers counting.
 */
#include "core/data/csTable.h"

void EnableControlsFully(qx::db::DataSet& DataSet) {
    while (DataSet.controlsDisabled()) DataSet.enableControls();
}

void DisableControlsOnce(qx::db::DataSet& DataSet) {
    // Skipped when already disabled, so no nesting level is added.
    if (!DataSet.controlsDisabled()) DataSet.disableControls();
}
