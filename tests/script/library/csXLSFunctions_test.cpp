// Workbooks built, formatted, read and saved by scripts through the
// spreadsheet file library: a table of script lines against what they leave
// in the workbook, the file read back by xlrd, the protection of a file and
// the module's names coming and going with it.

#include "script/library/csXLSFunctions.h"

#include "core/script/Registry.h"
#include "core/script/HostObjects.h"
#include "core/script/Script.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "script/library/csFunctions.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"
#include "support/XlsxRead.h"
#include "analysis/xls/CompoundFile.h"

#include <fstream>

#include <gtest/gtest.h>

#include <string>

using namespace qx::script;

// Runs short scripts against the spreadsheet library and compares the string they leave in r, or
// the file they save, with what is expected. SetUp registers the libraries and rebuilds the global
// unit, so that scripts compiled afterwards find the TXLS names. Plain statements go through run,
// which wraps them in a program with a new TXLSFile; scripts with procedures of their own are set
// up inside their tests. Saved files are checked from outside, through xlrd or the unzipped parts.
// Module registrations outlive a single test, so one that adds a module class of its own has to
// take it out again.
class XLSScripts : public ::testing::Test {
protected:
    // The registrations come before the rebuild because the global unit takes its names from the
    // module classes registered when it is built. resetGlobalUnit drops the unit of an earlier
    // test and globalUnit makes the new one.
    void SetUp() override {
        RegisterFunctionLibrary();
        RegisterXLSScriptFunctions();
        resetGlobalUnit();
        globalUnit();
    }
    void TearDown() override { resetGlobalUnit(); }
    // The script's variable r, or the text of the error that stopped it.
    std::string run(const std::string& body, const std::string& vars = {}) {
        Script s;
        // vars lands inside the var section, so it must hold whole declarations, each ended by a
        // semicolon, while body holds statements only. The prologue fetches the first sheet, so a
        // body can use s.Cells at once.
        s.setText("var f: TXLSFile; b: TXLSWorkbook; s: TXLSSheet; r: String; " + vars + " begin f := TXLSFile.Create; "
                  "b := f.Workbook; s := b.Sheets[0]; " + body + " end.");
        // An ASSERT cannot stand in a function that returns a value. The failure is recorded here,
        // and the next line returns before an uncompiled script could be executed.
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return "not compiled";
        try {
            s.execute();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return s.variable("r").toString();
    }
    // Records no test failure itself, because some callers expect the text to be refused.
    bool compiles(const std::string& text) {
        Script s;
        s.setText(text);
        return s.compile();
    }
};

// Cell indexes are zero based with the row first: Cells[1,2] is C2, so the first case reads one
// cell in two ways and joins 5 and 5 to "55". InsertRows(1, 3) carries 'x' from row 2 to row 5 and
// leaves row 2 empty, hence "x|". Where a case joins several numbers, each is one digit long, so
// "2413" reads as rows 2 to 4 and columns 1 to 3.
TEST_F(XLSScripts, ScriptLinesLeaveTheirWorkbook) {
    struct Case {
        const char* body;
        const char* expected;
    };
    // AutoFit counts characters, not UTF-8 bytes: the 13 letters of 'длинный текст' give 14 and
    // 'ab' gives 3. Zeros as its first two arguments still reach column 1, and 5, 5 as the next
    // two measure row 5 alone. In the GetUsedRect case p := q shares one object, so p shows what
    // the call wrote to q. Reading g.Rect[0] gives a separate object each time, so setting
    // q.RowFrom to 9 changes neither p nor the range, and the answer stays "11".
    const Case cases[] = {
        {"s.Cells[1,2].Value := 5; r := IntToStr(s.Cells[1,2].Value) + s.Cells.CellByA1Ref['C2'].ValueAsString;", "55"},
        {"s.Cells[0,0].FontBold := True; if s.Cells[0,0].FontBold then r := 'bold';", "bold"},
        {"s.Cells[0,0].BorderStyle[xlBorderAll] := xlbsThin; r := IntToStr(s.Cells[0,0].BorderStyle[xlBorderLeft]) + "
         "IntToStr(s.Cells[0,0].BorderStyle[xlBorderBottom]);",
         "11"},
        {"s.Ranges.AddFromA1Ref('A1:C2').MergeCells; if s.Cells[1,2].Merged then r := 'merged';", "merged"},
        {"s.Cells[2,0].Value := 'x'; s.Rows.InsertRows(1, 3); r := s.Cells[5,0].ValueAsString + '|' + s.Cells[2,0].ValueAsString;",
         "x|"},
        {"s.Cells[0,1].Value := 'длинный текст'; s.Columns.AutoFit(0,0,0,0,0); r := FloatToStr(s.Columns[1].Width);", "14"},
        {"s.Cells[0,1].Value := 'длинный текст'; s.Cells[5,1].Value := 'ab'; s.Columns.AutoFit(1,1,0,0,5); "
         "r := FloatToStr(s.Columns[1].Width);",
         "14"},
        {"s.Cells[0,1].Value := 'длинный текст'; s.Cells[5,1].Value := 'ab'; s.Columns.AutoFit(1,1,5,5,100); "
         "r := FloatToStr(s.Columns[1].Width);",
         "3"},
        {"s.Cells[0,0].Value := 7; b.Sheets.Copy(0, 1, 'Копия'); r := b.Sheets[1].Name + IntToStr(b.Sheets[1].Cells[0,0].Value);",
         "Копия7"},
        {"n := b.FormatStrings.FormatsCount; b.FormatStrings.AddFormat('0.000'); "
         "r := IntToStr(b.FormatStrings.FormatsCount - n) + b.FormatStrings[n].FormatString;",
         "10.000"},
        {"s.Cells[2,1].Value := 1; s.Cells[4,3].Value := 2; q := TXLSRangeRect.Create; p := q; s.GetUsedRect(q); "
         "r := IntToStr(p.RowFrom) + IntToStr(p.RowTo) + IntToStr(p.ColumnFrom) + IntToStr(p.ColumnTo);",
         "2413"},
        {"g := s.Ranges.AddFromA1Ref('B2:C3'); q := g.Rect[0]; p := g.Rect[0]; q.RowFrom := 9; "
         "r := IntToStr(p.RowFrom) + IntToStr(g.Rect[0].RowFrom);",
         "11"},
        {"s.Columns[2].Width := 20; r := FloatToStr(s.Columns[2].Width);", "20"},
        {"g := s.Ranges.AddFromA1Ref('B2:C3'); g.Name := 'Итог'; s.Ranges.Add; "
         "r := IntToStr(s.Ranges.RangesCount) + IntToStr(s.Ranges.RangeByName['итог'].Rect[0].ColumnTo) + s.Ranges[0].Name;",
         "22Итог"},
        {"s.Cells[0,0].Merged := True; if s.Cells[0,0].Merged then r := 'yes';", "yes"},
        {"s.PageSetup.FooterTextLeft := 'л'; s.PageSetup.FooterTextRight := 'п'; "
         "r := s.PageSetup.FooterTextLeft + s.PageSetup.FooterTextRight + IntToStr(s.PageSetup.Orientation);",
         "лп1"},
        {"s.PageBreaks.Add(3, 0); s.PageBreaks.Add(7, 0); s.PageBreaks.Remove(0); "
         "r := IntToStr(s.PageBreaks.ItemsCount) + IntToStr(s.PageBreaks.Item[0].Row);",
         "17"},
    };
    // Every case gets the same extra variables whether it uses them or not. Each run has its own
    // Script and workbook, so the cases may stand in any order.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.body, "n: Integer; g: TXLSRange; p, q: TXLSRangeRect;"), c.expected) << c.body;
}

TEST_F(XLSScripts, AFormattedWorkbookIsSavedAsXls) {
    qx::test::TempDir dir;
    // The path is pasted between single quotes in the script text, so it must not contain an
    // apostrophe.
    const std::string file = (dir / "script.xls").string();
    const std::string body =
        "s.Name := 'Отчёт'; s.Cells[0,0].Value := 'Итоги'; s.Cells[0,0].FontBold := True; "
        "s.Ranges.AddFromA1Ref('A1:C1').MergeCells; s.Cells[1,0].Value := 12.5; "
        "s.Cells[1,1].FillPattern := xlPatternSolid; s.Cells[1,1].FillPatternFGColorIndex := xlColorYellow; "
        "s.Columns[0].Width := 20; s.Freeze(1, 0); s.Cells[3,0].Value := 1; s.Cells[4,0].Value := 2; s.GroupRows(3, 4); "
        "s.PageBreaks.Add(3, 0); s.Protect('пароль'); b.Sheets.Add('Скрытый'); b.Sheets[1].Visible := False; "
        "s.PageSetup.Orientation := xlLandscape; "
        "f.SaveAs('" + file + "'); r := 'ok';";
    // SaveAs comes before r := 'ok', so an error while saving gives another text and stops the
    // test before it reads a file that is not there.
    ASSERT_EQ(run(body), "ok");
    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|0|text|Итоги"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|0|number|12.5"));
    // xlrd gives the end of a merged range as one past the last cell: A1:C1 is rows 0 to 1 and
    // columns 0 to 3.
    EXPECT_TRUE(qx::test::HasLine(lines, "merged|0|0|1|0|3"));
    // The file keeps widths in 1/256 of a character: 20 * 256 = 5120.
    EXPECT_TRUE(qx::test::HasLine(lines, "colw|0|0|5120"));
    EXPECT_TRUE(qx::test::HasLine(lines, "pane|0|1|1|0"));
    // GroupRows(3, 4) includes both ends, so rows 3 and 4 each carry outline level 1.
    EXPECT_TRUE(qx::test::HasLine(lines, "rowlevel|0|3|1"));
    EXPECT_TRUE(qx::test::HasLine(lines, "rowlevel|0|4|1"));
    EXPECT_TRUE(qx::test::HasLine(lines, "rowbreak|0|3"));
    EXPECT_TRUE(qx::test::HasLine(lines, "visible|0|1"));
    EXPECT_TRUE(qx::test::HasLine(lines, "visible|1|0"));
    // Landscape: the first sheet's SETUP has no portrait flag.
    const std::string stream = qx::xls::CompoundFileReader(qx::test::readFile(file)).ReadStream("Workbook");
    // The bytes are a record header in little-endian order: id 0x00A1, then length 0x0022, which
    // is 34. The explicit size 4 is needed because the literal holds zero bytes, and a plain C
    // string would end at the first of them. The search starts at the front of the stream, so it
    // stops at the first such record.
    const std::size_t setup = stream.find(std::string("\xA1\x00\x22\x00", 4));
    ASSERT_NE(setup, std::string::npos);
    // 4 skips the record header and 10 leads to the option flags within the data, where bit 0x02
    // means portrait.
    EXPECT_EQ(static_cast<unsigned char>(stream[setup + 4 + 10]) & 0x02, 0);
    // at() makes a missing line or field throw and fail the test, where an index past the end
    // would be undefined. 700 is the weight of bold type.
    EXPECT_EQ(qx::test::Fields(qx::test::LinesWith(lines, "fmt|0|0|0|").at(0)).at(5), "700");
    const auto fill = qx::test::Fields(qx::test::LinesWith(lines, "fmt|0|1|1|").at(0));
    EXPECT_EQ(fill.at(10), "1");
    EXPECT_EQ(fill.at(11), "FFFF00");
    // Read again by the library.
    EXPECT_EQ(run("f.OpenFile('" + file + "'); s := b.Sheets[0]; r := s.Name + s.Cells[0,0].ValueAsString + ' ' + "
                  "BoolToStr(s.Cells[0,0].FontBold, True) + ' ' + BoolToStr(s.Cells[0,2].Merged, True) + ' ' + "
                  "IntToStr(s.Cells[1,1].FillPattern) + ' ' + IntToStr(s.Cells[1,1].FillPatternFGColorIndex) + ' ' + "
                  "FloatToStr(s.Columns[0].Width) + ' ' + BoolToStr(s.isProtected, True) + ' ' + "
                  "BoolToStr(b.Sheets[1].Visible, True);"),
              "ОтчётИтоги True True 1 6 20 True False");
}

