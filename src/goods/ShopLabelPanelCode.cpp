/*
 * Builds and runs the goods pick list behind a code edit: one SQL statement assembled from
 * filters, typed text and categories, shown in a grid with search, navigator and scanner support.
 * User actions change shared state such as ContextMode, FilterOn, filterCondition_ and
 * categories_, then call InitQuery, which turns that state into the statement, after which the
 * caller opens the data set. State therefore has to be set before InitQuery runs. Scanner input
 * goes either to the panel or to the open list, depending on which has the focus, and both paths
 * end in SetIdValue followed by SetBarcodeWeight.
 */
#include "goods/ShopLabelPanelCode.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "core/data/IdList.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "equipment/csScaner.h"
#include "goods/LabelKart.h"
#include "trade/core/Shop.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A column name of the goods list: NAME or TABLE.NAME, nothing else.
bool plainDotted(const std::string& name) {
    // Splits at the first dot and checks both halves separately, so "LABEL.ED" is tested as
    // "LABEL" and "ED". InitQuery relies on this check before it puts a configured name into the
    // statement text, because names cannot be passed as parameters.
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return db::isPlainIdentifier(name);
    return db::isPlainIdentifier(name.substr(0, dot)) && db::isPlainIdentifier(name.substr(dot + 1));
}

using qx::os::nameOf;
using qx::os::valueOf;

// "caption;width": the caption before ";" and a positive width after it.
void captionAndWidth(const std::string& value, std::string& caption, int& width) {
    // "Size;80" gives caption "Size" and width 80; ";80" gives an empty caption and width 80.
    // "Size" without a semicolon gives an empty caption and leaves the width alone. The caption is
    // overwritten in each case, while the width keeps the caller's default unless a positive
    // number follows the semicolon.
    const size_t semi = value.find(';');
    caption = semi == std::string::npos || semi == 0 ? std::string() : value.substr(0, semi);
    if (semi == std::string::npos) return;
    const int w = StrToIntSafe(value.substr(semi + 1));
    if (w > 0) width = w;
}

} // namespace

// Hooks the panel into its list form and its code edit. The edit's enter and exit handlers are
// wrapped, not replaced, so handlers that were set earlier keep working.
TShopLabelPanelCode::TShopLabelPanelCode(Component* owner) : TcsShopPanelCode(owner) {
    OnListFormCreated = [this](TFormSprList* list) { listCreated(list); };
    SetCaption("Справочник ТМЦ");
    // The old handlers are copied before the assignments below overwrite them; the lambdas own
    // these copies.
    NotifyEvent enter = CodeEdit()->OnEnter, exit = CodeEdit()->OnExit;
    CodeEdit()->OnEnter = [this, enter](Component* s) {
        if (enter) enter(s);
        entered();
    };
    // Exit mirrors enter: the scanner is given back first, then the earlier handler runs, so that
    // handler already finds the default scanner routing.
    CodeEdit()->OnExit = [this, exit](Component* s) {
        left();
        if (exit) exit(s);
    };
}

// The scanner callback holds a raw pointer to this panel, so it must not outlive it. The owner
// check leaves the scanner alone when another object has taken it over in the meantime.
TShopLabelPanelCode::~TShopLabelPanelCode() {
    if (ProgramEquipment && ProgramEquipment->Scaner->HandlerObject() == this) ProgramEquipment->ScanerToDefault();
}

// An assigned ShopLabel takes precedence over the panel's own object, even if that was created
// earlier. The own one is built on first use from DatabaseName, so the database name has to be set
// before the first call.
TShopLabel& TShopLabelPanelCode::shopLabel() {
    if (ShopLabel) return *ShopLabel;
    if (!ownShopLabel_) ownShopLabel_ = std::make_unique<TShopLabel>(DatabaseName);
    return *ownShopLabel_;
}

// Same fallback scheme as shopLabel(). Parse leaves its result in this shared object, so Code and
// Weight have to be read before the next Parse.
TcsBarCode& TShopLabelPanelCode::barCode() {
    if (BarCode) return *BarCode;
    if (!ownBarCode_) ownBarCode_ = std::make_unique<TcsBarCode>();
    return *ownBarCode_;
}

// Prepares the panel for the Label table. InitQuery does nothing until TableName and the name
// field are filled, and csQuery is the setting that makes SearchTextChanged rebuild the statement
// when the text changes.
void TShopLabelPanelCode::SetupForLabel() {
    SetCodeLength(15);
    SetFieldCode("Code");
    SetFieldId("Id");
    SetFieldName("FullName");
    TableName = "Label";
    DefaultOrder = "FullName_IND";
    CountSymbolInSearch = 10;
    TypeDataset = csQuery;
    SetFilterText("Status >= 0");
    SetCaption("Номенклатурный справочник");
    setHint("Номенклатурный справочник. F2 - вызов справочника");
}

