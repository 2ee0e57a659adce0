// The degrees of kinship and the employees' relatives.

#include "references/ReferenceCatalogue.h"

namespace {

// The relatives' card is opened for the employee that the caller hands over
// in IdEmployeeRelative; a relative already stored keeps its own employee.
const char* const kCatalogue = R"CAT(
K|14|Relative|Степени родства|marks
T|sl_RelativeList|Справочник. Степень родства.|Name||SLREL||1|builder|
B|1|Name|0|80|Степень родства|yes|req uniq|||||||
B|2|IsChid|9||Сын/ дочь|yes||||||||
B|3|NPosition|3|3|Номер по порядку в форме Т-2|yes||||||||
K|15|EmployeeRelative|Родственники|marks
T|sl_EmployeeRelative|Родственники.|FIO||SLEREL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord = 1) and IsExistConst('IdEmployeeRelative') then begin
X|OnActivateScript|    if (StrToFloatDef(Str(GetConst('IdEmployeeRelative')), 0) > 0)
X|OnActivateScript|    then IdEmployee.Id := GetConst('IdEmployeeRelative');
X|OnActivateScript|  end;
X|OnActivateScript|  IdRelative.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdEmployee|2|10|IdEmployee|no|hidden||3;sl_EmployeeList|||||
B|2|FIO|0|80|ФИО|150|req|||||||
B|3|IdRelative|2||Степень родства|100|||3;sl_RelativeList|||||
B|4|Birthday|4||Дата рождения|100|||3;sl_RelativeList|||||
B|5|IsWorking|10|20|Работает/ учится|80|||||;Работает;Учится|||
S|begin
S|  if (Form.IsFiltr = 1) then begin
S|    WorkPlace.Label.Caption := 'Место работы (учебы)';
S|  end else if (IsWorking.ItemIndex = 1) then begin
S|    WorkPlace.Label.Caption := 'Место работы';
S|  end else if (IsWorking.ItemIndex = 2) then begin
S|    WorkPlace.Label.Caption := 'Место учебы';
S|  end else begin
S|    WorkPlace.Label.Caption := 'Место работы (учебы)';
S|  end;
S|end
B|6|WorkPlace|0|80|Место работы (учебы)|150|||||;Работает;Учится|||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_RelativeSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("RelativeSpr", kCatalogue); }
