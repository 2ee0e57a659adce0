// The salary input cards: virtual tables that store no rows, only the dialog
// a personal-account or schedule window opens to ask for a few values. The
// window and the card exchange them through script constants; every card but
// the cost-accounts one sets 'IsSaved' to 1 when it is saved, and the window
// reads the answers only then. The card is kept between openings, so what an
// activation hides for one call it shows again for the next.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kCatalogue = R"CAT(
K|64|PABuhSchetsForm|Форма ввода счетов затрат в лицевой счет|marks
R|picklist|table|План бухгалтерских счетов|BUHPLANSCHET|Id|Name|Schet|20|Schet|1|
R|picklist|table|Аналитический справочник|COMMONSPR|Id|Name|Code|20|Code|1|
T|PABuhSchetsForm|Форма ввода. Ввод счетов затрат в лицевой счет||IdBuhSchet|||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  IdBuhSchet.Id := GetConst('IdBuhSchet');
X|OnActivateScript|  IdBuhAnalit.Id := GetConst('IdBuhAnalit');
X|OnActivateScript|  Percent.Value := GetConst('Percent');
X|OnActivateScript|  Summa.Value := GetConst('Summa');
X|OnActivateScript|  ss := GETSALARYSETTINGVALUE('BuhSchetList');
X|OnActivateScript|  if (ss <> '')
X|OnActivateScript|  then IdBuhSchet.FilterText := 'IsOpen=1 and ' + SqlWhereFromCommaString(ss, 'Id')
X|OnActivateScript|  else IdBuhSchet.FilterText := 'IsOpen=1'; 
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'SUMMA') and (GetConst('MaxSumma') > 0)
X|OnChangeFocusScript|  then Percent.Value := Summa.Value / GetConst('MaxSumma') * 100;
X|OnChangeFocusScript|  if (CurrentControl = 'PERCENT') and (GetConst('MaxSumma') > 0)
X|OnChangeFocusScript|  then Summa.Value := GetConst('MaxSumma') * Percent.Value/ 100;
X|OnChangeFocusScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if IdBuhAnalit.Visible and (IdBuhAnalit.Id <= 0) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'IdBuhAnalit';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Введите код аналитики';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('IdBuhSchet', IdBuhSchet.Id);
X|OnWriteDataScript|  if IdBuhAnalit.Visible
X|OnWriteDataScript|  then SetConst('IdBuhAnalit', IdBuhAnalit.Id)
X|OnWriteDataScript|  else SetConst('IdBuhAnalit', 0);
X|OnWriteDataScript|  SetConst('Percent', Percent.Value);
X|OnWriteDataScript|  SetConst('Summa', Summa.Value);
X|OnWriteDataScript|end
B|1|IdBuhSchet|2||Счет||req virtual||2,BUHPLANSCHET|||||
S|begin
S|  if (Form.IsFiltr=0) then begin
S|    if (IdBuhSchet.DataSet.Analitic > 0) then begin
S|      IdBuhAnalit.FilterText := 'Status>= 0 and Id_Type=' + IntToStr(IdBuhSchet.DataSet.Analitic);
S|      IdBuhAnalit.Visible := True;
S|      IdBuhAnalit.Label.Visible := True;
S|    end else begin
S|      IdBuhAnalit.Visible := False;
S|      IdBuhAnalit.Label.Visible := False;
S|    end;
S|  end;
S|end
B|2|IdBuhAnalit|2||Аналитика||||2,COMMONSPR|||||
B|3|Percent|3|6.2|Процент||||2,COMMONSPR|||||
B|4|Summa|3|12.2|Сумма||||2,COMMONSPR|||||

K|65|PocketIOInput|Форма пакетного ввода Н/У в лицевые счета|marks
T|PocketIOInput|Форма ввода. Пакетный ввод Н/У в лицевой счет|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Form.Caption := GetConst('Form.Caption');
X|OnActivateScript|  IsConstIO.Items.Text := GetConst('Items1.Text');
X|OnActivateScript|  IsPersonAcc.Items.Text := GetConst('Items2.Text');
X|OnActivateScript|  IsConstIO.Label.Caption := GetConst('L1.Caption');
X|OnActivateScript|  IsPersonAcc.Label.Caption := GetConst('L2.Caption');
X|OnActivateScript|  SeasonList.Label.Caption := GetConst('L3.Caption');
X|OnActivateScript|  IsConstIO.ItemIndex := GetConst('IsConstIO');
X|OnActivateScript|  IsPersonAcc.ItemIndex := GetConst('IsPersonAcc');
X|OnActivateScript|  SeasonList.FilterText := 'Status >= 0 and SeasonState=1';
X|OnActivateScript|  SeasonList.ListId := GetConst('SeasonList');
X|OnActivateScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (IsPersonAcc.ItemIndex > 0) and (SeasonList.ListId = '') then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'SeasonList';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Для добавления записи в лицевой счет нужно указать список открытых периодов';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('IsConstIO', IsConstIO.ItemIndex);
X|OnWriteDataScript|  SetConst('IsPersonAcc', IsPersonAcc.ItemIndex);
X|OnWriteDataScript|  SetConst('SeasonList', SeasonList.ListId);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|IsConstIO|10|40|Добавлять в список постоянных Н/У||virtual||||Не добавлять\rДобавлять, если Н/У нет в списке постоянных Н/У\rДобавлять в любом случае|||
B|2|IsPersonAcc|10|40|Добавлять в лицевые счета||||||Не добавлять\rДобавлять, если Н/У нет в лицевом счете\rДобавлять в любом случае|||
S|begin
S|  if (IsPersonAcc.ItemIndex > 0) then begin
S|    SeasonList.Visible := True;
S|    SeasonList.Label.Visible := True;
S|  end else begin
S|    SeasonList.Visible := False;
S|    SeasonList.Label.Visible := False;
S|  end;
S|end
B|3|SeasonList|6|40|Добавлять в периоды||||3,sl_SeasonList||Не добавлять\rДобавлять, если Н/У нет в лицевом счете\rДобавлять в любом случае|||

