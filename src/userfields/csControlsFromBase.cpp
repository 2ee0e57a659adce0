/*
 * Turns rows of DefineSprFields into a working card, its filter variant or a layout under design.
 * ReadFieldDefinitions loads the rows, DrawForm makes the pages, captions and controls from them,
 * and wireField ties what the user does to FieldValueChanged and FieldControlExit. The TFieldList
 * members, keyed by field name or page number, are the shared state through which scripts,
 * formulas and key handling find a field again. DesignMode, FilterMode, Designer and HostForm must
 * be set before DrawForm, which itself calls FillFormScripts first because the page count and the
 * stored window size come from there.
 */
#include "userfields/csControlsFromBase.h"
#include "userfields/UserFieldFrames.h"

#include "userfields/csDesigner.h"
#include "userfields/CardDesignHook.h"
#include "userfields/GoodsPickerHook.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/UnitFrameViewer.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/base/csURLEdit.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <algorithm>
#include <charconv>
#include <set>

using namespace qx::ui;

namespace {

// A column missing from the result and a null both read as empty text, so a table that lacks one
// of the columns still gives usable definitions. The row index is not checked: callers test
// Empty() or loop over Rows.Rows first.
std::string cellText(const TSelectedRows& Rows, size_t Row, const char* Name) {
    const int c = Rows.IndexOf(Name);
    if (c < 0 || Rows.Rows[Row][c].isNull()) return {};
    return Rows.Rows[Row][c].asString();
}
// An absent column or a null counts as 0, so tests such as IsVisible >= 1 or IsFormula == 1 take
// it as "off".
int cellInt(const TSelectedRows& Rows, size_t Row, const char* Name) {
    const int c = Rows.IndexOf(Name);
    if (c < 0 || Rows.Rows[Row][c].isNull()) return 0;
    return static_cast<int>(Rows.Rows[Row][c].asInt64());
}

// A whole number at the start of a text (after blanks), 0 when there is none.
int leadingInt(std::string_view Text) {
    // Reading ends at the first character that is not a digit: "12,5" gives 12. When nothing
    // matches, or the number does not fit an int, from_chars leaves v alone and the result is 0; a
    // leading plus sign is not accepted either.
    const std::string t = Trim(Text);
    int v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}
// A stored place: a key that is present and not empty, as a number (0 when it is none).
std::optional<int> storedPlace(const std::vector<std::string>& Lines, std::string_view Key) {
    const std::optional<std::string> v = qx::os::findValue(Lines, Key);
    // Callers tell "nothing stored" from "stored as 0". A missing or blank key gives nullopt and
    // leaves the default place standing, while a 0 is a real position at the edge of the panel.
    if (!v || Trim(*v).empty()) return std::nullopt;
    int n = 0;
    const std::string t = Trim(*v);
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text has to be a number, unlike in leadingInt: "12" gives 12, but "12px" gives 0
    // and still counts as stored.
    return ec == std::errc() && ptr == t.data() + t.size() ? n : 0;
}

// Field types that fill a page by themselves. DrawForm leaves their captions out of the caption
// column and warns when one shares its page with another field. wireField spells out the same set
// of numbers, so a change here has to be made there as well.
bool wholePage(int Type) {
    switch (Type) {
    case 7: case 8: case 11: case 12: case 15: case 20: case 21: case 22: return true;
    default: return false;
    }
}

// A reference that a field names and the database does not have: the card
// stops building after the warning.
struct MissingReference {};

std::string pageCaption(int Number) { return Number == 1 ? "Свойства" : "  " + std::to_string(Number) + "  "; }

// Endings for hints that DrawForm composes from the field's caption; a field with a hint text of
// its own is shown without them.
const char* const kPickerHint = " (F2 - вызов справочника)";
const char* const kListHint = " (Alt+стрелка вниз - открыть список)";

} // namespace

// ---------------------------------------------------------------------------

std::vector<TUserFieldDefinition> FilterLayoutOrder(const std::vector<TUserFieldDefinition>& Definitions,
                                                    bool FilterLayout) {
    // Works on a copy, so the caller's order stays as it was. The card mode returns that copy
    // unsorted.
    std::vector<TUserFieldDefinition> ordered = Definitions;
    if (!FilterLayout) return ordered;
    // A field the filter layout never stored keeps its place by Nomer.
    auto key = [](const TUserFieldDefinition& d) {
        // With Nomer 8 and FILTR_NOMER=3 the key is 3; with FILTR_NOMER missing, zero, negative or
        // not a number it is 8. Stored and unstored fields are therefore compared on one scale.
        const std::optional<int> n = storedPlace(qx::os::splitLines(d.InterfaceValues), "FILTR_NOMER");
        return n && *n > 0 ? *n : d.Nomer;
    };
    // The sort has to be stable: fields with equal keys, such as a stored 3 beside a plain Nomer
    // of 3, keep the order in which they came from the database.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const TUserFieldDefinition& a, const TUserFieldDefinition& b) { return key(a) < key(b); });
    return ordered;
}

std::vector<TUserFieldDefinition> ReadFieldDefinitions(std::string_view KindWord, int IdTypeSpr) {
    // The kind is trimmed and upper-cased before the comparison, so callers may write it in any
    // case. Ordering by Id after Nomer makes equal numbers come out the same way on each read,
    // which matters because DrawForm gives out rows in this order and the first of two fields with
    // one name wins. Rows with a negative Status are returned too.
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "SELECT * FROM DefineSprFields \n"
                                          "WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr\n"
                                          "ORDER BY Nomer, Id",
                                          {{"TableName", UpperCaseRus(Trim(KindWord))}, {"IdTypeSpr", IdTypeSpr}});
    std::vector<TUserFieldDefinition> defs;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        TUserFieldDefinition d;
        d.Id = cellInt(rows, i, "Id");
        // Names and references are trimmed because they are looked up and built into component
        // names later. Captions, list values, default values and scripts are kept exactly as
        // stored.
        d.TableName = Trim(cellText(rows, i, "TableName"));
        d.IdTypeSpr = cellInt(rows, i, "IdTypeSpr");
        d.FieldName = Trim(cellText(rows, i, "FieldName"));
        d.FieldNote = cellText(rows, i, "FieldNote");
        d.FieldHint = cellText(rows, i, "FieldHint");
        d.FieldType = cellInt(rows, i, "FieldType");
        d.FieldLength = Trim(cellText(rows, i, "FieldLength"));
        d.TypeLetter = cellInt(rows, i, "TypeLetter");
        d.FieldSpr = Trim(cellText(rows, i, "FieldSpr"));
        d.ParentFieldSpr = Trim(cellText(rows, i, "ParentFieldSpr"));
        d.RelationFieldForParent = Trim(cellText(rows, i, "RelationFieldForParent"));
        d.ListValues = cellText(rows, i, "ListValues");
        d.IsFormula = cellInt(rows, i, "IsFormula");
        d.DefaultValue = cellText(rows, i, "DefaultValue");
        d.IsVisible = cellInt(rows, i, "IsVisible");
        d.ShowInReestr = cellInt(rows, i, "ShowInReestr");
        d.Is_Always = cellInt(rows, i, "Is_Always");
        d.Status = cellInt(rows, i, "Status");
        d.PageNumber = cellInt(rows, i, "PageNumber");
        d.InterfaceValues = cellText(rows, i, "InterfaceValues");
        d.OnChangeScript = cellText(rows, i, "OnChangeScript");
        d.AdditionTableName = Trim(cellText(rows, i, "AdditionTableName"));
        d.IsVirtual = cellInt(rows, i, "IsVirtual");
        d.IsUnique = cellInt(rows, i, "IsUnique");
        d.ShowInPI = cellInt(rows, i, "ShowInPI");
        d.Nomer = cellInt(rows, i, "Nomer");
        defs.push_back(std::move(d));
    }
    return defs;
}

namespace {

// The characters an edit is made wide enough for: its length, or for a
// field without one (no limit) a line's worth, so that it is never a sliver.
int editChars(int Length) { return Length > 0 ? Length : 40; }

} // namespace

// For "-8,2" the minus sets Negative, the comma is turned into a point, and the result is 8 digits
// with 2 decimals. A plain "5" gives 5 digits and leaves Decimals at its initial value. At most
// two characters after the point are read.
TNumberFieldLength ParseNumberFieldLength(std::string_view FieldLength) {
    TNumberFieldLength r;
    const std::string text = Trim(FieldLength);
    r.Negative = !text.empty() && text[0] == '-';
    const std::string l = ReplaceSubStr(",", StripSubStr(text, "-"), ".");
    const size_t dot = l.find('.');
    if (dot == std::string::npos) {
        r.Digits = leadingInt(l);
        return r;
    }
    r.Digits = leadingInt(l.substr(0, dot));
    r.Decimals = leadingInt(SubStr(l.substr(dot + 1), 1, 2));
    return r;
}

