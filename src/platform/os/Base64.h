#pragma once

// Base64 (the MIME alphabet of RFC 2045 with "=" padding): the one codec of
// the program, for mail, stored pictures and packets, secrets and scripts.
//
//   qx::os::EncodeBase64("Man");                      // "TWFu"
//   qx::os::EncodeBase64Lines(bytes);                 // lines of 76 characters, CR LF between
//   qx::os::DecodeBase64("TW\r\nFu");                 // "Man"; nothing for "TW!u"
//   qx::os::DecodeBase64Lenient("TW!F u=");           // "Man": what is no digit is skipped

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qx::os {

std::string EncodeBase64(std::string_view bytes);
// The same in lines of LineLength characters separated by CR LF (none after
// the last), as mail and the scripts' MimeEncodeStream write it.
std::string EncodeBase64Lines(std::string_view bytes, std::size_t LineLength = 76);

// The bytes of a base64 text: line breaks, blanks and tabs between the
// digits are allowed, and "=" only after the last digit (its padding may be
// left out); anything else (another character, a digit after "=", a lone
// digit in the last group) gives nothing.
std::optional<std::string> DecodeBase64(std::string_view text);
// The bytes of what a sender or an old file holds as base64: every
// character that is no digit (line breaks, padding, stray marks) is skipped.
// Mail bodies and stored pictures are read so.
std::string DecodeBase64Lenient(std::string_view text);

} // namespace qx::os
