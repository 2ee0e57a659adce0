#include "equipment/WIPParser.h"

#include "platform/os/CodePage.h"

#include <fstream>
#include <stdexcept>

TWIPParser::Record& TWIPParser::current() {
    if (Index < 0 || Index >= kSlots) throw std::out_of_range("PLU slot " + std::to_string(Index));
    if (size_t(Index) >= slots_.size()) slots_.resize(size_t(Index) + 1);
    return slots_[size_t(Index)];
}

const TWIPParser::Record* TWIPParser::find(int Slot) const {
    return Slot >= 0 && size_t(Slot) < slots_.size() ? &slots_[size_t(Slot)] : nullptr;
}

void TWIPParser::put(int Offset, uint32_t Value, int Bytes) {
    Record& r = current();
    for (int i = 0; i < Bytes; ++i) r.Fixed[size_t(Offset + i)] = static_cast<uint8_t>((Value >> (8 * i)) & 0xFF);
}

void TWIPParser::SetPlu(uint32_t Value) { put(0, Value, 4); }
void TWIPParser::SetByte6(uint8_t Value) { put(6, Value, 1); }
void TWIPParser::SetByte7(uint8_t Value) { put(7, Value, 1); }
void TWIPParser::SetFormatLabel(uint8_t Value) { put(8, Value, 1); }
void TWIPParser::SetByte9(uint8_t Value) { put(9, Value, 1); }
void TWIPParser::SetCodePrefixByte(uint8_t Value) { put(10, Value, 1); }
void TWIPParser::SetPrice(uint32_t Kopecks) { put(11, Kopecks, 4); }
void TWIPParser::SetTare(uint32_t Grams) { put(15, Grams, 4); }
void TWIPParser::SetItemCode(uint32_t Value) { put(19, Value, 4); }
void TWIPParser::SetCodePrefixWord(uint16_t Value) { put(39, Value, 2); }

namespace {

std::vector<int>::size_type lineIndex(int Line) {
    if (Line < 1 || Line > TWIPParser::kLines) throw std::out_of_range("label line " + std::to_string(Line));
    return static_cast<size_t>(Line - 1);
}

} // namespace

void TWIPParser::setText(Section S, int Line, std::string_view Text) {
    auto& lines = current().Sections[size_t(S)];
    const size_t i = lineIndex(Line);
    if (i >= lines.size()) lines.resize(i + 1);
    lines[i].Bytes = qx::os::utf8ToCp1251(Text);
}

std::string TWIPParser::text(Section S, int Line) const {
    const Record* r = find(Index);
    const size_t i = lineIndex(Line);
    if (!r || i >= r->Sections[size_t(S)].size()) return {};
    return qx::os::cp1251ToUtf8(r->Sections[size_t(S)][i].Bytes);
}

void TWIPParser::setFont(Section S, int Line, uint8_t Size) {
    auto& lines = current().Sections[size_t(S)];
    const size_t i = lineIndex(Line);
    if (i >= lines.size()) lines.resize(i + 1);
    lines[i].Font = Size;
}

uint8_t TWIPParser::font(Section S, int Line) const {
    const Record* r = find(Index);
    const size_t i = lineIndex(Line);
    return r && i < r->Sections[size_t(S)].size() ? r->Sections[size_t(S)][i].Font : 0;
}

void TWIPParser::setLineCount(Section S, int N) {
    if (N > kLines) throw std::out_of_range("label lines " + std::to_string(N));
    current().Sections[size_t(S)].resize(size_t(N < 1 ? 1 : N));
}

int TWIPParser::lineCount(Section S) const {
    const Record* r = find(Index);
    return r ? int(r->Sections[size_t(S)].size()) : 1;
}

int TWIPParser::recordLength(const Record& R) {
    int l = 38;
    for (const auto& s : R.Sections)
        for (const Line& line : s) l += 3 + int(line.Bytes.size());
    return l;
}

std::string TWIPParser::bytesOf(const Record& R) {
    std::string out(R.Fixed.begin(), R.Fixed.end());
    const int l = recordLength(R);
    out[4] = static_cast<char>(l & 0xFF);
    out[5] = static_cast<char>((l >> 8) & 0xFF);
    for (const auto& s : R.Sections)
        for (size_t i = 0; i < s.size(); ++i) {
            out += static_cast<char>(s[i].Font);
            out += static_cast<char>(s[i].Bytes.size() & 0xFF);
            out += s[i].Bytes;
            out += static_cast<char>(i + 1 < s.size() ? 0x0C : 0x0D);
        }
    return out;
}

uint8_t TWIPParser::checkSum(const Record& R) {
    unsigned sum = 0;
    for (unsigned char c : bytesOf(R)) sum += c;
    return static_cast<uint8_t>(sum & 0xFF);
}

bool TWIPParser::empty(const Record& R) { return R.CheckSum == 0 && recordLength(R) == 47; }

int TWIPParser::GetRecordLength() const {
    const Record* r = find(Index);
    return r ? recordLength(*r) : 47;
}

uint8_t TWIPParser::GetCheckSum() const {
    const Record* r = find(Index);
    return r ? checkSum(*r) : checkSum(Record{});
}

std::string TWIPParser::PreparePacket() {
    Record& r = current();
    const int l = recordLength(r);
    r.Fixed[4] = static_cast<uint8_t>(l & 0xFF);
    r.Fixed[5] = static_cast<uint8_t>((l >> 8) & 0xFF);
    r.CheckSum = checkSum(r);
    return bytesOf(r) + static_cast<char>(r.CheckSum);
}

void TWIPParser::SaveToFile(const std::filesystem::path& File) {
    const int saved = Index;
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Не удалось создать файл " + File.string());
    for (Index = 0; size_t(Index) < slots_.size() && !empty(slots_[size_t(Index)]); ++Index) out << PreparePacket();
    Index = saved;
}

std::string TWIPParser::CapacityProblem() const {
    const Record* r = find(Index);
    if (!r) return {};
    const char* names[] = {"наименования", "состава", "информации"};
    const int widths[] = {kNameText, kSostavText, kInfoText};
    for (size_t s = 0; s < 3; ++s) {
        if (r->Sections[s].size() > size_t(kLines))
            return "в разделе " + std::string(names[s]) + " больше " + std::to_string(kLines) + " строк";
        for (const Line& l : r->Sections[s])
            if (int(l.Bytes.size()) > widths[s])
                return "строка " + std::string(names[s]) + " длиннее " + std::to_string(widths[s]) + " символов";
    }
    if (recordLength(*r) > kPacketBody) return "запись длиннее " + std::to_string(kPacketBody) + " байт";
    return {};
}