TEST_F(XLSScripts, AFormattedWorkbookIsSavedAsXlsx) {
    qx::test::TempDir dir;
    const std::string file = (dir / "script.xlsx").string();
    // The same SaveAs writes the other format here, for a name ending in .xlsx. r is set before
    // the save, yet a failing save still shows, since run then returns the error text in place of
    // "Иванов1".
    ASSERT_EQ(run("s.Cells[0,0].Value := 'Итоги'; s.Cells[0,0].FontBold := True; s.Ranges.AddFromA1Ref('A1:C1').MergeCells; "
                  "s.Cells[1,0].Value := 1; s.Cells[2,0].Value := 2; s.Cells[3,0].Value := 3; s.Cells[3,0].Formula := '=SUM(A2:A3)'; "
                  "s.Freeze(1, 0); s.GroupRows(1, 2); s.CellComments[1, 0].Assign('проверено', 'Иванов', '', False); "
                  "s.CellValidations.AddExplicitListValidation('да;нет', ';', True, True, False, True, cveStop, '', '', '', '', 5, 6, 0, 0); "
                  "s.Cells[7,0].Value := 'сайт'; s.Cells[7,0].Hyperlink := 'https://example.org/'; "
                  "r := s.CellComments[1, 0].Author + IntToStr(s.CellValidations.Count); f.SaveAs('" + file + "');"),
              "Иванов1");
    const auto parts = qx::test::unzip(qx::test::readFile(file));
    // Checked first because at() on a part that is not in the archive would throw instead of
    // giving a readable failure.
    ASSERT_TRUE(parts.count("xl/comments1.xml"));
    EXPECT_NE(parts.at("xl/comments1.xml").find("проверено"), std::string::npos);
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<mergeCell ref=\"A1:C1\"/>"), std::string::npos) << sheet;
    // The formula is stored without its equals sign, and the cell's value, 3, follows as the
    // cached result.
    EXPECT_NE(sheet.find("<f>SUM(A2:A3)</f><v>3</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("state=\"frozen\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("outlineLevel=\"1\""), std::string::npos) << sheet;
    EXPECT_NE(parts.at("xl/styles.xml").find("<b/>"), std::string::npos);
    EXPECT_NE(sheet.find("<dataValidation"), std::string::npos) << sheet;
    // Row index 7 in the script is row 8 in the file's references.
    EXPECT_NE(sheet.find("<hyperlink ref=\"A8\""), std::string::npos) << sheet;
}

