/*
 * Keeps a map from record id, written as decimal text, to a bookmark, and fills it from grid keys,
 * a pass over the data set or an id file. These ways of marking meet in DoMarkRecord, which
 * ignores duplicates and raises the event but leaves the panel alone, so a batch refreshes it once
 * at its end. ReplaceMarks goes round that path and writes the map directly. Reading the current
 * record needs both Grid and FieldId set beforehand; until then currentId answers 0.
 */
#include "ui/base/qxInsertRecord.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/FileReplace.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/csFileDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;
namespace db = qx::db;

bool TqxInsertRecord::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return UpperCaseRus(a) < UpperCaseRus(b);
}

TqxInsertRecord::TqxInsertRecord(Component* owner) : Component(owner) {
    ChooseFile = [](const std::string& Title) {
        TcsOpenDialog dlg;
        dlg.Filter = "Ins файлы|*.INS";
        dlg.InitialDir = Title;
        return dlg.Execute() ? dlg.FileName : std::string();
    };
}

void TqxInsertRecord::SetFieldId(const std::string& Name) {
    fieldId_ = Name;
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    for (char& c : fieldId_) c = char(std::toupper(static_cast<unsigned char>(c)));
}

void TqxInsertRecord::SetFieldIns(const std::string& Name) {
    fieldIns_ = Name;
    for (char& c : fieldIns_) c = char(std::toupper(static_cast<unsigned char>(c)));
}

std::vector<std::string> TqxInsertRecord::Marks() const {
    std::vector<std::string> out;
    for (const auto& [id, mark] : marks_) out.push_back(id);
    return out;
}

db::DataSet* TqxInsertRecord::dataSet() const {
    DataGrid* g = Grid.get();
    return g ? g->dataSet() : nullptr;
}

// Answers 0 for "no record": no grid, a closed or empty set, no FieldId, an unknown field or a
// null key. ToggleMark and MarkAll rely on this to pass over such rows.
int TqxInsertRecord::currentId() const {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty() || fieldId_.empty()) return 0;
    db::Field* f = ds->findField(fieldId_);
    return f && !f->isNull() ? f->asInteger() : 0;
}

void TqxInsertRecord::DoMarkRecord(int Id) {
    std::string key = std::to_string(Id);
    // A repeated id keeps its first bookmark and raises no second event.
    if (marks_.count(key)) return;
    db::Bookmark mark;
    // A bookmark is taken only while the set stands on this very record. Other ids, such as those
    // read from a file, get an empty one, and GotoMarkedRecord then searches by key.
    if (db::DataSet* ds = dataSet(); ds && !fieldId_.empty() && currentId() == Id) mark = ds->bookmark();
    marks_.emplace(key, mark);
    if (OnAfterInsertRecord) OnAfterInsertRecord(Id);
}

void TqxInsertRecord::MarkRecord(int Id) {
    DoMarkRecord(Id);
    RefreshInsertPanel();
}

void TqxInsertRecord::UnmarkRecord(int Id) {
    auto it = marks_.find(std::to_string(Id));
    if (it != marks_.end()) {
        // The event comes before the erase, so IsMarked(Id) is still true inside the handler. The
        // handler must not remove this mark itself, because the iterator is used afterwards.
        if (OnBeforeUnInsertRecord) OnBeforeUnInsertRecord(Id);
        marks_.erase(it);
    }
    RefreshInsertPanel();
}

void TqxInsertRecord::ToggleMark(int Id) {
    if (Id <= 0) return;
    if (IsMarked(Id)) UnmarkRecord(Id);
    else MarkRecord(Id);
}

