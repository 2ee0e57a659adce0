#pragma once

#include <string>

// The rights-kind key of an item of the rights tree TreeTask: "1" (goods
// registers of kinds of movement), "2" (document registers), "1_2" (either,
// decided by where its parent stands), "3", the parent's number for the
// items right under the top groups 1, 2 and 3, or empty for item 999.
std::string TreeTaskRightsKey(int Id, int Parent);
