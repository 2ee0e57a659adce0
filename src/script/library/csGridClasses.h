#pragma once

// Constructors and members of the classic data grid, its navigator panel and
// the navigator's popup menu, so that a script can make them on a form and
// bind them to a data source:
//
//   Grid := TBDBGrid.Create(Form1);
//   Grid.Parent := Form1;
//   Grid.DataSource := Src;

namespace qx::script {
class Unit;
}

void RegisterGridClassMembers(qx::script::Unit& u);
