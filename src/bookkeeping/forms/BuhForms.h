#pragma once

// The setup of bookkeeping report forms: the lists of the user-defined
// tables BuhForms, BuhFormsVersion and BuhFormsSetting, chained so that a
// form leads to its versions (Ctrl+R) and a version to its setting rows
// (Ctrl+N). Each list is for one organisation when IdFirm is above 0, and
// gives new rows the organisation and the parents as constants for the
// card's scripts.

class TfrmAnyTableSprList;

TfrmAnyTableSprList* ShowBuhForms(int IdFirm, int IdTreeTask);
TfrmAnyTableSprList* ShowBuhFormsVersion(int IdBuhForm, int IdFirm, int IdTreeTask);
TfrmAnyTableSprList* ShowBuhFormsSetting(int IdBuhForm, int IdBuhFormVersion, int IdTreeTask, int IdFirm);
