#pragma once

// The library's global functions through which a script talks to the person
// (message and question boxes, the general dialog, file and folder choices)
// and works with files, folders, hexadecimal, base64 and MD5 texts,
// archives, mail and other programs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DateTime.h"

namespace qx::script {
class Unit;
}
class TcsFunctions;

void RegisterDialogFunctions(qx::script::Unit& U, const TcsFunctions& Library);
void RegisterFileFunctions(qx::script::Unit& U, const TcsFunctions& Library);

// The general dialog's button text as scripts write it: every item between
// two separators ("," or ";") has its number, its position among all items
// counted from 1, also when it is empty and so gets no button. Buttons is the
// text of the non-empty items (for the box), Numbers the item number of each
// of them.
struct ScriptDialogButtons {
    std::string Buttons;
    std::vector<int> Numbers;
    // The number the script receives for the box's answer (the pressed
    // button counted from 1, -1 for the close box).
    int NumberOf(int BoxResult) const;
};
ScriptDialogButtons ParseScriptDialogButtons(std::string_view Text);

// The MIME base64 of bytes: in one line, or in lines of 76 characters
// separated by CR LF. Decoding skips line breaks and blanks and raises
// std::invalid_argument for any other character outside the alphabet.
std::string Base64Encode(std::string_view Bytes, bool Lines);
std::string Base64Decode(std::string_view Text);
// MD5 as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view Bytes);
// The program's command line: argument Index, 0 being the program's file.
std::vector<std::string> ProgramArguments();

// The moment NowFileName and NowFileNameShort stamp (the clock; tests set
// another).
std::function<TDateTime()>& FileNameClock();
