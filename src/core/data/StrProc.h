#pragma once

// The program's toolbox of text routines. Texts are UTF-8; positions, counts
// and widths are in characters (code points), 1-based. Bytes that are not valid
// UTF-8 count as one character each and pass through unchanged.
//
// Case folding: `UpperCaseRus` folds a-z and the Russian letters а-я and ё,
// and nothing else, independently of any locale; it is the one folding for
// codes, names, setting keys and SQL words. "Case ignored" in the search
// routines compares both sides through `UpperCaseAnsi`, which also folds the
// other Cyrillic letters of the Windows-1251 repertoire (ђ, ї, ў, ґ, ...).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DateTime.h"
#include "core/data/Variant.h"
#include "platform/db/Field.h"

// UTF-8 <-> code points. A broken byte b decodes to U+DC00 + b and encodes back
// to the same byte, so any byte string survives the round trip.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);
// Number of characters of a UTF-8 text.
int Utf8Length(std::string_view s);

// Sub-strings, widths and repetition.
std::string SubStr(std::string_view S, int Index, int Count);
std::string StrLeft(std::string_view S, int N);
std::string StrRight(std::string_view S, int N);
std::string PadLeftStr(std::string_view S, int Width, std::string_view Pad);
std::string PadRightStr(std::string_view S, int Width, std::string_view Pad);
std::string PadCenterStr(std::string_view S, int Width, std::string_view Pad);
std::string ReplicateStr(std::string_view S, int Count);
std::string RepeatStr(std::string_view S, int Count);
// The text without the blanks and control characters (codes 0-32) at its ends;
// the view form points into S.
std::string Trim(std::string_view S);
// The text cut into its lines at CR, LF or CR LF; a last line without a
// break counts when it is not empty.
std::vector<std::string> SplitTextLines(std::string_view Text);
// The same at the end only (trailing blanks of fixed-width columns).
std::string TrimRight(std::string_view S);
std::string_view TrimmedView(std::string_view S);
// The pieces of S between the Sep bytes, empty ones included ("" gives one
// empty piece).
std::vector<std::string> SplitText(std::string_view S, char Sep);
// True when nothing but characters with codes 0-32 is left after trimming them.
bool IsEmptyStr(std::string_view S);
// Drops one trailing "," and then one leading ",": the stored list ",3,7,"
// reads "3,7", and ",,3,," keeps the comma-framed ",3," that look-ups for
// ",3," rely on.
std::string TrimEdgeCommas(std::string_view S);
// A caption made of a head that ends in a separator ("Добавление записи. ",
// " Фильтр: ") and a part: without a part (blank), the head alone and without
// its separator, so that no caption ends in a separator with nothing after it.
std::string CaptionWithPart(std::string_view Head, std::string_view Part);
// S without every character that occurs in `Chars`; S ends at a character 0.
std::string RemoveChars(std::string_view S, std::string_view Chars);
std::string StripSubStr(std::string_view S, std::string_view Sub);

// Case.
std::string UpperCaseRus(std::string_view S);
std::string UpperCaseAnsi(std::string_view S);
std::string LowerCaseAnsi(std::string_view S);
std::string CapitalizeFirst(std::string_view S);
std::string CapitalizeWords(std::string_view S);
// Compares two texts with case ignored (through UpperCaseAnsi): <0, 0, >0.
int CompareTextAnsi(std::string_view A, std::string_view B);

// Search and replacement. An empty Find or Word leaves Source unchanged.
std::string ReplaceSubStr(std::string_view Find, std::string_view Source, std::string_view Replace);
std::string ReplaceAllText(std::string_view Source, std::string_view Find, std::string_view Replace);
std::string ReplaceSubStrLoop(std::string_view Find, std::string_view Source, std::string_view Replace);
std::string ReplaceWholeWord(std::string_view Word, std::string_view Source, std::string_view NewText);
std::string ReplaceWholeWordCase(std::string_view Word, std::string_view Source, std::string_view NewText);
int PosOfNth(std::string_view Sub, std::string_view S, int N);
int CountSubStr(std::string_view Sub, std::string_view S);

// Words: maximal runs of characters other than Delim.
int WordCount(std::string_view S, char32_t Delim);
int WordPosition(int N, std::string_view S, char32_t Delim);
std::string ExtractWord(int N, std::string_view S, char32_t Delim);

// Numbers, dates and phones.
bool VarIsNumberText(const Variant& V);
bool IsNotNumberText(std::string_view S);
std::string NowToStr();
std::string DateToYmdStr(TDateTime Date);
TDateTime YmdStrToDate(std::string_view S);
std::string FormatPhoneNumber(std::string_view S);
std::string PhoneAreaCode(std::string_view S);
std::string PhoneLocalNumber(std::string_view S);

// Code pages: the program's text to the DOS code page 866 and back, for
// devices, printed exports and DOS-era exchange files. A character without a
// CP866 form becomes '?'; the result has one byte per character.
std::string AnsiToOemStr(std::string_view S);
std::string OemToAnsiStr(std::string_view S);

// SQL type word of a dataset field, as the grids' record listing shows it:
// "Smallint", "Integer", "Numeric" (64-bit integers and exact money), "Real",
// "Char(<size>)", "Date", "DateTime" (time of day), "SQLTimeStamp", "Blob"
// (memo and binary), "Unknown" for the rest (Booleans included).
std::string FieldSqlTypeName(qx::db::FieldType Type, int Size);
std::string FieldSqlTypeName(const qx::db::Field& Field);

// The Russian names of months and weekdays, as the system's Russian locale
// gives them (long month names in the nominative, "Январь"; long weekday
// names in lower case, "воскресенье"). Weekdays count from Sunday.
extern const char* const RusLongMonthNames[12];
extern const char* const RusShortMonthNames[12];
extern const char* const RusLongDayNames[7];
extern const char* const RusShortDayNames[7];

// A card's code (a discount or bonus card, a certificate) as logs and
// messages may keep it: all but its last four characters replaced by "*".
std::string MaskedCardCode(std::string_view Code);
