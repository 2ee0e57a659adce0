// The counting sheet: search, filter, sort, caption, reports, the goods card.

#include "warehouse/RevisionLabel.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "platform/os/NameValue.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/EditControls.h"
#include "core/data/ReportVariables.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>

namespace db = qx::db;

namespace {

// Only capital Latin letters, digits and underscores pass, because the callers join the name into
// SQL column references as it stands. An empty name is refused, which also covers a bare "LABEL_"
// once its prefix is cut off.
bool plainName(const std::string& Name) {
    return !Name.empty() && Name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
}

} // namespace

// The sort column decides which column is searched. The second member of the result is false for
// the goods item's indexed name, code and barcode and true for the other columns. When nothing
// matches, the search falls back to the indexed name, so the result always holds a usable column.
TRevisionSearchField RevisionSearchField(const std::string& SortField,
                                         const std::function<bool(const std::string& Column)>& IsRowTextColumn) {
    const std::string f = UpperCaseRus(Trim(SortField));
    if (f == "LABEL_FULLNAME" || f == "LABEL_FULLNAME_IND") return {"L.FULLNAME_IND", false};
    if (f == "LABEL_CODE") return {"L.CODE", false};
    if (f == "LABEL_BARCODE") return {"L.BARCODE", false};
    // rfind with position 0 is a test for the prefix. " label_ed" is trimmed and capitalised
    // above, loses its six-character prefix here and gives "L.ED" with true.
    if (f.rfind("LABEL_", 0) == 0 && plainName(f.substr(6))) return {"L." + f.substr(6), true};
    // A name without the prefix counts as a column of the revision's rows only if the callback
    // confirms it. Without a callback such names end at the default below.
    if (plainName(f) && IsRowTextColumn && IsRowTextColumn(f)) return {"Revision_R." + f, true};
    return {"L.FULLNAME_IND", false};
}

// The column title is looked up twice, first under the sort name and then under the searched
// field. If both look-ups give nothing, the general caption without a field name remains.
std::string RevisionSearchCaption(const std::string& Field, const std::string& SortField,
                                  const std::function<std::string(const std::string& FieldName)>& ColumnCaption) {
    if (Field == "L.FULLNAME_IND") return "Контекстный фильтр по Наименованию";
    std::string caption = ColumnCaption ? ColumnCaption(UpperCaseRus(SortField)) : std::string();
    if (caption.empty() && ColumnCaption) {
        // Grid fields carry no dot, so the second look-up uses underscores: "Revision_R.PRIM" is
        // asked for as "REVISION_R_PRIM".
        std::string underscored = Field;
        for (char& c : underscored)
            if (c == '.') c = '_';
        caption = ColumnCaption(UpperCaseRus(underscored));
    }
    return caption.empty() ? "Контекстный фильтр" : "Контекстный фильтр по полю " + caption;
}

TRevisionSearchField TfrmRevisionLabel::SearchField() const {
    // A column with a replacement searches its statement column when that
    // is text.
    if (auto r = SortReplaces.find(UpperCaseRus(SortField)); r != SortReplaces.end() && Shop) {
        const std::string& f = r->second;
        const size_t dot = f.find('.');
        if (dot != std::string::npos) {
            std::string table = f.substr(0, dot);
            // L is the alias used inside the statement. The field length is asked for by the real
            // table name, so "L.NDS" is looked up as NDS of LABEL.
            if (table == "L") table = "LABEL";
            int length = 0;
            if (Shop->GetFieldLength(table, f.substr(dot + 1), length) && length > 0)
                return {f, f != "L.FULLNAME_IND" && f != "L.CODE" && f != "L.BARCODE"};
        }
    }
    // Reached when there is no replacement, or when the replaced column has no dot or no positive
    // text length.
    return RevisionSearchField(SortField, [this](const std::string& Column) {
        int length = 0;
        return Shop && Shop->GetFieldLength("REVISION_R", Column, length);
    });
}

// The name is stored in capitals because the sort name is compared with capitalised field names.
// Reopening the query puts the new order into effect.
void TfrmRevisionLabel::SetSortField(const std::string& Field) {
    SortField = UpperCaseRus(Field);
    QueryOpen();
}

