#pragma once

// The program's report objects of pages as report scripts see them: the
// string lists (TcsfrStringList, TcsFrStringList2), the picture with
// automatic format (TfrcsPictureView), the MIME memo (TfrCsMimeMemo) and the
// filled rectangle (TfrFillRectView) with its constants fsDot ... fsDiagonalRL.
//
//   SL.Strings.Add('a=1');  s := SL.Values['a'];  i := SL.IndexOfName('a');
//   SL.CommaText := 'x,"y z"';  SL.SaveToFile('codes.txt');
//   Picture1.LoadFromFile('logo.png');  FillRect1.Style := fsDiagonalR;

// Adds the module class "TcsReportObjects" to the script engine's list of
// module classes.
void RegisterReportObjectsScriptClasses();
