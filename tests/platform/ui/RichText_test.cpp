#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

Font font(std::string name, int size, bool b = false, bool i = false, bool u = false, Color c = color::WindowText) {
    Font f;
    f.name = std::move(name);
    f.size = size;
    f.bold = b;
    f.italic = i;
    f.underline = u;
    f.color = c;
    return f;
}

RichParagraph para(std::vector<RichRun> runs, ParaFormat f = {}) { return {f, std::move(runs)}; }

} // namespace

TEST(RichText, WrittenAndReadBackKeepsTextAndFormattingRuns) {
    const Font plain = font("Arial", 10), bold = font("Arial", 10, true), big = font("Times New Roman", 14, false, true, true);
    const Font red = font("Arial", 9, false, false, false, color::Red);
    struct Case {
        const char* what;
        RichDocument doc;
    } cases[] = {
        {"empty", {{para({})}}},
        {"plain Cyrillic", {{para({{"Описание прихода", plain}})}}},
        {"runs of styles", {{para({{"Клавиша ", plain}, {"F4", bold}, {" — правка", big}})}}},
        {"colour", {{para({{"Внимание", red}, {" текст", plain}})}}},
        {"escapes and tabs", {{para({{"a\\b {c}\tд", plain}})}}},
        {"outside code page 1251", {{para({{"€ ½ 中文 😀", plain}})}}},
        {"alignment, indents, bullet",
         {{para({{"по центру", plain}}, {Alignment::Center, false, 0, 0, 0}),
           para({{"пункт", plain}}, {Alignment::Left, true, 18, 0, 0}),
           para({{"справа", plain}}, {Alignment::Right, false, 10, 15, 20})}}},
        {"empty paragraphs kept", {{para({{"a", plain}}), para({}), para({}, {Alignment::Center}), para({})}}},
    };
    for (const Case& c : cases) {
        RichDocument expected = c.doc;
        expected.normalize();
        std::string rtf = writeRtf(c.doc);
        EXPECT_TRUE(isRtf(rtf)) << c.what;
        RichDocument back = readRtf(rtf);
        EXPECT_EQ(back.plainText(), expected.plainText()) << c.what << "\n" << rtf;
        EXPECT_EQ(back, expected) << c.what << "\n" << rtf;
    }
}

TEST(RichText, ReadsWhatOtherEditorsWrite) {
    // The shape older word processors save: a font table with a Cyrillic
    // charset, a colour table, a bullet number group, byte escapes, Unicode
    // escapes with their fallback, and parts without text to skip.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Arial;}Arial "
        "CYR;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1049\\b\\f0\\fs24 \\'cf\\'f0\\'e8"
        "\\'f5\\'ee\\'e4\\b0\\par\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200\\cf1\\i "
        "\\u1041?\\'e0\\u8364?\\i0\\cf0\\par\r\n"
        "{\\pict\\wmetafile8 0102ff}\\pard\\fs20 x\\tab y\\par\r\n}";
    RichDocument d = readRtf(rtf);
    ASSERT_EQ(d.paragraphs.size(), 3u) << d.plainText();
    EXPECT_EQ(d.plainText(), "Приход\nБа€\nx\ty");
    const RichParagraph& p0 = d.paragraphs[0];
    EXPECT_EQ(p0.format.alignment, Alignment::Center);
    ASSERT_EQ(p0.runs.size(), 1u);
    EXPECT_TRUE(p0.runs[0].font.bold);
    EXPECT_EQ(p0.runs[0].font.size, 12);
    EXPECT_EQ(p0.runs[0].font.name, "Arial CYR");
    const RichParagraph& p1 = d.paragraphs[1];
    EXPECT_TRUE(p1.format.bullet);
    EXPECT_EQ(p1.format.firstIndent, 0);
    EXPECT_EQ(p1.format.leftIndent, 10);
    ASSERT_EQ(p1.runs.size(), 1u);
    EXPECT_TRUE(p1.runs[0].font.italic);
    EXPECT_FALSE(p1.runs[0].font.bold);
    EXPECT_EQ(p1.runs[0].font.color, color::Red);
    EXPECT_FALSE(d.paragraphs[2].format.bullet);
    EXPECT_EQ(d.paragraphs[2].runs[0].font.size, 10);
    // Text that is not RTF is taken line by line.
    EXPECT_EQ(readRichOrPlain("первая\r\nвторая").plainText(), "первая\nвторая");
}

