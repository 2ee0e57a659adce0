#pragma once

// The report preview window: the prepared pages drawn at a zoom (10 to 200
// per cent, page width, whole page, two pages), paged with the bar, the keys
// and the wheel, searched for text (F3 finds the next one), printed, saved,
// loaded, exported and mailed. A click or the pointer on an object of a page
// reaches the program's handlers with the object. The window keeps its own
// copy of the prepared pages, so a modeless window may outlive the report
// that made it; it frees itself when closed.
//
//   TfrReport report;  ...
//   ShowReport(report);                 // prepares it and shows the window
//   ShowPreparedReport(report.Prepared, "Остатки", /*modal*/ true);

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/report/PreparedReport.h"
#include "core/report/ReportMail.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printing.h"
#include "platform/ui/TreeView.h"

namespace qx::db {
class DataSet;
}

namespace qx::report {

class TfrReport;

enum class PreviewZoomMode { Percent = 0, PageWidth = 1, WholePage = 2, TwoPages = 3 };

// What the window remembers between windows: the last zoom chosen.
struct PreviewZoom {
    PreviewZoomMode Mode = PreviewZoomMode::Percent;
    int Percent = 100;
};
PreviewZoom& LastPreviewZoom();

// An object of a page under the pointer or clicked.
struct PreviewObjectEvent {
    int Page = 0;  // 0-based
    const PreparedObject* Object = nullptr;
    qx::ui::MouseButton Button = qx::ui::MouseButton::Left;
};

class TfrPreviewForm : public qx::ui::Form {
public:
    explicit TfrPreviewForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrPreviewForm"; }
    QX_ANCESTRY(TfrPreviewForm, Form)

    // The pages shown (copied) and the report's title ("Просмотр: " + title
    // becomes the caption); the first page is shown.
    void SetReport(const TfrPreparedReport& prepared, const std::string& title);
    // The report the pages came from, when it lives as long as the window
    // (a modal window, or a report the window owns): page setup then
    // changes its pages and prepares it again. Null: no page setup.
    void SetSourceReport(TfrReport* report);
    void SetSourceReport(std::unique_ptr<TfrReport> report);
    TfrReport* SourceReport() const { return report_; }
    const TfrPreparedReport& Prepared() const { return prepared_; }
    const std::string& Title() const { return title_; }

    // ---- pages
    int CurPage() const { return curPage_; }  // 0-based
    int PageCount() const { return prepared_.PageCount(); }
    void SetCurPage(int page);
    void NextPage() { SetCurPage(curPage_ + 1); }
    void PriorPage() { SetCurPage(curPage_ - 1); }
    // "Страница 2/5"
    std::string PageText() const;

    // ---- zoom
    PreviewZoomMode ZoomMode() const { return zoomMode_; }
    // The zoom in per cent the pages are drawn at now.
    int Zoom() const;
    void SetZoom(int percent);  // 10 .. 200
    void SetZoomMode(PreviewZoomMode mode);
    // "100%"
    std::string ZoomText() const;

    // ---- find
    // Finds the text (case ignored) in the objects after the last found one,
    // through the following pages; shows and marks the object. False (and a
    // message) when there is no further one.
    bool Find(const std::string& text);
    bool FindNext();
    // The object found last: its page and its index among the page's objects (-1: none).
    int FoundPage() const { return foundPage_; }
    int FoundObject() const { return foundObject_; }
    // Shows the find bar and puts the focus into it.
    void ShowFindBar();

    // ---- what a point of the page area shows (coordinates of sbPages' client)
    const PreparedObject* ObjectAt(int x, int y, int* page = nullptr) const;

    // ---- commands
    void PrintBtnClick();
    void miPrintCurPageClick();
    void miPtintAsTextClick();
    void btnExportToExcel1Click();
    void btnExportToTxt1Click();
    void SaveBtnClick();
    void LoadBtnClick();
    // The page setup dialog with the first page's paper, orientation and
    // margins; on OK every report page takes them, the report is prepared
    // again and shown from the first page. False when cancelled or failed.
    bool PageSetupBtnClick();
    void btnSendTo1Click();
    void miCopyClipboardClick();
    void ExitBtnClick();

    // The buttons of the report's preview-button set (PreviewButton bits
    // of Report.h); a hidden button's key does nothing either. Page setup
    // shows only with a source report, the page editing never (the program
    // has no report designer).
    void SetButtons(unsigned buttons);
    unsigned Buttons() const { return buttons_; }

    // Called after the pages were printed from the window (not when the
    // print was cancelled or failed), with the pages as printed: the report
    // manager writes its print history here.
    std::function<void(const TfrPreparedReport& printed)> OnAfterPrint;

    // The print dialog is shown before printing; off, the pages go at once
    // to the default printer with DefaultCopies.
    bool ShowPrintDialog = true;
    int DefaultCopies = 1;

    // A click and the pointer resting on an object of a page. The
    // process-wide handlers (the report manager's) hear every window.
    std::function<void(const PreviewObjectEvent&)> OnObjectClick, OnObjectHover;
    static std::function<void(TfrPreviewForm&, const PreviewObjectEvent&)>& ObjectClickHandler();
    // The pointer over an object of any window: the pointer the page takes
    // there (unset: the default pointer).
    static std::function<qx::ui::Cursor(TfrPreviewForm&, const PreviewObjectEvent&)>& ObjectHoverHandler();
    // Told when any preview window closes.
    static std::function<void(TfrPreviewForm&)>& CloseHandler();
    // The object the pointer rested on last (null: none), for "Копировать".
    const PreparedObject* LastObject() const;

