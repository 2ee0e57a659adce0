#pragma once

// The members scripts reach on the screen, forms and controls of the form
// model and on the program's own dialog form, layout store, data grid and
// its columns, progress window, date edit and folder walk: counts and lists
// of forms, controls and components, size constraints, a query parameter's
// value, picture options, and the methods that save and load layouts and
// grid settings.

namespace qx::script {
class Unit;
}

void RegisterFormClassMembers(qx::script::Unit& U);
