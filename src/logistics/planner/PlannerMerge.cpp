#include "logistics/planner/PlannerMerge.h"

std::vector<TPlannerMergedRow> MergePlannerCursors(const std::vector<int>& StockIds,
                                                   const std::vector<TPlannerOrderLine>& Orders,
                                                   const std::vector<TPlannerAssortmentRow>* Assortment,
                                                   bool WithOrderList) {
    std::vector<TPlannerMergedRow> rows;
    size_t o = 0, a = 0;
    // No goods item has this id, so the first stock row is always new.
    int lastAppended = -999;
    for (size_t s = 0; s < StockIds.size(); ++s) {
        const int id = StockIds[s];
        if (id == lastAppended) continue;
        int idRow = 0;
        if (Assortment) {
            const std::vector<TPlannerAssortmentRow>& as = *Assortment;
            while (a < as.size() && as[a].IdLabel < id) ++a;
            if (a == as.size() || as[a].IdLabel != id) continue;
            idRow = as[a].IdRow;
            ++a;
        }
        while (o < Orders.size() && Orders[o].IdLabel < id) ++o;
        const size_t first = o;
        while (o < Orders.size() && Orders[o].IdLabel == id) ++o;
        if (o == first && WithOrderList) continue;
        rows.push_back({s, idRow, first, o});
        lastAppended = id;
    }
    return rows;
}
