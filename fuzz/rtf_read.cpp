// Rich text as it comes in a stored memo or a pasted file: any bytes read as
// RTF must give a document (never a crash, a hang or an overflowing indent),
// and what the writer makes of it must read back.

#include "platform/ui/RichText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const qx::ui::RichDocument doc = qx::ui::readRichOrPlain(text);
    const std::string again = qx::ui::writeRtf(doc);
    if (!qx::ui::isRtf(again)) std::abort();
    (void)qx::ui::readRtf(again);
    return 0;
}