// The event fires only for a new positive weight: going from 0 to 1.5 fires, a second 1.5 does
// not, and a return to 0 is silent. The weight is stored before the event, so the handler reads
// the new value.
void TShopLabelPanelCode::SetBarcodeWeight(double Weight) {
    const bool fire = Weight != BarcodeWeight && Weight > 0;
    BarcodeWeight = Weight;
    if (fire && OnGetWeightBarcode) OnGetWeightBarcode(this);
}

// Compares names without regard to case and takes a character length above zero as the sign of a
// text column. A field that is not in the catalogue counts as not being text, so InitQuery will
// not choose it for searching.
bool TShopLabelPanelCode::isStringField(const std::string& Table, const std::string& Field) {
    for (const TCatalogueField& f : CatalogueFields(ConnectionByName(DatabaseName), Table))
        if (UpperCaseRus(f.Name) == UpperCaseRus(Field)) return f.CharLength > 0;
    return false;
}

// ---- the pick list statement -------------------------------------------------------------------

void TShopLabelPanelCode::InitQuery(const std::string& SortField, const std::string&) {
    // The second argument is ignored: the typed text is read from the list's search box. The
    // method also publishes its choice of search column in grid->SearchFieldName,
    // search->LikeFieldName and LikeUpper, which the search box and UpdateCaption depend on.
    if (DatabaseName.empty() || TableName.empty() || FieldName().empty()) return;
    try {
        TableAliases = {"L=LABEL"};
        // The form is created on demand, and the base InitQuery runs once for it before the
        // statement is replaced further down. ListForm() is read again afterwards because it was
        // null until then.
        if (!ListForm()) {
            CreateListForm();
            TcsPanelCode::InitQuery(SortField, "");
        }
        TFormSprList* list = ListForm();
        TcsInsBDBGrid* grid = list->Grid;
        TqxIncrementalSearch* search = list->Search;

        // The statement names the table only by its alias L, so a "Label." prefix in a configured
        // condition would not resolve. "Label.IdCategory" becomes "L.IDCATEGORY"; upper-casing
        // first lets one replacement match any spelling of the prefix.
        auto aliased = [](const std::string& cond) { return ReplaceSubStr("LABEL.", qx::os::upperLatin(cond), "L."); };
        std::string filter;
        if (!Trim(FilterText()).empty()) filter = "(" + aliased(FilterText()) + ")";
        if (!Trim(FilterSQL).empty()) filter += (filter.empty() ? "" : " and ") + ("(" + aliased(FilterSQL) + ")");
        // Only the text is added here. Its parameters are added further down under the same test,
        // and the two tests have to stay identical or the statement and its parameters no longer
        // match.
        if (FilterOn && !filterCondition_.Empty())
            filter += (filter.empty() ? "" : " and ") + ("(" + filterCondition_.Text + ")");

        SearchText = search->text().empty() ? std::string() : ReplaceSubStr("*", search->text(), GlobalLikeSymbol);
        // Cleared on each run, since the selection below treats an empty field as "not found yet"
        // and would otherwise keep the column of the previous sort order.
        grid->SearchFieldName.clear();
        search->LikeFieldName.clear();
        search->LikeUpper = true;

        std::string order;
        std::string& field = grid->SearchFieldName;
        // Without a sort list the indexed full name serves both as order and as search column,
        // whatever ContextMode says.
        if (grid->SortFieldList.empty()) {
            order = "L.FULLNAME_IND";
            field = "L.FULLNAME_IND";
            search->LikeFieldName = "Label_FullName_IND";
            search->LikeUpper = false;
        } else {
            std::string few;
            for (const std::string& s : grid->SortFieldList) few += (few.empty() ? "" : ",") + s;
            order = grid->ExpandSortFields(few);
            // Outside context mode the field stays empty when a sort list exists, so text left in
            // the search box adds no condition to the statement.
            if (ContextMode) {
                // The first text field of the sort list is searched.
                for (const std::string& entry : grid->SortFieldList) {
                    // Follows the loop until a text column is found, so it ends on the matching
                    // entry, or on the last entry if none matches. The fallback after the loop
                    // overwrites it in that second case.
                    if (field.empty()) search->LikeFieldName = UpperCaseRus(entry);
                    const std::string expanded = grid->ExpandSortFields(entry);
                    const size_t dot = expanded.find('.', 1);
                    if (!field.empty()) continue;
                    if (dot == std::string::npos) {
                        if (isStringField("Label", expanded)) field = UpperCaseRus(entry);
                    } else {
                        // Turns the alias into a real table name for the catalogue lookup: with
                        // "L=LABEL", an expanded "L.Ed" is checked as field Ed of table LABEL. An
                        // unknown alias leaves the table empty and the entry is passed over.
                        std::string table;
                        for (const std::string& a : TableAliases)
                            if (nameOf(a) == UpperCaseRus(expanded.substr(0, dot))) table = valueOf(a);
                        if (!table.empty() && isStringField(table, expanded.substr(dot + 1))) field = UpperCaseRus(entry);
                    }
                }
                if (search->LikeFieldName == "FULLNAME") search->LikeFieldName = "FULLNAME_IND";
                for (const char* n : {"CODE", "BARCODE", "FULLNAME_IND"})
                    if (search->LikeFieldName == n) search->LikeUpper = false;
                // Exchanges the grid's field name for the column to be searched: FULLNAME becomes
                // L.FULLNAME_IND through the list set in listCreated.
                if (std::string r = NameValue(grid->SortFieldReplaces, field); !r.empty()) field = r;
            }
        }
        // None of the sort fields holds text, for instance when sorting by a number, so the typed
        // text is searched in the full name instead.
        if (field.empty() && ContextMode) {
            field = "L.FULLNAME_IND";
            search->LikeFieldName = "FULLNAME_IND";
            search->LikeUpper = false;
        }
        const std::string upField = UpperCaseRus(field);
        // These three columns are compared as stored; others are wrapped in Upper(), because the
        // typed text is upper-cased before it becomes a parameter.
        DoUpperSearch = !(upField == "L.FULLNAME_IND" || upField == "L.CODE" || upField == "L.BARCODE");
        // Koltek exists only as a subselect alias, so ordering by it would fail when that
        // subselect is left out of the statement.
        if (UpperCaseRus(order) == "KOLTEK" && !(ShowKoltek && KoltekIdSection > 0)) order.clear();
        // A good may have several codes in LabelBarCode. A bar code search then starts from that
        // table and shows the code that matched, one row per code. With a filter on, the statement
        // stays on Label.
        const bool barCodeMode = !FilterOn && shopLabel().SeveralBarCodes() && !SearchText.empty() &&
                                 upField == "L.BARCODE";

        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        std::vector<std::string> lines;
        lines.push_back("SELECT L.Id, L.Code, L.FullName, L.FullName_IND, L.Ed, L.RecordColor, L.RecordFont,");
        lines.push_back(barCodeMode ? "\tLabelBarCode.BarCode" : "\tL.BarCode");
        if (ShowKoltek && KoltekIdSection > 0)
            lines.push_back(", (SELECT Kart.Koltek FROM Kart WHERE Kart.IdLabel = L.Id AND Kart.IdSection = " +
                            std::to_string(KoltekIdSection) + ") AS Koltek");
        // Dotted user fields get an alias without the dot: "SIZES.NAME" is selected as SIZES_NAME.
        // ButtonClick uses the same replacement for its column names and sort replacements, so the
        // two have to change together.
        for (const std::string& e : UserFields) {
            const std::string n = nameOf(e);
            if (plainDotted(n) && n.find('.', 1) != std::string::npos)
                lines.push_back(",\t" + n + " AS " + ReplaceSubStr(".", n, "_"));
        }
        // The price column's name comes from configuration and passes through CheckedFieldName
        // before it enters the text; the shop id is an integer.
        if (ShowCena && CenaIdShop > 0 && !CenaField.empty())
            lines.push_back(", (SELECT LabelCena." + CheckedFieldName(conn, "LabelCena", CenaField) +
                            " FROM LabelCena WHERE LabelCena.IdLabel = L.Id AND LabelCena.IdShop = " +
                            std::to_string(CenaIdShop) + ") AS Cena");
        // Second pass for fields that are not references. An undotted name is taken from the goods
        // table as "L." plus the name; names listed in ReferenceFields are skipped here.
        for (const std::string& e : UserFields) {
            const std::string n = nameOf(e);
            if (!plainDotted(n)) continue;
            bool reference = false;
            for (const std::string& r : ReferenceFields) reference = reference || nameOf(r) == n;
            if (!reference) lines.push_back(n.find('.') == std::string::npos ? ", L." + n : ", " + n);
        }
        lines.push_back(barCodeMode ? "FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel"
                                    : "FROM Label L");
        // These tables share their Id with Label. The outer join keeps goods that have no row
        // there, and a name that is not a plain identifier is dropped without a message.
        for (const std::string& t : AdditionTables)
            if (db::isPlainIdentifier(t)) lines.push_back("\tLEFT OUTER JOIN " + t + " ON " + t + ".Id = L.Id");

        std::string cond = filter;
        TSqlParamValues params;
        if (FilterOn && !filterCondition_.Empty())
            params.insert(params.end(), filterCondition_.Params.begin(), filterCondition_.Params.end());
        // The field name becomes part of the statement text, hence the plainDotted test; the typed
        // text itself travels only as a parameter.
        if (!SearchText.empty() && !field.empty() && plainDotted(field)) {
            // The typed text (wildcards as "*") is a parameter of the condition.
            std::string typed = ReplaceSubStr(GlobalLikeSymbol, UpperCaseRus(SearchText), "*");
            while (!typed.empty() && typed.back() == '*') typed.pop_back();
            const std::string over =
                barCodeMode ? "LabelBarCode.BarCode" : DoUpperSearch ? "Upper(" + field + ")" : field;
            TSqlCondition c = GetSearchString(over, typed);
            if (!c.Empty()) {
                cond += (cond.empty() ? "" : " AND ") + c.Text;
                params.insert(params.end(), c.Params.begin(), c.Params.end());
            }
        }
        // Adds the condition together with its parameters, as the search block above does, so cond
        // and params grow in step.
        if (!categories_.empty()) {
            TSqlCondition c = SQLWhereFromCommaString(categories_, "L.IdCategory", "Category");
            if (!c.Empty()) {
                cond += (cond.empty() ? "" : " AND ") + c.Text;
                params.insert(params.end(), c.Params.begin(), c.Params.end());
            }
        }
        if (!cond.empty()) lines.push_back("WHERE (" + cond + ")");
        if (!order.empty()) {
            // The row shows the code from LabelBarCode, so the sort has to use that column too.
            // The order is upper-cased first so that "L.BarCode" is matched.
            if (barCodeMode) order = ReplaceSubStr("L.BARCODE", UpperCaseRus(order), "LABELBARCODE.BARCODE");
            lines.push_back("ORDER BY " + order);
        }
        std::string sql;
        for (const std::string& l : lines) sql += (sql.empty() ? "" : "\n") + l;
        SetListStatement(sql, params);
        // The statement now does all the filtering. A filter left on the data set would hide
        // further rows of the new result.
        ListQuery()->setFiltered(false);
        ListQuery()->setFilter("");
    } catch (const std::exception& e) {
        // Errors are logged and do not reach the callers, which go on to open the list. If the
        // failure came before SetListStatement, the list keeps its previous statement.
        LogErrorToFile(className(), "InitQuery", e.what(), false);
    }
}

