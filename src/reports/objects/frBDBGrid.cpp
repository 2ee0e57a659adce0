/*
 * Puts a database grid on a report dialog and links it to a data object of the same report, to two
 * event scripts and to a marker that keeps the ids of selected rows. Loading rebuilds the columns
 * and remembers the dataset's name, which is looked up again once the whole report is loaded.
 * Saving also prepares the run: it applies number formats, hooks the dataset's events and loads
 * the user's layout. Key presses run the key script first, then either mark rows or move between
 * editable columns. Formats runs parallel to the columns by position, so the two have to be
 * replaced together. The dataset's handlers hold a weak handle to the grid, because the dataset
 * can outlast it.
 */
#include "reports/objects/frBDBGrid.h"

#include <algorithm>
#include <pugixml.hpp>

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/db/DataSource.h"
#include "platform/os/TextCase.h"
#include "platform/value/Keys.h"
#include "reports/objects/ReportObjectArgs.h"
#include "reports/objects/frBDEDataset.h"
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/frmColumnSet.h"
#include "platform/ui/Application.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::report;
namespace vk = qx::ui::vk;
namespace shift = qx::ui::shift;

namespace qx::reports {

namespace {

// The body both event scripts start with, used again by Load when a template has no node for one
// of them.
const std::vector<std::string>& gdNewScript() {
    static const std::vector<std::string> lines{"begin", "", "end"};
    return lines;
}

// The search goes on after the inserted text, so the result is not scanned again: with ",," to
// ",", the text ",,," becomes ",,". The searched text must not be empty, since an empty one is
// found at every position and the loop would not end.
std::string gdReplaceAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Gives 0 for whatever is not a whole int: "12" is 12, while "12a", an empty text and a number too
// large for int are 0.
int gdToInt(const std::string& text) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        return used == text.size() ? v : 0;
    } catch (...) {
        return 0;
    }
}

// The data object of the report whose dataset the grid shows.
TfrBDEDataset* gdObjectOf(TfrReport* report, const qx::db::DataSet* data) {
    // Matches by the address of the dataset, not by name, over the pages in order. Without a
    // report or a dataset there is nothing to find.
    if (!report || !data) return nullptr;
    for (int i = 0; i < report->PageCount(); ++i)
        for (const auto& o : report->Page(i).Objects())
            if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d->Data() == data) return d;
    return nullptr;
}

} // namespace

TfrBDBGrid::TfrBDBGrid()
    : KeyDownScript(gdNewScript()), ChangeScript(gdNewScript()), alive_(std::make_shared<TfrBDBGrid*>(this)) {
    auto grid = std::make_unique<TqxDBGrid>();
    // The reference is taken while the pointer still owns the grid; after AttachControl the local
    // pointer is empty, but the grid stays where it is.
    TqxDBGrid& g = *grid;
    AttachControl(std::move(grid));
    SetBounds(0, 0, 245, 245);
    g.InitSetting();
    g.SetGridMode(true);
    g.setShowGroupBox(false);
    g.SetReadOnly(true);
    g.SetRuntimePropEditor(false);
    marker_ = std::make_unique<TqxInsertRecord>();
    marker_->SetFieldId("Id");
    marker_->SetFieldIns("INS");
    g.FieldIDName = "ID";
    // The marker keeps its ids by value; the script reads them as marked.
    marker_->OnAfterInsertRecord = [this](int id) {
        // An id is listed once, at the place of its first marking; the handler below takes it out
        // again when the mark goes.
        if (std::find(markOrder_.begin(), markOrder_.end(), id) == markOrder_.end()) markOrder_.push_back(id);
    };
    marker_->OnBeforeUnInsertRecord = [this](int id) { std::erase(markOrder_, id); };
    g.OnKeyDown = [this](qx::ui::Component*, qx::ui::KeyCode& key, qx::ui::ShiftState s) {
        // The key goes through an int that GridKeyDown may change, and is written back so that the
        // grid sees a key set to 0.
        int k = static_cast<int>(key);
        GridKeyDown(k, s);
        key = static_cast<qx::ui::KeyCode>(k);
    };
    g.OnGetIconIndex = [this](qx::ui::Component*, int row, int, int, const std::string&, const qx::db::Value&,
                              int& index) {
        // Without a grid in the marker, rows are not being marked and the icon index stays as the
        // grid passed it in.
        if (marker_->Grid.get()) index = marker_->GetMarkIconIndex(row);
    };
}

