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
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TBDBGrid;
class TcsInsertRecord;
class TfrmPrintFormEdit;
class TfrmUsersRight;
namespace qx::ui {
class Button;
class ButtonEdit;
class Edit;
class ProgressBar;
class Label;
class ListBox;
class Memo;
class MenuItem;
class Panel;
class PopupMenu;
class Splitter;
class StatusBar;
class ToolBar;
class ToolButton;
class Form;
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
    // The description of the current row (a text file beside its template).
    qx::ui::Memo* memDescription = nullptr;
    qx::ui::PopupMenu* pmGrid = nullptr;
    qx::ui::MenuItem *miShowDescription = nullptr, *miShowUsers = nullptr;
    qx::ui::MenuItem *miInsert = nullptr, *miEdit = nullptr, *miAddFromFolder = nullptr, *miDelete = nullptr, *miCheckFiles = nullptr, *miDeleteMarked = nullptr, *miCopyToFolder = nullptr, *miWhereUsed = nullptr, *miSystemSections = nullptr, *miRefresh = nullptr,
                     *miRebuildTree = nullptr;

    // "Показывать описание": the panel under the grid.
    void SetShowDescription(bool On);
    bool ShowDescription() const { return showDescription_; }
    // "Показать права пользователей": the users window beside the list,
    // following its row (for holders of the right to set up rights only).
    void SetShowUsers(bool On);
    bool ShowUsers() const { return showUsers_; }
    TfrmUsersRight* UsersWindow() const { return users_; }
    // Keeps the window in step with the list's current row (the description
    // and the users window).
    void FollowRow();
    // The description file shown in the panel ("" when none).
    const std::string& DescriptionFile() const { return descriptionFile_; }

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
    // "Изменить": the current row in the card; a changed id moves the rows
    // below it along. False when nothing was saved.
    bool EditCurrent();
    // "Добавить": a new row from the card under the section of ParentForNew.
    bool InsertNew();
    // The card of one row, made on first use and kept with the window.
    TfrmPrintFormEdit* Card();
    // Moves a tree node (AddChild: the target's last child; Insert: before
    // the target) and gives its row the parent node's value as Parent. A
    // node never goes into its own subtree. False when nothing moved.
    bool MoveNode(qx::ui::TreeNode* Node, qx::ui::TreeNode* Target, qx::ui::NodeAttach Mode);
    // A drop of the selected node at a point of the tree: on the icon or
    // label of a node it becomes its child, on the indent left of it its
    // sibling before it; elsewhere it stays.
    bool DropSelectedAt(int X, int Y);
    // "Удалить": the current row after the question.
    void DeleteCurrent();
    // "Сформировать системные разделы": after the question, the sections of
    // the built-in screens and of the user reports; ids taken are passed over.
    // Returns the number of rows made.
    int CreateSystemSections();
    // "Где используется": the screens and settings that offer the row, directly
    // or through a section above it, in the info window.
    void ShowWhereFormUses(int Id);
    // The lines of ShowWhereFormUses for the whole chain of sections.
    static std::vector<std::string> WhereFormUses(int Id);
    // Adds the lines of one id (each line once).
    static void FillListWhereShow(int Id, std::vector<std::string>& List);
    // "Копировать в каталог": the copy window from the report folder.
    void CopyToFolder();
    // "Групповое удаление": the marked rows, after two questions; the tree
    // stays as it is. Returns the number deleted.
    int DeleteMarked();
    // "Проверить наличие": marks the rows whose template file is missing.
    void CheckFiles();
    // "Глобальные переменные": the list of the common report variables
    // (user-defined table CommonVariables); the report variables are loaded
    // again at once and after the list closes. Null when the list cannot
    // be opened.
    qx::ui::Form* ShowGlobalVariables();
    qx::ui::ToolBar* tbSetting = nullptr;
    qx::ui::ToolButton* btnGlobalVariables = nullptr;
    // "Дизайнер": the current row's template in the report designer (shown
    // with the design right; disabled on dialog and script rows).
    qx::ui::ToolButton* btnDesigner = nullptr;
    qx::ui::ToolButton* btnCheckFiles = nullptr;
    qx::ui::ToolButton* btnCopyToFolder = nullptr;
    qx::ui::ToolButton* btnShowUsers = nullptr;
    bool DesignCurrent();
    qx::ui::MenuItem* miGlobalVariables = nullptr;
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
    // Writes the card's values into the row OldId (0: a new row under
    // Parent); false when the Id check was answered "Нет" or the write failed.
    bool writeFromCard(int OldId, int Parent);
    void sortTree(qx::ui::TreeNode* Parent);
    bool choosing_ = false;
    bool showDescription_ = false, showUsers_ = false;
    // The tree follows the list's row (from the showing on, not while a
    // tree selection is being handled); following_ while it does.
    bool treeFollow_ = false, following_ = false;
    std::string descriptionFile_;
    TfrmUsersRight* users_ = nullptr;
    TfrmPrintFormEdit* card_ = nullptr;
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
    qx::ui::Button* btnShowDescription = nullptr;
    // The current file in the designer, and its report in the preview.
    qx::ui::Button *btnDesign = nullptr, *btnPreview = nullptr;
    qx::ui::Memo* memDescription = nullptr;
    qx::ui::StatusBar* stbHints = nullptr;
    qx::ui::PopupMenu* pmFiles = nullptr;

