#pragma once

// The report engine's export to Excel 97-2003 ("XLS", "Excel file (*.xls)"):
// the pages of a prepared report become sheets "Page n" (BreakPage) or one
// sheet "Report" with the pages one below the other, written by the
// program's own writer. Its options dialog "Экспорт в Excel." comes before
// the file dialog of the preview; mail and the report actions export with
// no dialog, one sheet, the file not opened.
//
// The filter's properties are its options (name = "1"/"0", ExportPages the
// page list), so that a caller may set them for one export:
// OpenAfterExport, FontFormat, ColorFormat, AlignFormat, RowFormat,
// ColFormat, BorderFormat, BreakPage (all "1" at first), ExportPages
// ("All") and ShowDialog ("1").

#include "analysis/xls/XLSPageGrid.h"
#include "analysis/xls/XLSWorkbook.h"
#include "core/report/ReportExport.h"
#include "platform/ui/Form.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class Button;
class CheckBox;
class Edit;
class GroupBox;
class Label;
} // namespace qx::ui

namespace qx::xls {

// The pages a page list selects ("1,3-5", "2-", "All"): a first element 0
// means every page; -1 ends a list whose item had an empty first bound
// ("3,-5,7" is page 3). An open range ends at `pageCount`. Raises
// std::invalid_argument ("'x' is not a valid integer value") for an item
// that is no number.
std::vector<int> ParseExportPages(const std::string& text, int pageCount);
// Whether page `number` (from 1) is one of them.
bool ExportPageSelected(const std::vector<int>& pages, int number);

// The program-wide switch of the options dialog's "Убрать пробелы в числах":
// off at the start, set by the dialog's OK.
bool& XLSRemoveBlanksInNumbers();

class TfrXLSExport : public qx::report::TfrExportFilter {
public:
    TfrXLSExport();

    bool Flag(const std::string& name) const { return Option(name, "1") == "1"; }
    void SetFlag(const std::string& name, bool on) { Options[name] = on ? "1" : "0"; }
    std::string ExportPages() const { return Option("ExportPages", "All"); }

    // The options dialog when ShowDialog is on; true on OK (and without a
    // dialog).
    bool ShowOptions() override;

    // Opens a written file (the desktop's program for it); tests replace it.
    static std::function<void(const std::string&)>& Opener();

    // The steps of one export, in the order Write calls them.
    void BeginDoc(int pageCount);
    void BeginPage(int number);
    void AddObject(const qx::report::TfrPreparedReport& report, const qx::report::PreparedObject& object);
    void EndPage(const qx::report::PreparedPage& page);
    void WriteFile(const std::string& fileName);

    TXLSWorkbook* Workbook() const { return workbook_.get(); }

protected:
    void Write(const qx::report::TfrPreparedReport& report, const std::string& fileName, int first, int last) override;

private:
    void reset();

    std::unique_ptr<TXLSWorkbook> workbook_;
    TXLSWorksheet* sheet_ = nullptr;
    TXLSPageGrid grid_;
    std::vector<int> pages_;
    int pageNumber_ = 0;
    bool pageSelected_ = false;
    int selectedPages_ = 0;
    int rowOffset_ = 0;
};

// "Экспорт в Excel.": the filter's switches, the page list and the switch
// of blanks in numbers; OK stores them, Отмена leaves everything as it was.
class TfrXLSExportForm : public qx::ui::Form {
public:
    TfrXLSExportForm(qx::ui::Component* owner, TfrXLSExport& filter);
    std::string className() const override { return "TfrXLSExportForm"; }
    QX_ANCESTRY(TfrXLSExportForm, qx::ui::Form)

    qx::ui::CheckBox* chkOpen = nullptr;
    qx::ui::CheckBox* chkBreakPage = nullptr;
    qx::ui::CheckBox* chkFormat = nullptr;
    qx::ui::GroupBox* GroupBox1 = nullptr;
    qx::ui::CheckBox* chkFont = nullptr;
    qx::ui::CheckBox* chkColor = nullptr;
    qx::ui::CheckBox* chkHeight = nullptr;
    qx::ui::CheckBox* chkWidth = nullptr;
    qx::ui::CheckBox* chkAlign = nullptr;
    qx::ui::CheckBox* chkBorder = nullptr;
    qx::ui::CheckBox* chbRemoveSpaces = nullptr;
    qx::ui::Label* Label1 = nullptr;
    qx::ui::Edit* ePage = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    void FormShow();
    void chkFormatClick();
    // Digits, ",", "-" and Backspace are typed; other keys are swallowed.
    static void ePageKeyPress(char32_t& key);
    // The boxes into the filter (OK).
    void StoreOptions();

private:
    TfrXLSExport& filter_;
};

// Registers the filter before the engine's own (once).
void RegisterXLSExportFilter();

} // namespace qx::xls