TfrBDBGrid::~TfrBDBGrid() {
    // Goes first: from here on the dataset's handlers can no longer lock their weak handle, so
    // they do nothing even if the dataset lives longer than the grid.
    alive_.reset();
    if (Control()) {
        Grid().OnKeyDown = nullptr;
        Grid().OnGetIconIndex = nullptr;
        Grid().setDataSource(nullptr);
    }
    // Both handlers write to markOrder_ through this object, so they are taken off before the
    // members are destroyed.
    marker_->OnAfterInsertRecord = nullptr;
    marker_->OnBeforeUnInsertRecord = nullptr;
}

std::unique_ptr<TfrView> TfrBDBGrid::Clone() const {
    auto copy = std::make_unique<TfrBDBGrid>();
    CopyInto(*copy);
    return copy;
}

// The cast is unchecked and the control is dereferenced: it relies on the constructor having
// attached a TqxDBGrid and on nothing else taking its place.
TqxDBGrid& TfrBDBGrid::Grid() const { return static_cast<TqxDBGrid&>(*Control()); }

// ---- the dataset

std::string TfrBDBGrid::DataSource() const {
    qx::db::DataSet* data = Grid().DataLink().DataSet();
    if (!data) return {};
    // The name of the report's data object is preferred, as that is what SetDataSource looks up. A
    // dataset from elsewhere gives its own name.
    if (TfrBDEDataset* object = gdObjectOf(Report(), data)) return object->Name;
    return data->name();
}

void TfrBDBGrid::SetDataSource(std::string_view name) {
    // The name is kept even when no such object is found, so that AfterLoad can try again and Save
    // can write it back.
    dataSourceName_ = std::string(name);
    TfrBDEDataset* object = FindDataObject(Report(), name);
    // An unknown name, or an object without a dataset, disconnects the grid instead of leaving the
    // former source in place.
    Grid().setDataSource(object && object->Data() ? &object->Source() : nullptr);
}

void TfrBDBGrid::AfterLoad() {
    // The dataset may stand after the grid on the page.
    SetDataSource(dataSourceName_);
    TfrStdControl::AfterLoad();
}

// ---- marking

void TfrBDBGrid::SetFieldId(const std::string& name) {
    if (name.empty()) {
        Grid().SetReadOnly(true);
        SetRowSelect(false);
    }
    marker_->SetFieldId(name);
    marker_->SetFieldIns("INS");
    // The grid and the marker have to name the same key field, since the marks are ids from that
    // field.
    Grid().FieldIDName = name;
}

// Row selection also decides whether the grid may be edited: on makes it read-only, off makes it
// editable. A caller that wants another combination has to set ReadOnly afterwards, as Load does.
void TfrBDBGrid::SetRowSelect(bool on) {
    TqxDBGrid& g = Grid();
    if (!on) {
        rowSelect_ = false;
        g.setRowSelect(false);
        g.SetReadOnly(false);
        // An empty Grid in the marker is the sign for no marking; the icon handler and GridKeyDown
        // both test it.
        marker_->Grid = nullptr;
        return;
    }
    rowSelect_ = true;
    g.setRowSelect(true);
    g.SetReadOnly(true);
    if (marker_->FieldId().empty()) {
        // Nothing is marked without the key field: the grid stays read-only.
        ShowMessage("Ошибка при изменении свойства \"RowSelect\" - не определено свойство \"FieldId\"");
        marker_->Grid = nullptr;
        return;
    }
    marker_->Grid = &g;
    g.repaint();
}

