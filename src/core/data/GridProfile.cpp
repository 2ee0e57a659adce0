/*
 * Defines the one shared GridProfileUserId, which starts at 0.
 */
#include "core/data/GridProfile.h"

int GridProfileUserId = 0;
