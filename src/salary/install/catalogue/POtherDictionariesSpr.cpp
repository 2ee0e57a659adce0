// The small references of the other personnel orders: business-trip
// purposes, holiday kinds, the holiday schedule with its closing rows, the
// kinds of other orders with their captions, purposes and reasons, and the
// kinds of encouragement and penalty.

#include "references/ReferenceCatalogue.h"

namespace {

// Describes the small dictionaries of personnel orders as one text, with scripts that fill and
// show fields on their forms. The holiday schedule carries most of the logic: an employee's card
// is chosen by itself only when exactly one matches, and Name is composed from the dates on
// writing. Calendar days count both ends and leave out holidays (TypeOff=2): the 1st to the 14th
// with one holiday gives 14 - 1 + 1 - 1 = 13. Unless days off are set per schedule, holiday rows
// with schedule 0 or null count as well.
const char* const kCatalogue = R"CAT(
K|38|CollectKind|Виды взысканий|marks
T|sl_CollectKindList|Справочник. Виды взысканий.|Name||SLCK||1|builder|
B|2|Name|0|80|Наименование|100|req uniq|||||||
B|3|ActionName|0|80|Что сделать|100|req uniq|||||||
K|40|HolidayKind|Виды отпусков|marks
T|sl_HolidayKindList|Справочник. Виды отпусков.|Name|Code|SLHK||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|  InOutList.FilterText := 'Type_IO="+" and Status >= 0';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_IOTableIn')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|80|req uniq|||||||
B|2|Name|0|80|Наименование|200|req uniq|||||||
B|3|IsUnnual|9||Ежегодный|60|req|||||||
B|4|Prim1|1|200|Основание (примечание) 1|150|||3,sl_PrimList|||||
B|5|Prim2|1|200|Основание (примечание) 2|150|||3,sl_PrimList|||||
B|6|IsCompensated|9||Выплачена компенсация|30||||||||
S|begin
S|  CountDay.Visible := IsCompensated.Checked and (not ISINCOMP.Checked);
S|  CountDay.Label.Visible := IsCompensated.Checked and (not ISINCOMP.Checked);
S|end
B|7|ISINCOMP|9||Входит в расчет компенсации на увольнение|50||||||||
S|begin
S|  CountDay.Visible := IsCompensated.Checked and (not ISINCOMP.Checked);
S|  CountDay.Label.Visible := IsCompensated.Checked and (not ISINCOMP.Checked);
S|end
B|8|InOutList|6||Перечень начислений|no:50|||3;sl_InOutList|||||
S|begin
S|  ss := 'Status>=0 and Type_IO="+"';
S|  if (InOutList.ListId <> '') then ss := ss + ' and ' + SqlWhereFromCommaString(InOutList.ListId, 'Id');
S|  IdInOut.FilterText := ss;
S|end
B|9|IdInOut|2||Начисление о умолчанию|no:50|||3;sl_InOutList|||||
B|10|CountDay|3|6.2|Количество дней компенсации|no:30||||||||
K|41|BusinessPurpose|Цели командировки|marks
T|sl_BusinessPurposeList|Справочник. Цели командировки.|Name||SLBP||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||
K|42|EncourKind|Виды поощрений|marks
T|sl_EncourKindList|Справочник. Виды поощрений.|Name||SLEK||1|builder|
B|2|Name|0|80|Наименование|100|req uniq|||||||
B|3|ActionName|0|80|Мотив|100|req uniq|||||||
K|43|EmployeeHolidayNorm|График отпусков|marks
T|sl_EmployeeHolidayNorms|График отпусков.|Name||SLEHN||2|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'График';
X|OnActivateScript|  CalculateDat.Width := 200;
X|OnActivateScript|  CalculateDays.Width := 200;
X|OnActivateScript|  IdEmployee.FilterText := 'Status>=0';
X|OnActivateScript|  Prim1.FilterText := 'Status>=0';
X|OnActivateScript|  Prim2.FilterText := 'Status>=0';
X|OnActivateScript|  IdDiv_ := Str(GetConst('IdDivision'));
X|OnActivateScript|  IdDiv := StrToFloatDef(IdDiv_, 0);
X|OnActivateScript|  if (IdDiv > 0) then begin
X|OnActivateScript|    IdDivision.Id := IdDiv;
X|OnActivateScript|    IdDivision.Enabled := False;
X|OnActivateScript|    ii := IdEmployee.SetFocus;
X|OnActivateScript|  end else
X|OnActivateScript|    IdDivision.Enabled := True;
X|OnActivateScript|  DateOfEmployment.Enabled := False;
X|OnActivateScript|   if (Form.IsFiltr=0) then begin
X|OnActivateScript|    if (IdEmployeeKart.Id > 0)
X|OnActivateScript|    then DateOfEmployment.Date := IdEmployeeKart.DataSet.DateOfEmployment;
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  ss := FormatDateTime('dd.mm.yyyy', DateBegin.Date);
X|OnWriteDataScript|  if (DateEnd.Date > StrToDate('01.01.1901'))
X|OnWriteDataScript|  then ss := ss + ' - ' + FormatDateTime('dd.mm.yyyy', DateEnd.Date);
X|OnWriteDataScript|  Name.Text := ss;
X|OnWriteDataScript|end
B|1|Name|0|40|График|100|hidden|||||||
B|2|IdDivision|2||Подразделение|100|req||3,sl_DivisionList|||||
B|4|IdEmployee|2||ФИО|120|req||3,sl_EmployeeList|||||
S|begin
S|   if (Form.IsFiltr=0) then begin
S|    FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status >= 0 and IdDivision=' + IntToStr(IdDivision.Id);
S|    IdEmployeeKart.FilterText := FilterText_;
S|    if (IDEMPLOYEEKART.Id <= 0) and (IdEmployee.Id > 0) then begin
S|      cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);
S|      if (cnt = 1)
S|      then IDEMPLOYEEKART.Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);
S|      if (IdEmployeeKart.Id > 0)
S|      then DateOfEmployment.Date := SQLSelect('select k.DATEOFEMPLOYMENT from sl_employeekart k where k.Id=' + IntToStr(IdEmployeeKart.DataSet.IdEmployeeKart0));
S|    end;
S|  end;
S|end
B|5|IdEmployeeKart|2||Табельный номер|60|req||3,sl_EmployeeKart|||||
S|begin
S|   if (Form.IsFiltr=0) then begin
S|    if (IdEmployeeKart.Id > 0)
S|    then DateOfEmployment.Date := SQLSelect('select k.DATEOFEMPLOYMENT from sl_employeekart k where k.Id=' + IntToStr(IdEmployeeKart.DataSet.IdEmployeeKart0));
S|  end;
S|end
B|6|DateOfEmployment|4||Дата приема на работу|no|virtual|||||||
B|7|DateBegin|4||Отпуск с:|80||||||||
B|8|DateEnd|4||Отпуск по:|80||||||||
B|9|CalculateDays|13||Рассчитать дни|no:80|virtual|||||||
S|begin
S|  vv_Sql := 'select Count(*) from sl_OffWorkDays where ' +
S|    'TypeOff=2 and Dat >=''' + FormatDateTime('dd.mm.yyyy', DateBegin.Date) + ''' and ' +
S|    'Dat <=''' + FormatDateTime('dd.mm.yyyy', DateEnd.Date) + ''' and ';
S|  vv_ByNorm := GetSalarySettingValue('IsOffWorkByWTNorm');
S|  if (vv_ByNorm = '1') or (vv_ByNorm = 'Да') or (vv_ByNorm = 'True')
S|  then vv_Sql := vv_Sql + 'IdWTNorm=' + IntToStr(IdEmployeeKart.DataSet.IdWTNorm)
S|  else vv_Sql := vv_Sql + '(IdWTNorm=' + IntToStr(IdEmployeeKart.DataSet.IdWTNorm) + ' or IdWTNorm=0 or IdWTNorm is null)';
S|  vv_Days := SqlSelect(vv_Sql);
S|  CalendDays.Value := DateEnd.Date - DateBegin.Date + 1 - vv_Days;
S|end
B|10|CalendDays|3|3|Календарных дней|40||||||||
B|11|CalculateDat|13|3|Рассчитать дату до ...|no:40|virtual|||||||
S|begin
S|  SetConst('IsHour', 0);
S|  SetConst('IsCalendar', 1);
S|  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));
S|  SetConst('CalendDays', CalendDays.Value);
S|  SetConst('WorkTime', 0);
S|  SetConst('IdWTNorm', IdEmployeeKart.DataSet.IdWTNorm);
S|  RunScript('CalculateDateEnd');
S|  DateEnd.Date :=  StrToDate(GetConst('DateEnd'));
S|  CalendDays.Value := GetConst('CalendDays');
S|  ClearConst('IsHour');
S|  ClearConst('IsCalendar');
S|  ClearConst('DateBegin');
S|  ClearConst('CalendDays');
S|  ClearConst('IdWTNorm');
S|  ClearConst('WorkTime');
S|end
B|12|DateBegin2|4||За период с:|80||||||||
B|13|DateEnd2|4||За период по:|80||||||||
B|14|Prim|0|60|Основание|100||||||||
B|15|Prim1|1|100|Основание 1|100|||3,sl_PrimList|||||
B|16|Prim2|1|200|Основание 2|100|||3,sl_PrimList|||||
B|17|FactDays|3|6.2|Отпуск состоялся (дней)|50||||||||
B|18|DateFirst|4||Отпуск состоялся с|80||||||||
B|19|DateLast|4||Отпуск состоялся по|80||||||||
B|20|HolidayNorm|12||Отпуск состоялся|no:80|virtual page=2||3,sl_EmployeeHNFact|||ID|IdHolidayNorm|
K|44|EmployeeHNFact|Закрытие графика отпусков|marks
T|sl_EmployeeHNFact|Закрытие графика отпусков.|DateFirst||SLEHNF||1|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord=1) then begin
X|OnActivateScript|    IdPOOrderRow.Value := 0;
X|OnActivateScript|  end;
X|OnActivateScript|end
B|1|IdHolidayNorm|3|10.0|График|no|hidden|||||||
B|2|IdPOOrderRow|3|10.0|Строка приказа|no|hidden|||||||
B|3|DateFirst|4||Отпуск состоялся с|80||||||||
B|4|DateLast|4||Отпуск состоялся по|80||||||||
B|5|IsCompensated|9||Выплачена компенсация|30||||||||
B|6|FactDays|3|6.2|Отпуск состоялся (дней)|80||||||||
K|58|POtherOrderType|Справочник видов прочих приказов|marks
T|sl_POtherCaptionList|Справочник прочих приказов (заголовки).|Name||SLPOCL||1|builder|
B|2|Type_IO|5|15|Вид|40|req|||+|+;-|||
B|3|Name|0|80|Наименование|120|req uniq|||||||
T|sl_POtherReasonList|Справочник прочих приказов (причины).|Name||SLPOCL||1|builder|
B|2|Name|0|80|Наименование|120|req uniq|||||||
T|sl_POtherAppointmentList|Справочник прочих приказов (назначение).|Name||SLPOCL||1|builder|
B|2|Name|0|80|Наименование|120|req uniq|||||||
T|sl_POtherTypeList|Справочник видов прочих приказов.|Name||SLPOTL||1|builder|
B|2|Type_IO|5|15|Вид|50|req|||+|+;-|||
B|3|Name|0|80|Наименование|160|req uniq|||||||
B|4|Caption|1|200|Заголовок приказа|120|||3,sl_POtherCaptionList|||||
B|5|Appointment|1|200|Назначение приказа|120|||3,sl_POtherAppointmentList|||||
B|6|Reason|1|200|Причина приказа|120|||3,sl_POtherReasonList|||||
B|7|YesNoInOut|9||Вводить Начисление|no:120||||||||
S|begin
S|  if YesNoInOut.Checked then begin
S|    InOutList.Visible := True;
S|    InOutList.Label.Visible := True
S|  end else begin
S|    InOutList.Visible := False;
S|    InOutList.Label.Visible := False;
S|  end
S|end
B|8|InOutList|6||Н/У|no:120|||3;sl_InOutList|||||
B|9|YESNOKart2|9||Вводить Карточку совмещения|no:120||||||||
B|10|YESNODATEEND|9||Вводить Дату по|no:120||||||||
B|11|YESNOWTNorm|9||Вводить График|no:120||||||||
B|12|YESNOPOST|9||Вводить Должность|no:120||||||||
B|13|YESNORecalcTime|9||Разрешать пересчитывать время|no:120||||||||
B|14|YESNOSUMMA|9||Вводить Сумму|no:120||||||||
B|15|YESNOPERCENT|9||Вводить Процент|no:120||||||||
B|16|YESNOSheetColumn|9||Вводить Колонки табеля|no:120||||||||
S|begin
S|  if YesNoSheetColumn.Checked then begin
S|    SheetColumnList.Visible := True;
S|    SheetColumnList.Label.Visible := True;
S|  end else begin
S|    SheetColumnList.Visible := False;
S|    SheetColumnList.Label.Visible := False;
S|  end;
S|end
B|17|SheetColumnList|6||Колонки табеля|no:120|||3;sl_SheetColumnList|||||
B|18|YESNOWorkTime|9||Вводить Рабочее время|no:120||||||||
B|19|YESNOCalendDays|9||Вводить Календарные дни|no:120||||||||
)CAT";

} // namespace

// Registers the whole text under one key. Some scripts in it must be changed together:
// IsCompensated and ISINCOMP carry the same lines, because CountDay shows only while the first is
// ticked and the second is not, and either tick can change that. CalculateDat hands its arguments
// to the script CalculateDateEnd through constants; it reads the end date and CalendDays back
// before it clears them, so that the result isn't lost and the arguments don't remain for a later
// caller.
void QuaxelReferenceCataloguePart_POtherDictionariesSpr(TReferenceCatalogue& Catalogue) {
    // No hooks are needed, as no field line here depends on an if= condition. The per-schedule
    // setting is looked up by the CalculateDays script when its button is used, which accepts '1',
    // 'Да' and 'True' as on, so the text itself is the same for both states of the setting.
    Catalogue.Add("POtherDictionariesSpr", kCatalogue);
}