// Lists the marked ids with a comma before, between and after them, so a script can search for
// ",5,". Ids come in the order they were marked. With 5 then 3 marked here and 9 known only to the
// marker, the result is ",5,3,9,"; with no marks it is ",".
std::string TfrBDBGrid::RowsSelected() const {
    std::string out = ",";
    std::vector<int> listed;
    for (int id : markOrder_)
        if (marker_->IsMarked(id)) {
            out += std::to_string(id) + ",";
            listed.push_back(id);
        }
    // Marks made without the object seeing them (a file loaded) follow.
    for (const std::string& id : marker_->Marks())
        if (std::find(listed.begin(), listed.end(), gdToInt(id)) == listed.end()) out += id + ",";
    return out;
}

// Replaces all marks with the ids of a comma list in the form RowsSelected gives. ",5,3," loses
// its first comma and becomes "5,3,", from which 5 and then 3 are marked. An empty text becomes
// ",", then nothing, and the loop does not run.
void TfrBDBGrid::SetRowsSelected(const std::string& list) {
    // The ids stay in the marker while RowSelect is off and show once it is on.
    marker_->UnmarkAll();
    // The order is not filled in this method; that is left to the marker's handler set in the
    // constructor, so the old order must be gone before the first MarkRecord.
    markOrder_.clear();
    std::string s = gdReplaceAll(list, ",,", ",");
    // The closing comma lets the loop take the last id like the others, and guarantees that the
    // string is not empty when front() is read below.
    if (s.empty() || s.back() != ',') s += ',';
    if (s.front() == ',') s.erase(0, 1);
    for (size_t comma = s.find(','); !s.empty() && comma != std::string::npos; comma = s.find(',')) {
        // Blanks are trimmed because gdToInt turns "5 " into 0.
        marker_->MarkRecord(gdToInt(TrimBlanks(s.substr(0, comma))));
        s.erase(0, comma + 1);
    }
    Grid().repaint();
}

// ---- keys

bool TfrBDBGrid::MoveToEditableColumn(bool forward) {
    TqxDBGrid& g = Grid();
    std::vector<qx::ui::GridColumn*> cols = g.visibleColumns();
    auto it = std::find(cols.begin(), cols.end(), g.selectedColumn());
    if (it == cols.end()) return false;
    const auto editable = [](const qx::ui::GridColumn* c) { return !c->readOnly(); };
    if (forward) {
        auto next = std::find_if(it + 1, cols.end(), editable);
        if (next == cols.end()) return false;
        // The grid wants the column's own index, which may differ from its position among the
        // visible ones.
        g.setFocusedColumn((*next)->index());
    } else {
        // A reverse iterator made from it points to the column before it, so the current column is
        // left out here as it + 1 leaves it out above.
        auto back = std::find_if(std::make_reverse_iterator(it), cols.rend(), editable);
        if (back == cols.rend()) return false;
        g.setFocusedColumn((*back)->index());
    }
    return true;
}

void TfrBDBGrid::GridKeyDown(int& key, unsigned s) {
    // Key and Shift are set before the script runs, since it reads them as properties. The steps
    // after the script work on the key that was pressed, not on Key.
    Key = key;
    const unsigned m = shift::keys(s);
    Shift.clear();
    if (m & shift::Ctrl) Shift = "Ctrl";
    // The comma belongs to the second and third names: Ctrl with Alt reads "Ctrl,Alt", while Shift
    // alone reads ",Shift".
    if (m & shift::Shift) Shift += ",Shift";
    if (m & shift::Alt) Shift += ",Alt";
    RunLines(KeyDownScript);
    if (rowSelect_) {
        // RowSelect can be on while the marker has no grid, when the key field was not set; the
        // key is then left to the grid.
        if (!marker_->Grid.get()) return;
        // The marker's keys without the object's binding, which comes back
        // also when the marking fails.
        TqxDBGrid& g = Grid();
        auto binding = std::move(g.OnKeyDown);
        // A handler that was moved from need not be empty, so it is cleared explicitly.
        g.OnKeyDown = nullptr;
        struct Back {
            TqxDBGrid& g;
            decltype(binding)& b;
            ~Back() { g.OnKeyDown = std::move(b); }
        } back{g, binding};
        marker_->GridKeyDown(static_cast<qx::ui::KeyCode>(key), s);
        return;
    }
    // In-place editing: the columns that may not be edited are passed by.
    const bool tab = key == vk::Tab && (m == shift::None || m == shift::Shift);
    if (Grid().ReadOnly() || !(tab || ((key == vk::Right || key == vk::Left) && m == shift::None))) return;
    // Tab and Right go forward; Shift+Tab and Left go back.
    const bool forward = tab ? m == shift::None : key == vk::Right;
    // The key is swallowed only after a move. At the last editable column it stays, and the grid
    // handles it in its own way.
    if (MoveToEditableColumn(forward)) key = 0;
}

