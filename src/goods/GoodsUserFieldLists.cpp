/*
 * Turns user-defined goods fields into pieces of a stock card query. ReadGoodsUserFieldLists loads
 * the field lists and keeps the select names and join tables the database catalogue knows; the
 * select, join and sort functions then build SQL text from those lists, and
 * BindGoodsUserFieldTexts puts formats and list texts on the fields of the query. The statement
 * around the pieces has to call the goods table L and the batch table LabelByBatch. A dotted name
 * such as T.F becomes the column T_F throughout, so a change to that naming must be made in
 * select, sort and column lookup together.
 */
#include "goods/GoodsUserFieldLists.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "goods/KartQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"

#include <algorithm>

namespace {

std::string userFieldCaps(std::string_view s) { return UpperCaseRus(s); }

// Name must already be in capitals, as only the entries of List are trimmed and capitalised before
// comparing.
bool userFieldListed(const std::vector<std::string>& List, const std::string& Name) {
    return std::any_of(List.begin(), List.end(), [&](const std::string& n) { return userFieldCaps(Trim(n)) == Name; });
}

void bindUserFieldFormats(qx::db::DataSet& Q, const std::vector<std::string>& Formats) {
    for (const std::string& line : Formats) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        // The lists may name fields this query doesn't select; those are passed over.
        if (qx::db::Field* f = Q.findField(std::string(nv.name))) f->setDisplayFormat(std::string(nv.value));
    }
}

// Gives each listed field a display text chosen by its integer value. For the field Color, the
// line "COLOR_2=Red" has the stem COLOR_ and the index 2, so texts grows to three entries and the
// value 2 shows Red, while entries 0 and 1 stay empty unless other lines fill them.
void bindUserFieldListTexts(qx::db::DataSet& Q, const std::vector<std::string>& Fields,
                            const std::vector<std::string>& Lines) {
    for (const std::string& name : Fields) {
        qx::db::Field* f = Q.findField(name);
        if (!f) continue;
        std::vector<std::string> texts;
        const std::string stem = userFieldCaps(name) + "_";
        for (const std::string& line : Lines) {
            // Lines "<FIELD>_<index>=<text>".
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            // The size test comes first, so that a name shorter than the stem is dropped before
            // its start is compared.
            if (!nv.hasEquals || nv.name.size() < stem.size() || userFieldCaps(nv.name.substr(0, stem.size())) != stem)
                continue;
            const std::string index(nv.name.substr(stem.size()));
            // Digits only: for a field A the stem A_ also fits the line "A_B_1=x", whose rest
            // "B_1" shows that it belongs to the field A_B.
            if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) continue;
            const size_t i = size_t(StrToIntSafe(index));
            if (texts.size() <= i) texts.resize(i + 1);
            texts[i] = std::string(nv.value);
        }
        // The handler outlives this call, so it holds its own copy of texts. Null gives an empty
        // string, and a request not meant for display gets the plain value instead of the list
        // text.
        f->setOnGetText([texts](const qx::db::Field& F, bool Display) {
            if (!Display || F.isNull()) return F.isNull() ? std::string() : F.asString();
            return ListIndexText(texts, F.asInteger());
        });
    }
}

} // namespace

// With several categories the one with the lowest Id decides, and an empty list puts no filter on
// the categories. A null length counts as 0; when no row is found, the defaults of
// TGoodsSearchLengths remain.
TGoodsSearchLengths ReadGoodsSearchLengths(const std::string& DatabaseName, const std::string& CategoryList) {
    TGoodsSearchLengths L;
    const TSqlCondition c = SQLWhereFromCommaString(Trim(CategoryList), "LabelCategory.Id");
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("SELECT Id, NStartSearch, NLocalSearch FROM LabelCategory " +
             (c.Empty() ? std::string() : "WHERE " + c.Text) + " ORDER BY LabelCategory.Id");
    // The condition text and its parameters come from the same TSqlCondition and have to be passed
    // on together.
    q.SetParams(c.Params);
    const TSelectedRows rows = q.OpenRows();
    if (!rows.Empty()) {
        const qx::db::Value start = rows.Field(0, "NSTARTSEARCH"), local = rows.Field(0, "NLOCALSEARCH");
        L.NStartSearch = start.isNull() ? 0 : static_cast<int>(start.asInt64());
        L.NLocalSearch = local.isNull() ? 0 : static_cast<int>(local.asInt64());
    }
    return L;
}

