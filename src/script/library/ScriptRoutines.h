#pragma once

// Small routines the handlers of the function library share (their
// script-visible behaviour belongs to the functions that use them).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/Variant.h"

namespace qx::db {
class Field;
}
namespace qx::script {
class StreamObject;
}

// A new GUID as text in braces, hexadecimal digits in upper case:
// "{6F9619FF-8B86-D011-B42D-00C04FC964FF}".
std::string CreateGUIDString();

// The stream's whole memory from its first byte, whatever its position, as
// upper-case hexadecimal, two digits a byte.
std::string MemoryStreamToHex(const qx::script::StreamObject& Stream);
// Sets the stream's size to half the text length (rounded down) and decodes
// the digit pairs into it from the first byte. A character that is no
// hexadecimal digit raises std::invalid_argument.
void HexToMemoryStream(std::string_view Hex, qx::script::StreamObject& Stream);
std::string BlobFieldToHex(const qx::db::Field& Field);
void HexToBlobField(std::string_view Hex, qx::db::Field& Field);

// The default when the value is Null (or unassigned), else the value
// converted; a value that cannot be converted raises EConvertError.
double VarToFloatDef(const Variant& V, double Default);

// The low 32 bits of the size of the first file matching Name (wildcards
// allowed); 0 when nothing matches.
std::uint32_t GetFileSize(std::string_view Name);

// Appends the whole Source file to Dest (made when missing); true when done.
bool AppendFromFile(std::string_view Source, std::string_view Dest);
