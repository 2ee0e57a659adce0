/*
 * Copies a report dataset into a workbook in memory, formats it, optionally groups its rows, and
 * saves or previews the result. Scripts come in through CallMethod, which runs ExportToExcel, then
 * MakeGroups if asked, then SaveTo or Preview. These steps share book_ and sheet_: ExportToExcel
 * creates them, the later steps need them, and Disconnect drops both together because sheet_
 * points into book_. The settings travel through GetProperty and SetProperty for scripts and
 * through Save and Load for templates, and Clone is built on the latter pair.
 */
#include "reports/objects/csFR_ExcelExportwGroup.h"

#include <pugixml.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/RowGroups.h"
#include "analysis/csExcel.h"
#include "platform/ui/GridExport.h"
#include "analysis/Workbook.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportDesign.h"
#include "platform/os/FileReplace.h"
#include "platform/os/TextCase.h"
#include "reports/objects/csCellProperty.h"
#include "ui/base/csFileDialog.h"
#include "platform/os/XmlText.h"

using namespace qx::report;
using qx::analysis::CellLook;
using qx::analysis::Workbook;
using qx::analysis::Worksheet;

namespace qx::reports {

namespace {

std::string egUpper(std::string_view s) { return qx::os::upperLatin(s); }

// Puts line feeds between the lines and none after the last: "a" and "b" give "a\nb". An empty
// list gives an empty text.
std::string egJoin(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// Splits at line feeds and drops a carriage return before them, so "a\r\nb\n" gives "a" and "b"
// with no extra last line. Empty lines in the middle are kept, which matters for ColumnTitles,
// where the position of a line selects the field.
std::vector<std::string> egLines(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string line;
    std::istringstream in{std::string(text)};
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// An empty list writes no element; loadList reads a missing element as empty text and so returns
// an empty list again.
void saveList(pugi::xml_node& node, const char* name, const std::vector<std::string>& lines) {
    if (!lines.empty()) node.append_child(name).text().set(egJoin(lines).c_str());
}

std::vector<std::string> loadList(const pugi::xml_node& node, const char* name) {
    return egLines(node.child(name).text().get());
}

// The look of an area of the export from its font and border record.
CellLook lookOf(const TxlFont& f, const TCellBorder& b) {
    // The style bits are those of the cell dialog: 1 italic, 2 bold, 4 underline, 8 strike-out.
    CellLook l;
    l.FontName = f.Name;
    l.FontSize = f.Size;
    l.Italic = (f.Style & 1) != 0;
    l.Bold = (f.Style & 2) != 0;
    l.Underline = (f.Style & 4) != 0;
    l.StrikeOut = (f.Style & 8) != 0;
    l.FontColor = f.Color;
    l.Wrap = f.WrapText;
    l.Rotation = f.Orientation;
    // No colour and plain white both leave the fill fields at their defaults, so a white
    // background produces an unfilled cell.
    if (b.BackColor != kCellNoColor && b.BackColor != 0xFFFFFF) {
        l.FillPattern = 1;
        l.FillColor = b.BackColor;
    }
    int style = 0;
    // Weight counts only for blContinuous and blLine, where hairline, medium and thick have codes
    // of their own and any other weight gives 1. A double line gives 6 whatever its weight.
    switch (b.LineStyle) {
    case TBorderLineStyle::blNone: style = 0; break;
    case TBorderLineStyle::blContinuous:
    case TBorderLineStyle::blLine:
        style = b.Weight == TBorderWeight::bwHairline ? 7 : b.Weight == TBorderWeight::bwMedium ? 2 : b.Weight == TBorderWeight::bwThick ? 5 : 1;
        break;
    case TBorderLineStyle::blDash: style = 3; break;
    case TBorderLineStyle::blDashDot: style = 9; break;
    case TBorderLineStyle::blDashDotDot: style = 11; break;
    case TBorderLineStyle::blDot: style = 4; break;
    case TBorderLineStyle::blDouble: style = 6; break;
    case TBorderLineStyle::blSlantDashDot: style = 13; break;
    }
    // Each side gets the same line; without a line the colour is set to 0 as well, so a leftover
    // BorderColor does not reach the look.
    for (auto& side : l.Borders) side = {style, style ? b.BorderColor : 0};
    return l;
}

// Writes values only, without looks or formulas; a summary cell appears as its computed value. The
// table starts at row 1 and column 1 whatever the used range starts with, so data placed from row
// 3 has two rows above it, and a sheet without a used range gives an empty table.
std::string htmlOf(const Worksheet& ws) {
    auto esc = [](const std::string& t) { return qx::os::XmlEscape(t); };
    std::string out = "<html><head><meta charset=\"utf-8\"><title>" + esc(ws.name()) + "</title></head><body><table border=\"1\">\n";
    if (auto used = ws.usedRange())
        for (int r = 1; r <= used->last.row; ++r) {
            out += "<tr>";
            for (int c = 1; c <= used->last.col; ++c) out += "<td>" + esc(qx::analysis::CellText(ws.cell(r, c))) + "</td>";
            out += "</tr>\n";
        }
    return out + "</table></body></html>\n";
}

// Removes every apostrophe, not just an enclosing pair: the argument 'CSV' in quotes becomes CSV,
// and a file name with an apostrophe inside loses it.
std::string stripQuotes(std::string s) {
    std::erase(s, '\'');
    return s;
}

} // namespace

// Group headers start with the look of the data cells. These are copies, so a later change of
// FontData or BorderData does not carry over.
TcsExcelExportwGroup::TcsExcelExportwGroup() {
    FontGroupHeader = FontData;
    BorderGroupHeader = BorderData;
    SetBounds(0, 0, 28, 28);
}

TcsExcelExportwGroup::~TcsExcelExportwGroup() = default;

// Copies by saving to a temporary XML node and loading from it. A new setting therefore has to be
// added to both Save and Load, or clones lose it. An open workbook is not part of the copy.
std::unique_ptr<TfrView> TcsExcelExportwGroup::Clone() const {
    auto copy = std::make_unique<TcsExcelExportwGroup>();
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Object");
    Save(node);
    copy->Load(node);
    return copy;
}

// Looks the name up afresh on each call, so no pointer to a dataset is kept. The result is null
// for an empty name, for an object without a report and for a name the report does not find.
TfrDataset* TcsExcelExportwGroup::dataset() const {
    if (DataSetName.empty()) return nullptr;
    TfrReport* report = Report();
    return report ? report->FindDataset(DataSetName) : nullptr;
}

// The base class is asked first, so its names win over those below. Names are compared in upper
// case, lists are returned as text with one entry per line, and DATASET is empty while the stored
// name finds no dataset. An unknown name returns false and leaves the value alone here.
bool TcsExcelExportwGroup::GetProperty(std::string_view name, Variant& value) const {
    if (TfrNonVisualControl::GetProperty(name, value)) return true;
    const std::string n = egUpper(name);
    auto integer = [&](int v) { value = Variant(std::int64_t{v}); };
    if (n == "EXCELVISIBLE") value = Variant(ExcelVisible);
    else if (n == "SHOWTITLES") value = Variant(ShowTitles);
    else if (n == "WORKSHEETNAME") value = Variant(WorkSheetName);
    else if (n == "STYLECOLUMNWIDTH") integer(StyleColumnWidth);
    else if (n == "SUMMARYFUNCTION") integer(SummaryFunction);
    else if (n == "SUMMARYSELECTION") integer(SummarySelection);
    else if (n == "DATASET") value = Variant(dataset() ? DataSetName : std::string());
    else if (n == "BEGINCOLUMNDATA") integer(BeginColumnData);
    else if (n == "BEGINCOLUMNHEADER") integer(BeginColumnHeader);
    else if (n == "BEGINROWDATA") integer(BeginRowData);
    else if (n == "BEGINROWHEADER") integer(BeginRowHeader);
    else if (n == "BEGINROWTITLES") integer(BeginRowTitles);
    else if (n == "BLOCKOFRECORDS") integer(BlockOfRecords);
    else if (n == "CONNECTTO") integer(ConnectTo);
    else if (n == "HEADERTEXT") value = Variant(egJoin(HeaderText));
    else if (n == "COLUMNSFORSUMMARY") value = Variant(egJoin(SummaryFields));
    else if (n == "COLUMNSFORGROUP") value = Variant(egJoin(ColumnsForGroup));
    else if (n == "COLUMNTITLES") value = Variant(egJoin(ColumnTitles));
    else if (n == "CROSSROWFIELDS") value = Variant(egJoin(CrossRowFields));
    else if (n == "CROSSCOLUMNFIELDS") value = Variant(egJoin(CrossColumnFields));
    else return false;
    return true;
}

// Takes the same names as GetProperty, with CONNECTION as a write-only addition. Lists are given
// as text with one entry per line and replace the old list as a whole.
bool TcsExcelExportwGroup::SetProperty(std::string_view name, const Variant& value) {
    if (TfrNonVisualControl::SetProperty(name, value)) return true;
    const std::string n = egUpper(name);
    auto integer = [&] { return static_cast<int>(VarToIntSafe(value)); };
    if (n == "EXCELVISIBLE") ExcelVisible = value.toBool();
    else if (n == "SHOWTITLES") ShowTitles = value.toBool();
    else if (n == "WORKSHEETNAME") WorkSheetName = value.toString();
    else if (n == "STYLECOLUMNWIDTH") StyleColumnWidth = integer();
    else if (n == "SUMMARYFUNCTION") SummaryFunction = integer();
    else if (n == "SUMMARYSELECTION") SummarySelection = integer();
    else if (n == "BEGINCOLUMNDATA") BeginColumnData = integer();
    else if (n == "BEGINCOLUMNHEADER") BeginColumnHeader = integer();
    else if (n == "BEGINROWDATA") BeginRowData = integer();
    else if (n == "BEGINROWHEADER") BeginRowHeader = integer();
    else if (n == "BEGINROWTITLES") BeginRowTitles = integer();
    else if (n == "BLOCKOFRECORDS") BlockOfRecords = integer();
    else if (n == "CONNECTTO") ConnectTo = integer();
    else if (n == "COLUMNSFORSUMMARY") SummaryFields = egLines(value.toString());
    else if (n == "COLUMNSFORGROUP") ColumnsForGroup = egLines(value.toString());
    else if (n == "HEADERTEXT") HeaderText = egLines(value.toString());
    else if (n == "COLUMNTITLES") ColumnTitles = egLines(value.toString());
    else if (n == "CROSSROWFIELDS") CrossRowFields = egLines(value.toString());
    else if (n == "CROSSCOLUMNFIELDS") CrossColumnFields = egLines(value.toString());
    else if (n == "CONNECTION") {
        // CONNECTION is a worded way to set ConnectTo. An unknown word changes nothing, yet the
        // property still counts as handled.
        const std::string c = egUpper(value.toString());
        if (c == "NEWEXCEL") ConnectTo = 0;
        else if (c == "NEWWORKBOOK") ConnectTo = 1;
        else if (c == "NEWWORKSHEET") ConnectTo = 2;
    } else if (n == "DATASET") {
        // The name has to be stored first because dataset() reads the member; a name that finds
        // nothing is then cleared. Load differs here and keeps the name unchecked.
        DataSetName = value.toString();
        if (!dataset()) DataSetName.clear();
    } else return false;
    return true;
}

// Returns false when there is no dataset, before an earlier workbook is touched. On success book_
// and sheet_ stay in place for grouping, saving and preview until Disconnect.
bool TcsExcelExportwGroup::ExportToExcel() {
    TfrDataset* ds = dataset();
    if (!ds) {
        ShowInfo("Не определен набор данных");
        return false;
    }
    // The default name is stored in the object itself, so it outlasts this export and is written
    // by Save.
    if (WorkSheetName.empty()) WorkSheetName = "Отчет";
    // Replaces any earlier workbook, which leaves the old sheet_ pointer invalid until the next
    // statement sets it again.
    book_ = std::make_unique<Workbook>("Книга1");
    sheet_ = &book_->sheet(0);
    sheet_->setName(WorkSheetName);
    qx::analysis::SheetLayout& layout = sheet_->layout();
    const CellLook header = lookOf(FontHeader, BorderHeader), titles = lookOf(FontTitles, BorderTitles),
                   data = lookOf(FontData, BorderData), summary = lookOf(FontSummary, BorderSummary);
    // Header lines run down one column: two lines from row 1 fill rows 1 and 2. Titles and data
    // are written later and replace a header text in the same cell, so the start rows must leave
    // room for it.
    for (std::size_t i = 0; i < HeaderText.size(); ++i) {
        const int r = BeginRowHeader + static_cast<int>(i);
        sheet_->setCell(r, BeginColumnHeader, Variant(HeaderText[i]));
        layout.looks[{r, BeginColumnHeader}] = header;
    }
    const std::vector<std::string> fields = ds->FieldNames();
    std::vector<std::size_t> widths(fields.size(), 0);
    // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "Цена"
    // is 8 bytes but counts as 4. The widest text per field is kept.
    auto widen = [&](std::size_t i, const std::string& text) {
        std::size_t n = 0;
        for (unsigned char c : text) n += (c & 0xC0) != 0x80;
        widths[i] = std::max(widths[i], n);
    };
    if (ShowTitles)
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Titles belong to fields by position. A missing or empty one falls back to the field
            // name, and titles beyond the last field are ignored.
            const std::string title = i < ColumnTitles.size() && !ColumnTitles[i].empty() ? ColumnTitles[i] : fields[i];
            const int c = BeginColumnData + static_cast<int>(i);
            sheet_->setCell(BeginRowTitles, c, Variant(title));
            layout.looks[{BeginRowTitles, c}] = titles;
            widen(i, title);
        }
    // Advances with each record, so after the loop it is the first free row below the data; the
    // summary relies on that.
    int row = BeginRowData;
    std::vector<double> sums(fields.size(), 0), lows(fields.size(), 0), highs(fields.size(), 0);
    std::vector<bool> numeric(fields.size(), false), seen(fields.size(), false);
    for (ds->First(); !ds->Eof(); ds->Next(), ++row)
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Variant v;
            ds->FieldValue(fields[i], v);
            const int c = BeginColumnData + static_cast<int>(i);
            // An empty value writes no cell, but its look is still set below, so borders and fill
            // run on without gaps.
            if (!v.isEmpty()) sheet_->setCell(row, c, v);
            layout.looks[{row, c}] = data;
            widen(i, qx::analysis::CellText(v));
            // Only integer, floating-point and money values enter the totals. Text that merely
            // looks like a number does not, and the continue skips the accumulation for it.
            double x;
            if (const std::int64_t* n = v.asInt()) x = static_cast<double>(*n);
            else if (const double* f = v.asFloat()) x = *f;
            else if (const Currency* m = v.asMoney()) x = m->toDouble();
            else continue;
            numeric[i] = true;
            sums[i] += x;
            // The first number of a column is taken as it is. Without the seen flag the initial 0
            // would take part, and the values 5 and 3 would give a minimum of 0 instead of 3.
            lows[i] = seen[i] ? std::min(lows[i], x) : x;
            highs[i] = seen[i] ? std::max(highs[i], x) : x;
            seen[i] = true;
        }
    // The summary goes into the row right below the data: three records from row 2 fill rows 2 to
    // 4, and the summary lands in row 5. Without records there is none.
    if (SummarySelection != 0 && row > BeginRowData)
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Selection 1 takes the columns in which a number was found; any other value except 0
            // takes the fields listed in SummaryFields, compared without regard to Latin letter
            // case.
            const bool wanted = SummarySelection == 1 ? numeric[i]
                                                      : std::any_of(SummaryFields.begin(), SummaryFields.end(), [&](const std::string& f) {
                                                            return qx::os::sameTextLatin(f, fields[i]);
                                                        });
            // A listed field without a single number is skipped too, as there is nothing to total.
            if (!wanted || !seen[i]) continue;
            const int c = BeginColumnData + static_cast<int>(i);
            const double value = SummaryFunction == 1 ? lows[i] : SummaryFunction == 2 ? highs[i] : sums[i];
            // The computed value is stored beside the formula, so writers that output values, such
            // as htmlOf, have a result to show. For three records from row 2 the formula covers
            // rows 2 to 4 of the same column.
            sheet_->setCell(row, c, Variant(value));
            static const char* kNames[] = {"SUM", "MIN", "MAX"};
            layout.formulas[{row, c}] = std::string(kNames[std::clamp(SummaryFunction, 0, 2)]) + "(" +
                                        qx::analysis::RangeName({{BeginRowData, c}, {row - 1, c}}) + ")";
            layout.looks[{row, c}] = summary;
        }
    // Styles 2 to 5 all use the measured width: at least 4 characters, plus 1. A longest text of 2
    // gives 5, one of 10 gives 11. Other styles set no widths here.
    if (StyleColumnWidth == 2 || StyleColumnWidth == 3 || StyleColumnWidth == 4 || StyleColumnWidth == 5)
        for (std::size_t i = 0; i < fields.size(); ++i)
            layout.columnWidths[BeginColumnData + static_cast<int>(i)] = static_cast<double>(std::max<std::size_t>(widths[i], 4)) + 1;
    return true;
}