void StripEmptyScript(std::vector<std::string>& Lines) {
    // Goes from the last line to the first, so erasing one does not shift those still to be looked
    // at.
    for (size_t i = Lines.size(); i-- > 0;) {
        bool blank = true;
        // The bytes must be taken as unsigned: where char is signed, the bytes of Cyrillic letters
        // in UTF-8 are negative, would fall below 33, and a line written wholly in them would be
        // erased as blank.
        for (unsigned char ch : Lines[i])
            if (ch >= 33) blank = false;
        if (blank) Lines.erase(Lines.begin() + static_cast<long>(i));
    }
    // What remains of an untouched script is the bare lower-case pair, which counts as no script
    // at all.
    if (Lines.size() == 2 && Lines[0] == "begin" && Lines[1] == "end") Lines.clear();
}

std::vector<std::string> PrepareChangeScript(std::string_view Text) {
    // These two texts are the empty skeleton of a script; returning no lines lets callers treat
    // the field as having none.
    if (Text == "begin\r\n\r\nend\r\n" || Text == "begin\r\nend\r\n") return {};
    std::vector<std::string> lines;
    for (const std::string& l : qx::os::splitLines(Text))
        if (!Trim(l).empty()) lines.push_back(l);
    // A bare "x := 1" becomes begin, x := 1, end. A script whose first and last non-blank lines
    // are already those words, in any case and with blanks around them, stays as it is. An empty
    // list is not wrapped, so a blank text gives no script.
    if (!lines.empty() &&
        (UpperCaseRus(Trim(lines.front())) != "BEGIN" || UpperCaseRus(Trim(lines.back())) != "END")) {
        lines.insert(lines.begin(), "begin");
        lines.push_back("end");
    }
    return lines;
}

// ---------------------------------------------------------------------------

int TFieldList::IndexOf(std::string_view Name) const {
    // A linear search that ignores case and returns the first hit. Set looks names up through it
    // as well, so a list cannot gain two entries that differ in case alone, and entries keep the
    // order in which they were first set.
    const std::string key = UpperCaseRus(Name);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (UpperCaseRus(entries_[i].Name) == key) return static_cast<int>(i);
    return -1;
}

// An existing entry has both its value and its control replaced. A caller that wants to change the
// value alone must hand the control in again, as DrawForm does when it stores a page's new row
// count together with the same panel. The spelling of the first call is kept as the name.
void TFieldList::Set(std::string_view Name, std::string_view Value, qx::ui::Control* Control) {
    const int i = IndexOf(Name);
    if (i < 0) {
        entries_.push_back({std::string(Name), std::string(Value), Control});
        return;
    }
    entries_[i].Value = std::string(Value);
    entries_[i].Control = Control;
}

// An unknown name and a stored empty text look the same here; Has tells them apart.
std::string TFieldList::Value(std::string_view Name) const {
    const int i = IndexOf(Name);
    return i < 0 ? std::string() : entries_[i].Value;
}

// Null has two meanings: the name is unknown, or it is known without a control, as with a field
// whose control could not be made.
qx::ui::Control* TFieldList::ControlOf(std::string_view Name) const {
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : entries_[i].Control;
}

// ---------------------------------------------------------------------------

TcsControlsFromBase::TcsControlsFromBase(qx::ui::Component* owner) : Component(owner) {
    // Scripts write names in any case ("IdTypeOper.DataSet.Has_Row"); the
    // card answers them by their upper-case form.
    Interpreter.OnGetValue = [this](const std::string& Name, ::Variant& Value) {
        GetScriptValue(UpperCaseRus(Name), Value);
    };
    // The card's fields are plain names of its scripts.
    Interpreter.IsVariableName = [this](const std::string& Name) {
        // Has is asked instead of ControlOf, because DrawForm enters a field's name before making
        // its control. A field left without a control is thus still a variable for scripts.
        return FieldControls.Has(Name) || FormulaValues.Has(Name);
    };
    registerScriptFunctions();
}

// DrawForm calls this once for each control it has made, after the control is configured. Type is
// the type actually drawn, so a single-value picker that the filter turned into a multi-value one
// is wired as the latter.
void TcsControlsFromBase::wireField(Control* C, int Type, int TypeLetter) {
    auto changed = [this](Component* s) { FieldValueChanged(dynamic_cast<Control*>(s)); };
    auto exit = [this](Component* s) { FieldControlExit(s); };
    // These types get no leave handler of their own. Type 12 gets one through its children below,
    // and buttons, type 13, report by their click.
    const bool whole = Type == 7 || Type == 8 || Type == 11 || Type == 12 || Type == 15 || (Type >= 20 && Type <= 22);
    // Types 0 and 14 with TypeLetter 3 leave through CapitalizedFieldExit in place of the plain
    // handler; TypeLetter 1 and 2 are dealt with by the character case of the edit itself.
    if (Type != 13 && !whole) C->OnExit = (Type == 0 || Type == 14) && TypeLetter == 3
                                              ? NotifyEvent([this](Component* s) { CapitalizedFieldExit(s); })
                                              : NotifyEvent(exit);
    // The rows of a detail panel are edited in its own controls: leaving
    // one of them is leaving the field.
    if (Type == 12)
        for (Control* child : C->children())
            if (child->canHaveFocus() && !child->OnExit)
                child->OnExit = [this, C](Component*) { FieldControlExit(C); };
    // Each family of controls announces a change by the user through a different event. A control
    // that matches none of these casts reports when it is left, unless DrawForm has set its change
    // event itself, as it does for the list panel of the filter and for the id grids.
    if (auto* p = dynamic_cast<TcsPanelCode*>(C)) p->AfterUserSetCode = changed;
    else if (auto* f = dynamic_cast<TcsPanelFewCode*>(C)) f->AfterUserSetCode = changed;
    else if (dynamic_cast<ComboBox*>(C)) C->OnChange = changed;
    else if (dynamic_cast<CheckBox*>(C) || dynamic_cast<Button*>(C)) C->OnClick = changed;
}

void TcsControlsFromBase::FillFormScripts(std::string_view KindWord, int Id) {
    // What an earlier card left behind is emptied before the first return. An unknown kind, an Id
    // of 0 or a missing row therefore ends with default values and no scripts, and not with those
    // of the previous kind.
    HostKind = UpperCaseRus(Trim(KindWord));
    DefinitionId = Id;
    KindInterfaceValues.clear();
    ActivateScript.clear();
    CheckErrorScript.clear();
    WriteDataScript.clear();
    ChangeFocusScript.clear();
    // Maps a kind to the table that holds its window values and scripts. The table name has to be
    // joined into the statement because it cannot be bound as a parameter, and this fixed list is
    // its single source; the Id is bound.
    static const std::map<std::string, std::string> kindTables = {
        {"ANYTABLE", "DefineSprInAnyTable"}, {"COMMONSPR", "DefineSpr"},     {"LABEL", "LabelCategory"},
        {"LABELBYBATCH", "BatchList"},       {"MAIN", "ReestrListFields"},   {"USERREPORT", "UserReportList"}};
    const auto table = kindTables.find(HostKind);
    if (table == kindTables.end() || Id <= 0) return;
    // The kinds' tables gain their window values and scripts with the card
    // designer; a table without them gives a card of defaults.
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    std::set<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(conn, table->second)) columns.insert(f.Name);
    // The select list is put together from the columns that the catalogue reports. If a table has
    // INTERFACEVALUES alone, one column is read, and cellText gives empty text for the four script
    // columns below.
    std::string select;
    for (const char* c : {"INTERFACEVALUES", "ONACTIVATESCRIPT", "ONCHECKERRORSCRIPT", "ONWRITEDATASCRIPT",
                          "ONCHANGEFOCUSSCRIPT"})
        if (columns.count(c)) select += std::string(select.empty() ? "" : ", ") + c;
    if (select.empty()) return;
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "SELECT " + select + " FROM " + table->second + " WHERE Id = :Id",
                                          {{"Id", Id}});
    if (rows.Empty()) return;
    KindInterfaceValues = qx::os::splitLines(cellText(rows, 0, "INTERFACEVALUES"));
    ActivateScript = qx::os::splitLines(cellText(rows, 0, "ONACTIVATESCRIPT"));
    CheckErrorScript = qx::os::splitLines(cellText(rows, 0, "ONCHECKERRORSCRIPT"));
    WriteDataScript = qx::os::splitLines(cellText(rows, 0, "ONWRITEDATASCRIPT"));
    ChangeFocusScript = qx::os::splitLines(cellText(rows, 0, "ONCHANGEFOCUSSCRIPT"));
}

