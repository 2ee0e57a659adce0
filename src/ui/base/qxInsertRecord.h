#pragma once

// `TqxInsertRecord`: the set of marked records of one list grid. Marks are
// the integer keys of the records (so they survive requeries), kept in text
// order; the grid keys Space, Ctrl+A and Ctrl+D mark, and Ctrl+Alt+C and
// Ctrl+Alt+V save and load them as an ".INS" file (one positive id per
// line). Before a batch action ChooseWorkList asks whether the current
// record or the marked ones are meant.
//
// Also here: `TSymbolInGrid` (the characters grids draw for a mark, a true
// boolean and a deleted row) and `TcsEdit`.

#include "core/data/GridSymbols.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Component.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TqxInsertRecord : public qx::ui::Component {
public:
    using TqxInsertRecordEvent = std::function<void(int IdRecord)>;

    explicit TqxInsertRecord(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TqxInsertRecord"; }

    const std::string& FieldId() const { return fieldId_; }
    void SetFieldId(const std::string& Name);
    // The mark column; FieldId while empty.
    std::string FieldIns() const { return fieldIns_.empty() ? fieldId_ : fieldIns_; }
    bool HasFieldIns() const { return !fieldIns_.empty(); }
    void SetFieldIns(const std::string& Name);
    qx::ui::Watch<qx::ui::DataGrid> Grid;
    qx::ui::Watch<qx::ui::Panel> InsertPanel;
    TqxInsertRecordEvent OnAfterInsertRecord, OnBeforeUnInsertRecord;
    qx::ui::NotifyEvent OnRefreshInsertPanel;
    // Answers whether the grid's own incremental search is being typed.
    std::function<bool()> SearchRunning;

    // The marked ids in text order ("10" before "9").
    std::vector<std::string> Marks() const;
    std::vector<std::string> WorkList;

    int GetMarkedCount() const { return int(marks_.size()); }
    bool IsMarked(int Id) const { return marks_.count(std::to_string(Id)) != 0; }
    void MarkRecord(int Id);
    void DoMarkRecord(int Id);
    void UnmarkRecord(int Id);
    void ToggleMark(int Id);
    void MarkAll();
    void UnmarkAll();
    // Replaces every mark with these ids, quietly: no event, no bookmark,
    // no panel refresh (a list restored from elsewhere).
    void ReplaceMarks(const std::vector<int>& Ids);
    void GridKeyDown(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    void GotoMarkedRecord(int Id);
    // The file dialogs answer the file name; empty when cancelled.
    std::function<std::string(const std::string& Title)> ChooseFile;
    void SaveMarksToFile();
    void LoadMarksFromFile();
    // Writes the marks to a file (temporary file, then renamed over it).
    void WriteMarksFile(const std::string& FileName) const;
    // Marks the ids of a file; answers how many lines were skipped.
    int ReadMarksFile(const std::string& FileName);
    void ChooseWorkList(const std::string& Caption, int CurrentId);
    // "5,7," for the marks 5 and 7.
    std::string GetMarkedList() const;
    // The picture of a row of the grid: 1 marked, 0 otherwise.
    int GetMarkIconIndex(int Row) const;
    void RefreshInsertPanel();

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    qx::db::DataSet* dataSet() const;
    int currentId() const;

    std::string fieldId_, fieldIns_;
    std::map<std::string, qx::db::Bookmark, NoCaseLess> marks_;
};

// The marks as a component a grid owns. Empty values become the defaults at
// the first read: the characters of codes 252, 254 and 251 of the symbol font.
class TSymbolInGrid : public qx::ui::Component, public TGridSymbols {
public:
    explicit TSymbolInGrid(qx::ui::Component* owner = nullptr) : Component(owner) {}
    std::string className() const override { return "TSymbolInGrid"; }
};

class TcsEdit : public qx::ui::Edit {
public:
    explicit TcsEdit(qx::ui::Component* owner = nullptr) : Edit(owner), InitialWidth(width()) {}
    std::string className() const override { return "TcsEdit"; }
    int InitialWidth;
};
