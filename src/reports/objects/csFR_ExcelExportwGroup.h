#pragma once

// TcsExcelExportwGroup ("Экспорт в Excel с группировкой"): a dataset of the
// report sent to a workbook of the program's own: the header lines, the
// column titles, the records, a summary row, each area in its font and
// border, columns as wide as the chosen style says; then, by the fields of
// ColumnsForGroup, header rows above the runs of equal values with the
// records grouped under them; saved as .xls, .xlsx, CSV, text, dBASE or
// HTML. Report scripts call EXPORTTOFILE, EXPORTTOFILEWGROUP, SAVETOFILE,
// EXPORTTOEXCEL, EXPORTPREVIEW, DISCONNECT and MAKEGROUPS by name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CellFormat.h"
#include "core/report/ReportObjects.h"

namespace qx::analysis {
class Workbook;
class Worksheet;
} // namespace qx::analysis

namespace qx::ui {
class DataGrid;
}

namespace qx::reports {

class TcsExcelExportwGroup : public qx::report::TfrNonVisualControl {
public:
    TcsExcelExportwGroup();
    ~TcsExcelExportwGroup() override;
    std::string ClassName() const override { return "TcsExcelExportwGroup"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string NameBase() const override { return "ExcelExport"; }

    // The settings (the template keeps every one).
    std::vector<std::string> HeaderText, ColumnTitles, SummaryFields, CrossRowFields, CrossColumnFields, ColumnsForGroup;
    int BeginColumnData = 1, BeginColumnHeader = 1, BeginRowData = 2, BeginRowHeader = 1, BeginRowTitles = 1;
    int BlockOfRecords = 20;
    int ConnectTo = 0;  // 0 a new Excel, 1 a new workbook, 2 a new sheet
    bool ExcelVisible = true;
    bool ShowTitles = true;
    int StyleColumnWidth = 0;  // 0 default, 1 owner, 2 autofit, 3 display width, 4 data size, 5 enhanced autofit
    int SummaryFunction = 0;   // 0 SUM, 1 MIN, 2 MAX
    int SummarySelection = 0;  // 0 none, 1 the numbers, 2 SummaryFields
    std::string WorkSheetName;
    TxlFont FontData, FontGroupHeader, FontHeader, FontSummary, FontTitles;
    TCellBorder BorderData, BorderGroupHeader, BorderHeader, BorderSummary, BorderTitles;
    // The bound dataset's name ("" when none is bound).
    std::string DataSetName;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    // The workbook of the last export (nullptr after DISCONNECT).
    qx::analysis::Workbook* Exported() const { return book_.get(); }

    // The steps behind the methods.
    bool ExportToExcel();
    void MakeGroups();
    // Saves the exported workbook: "CSV" comma-separated, "HTM"/"HTML" an
    // HTML table, anything else by the file's extension (.xls, .xlsx, .txt,
    // .dbf; another extension as .xls). False after a box when it fails.
    bool SaveTo(const std::string& fileName, const std::string& format);
    void Disconnect();
    // Shows the exported sheet as it prints (the program's grid printout as
    // PDF, opened with the desktop's viewer); false after a box when it cannot.
    bool Preview();
    // What shows a grid's printout; tests replace it.
    static std::function<bool(qx::ui::DataGrid& grid, const std::string& title, std::string& error)>& PreviewRunner();

private:
    qx::report::TfrDataset* dataset() const;
    std::string askFileName() const;
    std::unique_ptr<qx::analysis::Workbook> book_;
    qx::analysis::Worksheet* sheet_ = nullptr;
};

} // namespace qx::reports