void TfrBDBGrid::RunLines(const std::vector<std::string>& lines) {
    // A grid outside a report has nothing to run its scripts, so they are skipped.
    if (TfrReport* report = Report()) report->RunObjectLines(*this, &lines, lines);
}

// ---- running

void TfrBDBGrid::ApplyDisplayFormats() {
    TqxDBGrid& g = Grid();
    for (int i = 0; i < g.ColumnCount() && i < static_cast<int>(Formats.size()); ++i) {
        if (Formats[i].empty()) continue;
        auto* c = dynamic_cast<TcsColumn*>(g.Columns(i));
        qx::db::Field* f = c ? c->GetField() : nullptr;
        // A column may have no field at the moment, and formats for fields that are not numeric
        // are ignored. PrepareRun arranges for this method to run again after the dataset opens.
        if (!f || !qx::db::isNumericType(f->type())) continue;
        f->setDisplayFormat(Formats[i]);
    }
}

void TfrBDBGrid::AutoApply(qx::db::DataSet& data) {
    if (!AutoPost) return;
    // Only a dataset belonging to a query cache object of this report is saved; for others a post
    // needs nothing more here.
    auto* cache = dynamic_cast<TfrBDEQueryCache*>(gdObjectOf(Report(), &data));
    if (!cache) return;
    try {
        // Apply comes before commit, and an exception from it skips the commit.
        cache->ApplyUpdates();
        cache->CommitUpdates();
    } catch (const std::exception& e) {
        // The row stays pending: the next post or the script saves it.
        ShowError(e.what());
    }
}

void TfrBDBGrid::RunChangeScript() { RunLines(ChangeScript); }

// Gets the grid ready for a run. Save calls it, so it may run many times on one grid and has to
// bear repetition.
void TfrBDBGrid::PrepareRun() {
    ApplyDisplayFormats();
    if (qx::db::DataSet* data = Grid().DataLink().DataSet()) {
        std::weak_ptr<TfrBDBGrid*> self = alive_;
        // A handler is installed only into an empty slot. This keeps one set earlier by someone
        // else and stops repeated runs from replacing their own.
        if (!data->afterOpen)
            data->afterOpen = [self](qx::db::DataSet&) {
                // The lock fails once the grid is destroyed, and the handler then does nothing.
                if (auto p = self.lock()) (*p)->ApplyDisplayFormats();
            };
        if (!data->afterPost)
            data->afterPost = [self](qx::db::DataSet& d) {
                if (auto p = self.lock()) (*p)->AutoApply(d);
            };
        if (!data->beforePost)
            data->beforePost = [self](qx::db::DataSet&) {
                if (auto p = self.lock()) (*p)->RunChangeScript();
            };
    }
    try {
        if (TfrReport* report = Report()) {
            // A USERID among the report's own variables wins over the global one; when the value
            // is empty, no user layout is loaded.
            const Variant user = report->ScriptVariables.Exists("USERID") ? report->ScriptVariables.Get("USERID")
                                                                          : frVariables().Get("USERID");
            if (!user.isEmpty()) Grid().LoadUserSetting(static_cast<int>(user.toInt()));
        }
    } catch (...) {
        // A layout that cannot be read leaves the designed one.
    }
}

