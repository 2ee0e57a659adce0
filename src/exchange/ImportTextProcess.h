#pragma once

// The import of exchange text files as a process: a file name or mask, the
// imported files deleted or moved afterwards. Each file is imported in a
// transaction of its own; only a file whose every statement was imported is
// deleted or moved, and only while it is still what the import read (a file
// another program appended to meanwhile stays for the next import). A run in
// which a file was not imported, or imported only in part, fails (the
// command exits non-zero). Its menu item (the file chooser, then the
// import), its command IMPORTFROMTEXTFILE and its script function are made
// from it.

#include "core/data/Module.h"

qx::modules::Process ImportTextProcess();
