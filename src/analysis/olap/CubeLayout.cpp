/*
 * Lays a cube out as a pivot table: filters the facts, builds a member tree for the rows and one
 * for the columns, fills the cells and answers for the visible lines. Changes set bits in dirty_,
 * and the next query lets ensure run compute or, when just open nodes changed, computeLines.
 * compute adds facts to the finest cells and merges those upwards. baseValue then works out and
 * caches one value per pair of nodes, from which slotValue derives ranks, shares and running sums.
 * Node numbers hold until the next compute.
 */
#include "analysis/olap/CubeLayout.h"

#include "analysis/olap/CubeFormula.h"
#include "analysis/olap/HierCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/value/FieldText.h"
#include "platform/os/TextCase.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace qx::olap {

namespace {

// Bits of dirty_. A change of lines leaves trees and cells valid; a full one covers the lines as
// well, because compute ends by calling computeLines.
enum Dirty { kDirtyLines = 1, kDirtyAll = 2 };

// The first number goes into the upper half: (2, 5) gives 0x0000000200000005. The casts to
// uint32_t keep the sign bits of a negative number out of the other half.
uint64_t pairKey(int a, int b) { return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b); }

const char* const kGrandTotalCaption = "Общий итог";

} // namespace

// One tree, held as parallel arrays indexed by node number, with node 0 as the root. A parent has
// a smaller number than its children, and the leaves under a node are those from leafBegin up to,
// but not including, leafEnd.
struct CubeLayout::Axis {
    std::vector<Level> levels;
    // Nodes in tree order, the root first: a node's children follow it in member order.
    std::vector<int> parent, level, member;
    std::vector<std::vector<int>> children;
    std::vector<int> local;               // per node: its place among the nodes of its level
    std::vector<int> levelNodes;          // per depth (root 0): how many nodes
    std::vector<int> leafBegin, leafEnd;  // per node: its leaves in tree order
    std::vector<int> leafNode;            // per leaf: its node
    std::vector<int> factLeaf;            // per fact: its leaf, -1 when left out
    std::vector<int> siblingIndex;        // per node: its place among its parent's children
    mutable std::vector<std::string> pathKey;  // per node, made when asked: the key its open state is kept by
    std::vector<AxisLine> lines;

    int nodeCount() const { return static_cast<int>(parent.size()); }
    // The root is stored with level -1, so its depth is 0 and that of the first level's nodes 1.
    int depthOf(int node) const { return level[static_cast<size_t>(node)] + 1; }
    int localOf(int node) const { return local[static_cast<size_t>(node)]; }
};

// The cells of one pair of levels (row depth, column depth): their node
// pairs and, per cell, one accumulator per total. Found by the nodes'
// places within their levels: in an array while the levels are small, by
// hashing else.
struct CubeLayout::CellTable {
    // Width of a row in dense, which turns a pair of places into one index.
    size_t cols = 0;
    // Holds cell numbers; -1 marks a pair that has no cell.
    std::vector<int32_t> dense;
    std::unordered_map<uint64_t, int32_t> index;
    std::vector<uint64_t> keys;  // per cell: its row and column node
    // The accumulators of a cell stand together, in the order of the data's totals.
    std::vector<Accumulator> acc;

    // Picks the lookup for the table's whole life, so it has to run before the first obtain. With
    // a limit of 65536, 100 rows by 200 columns get an array of 20000 entries, while 1000 by 1000
    // leave dense empty and go to the hash.
    void prepare(size_t rowCount, size_t colCount, size_t limit) {
        cols = colCount;
        if (rowCount * colCount <= limit) dense.assign(rowCount * colCount, -1);
    }
    int32_t find(int rowLocal, int colLocal) const {
        // A level without nodes can leave both dense and cols at nothing; the bounds test then
        // answers -1.
        if (!dense.empty() || cols == 0) {
            const size_t at = static_cast<size_t>(rowLocal) * cols + static_cast<size_t>(colLocal);
            return at < dense.size() ? dense[at] : -1;
        }
        auto it = index.find(pairKey(rowLocal, colLocal));
        return it == index.end() ? -1 : it->second;
    }
    // Gives the cell's number and makes the cell on first use. The places find the slot, but keys
    // gets the node numbers, because the roll-up needs those to reach the parents.
    int32_t obtain(int rowLocal, int colLocal, int rowNode, int colNode, size_t perCell) {
        int32_t* slot;
        if (!dense.empty()) {
            slot = &dense[static_cast<size_t>(rowLocal) * cols + static_cast<size_t>(colLocal)];
        } else {
            // An existing entry is left alone by try_emplace, so -1 is seen here for a new pair.
            slot = &index.try_emplace(pairKey(rowLocal, colLocal), -1).first->second;
        }
        if (*slot < 0) {
            *slot = static_cast<int32_t>(keys.size());
            keys.push_back(pairKey(rowNode, colNode));
            // With perCell 0 nothing is added; compute does that for the finest table and sizes
            // acc itself once it knows the number of cells.
            acc.resize(acc.size() + perCell);
        }
        return *slot;
    }
};

// What is derived from the data and the settings, replaced as a whole by compute. The mutable
// members are caches that const methods fill on demand, so even a read changes this object.
struct CubeLayout::Computed {
    Axis axes[2];
    std::vector<CellTable> cells;  // (row depth) * (column levels + 1) + column depth
    int colDepths = 1;
    unsigned needs = 0;
    std::vector<ValueSlot> slots;
    // Two numberings meet here: items of summaries_, which include calculated totals, and the
    // data's own totals, which number the accumulators within a cell.
    std::vector<int> dataSummary;  // per settings item: its data total, -1 for none
    std::vector<uint8_t> numeric;  // per data total
    std::vector<std::unique_ptr<CubeFormula>> formulas;  // per settings item
    // Made when first asked: the facts in the order of their row leaves, and
    // per row leaf where its facts begin.
    mutable std::vector<int> factsByRow;
    mutable std::vector<int> rowLeafStart;
    // Names a value before sub-functions are applied. It uses nodes rather than lines, so siblings
    // and grand totals asked for by several cells share one entry.
    struct ValueKey {
        int summary, function, rowNode, colNode;
        bool operator==(const ValueKey&) const = default;
    };
    struct ValueKeyHash {
        size_t operator()(const ValueKey& k) const noexcept {
            uint64_t h = static_cast<uint32_t>(k.summary) * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.function)) + 0x7F4A7C15ull + (h << 6) + (h >> 2));
            h ^= pairKey(k.rowNode, k.colNode) * 0xC2B2AE3D27D4EB4Full;
            return static_cast<size_t>(h ^ (h >> 31));
        }
    };
    mutable std::unordered_map<ValueKey, std::optional<double>, ValueKeyHash> values;
    std::vector<TDimSum> defs;  // per data dimension, as the map now says
};

// The callback captures this, so the layout has to stay at its address while subscribed.
// dataChanged is called by hand at the end to take over the data the cube already holds.
CubeLayout::CubeLayout(THierCube& cube) : cube_(&cube) {
    subscription_ = cube.Subscribe([this](CubeChange c) {
        if (c == CubeChange::Data) dataChanged();
        else mapChanged();
    });
    dataChanged();
}

// The cube is used here once more and therefore has to outlive the layout.
CubeLayout::~CubeLayout() { cube_->Unsubscribe(subscription_); }

void CubeLayout::invalidate(int what) { dirty_ |= what; }

void CubeLayout::Changed() { invalidate(kDirtyAll); }

// hidden_ is indexed by the dimension and member numbers of one set of data, so it is built anew
// to match; closed paths are dropped as well. data_ is set first, because placeFromMap and
// syncSummaries read it.
void CubeLayout::dataChanged() {
    data_ = cube_->Data();
    hidden_.clear();
    closed_[0].clear();
    closed_[1].clear();
    if (data_)
        for (const auto& d : data_->Dimensions) hidden_.emplace_back(d.Members.size(), 0);
    placeFromMap();
    syncSummaries();
    invalidate(kDirtyAll);
}

// The placement is taken from the map again, which replaces moves made by MoveDimension. Hidden
// members and closed nodes stay as they are.
void CubeLayout::mapChanged() {
    placeFromMap();
    invalidate(kDirtyAll);
}

// Adds an item for each data total whose field has none yet. Existing items keep their settings,
// and one whose field the data lack stays in the list, though compute makes no slot for it unless
// it is calculated.
void CubeLayout::syncSummaries() {
    if (!data_) return;
    for (const auto& s : data_->Summaries) {
        if (summaries_.FindFieldName(s.FieldName)) continue;
        TSummaryInfo& info = summaries_.Add();
        info.FieldName = s.FieldName;
        info.DisplayName = s.DisplayName;
    }
}

