/*
 * Checks the XML texts that describe a cube's dimensions and its summary settings. Writers turn a
 * schema structure into one line of text and readers turn it back, and most tests compare the
 * structure after that round trip. The expected texts are spelled out in full where the exact form
 * matters, including the order of sections and attributes. Readers accept loose input, such as
 * names in another letter case, while text that is not well formed raises a CubeError.
 */
#include "analysis/olap/CubeSchema.h"
#include "analysis/olap/CubeTypes.h"
#include "analysis/olap/SummarySettings.h"
#include "platform/os/CodePage.h"
#include "platform/value/Variant.h"

#include <gtest/gtest.h>

using namespace qx::olap;

namespace {

// Builds an item with fixed defaults that tests then change. In the calls below typeNode goes with
// the section: 0 for rows, 1 for columns, 2 for pages, 3 for totals and 4 for keys.
DimensionSchemaItem item(std::string field, std::string caption, int typeNode) {
    DimensionSchemaItem it;
    it.FieldName = std::move(field);
    it.FieldDisplayName = std::move(caption);
    it.FieldType = "String";
    it.TypeNode = typeNode;
    it.TotalAppearance = 1;
    it.DefaultSorting = 1;
    it.MemberCount = 1;
    return it;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after the last match, so overlapping matches would count
    // too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST(CubeSchema, WritesTheFixedTextOfAnEmptyAndOfAOneItemSchema) {
    // Empty sections are still written, as closed tags in a fixed order, and the text ends in CR
    // LF.
    EXPECT_EQ(WriteDimensionSchema({}),
              "<?xml version=\"1.0\"?><csCubeDimentionMap><ColItems/><RowItems/><PageItems/><TotalItems/><KeyItems/>"
              "</csCubeDimentionMap>\r\n");
    DimensionSchema s;
    s.TotalItems.push_back(item("SUMMA", "Сумма", 3));
    s.TotalItems.back().FormatString = "#,##0.00";
    EXPECT_EQ(WriteDimensionSchema(s),
              "<?xml version=\"1.0\"?><csCubeDimentionMap><ColItems/><RowItems/><PageItems/><TotalItems>"
              "<TotalItem FieldName=\"SUMMA\" FieldDisplayName=\"Сумма\" FieldType=\"String\" TypeNode=\"3\" "
              "TotalAppearance=\"1\" DefaultSorting=\"1\" DimensionTable=\"\" IdField=\"\" ParentIdField=\"\" "
              "Attributes=\"\" DefaultAttribute=\"\" EnableRangeTransformation=\"False\" MemberCount=\"1\" "
              "TypeRangeTransformation=\"0\" FormatString=\"#,##0.00\"/></TotalItems><KeyItems/></csCubeDimentionMap>\r\n");
}

// Every caption, whatever it holds, reads back as it was written.
TEST(CubeSchema, DimensionSchemaRoundTripsAwkwardTexts) {
    for (const char* caption : {"Цена \"опт\"", "Tom & Jerry", "Строка 1\r\nСтрока 2", "&#34; как текст", "a < b > c",
                                "&amp;", "Ёлка"}) {
        // The caption sits in an attribute, so its quotes, ampersands, angle brackets and line
        // breaks have to be escaped. "&#34; как текст" must come back as those very characters and
        // not as a quote.
        SCOPED_TRACE(caption);
        DimensionSchema s;
        s.RowItems.push_back(item("NAME", caption, 0));
        s.ColItems.push_back(item("Month_DATEDOC", "Месяц", 1));
        s.ColItems.back().DefaultSorting = 3;
        s.PageItems.push_back(item("CLIENT", "Клиент", 2));
        s.PageItems.back().DimensionTable = "Clients";
        s.PageItems.back().IdField = "ID";
        s.PageItems.back().ParentIdField = "IDPARENT";
        s.PageItems.back().Attributes = "CODE,NAME,";
        s.PageItems.back().DefaultAttribute = "NAME";
        s.KeyItems.push_back(item("ID", "Код", 4));
        // A second row item, set apart by its range settings, shows that the order and the
        // separate values of items in one section survive.
        s.RowItems.push_back(item("SUMMA", "Сумма", 0));
        s.RowItems.back().EnableRangeTransformation = true;
        s.RowItems.back().MemberCount = 5;
        s.RowItems.back().TypeRangeTransformation = 1;
        const std::string text = WriteDimensionSchema(s);
        // The caption with a line break inside must not break the line: the first line feed in the
        // text has to be its last character.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ended by CR LF";
        EXPECT_EQ(ReadDimensionSchema(text), s);
    }
}

// Attributes are read as attributes: a value that ends as the next
// attribute's name begins (" FieldType=", " Name=") or holds a whole
// attribute's text shifts nothing, and every schema written reads back as
// it was.
TEST(CubeSchema, AValueThatLooksLikeAnotherAttributeReadsBackUnchanged) {
    for (const char* value : {"x FieldType=", "a Name=", "x FieldName=\"B\" ", " DimensionTable=\"T\"", "\t tab\tand blanks ",
                              "x IsVisible=", "FieldDisplayName="}) {
        SCOPED_TRACE(value);
        DimensionSchema s;
        DimensionSchemaItem it = item("NAME", value, 0);
        it.DimensionTable = value;
        it.Attributes = std::string(value) + ",";
        s.RowItems.push_back(it);
        DimensionSchemaItem total = item(value, value, 3);
        total.FormatString = value;
        s.TotalItems.push_back(total);
        EXPECT_EQ(ReadDimensionSchema(WriteDimensionSchema(s)), s);
        SummarySchema sum;
        SummarySchemaItem si;
        si.FieldName = value;
        si.FieldDisplayName = value;
        si.IsCalculated = true;
        si.Formula = value;
        // The function is marked visible and given all fourteen values because the reader skips
        // the values of an invisible function and returns a full set for a visible one; otherwise
        // the comparison would fail.
        si.Functions.push_back({true, std::vector<SummarySchemaSubFunction>(14)});
        si.Functions[0].SubFunctions[3] = {value, true};
        sum.Items.push_back(si);
        EXPECT_EQ(ReadSummarySchema(WriteSummarySchema(sum)), sum);
    }
}

// A "&#" that names no character (a number past Unicode, a surrogate, zero,
// no digits) stays as it is written, as any other unknown "&" does: the
// value reads back the same after it is written again.
TEST(CubeSchema, AReferenceToNoCharacterStaysText) {
    for (const char* ref : {"&#34333333333333333;", "&#xD800;", "&#0;", "&#;", "&#x110000;", "&#12"}) {
        SCOPED_TRACE(ref);
        // A valid reference follows the bad one in the same value: &#1105; must still become ё, so
        // a bad reference does not stop the decoding after it.
        const std::string text = std::string("<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems><RowItem FieldName=\"N\" "
                                             "FieldDisplayName=\"a") + ref + "b &#1105;\"/></RowItems></csCubeDimentionMap>";
        const DimensionSchema s = ReadDimensionSchema(text);
        ASSERT_EQ(s.RowItems.size(), 1u);
        EXPECT_EQ(s.RowItems[0].FieldDisplayName, std::string("a") + ref + "b ё");
        EXPECT_EQ(ReadDimensionSchema(WriteDimensionSchema(s)), s);
    }
}

TEST(CubeSchema, ReadsNamesWithoutLetterCaseAndTheOldWaysOfValues) {
    const std::string text =
        "<?xml version=\"1.0\"?><CSCUBEDIMENTIONMAP><rowitems>"
        "<RowItem fieldname=\"A\" FIELDDISPLAYNAME=\"Tom & Jerry &#34;x&quot;\" Attributes=\"P,Q,R\" "
        "TypeRangeTransformation=\"2\" EnableRangeTransformation=\"1\" MemberCount=\"x\" DefaultSorting=\"\" "
        "DefaultAttribute='Q'/>"
        "<RowItem FieldName=\"B\" TypeRangeTransformation=\"\" EnableRangeTransformation=\"yes\"/>"
        "</ROWITEMS></cscubedimentionmap>";
    const DimensionSchema s = ReadDimensionSchema(text);
    ASSERT_EQ(s.RowItems.size(), 2u);
    const auto& a = s.RowItems[0];
    EXPECT_EQ(a.FieldName, "A");
    EXPECT_EQ(a.FieldDisplayName, "Tom & Jerry \"x\"");
    EXPECT_EQ(SchemaAttributeNames(a.Attributes), (std::vector<std::string>{"P", "Q"})) << "a last name without a comma is lost";
    EXPECT_EQ(SchemaAttributeNames("P,Q,R,"), (std::vector<std::string>{"P", "Q", "R"}));
    EXPECT_EQ(a.TypeRangeTransformation, 2);
    // "1" counts as true and "yes" as false, while "x" and a blank number read as 0; none of them
    // makes this reader fail.
    EXPECT_TRUE(a.EnableRangeTransformation);
    EXPECT_EQ(a.MemberCount, 0);
    EXPECT_EQ(a.DefaultSorting, 0);
    EXPECT_EQ(a.DefaultAttribute, "Q") << "an attribute in single quotes is an attribute as well";
    EXPECT_EQ(s.RowItems[1].TypeRangeTransformation, 0);
    EXPECT_FALSE(s.RowItems[1].EnableRangeTransformation);
    // A section that is missing from the text is simply an empty list.
    EXPECT_TRUE(s.ColItems.empty());
}

TEST(CubeSchema, ReadsATextInCodePage1251) {
    const std::string utf8 = "<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems><RowItem FieldName=\"N\" "
                             "FieldDisplayName=\"Товар\"/></RowItems></csCubeDimentionMap>\r\n";
    // The declaration names no encoding, so the reader has to tell from the bytes: this Cyrillic
    // word in code page 1251 is not valid UTF-8.
    const DimensionSchema s = ReadDimensionSchema(qx::os::utf8ToCp1251(utf8));
    ASSERT_EQ(s.RowItems.size(), 1u);
    EXPECT_EQ(s.RowItems[0].FieldDisplayName, "Товар");
}

TEST(CubeSchema, RefusesTextsThatAreNoSchema) {
    for (const char* text : {
             "<csCubeDimentionMap><RowItems/></csCubeDimentionMap>",                      // no declaration
             "<?xml version=\"1.0\"?><csCubeDimentionMap><Row<Items/></csCubeDimentionMap>",  // "<" inside a tag
             "<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems",                      // ends inside a tag
             "<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems></ColItems></csCubeDimentionMap>",  // mismatch
             "<?xml version=\"1.0\"?>",
             "",
         }) {
        SCOPED_TRACE(text);
        // The message is compared as well as the type, so each kind of broken text has to end in
        // the same error.
        try {
            ReadDimensionSchema(text);
            ADD_FAILURE() << "read";
        } catch (const CubeError& e) {
            EXPECT_STREQ(e.what(), "Invalid file format");
        }
    }
    // A hundred thousand open tags must end in an ordinary error; a reader that went one call
    // deeper for each tag without a limit could run out of stack.
    std::string deep = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_THROW(ReadDimensionSchema(deep), CubeError);
    // Comments and text between tags are passed over.
    EXPECT_NO_THROW(ReadDimensionSchema("<?xml version=\"1.0\"?><!-- c --><M>text<RowItems/></m>"));
}

TEST(CubeSchema, SummarySchemaOfThreeTotalsHasElevenFunctionsOfFourteenValuesEach) {
    TFunctionDefs defs;
    TSummarySettings settings(&defs);
    for (const char* f : {"SUMMA", "KOL", "CENA"}) {
        TSummaryInfo& s = settings.Add();
        s.FieldName = f;
        s.DisplayName = std::string("Итог ") + f;
    }
    // One value deep inside the second total is made visible and given a format, to check that the
    // positions of totals, functions and values are all kept on reading.
    settings.Items(1).Functions(3).Visible = true;
    settings.Items(1).Functions(3).SubFunctions(3).Visible = true;
    settings.Items(1).Functions(3).SubFunctions(3).FormatString = "0.0%";
    const std::string text = WriteSummarySchema(SummarySchemaOf(settings));
    // The trailing space in the searched text keeps "<SummaryItems>" from being counted as a
    // Summary. Three totals give 33 functions and 33 * 14 = 462 values.
    EXPECT_EQ(countOf(text, "<Summary "), 3u);
    EXPECT_EQ(countOf(text, "<Function "), 3u * 11);
    EXPECT_EQ(countOf(text, "<SubFunction "), 3u * 11 * 14);
    // rfind with position 0 can match at the very start alone, so this compares the beginning of
    // the text. It also shows that a fresh total has its sum and the plain value visible.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?><csCubeSymmarySetting><SummaryItems><Summary TypeNode=\"0\" "
                         "FieldName=\"SUMMA\" IsCalculated=\"False\" FieldDisplayName=\"Итог SUMMA\" IsVisible=\"True\">"
                         "<Function TypeNode=\"1\" Function=\"stSum\" IsVisible=\"True\"><SubFunction TypeNode=\"2\" "
                         "SubFunction=\"sstValue\" FormatString=\"\" IsVisible=\"True\"/>",
                         0),
              0u);
    EXPECT_NE(text.find("SubFunction=\" \""), std::string::npos) << "positions 11 to 13 have no type name";

    const SummarySchema read = ReadSummarySchema(text);
    ASSERT_EQ(read.Items.size(), 3u);
    EXPECT_EQ(read.Items[1].Functions[3].SubFunctions[3].FormatString, "0.0%");
    EXPECT_TRUE(read.Items[1].Functions[3].SubFunctions[3].IsVisible);
    EXPECT_TRUE(read.Items[1].Functions[2].SubFunctions.empty()) << "an invisible function's values are not read";
}