TabSheet* TcsControlsFromBase::addPage(int Number) {
    // The caption is filled in only while the tabs show, so DrawForm turns them on before it adds
    // pages beyond the declared count. Pages must be added in rising order, because page n is
    // later taken from index n - 1.
    TabSheet* page = PageControl->addPage("", PageControl->tabsVisible() ? pageCaption(Number) : "");
    return page;
}

Panel* TcsControlsFromBase::fieldPanel(int Page) {
    // A PageRows entry has two jobs: its value is the number of rows used on the page and its
    // control is the panel that holds the fields. Null means that no field has been put on that
    // page so far.
    return dynamic_cast<Panel*>(PageRows.ControlOf(std::to_string(Page)));
}

// Goes over the definitions twice: first to measure the captions, then to make pages, labels and
// controls. Panel heights come last, when the lowest control of each page is known. With no
// definitions or no container it returns early with Height 0 and both FirstControl and PageControl
// null, which HandleFormKeyDown relies on to do nothing.
void TcsControlsFromBase::DrawForm(const std::vector<TUserFieldDefinition>& Definitions, Control* Container,
                                   int& Height, Control*& FirstControl) {
    FieldsParent = Container;
    PageControl = nullptr;
    FirstControl = nullptr;
    Height = 0;
    // These entries hold plain pointers to controls of the card drawn before. They are emptied
    // ahead of the early return below, so that a drawing without fields leaves no old names or
    // pointers in them.
    for (TFieldList* l : {&LastValues, &HostControls, &FieldControls, &FormulaResults, &Formulas, &FormulaValues,
                          &ParentFilterFormulas, &LinkValues, &FieldPages, &PageFirstFields, &PageRows})
        l->Clear();
    ChangeScripts.clear();
    pickerBaseFilters_.clear();
    fieldTypes_.clear();
    if (Definitions.empty() || !Container) return;

    // The first definition stands for the whole list, so the list must belong to one kind and one
    // IdTypeSpr, as ReadFieldDefinitions returns it.
    FillFormScripts(Trim(Definitions.front().TableName), Definitions.front().IdTypeSpr);
    // A missing or unreadable PAGECOUNT reads as 0 and is raised to 1, so there is a page to put
    // fields on.
    PageCount = std::max(1, leadingInt(qx::os::valueOfName(KindInterfaceValues, "PAGECOUNT")));

    PageControl = Container->make<CardPageControl>();
    PageControl->setParent(Container);
    PageControl->setAlign(Align::Client);
    // A lone page needs no tab and is shown bare, except for LABEL, which keeps its tab even with
    // one page.
    const bool singlePage = PageCount == 1 && UpperCaseRus(Trim(Definitions.front().TableName)) != "LABEL";
    if (singlePage) {
        PageControl->setTabsVisible(false);
        PageControl->setTabStop(false);
    }
    for (int n = 1; n <= PageCount; ++n) addPage(n);

    // The filter layout keeps a size of its own.
    const int kindHeight = leadingInt(qx::os::valueOfName(KindInterfaceValues, FilterMode ? "FILTR_HEIGHT" : "HEIGHT"));
    const int kindWidth = leadingInt(qx::os::valueOfName(KindInterfaceValues, FilterMode ? "FILTR_WIDTH" : "WIDTH"));
    // The names are appended below while the controls are made, so the list of an earlier drawing
    // has to go first.
    if (DesignMode && Designer) Designer->DesignNames.clear();
    // A stored size below 1 means none, and the present size stays. The height is set on the
    // container but the width on the host form, with 12 scaled units added, and the MAIN kind does
    // not resize its host at all.
    if (kindHeight >= 1) Container->setHeight(kindHeight);
    if (kindWidth >= 1 && HostKind != "MAIN" && HostForm) HostForm->setWidth(kindWidth + ScaleToScreen(12));

    // Upper-cased names that already have been handled: a second definition with the same name
    // gets neither a label nor a control.
    std::set<std::string> built;
    std::map<int, std::string> pageMarks;  // "1" a whole-page field, "0" ordinary fields
    // For each page, the lowest top edge among its labels and controls, including places stored by
    // the designer. The panel heights after the loop are derived from it.
    std::map<int, int> largestTop;
    int maxRows = 0;
    // Taken after the stored size was applied. It is the width of each page's field panel and the
    // limit against which control widths are cut below.
    const int panelWidth = Container->width();

    auto pageWarning = [](const TUserFieldDefinition& d) {
        ShowWarning("Для компонента <" + d.FieldNote + " (" + d.FieldName + ") > некорректно указан номер страницы");
    };

    // The caption column is as wide as its longest caption, at least the
    // usual width: a long caption is read whole, the controls move right.
    int captionColumn = ScaleToScreen(195);
    for (const TUserFieldDefinition& d : Definitions) {
        if (d.Status < 0 || wholePage(d.FieldType)) continue;
        Font f = Container->font();
        // The measuring font has to match the one given to the label later: required fields are
        // bold on a card but not in a filter, and bold text is wider.
        f.bold = d.Is_Always == 1 && !FilterMode;
        captionColumn = std::max(captionColumn, measureText(f, d.FieldNote).width + ScaleToScreen(6));
    }
    // In unscaled units, a caption 280 wide gives a column of 286, one of 400 is cut to 320, and
    // short captions leave the usual 195. The upper limit keeps one very long caption from pushing
    // the controls off the panel.
    captionColumn = std::min(captionColumn, ScaleToScreen(320));

    bool stopped = false;
    // Each shown field takes the next free row of its page, so this order is also the order from
    // top to bottom wherever no place is stored.
    for (const TUserFieldDefinition& d : FilterLayoutOrder(Definitions, FilterMode)) {
        // The try block surrounds a single field: an ordinary failure is reported and the loop
        // goes on with the next one. MissingReference has a handler of its own that ends the loop.
        try {
            const std::vector<std::string> iv = qx::os::splitLines(d.InterfaceValues);
            int page = d.PageNumber;
            const bool whole = wholePage(d.FieldType);
            // With two pages declared and a field on page 4, the user is warned once, pages 3 and
            // 4 are added and PageCount becomes 4, so a later field on page 4 passes without a
            // warning.
            if (page > PageCount) {
                pageWarning(d);
                if (!PageControl->tabsVisible()) {
                    PageControl->setTabsVisible(true);
                    PageControl->setTabStop(true);
                }
                for (int n = PageCount + 1; n <= page; ++n) addPage(n);
                PageCount = page;
            }
            // Zero and negative page numbers mean the first page, without a warning. This must
            // precede the lookup of pages at page - 1.
            if (page <= 0) page = 1;
            const std::string pageKey = std::to_string(page);
            // The panels of a page are made when its first field arrives. An outer panel fills the
            // sheet, a scroll box fills the panel, and the inner panel is aligned to the top so
            // that it can become higher than the visible area and be scrolled.
            if (!PageRows.Has(pageKey)) {
                TabSheet* sheet = PageControl->pages()[static_cast<size_t>(page - 1)];
                auto* outer = Container->make<TcsPanel>();
                outer->setParent(sheet);
                outer->setAlign(Align::Client);
                outer->setCaption(" ");
                auto* scroll = Container->make<ScrollBox>();
                scroll->setParent(outer);
                scroll->setAlign(Align::Client);
                // The inner panel is the parent of the page's fields, but like them it is made
                // through Container. That is why findComponent on Container can find a field's
                // control by name whichever page it stands on.
                auto* inner = Container->make<TcsPanel>();
                inner->setParent(scroll);
                inner->setBounds(0, 0, panelWidth, inner->height());
                inner->setAlign(Align::Top);
                inner->setCaption(" ");
                if (DesignMode) wireDesignDrop(*inner);
                PageRows.Set(pageKey, "0", inner);
            }
            Panel* panel = fieldPanel(page);
            // A working copy of the page's row count; it is written back under the same key at the
            // end of the pass.
            int rows = leadingInt(PageRows.Value(pageKey));

            const auto mark = pageMarks.find(page);
            // Warns when a whole-page field comes to a page already in use, or when any field
            // comes to a page that a whole-page field holds. An edit followed by a memo on page 2
            // warns, and so does the reverse order. The field is built all the same.
            if ((whole && mark != pageMarks.end()) || (mark != pageMarks.end() && mark->second == "1")) pageWarning(d);
            if (whole) pageMarks[page] = "1";
            else if (mark == pageMarks.end()) pageMarks[page] = "0";

            int type = d.FieldType;
            // A filter may ask for several values where the card holds one, so the single picker
            // is drawn as the multi-value panel. fieldTypes_ below still records the type from the
            // definition.
            if (FilterMode && type == 2) type = 6;
            // These types get no control in a filter, though their page has been made by now.
            // Detail rows, type 12, are not among them: their case below hides the tab.
            const bool skippedInFilter = FilterMode && (type == 7 || type == 8 || type == 15 || type == 21 || type == 22);
            const std::string upper = UpperCaseRus(d.FieldName);
            Control* control = nullptr;
            if (!skippedInFilter && d.Status >= 0 && !built.count(upper)) {
                built.insert(upper);
                fieldTypes_[upper] = d.FieldType;
                // A field that is not shown still gets its control and its entries in the lists,
                // so scripts and formulas can work with it. It gets no label and takes up no row.
                // The filter also shows fields marked with ShowInReestr.
                const bool shown = d.IsVisible >= 1 || (FilterMode && d.ShowInReestr >= 1);
                const bool editable = d.IsFormula < 1;
                Label* label = nullptr;
                if (shown) {
                    label = Container->make<Label>("L_" + d.FieldName);
                    label->setParent(panel);
                    // Here rows still counts the fields placed before this one: in unscaled units
                    // the first label stands at 12 and the second at 37. The control's top is
                    // computed after the increment and so subtracts one.
                    label->setBounds(ScaleToScreen(10), ScaleToScreen(rows * 25 + 12), label->width(),
                                     label->height());
                    label->setCaption(whole || type == 13 ? " " : d.FieldNote);
                    Font f = panel->font();
                    f.bold = d.Is_Always == 1 && !FilterMode;
                    label->setFont(f);
                    // The caption column runs up to the controls.
                    label->setWidth(captionColumn);
                    // The label starts hidden, and the types listed next turn it on and take a row
                    // with it. Other types leave a hidden label and use no row.
                    label->setVisible(false);
                    if ((type >= 0 && type <= 15) || (type >= 19 && type <= 24)) {
                        ++rows;
                        maxRows = std::max(maxRows, rows);
                        label->setVisible(true);
                    }
                    // Card and filter keep separate label places, and a stored top or left each
                    // replaces its own coordinate alone.
                    const std::optional<int> lt = storedPlace(iv, FilterMode ? "FILTR_LABEL_TOP" : "LABEL_TOP");
                    const std::optional<int> ll = storedPlace(iv, FilterMode ? "FILTR_LABEL_LEFT" : "LABEL_LEFT");
                    if (lt) label->setTop(*lt);
                    if (ll) label->setLeft(*ll);
                    largestTop[page] = std::max(largestTop[page], label->top());
                    if (DesignMode) wireDesignDrag(*label);
                }
                // The name is entered before its control exists. If the control cannot be made,
                // the entry stays with no control; if it can, the entry is set again with it at
                // the end of the pass.
                FieldControls.Set(d.FieldName, "");
                // DefaultValue serves as the formula when IsFormula is 1, and in braces when it is
                // 2: A+B becomes {A+B}. For other values the formula is empty, so a plain default
                // value is not taken for a formula.
                const std::string formula =
                    d.IsFormula == 1 ? d.DefaultValue : d.IsFormula == 2 ? "{" + d.DefaultValue + "}" : std::string();
                Formulas.Set(d.FieldName, formula);
                FormulaResults.Set(d.FieldName, formula);
                FormulaValues.Set(d.FieldName, "");
                ChangeScripts[upper] = PrepareChangeScript(d.OnChangeScript);

                // For a shown field that took a row, rows already includes it: the first control
                // stands at 10 and the second at 35 unscaled, two units above their labels. Left
                // starts where the caption column ends.
                int top = ScaleToScreen((rows - 1) * 25 + 10), left = ScaleToScreen(15) + captionColumn, width = 0;
                int top2 = 0, left2 = 0;
                // The card reads one key; the filter prefers the place of the first control of a
                // range and then falls back to its ordinary one. With FILTR_1_TOP=40 and
                // FILTR_TOP=60 the top is 40.
                auto key = [&](const char* card, const char* filter, const char* range) {
                    if (!FilterMode) return storedPlace(iv, card);
                    std::optional<int> v = storedPlace(iv, range);
                    return v ? v : storedPlace(iv, filter);
                };
                if (auto v = key("TOP", "FILTR_TOP", "FILTR_1_TOP")) top = *v;
                if (auto v = key("LEFT", "FILTR_LEFT", "FILTR_1_LEFT")) left = *v;
                if (auto v = key("WIDTH", "FILTR_WIDTH", "FILTR_1_WIDTH")) width = *v;
                if (FilterMode) {
                    // Missing places of the second control read as 0, which placeSecond takes as
                    // "put it beside the first".
                    top2 = storedPlace(iv, "FILTR_2_TOP").value_or(0);
                    left2 = storedPlace(iv, "FILTR_2_LEFT").value_or(0);
                }
                largestTop[page] = std::max(largestTop[page], top);

                auto hintOf = [&](const char* suffix) {
                    // A hint written for the field wins and is shown as it is. Without one, the
                    // caption serves, followed by the ending that tells how to open the list or
                    // the picker.
                    return !Trim(d.FieldHint).empty() ? d.FieldHint : d.FieldNote + suffix;
                };
                auto place = [&](Control* c, int w) {
                    // The control's own height is kept. In design mode each control that passes
                    // through here can be dragged.
                    c->setParent(panel);
                    c->setBounds(left, top, w, c->height());
                    c->setVisible(shown);
                    if (DesignMode) wireDesignDrag(*c);
                };
                // The second control of a filter range: at its stored place,
                // else right of the first.
                auto placeSecond = [&](Control* first, Control* second) {
                    second->setParent(panel);
                    // Both coordinates must be at least 1 for the stored place to count.
                    // Otherwise, with the first control at left 210 and 90 wide, the second starts
                    // at 320 in unscaled units. Its width is copied from the first, so the first
                    // has to be placed beforehand.
                    if (top2 >= 1 && left2 >= 1) second->setBounds(left2, top2, first->width(), second->height());
                    else
                        second->setBounds(first->left() + first->width() + ScaleToScreen(20), first->top(),
                                          first->width(), second->height());
                };
                auto fitWidth = [&](int wanted) {
                    // On a panel 600 wide with left at 210, at most 355 remains in unscaled units:
                    // a wish for 400 gives 355 and one for 80 stays 80. The lower limit of 10
                    // holds when the control starts near or beyond the right edge.
                    return std::max(10, std::min(wanted, panelWidth - left - ScaleToScreen(35)));
                };
                // In a filter, numbers, dates, date-times and times are drawn as two controls, the
                // bounds of a range.
                const bool rangeKind = FilterMode && (type == 3 || type == 4 || type == 19 || type == 24);

                switch (type) {
                case 0: {
                    auto* e = Container->make<TcsMaskEdit>("E_" + d.FieldName);
                    e->setMaxLength(leadingInt(d.FieldLength));
                    // On a card a secret field shows asterisks, and its length comes from
                    // SecretFieldTypedLength in place of FieldLength. This has to happen before
                    // place, since the width is computed from maxLength. In a filter the field is
                    // an ordinary edit.
                    if (IsSecretField(d) && !FilterMode) {
                        e->setPasswordChar('*');
                        e->setMaxLength(SecretFieldTypedLength(d));
                    }
                    if (d.TypeLetter == 1) e->setCharCase(CharCase::Upper);
                    if (d.TypeLetter == 2) e->setCharCase(CharCase::Lower);
                    // A field computed by a formula is disabled on a live card but stays enabled
                    // in design mode, where the control itself is what gets dragged.
                    e->setEnabled(editable || DesignMode);
                    e->setHint(hintOf(""));
                    place(e, fitWidth(TextWidthOfChars(panel->font(), editChars(e->maxLength()))));
                    e->setText("");
                    control = e;
                    break;
                }
                case 14: {
                    auto* e = Container->make<TcsURLEditor>("E_" + d.FieldName);
                    e->setMaxLength(leadingInt(d.FieldLength));
                    if (d.TypeLetter == 1) e->setCharCase(CharCase::Upper);
                    if (d.TypeLetter == 2) e->setCharCase(CharCase::Lower);
                    e->setEnabled(editable || DesignMode);
                    e->setHint(hintOf(""));
                    place(e, ScaleToScreen(400));
                    control = e;
                    break;
                }
                case 3: {
                    const TNumberFieldLength nl = ParseNumberFieldLength(d.FieldLength);
                    auto make = [&](const std::string& name) {
                        auto* n = Container->make<TEditNumber>(name);
                        n->SetLetMinus(nl.Negative);
                        n->SetMaxLength(nl.Digits);
                        n->SetDecimalCount(nl.Decimals);
                        // A whole number has no use for a separator, so it is emptied when the
                        // length names no decimals: "5" gives an empty one, "8,2" a point.
                        n->DecimalSeparator = nl.Decimals >= 1 ? "." : "";
                        n->SetValue(0);
                        n->setEnabled(editable);
                        n->setHint(hintOf(""));
                        return n;
                    };
                    if (rangeKind) {
                        // The endings _1 and _2 are relied on further down, where the design list
                        // derives the name of the second control from that of the first.
                        auto* a = make("N_" + d.FieldName + "_1");
                        auto* b = make("N_" + d.FieldName + "_2");
                        place(a, a->width());
                        placeSecond(a, b);
                        b->setVisible(shown);
                        // The first control stands for the field: it alone goes into FieldControls
                        // and through wireField.
                        control = a;
                    } else {
                        auto* n = make("N_" + d.FieldName);
                        place(n, n->width());
                        control = n;
                    }
                    break;
                }
                case 4: case 19: case 24: {
                    const DateTimeEdit::Kind kind = type == 4    ? DateTimeEdit::Kind::Date
                                                    : type == 19 ? DateTimeEdit::Kind::DateTime
                                                                 : DateTimeEdit::Kind::Time;
                    // A required date cannot be emptied on a card. In a filter nothing is
                    // required, so either bound may be left open.
                    const bool required = d.Is_Always == 1 && !FilterMode;
                    auto make = [&](const std::string& name) {
                        auto* e = Container->make<TcsDateTimeEdit>(name);
                        e->setKind(kind);
                        e->SetAllowNullValue(!required);
                        e->setHint(hintOf(""));
                        return e;
                    };
                    const int w = ScaleToScreen(type == 4 ? (required ? 160 : 90) : 129);
                    if (rangeKind) {
                        auto* a = make("D_" + d.FieldName + "_1");
                        auto* b = make("D_" + d.FieldName + "_2");
                        place(a, w);
                        a->setVisible(true);
                        placeSecond(a, b);
                        control = a;
                    } else {
                        auto* e = make("D_" + d.FieldName);
                        e->setEnabled(editable);
                        place(e, w);
                        control = e;
                    }
                    break;
                }
                case 5: case 10: {
                    if (FilterMode) {
                        // The filter offers several values of the list.
                        auto* p = Container->make<TcsPanelFewCodeFromList>("P_" + d.FieldName);
                        p->Items = qx::os::splitLines(d.ListValues);
                        p->setCaption(d.FieldNote);
                        // wireField has no branch for this class, so its change event is connected
                        // here.
                        p->OnChange = [this](Component* s) { FieldValueChanged(dynamic_cast<Control*>(s)); };
                        p->setEnabled(editable);
                        p->setHint(!Trim(d.FieldHint).empty() ? d.FieldHint : d.FieldNote + " (F2 - вызов списка)");
                        place(p, ScaleToScreen(400));
                        p->FillListRows();
                        control = p;
                        break;
                    }
                    auto* b = Container->make<TqxCombobox>("B_" + d.FieldName);
                    b->setItems(qx::os::splitLines(d.ListValues));
                    b->setDropDownRows(20);
                    b->setEnabled(editable);
                    b->setHint(hintOf(kListHint));
                    place(b, std::min(TextWidthOfChars(panel->font(), editChars(leadingInt(d.FieldLength))) + ScaleToScreen(20),
                                      panelWidth - left - ScaleToScreen(35)));
                    control = b;
                    break;
                }
                case 9: {
                    if (FilterMode) {
                        auto* b = Container->make<TqxCombobox>("BB_" + d.FieldName);
                        // The filter needs a third state beside yes and no, which a check box on
                        // the card does not offer: the blank row leaves the question open.
                        b->setItems({" ", "Да", "Нет"});
                        b->setDropDownRows(3);
                        b->setStyle(ComboBox::Style::DropDownList);
                        b->setEnabled(editable);
                        b->setHint(hintOf(kListHint));
                        place(b, ScaleToScreen(60));
                        control = b;
                    } else {
                        auto* c = Container->make<TcsCheckBox>("CHB_" + d.FieldName);
                        c->setEnabled(editable || DesignMode);
                        c->setCaption(d.FieldNote);
                        if (!Trim(d.FieldHint).empty()) c->setHint(d.FieldHint);
                        place(c, panelWidth - left - ScaleToScreen(35));
                        // The check box carries the caption itself, so the label is emptied. The
                        // row counted for it stays in use, since the box stands there.
                        if (label) {
                            label->setVisible(false);
                            label->setCaption("");
                        }
                        control = c;
                    }
                    break;
                }
                case 23: {
                    auto* c = Container->make<ColorComboBox>("B_" + d.FieldName);
                    c->setDropDownRows(20);
                    c->setAllowCustom(true);
                    c->setShowNames(false);
                    c->setEnabled(editable);
                    c->setHint(hintOf(kListHint));
                    place(c, c->width());
                    control = c;
                    break;
                }
                case 13: {
                    auto* b = Container->make<Button>("btn_" + d.FieldName);
                    b->setEnabled(editable || DesignMode);
                    b->setCaption(d.FieldNote);
                    if (!Trim(d.FieldHint).empty()) b->setHint(d.FieldHint);
                    const int own = b->width();
                    // A width stored by the designer wins. Otherwise the button is at least as
                    // wide as its caption, measured in characters and not in bytes: a Cyrillic
                    // letter takes two bytes in UTF-8, so a byte count would double the estimate.
                    const int w = width >= 1 ? width
                                             : std::max(own, TextWidthOfChars(panel->font(),
                                                                              static_cast<int>(utf8Length(d.FieldNote))));
                    place(b, w);
                    b->setHeight(b->height() - 1);
                    if (label) {
                        label->setVisible(false);
                        label->setCaption("");
                    }
                    control = b;
                    break;
                }
                case 12: {
                    int kind = 0, id = 0;
                    ParseFieldSprRef(d.FieldSpr, d.FieldName, kind, id, d.IdTypeSpr);
                    TabSheet* sheet = PageControl->pages()[static_cast<size_t>(page - 1)];
                    // A filter has nothing to ask of detail rows.
                    if (FilterMode) sheet->setTabVisible(false);
                    if (kind != fskAnyTable) {
                        ShowError("Тип <Перечисление> работает только с Дополнительными справочниками");
                        break;
                    }
                    // Without a valid reference or a registered maker the page stays empty and no
                    // message is shown. Leaving the case with control null skips the wiring below,
                    // while the field's name stays known to scripts.
                    if (id < 1 || !UserFieldDetailHooks().Create) break;
                    control = UserFieldDetailHooks().Create(*Container, d, id);
                    if (!control) break;
                    control->setParent(panel);
                    control->setAlign(Align::Client);
                    control->setEnabled(editable);
                    PageControl->pages()[static_cast<size_t>(page - 1)]->setCaption(d.FieldNote);
                    if (label) label->setCaption("");
                    break;
                }
                case 7: case 8: case 15: {
                    auto* m = Container->make<TcsPanelEditMemo>("P_" + d.FieldName);
                    // Type 7 is the text variant; 8 and 15 hold pictures. Both this flag and the
                    // field name are filled in before CreateControls is called.
                    m->IsPicture = type != 7;
                    m->FieldPrim = d.FieldName;
                    m->setParent(panel);
                    m->setCaption("");
                    m->setBounds(left, top, panelWidth - left - ScaleToScreen(50), m->height());
                    m->CreateControls();
                    // The runner is asked for at the moment of the call, so one registered after
                    // the card was drawn is still used, and without one nothing happens.
                    m->OnRunScript = [](TcsFrameImageViewer* Viewer, int) {
                        if (Viewer && ImageViewerScriptRunner()) ImageViewerScriptRunner()(*Viewer);
                    };
                    m->setAlign(Align::Client);
                    m->setVisible(d.IsVisible > 0);
                    PageControl->pages()[static_cast<size_t>(page - 1)]->setCaption(d.FieldNote);
                    if (label) label->setCaption("");
                    control = m;
                    break;
                }
                case 6: case 11: {
                    int kind = 0, id = 0;
                    ParseFieldSprRef(d.FieldSpr, d.FieldName, kind, id, d.IdTypeSpr);
                    // Starting values that suit the attribute dictionary; the branches below
                    // replace what differs for their kind of reference. The multi-value panel uses
                    // these names for each kind, the grid only when no specialised grid exists.
                    std::string table, code = "Name", name = "Name", fieldId = "Id", filter, order;
                    switch (kind) {
                    case fskAnalytic:
                        table = "CommonSpr";
                        code = "Code";
                        filter = "Id_Type=" + std::to_string(id);
                        break;
                    case fskPickList: case fskAnyTable: {
                        const TSelectedRows r =
                            kind == fskPickList
                                ? SelectRows(MainConnectionName, "SELECT * FROM DefineAnySpr WHERE Id = :Id", {{"Id", id}})
                                : SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id",
                                             {{"Id", id}});
                        // A missing definition row becomes an empty name and goes through the same
                        // test as a real one. The name comes from data and will be used as a table
                        // name by the picker, hence the demand for a plain identifier.
                        table = r.Empty() ? std::string() : Trim(cellText(r, 0, "TableName"));
                        if (!qx::db::isPlainIdentifier(table)) {
                            ShowWarning(kind == fskPickList ? "Определите справочник для поля <" + d.FieldName + ">"
                                                            : "Определите справочник для поля '" + d.FieldName + "'");
                            // A throw is needed because a break would leave just the switch. The
                            // handler at the end of the loop stops the building; fields made up to
                            // now stay on the card.
                            throw MissingReference{};
                        }
                        code = Trim(cellText(r, 0, "FieldCode"));
                        name = Trim(cellText(r, 0, "FieldName"));
                        // A pick list defines its own key column, filter and order. A user-defined
                        // table uses Id, no filter and no order of its own.
                        if (kind == fskPickList) {
                            fieldId = Trim(cellText(r, 0, "FieldId"));
                            filter = Trim(cellText(r, 0, "FilterText"));
                            order = Trim(cellText(r, 0, "DefaultOrder"));
                        }
                        // A definition that leaves the key column blank falls back to Id.
                        if (fieldId.empty()) fieldId = "Id";
                        break;
                    }
                    case fskGoods:
                        table = "Label";
                        code = "Code";
                        name = "FullName_IND";
                        break;
                    default:
                        table = "SprAttr";
                        filter = "IdTypeSpr=" + std::to_string(id);
                        break;
                    }
                    // A field depends on another one only when both the parent and the relation
                    // column are given; with either one blank the picker lists its full table.
                    const bool dependent = (kind == fskAnalytic || kind == fskAnyTable) && !d.ParentFieldSpr.empty() &&
                                           !d.RelationFieldForParent.empty();
                    if (dependent) {
                        // A plain name such as IdShop is turned into the formula [IdShop]. A text
                        // with a bracket at its start or its end is taken as a finished formula
                        // and kept as written.
                        const bool bracketed = d.ParentFieldSpr.front() == '[' || d.ParentFieldSpr.back() == ']';
                        ParentFilterFormulas.Set(d.FieldName, bracketed ? d.ParentFieldSpr : "[" + d.ParentFieldSpr + "]");
                        ParentFilterFields.Set(d.FieldName, d.RelationFieldForParent);
                        // The filter that the reference itself asks for is kept apart from the
                        // parent's condition, so the latter can change without losing the former.
                        pickerBaseFilters_[upper] = filter;
                    }
                    if (type == 6) {
                        auto* p = Container->make<TcsPanelFewCode>("P_" + d.FieldName);
                        p->setCaption(d.FieldNote);
                        p->DatabaseName = MainConnectionName;
                        p->TableName = table;
                        p->SetFieldCode(code);
                        p->SetFieldName(name);
                        p->SetFieldId(fieldId);
                        p->SetFilterText(filter);
                        p->DefaultOrder = order;
                        p->CanBeEdited = kind == fskAttribute;
                        p->DoUpperSearch = kind != fskGoods;
                        p->SetEnabled(editable);
                        p->setHint(hintOf(kPickerHint));
                        place(p, panelWidth - left - ScaleToScreen(kind == fskGoods ? 5 : 35));
                        // The parent's value can change as long as the card is open, so the
                        // dependent filter is dealt with when the pick button is pressed and not
                        // while drawing.
                        if (dependent) p->BeforeButtonClick = [this](Component* s) { ParentFilterBeforePick(s); };
                        control = p;
                    } else if (kind == fskGoods) {
                        // A whole-page grid of goods is not offered. The user is told, control
                        // stays null, and the loop goes on with the next field, unlike after a
                        // missing reference.
                        ShowWarning("Для поля " + d.FieldName +
                                    " указан не поддерживаемый тип - \"Номенклатурный справочник\"");
                    } else {
                        // The two specialised grids are given just the id of their list; the plain
                        // grid needs the table, columns, filter and order spelled out.
                        TcsListIdGrid* g = nullptr;
                        if (kind == fskAnalytic) {
                            auto* a = Container->make<TShopCommonSprListIdGrid>("G_" + d.FieldName);
                            a->SetIdTypeSpr(id);
                            g = a;
                        } else if (kind == fskAnyTable) {
                            auto* a = Container->make<TShopAnyTableListIdGrid>("G_" + d.FieldName);
                            a->SetIdTypeSpr(id);
                            g = a;
                        } else {
                            g = Container->make<TcsListIdGrid>("G_" + d.FieldName);
                            g->TableName = table;
                            g->FieldCode = code;
                            g->FieldName = name;
                            g->FieldId = fieldId;
                            g->FilterText = filter;
                            g->DefaultOrder = order;
                        }
                        g->DatabaseName = MainConnectionName;
                        g->Caption = d.FieldNote;
                        g->setParent(panel);
                        g->setAlign(Align::Client);
                        g->setEnabled(editable);
                        // Grids are not covered by wireField, so the change of the chosen ids is
                        // connected here.
                        g->OnChangeListId = [this](Component* s) { FieldValueChanged(dynamic_cast<Control*>(s)); };
                        PageControl->pages()[static_cast<size_t>(page - 1)]->setCaption(d.FieldNote);
                        if (label) label->setCaption("");
                        control = g;
                    }
                    break;
                }
                case 21: {
                    auto* image = Container->make<Image>("P_" + d.FieldName);
                    image->setParent(panel);
                    image->setAlign(Align::Client);
                    PageControl->pages()[static_cast<size_t>(page - 1)]->setCaption(d.FieldNote);
                    if (label) label->setCaption("");
                    control = image;
                    break;
                }
                case 1: case 2: {
                    int kind = 0, id = 0;
                    ParseFieldSprRef(d.FieldSpr, d.FieldName, kind, id, d.IdTypeSpr);
                    // Goods are picked from the goods module's list with prices and stock.
                    TcsPanelCode* p = kind == fskGoods && UserFieldGoodsHooks().Create
                                          ? UserFieldGoodsHooks().Create(*Container, "P_" + d.FieldName)
                                          : nullptr;
                    // A user-defined table's own panel reads its definition itself.
                    const auto& tablePanels = UserFieldAnyTablePanelHooks();
                    // The makers of special panels are asked one after another, and each is tried
                    // only while p is still null. Whatever kind remains without a panel, because
                    // no maker is registered or it returned null, gets the plain TcsPanelCode.
                    if (!p && kind == fskAnyTable && id > 0 && tablePanels.Create)
                        p = tablePanels.Create(*Container, "P_" + d.FieldName, id);
                    // Remembers that a maker supplied the analytic panel, so that the branch for
                    // this kind further down does not overwrite its table, columns and filter.
                    const bool analyticMade = !p && kind == fskAnalytic && UserFieldGoodsHooks().CreateAnalytic &&
                                              (p = UserFieldGoodsHooks().CreateAnalytic(*Container, "P_" + d.FieldName, id));
                    if (!p && kind == fskAttribute && UserFieldGoodsHooks().CreateAttribute)
                        p = UserFieldGoodsHooks().CreateAttribute(*Container, "P_" + d.FieldName, id);
                    if (!p) p = Container->make<TcsPanelCode>("P_" + d.FieldName);
                    p->setCaption(d.FieldNote);
                    p->isSimpleCode = type == 1 && (kind == fskAttribute || kind == fskAnalytic || kind == fskAnyTable);
                    p->DatabaseName = MainConnectionName;
                    switch (kind) {
                    case fskAnalytic:
                        if (analyticMade) break;
                        p->TableName = "CommonSpr";
                        p->SetFieldCode("Code");
                        p->SetFieldName("Name");
                        p->SetFilterText("Id_Type=" + std::to_string(id));
                        if (UserFieldPickListHook()) UserFieldPickListHook()(*p, kind, id);
                        break;
                    case fskPickList: {
                        const TSelectedRows r =
                            SelectRows(MainConnectionName, "SELECT * FROM DefineAnySpr WHERE Id = :Id", {{"Id", id}});
                        const std::string table = r.Empty() ? std::string() : Trim(cellText(r, 0, "TableName"));
                        // The same demand as for the multi-value pickers: without a usable table
                        // name the user is told which field to correct and the building ends.
                        if (!qx::db::isPlainIdentifier(table)) {
                            ShowWarning("Определите справочник для поля <" + d.FieldName + ">");
                            throw MissingReference{};
                        }
                        p->TableName = table;
                        p->SetFieldId(Trim(cellText(r, 0, "FieldId")));
                        p->SetFieldName(Trim(cellText(r, 0, "FieldName")));
                        p->SetFieldCode(Trim(cellText(r, 0, "FieldCode")));
                        p->DoUpperSearch = true;
                        break;
                    }
                    case fskAnyTable: {
                        const TSelectedRows r = SelectRows(MainConnectionName,
                                                           "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id",
                                                           {{"Id", id}});
                        const std::string table = r.Empty() ? std::string() : Trim(cellText(r, 0, "TableName"));
                        if (!qx::db::isPlainIdentifier(table)) {
                            ShowWarning("Определите справочник для поля '" + d.FieldName + "'");
                            throw MissingReference{};
                        }
                        // The class name tells a maker's panel from the plain fallback. A maker's
                        // panel keeps its own settings and only goes through the hook. The
                        // definition was checked before this, so a reference to a missing table
                        // stops the card for both sorts of panel.
                        if (tablePanels.Create && p->className() != "TcsPanelCode") {
                            if (UserFieldPickListHook()) UserFieldPickListHook()(*p, kind, id);
                            break;
                        }
                        p->TableName = table;
                        p->SetFieldId("Id");
                        p->SetFieldName(Trim(cellText(r, 0, "FieldName")));
                        // A table without a code column is picked by its name.
                        const std::string codeColumn = Trim(cellText(r, 0, "FieldCode"));
                        p->SetFieldCode(codeColumn.empty() ? Trim(cellText(r, 0, "FieldName")) : codeColumn);
                        p->DoUpperSearch = true;
                        p->setCaption(Trim(cellText(r, 0, "Name")));
                        if (UserFieldPickListHook()) UserFieldPickListHook()(*p, kind, id);
                        break;
                    }
                    case fskGoods: {
                        std::string caption = "Номенклатурный справочник";
                        // An id of 0 means goods of any category, and the general caption is used.
                        // A category that is named but not found stops the card like any other
                        // missing reference.
                        if (id >= 1) {
                            const TSelectedRows r = SelectRows(
                                MainConnectionName, "SELECT Id, Name FROM LabelCategory WHERE Id = :Id", {{"Id", id}});
                            if (r.Empty()) {
                                ShowWarning("Определите категорию для поля '" + d.FieldName + "'");
                                throw MissingReference{};
                            }
                            caption = cellText(r, 0, "Name");
                        }
                        p->TableName = "Label";
                        p->SetFieldCode("Code");
                        p->SetFieldName("FullName");
                        p->setCaption(caption + " " + d.FieldNote);
                        const auto& goods = UserFieldGoodsHooks();
                        // The panel is first asked to take the category as a property, and the
                        // filter text is the fallback when the hook is absent or refuses. For id 7
                        // that is LABELCATEGORIES with "7", or else IdCategory=7.
                        if (id >= 1 && !(goods.SetProperty &&
                                         goods.SetProperty(*p, "LABELCATEGORIES", ::Variant(std::to_string(id)))))
                            p->SetFilterText("IdCategory=" + std::to_string(id));
                        // The packet-input field lists goods as the detail table's packet input asks.
                        if (goods.SetProperty && UpperCaseRus(d.FieldName) == UpperCaseRus(PacketInputField))
                            for (const std::string& option : PacketInputOptions) {
                                // Options are written as name=value. Lines without an equals sign
                                // are passed over, and so are names other than those compared
                                // below. The name is trimmed and upper-cased for the comparison;
                                // the value is handed on as written.
                                const qx::os::NameValue nv = qx::os::splitNameValue(option);
                                if (!nv.hasEquals) continue;
                                const std::string key = UpperCaseRus(Trim(nv.name));
                                if (key == "SHOWKOLTEK" || key == "SHOWCENA" || key == "FIELDCENA" || key == "IDSHOP" ||
                                    key == "IDSECTION" || key == "LABELCATEGORIES")
                                    goods.SetProperty(*p, key, ::Variant(std::string(nv.value)));
                            }
                        break;
                    }
                    default: {
                        p->TableName = "SprAttr";
                        // An attribute has no separate code: the same column serves as code and
                        // name, so what the user types in the code edit is the value's own text.
                        p->SetFieldCode("Name");
                        p->SetFieldName("Name");
                        p->SetCodeLength(80);
                        p->SetFilterText("IdTypeSpr=" + std::to_string(id));
                        // The panel may have no code edit, in which case neither the hint nor the
                        // character case is set on it.
                        if (TcsTextEdit* code = p->CodeEdit()) {
                            code->setHint(hintOf(kPickerHint));
                            if (d.TypeLetter == 1) code->setCharCase(CharCase::Upper);
                            else if (d.TypeLetter == 2) code->setCharCase(CharCase::Lower);
                            else if (d.TypeLetter == 3)
                                code->OnExit = [code](Component*) { code->setText(CapitalizeFirst(code->text())); };
                        }
                        const std::string parent = Trim(d.ParentFieldSpr);
                        const auto& link = UserFieldGoodsHooks().LinkAttribute;
                        if (parent.empty() || !link) break;
                        // On a LABEL card the category is not looked up among the card's pickers,
                        // so the link is made without a parent panel and with the field's
                        // IdTypeSpr in its place.
                        if (UpperCaseRus(parent) == "IDCATEGORY" && HostKind == "LABEL") {
                            link(*p, nullptr, "", d.IdTypeSpr);
                            break;
                        }
                        // The parent is looked up by component name among the controls made so
                        // far, so it has to come earlier in the drawing order than the field that
                        // depends on it. Otherwise the warning below appears.
                        auto* parentPicker = dynamic_cast<TcsPanelCode*>(Container->findComponent("P_" + parent));
                        // A field that names itself as parent would find its own panel, which
                        // already carries this name, hence the second test. When no relation
                        // column is given, Id is used.
                        if (parentPicker && parentPicker != p)
                            link(*p, parentPicker, Trim(d.RelationFieldForParent).empty() ? std::string("Id")
                                                                                            : Trim(d.RelationFieldForParent),
                                 0);
                        else
                            ShowWarning("Проверьте настройку <Родительского> поля для атрибута: " + d.FieldName);
                        break;
                    }
                    }
                    if ((kind == fskAnalytic || kind == fskAnyTable || kind == fskGoods) && !d.ParentFieldSpr.empty() &&
                        !d.RelationFieldForParent.empty()) {
                        const bool bracketed = d.ParentFieldSpr.front() == '[' || d.ParentFieldSpr.back() == ']';
                        ParentFilterFormulas.Set(d.FieldName,
                                                 bracketed ? d.ParentFieldSpr : "[" + d.ParentFieldSpr + "]");
                        ParentFilterFields.Set(d.FieldName, d.RelationFieldForParent);
                        // Read back from the panel and not rebuilt from the reference, because a
                        // maker or a hook may have set a filter other than the one written in this
                        // switch.
                        pickerBaseFilters_[upper] = p->FilterText();
                        p->BeforeButtonClick = [this](Component* s) { ParentFilterBeforePick(s); };
                    }
                    p->SetEnabled(editable);
                    p->setHint(hintOf(kPickerHint));
                    // Within the card, its pick button on it too.
                    const int w = ScaleToScreen(kind == fskGoods ? 460 : 400);
                    place(p, fitWidth(w));
                    // Comes after the table, columns and filter have been settled, as the panel's
                    // queries depend on them.
                    p->PrepareQueries();
                    control = p;
                    break;
                }
                default:
                    // Whole-page frames of other subsystems (characteristics).
                    if (const TUserFieldFrameMaker* maker = UserFieldFrameMaker(type); maker && !FilterMode) {
                        // The maker is told the table of the kind through DataTableName, which the
                        // owner of this object has to set before drawing. If it returns null, the
                        // page stays and the field has no control.
                        Control* frame = (*maker)(Container, "P_" + d.FieldName, d, DataTableName);
                        if (!frame) break;
                        frame->setParent(panel);
                        frame->setAlign(Align::Client);
                        PageControl->pages()[static_cast<size_t>(page - 1)]->setCaption(d.FieldNote);
                        if (label) label->setCaption("");
                        control = frame;
                    }
                    break;
                }
                // Hidden controls are left out, so the designer is not given names for controls
                // that nobody can see.
                if (control && DesignMode && Designer && control->visible()) {
                    Designer->DesignNames.push_back(control->name());
                    // N_Price_1 gives N_Price_2. The ending alone proves nothing, since a field's
                    // own name may end that way, so the second name is added only when such a
                    // component exists and is visible.
                    const std::string second = control->name().ends_with("_1")
                                                   ? control->name().substr(0, control->name().size() - 2) + "_2"
                                                   : std::string();
                    if (!second.empty())
                        if (auto* c2 = dynamic_cast<Control*>(Container->findComponent(second)); c2 && c2->visible())
                            Designer->DesignNames.push_back(second);
                }
                if (control) {
                    wireField(control, type, d.TypeLetter);
                    FieldControls.Set(d.FieldName, "", control);
                    // TcsPanelCode has an Enabled of its own, set through SetEnabled above, so it
                    // is asked in place of the general property.
                    const bool enabledNow = dynamic_cast<TcsPanelCode*>(control)
                                                ? dynamic_cast<TcsPanelCode*>(control)->Enabled()
                                                : control->enabled();
                    if (!FirstControl && enabledNow) FirstControl = control;
                }
            }
            // Stores the new row count; the panel is passed again because Set replaces the control
            // as well.
            PageRows.Set(pageKey, std::to_string(rows), panel);
            FieldPages.Set(upper, pageKey, control);
            // The first field to reach a page is remembered as the place for the focus when the
            // user steps to that page. Its control may be null, which HandleFormKeyDown checks
            // for.
            if (!PageFirstFields.Has(pageKey)) PageFirstFields.Set(pageKey, upper, control);
            // The first enabled control may belong to a field that is not shown. Dropping it here
            // lets the next field take its place, so the focus ends up on something visible.
            if (FirstControl && !FirstControl->visible()) FirstControl = nullptr;
        } catch (const MissingReference&) {
            // Keeps the container from being wired for dropping below. The heights are still
            // worked out for the fields already made.
            stopped = true;
            break;
        } catch (...) {
            ReportError(className(), "DrawForm", "Ошибка при загрузке формы", true);
        }
    }

    if (DesignMode && !stopped) {
        // A panel is made a drop target itself. A scroll box is accepted as it is, because the
        // inner panel of each page was wired when it was made. Any other container draws a
        // warning.
        if (dynamic_cast<TcsPanel*>(Container)) wireDesignDrop(*Container);
        else if (!dynamic_cast<ScrollBox*>(Container))
            ShowWarning(Container->className() + " (" + Container->name() + ") не обрабатывается в режиме конструктора");
    }
    // Follows the fullest page: four rows give 158 in unscaled units. A height stored for the kind
    // replaces it at the end.
    Height = ScaleToScreen(maxRows * 25 + 58);
    for (const TFieldList::Entry& e : PageRows.Entries()) {
        auto* panel = dynamic_cast<Panel*>(e.Control);
        if (!panel) continue;
        const int rows = leadingInt(e.Value);
        // Three rows give 83 at first in unscaled units. A page with exactly one row fills the
        // scroll box instead, which is also what a whole-page field needs for its client alignment
        // to have an effect.
        if (rows != 1) panel->setHeight(ScaleToScreen(rows * 25 + 8));
        else panel->setAlign(Align::Client);
        const auto top = largestTop.find(leadingInt(e.Name));
        // The lowest top edge decides in the end: three rows in their default places have the
        // lowest label at 62, so 83 becomes 82, and a control that the designer moved down to 300
        // makes the panel 320 high. Without this it would lie below the panel's edge.
        if (top != largestTop.end() && panel->align() != Align::Client && panel->height() != top->second + 20)
            panel->setHeight(top->second + 20);
    }
    if (kindHeight >= 1) Height = kindHeight;
    FirstFocusControl = FirstControl;
}