void TqxInsertRecord::MarkAll() {
    db::DataSet* ds = dataSet();
    if (ds && ds->active()) {
        TWaitMessage wait;
        // The scroll handler is taken off for the pass so that it does not run for each row; it is
        // put back and called once at the end, when the set is on its first row again.
        db::DataSet::Event handler = ds->afterScroll;
        ds->afterScroll = nullptr;
        ds->disableControls();
        try {
            int n = 0;
            for (ds->first(); !ds->eof(); ds->next(), ++n) {
                // Counting starts at 0, so the first message comes at the 301st row and the next
                // at n = 400, 500 and so on; shorter sets show none.
                if (n == 300) wait.ShowMessage("Отметка всех записей");
                else if (n > 300 && n % 100 == 0) wait.ShowMessage("Отметка всех записей: " + std::to_string(n));
                // A record without a key (0 or empty) is not marked.
                if (int id = currentId(); id > 0) DoMarkRecord(id);
            }
        } catch (...) {
            // the marks made so far stay
        }
        // The return to the first row has its own try block, so a failure here cannot skip
        // enabling the controls and restoring the handler.
        try {
            ds->first();
        } catch (...) {
            // An empty or closed set has no first row to go to.
        }
        ds->enableControls();
        ds->afterScroll = handler;
        if (handler) handler(*ds);
    }
    RefreshInsertPanel();
}

void TqxInsertRecord::UnmarkAll() {
    while (!marks_.empty()) {
        // Erasing invalidates the iterator, so each round starts from begin() again.
        auto it = marks_.begin();
        int id = std::atoi(it->first.c_str());
        if (OnBeforeUnInsertRecord) OnBeforeUnInsertRecord(id);
        marks_.erase(it);
    }
    RefreshInsertPanel();
    if (DataGrid* g = Grid.get()) g->linkChanged(Change::Data);
}

void TqxInsertRecord::ReplaceMarks(const std::vector<int>& Ids) {
    marks_.clear();
    // Ids given twice collapse into one mark: 5, 5, 7 leaves two. With empty bookmarks,
    // GotoMarkedRecord finds these records by key.
    for (int id : Ids) marks_.emplace(std::to_string(id), db::Bookmark{});
}

void TqxInsertRecord::GridKeyDown(KeyCode Key, ShiftState Shift) {
    ShiftState m = shift::keys(Shift);
    db::DataSet* ds = dataSet();
    bool editing = ds && ds->editing();
    // With the seven low bits of Shift all set, Space toggles the mark but leaves the focus where
    // it is; with Shift 0 it also steps one row down.
    bool all7 = (Shift & 127u) == 127u;
    if (Key == vk::Space && (Shift == 0 || all7)) {
        if (!editing && !(SearchRunning && SearchRunning())) {
            // The toggle must precede the focus move, since currentId reads the row the set stands
            // on.
            ToggleMark(currentId());
            if (Shift == 0) {
                try {
                    if (DataGrid* g = Grid.get(); g && g->focusedRow() + 1 < g->rowCount())
                        g->setFocusedRow(g->focusedRow() + 1);
                } catch (...) {
                    // The last row keeps the focus.
                }
            }
        }
    } else if (Key == 'A' && m == shift::Ctrl) {
        if (!editing) MarkAll();
    } else if (Key == 'D' && m == shift::Ctrl) {
        if (!editing) UnmarkAll();
    }
    if ((m & shift::Ctrl) && (m & shift::Alt)) {
        if (Key == 'C') SaveMarksToFile();
        else if (Key == 'V') LoadMarksFromFile();
    }
}

void TqxInsertRecord::GotoMarkedRecord(int Id) {
    auto it = marks_.find(std::to_string(Id));
    db::DataSet* ds = dataSet();
    if (it == marks_.end() || !ds) return;
    if (!it->second.empty()) {
        try {
            if (ds->bookmarkValid(it->second)) ds->gotoBookmark(it->second);
        } catch (...) {
            // The row of the bookmark is gone: the set stays where it is.
        }
    }
    // Covers an empty or invalid bookmark as well as one that led to a different record.
    if (currentId() != Id) ds->locate(fieldId_, db::Value(Id));
}

namespace {

std::string withInsExtension(std::string name) {
    // The length test comes first because size() - 4 would wrap round for shorter names. "list"
    // becomes "list.INS", "list.ins" stays, and "list.txt" becomes "list.txt.INS".
    if (name.size() < 4 || UpperCaseRus(name.substr(name.size() - 4)) != ".INS") name += ".INS";
    return name;
}

} // namespace

void TqxInsertRecord::WriteMarksFile(const std::string& FileName) const {
    std::string data;
    for (const auto& [id, mark] : marks_) data += id + "\r\n";
    qx::os::replaceFile(FileName, data);
}