// Fills the label lists first and the batch lists only when WithBatchFields is set. Names are
// capitalised before they are compared or stored, so two spellings of one field that differ in
// case count as one, and the first caption wins.
TGoodsUserFieldLists ReadGoodsUserFieldLists(const std::string& DatabaseName, const std::string& CategoryList,
                                             const std::string& LabelPrefix, bool WithBatchFields,
                                             TGoodsCatalogueCache* Cache) {
    TGoodsUserFieldLists L;
    const std::string categories = Trim(CategoryList);
    const TSqlCondition c = SQLWhereFromCommaString(categories, "LabelCategory.Id");
    TUserFieldStrings select, additionTables;
    // A section that names its categories shows the user fields of those.
    const TSqlCondition fieldsOfCategories = SQLWhereFromCommaString(categories, "DefineSprFields.IdTypeSpr");
    LoadUserFieldsInfo(&select, nullptr, &L.DependentFields, &L.DisplayFormats, &L.CheckBoxFields, &L.ListIndexFields,
                       &L.ListIndexTexts, &L.UserFieldsInfo, "Label", 0, fieldsOfCategories, nullptr, &additionTables,
                       LabelPrefix, true);
    for (const std::string& line : select) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = userFieldCaps(Trim(nv.name));
        if (name.empty()) continue;
        const bool listed = std::any_of(L.LabelFields.begin(), L.LabelFields.end(),
                                        [&](const auto& f) { return f.first == name; });
        if (listed) continue;
        // Only names the catalogue has reach a statement.
        const size_t dot = name.find('.');
        // A plain name is looked up in LABEL; a dotted one is split at its first dot, so T.F asks
        // for the field F in the table T.
        const bool known = dot == std::string::npos
                               ? GoodsFieldInCatalogue(DatabaseName, "LABEL", name, Cache)
                               : GoodsFieldInCatalogue(DatabaseName, name.substr(0, dot), name.substr(dot + 1), Cache);
        if (known) L.LabelFields.push_back({name, std::string(nv.value)});
    }
    for (const std::string& t : additionTables) {
        const std::string table = userFieldCaps(Trim(t));
        // The ID column is required because GoodsUserFieldAddJoins links each of these tables to
        // the goods row by it.
        if (GoodsFieldInCatalogue(DatabaseName, table, "ID", Cache) && !userFieldListed(L.AddTables, table))
            L.AddTables.push_back(table);
    }
    if (!WithBatchFields) return L;
    // The batch fields: those of the batch lists of the categories, or every
    // batch field when no category is named.
    TSqlCondition batchCondition;
    // Without categories batchCondition stays empty, which leaves the batch fields unfiltered.
    if (!c.Empty()) {
        TReadQuery lists;
        lists.SetDatabaseName(DatabaseName);
        lists.SetSQL("SELECT LabelCategory.IdBatchList FROM LabelCategory \nWHERE " + c.Text +
                     " AND LabelCategory.IdBatchList > 0\nGROUP BY LabelCategory.IdBatchList ");
        lists.SetParams(c.Params);
        const TSelectedRows ids = lists.OpenRows();
        std::string idList;
        for (size_t i = 0; i < ids.Rows.size(); ++i)
            idList += (idList.empty() ? "" : ",") + std::to_string(ids.Field(i, "IDBATCHLIST").asInt64());
        // Categories without a batch list have no batch fields.
        batchCondition = SQLWhereFromCommaString(idList.empty() ? std::string("0") : idList, "DefineSprFields.IdTypeSpr");
    }
    TUserFieldStrings batchSelect;
    LoadUserFieldsInfo(&batchSelect, nullptr, nullptr, &L.BatchDisplayFormats, &L.CheckBoxFields,
                       &L.BatchListIndexFields, &L.BatchListIndexTexts, nullptr, "LabelByBatch", 0, batchCondition,
                       nullptr, nullptr, "LabelByBatch_", true);
    for (const std::string& line : batchSelect) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = userFieldCaps(Trim(nv.name));
        // Batch fields must be plain columns of LABELBYBATCH; a dotted name is dropped here,
        // unlike among the label fields.
        if (name.empty() || name.find('.') != std::string::npos ||
            !GoodsFieldInCatalogue(DatabaseName, "LABELBYBATCH", name, Cache))
            continue;
        if (std::find(L.BatchFields.begin(), L.BatchFields.end(), name) != L.BatchFields.end()) continue;
        L.BatchFields.push_back(name);
        L.BatchFieldCaptions.push_back(name + "=" + std::string(nv.value));
    }
    return L;
}

// Splits "Colour;120" into the caption Colour and the width 120. Without a semicolon the caption
// is empty, even if Value holds text, and the width is 0; a negative width also becomes 0.
void GoodsUserFieldCaption(const std::string& Value, std::string& Caption, int& Width) {
    const size_t semi = Value.find(';');
    Caption = semi == std::string::npos ? std::string() : Value.substr(0, semi);
    const int w = semi == std::string::npos ? 0 : StrToIntSafe(Trim(Value.substr(semi + 1)));
    Width = w > 0 ? w : 0;
}