// Works on the sheet ExportToExcel has just filled. It reads the dataset a second time and matches
// records to rows by counting from BeginRowData, so the dataset must deliver the same records in
// the same order as during the export.
void TcsExcelExportwGroup::MakeGroups() {
    if (ColumnsForGroup.empty()) {
        ShowInfo("Не описаны поля по которым необходима группировка");
        return;
    }
    TfrDataset* ds = dataset();
    // The sheet is missing before the first export and again after Disconnect.
    if (!sheet_ || !ds) {
        ShowInfo("Потеряно соединение с Excel");
        return;
    }
    const std::vector<std::string> fields = ds->FieldNames();
    std::vector<int> columns;
    // Turns group fields into sheet columns: the fourth field with BeginColumnData 1 is column 4.
    // An unknown field raises ReportError before the sheet has been changed.
    for (const std::string& g : ColumnsForGroup) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const std::string& f) { return qx::os::sameTextLatin(f, g); });
        if (it == fields.end()) throw ReportError("Поле " + g + " не найдено");
        columns.push_back(BeginColumnData + static_cast<int>(it - fields.begin()));
    }
    // One entry per record, each holding the group values as text in the order of ColumnsForGroup,
    // which is also the order of columns.
    std::vector<std::vector<std::string>> values;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        std::vector<std::string> record;
        for (const std::string& g : ColumnsForGroup) {
            Variant v;
            ds->FieldValue(g, v);
            record.push_back(qx::analysis::CellText(v));
        }
        values.push_back(std::move(record));
    }
    // No records: nothing to group (the header rows stay as they are).
    qx::analysis::ApplyRowGroups(*sheet_, qx::analysis::PlanRowGroups(values, BeginRowData), columns,
                                 lookOf(FontGroupHeader, BorderGroupHeader));
}

