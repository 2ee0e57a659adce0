#pragma once

// TOptionLines: the option lines of a settings row (the SettingValues memo of
// Moves, Type_oper and AdditionReestrDoc). One option a line: the key, "="
// and the value (everything after the first "=", other "=" included). Keys
// are compared with case ignored; a missing key reads as the empty value,
// which is every option's default. Lines of keys nobody here knows, and lines
// without "=", are kept as they are and where they are: a form rewrites the
// whole text it loaded and touches only the lines of its own keys.
//
//   TOptionLines o(row["SettingValues"].asString());
//   o.SetFlag("USEQUICKINPUT", true);          // "USEQUICKINPUT=1", appended
//   o.SetIdList("ALWAYSCHANGECENAFORCATEGORY", {12, 7});   // ",12,7,"
//   row["SettingValues"].setAsString(o.Text());
//
// Each typed pair below is one of the value encodings the settings use; the
// catalogues of keys say which encoding a key has.

#include "core/data/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TOptionLines {
public:
    TOptionLines() = default;
    explicit TOptionLines(std::string_view Text) { Load(Text); }

    // Takes the column's text; CR, LF and CR LF all end a line.
    void Load(std::string_view Text);
    // Every line followed by CR LF; empty without lines.
    std::string Text() const;
    const std::vector<std::string>& Lines() const { return lines_; }

    // Whether a line of the key exists (an empty value included).
    bool Has(std::string_view Key) const;
    // The value of the first line of the key, else "".
    std::string Read(std::string_view Key) const;
    // An empty value removes the key's line; any other value replaces it
    // (written with this key's spelling) or is appended as the last line.
    // Only one line per key is kept: later duplicates go. A line break in
    // the value is stored as ";;" so it cannot split the line; a key that is
    // empty or holds "=" or a line break raises std::invalid_argument.
    void Set(std::string_view Key, std::string_view Value);
    void Remove(std::string_view Key) { Set(Key, {}); }

    // flag: "1" when on, no line when off; on only for exactly "1".
    bool ReadFlag(std::string_view Key) const;
    void SetFlag(std::string_view Key, bool On);
    // yes/no flag: "1" or "0", the line stays. AbsentMeansOn (a missing line
    // or an empty value reads as on) for the keys
    // whose missing line means on.
    bool ReadYesNo(std::string_view Key, bool AbsentMeansOn = false) const;
    void SetYesNo(std::string_view Key, bool On);
    // true/false flag: "True" or "False"; on when the value is "TRUE" in any case.
    bool ReadTrueFalse(std::string_view Key) const;
    void SetTrueFalse(std::string_view Key, bool On);
    // list index: the 0-based item as decimal text; not a number reads 0.
    int ReadIndex(std::string_view Key) const;
    void SetIndex(std::string_view Key, int Index);
    // list index whose first item (or nothing, below 0) removes the line.
    void SetIndexFirstRemoved(std::string_view Key, int Index);
    // count: a whole number above 0; 0 or less removes the line (-1 is kept
    // when KeepMinusOne). Not a number reads 0.
    int ReadCount(std::string_view Key) const;
    void SetCount(std::string_view Key, int Count, bool KeepMinusOne = false);
    // decimal: above 0 with "." and no grouping; 0 or less removes the line.
    // Read with "." as separator and blanks ignored; not a number reads 0.
    double ReadDecimal(std::string_view Key) const;
    void SetDecimal(std::string_view Key, double Value);
    // record id: decimal text; absent or not a number reads Fallback
    // (-1 for script ids, 0 for other ids).
    int ReadRecordId(std::string_view Key, int Fallback = 0) const;
    void SetRecordId(std::string_view Key, int Id);
    // id list: ",12,7,30,"; no line when nothing is picked. Read trimmed,
    // ",," as ",", a lone "," as "", the edge commas restored.
    std::string ReadIdList(std::string_view Key) const;
    std::vector<int> ReadIds(std::string_view Key) const;
    void SetIdList(std::string_view Key, const std::vector<int>& Ids);
    // token list: upper-case words each followed by ","; read trimmed,
    // upper-cased and wrapped in "," when not empty.
    std::string ReadTokenList(std::string_view Key) const;
    void SetTokenList(std::string_view Key, const std::vector<std::string>& Tokens);
    // text: as typed, no line when empty.
    std::string ReadText(std::string_view Key) const { return Read(Key); }
    void SetText(std::string_view Key, std::string_view Text) { Set(Key, Text); }
    // multi-line text: the lines joined by ";;" (";;;" reads as a line
    // ending in ";" before the joint).
    std::vector<std::string> ReadMultiLine(std::string_view Key) const;
    void SetMultiLine(std::string_view Key, const std::vector<std::string>& Lines);
    // time: "hh:mm" as typed into the mask; read as a time of day (the
    // first two and the last two characters), nothing when that fails.
    std::optional<TDateTime> ReadTime(std::string_view Key) const;
    void SetTime(std::string_view Key, std::string_view HhMm) { Set(Key, HhMm); }
    // key combination: the text of a shortcut ("Ctrl+F6"); 0 when none.
    uint16_t ReadShortCut(std::string_view Key) const;
    void SetShortCut(std::string_view Key, uint16_t ShortCut);

    // The id-list reading of a stored text.
    static std::string NormalizeIdList(std::string_view Text);

private:
    // Index of the first line of the key; -1 when none.
    int find(std::string_view Key) const;
    std::vector<std::string> lines_;
};