TEST(RichText, HugeIndentsAreHeldToARangeInsteadOfOverflowing) {
    const RichDocument d = readRtf("{\\rtf1\\li99999999999999999999\\fi99999999999999999999 Text\\par}");
    ASSERT_FALSE(d.paragraphs.empty());
    EXPECT_EQ(d.plainText(), "Text");
}

TEST(RichText, ALongFontNameAndDeepGroupsCostNoCopyOfTheirOwn) {
    // A name of the font table is copied into every group opened under it
    // and every run: one of 30,000 letters under 30,000 braces asked for
    // about a gigabyte. The name is cut and the groups past any editor's
    // depth are read in the deepest one.
    const std::string name(30000, 'A');
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 " + name + ";}}\\f0" + std::string(30000, '{') + "x" +
                            std::string(30000, '}') + "\\par}";
    const RichDocument d = readRtf(rtf);
    EXPECT_EQ(d.plainText(), "x");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(d.paragraphs[0].runs[0].font.name, name.substr(0, 128));
    // Text after the deep groups is in the group they were opened in.
    const RichDocument after = readRtf("{\\rtf1\\b" + std::string(600, '{') + "\\i0 a" + std::string(600, '}') + " b\\par}");
    EXPECT_EQ(after.plainText(), "a b");
}

TEST(RichText, UnicodeAndColourNumbersOutOfRangeStayInTheirRange) {
    // \u is a signed 16-bit unit and a colour component one byte: larger
    // numbers neither make a code point past Unicode nor spill into the
    // next component.
    const RichDocument d =
        readRtf("{\\rtf1{\\colortbl;\\red999\\green-5\\blue70000;}\\cf1 \\u99999999?\\u-99999999? x\\par}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(d.plainText(), "\uE0FF\u1F01 x");
    EXPECT_EQ(d.paragraphs[0].runs[0].font.color, Color(0xFF00FF));
}

TEST(RichText, WriterEscapesACharacterAsItsCodePageByteElseAsUnicodeUnits) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"Привет, мир", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0"},
        {"Ёлка ёж №5", "\\'a8\\'eb\\'ea\\'e0 \\'b8\\'e6 \\'b95"},
        {"€«»—–…", "\\'88\\'ab\\'bb\\'97\\'96\\'85"},
        {"a\xC2\x98z", "a\\'98z"}, // the byte CP1251 leaves unassigned goes back as itself
        {"café 中", "caf\\u233? \\u20013?"},
        {"x😀y", "x\\u-10179?\\u-8704?y"},
        {"{a}\\b\tc\xC2\xA0" "d", "\\{a\\}\\\\b\\tab c\\~d"},
        {"Цена: 10 руб. (Price)", "\\'d6\\'e5\\'ed\\'e0: 10 \\'f0\\'f3\\'e1. (Price)"},
    };
    for (const Case& c : cases) {
        const std::string rtf = writeRtf(RichDocument::fromPlainText(c.text, font("Arial", 10)));
        const size_t begin = rtf.find(' ', rtf.find("\\plain")) + 1;
        const size_t end = rtf.rfind("\\par\n");
        ASSERT_LT(begin, end) << rtf;
        EXPECT_EQ(rtf.substr(begin, end - begin), c.written) << c.text;
        EXPECT_EQ(readRtf(rtf).plainText(), c.text);
    }
}