    bool MultiSelect = false;
    std::vector<std::string> Files;

    // A template file of the folder as the list sorts it.
    struct FileEntry {
        std::string Name, Type;
        uintmax_t Size = 0;
        int64_t Date = 0;  // seconds
    };
    enum SortColumn { ByName = 0, BySize = 1, ByType = 2, ByDate = 3 };
    // Sorts by a column, ascending; the same column again reverses the order
    // (the newest first is the ascending order of dates).
    void SortBy(int Column);
    const std::vector<FileEntry>& Entries() const { return entries_; }
    // "Показать описание": the description of the selected file below the list.
    void SetShowDescription(bool On);
    // The selection changed (a click in the list): the description follows;
    // an edited one is saved after "Сохранить изменения?".
    void FileClicked();
    const std::string& DescriptionFile() const { return descriptionFile_; }

    // Lists the template files of the folder, sorted by name.
    void SetFolder(const std::string& Folder);
    std::string Folder() const;
    // The path of the file the cursor is on; empty when the list is empty.
    std::string CurrentFile() const;
    // The chosen names into Files (the current one when none is marked).
    bool TakeChoice();

    // The template files of a folder, by name.
    static std::vector<std::string> ReportFilesOf(const std::string& Folder);

private:
    void showEntries();
    void saveDescriptionIfEdited();
    std::vector<FileEntry> entries_;
    int sortColumn_ = ByName;
    bool sortDescending_ = false;
    bool showDescription_ = false;
    std::string descriptionFile_, lastText_;
};

// The description file of a report file in a folder: its name up to the
// first "." with ".txt"; "" when it would lie outside the folder.
std::string ReportDescriptionFile(const std::string& Folder, const std::string& FileName);

// `TfrmCopyReports` "Копирование печатных форм": copies the template files
// of the set-up window's list from one folder ("Откуда") to another
// ("Куда"), a log line per file. A file name that leads out of either
// folder is not copied.
class TfrmCopyReports : public TFormKart {
public:
    explicit TfrmCopyReports(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCopyReports"; }

    qx::ui::ButtonEdit *edtSource = nullptr, *edtTarget = nullptr;
    qx::ui::Button *btnStart = nullptr, *btnExit = nullptr;
    qx::ui::ProgressBar* pbCopy = nullptr;
    qx::ui::Memo* memLog = nullptr;
    qx::ui::StatusBar* stbHints = nullptr;

    // "&Старт": the files of the owner's list (their FileName as stored).
    void Start();
    // The same for a given list of file names.
    void CopyFiles(const std::vector<std::string>& Files);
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
