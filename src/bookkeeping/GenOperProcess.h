#pragma once

// The generation of accounting entries for a period as a process: the
// period, the objects of accounting, an extra condition and the exclusive
// mode; its menu card, its command GENOPER and its script function are made
// from it.

#include "core/data/Module.h"

qx::modules::Process GenOperProcess();
