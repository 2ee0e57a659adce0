#pragma once

// `TfrmPrintFormSetting` "Настройка печатных форм": the administrator's list
// of the report list (ListReports) as a tree of sections beside a grid of
// rows. "Добавить отчеты из каталога" adds rows for template files chosen in
// the report-file picker `TfrmReportsSelect` ("Выбор отчета"); Space marks
// rows. `ChoosePrintForms` opens the same window modally for marking the
// print forms of a kind of movement, an object of accounting or a register.
//
//   std::string ids = ",12,";
//   if (ChoosePrintForms(ids)) grid->SetListId(ids);   // "12,15,"

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class TBDBGrid;
class TcsInsertRecord;
namespace qx::ui {
class Button;
class Edit;
class Label;
class ListBox;
class MenuItem;
class Panel;
class PopupMenu;
class Splitter;
class StatusBar;
class TreeNode;
class TreeView;
} // namespace qx::ui

class TfrmPrintFormSetting : public qx::ui::Form {
public:
    explicit TfrmPrintFormSetting(qx::ui::Component* owner = nullptr);
    ~TfrmPrintFormSetting() override;
    std::string className() const override { return "TfrmPrintFormSetting"; }

    TcsQuery qListReport;
    qx::db::DataSource dsListReport;
    qx::ui::TreeView* TreeReports = nullptr;
    qx::ui::Splitter* Splitter1 = nullptr;
    TBDBGrid* grdReports = nullptr;
    TcsInsertRecord* csInsertRecord = nullptr;
    qx::ui::Label* lblMarked = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::StatusBar* stbHints = nullptr;
    qx::ui::PopupMenu* pmGrid = nullptr;
    qx::ui::MenuItem *miAddFromFolder = nullptr, *miDelete = nullptr, *miCheckFiles = nullptr, *miRefresh = nullptr,
                     *miRebuildTree = nullptr;

    // The id and name of the current row when the window closed.
    int ResultId = 0;
    std::string ResultName;

    // The list's statement: every row (All) or those of :parent.
    void InitQuery(bool All);
    // The tree anew: "Все печатные формы" (every row) and "По разделам" with
    // the sections below it; the first is selected.
    void BuildTree();
    // The list of a node: every row, or the rows of its section.
    void SelectNode(qx::ui::TreeNode* Node);
    // The section new rows go to: the selected node unless it is an entry
    // (then its parent), 0 for "По разделам" and "Все печатные формы".
    int ParentForNew() const;
    // "Добавить отчеты из каталога": a row for each file chosen in the
    // picker, named after the file. False when nothing was added.
    bool AddFromFolder();
    // Adds the rows of these template file names (of the report folder)
    // under Parent; returns the ids given.
    std::vector<int> AddReportFiles(const std::vector<std::string>& Files, int Parent);
    // "Удалить": the current row after the question.
    void DeleteCurrent();
    // "Проверить наличие": marks the rows whose template file is missing.
    void CheckFiles();
    // Marks the rows of a comma list; the counter follows.
    void MarkList(const std::string& IdList);
    // The marked ids, each followed by ",".
    std::string MarkedList() const;
    void RefreshMarkCount();
    // The chooser's buttons (hidden in the set-up use).
    void SetChooseMode(bool On);
    int CurrentId() const;

private:
    void reopenOn(int Id);
    void loadChildren(qx::ui::TreeNode* Node, int Parent, int Depth);
    bool choosing_ = false;
};

// `TfrmReportsSelect` "Выбор отчета": the template files (.frf, .fr3, .fr4)
// of a folder, the report folder at first; Space or a click with Ctrl marks
// several where allowed. After "Ok" Files holds the chosen names without
// their folder.
class TfrmReportsSelect : public qx::ui::Form {
public:
    explicit TfrmReportsSelect(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReportsSelect"; }

    qx::ui::Edit* edtFolder = nullptr;
    qx::ui::ListBox* lstFiles = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::StatusBar* stbHints = nullptr;

    bool MultiSelect = false;
    std::vector<std::string> Files;

    // Lists the template files of the folder, sorted by name.
    void SetFolder(const std::string& Folder);
    std::string Folder() const;
    // The chosen names into Files (the current one when none is marked).
    bool TakeChoice();

    // The template files of a folder, by name.
    static std::vector<std::string> ReportFilesOf(const std::string& Folder);
};

// The set-up window, modeless; it frees itself when closed.
void ShowPrintFormSetting();
// Marking print forms: the window modally with the ids of the list marked;
// on OK the list becomes the marked ids (each followed by ",") and the
// result is true; otherwise the list is left as it was.
bool ChoosePrintForms(std::string& IdList);
// The name a row takes from its template file: "_" as blanks, the last four
// characters (the extension) cut off.
std::string ReportNameOfFile(const std::string& FileName);
