#pragma once

// The report data objects as report scripts see them: TfrBDETable and
// TfrBDEQuery (below TfrBDEDataset) with their properties, the dataset
// methods and Fields[...]; a query's SQL as a list of lines.
//
//   Query1.Close;  Query1.SQL.Clear;  Query1.SQL.Add('select * from Label');
//   Query1.Open;  while not Query1.EOF do begin s := Query1.Fields['NAME']; Query1.Next; end;
//   Table1.Edit;  Table1.Fields['QTY'] := 5;  Table1.Post;

// Adds the module class "TfrBDEDataset" to the script engine's list of
// module classes.
void RegisterDataObjectsScriptClasses();
