#pragma once

// The import of exchange text files as a process: a file name or mask, the
// imported files deleted or moved afterwards. Each file is a step committed
// on its own (a file that fails leaves nothing of itself and stays where it
// is); its menu card, its command IMPORTFROMTEXTFILE and its script
// function are made from it.

#include "core/data/Module.h"

qx::modules::Process ImportTextProcess();
