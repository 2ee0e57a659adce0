#pragma once

// The rows of ListScripts as the stored scripts' settings window writes
// them: the card of a script, its compiled code, and the export and import
// files (the client dataset's XML data packet of whole rows).
//
//   ScriptCard card;
//   std::string text, error;
//   ReadScriptCard(MainConnectionName, 12, card, text);
//   card.StoreInMemory = true;
//   if (!WriteScriptCard(MainConnectionName, card, error)) ShowError(error);
//
// Every write is one transaction; a failure leaves the table as it was and
// comes back as the error's text.

#include "script/library/csScripter.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What the card shows and writes of one row.
struct ScriptCard {
    int Id = 0;
    std::string Name, Description, FileName;
    // ListScripts.Lang: the index into ScriptLanguageNames.
    int Lang = 0;
    bool DebugMode = false, StoreInMemory = false, ExtendedCharset = false;
    bool IsMenu = false;
    // Written by the rights tree's rebuild, shown only.
    std::optional<int> IdTreeTask;
    // A text typed on the card: stored when the script has no file, its
    // compiled code emptied when the text changed. Unset: the text stays.
    std::optional<std::string> Script;
};

// The Options of a card: the three lines DEBUGMODE=, STOREINMEMORY=,
// EXTENDEDCHARSET=, each TRUE or FALSE.
std::string ScriptOptionsText(bool DebugMode, bool StoreInMemory, bool ExtendedCharset);
// Whether the line of that key says exactly TRUE.
bool ScriptOptionOn(const std::string& Options, std::string_view Key);

// Reads the card and the stored text of a row; false when there is none.
bool ReadScriptCard(const std::string& DatabaseName, int Id, ScriptCard& Card, std::string& Script);

// The warning about a name another row has.
std::string DuplicateScriptNameText(const std::string& Name);
// True when the name is empty, Id is not positive, or no other row has the
// name (case ignored, Cyrillic too).
bool ScriptNameUnique(const std::string& DatabaseName, const std::string& Name, int Id);

// What a card was filled from: the row as ReadScriptCard read it.
struct ScriptCardAsRead {
    ScriptCard Card;
    std::string Script;
};
// A card whose row another workstation wrote after it was read is refused
// with kScriptChangedElsewhere (script/library/csScripter.h), as the
// debugger's save is.

// Writes the card's fields (FileName emptied to null, Options as three
// lines); a name another row has is refused with the warning's text, as is
// a row that is gone. With AsRead, the row is read again under its lock and
// a row that no longer holds what the card was filled from is refused
// (kScriptChangedElsewhere): another workstation's text or card saved
// meanwhile is not written over.
bool WriteScriptCard(const std::string& DatabaseName, const ScriptCard& Card, std::string& Error,
                     const ScriptCardAsRead* AsRead = nullptr);
// Stores the compiled form of the row's text.
bool WriteScriptCode(const std::string& DatabaseName, int Id, const std::string& Code, std::string& Error);

// Writes every column of the rows of those ids into the file as a data
// packet (an existing file is replaced).
bool ExportScripts(const std::string& DatabaseName, const std::vector<int>& Ids, const std::string& FileName,
                   std::string& Error);

// One row of an export file.
struct ScriptPacketRow {
    int Id = 0;
    // 0 for the top level (null too).
    int IdParent = 0;
    std::string Name, Description, FileName;
    int Lang = 0;
    std::optional<std::string> Script;
};
// The rows of an export file in IdParent order (the file's order within one
// parent); raises std::runtime_error for a file that is no such packet.
std::vector<ScriptPacketRow> ReadScriptPacket(const std::string& FileName);
// Imports the ticked rows (walked in the order given) under the parents
// their folders' descriptions find: a row matched under its parent by name
// (a folder by description) is updated, else added. Options, IsMenu and
// IdTreeTask of the file are not taken; a matched row keeps its own, and
// its compiled code goes when the text changes. All or nothing: a row
// whose folder is not found stops the import with nothing written.
bool ImportScripts(const std::string& DatabaseName, const std::vector<ScriptPacketRow>& Rows,
                   const std::set<int>& Ticked, std::string& Error);
