#pragma once

// dBASE III table files (".dbf") for programs outside: a header with the
// field descriptions, then fixed-width records. Field names are cut to 10
// characters, texts are written in code page 866 (the code page such files
// carry), dates as "yyyymmdd", the language-driver byte left 0.
//
// Reading takes dBASE III and IV files as other programs write them: the
// header's language-driver byte says whether their texts are code page 866
// or 1251 (0 and unknown bytes: the reader's default).

#include "core/data/Variant.h"
#include "platform/os/ReadBudget.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

struct TDbfField {
    std::string Name;
    char Type = 'C';  // C text, N number, D date, L logical
    int Length = 1;   // C: 1..254; N: up to 20; D 8; L 1
    int Decimals = 0; // N only
};

// Writes the whole file (replacing one that exists); one value per field in
// each row, Null and Unassigned written as blanks. Raises std::runtime_error
// when the file cannot be written and std::invalid_argument for a bad field.
// CodePage 1251 writes the texts in the Windows code page and says so in
// the language-driver byte (0x57).
void WriteDbfFile(const std::filesystem::path& File, const std::vector<TDbfField>& Fields,
                  const std::vector<std::vector<Variant>>& Rows, int CodePage = 866);

// One record as read: every value as UTF-8 text, texts cut of their
// trailing blanks, numbers trimmed, dates as "yyyymmdd", logicals as the
// stored letter. Deleted: the record carries the deletion mark ("*").
struct TDbfRecord {
    bool Deleted = false;
    std::vector<std::string> Values;
};

struct TDbfTable {
    std::vector<TDbfField> Fields;
    // 866 or 1251.
    int CodePage = 866;
    std::vector<TDbfRecord> Records;

    // The place of a field, its name compared without case; -1 when none.
    int FieldIndex(std::string_view Name) const;
};

// The code page of a header's language-driver byte (0x26 and 0x65 code page
// 866, 0x57 and 0xC9 code page 1251), Default for any other.
int DbfCodePageOfLanguage(unsigned char Language, int Default);

// A table read record by record, so that a reader keeps one record in
// memory at a time. The file is opened for reading only, so a catalogue
// another program holds open is read as well. The header is checked against
// the file first (its size, the fields, every field at least one byte of its
// record; a record count past the file's end gives the records the file
// holds whole), and every record's values are taken from the budget before
// they are made: the fields as cells, their texts as text bytes. Raises
// std::runtime_error naming the file when it is missing, cannot be read, is
// no dBASE table or passes a limit.
class TDbfReader {
public:
    TDbfReader(const std::filesystem::path& File, int DefaultCodePage = 866, const qx::os::ReadLimits& Limits = {});

    // The fields and the code page (no records).
    const TDbfTable& Header() const { return header_; }
    // How many records the file holds whole (at most the header's count).
    std::size_t RecordCount() const { return count_; }
    // The next record; false after the last (or at the end-of-file mark).
    bool Next(TDbfRecord& Record);

private:
    std::string name_;
    std::ifstream in_;
    TDbfTable header_;
    std::vector<std::size_t> offsets_;
    std::size_t recordSize_ = 0, count_ = 0, read_ = 0;
    std::string record_;
    qx::os::ReadBudget budget_;
};

// Reads a whole file through TDbfReader. Records==false stops after the
// field descriptions.
TDbfTable ReadDbfFile(const std::filesystem::path& File, int DefaultCodePage = 866, bool Records = true,
                      const qx::os::ReadLimits& Limits = {});
