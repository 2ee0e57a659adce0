#include "analysis/ExportGrid.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/os/Desktop.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/GridExport.h"

#include <filesystem>
#include <system_error>

using namespace qx::ui;

namespace {

std::string askFileName(const std::string& Filter, const std::string& DefaultExt) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Укажите имя файла";
    r.filter = Filter;
    r.defaultExt = DefaultExt;
    if (!runFileDialog(r)) return {};
    return r.fileName;
}

} // namespace

bool ExportGridToNamedFile(DataGrid& Grid, const std::string& FileName) {
    // The export replaces the old file only when the new one is whole: a
    // failure leaves it as it was.
    try {
        exportGrid(Grid, FileName, exportFormatOf(FileName));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Экспорт таблицы: ") + e.what());
        ShowError("Ошибка создания файла: \"" + FileName + "\"");
        return false;
    }
    std::string error;
    if (!qx::os::openWithDesktop(FileName, error)) WriteErrorLog("Экспорт таблицы: " + error);
    return true;
}

void ExportGridToFile(DataGrid& Grid, bool Expand) {
    const std::string name = askFileName(
        "Книга Excel (*.xlsx)|*.xlsx|XML (*.xml)|*.xml|HTML (*.html)|*.html|Текст (*.txt)|*.txt|CSV (*.csv)|*.csv", "xlsx");
    if (name.empty()) return;
    if (Expand) Grid.expandAll();
    ExportGridToNamedFile(Grid, name);
}

void ExportDataSourceToXls(qx::db::DataSource& Source) {
    qx::db::DataSet* ds = Source.dataSet();
    if (!ds) return;
    const std::string name = askFileName("Книга Excel (*.xlsx)|*.xlsx", "xlsx");
    if (name.empty()) return;
    // A grid of its own over the same records: every visible field a column.
    DataGrid grid(nullptr);
    grid.setDataSource(&Source);
    ExportGridToNamedFile(grid, name);
    grid.setDataSource(nullptr);
}