// ---- properties

bool TfrBDBGrid::GetProperty(std::string_view name, Variant& value) const {
    // The base class is asked first here but last in SetProperty, so a name known to both would be
    // read there and written here.
    if (TfrStdControl::GetProperty(name, value)) return true;
    const std::string n = qx::os::upperLatin(name);
    const TqxDBGrid& g = Grid();
    if (n == "DATASOURCE") value = Variant(DataSource());
    else if (n == "FIELDID") value = Variant(marker_->FieldId());
    else if (n == "READONLY") value = Variant(g.ReadOnly());
    else if (n == "AUTOPOST") value = Variant(AutoPost);
    else if (n == "KEY") value = Variant(static_cast<std::int64_t>(Key));
    else if (n == "CANAPPENDRECORD") value = Variant(!g.restrictAppend());
    else if (n == "SORTEDBUTTON") value = Variant(true);
    else if (n == "SHIFT") value = Variant(Shift);
    else if (n == "RUNTIMEPROPEDITOR") value = Variant(g.RuntimePropEditor());
    else if (n == "ROWSELECT") value = Variant(g.rowSelect());
    else if (n == "ROWSSELECTED") value = Variant(RowsSelected());
    else return false;
    return true;
}

// SORTEDBUTTON is accepted and ignored, and reads back as true, so scripts that set it go on
// running. ROWSELECT and FIELDID go through their setters because they change read-only and the
// marker as well.
bool TfrBDBGrid::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    TqxDBGrid& g = Grid();
    if (n == "DATASOURCE") SetDataSource(value.toString());
    else if (n == "FIELDID") SetFieldId(value.toString());
    else if (n == "READONLY") g.SetReadOnly(value.toBool());
    else if (n == "AUTOPOST") AutoPost = value.toBool();
    else if (n == "SORTEDBUTTON") {
    } else if (n == "CANAPPENDRECORD") g.setRestrictAppend(!value.toBool());
    else if (n == "KEY") Key = static_cast<int>(value.toInt());
    else if (n == "SHIFT") Shift = value.toString();
    else if (n == "RUNTIMEPROPEDITOR") g.SetRuntimePropEditor(value.toBool());
    else if (n == "ROWSSELECTED") SetRowsSelected(value.toString());
    else if (n == "ROWSELECT") SetRowSelect(value.toBool());
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

bool TfrBDBGrid::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = qx::os::upperLatin(name);
    TqxDBGrid& g = Grid();
    if (n == "LOADUSERSETTING" || n == "SAVEUSERSETTING") {
        Variant user = ObjectArg(args, 0);
        // A user given as text is calculated by the report first, so a script may pass a
        // variable's name instead of its number.
        if (user.isText() && Report()) user = Report()->Calc(user.toString());
        if (n == "LOADUSERSETTING") g.LoadUserSetting(static_cast<int>(user.toInt()));
        else g.SaveUserSetting(static_cast<int>(user.toInt()), 0);
        result = Variant(true);
        return true;
    }
    // Columns.Caption[i], Columns.FieldName[i], Columns.ReadOnly[i] and
    // Columns.Width[i]: the column number first, the value written second.
    if (n.rfind("COLUMNS.", 0) == 0) {
        // Skips the 8 characters of "COLUMNS.", which leaves "WIDTH" of "COLUMNS.WIDTH".
        const std::string part = n.substr(8);
        const std::int64_t i = ObjectArg(args, 0).toInt();
        // The number is checked as 64 bits before it is narrowed to int; a wrong number gives a
        // null column.
        auto* c = i >= 0 && i < g.ColumnCount() ? dynamic_cast<TcsColumn*>(g.Columns(static_cast<int>(i))) : nullptr;
        if (part != "CAPTION" && part != "FIELDNAME" && part != "READONLY" && part != "WIDTH")
            return TfrStdControl::CallMethod(name, args, result);
        // A known part on a column that does not exist counts as handled, with result left
        // untouched, so the script goes on.
        if (!c) return true;
        // A second argument makes the call a write. The result is read from the column afterwards,
        // so it shows what the column really took.
        const bool write = args.size() > 1;
        const Variant& v = ObjectArg(args, 1);
        if (part == "CAPTION") {
            if (write) c->setTitle(v.toString());
            result = Variant(c->title());
        } else if (part == "FIELDNAME") {
            if (write) c->SetFieldName(v.toString());
            result = Variant(c->GetFieldName());
        } else if (part == "READONLY") {
            if (write) c->SetReadonly(v.toBool());
            // The column stores whether it may be edited, which is the opposite of the name used
            // by scripts.
            result = Variant(!c->GetEditing());
        } else {
            if (write) c->setWidth(static_cast<int>(v.toInt()));
            result = Variant(static_cast<std::int64_t>(c->width()));
        }
        return true;
    }
    return TfrStdControl::CallMethod(name, args, result);
}

