// dBASE tables written by us and by other programs, read back: the header,
// the field descriptions, deleted records and the two Cyrillic code pages.

#include "core/data/DbfFile.h"
#include "core/data/DbfFixtures.h"

#include "platform/os/CodePage.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string bytesOf(const std::filesystem::path& P) {
    std::ifstream f(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& P, const std::string& Bytes) {
    std::ofstream(P, std::ios::binary | std::ios::trunc) << Bytes;
}

const std::vector<TDbfField> kFields = {{"ISBN", 'C', 13, 0}, {"NAME", 'C', 30, 0}, {"PRICE", 'N', 10, 2},
                                        {"DATEIN", 'D', 8, 0}};

std::vector<std::vector<Variant>> rows() {
    return {{Variant("5170123456"), Variant("Война и мир"), Variant(Currency::fromDouble(123.5)),
             Variant(TDateTime::fromDate(2024, 3, 5))},
            {Variant("5040000000"), Variant("Ёжик в тумане"), Variant(), Variant()}};
}

TEST(DbfFile, WhatWeWriteReadsBackWithItsFields) {
    qx::test::TempDir dir("quaxel-dbf");
    const auto file = dir.path() / "cat.dbf";
    WriteDbfFile(file, kFields, rows());
    const TDbfTable t = ReadDbfFile(file);
    ASSERT_EQ(t.Fields.size(), 4u);
    EXPECT_EQ(t.Fields[2].Name, "PRICE");
    EXPECT_EQ(t.Fields[2].Type, 'N');
    EXPECT_EQ(t.Fields[2].Length, 10);
    EXPECT_EQ(t.Fields[2].Decimals, 2);
    EXPECT_EQ(t.CodePage, 866);
    ASSERT_EQ(t.Records.size(), 2u);
    EXPECT_EQ(t.Records[0].Values, (std::vector<std::string>{"5170123456", "Война и мир", "123.50", "20240305"}));
    EXPECT_EQ(t.Records[1].Values, (std::vector<std::string>{"5040000000", "Ёжик в тумане", "", ""}));
    EXPECT_FALSE(t.Records[0].Deleted);
    EXPECT_EQ(t.FieldIndex("price"), 2);
    EXPECT_EQ(t.FieldIndex("Isbn "), 0);
    EXPECT_EQ(t.FieldIndex("NOPE"), -1);
    // The header alone.
    EXPECT_TRUE(ReadDbfFile(file, 866, false).Records.empty());
}

// Another program's file: code page 1251 said by the language byte, a
// deleted record, dBASE IV's version byte.
TEST(DbfFile, TheLanguageByteChoosesTheCodePageAndDeletedRecordsAreMarked) {
    qx::test::TempDir dir("quaxel-dbf");
    const auto file = dir.path() / "cat.dbf";
    WriteDbfFile(file, kFields, rows());
    std::string b = bytesOf(file);
    const std::size_t header = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
    const std::size_t size = static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8);
    // Our writer put code page 866 texts; make them 1251 as such a file has them.
    const std::string name866 = qx::os::utf8ToCp866("Война и мир");
    const std::string name1251 = qx::os::utf8ToCp1251("Война и мир");
    b.replace(b.find(name866), name1251.size(), name1251);
    for (const auto& [from, to] : {std::pair{qx::os::utf8ToCp866("Ёжик в тумане"), qx::os::utf8ToCp1251("Ёжик в тумане")}})
        b.replace(b.find(from), to.size(), to);
    b[29] = static_cast<char>(0xC9);
    b[0] = 0x04;
    b[header + size] = '*';
    writeBytes(file, b);
    const TDbfTable t = ReadDbfFile(file);
    EXPECT_EQ(t.CodePage, 1251);
    ASSERT_EQ(t.Records.size(), 2u);
    EXPECT_EQ(t.Records[0].Values[1], "Война и мир");
    EXPECT_FALSE(t.Records[0].Deleted);
    EXPECT_TRUE(t.Records[1].Deleted);
    EXPECT_EQ(t.Records[1].Values[1], "Ёжик в тумане");
    // A file cut inside its second record gives the first whole.
    writeBytes(file, b.substr(0, header + size + 5));
    EXPECT_EQ(ReadDbfFile(file).Records.size(), 1u);
}

TEST(DbfFile, AMissingOrForeignFileIsRefusedWithItsName) {
    qx::test::TempDir dir("quaxel-dbf");
    const auto missing = dir.path() / "none.dbf";
    try {
        ReadDbfFile(missing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
    }
    const auto text = dir.path() / "text.dbf";
    writeBytes(text, std::string(64, 'x'));
    EXPECT_THROW(ReadDbfFile(text), std::runtime_error);
    EXPECT_EQ(DbfCodePageOfLanguage(0x65, 1251), 866);
    EXPECT_EQ(DbfCodePageOfLanguage(0x57, 866), 1251);
    EXPECT_EQ(DbfCodePageOfLanguage(0x00, 1251), 1251);
}

// Each file asks for far more than it holds: 2000 fields of no bytes, whose
// value of every record once came out of nothing (108 KB took 823 MB, 1 MB
// 4 GB and then "iconv cannot convert"); more records claimed than the file
// holds; more values than the budget gives. The reader refuses or reads
// what is there, inside a child whose memory is capped, and reads the next
// file.
TEST(DbfFile, AHeaderClaimingMoreThanTheFileHoldsIsCheckedBeforeTheRecordsAreMade) {
    qx::test::TempDir dir("quaxel-dbf");
    const auto good = dir.path() / "good.dbf";
    WriteDbfFile(good, kFields, rows());
    qx::os::ReadLimits fewCells;
    fewCells.MaxCells = 10000;
    struct Case {
        const char* file;
        std::string bytes;
        qx::os::ReadLimits limits;
        const char* said;
    };
    const Case cases[] = {
        {"empty-fields.dbf", qx::test::craftedDbf(2000, 0, 44000, 44000), {}, "не является таблицей dBASE: поле F0 нулевой длины"},
        {"empty-fields-1mb.dbf", qx::test::craftedDbf(2000, 0, 1000000, 1000000), {}, "не является таблицей dBASE: поле F0 нулевой длины"},
        {"count.dbf", qx::test::craftedDbf(3, 5, 0xFFFFFFFFu, 2), {}, "2 records"},
        {"cells.dbf", qx::test::craftedDbf(2000, 1, 50, 50), fewCells, "ячеек больше 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = dir.path() / c.file;
        writeBytes(file, c.bytes);
        const qx::test::BoundedOutcome o = qx::test::RunBounded(
            [&] {
                std::string said;
                try {
                    said = std::to_string(ReadDbfFile(file, 866, true, c.limits).Records.size()) + " records";
                } catch (const std::runtime_error& e) {
                    said = e.what();
                }
                return said + "|" + ReadDbfFile(good).Records.at(0).Values.at(1);
            },
            {std::size_t{256} << 20, 20});
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_NE(o.text.find(c.said), std::string::npos) << o.text;
        if (std::string_view(c.said) != "2 records") {
            EXPECT_NE(o.text.find(file.string()), std::string::npos) << o.text;
        }
        EXPECT_NE(o.text.find("|Война и мир"), std::string::npos) << o.text;
    }
}

} // namespace
