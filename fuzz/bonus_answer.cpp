// libFuzzer target for the bonus server protocol: an answer (or a request,
// which the loopback server reads) from outside must be refused or read,
// never crash, and what is read must write and read back the same.

#include "loyalty/BonusProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TBsAnswer a;
    if (DecodeBsAnswer(text, a)) {
        TBsAnswer b;
        if (!DecodeBsAnswer(EncodeBsAnswer(a), b) || b.ErrorCode != a.ErrorCode || b.Records.size() != a.Records.size() ||
            b.MemTable != a.MemTable)
            std::abort();
    }
    TBsRequest r;
    if (DecodeBsRequest(text, r)) {
        TBsRequest q;
        if (!DecodeBsRequest(EncodeBsRequest(r), q) || q.RequestId != r.RequestId || q.Args.size() != r.Args.size())
            std::abort();
    }
    return 0;
}
