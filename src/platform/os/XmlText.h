#pragma once

// Text put into XML or HTML that the program writes by hand (exports,
// requests to peers, the stored schema texts): the one escaper. The markup
// characters become references; the characters XML 1.0 has no place for
// (control characters other than tab, line feed and carriage return, and
// U+FFFE, U+FFFF and the surrogate halves in their UTF-8 form) are left out,
// since a reader refuses the whole file for one of them (a vertical tab
// pasted into a goods name). Other bytes pass as they are. The apostrophe
// stays: every attribute the program writes is in double quotes.
//
//   qx::os::XmlEscape("a < b & \"c\"");                 // "a &lt; b &amp; &quot;c&quot;"
//   qx::os::XmlEscape("x\"\r\n", qx::os::XmlEscapeStyle::CharacterReferences);  // "x&#34;&#13;&#10;"

#include <string>
#include <string_view>

namespace qx::os {

enum class XmlEscapeStyle {
    // & < > " as &amp; &lt; &gt; &quot;: element text and attribute values.
    Named,
    // & as &amp;, and " < > CR LF as &#34; &#60; &#62; &#13; &#10;, so that
    // line breaks survive in attribute values (the cube's schema texts and
    // the scripts' StrToXML write this form).
    CharacterReferences,
};

std::string XmlEscape(std::string_view text, XmlEscapeStyle style = XmlEscapeStyle::Named);

// The text without what XML 1.0 has no place for (the characters XmlEscape
// leaves out): a reader that takes such a text from a tolerant parse keeps
// only what its writer can write back.
std::string XmlAllowedText(std::string_view text);

} // namespace qx::os
