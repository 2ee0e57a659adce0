// The records that depend on the rows of a saved document: batches, cells,
// prices, the revaluation act and the exchange text lines.

#include "documents/ShopDocSaveParts.h"

#include "core/data/csDialog.h"

namespace docsave {

void beforeRows(TSaveContext&) {}

void afterRowWritten(TSaveContext&, const TLocalRow&, int) {}

void rowChecked(TSaveContext&, const TLocalRow&, int) {}

void rowKept(TSaveContext&, const TLocalRow&, int) {}

void afterRows(TSaveContext&, const std::vector<TLocalRow>&) {}

void afterCommit(TSaveContext& c) {
    for (const auto& [kind, text] : c.messages) {
        if (kind == 2) ShowError(text);
        else if (kind == 1) ShowWarning(text);
        else ShowInfo(text);
    }
}

} // namespace docsave
