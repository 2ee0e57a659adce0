#pragma once

// The standard controls, by family; a unit that needs one family may
// include its header alone.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
