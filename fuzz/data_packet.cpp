// libFuzzer target for the data packet scripts load client datasets and
// memory tables from: any bytes give the packet's fields and records or the
// reader's refusal (DataSetError), within the limits given; what loads saves
// to a packet that loads to the same packet again.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "script/library/csDataPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qx::os::ReadLimits limits;
    limits.MaxFileBytes = 1u << 20;
    limits.MaxCells = 200000;
    limits.MaxTextBytes = 8u << 20;
    qx::db::ClientDataSet t;
    try {
        LoadDataPacket(t, bytes, limits);
    } catch (const qx::db::DataSetError&) {
        return 0;
    }
    if (static_cast<std::uint64_t>(t.fieldCount()) * static_cast<std::uint64_t>(t.recordCount() + 1) >
        limits.MaxCells)
        std::abort();
    const std::string once = DataPacketText(t);
    qx::db::ClientDataSet again;
    LoadDataPacket(again, once);
    if (DataPacketText(again) != once) std::abort();
    return 0;
}
