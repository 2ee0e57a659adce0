#pragma once

// The script class of the report grid (TfrBDBGrid): its properties by name,
// Columns.Caption[i], Columns.FieldName[i], Columns.ReadOnly[i] and
// Columns.Width[i], LoadUserSetting and SaveUserSetting.
void RegisterDataGridScriptClass();