// Handles a change of the search text, first by narrowing the rows already loaded and only
// otherwise by a new statement. It is also called directly, by listCreated and ListBarCode through
// AfterChange, so it must not rely on a key press.
void TShopLabelPanelCode::SearchTextChanged(Component* Sender) {
    TFormSprList* list = ListForm();
    if (!list || !list->DataSource.dataSet()) return;
    TqxIncrementalSearch* search = list->Search;
    search->ShowHint("");
    if (Sender == search) search->StripFragmentSymbols();
    if (!search->CancelLikeFilter()) return;
    const std::string text = search->text();
    // Longer text can narrow the loaded rows: after "mil", "milk" (3 <= 4) is tried locally, while
    // going from "milk" back to "mi" needs rows that were filtered out and queries again. Lengths
    // are counted in characters, as Cyrillic letters take two bytes in UTF-8. On this exit
    // SearchText stays as it was.
    if (!SearchText.empty() && Utf8Length(SearchText) <= Utf8Length(text) && search->ApplyLikeFilter()) return;
    SearchText = text;
    // Has to be set before InitQuery, which looks for a search column among the sort fields only
    // in context mode.
    ContextMode = !text.empty();
    db::DataSet* ds = list->DataSource.dataSet();
    // Disable and enable calls are counted, so the catch block has to balance this one before it
    // rethrows; otherwise the grid would stop updating.
    ds->disableControls();
    try {
        if (TypeDataset == csQuery) {
            InitQuery(list->Grid->GetSortFieldName(), SearchText);
            auto* edit = dynamic_cast<Control*>(Sender);
            list->Navigator->Buttons(nbFilterOff1)->setVisible(edit && !edit->text().empty());
        }
        ds = list->DataSource.dataSet();
        if (!ds->active()) ds->open();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

// ---- pick list columns, buttons and events ------------------------------------------------------

void TShopLabelPanelCode::ButtonClick() {
    TcsShopPanelCode::ButtonClick();
    ContextMode = true;
    TFormSprList* list = ListForm();
    TcsInsBDBGrid* grid = list->Grid;
    // Columns are built only while the grid does not yet carry this owner name. The sort
    // replacements, buttons and handlers below are set on each click.
    if (GridOwnerName != "LabelSpr") {
        SetGridOwnerName("LabelSpr");
        grid->ClearColumns();
        auto column = [&](const std::string& field, int width, const std::string& caption, bool centred = true) {
            TcsColumn* c = grid->CreateColumn();
            c->setFieldName(field);
            c->setWidth(width);
            c->setTitle(caption);
            if (centred) c->setTitleAlignment(Alignment::Center);
        };
        TShopLabel& goods = shopLabel();
        column("Code", 90, "Код");
        if (goods.UseBarCode) column("BarCode", 100, goods.BarCodeName);
        // The name takes over the room of a missing bar code column: 360 + 100 = 460.
        column("FullName", goods.UseBarCode ? 360 : 460, "Наименование");
        if (goods.UseLargeEd) column("LargeKoef", 50, goods.LargeKoefName, false);
        column("Ed", 50, "Ед. изм.");
        column("NDS", 40, "НДС");
        column("NP", 40, "НП");
        for (const std::string& e : UserFields) {
            const std::string n = nameOf(e);
            bool reference = false;
            for (const std::string& r : ReferenceFields) reference = reference || nameOf(r) == n;
            std::string caption;
            int width = 64;
            captionAndWidth(valueOf(e), caption, width);
            column(reference || n.find('.') == std::string::npos ? n : ReplaceSubStr(".", n, "_"), width, caption);
        }
        // An entry whose name ends in a dot is no column but describes one: "Brand.=Maker;80"
        // gives the column Brand the caption "Maker" and width 80. Without such an entry the
        // caption is empty and the width 64.
        for (const std::string& e : LookupFields) {
            const std::string n = nameOf(e);
            if (n.empty() || n.back() == '.') continue;
            std::string caption;
            int width = 64;
            for (const std::string& d : LookupFields)
                if (nameOf(d) == n + ".") captionAndWidth(valueOf(d), caption, width);
            column(n, width, caption);
        }
        // These conditions repeat the ones in InitQuery that add the subselects. If they differ, a
        // column has no field behind it or a selected value is not shown.
        if (ShowKoltek && KoltekIdSection > 0) column("Koltek", 60, "Остаток");
        if (ShowCena && CenaIdShop > 0 && !CenaField.empty()) column("Cena", 60, "Цена");
        LoadGridSetting();
    }
    for (const std::string& e : UserFields) {
        const std::string n = nameOf(e);
        if (n.find('.') == std::string::npos) {
            // An existing replacement wins, so a user field named FULLNAME does not undo the
            // mapping to the indexed column made in listCreated.
            if (NameValue(grid->SortFieldReplaces, n).empty()) SetNameValue(grid->SortFieldReplaces, n, "L." + n);
        } else {
            // Maps the alias back to the real column for sorting and searching: SIZES_NAME stands
            // for SIZES.NAME.
            SetNameValue(grid->SortFieldReplaces, ReplaceSubStr(".", n, "_"), n);
        }
    }
    grid->NoSortFields = {"CENA", "KOLTEK"};
    TDBNavigator1* nav = list->Navigator;
    // The bits are added to the buttons already visible, so none of those is hidden.
    nav->SetVisibleButtons(nav->VisibleButtons() | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) |
                           NavBit(nbEdit1) | NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1));
    nav->OnBtnInsert = [this](Component* s) { InsertClick(s); };
    nav->OnBtnCopy = [this](Component* s) { CopyClick(s); };
    nav->OnBtnDelete = [this](Component* s) { DeleteClick(s); };
    nav->OnBtnEdit = [this](Component* s) { EditClick(s); };
    nav->OnBtnRefresh = [this](Component* s) { RefreshClick(s); };
    nav->OnBtnFilter = [this](Component* s) { FilterClick(s); };
    nav->OnBtnFilterOff = [this](Component* s) { FilterOffClick(s); };
}