TEST_F(XLSScripts, PasswordsAreRefusedAndTheProtectionIsToldOfAFile) {
    qx::test::TempDir dir;
    const std::string file = (dir / "plain.xls").string();
    EXPECT_EQ(run("f.SaveAs('" + file + "'); r := IntToStr(GetXLSFileProtectionMethod('" + file + "'));"), "0");
    EXPECT_EQ(run("f.SaveAsProtected('a.xls', 'секрет');"), "error: Файлы XLS с паролем не поддерживаются");
    EXPECT_EQ(run("r := IntToStr(GetXLSFileProtectionMethod('" + (dir / "none.xls").string() + "'));"), "-1");
    // The globals of a workbook encrypted with the format's standard RC4
    // (FILEPASS type 1, version 1.1) and of one only obfuscated (type 0).
    for (const auto& [type, expected] : {std::pair{1, "10"}, std::pair{0, "-1"}}) {
        std::string stream;
        // Appends one workbook record: id and data length as two-byte little-endian numbers, then
        // the data. The length has to match the data, or a reader would take the next header from
        // the wrong place.
        auto rec = [&](unsigned id, const std::string& data) {
            stream += char(id & 0xFF), stream += char(id >> 8);
            stream += char(data.size() & 0xFF), stream += char(data.size() >> 8);
            stream += data;
        };
        // The stream opens with a BOF record: version 0x0600 and type 0x0005, the workbook
        // globals, then 12 more bytes to make 16.
        rec(0x0809, std::string("\x00\x06\x05\x00", 4) + std::string(12, '\0'));
        // 54 bytes is the RC4 layout: three two-byte numbers for type and version, then salt,
        // verifier and verifier hash of 16 bytes each. Bytes 2 and 4 are the low bytes of the
        // version 1.1.
        std::string pass(54, '\0');
        pass[0] = char(type);
        pass[2] = pass[4] = 1;
        rec(0x002F, pass);
        rec(0x000A, "");
        const std::string locked = (dir / ("locked" + std::to_string(type) + ".xls")).string();
        std::ofstream out(locked, std::ios::binary);
        qx::xls::WriteCompoundFile("Workbook", stream, [&](const char* d, std::size_t n) { out.write(d, std::streamsize(n)); });
        // Closed before the script runs, so that buffered bytes are in the file when it is opened
        // by name.
        out.close();
        EXPECT_EQ(run("r := IntToStr(GetXLSFileProtectionMethod('" + locked + "'));"), expected) << type;
    }
}

