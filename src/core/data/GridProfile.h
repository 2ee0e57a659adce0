#pragma once

// The user whose grid layouts a user with a settings profile works with (0:
// his own). The login sets it, the grids read it; it lives below both.
extern int GridProfileUserId;