K|66|PocketWTNorm|Форма пакетного ввода содержимого графиков рабочего времени|marks
T|PocketWTNorm|Форма ввода. Пакетный ввод содержимого графиков рабочего времени|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  QHours.Value := GetConst('QHours');
X|OnActivateScript|  QDays.Value := GetConst('QDays');
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('QHours', QHours.Value);
X|OnWriteDataScript|  SetConst('QDays', QDays.Value);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|qDays|3|7.2|Дней||virtual|||||||
B|2|qHours|3|7.2|Часов|||||||||

K|67|PocketPrivilege|Форма пакетного ввода льгот по сотрудникам|marks
T|PocketPrivilege|Форма ввода. Пакетный ввод льгот сотрудников|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Form.Caption := GetConst('Form.Caption');
X|OnActivateScript|  DateBegin.Date := StrToDate(GetConst('DateBegin'));
X|OnActivateScript|  DateEnd.Date := StrToDate(GetConst('DateEnd'));
X|OnActivateScript|  Count.Value := GetConst('Count');
X|OnActivateScript|  IdEmployee.Id := GetConst('IdEmployee');
X|OnActivateScript|  IdRelative.Id := GetConst('IdRelative');
X|OnActivateScript|  IdRelative.Visible := GetConst('IdRelative.Visible');
X|OnActivateScript|  IdRelative.Label.Visible := IdRelative.Visible;
X|OnActivateScript|  IdEmployee.Enabled := False;
X|OnActivateScript|   SetConst('IdEmployeeRelative', IdEmployee.Id);
X|OnActivateScript|  if (Count.Value < 0) then begin
X|OnActivateScript|    Count.Visible := False;
X|OnActivateScript|    Count.Label.Visible := False;
X|OnActivateScript|    ss := DateBegin.SetFocus;
X|OnActivateScript|  end else begin
X|OnActivateScript|    Count.Visible := True;
X|OnActivateScript|    Count.Label.Visible := True;
X|OnActivateScript|  end;
X|OnActivateScript|  if (IdEmployee.Id > 0) then begin
X|OnActivateScript|    IdRelative.FilterText := 'IdEmployee=' + IntToStr(IdEmployee.Id);
X|OnActivateScript|    IdEmployee.Visible := True;
X|OnActivateScript|    IdEmployee.Label.Visible := True;
X|OnActivateScript|  end else begin
X|OnActivateScript|    IdEmployee.Visible := False;
X|OnActivateScript|    IdEmployee.Label.Visible := False;
X|OnActivateScript|  end;
X|OnActivateScript|  if Count.Visible and Count.Enabled then ss := Count.SetFocus else ss := DateBegin.SetFocus;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));
X|OnWriteDataScript|  SetConst('DateEnd', FormatDateTime('dd.mm.yyyy', DateEnd.Date));
X|OnWriteDataScript|  SetConst('IdRelative', IdRelative.Id);
X|OnWriteDataScript|  SetConst('Relative_FIO', IdRelative.DataSet.FIO);
X|OnWriteDataScript|  SetConst('Count', Count.Value);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|IdEmployee|2||ФИО||virtual||3,sl_EmployeeList|||||
B|2|Count|3|3|Количество льгот||req||3,sl_EmployeeList|||||
B|3|DateBegin|4||Период действия  с:||||3,sl_EmployeeList|||||
B|4|DateEnd|4||Период действия  по:||||3,sl_EmployeeList|||||
B|5|IdRelative|2||На кого предоставлена льгота|yes|||3,sl_EmployeeRelative|||||

K|68|ConstIOAdd|Форма добавления отсутствующих постоянных НУ|marks
T|PocketConstIOInput|Форма ввода. Добавление постоянных Н/У в лицевой счет|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Form.Caption := GetConst('Form.Caption');
X|OnActivateScript|  DateBegin.Date := StrToDate(Str(GetConst('DateBegin')));
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|DateBegin|4|40|Добавлять в открытые периоды с||req virtual|||||||

K|69|EditSaldo|Форма редактирования сальдо|marks
T|EditSaldo|Форма ввода. Корректировка сальдо на начало периода.|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Summa.Value := GetConst('Summa');
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('Summa', Summa.Value);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|Summa|3|-10.2|Сальдо на начало||virtual|||||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_SalaryInputFormsSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("SalaryInputFormsSpr", kCatalogue);
}