// Meant to be called by the host form for its key presses. Before a successful DrawForm there are
// no pages, and the call does nothing.
void TcsControlsFromBase::HandleFormKeyDown(KeyCode& Key, ShiftState Shift) {
    if (!PageControl) return;
    if (Key == vk::F3 && shift::keys(Shift) == shift::Ctrl) {
        try {
            PageControl->selectNextPage(true);
        } catch (...) {
            // A page that cannot be left keeps the key.
        }
        return;
    }
    // Enter while OK has the focus leads to the next page first, so a card of several pages is
    // walked through before it is confirmed. Pages whose tab is hidden, such as detail rows in a
    // filter, are passed over; after the last visible page the loop finds nothing.
    if (Key == vk::Return && shift::keys(Shift) == shift::None && HostForm &&
        dynamic_cast<TBtnOk*>(HostForm->activeControl())) {
        const std::vector<TabSheet*> pages = PageControl->pages();
        for (int i = PageControl->activePageIndex() + 1; i < static_cast<int>(pages.size()); ++i)
            if (pages[static_cast<size_t>(i)]->tabVisible()) {
                PageControl->setActivePage(pages[static_cast<size_t>(i)]);
                // Page indexes start at 0 but the keys of PageFirstFields at 1, so index 1 is
                // looked up as "2". The focus moves only to a control that exists and is showing
                // at that moment.
                if (Control* first = PageFirstFields.ControlOf(std::to_string(i + 1)); first && first->showing())
                    first->setFocus();
                return;
            }
    }
}