// Only the exact upper-case formats CSV, HTM and HTML are acted on; with any other format text the
// extension of the file name decides. Exceptions derived from std::exception are shown to the user
// and turned into false, so they do not reach the caller.
bool TcsExcelExportwGroup::SaveTo(const std::string& fileName, const std::string& format) {
    if (!book_) return false;
    try {
        if (format == "CSV" || format == "HTM" || format == "HTML") {
            std::string text;
            if (format == "CSV") {
                // Through the workbook's own writer, under the name asked.
                const std::string temp = fileName + ".tmp.csv";
                qx::analysis::WriteWorkbook(*book_, temp);
                std::ifstream in(temp, std::ios::binary);
                std::ostringstream s;
                s << in.rdbuf();
                text = s.str();
                // The stream is closed before the removal because Windows does not delete a file
                // that is still open this way.
                in.close();
                std::remove(temp.c_str());
            } else {
                text = htmlOf(*sheet_);
            }
            qx::os::replaceFile(fileName, text);
            return true;
        }
        const std::string ext = egUpper(std::filesystem::path(fileName).extension().string());
        if (ext == ".XLSX" || ext == ".TXT" || ext == ".DBF" || ext == ".XLS") {
            qx::analysis::WriteWorkbook(*book_, fileName);
        } else {
            // A name with another extension is first written under an .xls name and then renamed:
            // "report.dat" goes through "report.dat.tmp.xls".
            const std::string temp = fileName + ".tmp.xls";
            qx::analysis::WriteWorkbook(*book_, temp);
            std::filesystem::rename(temp, fileName);
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
}

// The pointer into the workbook is cleared before the workbook goes. A second call does nothing.
void TcsExcelExportwGroup::Disconnect() {
    sheet_ = nullptr;
    book_.reset();
}

// Returns a reference to one function shared by all objects, so the way a preview is shown can be
// replaced for the whole program. Setting it empty makes Preview return false.
std::function<bool(qx::ui::DataGrid&, const std::string&, std::string&)>& TcsExcelExportwGroup::PreviewRunner() {
    static std::function<bool(qx::ui::DataGrid&, const std::string&, std::string&)> run =
        [](qx::ui::DataGrid& grid, const std::string& title, std::string& error) { return qx::ui::previewGrid(grid, title, error); };
    return run;
}

bool TcsExcelExportwGroup::Preview() {
    if (!book_) return false;
    // The sheet in a workbook control of its own, whose grid prints.
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() / ("qx-export-preview-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xls");
    // Deletes the temporary file on each way out, including the early returns. The error_code form
    // keeps the destructor from throwing. Being declared before the workbook control, the guard is
    // destroyed after it, so the control is gone when the file is removed.
    struct Remove {
        std::filesystem::path p;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } remove{temp};
    try {
        // The name of the temporary file contains the address of this object, so two exporters
        // alive in one process do not write to the same file.
        qx::analysis::WriteWorkbook(*book_, temp);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    TcsExcel control;
    if (!control.OpenFile(temp.string()) || !control.GetWorkSheetByName(sheet_->name()) || !control.Activate()) return false;
    std::string error;
    // A false result with an empty error text ends quietly; a message appears only when the runner
    // supplied one.
    if (PreviewRunner() && PreviewRunner()(*control.Grid(), WorkSheetName, error)) return true;
    if (!error.empty()) ShowError(error);
    return false;
}

// Returns an empty name when the dialog is cancelled. An extension is added only if the expected
// one occurs nowhere in the name: "a.xlsx" contains ".XLS" and stays as it is, while "a" becomes
// "a.xls" under the first filter.
std::string TcsExcelExportwGroup::askFileName() const {
    TcsSaveDialog d;
    d.Filter = "Формат Microsoft Excel (*.xls)|*.XLS|Формат с разделителями (*.csv)|*.CSV|Формат HTML(*.htm)|*.HTM|";
    d.FilterIndex = 1;
    if (!d.Execute()) return {};
    std::string name = d.FileName;
    const std::string upper = egUpper(name);
    if (d.FilterIndex == 2) {
        if (upper.find(".CSV") == std::string::npos) name += ".csv";
    } else if (d.FilterIndex == 3) {
        if (upper.find(".HTM") == std::string::npos) name += ".htm";
    } else if (upper.find(".XLS") == std::string::npos) {
        name += ".xls";
    }
    return name;
}

// The base class goes first, but counts as having handled the call only if it also delivered a
// value. For the names below, true means that the name is known, not that the export worked;
// failures are reported by messages, and result is not set here.
bool TcsExcelExportwGroup::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    if (TfrNonVisualControl::CallMethod(name, args, result) && !result.isNull() && !result.isUnassigned()) return true;
    const std::string n = egUpper(name);
    std::string file = args.size() > 0 ? stripQuotes(args[0].toString()) : std::string();
    const std::string format = args.size() > 1 ? stripQuotes(args[1].toString()) : std::string();
    // The file name is captured by reference, so a name chosen in the dialog reaches the calling
    // branch. The dataset is checked first to avoid asking for a file that could not be filled.
    auto needFile = [&]() {
        if (!dataset()) {
            ShowInfo("Не определен набор данных");
            return false;
        }
        if (file.empty()) file = askFileName();
        if (file.empty()) {
            ShowInfo("Требуется указать имя файла");
            return false;
        }
        return true;
    };
    // The workbook goes whatever happened on the way.
    struct Disconnecting {
        TcsExcelExportwGroup& o;
        bool on;
        ~Disconnecting() {
            if (on) o.Disconnect();
        }
    };
    if (n == "EXPORTTOFILE") {
        if (!needFile()) return true;
        // Declared before the export starts, so the workbook is also dropped when the export fails
        // or throws.
        Disconnecting d{*this, true};
        if (ExportToExcel()) SaveTo(file, format);
    } else if (n == "EXPORTTOFILEWGROUP") {
        if (!needFile()) return true;
        Disconnecting d{*this, true};
        if (ExportToExcel()) {
            // An unknown group field throws out of this branch, and then no file is written.
            MakeGroups();
            SaveTo(file, format);
        }
    } else if (n == "SAVETOFILE") {
        // Saves the workbook that an earlier EXPORTTOEXCEL left open and keeps it, so one export
        // can be saved under several names.
        if (!needFile()) return true;
        SaveTo(file, format);
    } else if (n == "EXPORTTOEXCEL") {
        // Leaves the workbook open on purpose for the step-by-step use: EXPORTTOEXCEL, MAKEGROUPS,
        // SAVETOFILE, DISCONNECT.
        ExportToExcel();
    } else if (n == "EXPORTPREVIEW") {
        Disconnecting d{*this, true};
        if (ExportToExcel()) Preview();
    } else if (n == "DISCONNECT") {
        Disconnect();
    } else if (n == "MAKEGROUPS") {
        MakeGroups();
    } else {
        return false;
    }
    return true;
}

// Lists become child elements, the other settings attributes. The names have to match those in
// Load exactly, as a name that differs silently gives the default there.
void TcsExcelExportwGroup::Save(pugi::xml_node& node) const {
    TfrNonVisualControl::Save(node);
    saveList(node, "HeaderText", HeaderText);
    saveList(node, "ColumnTitles", ColumnTitles);
    saveList(node, "SummaryFields", SummaryFields);
    saveList(node, "CrossRowFields", CrossRowFields);
    saveList(node, "CrossColumnFields", CrossColumnFields);
    saveList(node, "ColumnsForGroup", ColumnsForGroup);
    node.append_attribute("beginColumnData") = BeginColumnData;
    node.append_attribute("beginColumnHeader") = BeginColumnHeader;
    node.append_attribute("beginRowData") = BeginRowData;
    node.append_attribute("beginRowHeader") = BeginRowHeader;
    node.append_attribute("beginRowTitles") = BeginRowTitles;
    node.append_attribute("blockOfRecords") = BlockOfRecords;
    node.append_attribute("connectTo") = ConnectTo;
    if (!DataSetName.empty()) node.append_attribute("dataSet") = DataSetName.c_str();
    node.append_attribute("excelVisible") = ExcelVisible;
    // Five formats share one node; the prefix keeps their attributes apart.
    SaveCellFormat(node, "Data.", BorderData, FontData);
    SaveCellFormat(node, "GroupHeader.", BorderGroupHeader, FontGroupHeader);
    SaveCellFormat(node, "Header.", BorderHeader, FontHeader);
    SaveCellFormat(node, "Summary.", BorderSummary, FontSummary);
    SaveCellFormat(node, "Titles.", BorderTitles, FontTitles);
    node.append_attribute("showTitles") = ShowTitles;
    node.append_attribute("styleColumnWidth") = StyleColumnWidth;
    node.append_attribute("summaryFunction") = SummaryFunction;
    node.append_attribute("summarySelection") = SummarySelection;
    if (!WorkSheetName.empty()) node.append_attribute("workSheetName") = WorkSheetName.c_str();
}

// Sets every field that Save writes, with a default for each missing attribute, so loading into a
// used object leaves none of its old settings behind.
void TcsExcelExportwGroup::Load(const pugi::xml_node& node) {
    TfrNonVisualControl::Load(node);
    HeaderText = loadList(node, "HeaderText");
    ColumnTitles = loadList(node, "ColumnTitles");
    SummaryFields = loadList(node, "SummaryFields");
    CrossRowFields = loadList(node, "CrossRowFields");
    CrossColumnFields = loadList(node, "CrossColumnFields");
    ColumnsForGroup = loadList(node, "ColumnsForGroup");
    // The defaults place titles in row 1 and data from row 2, both starting at column 1.
    BeginColumnData = node.attribute("beginColumnData").as_int(1);
    BeginColumnHeader = node.attribute("beginColumnHeader").as_int(1);
    BeginRowData = node.attribute("beginRowData").as_int(2);
    BeginRowHeader = node.attribute("beginRowHeader").as_int(1);
    BeginRowTitles = node.attribute("beginRowTitles").as_int(1);
    BlockOfRecords = node.attribute("blockOfRecords").as_int(20);
    ConnectTo = node.attribute("connectTo").as_int(0);
    // The dataset is looked up when it is used: the report's datasets may
    // come after this object in the template.
    DataSetName = node.attribute("dataSet").as_string();
    ExcelVisible = node.attribute("excelVisible").as_bool(true);
    LoadCellFormat(node, "Data.", BorderData, FontData);
    LoadCellFormat(node, "GroupHeader.", BorderGroupHeader, FontGroupHeader);
    LoadCellFormat(node, "Header.", BorderHeader, FontHeader);
    LoadCellFormat(node, "Summary.", BorderSummary, FontSummary);
    LoadCellFormat(node, "Titles.", BorderTitles, FontTitles);
    ShowTitles = node.attribute("showTitles").as_bool(true);
    StyleColumnWidth = node.attribute("styleColumnWidth").as_int(0);
    SummaryFunction = node.attribute("summaryFunction").as_int(0);
    SummarySelection = node.attribute("summarySelection").as_int(0);
    WorkSheetName = node.attribute("workSheetName").as_string();
}

// Lists what the designer can edit. Apart from the cell formats, which bring their own editor, the
// entries use names that SetProperty accepts in any Latin letter case.
void TcsExcelExportwGroup::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrNonVisualControl::DesignProperties(list);
    for (const char* n : {"BeginColumnData", "BeginColumnHeader", "BeginRowData", "BeginRowHeader", "BeginRowTitles", "BlockOfRecords"})
        list.push_back({n, frdtInteger, {}, {}});
    // Pointers to members let one editor serve all five font and border pairs.
    auto cell = [&](const char* name, TxlFont TcsExcelExportwGroup::*font, TCellBorder TcsExcelExportwGroup::*border) {
        // The editor runs long after this method has returned, so it captures the member pointers
        // by value and works on the view it is handed. A view of another class is ignored. The
        // dialog edits copies, and the object changes only when Execute returns true.
        list.push_back({name, frdtHasEditor, {}, [font, border](TfrDesigner&, TfrView& o) {
                            auto* self = dynamic_cast<TcsExcelExportwGroup*>(&o);
                            if (!self) return;
                            TxlFont f = self->*font;
                            TCellBorder b = self->*border;
                            if (TfrmCellProperty::Execute(b, f)) {
                                self->*font = f;
                                self->*border = b;
                            }
                        }});
    };
    cell("CellData", &TcsExcelExportwGroup::FontData, &TcsExcelExportwGroup::BorderData);
    cell("CellGroupHeader", &TcsExcelExportwGroup::FontGroupHeader, &TcsExcelExportwGroup::BorderGroupHeader);
    cell("CellHeader", &TcsExcelExportwGroup::FontHeader, &TcsExcelExportwGroup::BorderHeader);
    cell("CellSummary", &TcsExcelExportwGroup::FontSummary, &TcsExcelExportwGroup::BorderSummary);
    cell("CellTitles", &TcsExcelExportwGroup::FontTitles, &TcsExcelExportwGroup::BorderTitles);
    for (const char* n : {"ColumnTitles", "ColumnsForGroup", "ColumnsForSummary", "CrossRowFields", "CrossColumnFields", "HeaderText"})
        list.push_back({n, frdtString, {}, {}});
    list.push_back({"Connection", frdtNone, {}, {}});
    list.push_back({"ConnectTo", frdtEnum, {{"ctNewExcel", 0}, {"ctNewWorkBook", 1}, {"ctNewWorkSheet", 2}}, {}});
    // The choices are the names of the report's datasets in sorted order. Each carries the number
    // 0, since SetProperty expects the name as text. Without a report the list stays empty.
    TfrPropertyInfo ds{"DataSet", frdtEnum, {}, {}};
    if (TfrReport* report = Report()) {
        std::vector<std::string> names;
        for (TfrDataset* d : report->Datasets()) names.push_back(d->Name);
        std::sort(names.begin(), names.end());
        for (const std::string& nm : names) ds.Choices.emplace_back(nm, 0);
    }
    list.push_back(ds);
    list.push_back({"ExcelVisible", frdtBoolean, {}, {}});
    list.push_back({"ShowTitles", frdtBoolean, {}, {}});
    // The choices are sorted by name, so their numbers are out of sequence; the numbers are what
    // is stored, and ExportToExcel tests them directly.
    list.push_back({"StyleColumnWidth", frdtEnum,
                    {{"cwAutoFit", 2}, {"cwDefault", 0}, {"cwEnhAutoFit", 5}, {"cwFieldDataSize", 4}, {"cwFieldDisplayWidth", 3}, {"cwOwnerWidth", 1}},
                    {}});
    list.push_back({"SummaryFunction", frdtEnum, {{"scMax", 2}, {"scMin", 1}, {"scSum", 0}}, {}});
    // The numbers are those ExportToExcel checks: 0 for no summary row, 1 for columns with
    // numbers, 2 for the fields in SummaryFields.
    list.push_back({"SummarySelection", frdtEnum, {{"ssGiven", 2}, {"ssNone", 0}, {"ssValues", 1}}, {}});
    list.push_back({"WorkSheetName", frdtString, {}, {}});
}

} // namespace qx::reports