// The built data decide which dimensions there are; the map, matched by kind and field name,
// overrides group and order. A dimension without an entry in the map uses the definition it was
// built with.
void CubeLayout::placeFromMap() {
    rows_.clear();
    cols_.clear();
    pages_.clear();
    if (!data_) return;
    struct Placed {
        int dim;
        TDimGroup group;
        int order;
    };
    std::vector<Placed> placed;
    const TDimSums& map = cube_->DimensionMap();
    for (size_t d = 0; d < data_->Dimensions.size(); ++d) {
        const TDimSum& built = data_->Dimensions[d].Def;
        const TDimSum* now = nullptr;
        // There is no early exit, so of several matching entries the last one counts.
        for (const auto& e : map)
            if (e->IsDimension() && e->Kind == built.Kind && os::sameTextRus(e->FieldName, built.FieldName)) now = e.get();
        const TDimSum& def = now ? *now : built;
        placed.push_back({static_cast<int>(d), def.DimGroup, def.GroupOrder});
    }
    // One sort serves the three groups, since splitting keeps the relative order. It is stable, so
    // equal orders stay in data order: orders 1, 0, 1 for dimensions 0, 1, 2 give 1, 0, 2.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    for (const auto& p : placed) {
        if (p.group == TDimGroup::dgRow) rows_.push_back(p.dim);
        else if (p.group == TDimGroup::dgCol) cols_.push_back(p.dim);
        else if (p.group == TDimGroup::dgPage) pages_.push_back(p.dim);
    }
}

void CubeLayout::MoveDimension(int dim, TDimGroup group, int position) {
    if (!data_ || dim < 0 || static_cast<size_t>(dim) >= data_->Dimensions.size()) return;
    // Taking the dimension out of the three lists first keeps it from standing in two. The
    // position therefore counts in the list without it: moving A to 1 in A, B, C gives B, A, C.
    for (auto* list : {&rows_, &cols_, &pages_}) list->erase(std::remove(list->begin(), list->end(), dim), list->end());
    // Another group gives no list, and the dimension is then off the table, though compute still
    // applies its filter.
    std::vector<int>* to = group == TDimGroup::dgRow ? &rows_ : group == TDimGroup::dgCol ? &cols_
                                                           : group == TDimGroup::dgPage ? &pages_ : nullptr;
    if (to) {
        // A position below 0 or past the end appends.
        if (position < 0 || static_cast<size_t>(position) > to->size()) position = static_cast<int>(to->size());
        to->insert(to->begin() + position, dim);
    }
    invalidate(kDirtyAll);
}

TDimGroup CubeLayout::GroupOf(int dim) const {
    auto in = [dim](const std::vector<int>& v) { return std::find(v.begin(), v.end(), dim) != v.end(); };
    if (in(rows_)) return TDimGroup::dgRow;
    if (in(cols_)) return TDimGroup::dgCol;
    if (in(pages_)) return TDimGroup::dgPage;
    return TDimGroup::dgNone;
}

// Tells the member's own flag alone. A member under a hidden ancestor still counts as shown here,
// although compute leaves its facts out. Unknown numbers count as shown.
bool CubeLayout::MemberShown(int dim, int member) const {
    if (dim < 0 || static_cast<size_t>(dim) >= hidden_.size()) return true;
    const auto& h = hidden_[static_cast<size_t>(dim)];
    return member < 0 || static_cast<size_t>(member) >= h.size() || !h[static_cast<size_t>(member)];
}

void CubeLayout::SetMemberShown(int dim, int member, bool shown) {
    if (dim < 0 || static_cast<size_t>(dim) >= hidden_.size()) return;
    auto& h = hidden_[static_cast<size_t>(dim)];
    if (member < 0 || static_cast<size_t>(member) >= h.size()) return;
    // A flag that already has the wanted state returns early and saves a full compute.
    if (h[static_cast<size_t>(member)] == (shown ? 0 : 1)) return;
    h[static_cast<size_t>(member)] = shown ? 0 : 1;
    invalidate(kDirtyAll);
}

void CubeLayout::ShowAllMembers(int dim) {
    if (dim < 0 || static_cast<size_t>(dim) >= hidden_.size()) return;
    std::fill(hidden_[static_cast<size_t>(dim)].begin(), hidden_[static_cast<size_t>(dim)].end(), 0);
    invalidate(kDirtyAll);
}

bool CubeLayout::Filtered(int dim) const {
    if (dim < 0 || static_cast<size_t>(dim) >= hidden_.size()) return false;
    const auto& h = hidden_[static_cast<size_t>(dim)];
    return std::find(h.begin(), h.end(), 1) != h.end();
}

// Brings the results up to date first. The reference belongs to the present Computed, so it must
// not be kept across a change and the query after it.
const CubeLayout::Axis& CubeLayout::axis(CubeAxis a) const {
    ensure();
    return computed_->axes[a == CubeAxis::Rows ? 0 : 1];
}

bool CubeLayout::NodeOpen(CubeAxis a, int node) const {
    const Axis& ax = axis(a);
    if (node < 0 || node >= ax.nodeCount()) return false;
    // A node is open unless its path is in the set, which makes leaves open too. Paths are stored
    // instead of node numbers, so a node stays closed when a filter or a new sort order renumbers
    // the tree.
    return !closed_[a == CubeAxis::Rows ? 0 : 1].count(nodePathKey(a, node));
}

void CubeLayout::SetNodeOpen(CubeAxis a, int node, bool open) {
    const Axis& ax = axis(a);
    // The root is refused together with invalid numbers, as it cannot be closed.
    if (node <= 0 || node >= ax.nodeCount()) return;
    auto& closed = closed_[a == CubeAxis::Rows ? 0 : 1];
    const std::string& key = nodePathKey(a, node);
    if (open) closed.erase(key);
    else closed.insert(key);
    // Trees and cells are untouched, so node numbers stay usable after this call; line numbers do
    // not.
    invalidate(kDirtyLines);
}

void CubeLayout::SetAllOpen(CubeAxis a, bool open) {
    const Axis& ax = axis(a);
    auto& closed = closed_[a == CubeAxis::Rows ? 0 : 1];
    // Clearing also drops the paths of nodes that a filter keeps out of the present tree. Closing
    // then records the nodes that have children, without the root.
    closed.clear();
    if (!open)
        for (int n = 1; n < ax.nodeCount(); ++n)
            if (!ax.children[static_cast<size_t>(n)].empty()) closed.insert(nodePathKey(a, n));
    invalidate(kDirtyLines);
}

bool CubeLayout::NodeHasChildren(CubeAxis a, int node) const {
    const Axis& ax = axis(a);
    return node >= 0 && node < ax.nodeCount() && !ax.children[static_cast<size_t>(node)].empty();
}

void CubeLayout::Refresh() const { ensure(); }

// The bits are cleared after the work, so an exception, such as a CubeError from a formula, leaves
// the layout dirty and the next query tries again.
void CubeLayout::ensure() const {
    if (!computed_ || (dirty_ & kDirtyAll)) {
        compute();
        dirty_ = 0;
    } else if (dirty_ & kDirtyLines) {
        computeLines();
        computed_->values.clear();
        dirty_ = 0;
    }
}

namespace {

// Member order of one dimension: position of each member.
std::vector<int> memberRanks(const CubeDimension& dim, const TDimSum& def,
                             const std::function<int(const CubeDimension&, int, int)>& custom) {
    std::vector<int> order(dim.Members.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    auto bySource = [&](int a, int b) { return dim.Members[static_cast<size_t>(a)].SourceOrder < dim.Members[static_cast<size_t>(b)].SourceOrder; };
    // The source order is laid down first. The stable sorts after it break ties by it, and
    // dsDatabase, or dsCustom without a comparer, leaves it as the result.
    std::stable_sort(order.begin(), order.end(), bySource);
    // Plain and Range dimensions compare the stored values. The other kinds compare captions,
    // first in upper case and then as written, so captions that differ in case alone still have a
    // fixed order.
    auto byName = [&](int a, int b) {
        const CubeMember& ma = dim.Members[static_cast<size_t>(a)];
        const CubeMember& mb = dim.Members[static_cast<size_t>(b)];
        if (dim.Def.Kind == DimensionKind::Plain || dim.Def.Kind == DimensionKind::Range)
            return db::DataSet::compareValues(ma.Value, mb.Value);
        const std::string ua = os::upperRus(ma.Caption), ub = os::upperRus(mb.Caption);
        if (ua != ub) return ua < ub ? -1 : 1;
        return ma.Caption < mb.Caption ? -1 : ma.Caption == mb.Caption ? 0 : 1;
    };
    switch (def.SortType) {
    case TDimSortType::dsNameAsc:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return byName(a, b) < 0; });
        break;
    case TDimSortType::dsNameDesc:
        // Testing for > 0, rather than reversing the ascending order, keeps equal members in
        // source order here too.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return byName(a, b) > 0; });
        break;
    case TDimSortType::dsCustom:
        if (custom) std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return custom(dim, a, b) < 0; });
        break;
    case TDimSortType::dsDatabase:
        break;
    }
    // The result is the inverse of order: if order is 2, 0, 1, the ranks of members 0, 1, 2 are 1,
    // 2, 0.
    std::vector<int> rank(order.size());
    for (size_t i = 0; i < order.size(); ++i) rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    return rank;
}

// The most entries an array indexed by a combination of places may take
// before hashing takes over: a few per fact, and never less than a small table.
size_t denseLimit(size_t facts) { return std::max<size_t>(size_t(1) << 16, 4 * facts); }

} // namespace

