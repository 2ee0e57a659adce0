// The per-user layout of TqxDBGrid: a document of the grid's state (mode,
// sort, search field, frozen columns, font, row colouring, floating panels
// and every column's place, width, grouping and visibility), stored
// compressed per user, form and grid.

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/data/qxZip.h"
#include "platform/db/SqlText.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Form.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <sstream>

using namespace qx::ui;

int GridUserId = 0;

namespace {

bool readBool(pugi::xml_attribute a, bool def) {
    std::string v = a.value();
    if (v.empty()) return def;
    char c = char(std::toupper(static_cast<unsigned char>(v[0])));
    if (c == 'T' || c == 'Y') return true;
    if (c == 'F' || c == 'N') return false;
    return def;
}

// The dock site of that name among the controls beside the grid (names without case).
DockSite* findDockSite(const Control& Grid, const std::string& Name) {
    if (!Grid.parent()) return nullptr;
    for (Control* c : Grid.parent()->children()) {
        auto* site = dynamic_cast<DockSite*>(c);
        if (site && site->name().size() == Name.size() &&
            std::equal(Name.begin(), Name.end(), site->name().begin(),
                       [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
            return site;
    }
    return nullptr;
}

int readInt(pugi::xml_attribute a, int def) {
    if (!a) return def;
    try {
        return std::stoi(a.value());
    } catch (...) {
        return def;
    }
}

const char* boolText(bool b) { return b ? "True" : "False"; }

// Texts of the document are stored in code page 1251, as the declaration of
// older documents promises.
bool declaresSingleByte(const std::string& text) {
    size_t end = text.find("?>");
    std::string decl = UpperCaseRus(text.substr(0, end == std::string::npos ? 0 : end));
    return decl.find("WINDOWS-125") != std::string::npos;
}

std::vector<std::string> splitSortNames(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void reportDamagedOnce(const std::string& key, const std::string& what) {
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard lock(m);
    if (!reported.insert(key).second) return;
    WriteErrorLog("Настройки реестра " + key + " повреждены (" + what + "); взяты прежние настройки столбцов");
}

} // namespace

// ---- the key --------------------------------------------------------------------------------------

std::string TqxDBGrid::SettingFormName() const {
    if (!IsEmptyStr(GridOwnerName)) return UpperCaseRus(GridOwnerName);
    for (Component* o = owner(); o; o = o->owner())
        if (dynamic_cast<Form*>(o)) return UpperCaseRus(o->name());
    return owner() ? UpperCaseRus(owner()->name()) : std::string();
}

std::string TqxDBGrid::SettingGridName() const { return UpperCaseRus(name()); }

// ---- columns and bands -------------------------------------------------------------------------------

void TqxDBGrid::SnapshotColumns() {
    if (!currentDefs_) currentDefs_ = std::make_unique<TqxColumnDefs>();
    currentDefs_->Clear();
    int visibleIndex = 0;
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* c = column(i);
        if (!c->visible()) continue;
        TqxColumnDef d;
        d.Caption = c->caption();
        d.FieldName = c->fieldName();
        d.Index = visibleIndex++;
        d.Width = c->width();
        d.ReadOnly = c->readOnly();
        d.CheckBox = c->isCheckBox();
        d.ImageCombo = c->isImageCombo();
        d.ImageIndex = d.ImageCombo && !c->imageItems().empty() ? c->imageItems().front().imageIndex : -1;
        currentDefs_->Add(std::move(d));
    }
}

void TqxDBGrid::FixBands() {
    int inFrozen = 0;
    for (int i = 0; i < columnCount(); ++i)
        if (column(i)->band() == 0) ++inFrozen;
    if ((fixedColumn_ <= 0 && inFrozen > 0) || (fixedColumn_ > 0 && inFrozen < fixedColumn_))
        setFixedColumnCount(fixedColumn_);
}

// ---- floating panels in the document -------------------------------------------------------------------

void TqxDBGrid::SaveFloatPanels(pugi::xml_node Element) const {
    for (const auto& p : FloatPanels) {
        TqxDropBox* b = p.get();
        if (!b) continue;
        pugi::xml_node el = Element.append_child("FloatPanel");
        b->SaveItems(el, true);
        if (DockPanel* panel = b->dockedPanel(); panel && b->dockSite()) {
            DockSite* site = b->dockSite();
            el.append_attribute("Left") = site->left();
            el.append_attribute("DockParentName") = site->name().c_str();
            el.append_attribute("DockParentWidth") = panel->width();
            el.append_attribute("DockParentHeight") = panel->height();
            el.append_attribute("DockType") = b->dockType();
            el.append_attribute("DockIndex") = b->dockIndex();
            el.append_attribute("Name") = b->name().c_str();
            el.append_attribute("Top") = panel->top();
            el.append_attribute("Width") = panel->width();
            el.append_attribute("Height") = panel->height();
            el.append_attribute("Visible") = boolText(panel->visible());
            continue;
        }
        el.append_attribute("Left") = b->left();
        el.append_attribute("ParentName") = "";
        el.append_attribute("Name") = b->name().c_str();
        el.append_attribute("Top") = b->top();
        el.append_attribute("Width") = b->width();
        el.append_attribute("Height") = b->height();
        el.append_attribute("Visible") = boolText(b->visible());
    }
}

void TqxDBGrid::LoadFloatPanels(pugi::xml_node Element) {
    FreeFloatPanels();
    if (!Element) return;
    Component* o = owner() ? owner() : this;
    for (pugi::xml_node el : Element.children("FloatPanel")) {
        auto* box = o->make<TqxDropBox>();
        box->SetGrid(this);
        box->StateImages = GridStatusImages();
        box->hide();
        FloatPanels.emplace_back(box);
        const std::string dockParent = el.attribute("DockParentName").value();
        if (dockParent.empty()) {
            box->setBounds(readInt(el.attribute("Left"), 0), readInt(el.attribute("Top"), 0),
                           readInt(el.attribute("Width"), 0), readInt(el.attribute("Height"), 0));
            if (readBool(el.attribute("Visible"), true)) box->show();
        } else if (DockSite* site = findDockSite(*this, dockParent)) {
            // A docked panel goes back into its site; without the site it stays hidden.
            box->DockInto(site, readInt(el.attribute("DockType"), 0));
            DockPanel* panel = box->dockedPanel();
            site->setBounds(site->left(), site->top(), readInt(el.attribute("DockParentWidth"), site->width()),
                            readInt(el.attribute("DockParentHeight"), site->height()));
            panel->setBounds(readInt(el.attribute("Left"), 0), readInt(el.attribute("Top"), 0),
                             readInt(el.attribute("Width"), 0), readInt(el.attribute("Height"), 0));
            box->setPanelVisible(readBool(el.attribute("Visible"), true));
        }
        std::string name = el.attribute("Name").value();
        if (!name.empty() && !o->findComponent(name)) box->setName(name);
        box->LoadItems(el);
    }
}

// ---- the document ---------------------------------------------------------------------------------------

std::string TqxDBGrid::BuildUserSettingXml() const {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "windows-1252";
    pugi::xml_node root = doc.append_child("UserSettings");
    root.append_attribute("GridMode") = boolText(gridMode());
    root.append_attribute("SortFieldName") = (!sortFieldNameFew_.empty() ? sortFieldNameFew_ : sortFieldName_).c_str();
    root.append_attribute("SearchFieldName") = SearchFieldName.c_str();
    root.append_attribute("FixedColumn") = fixedColumn_;
    root.append_attribute("Font") = FontToString(font()).c_str();
    root.append_attribute("HighlightAlternationRows") = boolText(HighlightAlternationRows);
    root.append_attribute("HighlightAlternationRowsColor") = std::to_string(HighlightAlternationRowsColor).c_str();
    SaveFloatPanels(root.append_child("DropPanels"));
    pugi::xml_node cols = root.append_child("Columns");
    for (int pos = 0; pos < columnCount(); ++pos) {
        pugi::xml_node el = cols.append_child("Column");
        GridColumn* c = ColumnByPos(pos);
        if (!c) continue;
        el.append_attribute("Caption") = c->caption().c_str();
        el.append_attribute("FieldName") = c->fieldName().c_str();
        el.append_attribute("GroupIndex") = c->groupIndex();
        el.append_attribute("Index") = c->positionInBand();
        el.append_attribute("BandIndex") = c->band();
        el.append_attribute("Width") = c->width();
        el.append_attribute("Visible") = boolText(c->visible());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    std::string text;
    for (char ch : out.str()) {
        if (ch == '\n') text += '\r';
        text += ch;
    }
    return qx::os::utf8ToCp1251(text);
}

void TqxDBGrid::ApplyUserSettingXml(const std::string& Text) {
    std::string text = declaresSingleByte(Text) ? qx::os::cp1251ToUtf8(Text) : Text;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!parsed) throw std::runtime_error(std::string("Настройки реестра: ") + parsed.description());
    pugi::xml_node root = doc.child("UserSettings");
    if (!root) throw std::runtime_error("Настройки реестра: нет элемента UserSettings");

    SetGridMode(readBool(root.attribute("GridMode"), true));

    // Only names of the grid's columns are kept: the sort reaches the
    // statement later.
    std::string stored = root.attribute("SortFieldName").value();
    if (!stored.empty() && ColumnByField(stored)) sortFieldName_ = stored;
    SortFieldList.clear();
    for (const std::string& n : splitSortNames(stored))
        if (ColumnByField(n) && std::find(SortFieldList.begin(), SortFieldList.end(), n) == SortFieldList.end())
            SortFieldList.push_back(n);
    sortFieldNameFew_.clear();
    for (const std::string& n : SortFieldList) sortFieldNameFew_ += (sortFieldNameFew_.empty() ? "" : ", ") + n;

    SearchFieldName = root.attribute("SearchFieldName").value();
    if (!ColumnByField(SearchFieldName)) SearchFieldName.clear();
    fixedColumn_ = std::clamp(readInt(root.attribute("FixedColumn"), 0), 0, columnCount());
    std::string fontText = root.attribute("Font").value();
    SetGridFont(StringToFont(fontText));
    if (root.attribute("HighlightAlternationRows"))
        HighlightAlternationRows = readBool(root.attribute("HighlightAlternationRows"), HighlightAlternationRows);
    if (root.attribute("HighlightAlternationRowsColor"))
        HighlightAlternationRowsColor =
            Color(readInt(root.attribute("HighlightAlternationRowsColor"), int(HighlightAlternationRowsColor)));

    for (int i = 0; i < columnCount(); ++i) column(i)->setSortOrder(SortOrder::None);
    for (pugi::xml_node el : root.child("Columns").children()) {
        if (std::string(el.name()) != "Column") continue;
        GridColumn* c = ColumnByField(el.attribute("FieldName").value());
        if (!c || std::string(el.attribute("FieldName").value()).empty()) continue;
        if (std::find_if(SortFieldList.begin(), SortFieldList.end(),
                         [&](const std::string& s) { return qx::db::sameName(s, c->fieldName()); }) != SortFieldList.end())
            c->setSortOrder(SortOrder::Ascending);
        // Stored numbers are held to what a grid can have: a damaged one
        // must not reach the layout's arithmetic.
        if (showGroupBox()) c->setGroupIndex(std::clamp(readInt(el.attribute("GroupIndex"), 0), 0, columnCount()));
        c->setBand(readInt(el.attribute("BandIndex"), 1) == 0 ? 0 : 1);
        c->setPositionInBand(std::clamp(readInt(el.attribute("Index"), 0), 0, columnCount()));
        c->setWidth(std::clamp(readInt(el.attribute("Width"), 0), 0, 10000));
        c->setVisible(readBool(el.attribute("Visible"), false));
    }
    FixBands();
    LoadFloatPanels(root.child("DropPanels"));
}

// ---- the store ---------------------------------------------------------------------------------------------

void TqxDBGrid::LoadUserSetting(int IdUser) {
    if (!storedDefs_) storedDefs_ = std::make_unique<TqxColumnDefs>();
    SetFixedColumn(0);
    SnapshotColumns();
    SearchFieldName.clear();
    SetSortFieldName("");
    TGridSettingKey key{GridProfileUserId > 0 ? GridProfileUserId : IdUser, SettingFormName(), SettingGridName()};
    std::optional<TGridSettingRow> row = ReadGridSetting(key);
    bool applied = false;
    std::string text = row ? row->Settings : std::string();
    if (!text.empty()) {
        if (text.rfind("<?xml version=", 0) == 0) {
            // A damaged layout is reported once and the grid opens with its
            // own columns, rather than refusing its window at every opening.
            try {
                LastSavedSettings = text;
                ApplyUserSettingXml(text);
                applied = true;
            } catch (const std::exception& e) {
                LastSavedSettings.clear();
                reportDamagedOnce(key.FormName + "." + key.GridName, e.what());
            }
        } else {
            try {
                // A grid's layout is a few kilobytes of XML; a blob that would
                // inflate past this is damaged, not a layout.
                constexpr std::size_t kMaxLayoutBytes = 16u << 20;
                std::string inflated = DecompressString(text, kMaxLayoutBytes);
                LastSavedSettings = inflated;
                ApplyUserSettingXml(inflated);
                applied = true;
            } catch (const std::exception& e) {
                LastSavedSettings.clear();
                reportDamagedOnce(key.FormName + "." + key.GridName, e.what());
            }
        }
    }
    if (!applied) {
        if (row) {
            currentFontText_ = row->GridFont;
            if (!IsEmptyStr(row->GridFont)) SetGridFont(TextToFont(row->GridFont));
        }
        storedDefs_->LoadRows(ReadGridColumnSettings(key), *currentDefs_);
        if (storedDefs_->Count() > 0) {
            for (int i = 0; i < columnCount(); ++i) column(i)->setVisible(false);
            for (int k = 0; k < storedDefs_->Count(); ++k)
                if (const TqxColumnDef& d = storedDefs_->Items(k); GridColumn* c = ColumnByField(d.FieldName)) {
                    c->setVisible(true);
                    c->setWidth(d.Width);
                    c->setTitleAlignment(Alignment::Center);
                }
        }
    }
    AddServiceColumns();
    ColumnPosChanged();
    changed(Change::Structure);
}

bool TqxDBGrid::UseGridSetting() {
    return csCommonSetting &&
           csCommonSetting->ReadBool("ИНТЕРФЕЙС", "UseGridSetting", false, "Настраивать внешний вид реестров");
}

bool TqxDBGrid::LoadLayoutOfUser() {
    if (!UseGridSetting()) return false;
    SetRuntimePropEditor(true);
    LoadUserSetting(GridUserId);
    return true;
}

void TqxDBGrid::SaveLayoutOfUser() {
    // Only a layout that was loaded is stored: the setting may have been
    // switched on while the form was open.
    if (!storedDefs_ || !UseGridSetting()) return;
    SaveUserSetting(GridUserId, GridProfileUserId);
}

void TqxDBGrid::SaveUserSetting(int IdUser, int IdUserProfile) {
    std::string xml = BuildUserSettingXml();
    if (IdUserProfile > 0 || xml == LastSavedSettings) return;
    TGridSettingKey key{IdUser, SettingFormName(), SettingGridName()};
    TGridSettingRow row;
    row.GridFont = currentDefs_ ? (currentFontText_.empty() ? FontToText(Font{}) : currentFontText_) : std::string();
    row.SortFieldName = sortFieldNameFew_;
    row.SearchFieldName = SearchFieldName;
    row.nFixedColumn = fixedColumn_;
    try {
        WriteGridSettingDocument(key, CompressString(xml), row);
        // What is stored now is the state to compare the next save with.
        LastSavedSettings = xml;
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Настройки реестра не сохранены: ") + e.what());
    }
}

bool TqxDBGrid::ClearUserSetting(int IdUser, bool Ask) {
    if (!currentDefs_ || !storedDefs_) return false;
    if (Ask && !AskQuestion("очистка настроек", "Обнаружена ошибка в предпочтениях пользователя!\rОчистить настройки?"))
        return false;
    ClearGridSetting({IdUser, SettingFormName(), SettingGridName()}, true);
    return true;
}