void TfrBDBGrid::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    const TqxDBGrid& g = Grid();
    // When the dataset was not found, the remembered name is written, so saving the template does
    // not lose the link.
    const std::string source = DataSource().empty() ? dataSourceName_ : DataSource();
    if (!source.empty()) node.append_attribute("dataSource") = source.c_str();
    for (int i = 0; i < g.ColumnCount(); ++i) {
        auto* c = dynamic_cast<const TcsColumn*>(g.Columns(i));
        if (!c) continue;
        pugi::xml_node col = node.append_child("Column");
        col.append_attribute("caption") = c->title().c_str();
        col.append_attribute("field") = c->GetFieldName().c_str();
        col.append_attribute("width") = c->width();
        col.append_attribute("alignment") = static_cast<int>(c->GetAlignment());
        col.append_attribute("editing") = c->GetEditing();
        if (i < static_cast<int>(Formats.size()) && !Formats[i].empty())
            col.append_attribute("format") = Formats[i].c_str();
    }
    if (!marker_->FieldId().empty()) node.append_attribute("fieldId") = marker_->FieldId().c_str();
    node.append_attribute("readOnly") = g.ReadOnly();
    node.append_attribute("rowSelect") = g.rowSelect();
    node.append_attribute("runtimePropEditor") = g.RuntimePropEditor();
    node.append_attribute("autoPost") = AutoPost;
    // The engine writes the report before every run: the grid gets ready.
    const_cast<TfrBDBGrid*>(this)->PrepareRun();
    node.append_child("OnKeyDown").text().set(JoinTextLines(KeyDownScript).c_str());
    node.append_child("OnChange").text().set(JoinTextLines(ChangeScript).c_str());
    node.append_attribute("canAppendRecord") = !g.restrictAppend();
}

// Rebuilds the grid from the template. The order matters: key field before RowSelect, and the
// final read-only flag after it.
void TfrBDBGrid::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TqxDBGrid& g = Grid();
    SetDataSource(node.attribute("dataSource").as_string());
    g.ClearColumns();
    Formats.clear();
    for (pugi::xml_node col : node.children("Column")) {
        TcsColumn* c = g.CreateColumn();
        c->setTitle(col.attribute("caption").as_string());
        c->SetFieldName(col.attribute("field").as_string());
        c->setWidth(col.attribute("width").as_int(64));
        c->SetReadonly(!col.attribute("editing").as_bool(true));
        const int align = col.attribute("alignment").as_int();
        // An alignment outside 0 to 2 is not cast to the enumeration; the new column keeps its
        // own.
        if (align >= 0 && align <= 2) {
            c->setAlignment(static_cast<qx::ui::Alignment>(align));
            c->setFooterAlignment(static_cast<qx::ui::Alignment>(align));
        }
        // An empty format is stored as well, so that position i in Formats still belongs to column
        // i.
        Formats.push_back(col.attribute("format").as_string());
    }
    // Set directly rather than through SetFieldId, which also changes read-only and RowSelect when
    // the name is empty. It has to precede SetRowSelect, which shows an error when selection is on
    // without a key field.
    marker_->SetFieldId(node.attribute("fieldId").as_string());
    marker_->SetFieldIns("INS");
    g.FieldIDName = marker_->FieldId();
    g.SetReadOnly(node.attribute("readOnly").as_bool(true));
    SetRowSelect(node.attribute("rowSelect").as_bool());
    // RowSelect off makes the grid editable: the stored flag wins.
    g.SetReadOnly(node.attribute("readOnly").as_bool(true) || rowSelect_);
    g.SetRuntimePropEditor(node.attribute("runtimePropEditor").as_bool());
    AutoPost = node.attribute("autoPost").as_bool();
    KeyDownScript = node.child("OnKeyDown") ? SplitTextLines(node.child("OnKeyDown").text().get()) : gdNewScript();
    ChangeScript = node.child("OnChange") ? SplitTextLines(node.child("OnChange").text().get()) : gdNewScript();
    g.setRestrictAppend(!node.attribute("canAppendRecord").as_bool(true));
}

