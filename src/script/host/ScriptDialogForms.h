#pragma once

// The ready dialog forms as scripts see them: TcsFormDialog,
// TcsFormDbDialog, TcsFormAdvDbDialog, TcsFormServiceDialog and
// TcsOrderToSupplierForm are made by Create(AOwner) and give their
// components through read-only properties named after them. A component
// the form lacks reads nil.
//
//   F := TcsFormDbDialog.Create(Application);
//   F.Query.SQL.Text := 'select Id, Name from Label';
//   F.Grid.OnDblClick := 'GridDblClick';
//   F.ShowModal; F.Free;

#include "platform/value/Variant.h"

class TcsQueryComponent;

namespace qx::script {
class Unit;
}

// A form's query as one reference for as long as the form lives: the SQL
// and the parameters a script reads hold on to the reference they came
// from, so "F.Query.SQL.Text := ..." must not hand out a passing one.
Variant ScriptFormQueryRef(TcsQueryComponent* Query);

// Registers the forms' constructors and properties into a unit (after the
// program's function library, which names their classes).
void RegisterScriptDialogFormMembers(qx::script::Unit& U);

// Puts the module class that does it into the engine's list.
void RegisterScriptDialogForms();
