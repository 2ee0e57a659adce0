#pragma once

// The salary installer: the standard references of the section "Управление
// персоналом" as one reference set (process SALARYSPR, the reference
// designer's item "itemSystemSprInSalary"). Its entry makes the section's
// settings group first of all and files every setting and definition under
// it, reads the tariff precision, and after the run loads the settings again
// and rebuilds the rights tree, the administrator getting its new nodes.
// Each group of references is a catalogue part of its own (catalogue/).

#include "references/ReferenceSetRun.h"

#include <functional>
#include <string>
#include <vector>

class TShop;

// The set's declaration.
TReferenceSet SalaryReferenceSet();
// The section's name, as its captions show it.
inline constexpr const char* kSalarySectionName = "Управление персоналом";

// The starter set (catalogue/SalaryStarterSpr.cpp): the demo enterprise's
// first items, written by a step of the run after the passes.
// The step's hook and what the report calls it.
inline constexpr const char* kSalaryStarterStep = "SALARYSTART";
inline constexpr const char* kSalaryStarterCaption = "Начальные данные";
// The shipped pay sheet of the personal accounts' print-form sections.
inline constexpr const char* kSalaryPaySheet = "Расчетный листок";
inline constexpr const char* kSalaryPaySheetFile = "Расчетный листок.frf";
inline constexpr const char* kSalaryTimeSheet = "Табель рабочего времени";
inline constexpr const char* kSalaryTimeSheetFile = "Табель рабочего времени.frf";
// What the last starter step wrote, for the run's report (taken once).
std::vector<std::string> TakeSalaryStarterLines();
// Called before each starter item with its number from 1 (tests make one fail).
void SetSalaryStarterProbe(std::function<void(int Item)> Probe);