// Builds a new Computed beside the old one and swaps it in near the end, so an exception on the
// way leaves the earlier results in place. The order of the steps matters, as later ones read what
// earlier ones made: definitions, filter, ranks, trees, needs, cells, lines. Without data it still
// yields two trees with a bare root.
void CubeLayout::compute() const {
    auto c = std::make_unique<Computed>();
    const CubeData* data = data_.get();
    // The definitions as the map now has them (captions, order, totals).
    if (data) {
        const TDimSums& map = cube_->DimensionMap();
        for (const auto& dim : data->Dimensions) {
            // A copy, because the built data are shared and constant. The map overrides the
            // caption, the sort order and the total's place; the rest stays as built.
            TDimSum def = dim.Def;
            for (const auto& e : map)
                if (e->IsDimension() && e->Kind == dim.Def.Kind && os::sameTextRus(e->FieldName, dim.Def.FieldName)) {
                    def.DisplayName = e->DisplayName;
                    def.SortType = e->SortType;
                    def.TotalAppearance = e->TotalAppearance;
                }
            c->defs.push_back(std::move(def));
        }
    }
    // Which facts the filters let through.
    const size_t facts = data ? data->FactCount : 0;
    // One blocking dimension is enough to leave a fact out, and dimensions that stand on neither
    // axis filter as well.
    std::vector<uint8_t> included(facts, 1);
    if (data)
        for (size_t d = 0; d < data->Dimensions.size(); ++d) {
            if (!Filtered(static_cast<int>(d))) continue;
            const CubeDimension& dim = data->Dimensions[d];
            // A member is blocked by its own flag or by that of an ancestor; the climb ends at a
            // negative Parent. Settling this per member first leaves a single lookup per fact.
            std::vector<uint8_t> blocked(dim.Members.size(), 0);
            for (size_t m = 0; m < dim.Members.size(); ++m)
                for (int a = static_cast<int>(m); a >= 0; a = dim.Members[static_cast<size_t>(a)].Parent)
                    if (hidden_[d][static_cast<size_t>(a)]) {
                        blocked[m] = 1;
                        break;
                    }
            for (size_t f = 0; f < facts; ++f)
                if (blocked[static_cast<size_t>(dim.FactMember[f])]) included[f] = 0;
        }
    const bool anyIncluded = std::find(included.begin(), included.end(), 1) != included.end();

    // Member order per dimension: each member's rank, and the member of each rank.
    std::vector<std::vector<int>> ranks, byRank;
    if (data)
        for (size_t d = 0; d < data->Dimensions.size(); ++d) {
            // The sort type comes from defs, so a new order in the map takes effect without
            // building the data again.
            ranks.push_back(memberRanks(data->Dimensions[d], c->defs[d], OnCompareDimensionMembers));
            std::vector<int> members(ranks.back().size());
            // The way back from a rank to its member: paths are made of ranks, but nodes store
            // members.
            for (size_t m = 0; m < members.size(); ++m) members[static_cast<size_t>(ranks.back()[m])] = static_cast<int>(m);
            byRank.push_back(std::move(members));
        }

    // The two trees. Each fact's path (the rank of its member per level)
    // makes a number whose order is the tree's order, so the distinct paths
    // come out sorted and the nodes are made in one pass over them.
    for (int a = 0; a < 2; ++a) {
        Axis& ax = c->axes[a];
        const std::vector<int>& dims = a == 0 ? rows_ : cols_;
        std::vector<uint64_t> radix;
        if (data)
            for (int d : dims) {
                const CubeDimension& dim = data->Dimensions[static_cast<size_t>(d)];
                // A dimension with several levels takes as many neighbouring tree levels, from its
                // top down. Each has the full member count as its radix, because ranks run over
                // the members of the whole dimension.
                for (int depth = 0; depth < dim.Levels; ++depth) {
                    ax.levels.push_back({d, depth});
                    radix.push_back(std::max<uint64_t>(dim.Members.size(), 1));
                }
            }
        const size_t L = ax.levels.size();
        // Place values of a mixed-radix number whose last level is the units. Radixes 3 and 4 give
        // strides 4 and 1, so the path of ranks (2, 1) becomes 2 * 4 + 1 = 9.
        std::vector<uint64_t> stride(L, 1);
        bool wide = false;
        {
            // The product is kept in 128 bits so that passing the limit of 2 to the power 62 is
            // noticed before it could wrap in 64. Once wide is set, the strides are no longer
            // used.
            unsigned __int128 product = 1;
            for (size_t l = L; l-- > 0;) {
                stride[l] = static_cast<uint64_t>(product);
                product *= radix[l];
                if (product > (static_cast<unsigned __int128>(1) << 62)) wide = true;
            }
            // radix gets one entry beyond the levels: the size of an array over all paths, or 0.
            // It is read back just below as denseSize.
            if (!wide && L && static_cast<uint64_t>(product) <= denseLimit(facts)) radix.push_back(static_cast<uint64_t>(product));
            else radix.push_back(0);  // no array of every path: the paths are sorted instead
        }
        const uint64_t denseSize = radix.back();
        // Rank of the fact's ancestor at tree level l. Used where paths are too wide for a number.
        auto rankAt = [&](size_t f, size_t l) {
            const CubeDimension& dim = data->Dimensions[static_cast<size_t>(ax.levels[l].Dim)];
            return ranks[static_cast<size_t>(ax.levels[l].Dim)][static_cast<size_t>(dim.AncestorAt(dim.FactMember[f], ax.levels[l].Depth))];
        };
        std::vector<int32_t> leafRanks;  // L per leaf, in tree order
        ax.factLeaf.assign(facts, -1);
        size_t leaves = 0;
        // With no dimension on the axis the root itself is the single leaf and takes the included
        // facts; if the filters let nothing through there is no leaf.
        if (L == 0) {
            leaves = anyIncluded ? 1 : 0;
            for (size_t f = 0; f < facts; ++f)
                if (included[f]) ax.factLeaf[f] = 0;
        } else if (!wide) {
            // What each member adds to the number of a fact's path, per dimension of the axis.
            std::vector<std::pair<const int32_t*, std::vector<uint64_t>>> parts;
            // Goes on by whole dimensions, since a fact's one member fixes its ranks at each level
            // of that dimension. Their sum is worked out once per member, and a fact then costs
            // one addition per dimension.
            for (size_t l = 0; l < L;) {
                const int d = ax.levels[l].Dim;
                const CubeDimension& dim = data->Dimensions[static_cast<size_t>(d)];
                std::vector<uint64_t> add(dim.Members.size(), 0);
                for (size_t m = 0; m < add.size(); ++m)
                    for (int k = 0; k < dim.Levels; ++k)
                        add[m] += static_cast<uint64_t>(ranks[static_cast<size_t>(d)][static_cast<size_t>(dim.AncestorAt(static_cast<int>(m), k))]) *
                                  stride[l + static_cast<size_t>(k)];
                parts.emplace_back(dim.FactMember.data(), std::move(add));
                l += static_cast<size_t>(dim.Levels);
            }
            std::vector<uint64_t> factKey(facts, 0);
            for (const auto& [factMember, add] : parts)
                for (size_t f = 0; f < facts; ++f) factKey[f] += add[static_cast<size_t>(factMember[f])];
            std::vector<uint64_t> keys;
            // Splits a number into its ranks again. With strides 4 and 1, 9 gives 9 / 4 = 2 and
            // then 9 / 1 % 4 = 1. The first level has none above it, and the largest modulus
            // leaves its quotient as it is.
            auto decode = [&](uint64_t key) {
                for (size_t l = 0; l < L; ++l) leafRanks.push_back(static_cast<int32_t>(key / stride[l] % (l ? stride[l - 1] / stride[l] : UINT64_MAX)));
            };
            if (denseSize) {
                // The array is used twice: 0 first marks a path that occurs, then the scan in
                // ascending order replaces the mark by the leaf number. A slot is visited once in
                // that scan, so leaf 0 is not mistaken for a mark.
                std::vector<int32_t> leafOf(denseSize, -1);
                for (size_t f = 0; f < facts; ++f)
                    if (included[f]) leafOf[factKey[f]] = 0;
                for (uint64_t k = 0; k < denseSize; ++k)
                    if (leafOf[k] == 0) {
                        leafOf[k] = static_cast<int32_t>(leaves++);
                        decode(k);
                    }
                for (size_t f = 0; f < facts; ++f)
                    if (included[f]) ax.factLeaf[f] = leafOf[factKey[f]];
            } else {
                for (size_t f = 0; f < facts; ++f)
                    if (included[f]) keys.push_back(factKey[f]);
                // Sorting and dropping duplicates does the same without the large array: keys ends
                // up in tree order, and a key's position is its leaf number.
                std::sort(keys.begin(), keys.end());
                keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
                leaves = keys.size();
                for (uint64_t k : keys) decode(k);
                std::unordered_map<uint64_t, int32_t> leafOf;
                leafOf.reserve(keys.size());
                for (size_t i = 0; i < keys.size(); ++i) leafOf.emplace(keys[i], static_cast<int32_t>(i));
                for (size_t f = 0; f < facts; ++f)
                    if (included[f]) ax.factLeaf[f] = leafOf[factKey[f]];
            }
        } else {
            // More combinations than a number holds: the paths themselves, sorted.
            std::map<std::vector<int32_t>, int32_t> paths;
            // Paths are kept per fact, because leaf numbers are known only when the map is
            // complete and have to be looked up in a second pass.
            std::vector<std::vector<int32_t>> factPath(facts);
            for (size_t f = 0; f < facts; ++f) {
                if (!included[f]) continue;
                std::vector<int32_t> path(L);
                for (size_t l = 0; l < L; ++l) path[l] = rankAt(f, l);
                paths.emplace(path, 0);
                factPath[f] = std::move(path);
            }
            // The map orders vectors element by element, which is the order the numbers of the
            // other branch have, so both ways lead to the same tree.
            for (auto& [path, leaf] : paths) {
                leaf = static_cast<int32_t>(leaves++);
                leafRanks.insert(leafRanks.end(), path.begin(), path.end());
            }
            for (size_t f = 0; f < facts; ++f)
                if (included[f]) ax.factLeaf[f] = paths[factPath[f]];
        }
        // The nodes, from the sorted paths: a leaf makes the nodes from the
        // first level where its path leaves the one before.
        ax.parent.push_back(-1);
        // The root's level and member are -1, and its leaf range covers the whole axis, even when
        // that is empty.
        ax.level.push_back(-1);
        ax.member.push_back(-1);
        ax.children.emplace_back();
        ax.leafBegin.push_back(0);
        ax.leafEnd.push_back(static_cast<int>(leaves));
        // The node last made at each level. Paths (0,1), (0,2), (1,1) make nodes 1 and 2, then 3
        // under node 1, then 4 and 5. leafNode becomes 2, 3, 5, and node 1 covers leaves 0 and 1.
        std::vector<int> current(L, -1);
        for (size_t t = 0; t < leaves && L; ++t) {
            const int32_t* path = &leafRanks[t * L];
            size_t from = 0;
            if (t) {
                // In sorted order a node shared with some earlier leaf is also shared with the
                // leaf just before, so comparing neighbours is enough.
                const int32_t* prev = &leafRanks[(t - 1) * L];
                while (from < L && prev[from] == path[from]) ++from;
            }
            for (size_t l = from; l < L; ++l) {
                const int node = ax.nodeCount();
                const int parent = l ? current[l - 1] : 0;
                ax.parent.push_back(parent);
                ax.level.push_back(static_cast<int>(l));
                // The path holds a rank; byRank turns it into the member number.
                ax.member.push_back(byRank[static_cast<size_t>(ax.levels[l].Dim)][static_cast<size_t>(path[l])]);
                ax.children.emplace_back();
                ax.children[static_cast<size_t>(parent)].push_back(node);
                ax.leafBegin.push_back(static_cast<int>(t));
                ax.leafEnd.push_back(static_cast<int>(t));
                current[l] = node;
            }
            // This leaf is the last one so far under each node of the current path, so their ends
            // move on with it.
            for (size_t l = 0; l < L; ++l) ax.leafEnd[static_cast<size_t>(current[l])] = static_cast<int>(t) + 1;
            ax.leafNode.push_back(current[L - 1]);
        }
        // Without levels the loop made no nodes, so the root is entered as the leaf that factLeaf
        // 0 stands for.
        if (L == 0 && leaves) ax.leafNode.push_back(0);
        const int nodes = ax.nodeCount();
        ax.siblingIndex.assign(static_cast<size_t>(nodes), 0);
        ax.local.assign(static_cast<size_t>(nodes), 0);
        ax.levelNodes.assign(L + 1, 0);
        ax.levelNodes[0] = 1;
        for (int n = 1; n < nodes; ++n) {
            const auto depth = static_cast<size_t>(ax.level[static_cast<size_t>(n)] + 1);
            // Places are dealt out in node order within a level. At the last level a leaf makes
            // exactly one node, so there the place equals the leaf number, which the filling of
            // the finest cells relies on.
            ax.local[static_cast<size_t>(n)] = ax.levelNodes[depth]++;
        }
        for (int n = 0; n < nodes; ++n) {
            const auto& ch = ax.children[static_cast<size_t>(n)];
            for (size_t i = 0; i < ch.size(); ++i) ax.siblingIndex[static_cast<size_t>(ch[i])] = static_cast<int>(i);
        }
        ax.pathKey.assign(static_cast<size_t>(nodes), std::string());
    }

    // The values shown, and what the accumulators must keep for them.
    c->dataSummary.assign(static_cast<size_t>(summaries_.Count()), -1);
    c->formulas.resize(static_cast<size_t>(summaries_.Count()));
    for (int i = 0; i < summaries_.Count(); ++i) {
        const TSummaryInfo& s = summaries_.Items(i);
        if (s.IsCalculated()) {
            // Hidden totals are read as well, since a visible formula may refer to them. A text
            // that cannot be read raises CubeError here, before computed_ is replaced.
            c->formulas[static_cast<size_t>(i)] = std::make_unique<CubeFormula>(CubeFormula::Parse(s.Formula()));
            // A formula can use a function that no slot shows. Its needs are added here; without
            // them a referenced minimum would be read as the accumulator's initial 0.
            for (const auto& ref : c->formulas[static_cast<size_t>(i)]->References()) {
                int fn = 0;
                if (!ref.Function.empty())
                    for (int k = 0; k < functions_.Count(); ++k)
                        if (os::sameTextRus(functions_.Items(k).DisplayName, ref.Function) ||
                            os::sameTextRus(FunctionTypeName(functions_.Items(k).FunctionType), ref.Function))
                            fn = k;
                c->needs |= FunctionNeeds(functions_.Items(fn).FunctionType);
            }
        } else if (data) {
            c->dataSummary[static_cast<size_t>(i)] = data->SummaryIndex(s.FieldName);
        }
        // The formula and the data total of a hidden item are settled above this test, so other
        // formulas can still use it; it just gets no slot.
        if (!s.Visible || (!s.IsCalculated() && c->dataSummary[static_cast<size_t>(i)] < 0)) continue;
        for (int f = 0; f < s.FunctionCount(); ++f) {
            const TFunctionInfo& fi = s.Functions(f);
            if (!fi.Visible) continue;
            if (!s.IsCalculated()) c->needs |= FunctionNeeds(functions_.Items(f).FunctionType);
            // Slots are ordered by total, function and sub-function, which is also the order of
            // the data columns within one column line.
            for (int k = 0; k < kSubFunctionCount; ++k)
                if (fi.SubFunctions(k).Visible) c->slots.push_back({i, f, k});
        }
    }
    if (data)
        for (const auto& s : data->Summaries) c->numeric.push_back(data->Columns[static_cast<size_t>(s.Column)].IsNumeric() ? 1 : 0);

    // The cells: the facts into the finest ones, then level by level up.
    const Axis& rows = c->axes[0];
    const Axis& cols = c->axes[1];
    const int R = static_cast<int>(rows.levels.size()), C = static_cast<int>(cols.levels.size());
    c->colDepths = C + 1;
    // One table per pair of depths. Two row levels and one column level give 3 * 2 = 6 tables,
    // with the grand total at 0 and the finest at 2 * 2 + 1 = 5.
    c->cells.resize(static_cast<size_t>((R + 1) * (C + 1)));
    const size_t perCell = data ? data->Summaries.size() : 0;
    auto table = [&](int dr, int dc) -> CellTable& { return c->cells[static_cast<size_t>(dr * (C + 1) + dc)]; };
    for (int dr = 0; dr <= R; ++dr)
        for (int dc = 0; dc <= C; ++dc)
            table(dr, dc).prepare(static_cast<size_t>(rows.levelNodes[static_cast<size_t>(dr)]),
                                  static_cast<size_t>(cols.levelNodes[static_cast<size_t>(dc)]), denseLimit(facts));
    if (data && facts) {
        CellTable& fine = table(R, C);
        // The leaves are the nodes of the last level in order, so a fact's
        // fine cell is found by its two leaves. Cells first, then their totals.
        std::vector<int32_t> factCell(facts, -1);
        for (size_t f = 0; f < facts; ++f) {
            const int rl = rows.factLeaf[f], cl = cols.factLeaf[f];
            // A fact the filters left out has leaf -1 and keeps cell -1, which the loops over the
            // totals skip.
            if (rl < 0 || cl < 0) continue;
            // Leaf numbers serve as places here, as the two are equal at the last level. perCell
            // is 0, so no accumulators are made yet.
            factCell[f] = fine.obtain(rl, cl, rows.leafNode[static_cast<size_t>(rl)], cols.leafNode[static_cast<size_t>(cl)], 0);
        }
        // The number of cells is known now, and the accumulators are made in one go.
        fine.acc.assign(fine.keys.size() * perCell, Accumulator());
        const unsigned needs = c->needs;
        for (size_t s = 0; s < perCell; ++s) {
            const FactColumn& col = data->Columns[static_cast<size_t>(data->Summaries[s].Column)];
            // Total s of a cell is at cell * perCell + s: with two totals, total 1 of cell 3 is
            // entry 3 * 2 + 1 = 7.
            Accumulator* acc = fine.acc.data() + s;
            if (needs == kNeedNothingMore && col.StoreKind() == FactColumn::Store::Exact) {
                // Count and sums only, of exact values: the common case, kept lean.
                const double scale = col.IsMoney() ? 1.0 / Currency::Scale : 1.0;
                for (size_t f = 0; f < facts; ++f) {
                    const int32_t cell = factCell[f];
                    // Null values are passed over, so count is the number of values and not of
                    // facts.
                    if (cell < 0 || col.IsNull(f)) continue;
                    Accumulator& a = acc[static_cast<size_t>(cell) * perCell];
                    // The stored integer goes into exactSum as it is and into sum after scaling,
                    // so for money the two are in different units.
                    const int64_t x = col.ExactAt(f);
                    ++a.count;
                    a.sum += static_cast<double>(x) * scale;
                    if (__builtin_add_overflow(a.exactSum, x, &a.exactSum)) a.exactOverflow = true;
                }
                continue;
            }
            for (size_t f = 0; f < facts; ++f) {
                const int32_t cell = factCell[f];
                if (cell < 0 || col.IsNull(f)) continue;
                acc[static_cast<size_t>(cell) * perCell].add(col.Number(f), col.ExactAt(f), needs);
            }
        }
        // Merges a table into the one a level up. The key gives a cell's two nodes, one of them is
        // replaced by its parent, and cells whose nodes share that parent meet in one target cell.
        auto rollUp = [&](const CellTable& from, CellTable& to, bool alongRows) {
            for (size_t i = 0; i < from.keys.size(); ++i) {
                int r = static_cast<int>(from.keys[i] >> 32), cc = static_cast<int>(from.keys[i] & 0xFFFFFFFFu);
                if (alongRows) r = rows.parent[static_cast<size_t>(r)];
                else cc = cols.parent[static_cast<size_t>(cc)];
                const int32_t target = to.obtain(rows.localOf(r), cols.localOf(cc), r, cc, perCell);
                for (size_t s = 0; s < perCell; ++s)
                    to.acc[static_cast<size_t>(target) * perCell + s].merge(from.acc[i * perCell + s], needs);
            }
        };
        // Rows go up first, at the finest column depth, then columns at each row depth. A table is
        // filled from exactly one finer table, so no fact is counted twice. With two row levels
        // and one column level: (1,1) from (2,1), (0,1) from (1,1), then (0,0), (1,0) and (2,0)
        // from column depth 1.
        for (int dr = R - 1; dr >= 0; --dr) rollUp(table(dr + 1, C), table(dr, C), true);
        for (int dr = 0; dr <= R; ++dr)
            for (int dc = C - 1; dc >= 0; --dc) rollUp(table(dr, dc + 1), table(dr, dc), false);
    }
    // The swap has to come before the lines, because computeLines and nodePathKey read computed_.
    computed_ = std::move(c);
    computeLines();
}

