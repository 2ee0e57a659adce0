// Mail messages from outside (a POP3 server, a saved .eml file): any bytes
// read as a message or give the reader's refusal; what was read writes out
// again, within a size the text it came from explains, and reads back; no
// attachment's name leads into another folder.

#include "core/mail/MimeMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool headersOnly : {true, false}) {
        MimeMessage m;
        try {
            m.Decode(text, headersOnly);
        } catch (const std::runtime_error&) {
            check(m.Parts.empty() && m.Subject.empty());
            continue;
        }
        for (const auto& part : m.Parts) {
            check(part->FileName.find_first_of("/\\") == std::string::npos);
            check(part->FileName != "." && part->FileName != "..");
        }
        m.Boundary = "=_fuzz_boundary";
        const std::string written = m.Encode(false);
        // Encoded words, quoted-printable and base64 grow a text a few times.
        check(written.size() <= 8 * size + 4096);
        MimeMessage back;
        back.Decode(written, false);
    }
    return 0;
}
