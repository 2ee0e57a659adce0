#pragma once

// Values in the exchange text files that keep a second database in step:
// one record a line, parts separated by ";", a field as "TABLE.FIELD=value".
// A value is written with its special characters escaped, so that a text
// holding ";", a line break or a leading "<" keeps its record whole; the
// importer splits a line at ";" and a part at its first "=", then unescapes
// the value:
//   "\" -> "\\"   ";" -> "\s"   CR -> "\r"   LF -> "\n"   "<" at the start -> "\l"

#include <string>
#include <string_view>

std::string EscapeExchangeValue(std::string_view Text);
// The text EscapeExchangeValue was given; an unknown escape is kept as it stands.
std::string UnescapeExchangeValue(std::string_view Text);
