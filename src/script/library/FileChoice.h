#pragma once

// The file and folder choices that scripts and reports offer the person:
// the program's open and save dialogs with the options those callers need.
// Each returns an empty text when the person cancels (and, without a screen,
// a dialog is cancelled).

#include <string>
#include <string_view>

// The save-type dialog with the title, the initial folder and the filter
// (pairs "description|mask", the first selected); the chosen file and its
// folder must exist. The chosen full name.
std::string AskSaveFileName(std::string_view Title, std::string_view Directory, std::string_view Filter);
// The same dialog letting several files be chosen: their full names, one a
// line (CR LF after each).
std::string AskFileNames(std::string_view Title, std::string_view Directory, std::string_view Filter);
// The save dialog with the check box "Открыть файл после сохранения": it
// starts in Directory, or when empty in the folder of the last choice; the
// default extension is the filter's; the box starts as it was left last
// time. On a choice OpenAfterSave receives the box; on cancel it is left.
std::string AskSaveFileNameOpen(std::string_view Caption, std::string_view Directory, std::string_view Filter,
                                bool& OpenAfterSave);
// The folder dialog with the prompt Caption starting at Dir; the chosen
// folder.
std::string AskDirectory(std::string_view Caption, std::string_view Dir);