// A filter takes precedence over the search text, and a search box holding only blanks counts as
// empty. With neither, the base caption stands alone.
void TfrmRevisionLabel::RefreshFormCaption() {
    std::string caption = BaseCaption;
    if (!Filter.Empty()) {
        caption += "Фильтр: " + FilterText;
    } else if (!Trim(edtSearch->text()).empty()) {
        caption += RevisionSearchCaption(SearchField().Field, SortField, [this](const std::string& Name) {
            for (int i = 0; i < grd->columnCount(); ++i)
                if (auto* c = dynamic_cast<TcsColumn*>(grd->column(i)); c && UpperCaseRus(c->GetFieldName()) == Name)
                    return c->title();
            return std::string();
        });
    }
    setCaption(caption);
}

// Cancelling the dialog leaves the current filter and search untouched, while confirming it with
// no condition is the same as switching the filter off.
void TfrmRevisionLabel::FilterClick() {
    if (!Shop) return;
    TSqlCondition condition;
    std::string description;
    if (!ShowLabelFilterDialog(condition, description, "Kart", PriceField, SectionCategories)) return;
    if (condition.Empty()) {
        FilterOffClick();
        return;
    }
    // Search and filter exclude each other.
    auto keep = edtSearch->OnChange;
    // The handler is detached while the box is emptied, so that clearing the text does not start a
    // search of its own. The query is opened once, at the end, when the new filter is in place.
    edtSearch->OnChange = nullptr;
    edtSearch->setText("");
    edtSearch->OnChange = keep;
    ScanCode.clear();
    Filter = condition;
    FilterText = description;
    QueryOpen();
}

// Drops the search text and the scanned code along with the filter, so the sheet shows its
// unfiltered rows again.
void TfrmRevisionLabel::FilterOffClick() {
    auto keep = edtSearch->OnChange;
    edtSearch->OnChange = nullptr;
    edtSearch->setText("");
    edtSearch->OnChange = keep;
    ScanCode.clear();
    Filter = TSqlCondition{};
    FilterText.clear();
    QueryOpen();
}

void TfrmRevisionLabel::PreviewReport(int ReportId) {
    // The reports get 0 as the goods item when the list is closed or empty, since there is no
    // current row to read.
    const int idLabel = qRevision_R.active() && !qRevision_R.isEmpty() ? db::intOf(qRevision_R, "IDLABEL") : 0;
    const std::map<std::string, std::string> variables = {{"IdLabel", std::to_string(idLabel)},
                                                          {"IdSection", std::to_string(IdSection)},
                                                          {"IdRevision", std::to_string(IdRevision)},
                                                          {"IdKomission", std::to_string(IdRevKom)}};
    // A report chosen from the list's folder sees them too.
    for (const auto& [name, value] : variables) ReportVariables().Set(name, ::Variant(value));
    PreviewListReport(ReportId, variables, &qRevision_R);
    if (grd->canFocus()) setActiveControl(grd);
}

// Without the right, or without a current row that has a goods item, the command does nothing and
// gives no message.
void TfrmRevisionLabel::itemEditLabelClick() {
    if (!Shop || !Shop->ShopLabel || !Shop->User || !Shop->User->HasRight(304, 1)) return;
    if (!qRevision_R.active() || qRevision_R.isEmpty() || db::intOf(qRevision_R, "IDLABEL") <= 0) return;
    // The card offers the categories the section keeps.
    Shop->ShopLabel->EditCurrentLabel(qRevision_R, false, SectionCategories, "LABEL_", 304, AdditionTables);
    // The query is reopened whatever the card returned, so the sheet shows the goods item as it is
    // now stored.
    QueryOpen();
}

namespace {

std::string revisionCaps(std::string_view Text) { return UpperCaseRus(Trim(std::string(Text))); }

// The comparison is exact, so the caller passes the field in capitals.
bool revisionHasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Field) {
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (f.Name == Field) return true;
    return false;
}

} // namespace