// Opens the column editor on the grid's columns and formats, and takes its result over only on OK.
// The grid's own columns stay as they are until then.
void TfrBDBGrid::EditColumns(TfrDesigner& designer, TfrView& object) {
    auto* self = dynamic_cast<TfrBDBGrid*>(&object);
    if (!self) return;
    auto* form = qx::ui::app().createForm<TfrmColumnSet>("frmColumnSet");
    // The form may be destroyed while it is shown, so it is watched: both the check after
    // showModal and the release test the watch, not the raw pointer.
    qx::ui::Watch<qx::ui::Form> alive(form);
    struct Release {
        qx::ui::Watch<qx::ui::Form>& form;
        ~Release() {
            if (form) form->release();
        }
    } release{alive};
    form->Show(self->Grid(), self->Formats);
    if (form->showModal() != qx::ui::mr::Ok || !alive) return;
    TqxDBGrid& g = self->Grid();
    // Columns and Formats are replaced in one go, because a format is found by the position of its
    // column.
    g.ClearColumns();
    for (const TcsColumn* c : form->Columns()) CopyGridColumn(*c, *g.CreateColumn());
    self->Formats = form->Formats;
    designer.Modified = true;
}

void TfrBDBGrid::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    TfrPropertyInfo source{"DataSource", frdtEnum, {}, {}};
    std::vector<std::string> names = TfrBDEDataset::DatasetNames(Report(), nullptr);
    std::sort(names.begin(), names.end());
    // The choice numbers follow the sorted order: data objects "Q2" and "Q1" are offered as "Q1"
    // with 0 and "Q2" with 1.
    for (size_t i = 0; i < names.size(); ++i) source.Choices.emplace_back(names[i], static_cast<int>(i));
    list.push_back(source);
    list.push_back({"Columns", frdtHasEditor, {}, &TfrBDBGrid::EditColumns});
    list.push_back({"FieldId", frdtString, {}, {}});
    list.push_back({"RunTimePropEditor", frdtBoolean, {}, {}});
    list.push_back({"ReadOnly", frdtBoolean, {}, {}});
    list.push_back({"AutoPost", frdtBoolean, {}, {}});
    list.push_back({"RowSelect", frdtBoolean, {}, {}});
    list.push_back({"RowsSelected", frdtString, {}, {}});
    list.push_back({"Key", frdtInteger, {}, {}});
    list.push_back({"Shift", frdtString, {}, {}});
    // The script is taken from the object passed to the editor, not from the grid that built this
    // list, so the lambda captures nothing.
    list.push_back({"OnChange", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) {
                        if (auto* g = dynamic_cast<TfrBDBGrid*>(&o)) EditEventLines(d, o, g->ChangeScript);
                    }});
    list.push_back({"OnKeyDown", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) {
                        if (auto* g = dynamic_cast<TfrBDBGrid*>(&o)) EditEventLines(d, o, g->KeyDownScript);
                    }});
    list.push_back({"CanAppendRecord", frdtBoolean, {}, {}});
    list.push_back({"SortedButton", frdtBoolean, {}, {}});
}

} // namespace qx::reports
