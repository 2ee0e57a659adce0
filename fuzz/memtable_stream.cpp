// libFuzzer target for the memory-table stream of the bonus reports: foreign,
// cut or lying bytes are refused (EMemTableStream) with the table closed;
// what loads saves to bytes that load and save to the same bytes again.

#include "loyalty/MemTableStream.h"
#include "platform/db/ClientDataSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qx::db::ClientDataSet t;
    try {
        LoadMemTableStream(t, bytes);
    } catch (const EMemTableStream&) {
        if (t.active()) std::abort();
        return 0;
    }
    const std::string once = SaveMemTableStream(t);
    qx::db::ClientDataSet again;
    LoadMemTableStream(again, once);
    if (SaveMemTableStream(again) != once) std::abort();
    return 0;
}
