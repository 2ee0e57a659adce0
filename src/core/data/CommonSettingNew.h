#pragma once

// The data side of the settings editor (the list of sections and of the
// settings of a section, and the card of one setting): the statements it
// reads with, the section delete and the texts its grid shows.
//
//   TSqlCondition sections = SettingSectionsQuery(store, "", 0, "");
//   TSqlCondition rows = SettingRowsQuery(store, "ПРАЙС", 0, "");
//   DeleteSettingSection(store, "СТАРОЕ", 0, "");

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sections: one section (Section upper-cased) or all, with the settings
// of the group (IdSettingGroup above 0) or without a group, and the filter
// (an SQL condition from code) when one is given.
TSqlCondition SettingSectionsQuery(const TcsCommonSetting& Store, std::string_view Section, int IdSettingGroup,
                                   std::string_view Filter);
// The settings of the section bound as ":Section" (set by the caller as it
// moves through the sections), of the group (bound ":IdSettingGroup", rows
// without a group too when it is below 1), ordered by their captions.
TSqlCondition SettingRowsQuery(const TcsCommonSetting& Store, int IdSettingGroup, std::string_view Filter);

// Deletes every setting of the section in the group the editor was opened
// with (and the filter), in one transaction; marks the store changed.
// False with the reason when nothing could be deleted.
bool DeleteSettingSection(TcsCommonSetting& Store, std::string_view Section, int IdSettingGroup,
                          std::string_view Filter, std::string& Error);

// What the editor's grid shows in its value column: the row's text for
// lists, tables and sets and whenever it has one; 21 asterisks for a
// password; else the value.
std::string SettingDisplayText(std::optional<int> VarType, const std::optional<std::string>& VarText,
                               const std::optional<std::string>& VarValue);
// The shown text of a multi-line setting: its first line, " ..." after it
// when there are more.
std::string SettingMemoVarText(const std::vector<std::string>& Lines);
// The kinds of setting in the order of their numbers.
const std::vector<std::string>& SettingKindNames();