TEST(CubeSchema, SummarySchemaKeepsACalculatedTotalAndRefusesABrokenBoolean) {
    SummarySchema s;
    SummarySchemaItem calc;
    calc.FieldName = "Средняя";
    calc.FieldDisplayName = "Средняя цена";
    calc.IsCalculated = true;
    // The formula is full of quotes, which have to pass through the attribute and come back
    // intact.
    calc.Formula = "\"Продажи\".\"Сумма\" / \"Продажи\".\"Количество\"";
    calc.Functions.push_back({true, std::vector<SummarySchemaSubFunction>(14)});
    calc.Functions[0].SubFunctions[0] = {"#,##0.00", true};
    s.Items.push_back(calc);
    EXPECT_EQ(ReadSummarySchema(WriteSummarySchema(s)), s);

    // A blank boolean raises EConvertError here, not a CubeError, unlike the dimension schema,
    // where an unreadable one is taken as false; callers that catch CubeError alone will not see
    // it.
    EXPECT_THROW(ReadSummarySchema("<?xml version=\"1.0\"?><csCubeSymmarySetting><SummaryItems>"
                                   "<Summary FieldName=\"A\" IsCalculated=\"\" IsVisible=\"True\"/></SummaryItems>"
                                   "</csCubeSymmarySetting>"),
                 EConvertError);
}
