/*
 * Wraps raw bytes in tagged base64 lines for a report memo and turns such text back into bytes.
 * When the memo prints, OwnText takes the value either from the bytes a script loaded from a file
 * or from the last expanded memo line, and PrintedLines encodes it between the tag lines. The
 * decoder stands apart and shares no state with the memo. Bytes loaded from a file are not saved
 * with the object, and loading the object drops them.
 */
#include "reports/objects/frCsMimeMemo.h"

#include <filesystem>
#include <iostream>
#include <pugixml.hpp>
#include <system_error>

#include "core/report/Report.h"
#include "platform/image/Picture.h"
#include "platform/os/TextCase.h"
#include "reports/objects/ReportFiles.h"
#include "platform/os/Base64.h"

using namespace qx::report;

namespace qx::reports {

std::vector<std::string> EncodeMimeLines(std::string_view bytes) {
    std::vector<std::string> lines;
    // 57 is a multiple of three, so padding can occur only in the last line: 100 bytes give a line
    // of 76 characters and, for the remaining 43 bytes, one of 60.
    for (size_t at = 0; at < bytes.size(); at += 57) lines.push_back(qx::os::EncodeBase64(bytes.substr(at, 57)));
    return lines;
}

void DecodeMimeTextToStream(std::string_view Text, std::iostream* Stream) {
    if (!Stream) return;
    // Line by line, as the text came: characters outside the alphabet
    // (line breaks, blanks) are skipped by the decoder.
    std::string text;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Text.size();
        text.append(Text.substr(start, end - start)).append("\r\n");
        start = end;
        // CR LF counts as one break, a lone CR or LF as one too. At least one character is passed
        // here unless the text has ended, so the loop always moves on.
        if (start < Text.size() && Text[start] == '\r') ++start;
        if (start < Text.size() && Text[start] == '\n') ++start;
    }
    const std::string bytes = qx::os::DecodeBase64Lenient(text);
    Stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Seeking does nothing on a stream in a failed state, so the state is reset first.
    Stream->clear();
    Stream->seekg(0);
    Stream->seekp(0);
}

std::vector<std::string> TfrCsMimeMemo::PrintedLines(const std::string& value) const {
    std::vector<std::string> lines = EncodeMimeLines(value);
    lines.insert(lines.begin(), "<" + AdditionTag + ">");
    lines.push_back("</" + AdditionTag + ">");
    return lines;
}

std::string TfrCsMimeMemo::OwnText(const LineExpander& expand) {
    std::string value;
    // Loaded bytes win over the memo's lines, which are then not expanded at all, so their scripts
    // do not run either.
    if (loaded_) {
        value = *loaded_;
    } else {
        // Every line expands, as in any memo (their scripts' and functions'
        // effects happen); the value is the last line's. A memo without
        // lines has none: it never prints what another memo left.
        for (const std::string& line : Memo) value = expand(line);
    }
    std::string text;
    // The first line is at least "<>", even with an empty tag, so the text is empty only before it
    // and every later line gets its break.
    for (const std::string& line : PrintedLines(value)) text += (text.empty() ? "" : "\n") + line;
    return text;
}

bool TfrCsMimeMemo::GetProperty(std::string_view name, Variant& value) const {
    if (TfrMemoView::GetProperty(name, value)) return true;
    if (qx::os::upperLatin(name) != "ADDITIONTAG") return false;
    value = Variant(AdditionTag);
    return true;
}

bool TfrCsMimeMemo::SetProperty(std::string_view name, const Variant& value) {
    if (TfrMemoView::SetProperty(name, value)) return true;
    if (qx::os::upperLatin(name) != "ADDITIONTAG") return false;
    AdditionTag = value.toString();
    return true;
}

bool TfrCsMimeMemo::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    if (TfrMemoView::CallMethod(name, args, result)) return true;
    if (qx::os::upperLatin(name) != "LOADFROMFILE") return false;
    const std::string given = args.empty() ? std::string() : args[0].toString();
    // The call counts as handled without a file name or a file, but result is set only after a
    // successful read; until then earlier loaded bytes stay.
    if (given.empty()) return true;
    const std::string file = ReportObjectFile(*this, given);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return true;
    try {
        loaded_ = qx::image::readFileBytes(file);
    } catch (const std::exception& e) {
        throw ReportError("Не удается открыть файл \"" + file + "\": " + e.what());
    }
    result = Variant(true);
    return true;
}

void TfrCsMimeMemo::Save(pugi::xml_node& node) const {
    TfrMemoView::Save(node);
    node.append_attribute("additionTag") = AdditionTag.c_str();
}

void TfrCsMimeMemo::Load(const pugi::xml_node& node) {
    TfrMemoView::Load(node);
    AdditionTag = node.attribute("additionTag").as_string();
    loaded_.reset();
}

void TfrCsMimeMemo::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrMemoView::DesignProperties(list);
    list.push_back({"AdditionTag", frdtString, {}, {}});
}

} // namespace qx::reports
