#pragma once

// `TfrmSelReport` "Список отчетов": the choice of one report of a section of
// the report list (or of a list of report ids). Enter or OK takes the row,
// Space marks preview rows for one combined preview, F4 opens the row in a
// designer (with the design right), Ctrl+E mails the template to the
// support address of the settings (hidden while that address is empty).
//
//   TfrmSelReport* f = app().createForm<TfrmSelReport>("frmSelReport");
//   f->OnAcceptReport = [](int Id, bool Verbose) { return CheckReportRight(user, Id, Verbose); };
//   f->SetBranch(5);
//   if (f->showModal() == mr::Ok) RunChosenReport(*f);
//
// A section with one row the user may run takes it without being shown; one
// with none tells so and closes.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <functional>
#include <string>
#include <vector>

class TBDBGrid;
class TcsInsertRecord;
class TFormLayout;
namespace qx::ui {
class Button;
class MenuItem;
class PopupMenu;
class StatusBar;
} // namespace qx::ui

class TfrmSelReport : public qx::ui::Form {
public:
    // The rights rule of a row: (Id, with messages) -> may run.
    using TAcceptReport = std::function<bool(int Id, bool Verbose)>;

    // DesignRight: the user may open reports in a designer (shows F4 and the button).
    explicit TfrmSelReport(qx::ui::Component* owner = nullptr, bool DesignRight = false);
    ~TfrmSelReport() override;
    std::string className() const override { return "TfrmSelReport"; }

    TcsQuery qReport;
    qx::db::DataSource dsReport;
    TBDBGrid* grdReports = nullptr;
    TcsInsertRecord* csInsertRecord = nullptr;
    // Keeps the window's size and position from one showing to the next.
    TFormLayout* FormLayout = nullptr;
    qx::ui::Button *btnDes = nullptr, *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::StatusBar* stbHints = nullptr;
    qx::ui::PopupMenu* pmGrid = nullptr;
    qx::ui::MenuItem *miRun = nullptr, *miExit = nullptr, *miDesigner = nullptr, *miEMail = nullptr;

    TAcceptReport OnAcceptReport;
    // Opens the row in a designer (the window has closed with Cancel by then).
    std::function<void(int Id, int TypeReport, const std::string& FileName)> OnDesign;
    // The address templates are mailed to; empty hides the command.
    std::string SupportMail;
    // Sends a template: the dialog where the user checks address, subject
    // and text is always shown. False when nothing was sent.
    std::function<bool(const std::string& To, const std::string& Subject, const std::string& Text,
                       const std::string& File)>
        OnMailTemplate;
    // The report folder of the templates the rows name.
    std::string ReportPath;

    bool DesignMode = false;
    int IdBranch = 0;

    // ---- the chosen row
    int Id = 0;
    int TypeReport = 0;
    std::string Name;
    std::string fileName;
    std::vector<std::string> ReportExpr;
    // The marked ids, each followed by ",".
    std::string InsertList;

    // Lists the rows of a section.
    void SetBranch(int IdReport);
    // Lists the rows of a query of the owner (kept by the owner; open or opened here).
    void SetReportQuery(TcsQuery& Query);
    bool AcceptReport(int Id);
    // Takes the current row into the state and the report variables
    // IdReport and ReportName, and the marked ids.
    void GetReportProperty();

    // What the buttons allow on the current row.
    void Refreshform();
    // On showing: one row is taken at once, none is told.
    void FormActivate();
    // Enter, double click, OK and "Выбор".
    void Choose();
    void btnDesClick();
    void miEMailClick();
    // The picture of a row of the first column.
    static int RowIconIndex(int TypeReport, const std::string& FileName, bool Marked);
    // A row that runs nothing here: a dialog or a section.
    static bool InertRow(int TypeReport, const std::string& FileName);
    // The query the grid shows (its own or the owner's).
    TcsQuery& Rows() const { return *rows_; }

private:
    void bind(TcsQuery& Query);
    void unbind();
    int currentId() const;
    int currentType() const;
    std::string currentFile() const;
    TcsQuery* rows_ = nullptr;
    bool designRight_ = false;
};

// Runs what the window took: the marked preview reports as one combined
// preview, else the chosen row (a report previewed, a dialog or a script
// told as not available here). Action 1 opens the designer.
bool RunChosenReport(const TfrmSelReport& Form, int Action = 2);

// The choice window over a section of the report list (Action 1: in design
// mode) and the run of the choice; false when cancelled or nothing ran.
bool ChooseReportInBranch(int IdBranch, int Action = 2);
// The same over a list of report ids the user may run ("12,15").
bool ChooseReportOfList(const std::vector<int>& Ids, int Action = 2);