// Reads computed_ directly and not through axis: computeLines calls this while dirty_ is still
// set, and ensure would start another compute. A key is built on the parent's, for example
// "/Region#0=R1/City#0=C7" for a node two levels down, and then kept; the root's is empty.
const std::string& CubeLayout::nodePathKey(CubeAxis a, int node) const {
    const Axis& ax = computed_->axes[a == CubeAxis::Rows ? 0 : 1];
    std::string& key = ax.pathKey[static_cast<size_t>(node)];
    if (node == 0 || !key.empty()) return key;
    const Level& lv = ax.levels[static_cast<size_t>(ax.level[static_cast<size_t>(node)])];
    const CubeDimension& dim = data_->Dimensions[static_cast<size_t>(lv.Dim)];
    // The recursion fills other entries of pathKey but does not resize it, so the reference key
    // stays valid.
    key = nodePathKey(a, ax.parent[static_cast<size_t>(node)]) + "/" + dim.Def.FieldName + "#" + std::to_string(lv.Depth) +
          "=" + dim.Members[static_cast<size_t>(ax.member[static_cast<size_t>(node)])].Key;
    return key;
}

// Walks each tree and lists what is visible. An open node with children has no ordinary line; it
// appears as a total line before or after its children, or not at all.
void CubeLayout::computeLines() const {
    Computed& c = *computed_;
    for (int a = 0; a < 2; ++a) {
        Axis& ax = c.axes[a];
        ax.lines.clear();
        const auto& closed = closed_[a];
        // Depth-first, without recursion: a frame is a node and how far its children are done.
        struct Frame {
            int node;
            size_t next;
            TTotalAppearance ta;
        };
        std::vector<Frame> stack;
        auto enter = [&](int node) {
            const auto& ch = ax.children[static_cast<size_t>(node)];
            // A leaf or a closed node gives one ordinary line and is not entered. The root is
            // exempt, so a table cannot be closed as a whole.
            if (ch.empty() || (node != 0 && !closed.empty() && closed.count(nodePathKey(a ? CubeAxis::Columns : CubeAxis::Rows, node)))) {
                ax.lines.push_back({node, false});
                return;
            }
            // The place of the total is set by the dimension the node is split by, not by the
            // node's own dimension.
            const Level& next = ax.levels[static_cast<size_t>(ax.level[static_cast<size_t>(node)] + 1)];
            const TTotalAppearance ta = c.defs[static_cast<size_t>(next.Dim)].TotalAppearance;
            if (ta == TTotalAppearance::taFirst) ax.lines.push_back({node, true});
            stack.push_back({node, 0, ta});
        };
        enter(0);
        while (!stack.empty()) {
            Frame& top = stack.back();
            const auto& ch = ax.children[static_cast<size_t>(top.node)];
            if (top.next < ch.size()) {
                // next moves on before enter is called, because enter may push onto the stack,
                // after which the reference top can no longer be used.
                const int child = ch[top.next++];
                enter(child);
                continue;
            }
            // The children are done. A total line comes here for taLast; values other than taFirst
            // and taLast give the node no line.
            if (top.ta == TTotalAppearance::taLast) ax.lines.push_back({top.node, true});
            stack.pop_back();
        }
    }
}