// Runs once per list form, through OnListFormCreated. It sets the base sort replacements that
// ButtonClick later extends with user fields.
void TShopLabelPanelCode::listCreated(TFormSprList* List) {
    TcsInsBDBGrid* grid = List->Grid;
    grid->SortFieldReplaces = {"FULLNAME=L.FULLNAME_IND", "Code=L.Code", "BarCode=L.BarCode",
                               "FullName_IND=L.FullName_IND", "Ed=L.Ed"};
    List->Search->AfterChange = [this](Component* s) { SearchTextChanged(s); };
    // The list starts on the goods search the user typed last, anywhere.
    if (MainShop) {
        List->Search->setText(MainShop->GetLastLabelSearch());
        List->Search->EndSearch();
        // AfterChange is called by hand after EndSearch, so that the restored text is applied
        // before the user types anything.
        List->Search->AfterChange(List->Search);
    }
    OnListAfterOpen = [this](db::DataSet& ds) { listAfterOpen(ds); };
    // The scanner follows the focus: a code fills the search while the list is active and goes to
    // the panel once it is not.
    List->Form->OnActivate = [this](Component*) { scanerTo(&TShopLabelPanelCode::ListBarCode); };
    List->Form->OnDeactivate = [this](Component*) { scanerTo(&TShopLabelPanelCode::PanelBarCode); };
}

