// Word documents (.docx) from outside, as the designer's table import reads
// them: any bytes give tables or the reader's own refusal, and every cell
// read lies inside its table's grid with sane sizes.

#include "reports/WordTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::vector<WordTable> tables = ReadWordTablesFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const WordTable& t : tables) {
            const int columns = t.ColumnCount();
            check(columns >= 0 && columns <= 4096);
            for (const WordRow& r : t.Rows) {
                check(r.HeightTw >= 0 && r.LaidHeightTw >= 0);
                for (const WordCell& c : r.Cells) {
                    check(c.GridColumn >= 0 && c.GridSpan >= 1 && c.GridColumn + c.GridSpan <= columns);
                    check(c.RowSpan >= 1 && c.WidthTw >= 0 && c.FontHalfPoints > 0);
                    check(!c.Text.empty() && c.Text.back() == '\a');
                }
            }
        }
    } catch (const WordDocumentError&) {
    }
    return 0;
}
