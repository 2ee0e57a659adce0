#include "platform/os/XmlText.h"

#include <gtest/gtest.h>

using qx::os::XmlEscape;
using qx::os::XmlEscapeStyle;

TEST(XmlText, MarkupBecomesReferencesAndWhatXmlForbidsIsLeftOut) {
    EXPECT_EQ(XmlEscape("Tom & Jerry <\"опт\"> 'x'"), "Tom &amp; Jerry &lt;&quot;опт&quot;&gt; 'x'");
    EXPECT_EQ(XmlEscape("a\"<\r\n>&b", XmlEscapeStyle::CharacterReferences), "a&#34;&#60;&#13;&#10;&#62;&amp;b");
    // A vertical tab, a form feed, NUL and ESC pasted into a name; tab and
    // line breaks stay; U+FFFE, U+FFFF and a surrogate half in UTF-8 go.
    static const char pasted[] = "Мол\vоко\f 1%\0\x1b\t\r\n";
    EXPECT_EQ(XmlEscape(std::string(pasted, sizeof pasted - 1)), "Молоко 1%\t\r\n");
    EXPECT_EQ(XmlEscape("a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c\xED\xA0\x80" "d\xEF\xBF\xBD"), "abcd\xEF\xBF\xBD");
    // Bytes of another encoding pass as they are.
    EXPECT_EQ(XmlEscape("\xCC\xEE\xEB\xEE\xEA\xEE"), "\xCC\xEE\xEB\xEE\xEA\xEE");
}

// A reader that takes a value from a tolerant parse keeps what its writer
// can write back: the same characters the escaper leaves out, and nothing
// else changed.
TEST(XmlText, AllowedTextLeavesOutWhatTheEscaperLeavesOut) {
    static const char pasted[] = "Мол\vоко\x1a 1%\0<&>\t\r\n\xEF\xBF\xBE";
    const std::string text(pasted, sizeof pasted - 1);
    EXPECT_EQ(qx::os::XmlAllowedText(text), "Молоко 1%<&>\t\r\n");
    EXPECT_EQ(XmlEscape(qx::os::XmlAllowedText(text)), XmlEscape(text));
}