// Attaches display texts and formats after the list opens. Which fields exist depends on the
// statement, so each is looked up and a missing one is skipped.
void TShopLabelPanelCode::listAfterOpen(db::DataSet& DataSet) {
    if (db::Field* f = DataSet.findField("Koltek")) f->setOnGetText(KoltekGetText);
    if (db::Field* f = DataSet.findField("Cena")) f->setOnGetText(CenaGetText);
    for (const std::string& e : DisplayFormats)
        if (db::Field* f = DataSet.findField(nameOf(e))) f->setDisplayFormat(valueOf(e));
    for (const std::string& name : ListValueFields) {
        db::Field* f = DataSet.findField(name);
        if (!f) continue;
        // Shows a name in place of a stored number: value 2 in field Kind is looked up in
        // ListValues as "KIND_2". Null values and requests for the raw value return the field's
        // own text.
        f->setOnGetText([this](const db::Field& field, bool display) {
            if (!display || field.isNull()) return field.asString();
            return NameValue(ListValues, UpperCaseRus(field.name()) + "_" + std::to_string(field.asInteger()));
        });
    }
}

// Chooses the icon for flag columns and leaves Index untouched for others. BooleanFields has to
// hold upper-case names, because the field name is upper-cased before the comparison.
void TShopLabelPanelCode::GetIconIndex(Component*, int, int, int, const std::string& FieldName, const db::Value& Value,
                                       int& Index) {
    const std::string f = UpperCaseRus(FieldName);
    if (HasBooleanFields && std::find(BooleanFields.begin(), BooleanFields.end(), f) != BooleanFields.end())
        Index = Value.asNumber() > 0 ? 3 : 0;  // QX_TRUE, QX_EMPTY
    else if (f == "WASPRINTED")
        Index = Value.asInt64() == 1 ? 8 : 0;  // QX_PRINTED
}