// Finds the result column that shows a field. A field with an entry in UserFieldsInfo goes by its
// own name in capitals; the others must match the aliases given by GoodsUserFieldSelect, so with
// the prefix P_ COLOR becomes P_COLOR and T.COLOR becomes T_COLOR.
std::string GoodsUserFieldColumn(const TGoodsUserFieldLists& Lists, const std::string& Name,
                                 const std::string& LabelPrefix) {
    const bool reference = std::any_of(Lists.UserFieldsInfo.begin(), Lists.UserFieldsInfo.end(), [&](const std::string& r) {
        return qx::os::nameMatches(r, Name, {.requireEquals = false, .trimName = true});
    });
    if (reference) return userFieldCaps(Name);
    if (Name.find('.') == std::string::npos) return LabelPrefix + Name;
    std::string field = Name;
    std::replace(field.begin(), field.end(), '.', '_');
    return field;
}

// Each piece ends in a comma and a space, so the caller must put another column after the last
// one.
std::vector<std::string> GoodsUserFieldSelect(const TGoodsUserFieldLists& Lists, const std::string& LabelPrefix,
                                              bool Batch) {
    std::vector<std::string> sel;
    for (const auto& [name, caption] : Lists.LabelFields) {
        if (name.find('.') == std::string::npos) {
            sel.push_back("\tL." + name + " AS " + LabelPrefix + name + ", ");
        } else {
            std::string alias = name;
            std::replace(alias.begin(), alias.end(), '.', '_');
            sel.push_back("\t" + name + " AS " + alias + ", ");
        }
    }
    if (Batch)
        for (const std::string& f : Lists.BatchFields) sel.push_back("\tLabelByBatch." + f + " AS LabelByBatch_" + f + ", ");
    return sel;
}

std::vector<std::string> GoodsUserFieldAddJoins(const TGoodsUserFieldLists& Lists, const std::string& DatabaseName,
                                                TGoodsCatalogueCache* Cache) {
    std::vector<std::string> joins;
    // An outer join keeps goods that have no row in the additional table; their added fields come
    // out null.
    for (const std::string& t : Lists.AddTables)
        if (GoodsFieldInCatalogue(DatabaseName, t, "ID", Cache))
            joins.push_back("\tLEFT OUTER JOIN " + t + " ON " + t + ".Id = L.Id");
    return joins;
}

// Maps the column name a user sorts by to the expression behind it, as "SHOWN=EXPRESSION". With
// the prefix P_, COLOR gives "P_COLOR=L.COLOR" and T.COLOR gives "T_COLOR=T.COLOR". The left side
// is in capitals.
std::vector<std::string> GoodsUserFieldSortReplaces(const TGoodsUserFieldLists& Lists, const std::string& LabelPrefix) {
    std::vector<std::string> r;
    for (const auto& [field, caption] : Lists.LabelFields) {
        if (field.find('.') == std::string::npos) {
            r.push_back(userFieldCaps(LabelPrefix + field) + "=L." + field);
        } else {
            std::string display = field;
            std::replace(display.begin(), display.end(), '.', '_');
            r.push_back(userFieldCaps(display) + "=" + field);
        }
    }
    for (const std::string& field : Lists.BatchFields)
        r.push_back(userFieldCaps("LabelByBatch_" + field) + "=" + userFieldCaps("LabelByBatch." + field));
    // A reference column sorts by the referenced name (its join then comes
    // into the statement).
    std::vector<std::string> aliases = {"L=LABEL"}, lookups;
    BuildLookupSortReplaces(Lists.UserFieldsInfo, aliases, "L", &Lists.DependentFields, "", lookups);
    for (const std::string& line : lookups)
        if (const qx::os::NameValue nv = qx::os::splitNameValue(line); nv.hasEquals)
            r.push_back(userFieldCaps(Trim(nv.name)) + "=" + userFieldCaps(Trim(nv.value)));
    return r;
}

// Query must already have its fields when this runs, since a field that isn't found is skipped
// without an error. Pass Batch as it was passed to GoodsUserFieldSelect, or the batch columns show
// without their formats and texts.
void BindGoodsUserFieldTexts(qx::db::DataSet& Query, const TGoodsUserFieldLists& Lists, bool Batch) {
    bindUserFieldFormats(Query, Lists.DisplayFormats);
    bindUserFieldListTexts(Query, Lists.ListIndexFields, Lists.ListIndexTexts);
    if (!Batch) return;
    bindUserFieldFormats(Query, Lists.BatchDisplayFormats);
    bindUserFieldListTexts(Query, Lists.BatchListIndexFields, Lists.BatchListIndexTexts);
}