TEST_F(XLSScripts, TheModuleTakesItsNamesWithIt) {
    // Shows first that the names compile, so the refusals below can be put down to the module's
    // removal.
    EXPECT_TRUE(compiles("var f: TXLSFile; i: Integer; begin i := xlColorGray80 + bsThin + xlPaperA4; end."));
    unregisterModuleClass("TcsXLSFunctions");
    // The unit is rebuilt so that it reflects the registry without the module. The type and a
    // constant are then tried in separate scripts, since one unknown name is enough to refuse a
    // whole text.
    resetGlobalUnit();
    globalUnit();
    EXPECT_FALSE(compiles("var f: TXLSFile; begin end."));
    EXPECT_FALSE(compiles("var i: Integer; begin i := xlColorGray80; end."));
}

TEST_F(XLSScripts, ABorderStyleNameKnownBeforeStaysAsItWas) {
    // SetUp has already registered the library, so it is taken out and registered again after the
    // module below, which lets that module define bsThin first.
    unregisterModuleClass("TcsXLSFunctions");
    // Names added between the two setOwnerMark calls belong to this module, and the destructor
    // removes them by that mark. It uses the unit through a reference, so the unit must still
    // exist at that point.
    struct Before : Module {
        explicit Before(Unit& u) : unit(u) {
            u.setOwnerMark(this);
            u.addConst("bsThin", "Integer", Variant(std::int64_t{99}));
            u.setOwnerMark(nullptr);
        }
        ~Before() override { unit.removeByOwner(this); }
        Unit& unit;
    };
    registerModuleClass("TBorderNamesBefore", [](Unit& u) { return std::make_unique<Before>(u); });
    RegisterXLSScriptFunctions();
    resetGlobalUnit();
    globalUnit();
    // bsThin keeps the earlier 99, while bsMedium, which nobody had defined, comes from the
    // library as 2.
    EXPECT_EQ(run("r := IntToStr(bsThin) + ' ' + IntToStr(bsMedium);"), "99 2");
    unregisterModuleClass("TBorderNamesBefore");
}

