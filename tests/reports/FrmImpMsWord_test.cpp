/*
 * Imports tables of Word documents into a report through the designer's tool window and checks the
 * memos that result. The helpers build .docx files as zip archives of hand-written XML, and the
 * fixture stores them in a temporary folder, collects message boxes and answers the file dialog.
 * Most tests open the designer on the fixture's report, run their steps inside the import window
 * and then look up memos by name, as Tbl2_1_3 for table 2, row 1, cell 3. The last test hands
 * bytes straight to the reader, with no window or report. Document sizes are in twips, and 15
 * twips make one pixel.
 */
#include "reports/FrmImpMsWord.h"

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesignerModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "reports/ReportDesigner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <map>

using namespace qx::report;
using namespace qx::ui;

namespace {

// ---- documents made here: a zip of stored members with Word's XML

void put16(std::string& s, unsigned v) {
    // The low byte goes first whatever the machine's own byte order, as the zip format asks.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Only the low 32 bits are written, also where unsigned long is wider. The low half goes first, so
// 0x04034b50 comes out as the bytes 50 4B 03 04.
void put32(std::string& s, unsigned long v) {
    put16(s, static_cast<unsigned>(v & 0xFFFF));
    put16(s, static_cast<unsigned>(v >> 16));
}

// Builds the archive in one pass: each member's header and data go to out while its directory
// entry gathers in central, which is appended after the last member and followed by the end
// record. Names and data are copied as they are, so both size fields of a member hold the same
// number.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out, central;
    for (const auto& [name, data] : members) {
        const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the header is written, because the directory entry must point at the start
        // of the member's header and not at its data.
        const size_t offset = out.size();
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, data.size()), put32(out, data.size());
        put16(out, static_cast<unsigned>(name.size())), put16(out, 0);
        out += name + data;
        put32(central, 0x02014b50);
        put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0x21);
        put32(central, crc), put32(central, data.size()), put32(central, data.size());
        put16(central, static_cast<unsigned>(name.size())), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
        put32(central, 0), put32(central, offset);
        central += name;
    }
    // The end record needs the place where the directory starts, so it is noted before central is
    // appended.
    const size_t at = out.size();
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, static_cast<unsigned>(members.size())), put16(out, static_cast<unsigned>(members.size()));
    put32(out, central.size()), put32(out, at), put16(out, 0);
    return out;
}

// A cell with one paragraph of one run.
std::string tc(const std::string& text, const std::string& tcPr = "", const std::string& rPr = "", const std::string& pPr = "") {
    // The arguments go into the XML unescaped: text must not hold characters such as & or <, and
    // the property arguments must be complete elements.
    return "<w:tc><w:tcPr>" + tcPr + "</w:tcPr><w:p><w:pPr>" + pPr + "</w:pPr><w:r><w:rPr>" + rPr + "</w:rPr><w:t>" + text +
           "</w:t></w:r></w:p></w:tc>";
}
std::string tr(const std::string& cells, const std::string& trPr = "") { return "<w:tr><w:trPr>" + trPr + "</w:trPr>" + cells + "</w:tr>"; }
// The grid gives the column widths in twips, one entry per column. A row may have fewer cells than
// the grid has columns when a cell spans several.
std::string tbl(const std::vector<int>& grid, const std::string& rows, const std::string& tblPr = "") {
    std::string g;
    for (int w : grid) g += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
    return "<w:tbl><w:tblPr>" + tblPr + "</w:tblPr><w:tblGrid>" + g + "</w:tblGrid>" + rows + "</w:tbl>";
}
// The two inside entries give the lines between cells; without them only the outer edge of the
// table would be framed.
const std::string kAllBorders =
    "<w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
    "<w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/></w:tblBorders>";