int TqxInsertRecord::ReadMarksFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    std::string line;
    int skipped = 0;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        // At most nine digits are accepted, so the largest id, 999999999, fits an int. "12a",
        // "-5", "0" and ten-digit numbers count as skipped, blank lines do not, and "007" marks 7.
        // A file that cannot be opened yields no lines and answers 0.
        bool number = !t.empty() && t.size() < 10 && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        int id = number ? std::atoi(t.c_str()) : 0;
        if (id > 0) DoMarkRecord(id);
        else if (!t.empty()) ++skipped;
    }
    return skipped;
}

void TqxInsertRecord::SaveMarksToFile() {
    if (marks_.empty()) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    std::string name = ChooseFile ? ChooseFile("Сохранить в файле") : std::string();
    if (name.empty()) return;
    // The extension is completed before the existence test, so the overwrite question concerns the
    // file really written.
    name = withInsExtension(name);
    if (std::filesystem::exists(name) &&
        !AskQuestion("Запись данных", "Файл '" + name + "' существует. " + "Переписать ?"))
        return;
    try {
        WriteMarksFile(name);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    ShowInfo("Файл '" + name + "' сформирован. ");
}

void TqxInsertRecord::LoadMarksFromFile() {
    std::string name = ChooseFile ? ChooseFile("Загрузить из файла") : std::string();
    if (name.empty()) return;
    name = withInsExtension(name);
    if (!std::filesystem::exists(name)) {
        ShowInfo("Файл '" + name + "' не найден. ");
        return;
    }
    // The difference in counts reports new marks only: with 5 already marked, a file holding 5, 7,
    // 7 reports 1.
    int before = GetMarkedCount();
    int skipped = ReadMarksFile(name);
    if (skipped > 0)
        WriteErrorLog("Файл '" + name + "': пропущено строк без номера записи: " + std::to_string(skipped));
    RefreshInsertPanel();
    if (DataGrid* g = Grid.get()) g->linkChanged(Change::Data);
    ShowInfo("Отмечено " + std::to_string(GetMarkedCount() - before) + " записей");
}

void TqxInsertRecord::ChooseWorkList(const std::string& Caption, int CurrentId) {
    // Cleared first, so a cancelled question leaves WorkList empty and the caller has nothing to
    // process. Without marks the current record is taken unasked.
    WorkList.clear();
    if (marks_.empty()) {
        WorkList.push_back(std::to_string(CurrentId));
        return;
    }
    int answer = AnyDialog(Caption, "В списке есть отмеченные документы. Обрабатывать: ",
                           "!Текущий(bkOk),Отмеченные(bkAll),Отмена(bkCancel)");
    if (answer == 1) WorkList.push_back(std::to_string(CurrentId));
    else if (answer == 2) WorkList = Marks();
}

std::string TqxInsertRecord::GetMarkedList() const {
    std::string out;
    for (const auto& [id, mark] : marks_) out += id + ",";
    return out;
}

int TqxInsertRecord::GetMarkIconIndex(int Row) const {
    DataGrid* g = Grid.get();
    if (!g || g->rowKind(Row) != DataGrid::RowKind::Data) return 0;
    db::DataSet* ds = g->dataSet();
    // The key is read through the grid's own key field, not FieldId, and compared as text, so the
    // value 7 matches the mark "7". Rows that are not data rows have already answered 0.
    int fi = ds ? ds->fieldIndex(g->keyFieldName()) : -1;
    int d = g->dataRow(Row);
    if (fi < 0 || d < 0) return 0;
    db::Value v = ds->displayValue(d, fi);
    if (v.isNull()) return 0;
    return marks_.count(v.asString()) ? 1 : 0;
}

void TqxInsertRecord::RefreshInsertPanel() {
    if (Panel* p = InsertPanel.get()) {
        std::string text = "Отмечено записей:   " + std::to_string(marks_.size()) + "   ";
        // Caption and visibility are set only when they differ, while the event below is raised on
        // every call, even without a panel.
        if (p->caption() != text) p->setCaption(text);
        bool show = !marks_.empty();
        if (p->visible() != show) p->setVisible(show);
    }
    if (OnRefreshInsertPanel) OnRefreshInsertPanel(this);
}