// Sets one element of a list property, named as control.property in any case. The result tells
// whether the name was understood: false means that the text has no control name before the dot or
// that no such property exists for the control.
bool TcsControlsFromBase::SetArrayProperty(std::string_view Name, int Index, const std::string& Value) {
    const size_t dot = Name.find('.');
    if (dot == std::string_view::npos || dot < 1) return false;
    const std::string control = UpperCaseRus(Name.substr(0, dot));
    const std::string property = UpperCaseRus(Name.substr(dot + 1));
    // Controls of the host come first, so one of them hides a field with the same name.
    Control* c = HostControls.ControlOf(control);
    if (!c) c = FieldControls.ControlOf(control);
    if (auto* qx = dynamic_cast<TqxCombobox*>(c); qx && property == "ITEMSDISABLED") {
        // TRUE, 1 and ДА disable the item, in any case and with blanks around them; any other text
        // enables it.
        const std::string v = UpperCaseRus(Trim(Value));
        qx->SetItemDisabled(Index, v == "TRUE" || v == "1" || v == "ДА");
        return true;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(c); combo && property == "ITEMS") {
        std::vector<std::string> items = combo->items();
        // An index outside the list changes nothing but still returns true, because the property
        // itself was recognised.
        if (Index < 0 || Index >= static_cast<int>(items.size())) return true;
        items[static_cast<size_t>(Index)] = Value;
        // The choice is put back after the whole list has been replaced, so that changing the text
        // of one item does not cost the user the selected one.
        const int chosen = combo->itemIndex();
        combo->setItems(std::move(items));
        combo->setItemIndex(chosen);
        return true;
    }
    return false;
}