// ---- categories ------------------------------------------------------------------------------------

void TShopLabelPanelCode::SetCategories(const std::string& List) {
    const bool changed = List != categories_;
    if (changed) {
        // Comes before the member changes below, and the condition is built from the parsed ids,
        // not from the text passed in.
        const IdList ids = IdList::ParseStrict(List);  // only ids reach the statements
        SetFilterTextOneRecord(List.empty() ? std::string() : "Label.IdCategory IN (" + ids.Joined() + ")");
    }
    // The second half lets the very first call through even when the list is empty and so equals
    // the initial value. userFieldsLoaded_ keeps later empty calls from repeating the work.
    if (changed || (List.empty() && categories_.empty() && !userFieldsLoaded_)) {
        for (auto* l : {&BooleanFields, &UserFields, &ListValueFields, &DisplayFormats, &LookupFields, &ListValues,
                        &ReferenceFields})
            l->clear();
        HasBooleanFields = false;
        userFieldsLoaded_ = true;
        // InitQuery reads categories_ for its category condition, so the new list has to be in
        // place before the call.
        categories_ = List;
        InitQuery("", "");
        // Checked after InitQuery because that call may have just created the form.
        if (TFormSprList* list = ListForm()) {
            list->Grid->OnGetIconIndex = [this](Component* s, int r, int c, int n, const std::string& f,
                                                const db::Value& v, int& i) { GetIconIndex(s, r, c, n, f, v, i); };
            list->Search->AfterChange = [this](Component* s) { SearchTextChanged(s); };
            TcsQuery q;
            q.SetDatabaseName(DatabaseName);
            TSqlCondition c = SQLWhereFromCommaString(List, "LabelCategory.Id", "Category");
            q.SetSqlText("SELECT LabelCategory.* FROM LabelCategory " +
                         (c.Empty() ? std::string("WHERE Status >= 0 ") : "WHERE " + c.Text + " and Status >= 0 ") +
                         "ORDER BY LabelCategory.Id");
            for (const auto& [name, value] : c.Params) q.ParamByName(name)->set(value);
            q.open();
            // With several categories the first row counts, that is the one with the lowest Id. If
            // no category is found, both limits are 0.
            list->Search->SetLikeStartLength(q.isEmpty() ? 0 : int(q.fieldByName("NStartSearch").asInteger()));
            list->Search->SetLikeMinLength(q.isEmpty() ? 0 : int(q.fieldByName("NLocalSearch").asInteger()));
        }
    }
    categories_ = List;
}

