// A message a script fills with texts from anywhere (a subject read from a
// received mail, names, a body): writing it ends, within a size its texts
// and parts explain, and a subject of whole characters reads back as it was.

#include "core/mail/MimeMessage.h"

#include "core/data/StrProc.h"
#include "platform/os/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF,
// which a reader turns into "?".
bool wholeUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = 0;
        if (!qx::os::decodeUtf8(s, i, cp, n)) return false;
        i += n;
    }
    return true;
}

} // namespace

// The input is the message's texts separated by NUL bytes: subject, sender's
// name, organisation, body, then attachment names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) fields.emplace_back();
        else fields.back() += static_cast<char>(data[i]);
    }
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    MimeMessage m;
    m.Subject = fields[0];
    m.From = {fields[1], "shop@example.com"};
    m.Recipients = {{fields[1], "boss@example.com"}};
    m.Organization = fields[2];
    m.Body = fields[3];
    for (std::size_t i = 4; i < fields.size(); ++i) m.Parts.push_back(MimePart::attachmentFromBytes(fields[i], fields[i]));
    m.Boundary = "=_fuzz_boundary";
    m.Date = "Tue, 17 Mar 2026 10:30:00 +0300";
    const std::string written = m.Encode(false);
    // Each text at most 16 times its bytes (a name goes into two headers,
    // each encoded), each part its headers and boundary line on top, and the
    // message's own headers.
    check(written.size() <= 16 * size + 512 * m.Parts.size() + 4096);
    MimeMessage back;
    back.Decode(written, false);
    if (wholeUtf8(m.Subject) && m.Subject.find_first_of("\r\n") == std::string::npos && m.Subject.find("=?") == std::string::npos &&
        m.Subject == Trim(m.Subject))
        check(back.Subject == m.Subject);
    return 0;
}
