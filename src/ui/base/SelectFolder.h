#pragma once

// Choosing a folder: the presenter's folder dialog, and a small window of
// the program's own that walks the folders.

#include <string>

// The folder chooser: Folder is cleared unless it is an existing folder,
// then offered as the choice; the browser starts at Root when one is given.
// True, and Folder the chosen path, when the user chose a folder; Folder is
// left as it was otherwise.
bool SelectDirectoryEx(const std::string& Caption, const std::string& Root, std::string& Folder, bool EditBox,
                       bool ShowFiles, bool AllowCreateDirs);
// A small window "TfrmSelectFolder" that walks the folders from a root (the
// file system's root or the home folder): the list shows ".." and the
// sub-folders of the current folder, a double click or Enter opens one.
// On OK Folder is the current folder; otherwise it is empty.
void SelectFolder(const std::string& Caption, const std::string& InitialDir, std::string& Folder);
