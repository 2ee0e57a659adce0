/*
 * Builds small Word packages in memory from string helpers and passes them to
 * ReadWordTablesFromBytes inside RunBounded, so a read that runs away ends under its cap. The
 * lambda given to RunBounded reports through the string it returns, so whatever it finds out about
 * rows and cells has to be written into that text and is compared afterwards as o.text. One test
 * feeds extreme documents and expects a reading or a given refusal; the other carries a large
 * table on through ImportWordTable into a report page.
 */
#include "reports/WordTables.h"

#include "core/data/qxZip.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "reports/FrmImpMsWord.h"
#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both parts built by docxOf declare the w: prefix on their root with this text; without it the
// prefixed elements would be in no namespace.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The final size is reserved first, so 100000 repeats do not regrow the string. times must be zero
// or more: a negative count would become a huge unsigned size in reserve.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// body and styles go in as raw XML, not escaped. With empty styles the package has no
// word/styles.xml at all, rather than an empty one.
std::string docxOf(const std::string& body, const std::string& styles = {}) {
    std::vector<TZipMember> members{{"word/document.xml", "<w:document " + kW + "><w:body>" + body + "</w:body></w:document>"}};
    if (!styles.empty()) members.push_back({"word/styles.xml", "<w:styles " + kW + ">" + styles + "</w:styles>"});
    return MakeZipArchive(members);
}

std::string cell(const std::string& tcPr, const std::string& paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>") {
    return "<w:tc><w:tcPr>" + tcPr + "</w:tcPr>" + paragraph + "</w:tc>";
}

// The grid declares two columns whatever the rows hold, so a row of 200 cells goes far past it and
// the reader has to widen the grid itself.
std::string table(const std::string& rows) {
    return "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>" + rows + "</w:tbl>";
}