int CubeLayout::LineCount(CubeAxis a) const { return static_cast<int>(axis(a).lines.size()); }

// A line out of range raises CubeError, where CellValue answers null.
const AxisLine& CubeLayout::Line(CubeAxis a, int line) const {
    const Axis& ax = axis(a);
    if (line < 0 || static_cast<size_t>(line) >= ax.lines.size()) throw CubeError("Нет строки таблицы куба " + std::to_string(line));
    return ax.lines[static_cast<size_t>(line)];
}

int CubeLayout::SlotCount() const {
    ensure();
    return static_cast<int>(computed_->slots.size());
}

const ValueSlot& CubeLayout::Slot(int index) const {
    ensure();
    if (index < 0 || static_cast<size_t>(index) >= computed_->slots.size()) throw CubeError("Нет значения куба " + std::to_string(index));
    return computed_->slots[static_cast<size_t>(index)];
}

const std::vector<CubeLayout::Level>& CubeLayout::Levels(CubeAxis a) const { return axis(a).levels; }
// In these accessors at() raises std::out_of_range for a node that does not exist.
int CubeLayout::NodeLevel(CubeAxis a, int node) const { return axis(a).level.at(static_cast<size_t>(node)); }
int CubeLayout::NodeMember(CubeAxis a, int node) const { return axis(a).member.at(static_cast<size_t>(node)); }
int CubeLayout::NodeParent(CubeAxis a, int node) const { return axis(a).parent.at(static_cast<size_t>(node)); }
const std::vector<int>& CubeLayout::NodeChildren(CubeAxis a, int node) const {
    return axis(a).children.at(static_cast<size_t>(node));
}

// Climbs from the line's node to the root and files each member under its dimension's position on
// the axis. The deepest level comes first and is kept, so a dimension with several levels gives
// its finest member on the path. Dimensions below the node, as on a total line, stay at -1.
std::vector<int> CubeLayout::LineMembers(CubeAxis a, int line) const {
    const Axis& ax = axis(a);
    const std::vector<int>& dims = a == CubeAxis::Rows ? rows_ : cols_;
    std::vector<int> out(dims.size(), -1);
    for (int n = Line(a, line).Node; n > 0; n = ax.parent[static_cast<size_t>(n)]) {
        const int dim = ax.levels[static_cast<size_t>(ax.level[static_cast<size_t>(n)])].Dim;
        const auto pos = static_cast<size_t>(std::find(dims.begin(), dims.end(), dim) - dims.begin());
        if (pos < out.size() && out[pos] < 0) out[pos] = ax.member[static_cast<size_t>(n)];
    }
    return out;
}

std::string CubeLayout::MemberCaption(int dim, int member) const {
    if (!data_ || dim < 0 || static_cast<size_t>(dim) >= data_->Dimensions.size()) return {};
    const auto& members = data_->Dimensions[static_cast<size_t>(dim)].Members;
    if (member < 0 || static_cast<size_t>(member) >= members.size()) return {};
    return members[static_cast<size_t>(member)].Caption;
}