// ---- bar codes ------------------------------------------------------------------------------------

void TShopLabelPanelCode::scanerTo(void (TShopLabelPanelCode::*Handler)(std::string&)) {
    // Does nothing without equipment. Passing this as the handler object is what lets the
    // destructor recognise its own handler.
    if (!ProgramEquipment) return;
    ProgramEquipment->SwitchScaner([this, Handler](std::string& code) { (this->*Handler)(code); }, this);
}

// Resetting the weight to 0 lets the next scan raise the weight event even if it brings the same
// weight as the last one.
void TShopLabelPanelCode::entered() {
    SetBarcodeWeight(0);
    scanerTo(&TShopLabelPanelCode::PanelBarCode);
}

void TShopLabelPanelCode::left() {
    if (ProgramEquipment) ProgramEquipment->ScanerToDefault();
}

// Finds the good for a code scanned outside the list. The query is created once and kept, so later
// scans only change its parameter.
void TShopLabelPanelCode::PanelBarCode(std::string& Code) {
    if (!barCodeQuery_) {
        barCodeQuery_ = std::make_unique<TcsQuery>();
        barCodeQuery_->SetDatabaseName(DatabaseName);
        barCodeQuery_->SetSqlText("SELECT * FROM Label WHERE BarCode = :BarCode");
    }
    TcsBarCode& rules = barCode();
    // GetSearchCode returns something other than the input for a weight code. Only then is the
    // code parsed, and the goods part is searched instead of the whole code.
    const bool weight = rules.GetSearchCode(Code) != Code;
    if (weight) rules.Parse(Code);
    barCodeQuery_->close();
    barCodeQuery_->ParamByName("BarCode")->set(weight ? rules.Code : Code);
    barCodeQuery_->open();
    // The id is set before the weight, so a weight handler already finds the new good selected. An
    // unknown code sets the id to 0.
    SetIdValue(barCodeQuery_->isEmpty() ? 0 : int(barCodeQuery_->fieldByName("Id").asInteger()));
    SetBarcodeWeight(weight ? rules.Weight : 0);
}

// Searches the open list for a scanned code and, on a match, picks the good and closes the list. A
// scan that arrives while another form is active is ignored.
void TShopLabelPanelCode::ListBarCode(std::string& Code) {
    TFormSprList* list = ListForm();
    if (!list || app().activeForm() != list->Form) return;
    TcsBarCode& rules = barCode();
    rules.Parse(Code);
    list->Search->setText(rules.Code);
    // Context mode and the sort field come before AfterChange, since they are what makes InitQuery
    // search the bar code column.
    ContextMode = true;
    list->Grid->SetSortFieldName("BarCode");
    list->Search->EndSearch();
    if (list->Search->AfterChange) list->Search->AfterChange(list->Search);
    TcsQuery* q = ListQuery();
    // The first row of the result is taken. With no match the form stays open, so the user can go
    // on searching.
    if (q && q->active() && !q->isEmpty()) {
        SetIdValue(int(q->fieldByName("Id").asInteger()));
        SetBarcodeWeight(rules.Weight);
        list->Form->setModalResult(mr::Ok);
    }
}

// ---- navigator -----------------------------------------------------------------------------------

void TShopLabelPanelCode::focusList() {
    if (TFormSprList* list = ListForm(); list && list->Form->canFocus()) list->Form->setFocus();
}

// Common frame for the record commands. While the command runs, scans go to the panel handler, so
// that a scan cannot pick a row and close the list underneath; both exits switch back to the list
// handler.
void TShopLabelPanelCode::recordCommand(const std::function<void(db::DataSet&)>& Command) {
    TFormSprList* list = ListForm();
    db::DataSet* ds = list ? list->DataSource.dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    scanerTo(&TShopLabelPanelCode::PanelBarCode);
    try {
        Command(*ds);
    } catch (...) {
        scanerTo(&TShopLabelPanelCode::ListBarCode);
        throw;
    }
    scanerTo(&TShopLabelPanelCode::ListBarCode);
    focusList();
}

