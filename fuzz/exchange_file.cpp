// Exchange text files as the importer reads them before anything reaches the
// database: decoding, the joining of statements, the structure check and the
// BLOB bodies of every statement. Any content is checked or refused without a
// fault; a refused file keeps no statement, and every statement's line number
// is one of the file's lines.

#include "exchange/ExchangeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    TExchangeFile file;
    file.FileName = "/in/fuzz.txt";
    if (!file.Load(text)) return 0;
    TExchangeFile::CheckOptions options;
    options.LocalBase = 2;
    options.ReceiptDirectory = "/var/quaxel/receipts";
    options.Now = "01.01.2026 00:00:00";
    options.RegisterCondition = [](const std::string& Condition) { return Condition.find(">") == std::string::npos; };
    if (!file.CheckStructure(options)) {
        if (!file.Statements.empty()) std::abort();
        return 0;
    }
    std::vector<std::string> protocol;
    std::vector<TExchangeBody> bodies;
    for (const TExchangeStatement& s : file.Statements) {
        if (s.LineNo < 1 || s.LineNo > lines) std::abort();
        ReadBodies(s.Text, "LABEL", bodies, protocol);
        FilterUpdateBlockItems(s.Text, "MAIN", protocol);
        protocol.clear();
    }
    for (const TExchangeReceipt& r : file.Receipts)
        if (r.FileName.rfind("/var/quaxel/receipts/", 0) != 0) std::abort();
    return 0;
}