std::string CubeLayout::LineCaption(CubeAxis a, int line) const {
    const Axis& ax = axis(a);
    const AxisLine& l = Line(a, line);
    // The root is an ordinary line when it has no children, and then it has no caption.
    if (l.Node == 0) return l.Total ? kGrandTotalCaption : std::string();
    const int dim = ax.levels[static_cast<size_t>(ax.level[static_cast<size_t>(l.Node)])].Dim;
    const std::string caption = MemberCaption(dim, ax.member[static_cast<size_t>(l.Node)]);
    return l.Total ? caption + " Итог" : caption;
}

std::string CubeLayout::SlotCaption(int slot, TSubLevelNodeType level) const {
    const ValueSlot& s = Slot(slot);
    switch (level) {
    case TSubLevelNodeType::ltSummary:
        return summaries_.Items(s.Summary).Caption();
    case TSubLevelNodeType::ltFunction:
        return functions_.Items(s.Function).DisplayName;
    case TSubLevelNodeType::ltSubFunction:
        return std::string(SubFunctionTypeName(static_cast<TSubFunction>(s.SubFunction)));
    }
    return {};
}

CellAddress CubeLayout::Address(int dataRow, int dataCol) const {
    ensure();
    CellAddress out;
    const int slots = SlotCount();
    // Checked here because slots is the divisor below.
    if (slots == 0) throw CubeError("Куб не показывает значений");
    const int colLine = dataCol / slots;
    out.Slot = Slot(dataCol % slots);
    const auto rm = LineMembers(CubeAxis::Rows, dataRow);
    const auto cm = LineMembers(CubeAxis::Columns, colLine);
    // Dimensions and Members run in parallel, the rows' part first and then the columns'.
    out.Dimensions = rows_;
    out.Dimensions.insert(out.Dimensions.end(), cols_.begin(), cols_.end());
    out.Members = rm;
    out.Members.insert(out.Members.end(), cm.begin(), cm.end());
    return out;
}

// Finds the facts by leaf ranges: those of the row node stand together in factsByRow, and each
// one's column leaf is then tested against the column node's range. It does not call ensure, so
// the results have to be current already.
std::vector<size_t> CubeLayout::nodeFacts(int rowNode, int colNode) const {
    const Computed& c = *computed_;
    const Axis& rows = c.axes[0];
    const Axis& cols = c.axes[1];
    std::vector<size_t> out;
    if (c.rowLeafStart.empty()) {
        // The facts by row leaf, made for the first cell asked for its facts.
        const size_t rowLeaves = rows.leafNode.size();
        const size_t facts = rows.factLeaf.size();
        // A counting sort. Counts are entered one place to the right, so the running sum turns 2,
        // 0, 3 into the starts 0, 2, 2, 5. The last entry closes the range of the last leaf and
        // keeps the list non-empty, which is the sign that it has been made.
        c.rowLeafStart.assign(rowLeaves + 1, 0);
        for (size_t f = 0; f < facts; ++f)
            if (rows.factLeaf[f] >= 0 && cols.factLeaf[f] >= 0) ++c.rowLeafStart[static_cast<size_t>(rows.factLeaf[f]) + 1];
        for (size_t i = 0; i < rowLeaves; ++i) c.rowLeafStart[i + 1] += c.rowLeafStart[i];
        c.factsByRow.assign(static_cast<size_t>(c.rowLeafStart[rowLeaves]), 0);
        // The next free position per leaf. A copy moves on, since rowLeafStart itself is needed
        // for later queries.
        std::vector<int> fill(c.rowLeafStart.begin(), c.rowLeafStart.end() - 1);
        for (size_t f = 0; f < facts; ++f)
            if (rows.factLeaf[f] >= 0 && cols.factLeaf[f] >= 0)
                c.factsByRow[static_cast<size_t>(fill[static_cast<size_t>(rows.factLeaf[f])]++)] = static_cast<int>(f);
    }
    // Filters that let nothing through leave an axis without leaves, and so without facts.
    if (rows.leafNode.empty() || cols.leafNode.empty()) return out;
    const int rb = rows.leafBegin[static_cast<size_t>(rowNode)], re = rows.leafEnd[static_cast<size_t>(rowNode)];
    const int cb = cols.leafBegin[static_cast<size_t>(colNode)], ce = cols.leafEnd[static_cast<size_t>(colNode)];
    for (int i = c.rowLeafStart[static_cast<size_t>(rb)]; i < c.rowLeafStart[static_cast<size_t>(re)]; ++i) {
        const int f = c.factsByRow[static_cast<size_t>(i)];
        const int cl = cols.factLeaf[static_cast<size_t>(f)];
        if (cl >= cb && cl < ce) out.push_back(static_cast<size_t>(f));
    }
    // The facts come out grouped by row leaf; sorting puts them back in fact order.
    std::sort(out.begin(), out.end());
    return out;
}

// The value of one total and function for a pair of nodes, before sub-functions. Formulas call
// back in here with the same nodes, and depth counts that nesting, so a circle of references ends
// without a value. For a calculated total the function does not change the result. Missing values
// are cached as well.
std::optional<double> CubeLayout::baseValue(int summary, int function, int rowNode, int colNode, int depth) const {
    const Computed& c = *computed_;
    const Computed::ValueKey key{summary, function, rowNode, colNode};
    if (auto it = c.values.find(key); it != c.values.end()) return it->second;
    std::optional<double> result;
    const TSummaryInfo& info = summaries_.Items(summary);
    if (info.IsCalculated()) {
        const CubeFormula* formula = c.formulas[static_cast<size_t>(summary)].get();
        // A calculated total may use another one, but not round in a circle.
        if (formula && depth < 16)
            result = formula->Evaluate([&](const CubeFormula::Reference& ref) -> std::optional<double> {
                // The formula works on the cell's aggregated values: sums of 10 and 4 divided give
                // 2.5, not a sum of quotients per fact. The name may be a caption or a field name,
                // and the last match counts.
                int target = -1;
                for (int i = 0; i < summaries_.Count(); ++i)
                    if (os::sameTextRus(summaries_.Items(i).Caption(), ref.Total) ||
                        os::sameTextRus(summaries_.Items(i).FieldName, ref.Total))
                        target = i;
                if (target < 0) return std::nullopt;
                // A bare reference means function 0. A named one starts at -1 and stays there when
                // no function matches, which gives no value.
                int fn = ref.Function.empty() ? 0 : -1;
                for (int k = 0; fn < 0 && k < functions_.Count(); ++k)
                    if (os::sameTextRus(functions_.Items(k).DisplayName, ref.Function) ||
                        os::sameTextRus(FunctionTypeName(functions_.Items(k).FunctionType), ref.Function))
                        fn = k;
                if (fn < 0 || fn >= summaries_.Items(target).FunctionCount()) return std::nullopt;
                return baseValue(target, fn, rowNode, colNode, depth + 1);
            });
    } else {
        const int ds = c.dataSummary[static_cast<size_t>(summary)];
        const Axis& rows = c.axes[0];
        const Axis& cols = c.axes[1];
        if (ds >= 0 && static_cast<size_t>(function) < static_cast<size_t>(functions_.Count())) {
            // The depths choose the table, the places within the levels the cell. Where no
            // included fact falls there is no cell, and even a count has no value rather than 0.
            const CellTable& t = c.cells[static_cast<size_t>(rows.depthOf(rowNode) * c.colDepths + cols.depthOf(colNode))];
            const int32_t cell = t.find(rows.localOf(rowNode), cols.localOf(colNode));
            if (cell >= 0) {
                const size_t perCell = data_->Summaries.size();
                const Accumulator& acc = t.acc[static_cast<size_t>(cell) * perCell + static_cast<size_t>(ds)];
                const TFunctionDef& def = functions_.Items(function);
                const bool numeric = c.numeric[static_cast<size_t>(ds)] != 0;
                // Counting needs no numbers, so it also answers for columns that are not numeric;
                // the other functions give nothing there.
                if (def.FunctionType == TFunction::stCount) {
                    result = static_cast<double>(acc.count);
                } else if (numeric) {
                    std::vector<double> values;
                    const bool custom = static_cast<int>(def.FunctionType) >= kStandardFunctionCount;
                    // These functions cannot be answered from merged accumulators, so the cell's
                    // values are gathered from the facts. This is the expensive path, taken once
                    // per pair of nodes thanks to the cache.
                    if ((FunctionNeeds(def.FunctionType) & kNeedValues) || custom) {
                        const FactColumn& col = data_->Columns[static_cast<size_t>(data_->Summaries[static_cast<size_t>(ds)].Column)];
                        for (size_t f : nodeFacts(rowNode, colNode))
                            if (!col.IsNull(f)) values.push_back(col.Number(f));
                    }
                    if (custom) result = def.Calculate ? def.Calculate(values) : std::nullopt;
                    else result = FunctionValue(def.FunctionType, acc, values);
                }
            }
        }
    }
    if (result && !std::isfinite(*result)) result.reset();
    // The entry is made at the end by key, and no iterator is held across the work, because nested
    // formula calls add to the same map.
    c.values.emplace(key, result);
    return result;
}

