#pragma once

// The program's report dialog controls as report scripts see them: the
// class TfrStdControl (below TfrControl) with Color, Font (Name, Size,
// Style, Color), SetFocus, and Items and Lines as lists of lines:
//
//   Edit1.Font.Style := 2;  Edit1.Color := clYellow;  Edit1.SetFocus;
//   ListBox1.Items.Add('Склад 3');  i := ListBox1.Items.IndexOf('Склад 1');
//   s := Memo1.Lines[0];

// Adds the module class "TfrStdControl" to the script engine's list of
// module classes.
void RegisterStdControlScriptClass();