void TShopLabelPanelCode::InsertClick(Component*) {
    recordCommand([this](db::DataSet& ds) {
        // The new good receives the current categories_, and AdditionTables are the same tables
        // that InitQuery joins to the list.
        shopLabel().InsertLabel(ds, true, categories_, "", IdRight, AdditionTables, {LookupFields, ReferenceFields});
    });
}

void TShopLabelPanelCode::CopyClick(Component*) {
    recordCommand([this](db::DataSet& ds) {
        shopLabel().CopyCurrentLabel(ds, true, categories_, "", IdRight, AdditionTables, {LookupFields, ReferenceFields});
    });
}

void TShopLabelPanelCode::EditClick(Component*) {
    // The panel's own record is read again after the edit.
    if (TcsQuery* q = GetSelectedQuery()) q->close();
    recordCommand([this](db::DataSet& ds) {
        shopLabel().EditCurrentLabel(ds, true, categories_, "", IdRight, AdditionTables, {LookupFields, ReferenceFields});
    });
}

void TShopLabelPanelCode::DeleteClick(Component*) {
    recordCommand([this](db::DataSet& ds) { shopLabel().DeleteCurrentLabel(ds, true, "", IdRight); });
}

void TShopLabelPanelCode::RefreshClick(Component*) {
    if (TcsQuery* q = ListQuery(); q && q->active()) RefreshDataSet(*q);
    focusList();
}

// Asks for a filter and applies it. Cancelling the dialog leaves filter, caption and statement as
// they were.
void TShopLabelPanelCode::FilterClick(Component*) {
    TFormSprList* list = ListForm();
    if (!list) return;
    db::DataSet* ds = list->DataSource.dataSet();
    if (ds) ds->disableControls();
    try {
        TSqlCondition condition;
        std::string caption;
        // The list holds goods alone (no card index, no price columns): the
        // dialog offers what its statement can filter.
        if (ShowLabelFilterDialog(condition, caption, "", "", categories_)) {
            ContextMode = false;
            filterCondition_ = condition;
            FilterCaption = caption;
            if (!filterCondition_.Empty()) {
                FilterOn = true;
                InitQuery(list->Grid->GetSortFieldName(), "");
                ds = list->DataSource.dataSet();
                if (ds && !ds->active()) ds->open();
                UpdateCaption();
            } else {
                // FilterOffClick makes its own disable and enable pair. Releasing here and
                // clearing ds keeps the code below and the catch block from enabling the controls
                // a second time.
                if (ds) ds->enableControls();
                ds = nullptr;
                FilterOffClick(nullptr);
            }
        }
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
    focusList();
}

// Also called by FilterClick with a null sender when the chosen condition is empty. FilterText()
// and categories_ are not touched and still limit the list.
void TShopLabelPanelCode::FilterOffClick(Component*) {
    TFormSprList* list = ListForm();
    if (!list) return;
    db::DataSet* ds = list->DataSource.dataSet();
    if (ds) ds->disableControls();
    try {
        ContextMode = false;
        FilterOn = false;
        // Filter off means everything: the goods filter's condition goes too.
        FilterSQL.clear();
        FilterCaption.clear();
        filterCondition_ = {};
        UpdateCaption();
        InitQuery(list->Grid->GetSortFieldName(), "");
        ds = list->DataSource.dataSet();
        if (ds && !ds->active()) ds->open();
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
}

// In context mode the caption names the searched column and appends the filter; otherwise it shows
// the filter alone or the plain title.
void TShopLabelPanelCode::UpdateCaption() {
    try {
        std::string caption = "Прейскурант. ";
        const std::string field = ListForm() ? ListForm()->Grid->SearchFieldName : std::string();
        if (ContextMode && !field.empty()) {
            if (UpperCaseRus(field) == "L.FULLNAME_IND") {
                caption = "Прейскурант.  Контекстный фильтр по Наименованию";
            } else {
                TcsInsBDBGrid* grid = ListForm()->Grid;
                GridColumn* c = grid->ColumnByField(field);
                // Columns of dotted fields carry the alias, so "SIZES.NAME" is tried again as
                // "SIZES_NAME". If that fails too, the caption leaves out the column title.
                if (!c) c = grid->ColumnByField(ReplaceSubStr(".", field, "_"));
                caption = c ? "Прейскурант.  Контекстный фильтр по полю " + c->title() : "Прейскурант.  Контекстный фильтр";
            }
            if (FilterOn) caption += " И Фильтр: " + FilterCaption;
        } else if (FilterOn) {
            caption = "Прейскурант.  Фильтр: " + FilterCaption;
        }
        SetCaption(caption);
    } catch (...) {
        // The caption only names the filter: it keeps the old one.
    }
}