// Documents of a few kilobytes made to break the reader: each is read or
// refused, saying why, inside a child whose memory and processor time are
// capped.
TEST(WordTables, HostileDocumentsAreReadOrRefusedWithinABudget) {
    struct Case {
        const char* what;
        std::string docx;
        const char* refusal;  // nullptr: the document reads
    };
    // The opening tags come first and the closing ones after, which nests them 100000 deep: 44
    // bytes a level, about 4.4 MB of XML that packs into very little.
    const std::string nestedSdt = repeat("<w:sdt><w:sdtContent>", 100000) + repeat("</w:sdtContent></w:sdt>", 100000);
    // The same depth, but inside a paragraph of a cell, so the limit must also hold below the
    // table.
    const std::string nestedLink = table("<w:tr>" + cell("", "<w:p>" + repeat("<w:hyperlink>", 100000) + "<w:r><w:t>x</w:t></w:r>" +
                                                                 repeat("</w:hyperlink>", 100000) + "</w:p>") +
                                         "</w:tr>");
    std::string styles;
    // s0 is based on s1, s1 on s2 and so on; s4999 names s5000, which has no definition, so the
    // chain ends at a missing style.
    for (int i = 0; i < 5000; ++i)
        styles += "<w:style w:type=\"character\" w:styleId=\"s" + std::to_string(i) + "\"><w:basedOn w:val=\"s" +
                  std::to_string(i + 1) + "\"/></w:style>";
    // Each of the 3000 runs names s0. Following the chain anew for each run would take 3000 * 5000
    // = 15 million steps.
    const std::string styledRuns =
        table("<w:tr>" + cell("", "<w:p>" + repeat("<w:r><w:rPr><w:rStyle w:val=\"s0\"/></w:rPr><w:t>x</w:t></w:r>", 3000) + "</w:p>") +
              "</w:tr>");
    // The sizes lie around the limits. 300 spans of 10000000 add up to 3000000000, more than a
    // 32-bit int holds; 5000 grid columns exceed 4096 while 4000 do not; 65 MB of blanks is
    // 68157440 bytes against a limit of 67108864.
    const Case cases[] = {
        {"a cell a million columns to the left",
         docxOf(table("<w:tr><w:trPr><w:gridBefore w:val=\"-1000000\"/></w:trPr>" + cell("") + "</w:tr>")), nullptr},
        {"300 cells of ten million columns each",
         docxOf(table("<w:tr>" + repeat(cell("<w:gridSpan w:val=\"10000000\"/>"), 300) + "</w:tr>")),
         "в таблице больше 4096 столбцов сетки"},
        {"a grid of 5000 columns", docxOf("<w:tbl><w:tblGrid>" + repeat("<w:gridCol w:w=\"10000000\"/>", 5000) + "</w:tblGrid></w:tbl>"),
         "в таблице больше 4096 столбцов сетки"},
        {"widths past any page", docxOf("<w:tbl><w:tblGrid>" + repeat("<w:gridCol w:w=\"1e300\"/>", 4000) + "</w:tblGrid><w:tr>" +
                                        cell("<w:gridSpan w:val=\"4000\"/>") + "</w:tr></w:tbl>"),
         nullptr},
        {"100000 nested content controls", docxOf(nestedSdt), "элементы вложены глубже 512 уровней"},
        {"100000 nested hyperlinks", docxOf(nestedLink), "элементы вложены глубже 512 уровней"},
        {"a style chain of 5000 under 3000 runs", docxOf(styledRuns, styles), nullptr},
        {"parts that inflate past 64 MB", MakeZipArchive({{"word/document.xml", std::string(65u << 20, ' ')}}),
         "распаковываются больше чем в 67108864 байт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 400u << 10 is 409600 bytes: the strain comes from what the document unfolds to, not from
        // its packed size.
        EXPECT_LT(c.docx.size(), 400u << 10);
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            const std::vector<WordTable> tables = ReadWordTablesFromBytes(c.docx);
            // The text starts as the bare number of tables. The complaints added below start with
            // a blank, so a text without blanks means that no cell was found wrong.
            std::string out = std::to_string(tables.size());
            for (const WordTable& t : tables)
                for (const WordRow& r : t.Rows)
                    for (const WordCell& cell : r.Cells) {
                        if (cell.GridColumn < 0 || cell.GridSpan < 1 || cell.WidthTw < 0) out += " bad cell";
                        if (cell.GridColumn + cell.GridSpan > t.ColumnCount()) out += " outside the grid";
                    }
            return out;
        });
        // The remaining checks read what the lambda gave back, which is worth comparing when the
        // run has finished.
        ASSERT_TRUE(o.finished) << o.why();
        if (c.refusal) {
            EXPECT_TRUE(o.threw) << o.text;
            EXPECT_NE(o.text.find(c.refusal), std::string::npos) << o.text;
        } else {
            EXPECT_FALSE(o.threw) << o.text;
            EXPECT_EQ(o.text.find(' '), std::string::npos) << o.text;
        }
    }
}

// A table of 60,000 cells (300 rows of 200) imports in time linear in its
// cells: the new memos' names are found free without looking through the
// page for each.
TEST(WordTables, ALargeTableImportsWithinAProcessorCap) {
    const std::string row = "<w:tr>" + repeat(cell(""), 200) + "</w:tr>";
    const std::string docx = docxOf(table(repeat(row, 300)));
    EXPECT_LT(docx.size(), 100u << 10);
    qx::test::BoundedLimits limits;
    limits.CpuSeconds = 30;
    limits.MemoryBytes = std::size_t{1536} << 20;
    const qx::test::BoundedOutcome o = qx::test::RunBounded(
        [&] {
            const std::vector<WordTable> tables = ReadWordTablesFromBytes(docx);
            qx::report::TfrReport report;
            report.AddPage();
            qx::report::TfrDesigner designer(report);
            designer.Page = &report.Page(0);
            // tables.at(0) throws when nothing was read, and that then shows as o.threw below.
            const int placed = ImportWordTable(designer, tables.at(0), 1, std::nullopt);
            // The name sought ends in row 300 and column 200, the last cell, so finding it shows
            // that the naming went on to the end of the table.
            return std::to_string(placed) + " " + (report.FindObject("Tbl1_300_200") ? "last" : "none");
        },
        limits);
    ASSERT_TRUE(o.finished && !o.threw) << o.why();
    EXPECT_EQ(o.text, "60000 last");
}

} // namespace
