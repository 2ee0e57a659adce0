#pragma once

// The walk that fills the planner's working table: the section's stock,
// the customers' open order lines and the goods restriction, each sorted by
// goods item, are read in step once. Kept apart from the reading and the
// writing so that the rules of who gets a row can be seen (and tested) on
// their own.
//
//   stock   10 20 30        orders  20/c0 20/c1 40/c0     assortment  none
//   rows    10 (no lines)  20 (lines 0..2)  30 (no lines)

#include <cstddef>
#include <vector>

// One open order line: the customer's open quantity of the item summed over
// its orders. Customer is the customer's place in the planner's list.
struct TPlannerOrderLine {
    int IdLabel = 0;
    int Customer = 0;
    double Kol = 0;
};

// One row of the goods restriction; IdRow is the document row that holds
// the item when the restriction comes from documents (0 otherwise).
struct TPlannerAssortmentRow {
    int IdLabel = 0;
    int IdRow = 0;
};

// A row of the working table: the stock row it comes from, the document row
// that let it in, and its order lines (Orders[OrderFirst, OrderLast); an
// empty range for an item nobody ordered).
struct TPlannerMergedRow {
    size_t Stock = 0;
    int IdRow = 0;
    size_t OrderFirst = 0;
    size_t OrderLast = 0;

    bool Ordered() const { return OrderLast > OrderFirst; }
};

// Walks StockIds (ascending) with Orders and Assortment (both ascending by
// IdLabel). With Assortment given only items it holds qualify (the first
// of its rows for the item gives IdRow); an empty Assortment lets nothing
// in. An item with order lines gets a row with them; one without lines gets
// a row only when no list of orders was chosen (WithOrderList false).
// Lines of items the stock does not hold are passed over, and an item that
// comes twice in the stock gets one row.
std::vector<TPlannerMergedRow> MergePlannerCursors(const std::vector<int>& StockIds,
                                                   const std::vector<TPlannerOrderLine>& Orders,
                                                   const std::vector<TPlannerAssortmentRow>* Assortment,
                                                   bool WithOrderList);