// Wraps the body into a document with one section. The default sheet is A4 upright, and text
// without a font of its own gets Times New Roman at 24 half-points, which is 12 points.
std::string docx(const std::string& body,
                 const std::string& sect = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\"/>") {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "<w:p/><w:sectPr>" + sect + "</w:sectPr></w:body></w:document>";
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/>"
        "<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>";
    return zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document}, {"word/styles.xml", styles}});
}

// A plain 2x3 table and one with a cell merged across and one merged down.
std::string twoTables() {
    const std::string plain =
        tbl({1500, 2000, 2500},
            tr(tc("Товар") + tc("Кол-во") + tc("Итого")) + tr(tc("Гвозди") + tc("10") + tc("100")), kAllBorders);
    // The first row has two cells for three columns, as "A" takes two of them. In the third row
    // the cell with a bare vMerge continues "C" from above and has no text of its own.
    const std::string merged =
        tbl({1500, 2000, 2500},
            tr(tc("A", "<w:gridSpan w:val=\"2\"/>") + tc("B")) +
                tr(tc("C", "<w:vMerge w:val=\"restart\"/>") + tc("D") + tc("E")) +
                tr("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>" + tc("F") + tc("G")),
            kAllBorders);
    return plain + "<w:p/>" + merged;
}

// Holds the report that the designer edits and everything the replaced handlers record, so a test
// can look at the results after the import window has closed.
class FrmImpMsWordTest : public ::testing::Test {
protected:
    // The tool is registered before any designer is opened, so that its menu item is there for
    // useTool.
    void SetUp() override {
        app().reset();
        RegisterWordTableImportTool();
        // The text is recorded and the default answer given at once, so a message does not stop
        // the test and can be compared later.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // An empty chosenFile acts as a cancelled dialog; otherwise the dialog returns that path
        // as if the user had picked it.
        previousDialog = setFileDialogRunner([this](FileDialogRequest& r) {
            r.fileName = chosenFile;
            return !chosenFile.empty();
        });
    }
    // Both handlers capture this fixture, so they must be replaced before it is destroyed, or a
    // later message or dialog would call into a dead object.
    void TearDown() override {
        setFileDialogRunner(previousDialog);
        SetMessageHandler(previousHandler);
        app().reset();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when its path is returned. Binary mode keeps the zip bytes from being changed
        // by line end conversion.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The designer works on the fixture's own report, which is why memo() sees the imported cells
    // at once. OnSave keeps the template text in saved and reports success, so no file is written
    // here.
    TfrmReportDesigner* openDesigner() {
        auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
        d->OnSave = [this](const std::string& text) {
            saved = text;
            return true;
        };
        d->show();
        return d;
    }

    // The tool from the designer's menu: the import window runs the steps
    // and is closed.
    void useTool(TfrmReportDesigner& d, std::function<void(TFrmImpMsWord&)> steps) {
        // The script is queued before the click, because the click shows the window and the steps
        // run while it is open. The modal result at the end closes it and lets the click return.
        app().responder().whenShown("FrmImpMsWord").action([steps](Form& f) {
            auto& w = dynamic_cast<TFrmImpMsWord&>(f);
            steps(w);
            f.setModalResult(mr::Cancel);
        });
        // The trailing blank belongs to the menu text; the item is looked up with it.
        MenuItem* item = d.miTools->find("Импорт из Word Таблиц ");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(d.miTools->visible());
        item->click();
        // A script left over would mean that the window was not shown and the steps, with all
        // their checks, did not run.
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    }

    // Opens the file through the window's button, the table typed into its field.
    void openAndImport(TFrmImpMsWord& w, const std::string& file, int table) {
        // The order matters: the dialog reads chosenFile during the click on Open, and the table
        // number is typed only when the document is loaded and the number of its tables is known.
        chosenFile = file;
        w.btnOpen->click();
        w.edTable->setValue(table);
        w.btnImport->click();
    }

    // Gives null both for a name that is not in the report and for an object that is not a memo.
    TfrMemoView* memo(const std::string& name) { return dynamic_cast<TfrMemoView*>(report.FindObject(name)); }

    qx::test::TempDir dir;
    TfrReport report;
    std::string saved, chosenFile;
    std::vector<std::string> boxes;
    MessageHandler previousHandler;
    FileDialogRunner previousDialog;
};

TEST_F(FrmImpMsWordTest, ATableBecomesOneNamedMemoPerCellAndMergedCellsSpanTheirColumnsAndRows) {
    const std::string file = write("act.docx", docx(twoTables()));
    auto* d = openDesigner();
    const TfrPage& page = report.Page(0);
    useTool(*d, [&](TFrmImpMsWord& w) {
        EXPECT_EQ(w.caption(), "Импорт из документа Word");
        EXPECT_EQ(w.btnOpen->caption(), "Открыть файл Word");
        // Until a document is open, the table panel is disabled and the file label holds its
        // placeholder.
        EXPECT_FALSE(w.pnlTable->enabled());
        EXPECT_EQ(w.lblFile->caption(), "__");
        openAndImport(w, file, 1);
        EXPECT_TRUE(w.pnlTable->enabled());
        EXPECT_EQ(w.lblFile->caption(), "act.docx");
        EXPECT_EQ(w.edTable->maxValue(), 2);
        EXPECT_EQ(w.sbStatus->panels()[0].text, "Импорт завершен");
        EXPECT_FALSE(w.btnImport->down());
        // The second table is imported from the same open document; its memos get the prefix Tbl2
        // and stand beside those of the first.
        w.edTable->setValue(2);
        w.btnImport->click();
    });
    // The plain table: names, texts with the marks as blanks, lefts summing the widths.
    struct Cell {
        const char* name;
        const char* text;
        double left, width;
    };
    const double ml = page.MarginLeft;
    // The widths 1500, 2000 and 2500 twips give 100, 133 and 167 pixels. The third cell starts at
    // 3500 twips, 233.3 pixels, and so at 233.
    for (const Cell& c : std::vector<Cell>{{"Tbl1_1_1", "Товар  ", 0, 100},
                                           {"Tbl1_1_2", "Кол-во  ", 100, 133},
                                           {"Tbl1_1_3", "Итого  ", 233, 167},
                                           {"Tbl1_2_1", "Гвозди  ", 0, 100},
                                           {"Tbl1_2_2", "10  ", 100, 133},
                                           {"Tbl1_2_3", "100  ", 233, 167}}) {
        SCOPED_TRACE(c.name);
        TfrMemoView* m = memo(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->MemoText(), c.text);
        EXPECT_EQ(m->x, ml + c.left);
        EXPECT_EQ(m->dx, c.width);
        EXPECT_EQ(m->FrameStyle.sides, unsigned(FrameAll));
    }
    EXPECT_EQ(memo("Tbl1_1_1")->y, page.MarginTop);
    EXPECT_EQ(memo("Tbl1_2_1")->y, memo("Tbl1_1_1")->y + memo("Tbl1_1_1")->dy);
    // The merged table: "A" spans two columns, "C" reaches down two rows.
    EXPECT_EQ(memo("Tbl2_1_1")->dx, 233);
    // Cells are numbered by their order in the row and not by grid column: "B" lies in the third
    // column but is the second cell, hence Tbl2_1_2.
    EXPECT_EQ(memo("Tbl2_1_2")->x, ml + 233);
    TfrMemoView* c = memo("Tbl2_2_1");
    TfrMemoView* f = memo("Tbl2_3_2");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(f, nullptr);
    // The continued cell gets no memo but keeps its number, so "F" beside it is Tbl2_3_2 and not
    // Tbl2_3_1.
    EXPECT_EQ(report.FindObject("Tbl2_3_1"), nullptr);
    EXPECT_EQ(f->x, ml + 100);
    // The bottom of "C" must meet the bottom of the third row, and its height must be that of rows
    // two and three together.
    EXPECT_EQ(c->y + c->dy, f->y + f->dy);
    EXPECT_EQ(c->dy, memo("Tbl2_2_2")->dy + f->dy);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FrmImpMsWordTest, AnExactRowKeepsItsHeightOthersReachTheNextRowAndTheLastRowTheTableBottom) {
    // Three kinds of row: one of fixed height, one with a minimum height, and one without a
    // height, whose first cell has two paragraphs and its neighbour one.
    const std::string rows =
        tr(tc("exact") + tc("x"), "<w:trHeight w:val=\"567\" w:hRule=\"exact\"/>") +
        tr(tc("at least") + tc("y"), "<w:trHeight w:val=\"850\" w:hRule=\"atLeast\"/>") +
        tr("<w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>lines</w:t></w:r></w:p></w:tc>" + tc("one"));
    const std::string file = write("rows.docx", docx(tbl({3000, 3000}, rows)));
    auto* d = openDesigner();
    useTool(*d, [&](TFrmImpMsWord& w) { openAndImport(w, file, 1); });
    ASSERT_NE(memo("Tbl1_3_2"), nullptr);
    // 567 twips are 37.8 pixels.
    EXPECT_EQ(memo("Tbl1_1_1")->dy, 38);
    EXPECT_EQ(memo("Tbl1_1_2")->dy, 38);
    EXPECT_EQ(memo("Tbl1_2_1")->y, memo("Tbl1_1_1")->y + 38);
    EXPECT_EQ(memo("Tbl1_2_1")->y + memo("Tbl1_2_1")->dy, memo("Tbl1_3_1")->y);
    // The row ends at 567 + 850 = 1417 twips, which is 94.5 pixels and gives 94 on the page. Less
    // the 38 of the first row that leaves 56, though 850 twips alone would round to 57.
    EXPECT_DOUBLE_EQ(memo("Tbl1_2_1")->dy, 56);  // 850 twips at least, from 38 to 94
    // The one-line cell of the last row reaches down as far as its two-line neighbour.
    EXPECT_EQ(memo("Tbl1_3_2")->dy, memo("Tbl1_3_1")->dy);
    EXPECT_GT(memo("Tbl1_3_1")->dy, 20);
    // The break between the two paragraphs becomes one blank, and the end of the cell adds two
    // more.
    EXPECT_EQ(memo("Tbl1_3_1")->MemoText(), "two lines  ");
}

TEST_F(FrmImpMsWordTest, BordersAlignmentDirectionFontAndHighlightCarryOver) {
    // One cell with each property set away from its default, so that none of the checks below
    // could pass on defaults alone.
    const std::string styled = tc("Сумма",
                                  "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"nil\"/>"
                                  "<w:right w:val=\"none\"/></w:tcBorders><w:vAlign w:val=\"center\"/><w:textDirection w:val=\"btLr\"/>",
                                  "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/><w:i/><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/>"
                                  "<w:highlight w:val=\"yellow\"/>",
                                  "<w:jc w:val=\"right\"/>");
    // Two runs of different size in one cell, with no borders, highlight or alignment, and text
    // running the other way from the first cell.
    const std::string mixed =
        "<w:tc><w:tcPr><w:textDirection w:val=\"tbRl\"/></w:tcPr><w:p><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>a</w:t></w:r>"
        "<w:r><w:rPr><w:sz w:val=\"32\"/></w:rPr><w:t>b</w:t></w:r></w:p></w:tc>";
    const std::string file = write("look.docx", docx(tbl({2000, 2000}, tr(styled + mixed))));
    auto* d = openDesigner();
    useTool(*d, [&](TFrmImpMsWord& w) { openAndImport(w, file, 1); });
    TfrMemoView* m = memo("Tbl1_1_1");
    ASSERT_NE(m, nullptr);
    // Both "nil" and "none" mean no line, so just the top and left sides remain.
    EXPECT_EQ(m->FrameStyle.sides, unsigned(FrameTop | FrameLeft));
    EXPECT_EQ(m->Alignment, HAlign::Right);
    EXPECT_EQ(m->VAlignment, VAlign::Center);
    EXPECT_TRUE(m->Vertical);
    // Colours are held as red, green, blue from the high byte down: yellow is FFFF00 and the red
    // text FF0000.
    EXPECT_EQ(m->FillColor, 0xFFFF00u);
    EXPECT_EQ(m->FontStyle.name, "Arial");
    // Word counts font sizes in half-points, so 28 is 14 points.
    EXPECT_EQ(m->FontStyle.size, 14);
    EXPECT_TRUE(m->FontStyle.bold);
    EXPECT_TRUE(m->FontStyle.italic);
    EXPECT_EQ(m->FontStyle.color, 0xFF0000u);
    TfrMemoView* n = memo("Tbl1_1_2");
    ASSERT_NE(n, nullptr);
    // The runs have 10 and 16 points. Neither is taken for the whole cell; the memo gets 8
    // instead.
    EXPECT_EQ(n->FontStyle.size, 8);  // sizes mixed
    EXPECT_EQ(n->FontStyle.name, "Times New Roman");
    EXPECT_EQ(n->FillColor, 0xFFFFFFu);
    // Both text directions, btLr and tbRl, end in the same Vertical flag.
    EXPECT_TRUE(n->Vertical);
    EXPECT_EQ(n->FrameStyle.sides, 0u);
    EXPECT_EQ(n->Alignment, HAlign::Left);
    EXPECT_EQ(n->MemoText(), "ab  ");
}

TEST_F(FrmImpMsWordTest, NewPageThenImportFillsItOneUndoTakesItBackAndTheSavedTemplatePreviewsTheCells) {
    const std::string file = write("act.docx", docx(twoTables(),
                                                   "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                                                   "<w:pgMar w:top=\"850\" w:right=\"567\" w:bottom=\"567\" w:left=\"1134\"/>"));
    // Two more pages, one of them with a memo, give the New report command something to clear
    // away.
    report.AddPage();
    report.AddPage().Add<TfrMemoView>("Old1");
    auto* d = openDesigner();
    ReportDesignerModel& model = d->Model();
    useTool(*d, [&](TFrmImpMsWord& w) {
        chosenFile = file;
        w.btnOpen->click();
        // The designer's own commands: a new report of one empty page, then a page more.
        w.btnNewReport->click();
        EXPECT_EQ(report.PageCount(), 1);
        EXPECT_EQ(report.FindObject("Old1"), nullptr);
        w.btnNewPage->click();
        EXPECT_EQ(report.PageCount(), 2);
        // The page takes the section's landscape sheet and margins.
        w.btnPageSetup->click();
        const TfrPage& p = report.Page(1);
        EXPECT_TRUE(p.Landscape);
        // 16838 twips are 1122.5 pixels and round up to 1123; 11906 give 794. The left margin of
        // 1134 twips becomes 76 and the top one of 850 becomes 57.
        EXPECT_EQ(p.Width, 1123);
        EXPECT_EQ(p.Height, 794);
        EXPECT_EQ(p.MarginLeft, 76);
        EXPECT_EQ(p.MarginTop, 57);
        // A title band holds the table.
        app().responder().whenShown("frmBandKind").action([](Form& f) {
            f.find<ListBox>("lstBands")->setItemIndex(0);
            f.find<Button>("btnOk")->click();
        });
        // The click opens the band list, so the script that picks the first entry and presses OK
        // has to be queued before it. The button then shows the chosen band as its caption.
        w.btnSelectBand->click();
        EXPECT_EQ(w.btnSelectBand->caption(), "Заголовок отчета");
        // No table number is typed here, so the window's initial number is used, and the memos
        // come out as Tbl1.
        w.btnImport->click();
    });
    const TfrPage& p = report.Page(1);
    auto* band = dynamic_cast<TfrBandView*>(p.FindObject("ReportTitle1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Type, BandType::ReportTitle);
    TfrMemoView* first = memo("Tbl1_1_1");
    ASSERT_NE(first, nullptr);
    // The memo belongs to the page and not to the band; it is tied to the band by position alone.
    // The table starts at the band's top, and the band ends where the last row does.
    EXPECT_EQ(first->Parent, &p);
    EXPECT_EQ(first->y, band->y);
    EXPECT_EQ(memo("Tbl1_2_3")->y + memo("Tbl1_2_3")->dy, band->y + band->dy);
    // The import went to the page added last; the first page stays empty.
    EXPECT_EQ(report.Page(0).Objects().size(), 0u);

    // Saved by the designer, the template previews with the cells.
    ASSERT_TRUE(d->Save());
    TfrReport again;
    again.LoadFromString(saved, "act.frf");
    ASSERT_TRUE(again.PrepareReport());
    // Printed texts are gathered by object name, so an object printed more than once keeps its
    // last text.
    std::map<std::string, std::string> printed;
    for (const PreparedPage& pp : again.Prepared.Pages)
        for (const PreparedObject& o : pp.objects) printed[o.name] = o.text;
    // The five Cyrillic letters take ten bytes in UTF-8, so the cut drops the blanks that end the
    // cell's text.
    EXPECT_EQ(printed["Tbl1_1_3"].substr(0, 10), "Итого");
    EXPECT_EQ(printed.count("Tbl1_2_1"), 1u);

    // One undo takes the whole import back; the page and its setup stay.
    model.Undo();
    // Memos and band go in the same step, so a user does not have to undo cell by cell.
    EXPECT_EQ(report.FindObject("Tbl1_1_1"), nullptr);
    EXPECT_EQ(report.FindObject("ReportTitle1"), nullptr);
    EXPECT_EQ(report.PageCount(), 2);
    EXPECT_TRUE(report.Page(1).Landscape);
}

TEST_F(FrmImpMsWordTest, ADocFileAndABrokenDocumentAreRefusedAndChangeNothing) {
    const std::string doc = write("old.doc", "\xD0\xCF\x11\xE0 binary");
    // The name has the right extension and the content begins like a zip, so this refusal comes
    // from reading the file, while the first one is about the kind of document.
    const std::string broken = write("broken.docx", "PK\x03\x04 not really a zip");
    auto* d = openDesigner();
    // The template text is taken before the attempts and compared afterwards, which catches any
    // change to the report and not just new memos.
    const std::string before = d->Model().Text();
    useTool(*d, [&](TFrmImpMsWord& w) {
        chosenFile = doc;
        w.btnOpen->click();
        chosenFile = broken;
        w.btnOpen->click();
        EXPECT_FALSE(w.pnlTable->enabled());
        EXPECT_EQ(w.lblFile->caption(), "__");
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Поддерживаются только документы .docx");
    // rfind with position 0 tests for a prefix: the message must begin with the path and the
    // reason, and what follows is left open.
    EXPECT_EQ(boxes[1].rfind("Документ не прочитан: " + broken + ": файл повреждён", 0), 0u) << boxes[1];
    EXPECT_EQ(d->Model().Text(), before);
    // A refused file must not leave an empty undo step either.
    EXPECT_FALSE(d->Model().CanUndo());
}

TEST_F(FrmImpMsWordTest, ASecondImportPressStopsAfterTheCurrentCellKeepingTheCellsDone) {
    const std::string file = write("act.docx", docx(twoTables()));
    auto* d = openDesigner();
    useTool(*d, [&](TFrmImpMsWord& w) {
        chosenFile = file;
        w.btnOpen->click();
        // The press comes while the second cell is being placed.
        app().post([&w] {
            // Nothing but the Import button takes the page from under the import.
            EXPECT_FALSE(w.btnNewReport->enabled());
            EXPECT_FALSE(w.closeQuery());
            app().post([&w] { w.btnImport->click(); });
        });
        w.btnImport->click();
        // After an early stop the window is back in its idle state, with the same status text as
        // after a full import.
        EXPECT_FALSE(w.btnImport->down());
        EXPECT_FALSE(w.Importing());
        EXPECT_EQ(w.sbStatus->panels()[0].text, "Импорт завершен");
    });
    EXPECT_NE(memo("Tbl1_1_1"), nullptr);
    EXPECT_NE(memo("Tbl1_1_2"), nullptr);
    EXPECT_EQ(report.FindObject("Tbl1_1_3"), nullptr);
    // The cells done reach the table's bottom as the last row done gives it.
    EXPECT_GT(memo("Tbl1_1_1")->dy, 0);
    // Even an import that was cut short is a single undo step.
    d->Model().Undo();
    EXPECT_EQ(report.FindObject("Tbl1_1_1"), nullptr);
}

TEST_F(FrmImpMsWordTest, ADocumentAsWordSavesItGivesItsTableStyleBordersThemeFontAndParagraphStyle) {
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // The font is given only through the theme, as minorHAnsi, and the size as 22 half-points. The
    // paragraph style brings centring and bold, and the table style brings the borders, so the
    // cells themselves state almost nothing.
    const std::string styles =
        "<w:styles " + w + "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
        "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"/>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Head\"><w:basedOn w:val=\"a\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
        "<w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblPr>" + kAllBorders + "</w:tblPr></w:style></w:styles>";
    const std::string theme =
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:fontScheme>"
        "<a:majorFont><a:latin typeface=\"Cambria\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont>"
        "</a:fontScheme></a:themeElements></a:theme>";
    // The first cell refers to the paragraph style; the second switches off its top border against
    // the table style.
    const std::string table =
        tbl({2000, 2000},
            tr(tc("Заголовок", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>", "", "<w:pStyle w:val=\"Head\"/>") +
               tc("x", "<w:tcBorders><w:top w:val=\"nil\"/></w:tcBorders>")) +
                tr(tc("y") + tc("z")),
            "<w:tblStyle w:val=\"Grid\"/>");
    // A sectPr inside a paragraph closes the section above it, so the first copy of the table lies
    // on a landscape sheet. The second copy falls under the empty sectPr at the end of the body.
    const std::string document = "<w:document " + w + "><w:body>" + table +
                                 "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                                 "</w:sectPr></w:pPr></w:p>" + table + "<w:sectPr/></w:body></w:document>";
    const auto tables = ReadWordTablesFromBytes(
        zipOf({{"word/document.xml", document}, {"word/styles.xml", styles}, {"word/theme/theme1.xml", theme}}));
    ASSERT_EQ(tables.size(), 2u);
    const WordCell& head = tables[0].Rows[0].Cells[0];
    // The name is found in two steps: the default style points to the minor theme font, and the
    // theme names it as Calibri, not Cambria, which is the major one.
    EXPECT_EQ(head.FontName, "Calibri");
    EXPECT_EQ(head.FontHalfPoints, 22);
    EXPECT_TRUE(head.Bold);
    EXPECT_EQ(head.Alignment, HAlign::Center);
    EXPECT_TRUE(head.BorderTop && head.BorderLeft && head.BorderBottom && head.BorderRight);
    const WordCell& x = tables[0].Rows[0].Cells[1];
    // The cell's own "nil" wins over the table style for that side alone; the other three sides
    // still come from the style.
    EXPECT_FALSE(x.BorderTop);
    EXPECT_TRUE(x.BorderRight && x.BorderBottom && x.BorderLeft);
    // Bold and centring stay with the cell whose paragraph has the style and do not spread to its
    // neighbour.
    EXPECT_FALSE(x.Bold);
    EXPECT_EQ(x.Alignment, HAlign::Left);
    // Each table has the page of the section it lies in.
    EXPECT_TRUE(tables[0].Page.Landscape);
    EXPECT_EQ(tables[0].Page.WidthTw, 16838);
    EXPECT_FALSE(tables[1].Page.Landscape);
}

} // namespace