    // Mail: the server settings (false when mail is not set up).
    static std::function<bool(MailSettings&)>& MailSettingsProvider();

    // ---- controls
    qx::ui::ToolBar* tbPreview = nullptr;
    qx::ui::ToolButton *btnZoom = nullptr, *btnEdit = nullptr, *btnLoad = nullptr, *btnSave = nullptr,
                       *btnExportToExcel = nullptr, *btnExportToTxt = nullptr, *btnSendTo = nullptr,
                       *btnPageSetup = nullptr, *btnPrint = nullptr, *btnFind = nullptr, *btnHelp = nullptr,
                       *btnExit = nullptr, *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr,
                       *btnLast = nullptr;
    qx::ui::Panel* pnlFind = nullptr;
    qx::ui::Edit* edFind = nullptr;
    qx::ui::ScrollBox* sbPages = nullptr;
    // The report's outline beside the pages (shown when it has one); a
    // heading chosen shows its page at its place.
    qx::ui::TreeView* tvOutline = nullptr;
    void ShowOutlineEntry(int index);
    qx::ui::Image *imgPage1 = nullptr, *imgPage2 = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Label *lblPage = nullptr, *lblZoom = nullptr;
    qx::ui::PopupMenu *pmPreview = nullptr, *pmZoom = nullptr;
    qx::ui::MenuItem *miCopyClipboard = nullptr, *miPageWidth = nullptr, *miWholePage = nullptr,
                     *miTwoPages = nullptr, *miEditPage = nullptr, *miAddPage = nullptr, *miDelPage = nullptr,
                     *miPrint = nullptr, *miPrintCurPage = nullptr, *miPrintAsText = nullptr,
                     *miExportToExcel = nullptr, *miExportToTXT = nullptr, *miMailTo = nullptr;

    bool dialogKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;

protected:
    void resized() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    void buildControls();
    void FormKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift);
    void showPages();
    void fillOutline();
    void updateLabels();
    void enableCommands();
    double scale() const;
    void scrollBy(int dx, int dy);
    // Prints pages with the dialog; current: only the current page.
    bool printPages(bool current, bool asText);
    // The file name for an export of that kind ("XLSX", "TXT"); empty when cancelled or declined.
    std::string AskExportFileName(const std::string& kind, const std::string& mask);
    void exportWith(const std::string& filterName, const std::string& kind,
                    const std::map<std::string, std::string>& options);

    TfrPreparedReport prepared_;
    std::string title_;
    TfrReport* report_ = nullptr;
    std::unique_ptr<TfrReport> ownedReport_;
    int curPage_ = 0;
    PreviewZoomMode zoomMode_ = PreviewZoomMode::Percent;
    int zoom_ = 100;
    std::string findText_;
    int foundPage_ = -1, foundObject_ = -1;
    int lastObjectPage_ = -1, lastObjectIndex_ = -1;
    unsigned buttons_ = 0x1df;  // all but help and edit
};

// A new preview window with the pages: modal (returns when it was closed)
// or modeless (returns at once; the window frees itself when closed). The
// zoom is the one chosen last.
TfrPreviewForm* ShowPreparedReport(const TfrPreparedReport& prepared, const std::string& title, bool modal = false);
// Prepares the report and shows it; false when preparing was cancelled (a
// dialog page). Raises ReportError as PrepareReport does. A modal window
// offers page setup on the report; a modeless one only when it owns it.
// The window takes the report's preview buttons and first zoom; afterPrint
// becomes its OnAfterPrint.
bool ShowReport(TfrReport& report, bool modal = false,
                std::function<void(const TfrPreparedReport&)> afterPrint = {});
bool ShowReport(std::unique_ptr<TfrReport> report, bool modal = false,
                std::function<void(const TfrPreparedReport&)> afterPrint = {});

// The print command of prepared pages, shared by the preview window and the
// grids: the print dialog (always for the current page; otherwise unless
// ShowDialog is off), then the pages. False when cancelled or failed (the
// reason was shown); an unattended run writes the pages into a file.
struct PrintCommand {
    std::string Title = "Отчет";
    bool ShowDialog = true;
    int Copies = 1;
    int CurrentPage = -1;  // 0-based: only that page
    bool Landscape = false;
    bool AsText = false;
};
bool PrintWithDialog(const TfrPreparedReport& prepared, const PrintCommand& command);

// The paper sizes page setup offers, in millimetres (portrait); false for an unknown name.
bool PaperSizeMm(const std::string& paper, double& widthMm, double& heightMm);
// Gives every report page of the report the paper, orientation and margins.
void ApplyPageSetup(TfrReport& report, const qx::ui::PageSetup& setup);

// A report of the program's report list previewed with report variables and
// the rows of a list window (null: none). The report manager installs it;
// false when nothing was shown (the reason was shown to the person).
using ListReportPreviewer = std::function<bool(int ReportId, const std::map<std::string, std::string>& Variables,
                                               qx::db::DataSet* Rows)>;
ListReportPreviewer& ListReportPreview();

} // namespace qx::report
