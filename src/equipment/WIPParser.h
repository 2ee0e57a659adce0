#pragma once

// TWIPParser: the PLU records of Massa-K VPM scales for one upload. Each
// record holds 43 fixed bytes (PLU number, length, flags, label format, code
// prefix, price in kopecks, tare in grams, item code), three sections of
// label lines (goods name, composition, information: font size, length,
// CP1251 text, 0x0C between the lines of a section and 0x0D after its last)
// and a checksum (the sum of every byte before it, modulo 256).
//
//   TWIPParser p;
//   p.Index = 0;
//   p.SetPlu(15); p.SetTovarNameLineCount(3); p.SetTovarName(1, "Молоко"); ...
//   std::string packet = p.PreparePacket();   // L + 6 bytes

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TWIPParser {
public:
    static constexpr int kSlots = 20001;
    static constexpr int kLines = 20;
    static constexpr int kPacketBody = 1026;
    // Longest text of a line: name and information 100 bytes, composition 200.
    static constexpr int kNameText = 100, kSostavText = 200, kInfoText = 100;

    enum class Section { Name = 0, Sostav = 1, Info = 2 };

    // The current slot; every operation works on its record.
    int Index = 0;

    void SetPlu(uint32_t Value);
    void SetByte6(uint8_t Value);
    void SetByte7(uint8_t Value);
    void SetFormatLabel(uint8_t Value);
    void SetByte9(uint8_t Value);
    void SetCodePrefixByte(uint8_t Value);
    void SetPrice(uint32_t Kopecks);
    void SetTare(uint32_t Grams);
    void SetItemCode(uint32_t Value);
    void SetCodePrefixWord(uint16_t Value);

    // Lines are counted from 1; the text is UTF-8 here and CP1251 bytes in
    // the record (Get... gives those bytes back as UTF-8).
    void SetTovarName(int Line, std::string_view Text) { setText(Section::Name, Line, Text); }
    std::string GetTovarName(int Line) const { return text(Section::Name, Line); }
    void SetTovarNameFontSize(int Line, uint8_t Size) { setFont(Section::Name, Line, Size); }
    uint8_t GetTovarNameFontSize(int Line) const { return font(Section::Name, Line); }
    void SetSostav(int Line, std::string_view Text) { setText(Section::Sostav, Line, Text); }
    std::string GetSostav(int Line) const { return text(Section::Sostav, Line); }
    void SetSostavFontSize(int Line, uint8_t Size) { setFont(Section::Sostav, Line, Size); }
    uint8_t GetSostavFontSize(int Line) const { return font(Section::Sostav, Line); }
    void SetInfo(int Line, std::string_view Text) { setText(Section::Info, Line, Text); }
    std::string GetInfo(int Line) const { return text(Section::Info, Line); }
    void SetInfoFontSize(int Line, uint8_t Size) { setFont(Section::Info, Line, Size); }
    uint8_t GetInfoFontSize(int Line) const { return font(Section::Info, Line); }
    void SetTovarNameLineCount(int N) { setLineCount(Section::Name, N); }
    void SetSostavLineCount(int N) { setLineCount(Section::Sostav, N); }
    void SetInfoLineCount(int N) { setLineCount(Section::Info, N); }
    int GetTovarNameLineCount() const { return lineCount(Section::Name); }
    int GetSostavLineCount() const { return lineCount(Section::Sostav); }
    int GetInfoLineCount() const { return lineCount(Section::Info); }

    int GetRecordLength() const;
    uint8_t GetCheckSum() const;
    // Puts L and the checksum into the record and gives its packet.
    std::string PreparePacket();
    // The records of slot 0, 1, ... up to the first empty one, back to back.
    void SaveToFile(const std::filesystem::path& File);

    // Empties the current slot again.
    void ClearRecord() { current() = Record{}; }

    // Why the current record cannot be sent ("" when it can): too many lines
    // in a section, a line longer than its section takes, a packet too long.
    std::string CapacityProblem() const;

private:
    struct Line {
        uint8_t Font = 0;
        std::string Bytes;  // CP1251
    };
    struct Record {
        std::array<uint8_t, 43> Fixed{};
        std::array<std::vector<Line>, 3> Sections{std::vector<Line>(1), std::vector<Line>(1), std::vector<Line>(1)};
        uint8_t CheckSum = 0;
    };
    Record& current();
    const Record* find(int Slot) const;
    void put(int Offset, uint32_t Value, int Bytes);
    void setText(Section S, int Line, std::string_view Text);
    std::string text(Section S, int Line) const;
    void setFont(Section S, int Line, uint8_t Size);
    uint8_t font(Section S, int Line) const;
    void setLineCount(Section S, int N);
    int lineCount(Section S) const;
    static int recordLength(const Record& R);
    static uint8_t checkSum(const Record& R);
    static std::string bytesOf(const Record& R);
    static bool empty(const Record& R);

    // Slots made as they are written; the rest count as empty.
    std::vector<Record> slots_;
};