// Rebuilds the sheet's knowledge of the user fields from nothing. UserFieldList is only appended
// to below, so without the clearing a second call would double its entries.
void TfrmRevisionLabel::LookLabelFields() {
    for (TUserFieldStrings* l :
         {&UserFieldList, &DependentFields, &NumberFormats, &YesNoFields, &ListFields, &ListValues, &RefLinks, &AdditionTables})
        l->clear();
    SortReplaces.clear();
    // These replacements are set before the check of Shop, so the basic columns can be sorted even
    // without one.
    const std::pair<const char*, const char*> fixed[] = {
        {"LABEL_FULLNAME", "L.FULLNAME_IND"}, {"LABEL_CODE", "L.CODE"}, {"LABEL_BARCODE", "L.BARCODE"},
        {"LABEL_LARGEKOEF", "L.LARGEKOEF"},   {"LABEL_NDS", "L.NDS"},   {"LABEL_NP", "L.NP"},
        {"LABEL_ED", "L.ED"},                 {"LABEL_STATUS", "L.STATUS"}, {"LABEL_IDCATEGORY", "L.IDCATEGORY"},
    };
    for (const auto& [from, to] : fixed) SortReplaces[from] = to;
    if (!Shop) return;
    TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
    TUserFieldStrings select;
    LoadUserFieldsInfo(&select, nullptr, &DependentFields, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                       &RefLinks, "Label", 0, SQLWhereFromCommaString(SectionCategories, "DefineSprFields.IdTypeSpr"),
                       nullptr, &AdditionTables, "LABEL_", true);
    // Only fields the catalogue has reach the statement.
    for (const std::string& line : select) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = revisionCaps(nv.name);
        // A name without a dot belongs to LABEL; otherwise the part before the dot is the table to
        // look in.
        const size_t dot = name.find('.');
        const bool known = dot == std::string::npos ? revisionHasColumn(conn, "LABEL", name)
                                                    : revisionHasColumn(conn, name.substr(0, dot), name.substr(dot + 1));
        if (!known) continue;
        UserFieldList.push_back(name + "=" + std::string(nv.value));
        // "NDS" is entered as LABEL_NDS, sorted by L.NDS; "KART.SIZE" is entered as KART_SIZE,
        // sorted by KART.SIZE.
        if (dot == std::string::npos) SortReplaces["LABEL_" + name] = "L." + name;
        else SortReplaces[ReplaceSubStr(".", name, "_")] = name;
    }
    // A reference column sorts by the referenced name.
    std::vector<std::string> aliases = {"L=LABEL"}, lookups;
    // This runs after the loop above, so that for a reference column the looked-up name overwrites
    // the plain column entered there.
    BuildLookupSortReplaces(RefLinks, aliases, "L", &DependentFields, "", lookups);
    for (const std::string& line : lookups)
        if (const qx::os::NameValue nv = qx::os::splitNameValue(line); nv.hasEquals)
            SortReplaces[revisionCaps(nv.name)] = revisionCaps(nv.value);
}

std::vector<TfrmRevisionLabel::TUserColumn> TfrmRevisionLabel::UserColumns() const {
    std::vector<TUserColumn> out;
    for (const std::string& line : UserFieldList) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = revisionCaps(nv.name);
        // This field gets no user column, though its fixed sort replacement remains.
        if (name == "LARGEKOEF") continue;
        const bool reference = std::any_of(RefLinks.begin(), RefLinks.end(), [&](const std::string& r) {
            return revisionCaps(qx::os::splitNameValue(r).name) == name;
        });
        TUserColumn c;
        // The grid field takes one of three forms: a dotted name with an underscore for the dot, a
        // reference under its own name, or any other field with the LABEL_ prefix.
        c.Field = name.find('.') != std::string::npos ? ReplaceSubStr(".", name, "_") : reference ? name : "LABEL_" + name;
        const std::string value(nv.value);
        const size_t semi = value.find(';');
        // The value reads "caption;width". "Цвет;80" gives the caption "Цвет" and the width 80;
        // without a semicolon the whole text is the caption and the width is 0.
        c.Caption = value.substr(0, semi);
        c.Width = semi == std::string::npos ? 0 : StrToIntSafe(value.substr(semi + 1));
        // The yes/no list is searched by the prefixed name even for a reference, whose grid field
        // has no prefix.
        const std::string result = name.find('.') != std::string::npos ? c.Field : "LABEL_" + name;
        c.Check = std::find(YesNoFields.begin(), YesNoFields.end(), result) != YesNoFields.end();
        out.push_back(c);
    }
    return out;
}
