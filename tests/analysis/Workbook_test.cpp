#include "analysis/Workbook.h"

#include <gtest/gtest.h>

#include "core/data/DbfFile.h"
#include "core/data/DbfFixtures.h"
#include "core/data/qxZip.h"
#include "platform/value/NumberText.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"

using namespace qx::analysis;

namespace {

TEST(WorkbookAddresses, ColumnsAndRangesReadAndWriteAsSpreadsheetsSpellThem) {
    const std::pair<int, const char*> columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                                   {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}, {16385, ""}};
    for (auto [n, name] : columns) EXPECT_EQ(ColumnName(n), name) << n;
    EXPECT_EQ(ParseCell("$b$2"), (CellRef{2, 2}));
    EXPECT_EQ(ParseRange("$C$5:A1"), (CellRange{{1, 1}, {5, 3}}));
    EXPECT_EQ(RangeName(*ParseRange("A1:C5")), "A1:C5");
    EXPECT_EQ(RangeName(*ParseRange("B2")), "B2");
    for (const char* bad : {"", "A", "12", "A0", "XFE1", "A1048577", "A1:", "Лист1", "A1B2"})
        EXPECT_FALSE(ParseRange(bad)) << bad;
}

TEST(WorkbookValues, TypedTextsBecomeNumbersDatesAndBooleans) {
    EXPECT_EQ(CellValueOfText("42"), Variant(std::int64_t{42}));
    EXPECT_EQ(CellValueOfText("12,5"), Variant(12.5));
    EXPECT_EQ(CellValueOfText("-0.25"), Variant(-0.25));
    ASSERT_TRUE(CellValueOfText("18.12.2026").isDate());
    EXPECT_EQ(*CellValueOfText("18.12.2026").asDate(), TDateTime::fromDate(2026, 12, 18));
    EXPECT_EQ(CellValueOfText("ИСТИНА"), Variant(true));
    EXPECT_EQ(CellValueOfText("false"), Variant(false));
    EXPECT_EQ(CellValueOfText(" 7 кг"), Variant(" 7 кг"));
    EXPECT_TRUE(CellValueOfText("").isUnassigned());
    EXPECT_EQ(CellText(Variant(true)), "ИСТИНА");
    EXPECT_EQ(CellText(Variant(TDateTime::fromDate(2026, 12, 18))), "18.12.2026");
    EXPECT_EQ(CellText(Variant(*Currency::parse("1234.5600"))), "1234.56");
}

// Text, money, a date and a Boolean, a text with the delimiter and quotes.
Workbook sampleBook() {
    Workbook book;
    Worksheet& s = book.sheet(0);
    const char* headings[] = {"Товар", "Сумма", "Дата", "Есть"};
    for (int c = 0; c < 4; ++c) s.setCell(1, c + 1, Variant(headings[c]));
    s.setCell(2, 1, Variant("Молоко Ёлочка, 1 л"));
    s.setCell(2, 2, Variant(*Currency::parse("1234.5678")));
    s.setCell(2, 3, Variant::date(TDateTime::fromDate(2026, 12, 18), DatePart::Date));
    s.setCell(2, 4, Variant(true));
    s.setCell(3, 1, Variant("Хлеб \"Бородинский\""));
    s.setCell(3, 2, Variant(*Currency::parse("30.5")));
    s.setCell(3, 3, Variant::date(TDateTime::fromDate(2027, 1, 2), DatePart::Date));
    s.setCell(3, 4, Variant(false));
    return book;
}

void expectSampleRows(const Worksheet& s, const std::string& ext) {
    SCOPED_TRACE(ext);
    EXPECT_EQ(s.cell(2, 1).toString(), "Молоко Ёлочка, 1 л");
    EXPECT_EQ(s.cell(3, 1).toString(), "Хлеб \"Бородинский\"");
    EXPECT_EQ(s.cell(2, 2).toMoney(), *Currency::parse("1234.5678"));
    EXPECT_EQ(s.cell(3, 2).toMoney(), *Currency::parse("30.5"));
    ASSERT_TRUE(s.cell(2, 3).isDate());
    EXPECT_EQ(*s.cell(2, 3).asDate(), TDateTime::fromDate(2026, 12, 18));
    EXPECT_EQ(*s.cell(3, 3).asDate(), TDateTime::fromDate(2027, 1, 2));
    EXPECT_EQ(s.cell(2, 4), Variant(true));
    EXPECT_EQ(s.cell(3, 4), Variant(false));
}

