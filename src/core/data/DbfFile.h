#pragma once

// dBASE III table files (".dbf") for programs outside: a header with the
// field descriptions, then fixed-width records. Field names are cut to 10
// characters, texts are written in code page 866 (the code page such files
// carry), dates as "yyyymmdd", the language-driver byte left 0.

#include "core/data/Variant.h"

#include <filesystem>
#include <string>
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
void WriteDbfFile(const std::filesystem::path& File, const std::vector<TDbfField>& Fields,
                  const std::vector<std::vector<Variant>>& Rows);