void TcsControlsFromBase::wireDesignDrag(Control& C) {
    C.setDragMode(DragMode::Automatic);
    // A control dropped on the field panel stays wholly inside it.
    C.OnEndDrag = [](Component* Sender, Control* Target, int X, int Y) {
        auto* c = dynamic_cast<Control*>(Sender);
        // Without a target the control was let go outside any accepting place and stays where it
        // was.
        if (!c || !Target) return;
        try {
            // On a target 600 wide, a control of width 100 dropped at 550 goes to 499, and one
            // dropped at -5 goes to 0. The top is limited in the same way by the heights.
            c->setLeft(std::min(std::max(X, 0), Target->width() - c->width() - 1));
            c->setTop(std::min(std::max(Y, 0), Target->height() - c->height() - 1));
        } catch (...) {
            // a control that cannot move stays where it was
        }
    };
}

void TcsControlsFromBase::wireDesignDrop(Control& Container) {
    Container.OnDragOver = [this](Component* Sender, DragObject& Drag, int X, int Y, DragState, bool& Accept) {
        // Set as soon as something is dragged across the container, before it is known whether a
        // drop would be accepted.
        LayoutChanged = true;
        auto* container = dynamic_cast<Control*>(Sender);
        Control* dragged = Drag.source();
        // Only a direct child of this very container is accepted. A control can be moved about its
        // own panel but not carried over to another page, where its stored place would not match
        // its page number.
        Accept = container && dragged && dragged->parent() == container && X >= 0 && X <= container->width() && Y >= 0 &&
                 Y <= container->height();
    };
    Container.OnStartDrag = [](Component*, std::unique_ptr<DragObject>&) {};
}