// Does the same as baseValue, but takes sums of exact columns from the integer sum, so large
// totals of integers or money do not lose digits in a double.
db::Value CubeLayout::exactBaseValue(int summary, int function, int rowNode, int colNode) const {
    const Computed& c = *computed_;
    const auto v = baseValue(summary, function, rowNode, colNode);
    if (!v) return db::Value::null();
    const TSummaryInfo& info = summaries_.Items(summary);
    const TFunction type = functions_.Items(function).FunctionType;
    if (type == TFunction::stCount) return db::Value(static_cast<int64_t>(std::llround(*v)));
    if (!info.IsCalculated() && type == TFunction::stSum) {
        const int ds = c.dataSummary[static_cast<size_t>(summary)];
        const FactColumn& col = data_->Columns[static_cast<size_t>(data_->Summaries[static_cast<size_t>(ds)].Column)];
        if (col.StoreKind() == FactColumn::Store::Exact) {
            const CellTable& t = c.cells[static_cast<size_t>(c.axes[0].depthOf(rowNode) * c.colDepths + c.axes[1].depthOf(colNode))];
            // baseValue has given a value, so the cell exists and find does not return -1 here.
            const int32_t cell = t.find(c.axes[0].localOf(rowNode), c.axes[1].localOf(colNode));
            const Accumulator& acc = t.acc[static_cast<size_t>(cell) * data_->Summaries.size() + static_cast<size_t>(ds)];
            // When the integer sum overflowed, the double from baseValue is returned further down.
            if (!acc.exactOverflow) {
                if (col.IsMoney()) return db::Value(Currency::fromRaw(acc.exactSum));
                return db::Value(acc.exactSum);
            }
        }
    }
    return db::Value(*v);
}

// Applies the slot's sub-function to the base value. Neighbours are taken from the tree and not
// from the visible lines, so closing a node changes no rank or running sum. The lines have to be
// in range and the results current, which CellValue sees to.
std::optional<double> CubeLayout::slotValue(const ValueSlot& slot, int rowLine, int colLine) const {
    const Computed& c = *computed_;
    const Axis& rows = c.axes[0];
    const Axis& cols = c.axes[1];
    const int rowNode = rows.lines[static_cast<size_t>(rowLine)].Node;
    const int colNode = cols.lines[static_cast<size_t>(colLine)].Node;
    const int s = slot.Summary, f = slot.Function;
    const auto base = baseValue(s, f, rowNode, colNode);
    // The root is its own sole sibling, so its rank is 1 and its running sum its own value.
    auto siblings = [](const Axis& ax, int node) -> std::vector<int> {
        if (node == 0) return {0};
        return ax.children[static_cast<size_t>(ax.parent[static_cast<size_t>(node)])];
    };
    switch (static_cast<TSubFunction>(slot.SubFunction)) {
    case TSubFunction::sstValue:
        return base;
    case TSubFunction::sstRankByRow:
    case TSubFunction::sstRankByCol: {
        if (!base) return std::nullopt;
        const bool byRow = slot.SubFunction == static_cast<int>(TSubFunction::sstRankByRow);
        // Counting the greater values gives the largest rank 1 and equal values the same rank:
        // among 10, 7, 7, 3 both sevens get 2 and the 3 gets 4.
        int rank = 1;
        // By row the comparison runs along the row, over the sibling columns; by column it runs
        // over the sibling rows.
        for (int sib : siblings(byRow ? cols : rows, byRow ? colNode : rowNode)) {
            const auto v = byRow ? baseValue(s, f, rowNode, sib) : baseValue(s, f, sib, colNode);
            if (v && *v > *base) ++rank;
        }
        return rank;
    }
    case TSubFunction::sstPercentByRow:
    case TSubFunction::sstPercentByCol: {
        if (!base) return std::nullopt;
        // The share is of the whole row or column, at the root of the other axis, and not of the
        // parent node: 25 out of 200 gives 12.5.
        const auto total = slot.SubFunction == static_cast<int>(TSubFunction::sstPercentByRow) ? baseValue(s, f, rowNode, 0)
                                                                                                : baseValue(s, f, 0, colNode);
        if (!total || *total == 0) return std::nullopt;
        return *base * 100 / *total;
    }
    case TSubFunction::sstCompareWithPrevByRow:
    case TSubFunction::sstCompareWithPrevByCol: {
        if (!base) return std::nullopt;
        // By row means here the previous row in the same column, whereas rank and running sum by
        // row move along the columns.
        const bool prevRow = slot.SubFunction == static_cast<int>(TSubFunction::sstCompareWithPrevByRow);
        const Axis& ax = prevRow ? rows : cols;
        const int node = prevRow ? rowNode : colNode;
        // The first child has no predecessor, and the last child of a neighbouring parent is not
        // used as one.
        if (node == 0 || ax.siblingIndex[static_cast<size_t>(node)] == 0) return std::nullopt;
        const int prev = ax.children[static_cast<size_t>(ax.parent[static_cast<size_t>(node)])]
                                    [static_cast<size_t>(ax.siblingIndex[static_cast<size_t>(node)] - 1)];
        const auto pv = prevRow ? baseValue(s, f, prev, colNode) : baseValue(s, f, rowNode, prev);
        if (!pv) return std::nullopt;
        return *base - *pv;
    }
    case TSubFunction::sstCumulativeSumByRow:
    case TSubFunction::sstCumulativeSumByCol: {
        if (!base) return std::nullopt;
        const bool alongRow = slot.SubFunction == static_cast<int>(TSubFunction::sstCumulativeSumByRow);
        double sum = 0;
        for (int sib : siblings(alongRow ? cols : rows, alongRow ? colNode : rowNode)) {
            const auto v = alongRow ? baseValue(s, f, rowNode, sib) : baseValue(s, f, sib, colNode);
            if (v) sum += *v;
            // The node's own value is still added before the loop ends, and siblings without a
            // value are passed over: 5, none, 3 gives 8 at the third.
            if (sib == (alongRow ? colNode : rowNode)) break;
        }
        return sum;
    }
    case TSubFunction::sstCustom1:
    case TSubFunction::sstCustom2: {
        if (!OnGetSubFunctionCalculator) return std::nullopt;
        const SubFunctionCalculator calc = OnGetSubFunctionCalculator(slot.SubFunction);
        if (!calc) return std::nullopt;
        SubFunctionArgs args;
        args.Layout = this;
        args.Summary = s;
        args.Function = f;
        args.Row = rowLine;
        args.Col = colLine;
        args.RowCount = static_cast<int>(rows.lines.size());
        args.ColCount = static_cast<int>(cols.lines.size());
        // Lets the calculator read the base value at other visible lines, with none outside the
        // table. It refers to the axes of the present results, so it must not be kept beyond the
        // call.
        args.Value = [this, s, f, &rows, &cols](int r, int cc) -> std::optional<double> {
            if (r < 0 || cc < 0 || static_cast<size_t>(r) >= rows.lines.size() || static_cast<size_t>(cc) >= cols.lines.size())
                return std::nullopt;
            return baseValue(s, f, rows.lines[static_cast<size_t>(r)].Node, cols.lines[static_cast<size_t>(cc)].Node);
        };
        const auto v = calc(args);
        if (v && !std::isfinite(*v)) return std::nullopt;
        return v;
    }
    }
    return std::nullopt;
}

db::Value CubeLayout::CellValue(int dataRow, int dataCol) const {
    ensure();
    const int slots = SlotCount();
    if (slots == 0 || dataRow < 0 || dataRow >= DataRowCount() || dataCol < 0 || dataCol >= DataColCount())
        return db::Value::null();
    const ValueSlot& slot = computed_->slots[static_cast<size_t>(dataCol % slots)];
    // Plain values go through AggregateValue, which keeps integers and money exact; the derived
    // ones below are doubles.
    if (slot.SubFunction == static_cast<int>(TSubFunction::sstValue)) return AggregateValue(dataRow, dataCol);
    const auto v = slotValue(slot, dataRow, dataCol / slots);
    return v ? db::Value(*v) : db::Value::null();
}

// Gives the base value whatever the slot's sub-function, for instance the sum itself in a column
// that shows percentages.
db::Value CubeLayout::AggregateValue(int dataRow, int dataCol) const {
    ensure();
    const int slots = SlotCount();
    if (slots == 0 || dataRow < 0 || dataRow >= DataRowCount() || dataCol < 0 || dataCol >= DataColCount())
        return db::Value::null();
    const ValueSlot& slot = computed_->slots[static_cast<size_t>(dataCol % slots)];
    const int rowNode = computed_->axes[0].lines[static_cast<size_t>(dataRow)].Node;
    const int colNode = computed_->axes[1].lines[static_cast<size_t>(dataCol / slots)].Node;
    return exactBaseValue(slot.Summary, slot.Function, rowNode, colNode);
}

std::string CubeLayout::CellText(int dataRow, int dataCol) const {
    const db::Value v = CellValue(dataRow, dataCol);
    if (v.isEmpty()) return {};
    const ValueSlot& slot = Slot(dataCol % SlotCount());
    const std::string& format =
        summaries_.Items(slot.Summary).Functions(slot.Function).SubFunctions(slot.SubFunction).FormatString;
    if (format.empty()) return db::valueText(v);
    // Money is formatted from its raw integer and so does not pass through a double.
    if (const Currency* m = v.asMoney()) return db::formatScaled4(format, m->raw());
    return db::formatNumber(format, v.asNumber());
}