TEST(WorkbookFiles, ASheetComesBackFromEachFormatWithItsKindsOfValues) {
    qx::test::TempDir dir;
    const Workbook book = sampleBook();
    for (const char* ext : {".xlsx", ".csv", ".txt", ".dbf"}) {
        const auto file = dir / (std::string("Остатки") + ext);
        WriteWorkbook(book, file);
        auto back = ReadWorkbook(file);
        ASSERT_EQ(back->sheetCount(), 1) << ext;
        EXPECT_EQ(back->name(), std::string("Остатки") + ext);
        const Worksheet& s = back->sheet(0);
        expectSampleRows(s, ext);
        if (std::string(ext) == ".dbf") {
            // Field names come from the first row: Latin letters, else the column's.
            EXPECT_EQ(s.cell(1, 1).toString(), "A");
            EXPECT_EQ(s.cell(1, 4).toString(), "D");
        } else {
            EXPECT_EQ(s.cell(1, 1).toString(), "Товар");
        }
    }
}

TEST(WorkbookFiles, TextFilesAreWrittenInCodePage1251) {
    qx::test::TempDir dir;
    WriteWorkbook(sampleBook(), dir / "a.csv");
    const std::string bytes = qx::test::readFile(dir / "a.csv");
    EXPECT_EQ(bytes.substr(0, 26), "\xD2\xEE\xE2\xE0\xF0,\xD1\xF3\xEC\xEC\xE0,\xC4\xE0\xF2\xE0,\xC5\xF1\xF2\xFC\r\n\"\xCC\xEE");
    EXPECT_NE(bytes.find(",1234.5678,18.12.2026,\xC8\xD1\xD2\xC8\xCD\xC0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\"\xD5\xEB\xE5\xE1 \"\"\xC1"), std::string::npos);
}

TEST(WorkbookFiles, AnXlsxIsAZipWhoseFirstSheetHoldsTheCells) {
    qx::test::TempDir dir;
    Workbook book = sampleBook();
    book.sheet(0).setName("Остатки");
    book.addSheet("Пусто");
    book.sheet(0).select(*ParseRange("B2:C3"));
    WriteWorkbook(book, dir / "book.xlsx");
    // Read apart from our reader: the zip's members and sheet1.xml.
    const auto cells = qx::test::xlsxCells(qx::test::readFile(dir / "book.xlsx"), true);
    EXPECT_EQ(cells.at("A1"), "Товар");
    EXPECT_EQ(cells.at("A2"), "Молоко Ёлочка, 1 л");
    EXPECT_EQ(cells.at("B2"), "1234.5678#");
    EXPECT_EQ(cells.at("C2"), std::to_string(static_cast<int>(TDateTime::fromDate(2026, 12, 18).Value)) + "#");
    EXPECT_EQ(cells.at("D2"), "1#");
    EXPECT_EQ(cells.at("D3"), "0#");
    const auto parts = qx::test::unzip(qx::test::readFile(dir / "book.xlsx"));
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"Остатки\""), std::string::npos);

    auto back = ReadWorkbook(dir / "book.xlsx");
    ASSERT_EQ(back->sheetNames(), (std::vector<std::string>{"Остатки", "Пусто"}));
    EXPECT_TRUE(back->sheet(1).empty());
    EXPECT_EQ(RangeName(back->sheet(0).selection()), "B2:C3");
    EXPECT_EQ(back->sheet(0).activeCell(), (CellRef{2, 2}));
}