TEST_F(XLSScripts, ExportEventsReachTheScriptsProcedures) {
    qx::db::ClientDataSet ds;
    ds.addFieldDef("SUMMA", qx::db::FieldType::Integer);
    ds.addFieldDef("NAME", qx::db::FieldType::String, 20);
    ds.createDataSet();
    // The last post leaves the dataset on record 10, the position checked at the end of the test.
    for (int i = 1; i <= 10; ++i) {
        ds.append();
        ds["SUMMA"].setAsInteger(i);
        ds["NAME"].setAsString("строка " + std::to_string(i));
        ds.post();
    }
    qx::db::DataSource src{&ds};
    // The footer statements run for field 0, SUMMA, alone. Without bind the procedure is still
    // compiled but never attached to the event. The script declares no src; that name comes from
    // the host variable set before compiling.
    auto exportWith = [&](const std::string& footer, bool bind) {
        Script s;
        s.setVariable("src", dataSourceRef(&src));
        s.setText("var f: TXLSExportFile; e: TXLSExportDataSource; c: TXLSCell; r: String; titles: Integer;\n"
                  "procedure Title(FieldIndex: Integer; XLSCell: TXLSCell); begin titles := titles + 1; end;\n"
                  "procedure Footer(FieldIndex: Integer; XLSCell: TXLSCell; var TotalCalcType: Integer; var TotalRange: String);\n"
                  "begin if FieldIndex = 0 then begin " + footer + " end; end;\n"
                  "begin f := TXLSExportFile.Create(nil); e := TXLSExportDataSource.Create(nil); e.XLSExportFile := f;\n"
                  "e.DataSource := src; e.OnSaveTitle := 'Title';\n" + std::string(bind ? "e.OnSaveFooter := 'Footer';\n" : "") +
                  "e.ExportDataSheetName('Данные', 0, 0); c := f.Workbook.SheetByName('Данные').Cells[11, 0];\n"
                  "r := c.ValueAsString + '|' + c.Formula + '|' + IntToStr(titles) + '|' + f.Workbook.Sheets[1].Cells[5, 1].ValueAsString; end.");
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return std::string("not compiled");
        try {
            s.execute();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return s.variable("r").toString();
    };
    // Titles fill row 0 and the ten records rows 1 to 10, so the total stands in row 11: 1 + 2 +
    // ... + 10 = 55 over A2:A11. The handler did not touch TotalRange, so this range is the
    // default. titles is 2, one call for each field.
    EXPECT_EQ(exportWith("TotalCalcType := tcSum;", true), "55|=SUM(A2:A11)|2|строка 5");
    EXPECT_EQ(exportWith("TotalCalcType := tcSum; TotalRange := 'A2:A3';", true), "3|=SUM(A2:A3)|2|строка 5");
    // An empty TotalRange suppresses the formula, so the text the handler put in the cell stays.
    EXPECT_EQ(exportWith("TotalCalcType := tcSum; TotalRange := ''; XLSCell.Value := 'итого';", true), "итого||2|строка 5");
    // A handler that leaves TotalCalcType alone gets no total, just as when none is attached.
    EXPECT_EQ(exportWith("", true), "||2|строка 5");
    EXPECT_EQ(exportWith("", false), "||2|строка 5");
    EXPECT_EQ(ds.recNo(), 10);  // the record the dataset stood on
}

TEST_F(XLSScripts, ProgressCountsUp) {
    qx::test::TempDir dir;
    Script s;
    // Built without run, whose body goes after begin and so cannot declare a procedure. The
    // handler is attached by name and appends each value to r, which records both the values and
    // their order.
    s.setText("var f: TXLSFile; r: String;\n"
              "procedure P(Progress: Extended); begin r := r + FloatToStr(Progress) + ' '; end;\n"
              "begin f := TXLSFile.Create; f.onProgress := 'P'; f.SaveAs('" + (dir / "p.xls").string() + "'); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "0 100 ");
}
