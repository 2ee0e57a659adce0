// Military registration of the employees: six vocabularies and the detail
// table of an employee's registration. Ranks and arms of service number
// their codes from the counter the accrual inclusion table and the holiday
// kinds share, so their codes need not run on without gaps.

#include "references/ReferenceCatalogue.h"

namespace {

// Describes seven dictionaries as one text block, with the form scripts inside it, and registers
// them in one call. For ranks and arms a new record first has its Code emptied, so a copied record
// doesn't keep the code of its source. When the focus reaches the empty Code outside filter mode,
// the next counter value is put in, padded to three characters: 7 becomes 007. The employee card
// takes the constant IdEmployee; a value above 0 fixes the employee, disables that field and moves
// the focus to IdRelation, while a missing or unreadable one counts as 0 and leaves the field
// free.
const char* const kCatalogue = R"CAT(
K|81|Relation|Отношение к военной службе|marks
T|vu_RelationList|Воинский учет. Отношения к воинской службе.|Name||VURTL||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||

K|82|StockCategory|Категория запаса|marks
T|vu_StockCategoryList|Воинский учет. Категории запаса.|Name||VUSCL||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||

K|83|Rank|Воинское звание|marks
T|vu_RankList|Воинский учет. Воинские звания.|Name|Code|VURL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_IOTableIn')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|yes|req uniq|||||||
B|2|Name|0|80|Наименование|yes|req uniq|||||||

K|84|Structure|Воинский состав|marks
T|vu_StructureList|Воинский учет. Воинский состав.|Name||VUSL||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||

K|85|Validity|Категория годности|marks
T|vu_ValidityList|Воинский учет. Категория годности|Name||VUVL||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||
B|2|Prim|0|200|Расшифровка (примечание)|yes||||||||

K|86|Arm|Род войск|marks
T|vu_ArmList|Воинский учет. Рода войск.|Name|Code|VUAL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_IOTableIn')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|yes|req uniq|||||||
B|2|Name|0|80|Наименование|yes|req uniq|||||||

K|87|EmployeeMilitary|Список сотрудников: воинский учет|marks
T|vu_EmployeeMilitary|Список сотрудников: воинский учет|IdEmployee||VUEM||1|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  IdRelation.FilterText := 'Status>=0';
X|OnActivateScript|  IdStockCategory.FilterText := 'Status>=0';
X|OnActivateScript|  IdRank.FilterText := 'Status>=0';
X|OnActivateScript|  IdStructure.FilterText := 'Status>=0';
X|OnActivateScript|  IdValidity.FilterText := 'Status>=0';
X|OnActivateScript|  IdArm.FilterText := 'Status>=0';
X|OnActivateScript|  IdE := Str(GetConst('IdEmployee'));
X|OnActivateScript|  IdE := StrToFloatDef(IdE, 0);
X|OnActivateScript|   if (IdE > 0) then begin
X|OnActivateScript|    IdEmployee.Id := IdE;
X|OnActivateScript|    IdEmployee.Enabled := False;
X|OnActivateScript|    ii := IdRelation.SetFocus;
X|OnActivateScript|  end;
X|OnActivateScript|end
B|1|IdEmployee|2||ФИО|yes|req uniq||3,sl_EmployeeList|||||
B|2|IdRelation|2||Отношение к военной службе|yes|||3,vu_RelationList|||||
B|3|DocumentSeria|0|20|Военный билет. Серия||upper||3,vu_RelationList|||||
B|4|DocumentNumber|0|20|Военный билет. Номер||upper||3,vu_RelationList|||||
B|5|DocumentDate|4||Дата выдачи||||3,vu_RelationList|||||
B|6|DocumentGiveOut|0|80|Кем выдан||||3,vu_RelationList|||||
B|7|IdStockCategory|2||Категория запаса|yes|||3,vu_StockCategoryList|||||
B|8|IdRank|2||Воинское звание|yes|||3,vu_RankList|||||
B|9|IdStructure|2||Воинский состав|yes|||3,vu_StructureList|||||
B|10|VUSCode|0|20|Код ВУС||upper||3,vu_StructureList|||||
B|11|IdValidity|2||Категория годности|yes|||3,vu_ValidityList|||||
B|12|IdArm|2||Род войск|yes|||3,vu_ArmList|||||
B|13|NAccount|10|20|Учет|yes|req||3,vu_ArmList||Нет\rОбщий\rСпециальный|||
B|14|MilitaryOffice|0|80|Военкомат по месту жительства||||3,vu_ArmList||Нет\rОбщий\rСпециальный|||
B|15|DateBegin|4||Период службы от||||3,vu_ArmList||Нет\rОбщий\rСпециальный|||
B|16|DateEnd|4||Период службы до||||3,vu_ArmList||Нет\rОбщий\rСпециальный|||
B|17|DateRemoved|4||Снят с учета с||||3,vu_ArmList||Нет\rОбщий\rСпециальный|||
B|18|NRemoved|10|30|Причина снятия с учета|yes|||3,vu_ArmList||\rПо возрасту\rПо состоянию здоровья|||
)CAT";

} // namespace

// Registers the vocabularies and the employee card together, since the card's lookups name the
// vocabulary tables. Renaming a vu_ table means changing its T line and the field lines that name
// it: vu_RelationList, for instance, stands on fields 2 to 6 of the card, not on IdRelation alone.
// The item lists of the card differ too: NAccount starts with a real item at index 0, while
// NRemoved starts with an empty one, so its first reason has index 1.
void QuaxelReferenceCataloguePart_MilitarySpr(TReferenceCatalogue& Catalogue) {
    // No hooks are passed, as no field line in this text has an if= condition. A field that should
    // depend on a setting needs such a condition and a hook of the same name, as the weekend and
    // holiday days do it.
    Catalogue.Add("MilitarySpr", kCatalogue);
}