TEST(WorkbookFiles, FilesThatCannotBeReadSayWhy) {
    qx::test::TempDir dir;
    std::ofstream(dir / "old.xls") << "binary";
    std::ofstream(dir / "broken.xlsx") << "PK not really a zip";
    std::ofstream(dir / "a.ods") << "x";
    const std::pair<const char*, const char*> cases[] = {
        {"old.xls", "не книга Excel 97-2003"}, {"broken.xlsx", "повреждён"}, {"a.ods", "не поддерживается"}, {"none.xlsx", "не найден"}};
    for (auto [name, why] : cases) {
        try {
            ReadWorkbook(dir / name);
            ADD_FAILURE() << name;
        } catch (const WorkbookFileError& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(WorkbookFiles, AnXlsFileIsAnExcel97Workbook) {
    qx::test::TempDir dir;
    WriteWorkbook(sampleBook(), dir / "out.xls");
    EXPECT_EQ(qx::test::readFile(dir / "out.xls").substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_EQ(ReadWorkbook(dir / "out.xls")->sheet(0).cell(1, 1).asString(), "Товар");
}

} // namespace

namespace {

TEST(WorkbookFiles, ASheetNamedAfterItsFileKeepsToWhatASheetNameMayHold) {
    qx::test::TempDir dir;
    WriteWorkbook(sampleBook(), dir / "Отчёт [март] за 2026 год по всем складам.csv");
    auto book = ReadWorkbook(dir / "Отчёт [март] за 2026 год по всем складам.csv");
    EXPECT_EQ(book->sheet(0).name(), "Отчёт _март_ за 2026 год по все");
    WriteWorkbook(*book, dir / "again.xlsx");
    EXPECT_EQ(ReadWorkbook(dir / "again.xlsx")->sheet(0).name(), "Отчёт _март_ за 2026 год по все");
}

} // namespace

// ------------------------------------------------------------------ hostile files

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// An .xlsx of our own making: the sheets' XML as given; `entries` names the
// sheet entries of the workbook (each "name=part"), so that two entries may
// name one part.
std::string craftedXlsx(const std::vector<std::pair<std::string, std::string>>& sheets,
                        const std::vector<std::pair<std::string, std::string>>& entries = {}, const std::string& shared = {},
                        const std::string& styles = {}) {
    std::vector<TZipMember> members;
    std::string book = "<workbook xmlns:r=\"r\"><sheets>", rels = "<Relationships>";
    int n = 0;
    for (const auto& [part, xml] : sheets) {
        members.push_back({"xl/" + part, xml});
        rels += "<Relationship Id=\"" + part + "\" Target=\"" + part + "\"/>";
    }
    if (entries.empty())
        for (const auto& [part, xml] : sheets) book += "<sheet name=\"Лист" + std::to_string(++n) + "\" r:id=\"" + part + "\"/>";
    for (const auto& [name, part] : entries) book += "<sheet name=\"" + name + "\" r:id=\"" + part + "\"/>";
    members.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
    members.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    if (!shared.empty()) members.push_back({"xl/sharedStrings.xml", shared});
    if (!styles.empty()) members.push_back({"xl/styles.xml", styles});
    return MakeZipArchive(members);
}

std::string sheetXml(const std::string& rows) { return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"; }

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each file is a few kilobytes that ask for far more than they hold. The
// reader refuses it, naming the file and what it passed, inside a child
// whose memory and processor time are capped.
TEST(WorkbookFiles, HostileFilesAreRefusedWithinABudget) {
    qx::test::TempDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        WorkbookLimits limits;
        const char* why;
    };
    const std::string cellRow = "<row r=\"1\">" + repeat("<c t=\"s\"><v>0</v></c>", 20000) + "</row>";
    WorkbookLimits smallUnpack;
    smallUnpack.MaxUnpackedBytes = 4u << 20;
    WorkbookLimits fewCells;
    fewCells.MaxCells = 1000;
    WorkbookLimits fewSheets;
    fewSheets.MaxMembers = 10;
    WorkbookLimits smallFile;
    smallFile.MaxFileBytes = 1000;
    std::vector<std::pair<std::string, std::string>> sameSheet, manySheets;
    for (int i = 0; i < 2000; ++i) sameSheet.push_back({"S" + std::to_string(i), "sheet1.xml"});
    for (int i = 0; i < 20; ++i) manySheets.push_back({"s" + std::to_string(i) + ".xml", sheetXml("")});
    const Case cases[] = {
        // A part that inflates to 16 MB from 16 KB.
        {"bomb.xlsx", craftedXlsx({{"sheet1.xml", sheetXml("") + std::string(16u << 20, ' ')}}), smallUnpack,
         "распаковываются больше чем в 4194304 байт"},
        // 2000 sheets of one part of 20000 cells.
        {"same-part.xlsx", craftedXlsx({{"sheet1.xml", sheetXml(repeat("<row><c><v>1</v></c></row>", 20000))}}, sameSheet),
         {}, "часть xl/sheet1.xml названа листом книги не один раз"},
        // One text of a megabyte in 20000 cells: 20 GB of copies.
        {"long-text.xlsx",
         craftedXlsx({{"sheet1.xml", sheetXml(cellRow)}}, {}, "<sst><si><t>" + std::string(1u << 20, 'x') + "</t></si></sst>"), {},
         "тексты ячеек длиннее 268435456 байт"},
        {"cells.xlsx", craftedXlsx({{"sheet1.xml", sheetXml(repeat("<row><c><v>1</v></c></row>", 5000))}}), fewCells,
         "ячеек больше 1000"},
        {"sheets.xlsx", craftedXlsx(manySheets), fewSheets, "листов больше 10"},
        {"row.xlsx", craftedXlsx({{"sheet1.xml", sheetXml("<row r=\"2147483647\"/><row><c><v>1</v></c></row>")}}), {},
         "неверный номер строки 2147483647"},
        {"quote.csv", "a,b\r\n\"c," + std::string(4000, 'd') + "\r\ne,f\r\n", {}, "кавычка в строке 2 не закрыта"},
        {"columns.csv", std::string(300000, ',') + "x\r\n", {}, "столбцов больше, чем вмещает лист (16384)"},
        {"tabs.txt", "1\t2\r\n" + std::string(20000, '\t') + "x", {}, "в строке 2 столбцов больше"},
        {"large.csv", std::string(2000, 'a'), smallFile, "файл больше 1000 байт"},
        // 2000 fields of no bytes in 44000 records: 88 million values of nothing.
        {"empty-fields.dbf", qx::test::craftedDbf(2000, 0, 44000, 44000), {}, "поле F0 нулевой длины"},
        {"cells.dbf", qx::test::craftedDbf(20, 1, 5000, 5000), fewCells, "ячеек больше 1000"},
    };
    for (const Case& c : cases) {
        const auto file = dir / c.file;
        writeBytes(file, c.bytes);
        EXPECT_LT(std::filesystem::file_size(file), 400u << 10) << c.file;
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            ReadWorkbook(file, c.limits);
            return std::string("read");
        });
        ASSERT_TRUE(o.finished && o.threw) << c.file << ": " << o.why();
        EXPECT_NE(o.text.find(c.why), std::string::npos) << o.text;
        EXPECT_NE(o.text.find(c.file), std::string::npos) << o.text;
    }
}

// A number of a date style beyond the calendar stays a number: the file
// opens and every read of the cell works. Blank dates of a dBASE table are
// empty cells, not a refused file.
TEST(WorkbookFiles, DatesOutsideTheCalendarStayNumbersAndBlankDatesStayEmpty) {
    qx::test::TempDir dir;
    // Empty fields past the sheet's last column hold nothing and are no refusal.
    writeBytes(dir / "trailing.csv", "a" + std::string(20000, ',') + "\r\n");
    EXPECT_EQ(ReadWorkbook(dir / "trailing.csv")->sheet(0).cells().size(), 1u);

    const std::string styles = "<styleSheet><cellXfs><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    writeBytes(dir / "dates.xlsx",
               craftedXlsx({{"sheet1.xml", sheetXml("<row><c s=\"0\"><v>1e300</v></c><c s=\"0\"><v>-1e9</v></c>"
                                                     "<c s=\"0\"><v>46009</v></c></row>")}},
                           {}, {}, styles));
    auto book = ReadWorkbook(dir / "dates.xlsx");
    const Worksheet& s = book->sheet(0);
    EXPECT_EQ(s.cell(1, 1), Variant(1e300));
    EXPECT_EQ(s.cell(1, 2), Variant(-1e9));
    EXPECT_EQ(CellText(s.cell(1, 1)), FloatToText(1e300));
    ASSERT_TRUE(s.cell(1, 3).isDate());
    EXPECT_EQ(CellText(s.cell(1, 3)), "18.12.2025");

    WriteDbfFile(dir / "blank.dbf", {{"NAME", 'C', 10, 0}, {"DAY", 'D', 8, 0}},
                 {{Variant("Кефир"), Variant()}, {Variant("Хлеб"), Variant(TDateTime::fromDate(2026, 12, 18))}});
    auto dbf = ReadWorkbook(dir / "blank.dbf");
    EXPECT_EQ(dbf->sheet(0).cell(2, 1), Variant("Кефир"));
    EXPECT_TRUE(dbf->sheet(0).cell(2, 2).isUnassigned());
    EXPECT_EQ(*dbf->sheet(0).cell(3, 2).asDate(), TDateTime::fromDate(2026, 12, 18));
}

} // namespace