bool CubeLayout::GetDataAsDouble(int dataRow, int dataCol, double& value) const {
    const db::Value v = CellValue(dataRow, dataCol);
    // For an empty cell value is left as the caller set it.
    if (v.isEmpty()) return false;
    value = v.asNumber();
    return true;
}

std::vector<size_t> CubeLayout::CellFacts(int dataRow, int dataCol) const {
    ensure();
    const int slots = SlotCount();
    // The slots of a column line share the same facts, so the slot is dropped. When no slot is
    // shown, dataCol is taken as the column line itself.
    const int colLine = slots ? dataCol / slots : dataCol;
    if (dataRow < 0 || dataRow >= DataRowCount() || colLine < 0 || colLine >= LineCount(CubeAxis::Columns)) return {};
    return nodeFacts(computed_->axes[0].lines[static_cast<size_t>(dataRow)].Node,
                     computed_->axes[1].lines[static_cast<size_t>(colLine)].Node);
}

std::unique_ptr<db::ClientDataSet> CubeLayout::BuildCellDataset(int dataRow, int dataCol) const {
    if (!data_) throw CubeError("Куб не построен");
    std::vector<int> columns(data_->Columns.size());
    for (size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<int>(i);
    return FactDataSet(*data_, columns, CellFacts(dataRow, dataCol));
}

std::unique_ptr<db::ClientDataSet> CubeLayout::BuildCellKeyDataset(int dataRow, int dataCol) const {
    if (!data_) throw CubeError("Куб не построен");
    // A cube can be built without key fields; there is then no key list to give, which is an error
    // and not an empty set.
    if (data_->KeyColumns.empty()) throw CubeError("Ключевые поля куба не определены");
    return FactDataSet(*data_, data_->KeyColumns, CellFacts(dataRow, dataCol));
}

// ---- state -------------------------------------------------------------------

std::string CubeLayout::SaveState() const {
    // Dimensions are written by field name, members by key and closed nodes by path, so the state
    // can be applied to data whose numbers differ. Without data just the closed paths and the
    // totals are written.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("CubeLayout");
    auto dimName = [&](int d) { return data_->Dimensions[static_cast<size_t>(d)].Def.FieldName; };
    if (data_) {
        const std::pair<const char*, const std::vector<int>*> groups[] = {{"Rows", &rows_}, {"Columns", &cols_}, {"Pages", &pages_}};
        for (const auto& [name, list] : groups) {
            pugi::xml_node g = root.append_child(name);
            for (int d : *list) g.append_child("Dim").append_attribute("name") = dimName(d).c_str();
        }
        for (size_t d = 0; d < hidden_.size(); ++d) {
            // A dimension with nothing hidden gets no element; LoadState shows all members before
            // it reads these.
            if (!Filtered(static_cast<int>(d))) continue;
            pugi::xml_node h = root.append_child("Hidden");
            h.append_attribute("dim") = dimName(static_cast<int>(d)).c_str();
            for (size_t m = 0; m < hidden_[d].size(); ++m)
                if (hidden_[d][m]) h.append_child("Member").append_attribute("key") = data_->Dimensions[d].Members[m].Key.c_str();
        }
    }
    for (int a = 0; a < 2; ++a)
        for (const auto& key : closed_[a]) {
            pugi::xml_node cl = root.append_child("Closed");
            cl.append_attribute("axis") = a == 0 ? "Rows" : "Columns";
            cl.append_attribute("path") = key.c_str();
        }
    pugi::xml_node sums = root.append_child("Summaries");
    for (int i = 0; i < summaries_.Count(); ++i) {
        const TSummaryInfo& s = summaries_.Items(i);
        pugi::xml_node n = sums.append_child("Summary");
        n.append_attribute("field") = s.FieldName.c_str();
        n.append_attribute("caption") = s.DisplayName.c_str();
        n.append_attribute("formula") = s.Formula().c_str();
        n.append_attribute("visible") = s.Visible;
        for (int f = 0; f < s.FunctionCount(); ++f) {
            const TFunctionInfo& fi = s.Functions(f);
            if (!fi.Visible && !fi.AnySubFunctionVisible()) continue;
            pugi::xml_node fn = n.append_child("Function");
            fn.append_attribute("index") = f;
            fn.append_attribute("visible") = fi.Visible;
            for (int k = 0; k < kSubFunctionCount; ++k) {
                const TSubFunctionInfo& si = fi.SubFunctions(k);
                // A hidden sub-function is still written when it has a format, so that the format
                // is there when it is shown again.
                if (!si.Visible && si.FormatString.empty()) continue;
                pugi::xml_node sn = fn.append_child("Sub");
                sn.append_attribute("index") = k;
                sn.append_attribute("visible") = si.Visible;
                sn.append_attribute("format") = si.FormatString.c_str();
            }
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

void CubeLayout::LoadState(const std::string& text) {
    pugi::xml_document doc;
    // The text is parsed and its root checked before the layout is touched, so a malformed one
    // leaves the layout as it was.
    if (!doc.load_buffer(text.data(), text.size()) || !doc.child("CubeLayout"))
        throw CubeError("Неверный формат состояния таблицы куба");
    pugi::xml_node root = doc.child("CubeLayout");
    if (data_) {
        auto findDim = [&](const char* name) { return data_->DimensionIndex(name); };
        // The placement is collected apart and taken over below if the text has at least one of
        // the groups; else the present one stays. A dimension that the groups do not name is then
        // off the table.
        std::vector<int> r, c, p;
        const std::pair<const char*, std::vector<int>*> groups[] = {{"Rows", &r}, {"Columns", &c}, {"Pages", &p}};
        bool placed = false;
        for (const auto& [name, list] : groups)
            if (pugi::xml_node g = root.child(name)) {
                placed = true;
                for (pugi::xml_node d : g.children("Dim")) {
                    const int i = findDim(d.attribute("name").as_string());
                    // Unknown names are passed over, and a dimension counts at its first mention,
                    // which keeps it from standing on two axes.
                    if (i >= 0 && std::find(r.begin(), r.end(), i) == r.end() && std::find(c.begin(), c.end(), i) == c.end() &&
                        std::find(p.begin(), p.end(), i) == p.end())
                        list->push_back(i);
                }
            }
        if (placed) {
            rows_ = r;
            cols_ = c;
            pages_ = p;
        }
        // The flags are cleared even if the text has no Hidden elements, as their absence means
        // that nothing was hidden.
        for (auto& h : hidden_) std::fill(h.begin(), h.end(), 0);
        for (pugi::xml_node h : root.children("Hidden")) {
            const int d = findDim(h.attribute("dim").as_string());
            if (d < 0) continue;
            const auto& members = data_->Dimensions[static_cast<size_t>(d)].Members;
            for (pugi::xml_node m : h.children("Member")) {
                // The key is looked up among the present members, and one that no longer exists is
                // ignored.
                const std::string key = m.attribute("key").as_string();
                for (size_t i = 0; i < members.size(); ++i)
                    if (members[i].Key == key) hidden_[static_cast<size_t>(d)][i] = 1;
            }
        }
    }
    closed_[0].clear();
    closed_[1].clear();
    // Paths are taken over without looking for their nodes; one that matches no node has no effect
    // on the lines. An axis other than "Columns" counts as rows.
    for (pugi::xml_node cl : root.children("Closed"))
        closed_[std::string(cl.attribute("axis").as_string()) == "Columns" ? 1 : 0].insert(cl.attribute("path").as_string());
    if (pugi::xml_node sums = root.child("Summaries")) {
        summaries_.Clear();
        for (pugi::xml_node n : sums.children("Summary")) {
            TSummaryInfo& s = summaries_.Add();
            s.FieldName = n.attribute("field").as_string();
            s.DisplayName = n.attribute("caption").as_string();
            s.SetFormula(n.attribute("formula").as_string());
            s.Visible = n.attribute("visible").as_bool(true);
            // Function 0 and its first sub-function are switched off first. SaveState may have
            // left them out as hidden, and a default that shows them would bring them back.
            s.Functions(0).Visible = false;
            s.Functions(0).SubFunctions(0).Visible = false;
            for (pugi::xml_node fn : n.children("Function")) {
                const int f = fn.attribute("index").as_int(-1);
                // A missing index reads as -1 and is passed over like one out of range.
                if (f < 0 || f >= s.FunctionCount()) continue;
                s.Functions(f).Visible = fn.attribute("visible").as_bool();
                for (pugi::xml_node sn : fn.children("Sub")) {
                    const int k = sn.attribute("index").as_int(-1);
                    if (k < 0 || k >= kSubFunctionCount) continue;
                    s.Functions(f).SubFunctions(k).Visible = sn.attribute("visible").as_bool();
                    s.Functions(f).SubFunctions(k).FormatString = sn.attribute("format").as_string();
                }
            }
        }
        // After Clear the list holds just the saved totals; this adds those of the present data
        // that the text does not name.
        syncSummaries();
    }
    // The formulas just loaded are parsed by the compute of the next query, so an error in one
    // comes out there.
    invalidate(kDirtyAll);
}

} // namespace qx::olap
