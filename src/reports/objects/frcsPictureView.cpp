/*
 * Turns the bytes of a picture field or file into a picture that can be drawn, trying the decoder
 * on them instead of trusting a name or header. Field values go through ReadablePictureBytes,
 * which also unwraps the old layout, while a file loaded by a script must decode as it is.
 */
#include "reports/objects/frcsPictureView.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/report/Report.h"
#include "platform/image/Picture.h"
#include "platform/os/TextCase.h"
#include "reports/objects/ReportFiles.h"

namespace qx::reports {

namespace {

// Empty means the bytes decode to a picture with nothing in it; No means they do not decode at
// all. LoadFromFile clears the picture for the first and raises an error for the second.
enum class Readable { Picture, Empty, No };

Readable readable(std::string_view bytes) {
    if (bytes.empty()) return Readable::No;
    try {
        return qx::image::decodePicture(bytes).empty() ? Readable::Empty : Readable::Picture;
    } catch (const std::exception&) {
        return Readable::No;
    }
}

} // namespace

std::string ReadablePictureBytes(std::string_view bytes) {
    switch (readable(bytes)) {
    case Readable::Picture: return std::string(bytes);
    case Readable::Empty: return {};
    case Readable::No: break;
    }
    // The old engine's layout: kind byte, 32-bit length, the picture's bytes.
    if (bytes.size() <= 5) return {};
    const auto kind = static_cast<unsigned char>(bytes[0]);
    if (kind < 1 || kind > 4) return {};
    // The length is stored low byte first: 2A 01 00 00 gives 42 + 256 = 298.
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<unsigned char>(bytes[1 + i])) << (8 * i);
    const std::string_view rest = bytes.substr(5);
    // The length counts the five bytes before the picture; a length that
    // counts the picture alone is read as well.
    for (std::string_view candidate : {rest.substr(0, n >= 5 ? n - 5 : 0), rest.substr(0, n), rest})
        if (readable(candidate) == Readable::Picture) return std::string(candidate);
    return {};
}

// One non-empty memo line is enough to make the field's value the source, even if that value then
// yields no picture; the stored Picture is used only when the memo has no text.
std::string TfrcsPictureView::PrintedPicture(const std::string& memoValue) const {
    for (const std::string& line : Memo)
        if (!line.empty()) return ReadablePictureBytes(memoValue);
    return Picture;
}

bool TfrcsPictureView::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    if (qx::os::upperLatin(name) != "LOADFROMFILE") return TfrPictureView::CallMethod(name, args, result);
    const std::string given = args.empty() ? std::string() : args[0].toString();
    if (given.empty()) return true;
    const std::string file = ReportObjectFile(*this, given);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return true;
    std::string bytes;
    try {
        bytes = qx::image::readFileBytes(file);
    } catch (const std::exception& e) {
        throw qx::report::ReportError("Не удается открыть файл \"" + file + "\": " + e.what());
    }
    // Picture changes only after the new bytes have decoded, so a file that is refused leaves the
    // previous picture in place.
    switch (readable(bytes)) {
    case Readable::Picture: Picture = std::move(bytes); break;
    case Readable::Empty: Picture.clear(); break;
    case Readable::No: throw qx::report::ReportError("Файл \"" + file + "\" не является рисунком");
    }
    result = Variant(static_cast<std::int64_t>(1));
    return true;
}

} // namespace qx::reports
