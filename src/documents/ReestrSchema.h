#pragma once

// What the document registers need of the database: the lists of subjects
// and objects of accounting a user may see and the two procedures that
// answer for the user of the attachment, and the document chains whose
// state columns the registers show.

#include "core/data/Schema.h"

namespace schema {
Unit reestrSchema();
}
