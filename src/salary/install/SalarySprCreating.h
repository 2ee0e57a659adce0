#pragma once

// The salary installer: the standard references of the section "Управление
// персоналом" as one reference set (process SALARYSPR, the reference
// designer's item "itemSystemSprInSalary"). Its entry makes the section's
// settings group first of all and files every setting and definition under
// it, reads the tariff precision, and after the run loads the settings again
// and rebuilds the rights tree, the administrator getting its new nodes.
// Each group of references is a catalogue part of its own (catalogue/).

#include "references/ReferenceSetRun.h"

class TShop;

// The set's declaration.
TReferenceSet SalaryReferenceSet();
// The section's name, as its captions show it.
inline constexpr const char* kSalarySectionName = "Управление персоналом";
