// The divisions, the tax payment schedule, the time-sheet columns, the groups
// of accruals and deductions, the accruals and deductions themselves, the
// standing accruals of an employee's card and the inclusion table.

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <string>

namespace {

// The text is read by line kind: K opens a reference, T names its table, X lines carry the form's
// scripts, B lines the fields, and S lines the script of the field above them. {@NAME} takes the
// text of the value hook of that name, and if=NAME or if=!NAME asks the condition hook.
// LetterInSheet therefore stands twice under one number, once visible for the sheet by days and
// once hidden, and only one of the two applies. A field's script reaches other controls by field
// name, so renaming a field means searching the scripts of its whole table.
const char* const kCatalogue = R"CAT(
K|7|Division|Структурные подразделения|marks
T|sl_DivisionList|Справочник. Структурные подразделения.|Name|Code|SLDIV||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|   IdFirm.FilterText := 'Status>=0';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_Division')), 6, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|80|req uniq upper|||||||
B|2|Name|0|80|Наименование|150|req uniq|||||||
B|3|IdFirm|2||Предприятие|120|req||1,{@SALARYOWNERS}|||||
K|8|TaxPayList|График оплаты налогов|marks
T|sl_TaPayList|Документы. График оплаты налогов.|DateDoc||SLTAXPAL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdTax.FilterText := '((SLTD.TAXTYPE = 2) AND (SLTD.TYPERECORD2 = 5) AND (SLTD.Status >= 0))';
X|OnActivateScript|  IdFirm.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|DateDoc|4|10|Дата платежа|90||||||||
B|2|IdTax|2||Фонд|200|||3,sl_TaxDataList|||||
B|3|IdFirm|2||Предприятие|150|req||1,{@SALARYOWNERS}|||||
B|4|IdSeason|2||Период расчета|150|||3;sl_SeasonList|||||
B|5|DateBegin|4||Период расчета  с:|70|req||3;sl_SeasonList|||||
B|6|DateEnd|4||Период расчета  по:|70|req||3;sl_SeasonList|||||
B|7|Name|0|80|Период расчета|200|subst||3;sl_SeasonList|[DATEBEGIN] - [DATEEND]||||
B|8|Summa|3|10.2|Cумма оплаты|200|||3;sl_SeasonList|||||
B|9|Summa1|3|10.2|Cумма Накопительной части|200|||3;sl_SeasonList|||||
B|10|Summa2|3|10.2|Cумма Страховой части|200|||3;sl_SeasonList|||||
K|11|SheetColumn|Колонки табеля рабочего времени|both
T|sl_SheetColumnList|Справочник. Колонки табеля рабочего времени.|Name|Code|SLSCL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_SheetColumnList')), 3, '0');
X|OnChangeFocusScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if not IsCalendar.Visible
X|OnWriteDataScript|  then IsCalendar.ItemIndex := 0;
X|OnWriteDataScript|end
B|1|Code|0|10|Код|yes|req uniq upper|||||||
B|2|Name|0|80|Наименование|yes|req uniq|||||||
B|3|ShortName|0|20|Заголовок колонки|yes|req|||||||
B|4|TypeOfSheet|10|10|Вид времени|yes|req|||В днях|По выбору;В днях;В часах|||
B|5|LetWithoutIO|10|20|Разрешено вводить время без Н/У|yes|||||Не разрешено;Разрешено;Всегда без Н/У|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    ss := IntToStr(Form.IdRecord);
S|    if (GETSALARYSETTINGVALUE('WORKDAYSHEETCOLUMN') = ss)
S|      or (GETSALARYSETTINGVALUE('WORKHOURSHEETCOLUMN') = ss)
S|      or (Pos(',' + ss + ',', ',' + GETSALARYSETTINGVALUE('NIGHTSHEETCOLUMNLIST') + ',') > 0)
S|      or (Pos(',' + ss + ',', ',' + GETSALARYSETTINGVALUE('OUTWORKSHEETCOLUMNLIST') + ',') > 0)
S|      or (LetWithoutIO.ItemIndex <= 0)
S|    then IsCalendar.Visible := False
S|    else IsCalendar.Visible := True;
S|  end;
S|end
B|6|IsCalendar|10|40|По календарным дням|80|||||Нет;По календарным дням без праздников;По календарным дням|||
B|7|LetterInSheet|0|3|Буква-символ в табеле|80|if=SALARYSHEETBYDAYS|||||||
B|7|LetterInSheet|0|3|Буква-символ в табеле|no:80|hidden if=!SALARYSHEETBYDAYS|||||||
B|8|KeyInSheet|0|15|Быстрая клавиша для ввода в табеле|80|if=SALARYSHEETBYDAYS|Время из графика по дням||||||
B|8|KeyInSheet|0|15|Быстрая клавиша для ввода в табеле|no:80|hidden if=!SALARYSHEETBYDAYS|Время из графика по дням||||||
B|9|KeyInSheet2|0|15|Вторая Быстрая клавиша для ввода в табеле |80|if=SALARYSHEETBYDAYS|Вторая Быстрая клавиша для ввода в табеле ||||||
B|9|KeyInSheet2|0|15|Вторая Быстрая клавиша для ввода в табеле |no:80|hidden if=!SALARYSHEETBYDAYS|Вторая Быстрая клавиша для ввода в табеле ||||||
K|12|InOutGroup|Группы начислений/удержаний|marks
T|sl_InOutGroupList|Справочник. Группы начислений/удержаний|Name|Code|SLIOGR||3|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_InOutGroup')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|80|req uniq upper|||||||
B|2|Name|0|80|Наименование|250|req uniq|||||||
B|3|Type_IO|5|15|Вид|60|req|||+|+;-|||
B|4|ListReports1|11||Печатные формы в реестре документов по группе|no:60|page=2||2,{@SALARYREPORTLIST}|||||
B|5|ListReports2|11||Печатные формы в документов по группе|no:60|page=3||2,{@SALARYREPORTLISTKEPT}|||||
K|13|InOut|Справочник начислений/удержаний|marks
R|picklist|table|Список скриптов|LISTSCRIPTS|Id|Description|Name|50|Name|1|
R|picklist|table|План бухгалтерских счетов|BUHPLANSCHET|Id|Name|Schet|20|Schet|1|
R|picklist|table|Аналитический справочник|COMMONSPR|Id|Name|Code|20|Code|1|
R|setting|table|НАЧИСЛЕНИЯ И УДЕРЖАНИЯ|ioIdScriptSection|{@SALARYSCRIPTSECTIONDEFAULT}|Раздел "Алгоритмы расчета зарплаты" в справочнике скриптов|TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;DefaultOrder=Name;FilterText=Name = '' or Name is null 
T|sl_InOutList|Справочник начислений/удержаний|Name|Code|SLIO||3|builder|
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'Общие'; 
X|OnActivateScript|  Form.Page2.Caption := 'Настройка'; 
X|OnActivateScript|  Form.Page3.Caption := 'Счета и проводки'; 
X|OnActivateScript|  IdScript.FilterText := 'Name <> "" and IdParent={@SALARYSCRIPTSECTION}'; 
X|OnActivateScript|  IdSheetColumn.FilterText := 'Status>=0'; 
X|OnActivateScript|  if (Form.IsFiltr=0) then begin
X|OnActivateScript|    if (GETSALARYSETTINGVALUE('UseBuhSchet') = '1') then begin
X|OnActivateScript|      IdBuhScript.FilterText := 'Name <> "" and IdParent=' + GETSALARYSETTINGVALUE('goIdScriptSection');
X|OnActivateScript|      ss := GETSALARYSETTINGVALUE('BuhSchetList');
X|OnActivateScript|      if (ss <> '')
X|OnActivateScript|      then IdBuhSchet.FilterText := 'IsOpen=1 and ' + SqlWhereFromCommaString(ss, 'Id')
X|OnActivateScript|      else IdBuhSchet.FilterText := 'IsOpen=1';
X|OnActivateScript|    end else begin
X|OnActivateScript|      IdBuhSchet.Id := 0;
X|OnActivateScript|      IdBuhAnalit.Id := 0;
X|OnActivateScript|      IdBuhSchet.Visible := False;
X|OnActivateScript|      IdBuhSchet.Label.Visible := False;
X|OnActivateScript|      IdBuhAnalit.Visible := False;
X|OnActivateScript|      IdBuhAnalit.Label.Visible := False;
X|OnActivateScript|      Form.Page3.TabVisible := False;
X|OnActivateScript|    end;
X|OnActivateScript|  end;
X|OnActivateScript|  SCRIPT.Width := 200;
X|OnActivateScript|  SCRIPT.Visible := (Form.IsFiltr = 0);
X|OnActivateScript|  BuhSCRIPT.Width := 200;
X|OnActivateScript|  BuhSCRIPT.Visible := (Form.IsFiltr = 0);
X|OnActivateScript|  if (Form.IsFiltr = 0)
X|OnActivateScript|  then NRoundList.ItemIndex := NRound.Value + 3;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (Form.IsFiltr = 0) 
X|OnWriteDataScript|  then NRound.Value := NRoundList.ItemIndex - 3;
X|OnWriteDataScript|  if not IdBuhAnalit.Visible 
X|OnWriteDataScript|  then IdBuhAnalit.Id := 0;
X|OnWriteDataScript|end
B|1|nPosition|3|4.0|Порядковый номер расчета|30||||||||
B|2|Code|0|10|Код|60|req uniq upper|||||||
B|3|Name|0|80|Наименование|150|req uniq|||||||
B|4|nRoundList|10|30|Округлять до ...|no:150|virtual|||До копеек|До 1000 рублей;До 100 рублей;До 10 рублей;До рублей;До десяти копеек;До копеек;|||
B|5|nRound|3|-10.0|Округление|30|hidden|||||||
B|6|IsSummary|9||Суммировать в лицевом счете|30||||Да||||
B|7|Type_IO|5|15|Вид|30|req|||+|+;-|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (Type_IO.ItemIndex = 0)
S|    then IdInOutGroup.FilterText := 'Type_IO="+" and Status>=0'
S|    else IdInOutGroup.FilterText := 'Type_IO="-" and Status>=0';
S|  end;
S|end
B|8|IdInOutGroup|2|15|Группа|100|||3;sl_InOutGroupList||+;-|||
B|9|IsRecalcInChange|9||Пересчитывать по каждому приказу на изменение|no:30||||Да|+;-|||
B|10|IsDiffByPeriod|9||Разделять по периодам в приказах|no:30||||Да|+;-|||
B|11|DateBegin|4||Период действия  с:|80|||||+;-|||
B|12|DateEnd|4||Период действия  по:|80|||||+;-|||
B|13|IdScript|2||Скрипт|100|page=2||2,LISTSCRIPTS|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    Script.Visible := (IdScript.Id > 0);
S|    Script.Label.Visible := (IdScript.Id > 0);
S|  end;
S|end;
B|14|Script|13||Редактирование скрипта|no:150|virtual page=2|||||||
S|begin
S|  EditScriptById(IdScript.Id);
S|end
B|15|IdSheetColumn|2||Вводить данные табеля|100|page=2||3;sl_SheetColumnList|||||
S|begin
S|  IsSummaryInSheet.Visible := (IdSheetColumn.Id > 0);
S|  IsCalendar.Visible := (IdSheetColumn.Id > 0);
S|end
B|16|IsSummaryInSheet|9||Суммировать в табеле|40|page=2|||Да||||
B|17|LetterInSheet|0|3|Буква-символ в табеле|40|page=2 if=SALARYSHEETBYDAYS|||||||
B|17|LetterInSheet|0|3|Буква-символ в табеле|no:40|page=2 hidden if=!SALARYSHEETBYDAYS|||||||
B|18|KeyInSheet|0|15|Быстрая клавиша для ввода в табеле|40|page=2 if=SALARYSHEETBYDAYS|||||||
B|18|KeyInSheet|0|15|Быстрая клавиша для ввода в табеле|no:40|page=2 hidden if=!SALARYSHEETBYDAYS|||||||
B|19|KeyInSheet2|0|15|Вторая быстрая клавиша для ввода в табеле |40|page=2 if=SALARYSHEETBYDAYS|||||||
B|19|KeyInSheet2|0|15|Вторая быстрая клавиша для ввода в табеле |no:40|page=2 hidden if=!SALARYSHEETBYDAYS|||||||
B|20|IsCalendar|10|40|По календарным дням|80|page=2||||Нет;По календарным дням без праздников;По календарным дням|||
B|21|IsInputSumma|9||Вводить базовую сумму для расчета|40|page=2|||||||
S|begin
S|  IsVisible := IsInputSumma.Checked;
S|  InputSummaNote.Visible := IsVisible;
S|  InputSummaNote.Label.Visible := IsVisible;
S|  InputSummaDefault.Visible := IsVisible;
S|  InputSummaDefault.Label.Visible := IsVisible;
S|end;
B|22|InputSummaNote|0|50|Подпись к базовой сумме|80|page=2|||||||
B|23|InputSummaDefault|3|10.2|Базовая сумма по умолчанию|80|page=2|||||||
B|24|IsInputPercent|9||Вводить процент для расчета|80|page=2|||||||
S|begin
S|  IsVisible := IsInputPercent.Checked;
S|  InputPercentNote.Visible := IsVisible;
S|  InputPercentNote.Label.Visible := IsVisible;
S|  InputPercentDefault.Visible := IsVisible;
S|  InputPercentDefault.Label.Visible := IsVisible;
S|end;
B|25|InputPercentNote|0|50|Подпись к вводимому проценту|80|page=2|||||||
B|26|InputPercentDefault|3|10.2|Процент по умолчанию|60|page=2|||||||
B|27|IsInputPercent1|9||Вводить процент для расчета (1)|80|page=2|||||||
S|begin
S|  IsVisible := IsInputPercent1.Checked;
S|  InputPercent1Note.Visible := IsVisible;
S|  InputPercent1Note.Label.Visible := IsVisible;
S|  InputPercent1Default.Visible := IsVisible;
S|  InputPercent1Default.Label.Visible := IsVisible;
S|end;
B|28|InputPercent1Note|0|50|Подпись к вводимому проценту (1)|80|page=2|||||||
B|29|InputPercent1Default|3|10.2|Процент по умолчанию (1)|60|page=2|||||||
B|30|IsInputDateCalc|9||Вводить дату расчета|80|page=2|||||||
S|begin
S|  IsVisible := IsInputDateCalc.Checked;
S|  InputDateCalcNote.Visible := IsVisible;
S|  InputDateCalcNote.Label.Visible := IsVisible;
S|end;
B|31|InputDateCalcNote|0|50|Подпись к вводимой дате расчета|80|page=2|||||||
B|32|IdBuhSchet|2|50|Счет|80|page=3||2,BUHPLANSCHET|||||
S|begin
S|  if (Form.IsFiltr=0) then begin
S|    if (IdBuhSchet.DataSet.Analitic > 0) then begin
S|      IdBuhAnalit.Visible := True;
S|      IdBuhAnalit.Label.Visible := True;
S|      IdBuhAnalit.FilterText := 'Status>= 0 and Id_Type=' + IntToStr(IdBuhSchet.DataSet.Analitic);
S|    end else begin
S|      IdBuhAnalit.Visible := False;
S|      IdBuhAnalit.Label.Visible := False;
S|    end;
S|  end;
S|end
B|33|IdBuhAnalit|2|50|Аналитика|80|page=3||2,COMMONSPR|||||
B|34|IdBuhScript|2||Скрипт для формирования проводки|100|page=3||2,LISTSCRIPTS|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    BuhScript.Visible := (IdBuhScript.Id > 0);
S|    BuhScript.Label.Visible := (IdBuhScript.Id > 0);
S|  end;
S|end;
B|35|BuhScript|13||Редактирование скрипта|no:100|virtual page=3|||||||
S|begin
S|  EditScriptById(IdBuhScript.Id);
S|end
B|36|RestrictEditBuh|9||Запрещено редактировать счет|40|page=3|||||||
K|26|ConstInOut|Список постоянных начислений/удержаний|marks
R|picklist|table|План бухгалтерских счетов|BUHPLANSCHET|Id|Name|Schet|20|Schet|1|
R|picklist|table|Аналитический справочник|COMMONSPR|Id|Name|Code|20|Code|1|
T|sl_ConstInOutList|Справочник. Постоянные начисления/ удержания.|IdEmployeeKart||SLCIO||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsFiltr=0) then begin
X|OnActivateScript|    if (Form.IsNewRecord = 1)
X|OnActivateScript|    then IdPayOrder.Value := 0;
X|OnActivateScript|    if (GETSALARYSETTINGVALUE('UseBuhSchet') = '1') then begin
X|OnActivateScript|      ss := GETSALARYSETTINGVALUE('BuhSchetList');
X|OnActivateScript|      if (ss <> '')
X|OnActivateScript|      then IdBuhSchet.FilterText := 'IsOpen=1 and ' + SqlWhereFromCommaString(ss, 'Id')
X|OnActivateScript|      else IdBuhSchet.FilterText := 'IsOpen=1';
X|OnActivateScript|    end else begin
X|OnActivateScript|      IdBuhSchet.Id := 0;
X|OnActivateScript|      IdBuhAnalit.Id := 0;
X|OnActivateScript|      IdBuhSchet.Visible := False;
X|OnActivateScript|      IdBuhSchet.Label.Visible := False;
X|OnActivateScript|      IdBuhAnalit.Visible := False;
X|OnActivateScript|      IdBuhAnalit.Label.Visible := False;
X|OnActivateScript|    end;
X|OnActivateScript|    IdEK_ := Str(GetConst('IdEmployeeKart'));
X|OnActivateScript|    IdEK := StrToFloatDef(IdEK_, 0);
X|OnActivateScript|    if (IdEK > 0) then begin
X|OnActivateScript|      IdEmployeeKart.Id := IdEK;
X|OnActivateScript|      IdEmployeeKart.Enabled := False;
X|OnActivateScript|      ff := Type_IO.SetFocus;
X|OnActivateScript|    end else begin
X|OnActivateScript|      IdEmployeeKart.Enabled := True;
X|OnActivateScript|      ff := IdEmployeeKart.SetFocus;
X|OnActivateScript|      IdEmployeeKart.FilterText := '(Status>=0 or Id=' + IntToStr(IdEmployeeKart.Id) + ')';
X|OnActivateScript|    end;
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (Form.IsFiltr=0) and not IdBuhSchet.Visible then begin
X|OnWriteDataScript|    IdBuhSchet.Id := 0;
X|OnWriteDataScript|    IdBuhAnalit.Id := 0;
X|OnWriteDataScript|  end;
X|OnWriteDataScript|end
B|1|IdEmployeeKart|2||Табельный номер|yes|req||3,sl_EmployeeKart|||||
B|2|IdPayOrder|3|10.0|IdPayOrder|no|hidden|||||||
B|3|Type_IO|5|10|Вид (Н/У)|yes|req|||+|+;-|||
S|begin
S|  if (FORM.ISFILTR = 0) then begin
S|    if (Type_IO.ItemIndex = 0) then begin
S|      IdInOut.FilterText := 'Status >= 0 and Type_IO="+"';
S|      IdInOut.Label.Caption := 'Начисление';
S|    end else begin
S|      IdInOut.FilterText := 'Status >= 0 and Type_IO="-"';
S|      IdInOut.Label.Caption := 'Удержание';
S|    end;
S|  end;
S|end
B|4|IdInOut|2||Начисление|yes|req||3,sl_InOutList||+;-|||
S|begin
S|  if (FORM.ISFILTR = 0) then begin
S|    if (IdInOut.Id > 0) and (IdInOut.DataSet.IsInputSumma = 1) then begin
S|      Summa.Visible := True;
S|      Summa.Label.Visible := True;
S|      Summa.Label.Caption := IdInOut.DataSet.InputSummaNote;
S|      if (Form.IsNewRecord = 1) and (Summa.Value = 0) and (IdInOut.DataSet.InputSummaDefault <> 0)
S|      then Summa.Value := IdInOut.DataSet.InputSummaDefault;
S|    end else begin
S|      Summa.Visible := False;
S|      Summa.Label.Visible := False;
S|    end;
S|    if (IdInOut.Id > 0) and (IdInOut.DataSet.IsInputPercent = 1) then begin
S|      Percent.Visible := True;
S|      Percent.Label.Visible := True;
S|      Percent.Label.Caption := IdInOut.DataSet.InputPercentNote;
S|      if (Form.IsNewRecord = 1) and (Percent.Value = 0) and (IdInOut.DataSet.InputPercentDefault <> 0)
S|      then Percent.Value := IdInOut.DataSet.InputPercentDefault;
S|    end else begin
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end;
S|    if (IdInOut.Id > 0) and (IdInOut.DataSet.RestrictEditBuh = 0) then begin
S|      IdBuhSchet.Visible := True;
S|      IdBuhSchet.Label.Visible := True;
S|      IdBuhAnalit.Visible := (IdBuhSchet.DataSet.Analitic > 0);
S|      IdBuhAnalit.Label.Visible := (IdBuhSchet.DataSet.Analitic > 0);
S|      if (IdBuhSchet.Id <= 0) and (IdInOut.DataSet.IdBuhSchet > 0) and (IdInOut.DataSet.IdBuhSchet <> IdBuhSchet.Id)
S|      then IdBuhSchet.Id := IdInOut.DataSet.IdBuhSchet;
S|    end else begin
S|      IdBuhSchet.Visible := False;
S|      IdBuhSchet.Label.Visible := False;
S|      IdBuhAnalit.Visible := False;
S|      IdBuhAnalit.Label.Visible := False;
S|    end;
S|  end;
S|end
B|5|Summa|3|10.2|Базовая сумма|yes|||3,sl_InOutList||+;-|||
B|6|Percent|3|10.2|Процент|yes|||3,sl_InOutList||+;-|||
B|7|IdBuhSchet|2|10.2|Счет|yes|||2,BUHPLANSCHET||+;-|||
S|begin
S|  if (FORM.ISFILTR = 0) then begin
S|    if (IdBuhSchet.DataSet.Analitic > 0) then begin
S|      IdBuhAnalit.Visible := True;
S|      IdBuhAnalit.Label.Visible := True;
S|      IdBuhAnalit.FilterText := 'Status>= 0 and Id_Type=' + IntToStr(IdBuhSchet.DataSet.Analitic);
S|    end else begin
S|      IdBuhAnalit.Visible := False;
S|      IdBuhAnalit.Label.Visible := False;
S|    end;
S|  end;
S|end
B|8|IdBuhAnalit|2|10.2|Аналитика|yes|||2,COMMONSPR||+;-|||
B|9|DateBegin|4||Период действия  с:|yes|||||+;-|||
B|10|DateEnd|4||Период действия  по:|yes|||||+;-|||
B|11|LimitSumma|3|10.2|Ограничение суммы|yes|||||+;-|||
K|27|IOTableIn|Таблица входимости начислений/удержаний|both
T|sl_IOTableInList|Справочник. Колонки начислений/удержаний.|Name|Code|SLIOT||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_IOTableIn')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|yes|req uniq upper|||||||
B|2|Name|0|80|Наименование|yes|req uniq|||||||
B|3|Type_IO|5|15|Вид|yes|req|||+|+;-|||
K|31|IOTableInContents|Содержимое таблицы входимостей начислений/удержаний|both
T|sl_IOTableInContents|Содержимое таблицы входимостей начислений-удержаний.|IdIOTableIn||SLIOTC||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdIOTableIn.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdIOTableIn|2||Колонка Н/У таблицы входимости|yes|req||3;sl_IOTableInList|||||
S|begin
S|  if (Form.IsFiltr = 1)
S|  then IdInOut.FilterText := 'Status >= 0'
S|  else begin
S|    if (IdIOTableIn.DataSet.Type_IO = '+') then begin
S|      IdInOut.FilterText := 'Type_IO="+" and Status >= 0';
S|      IdInOut.Label.Caption := 'Начисление';
S|    end else begin
S|      IdInOut.FilterText := 'Type_IO="-" and Status >= 0';
S|      IdInOut.Label.Caption := 'Удержание';
S|    end;
S|  end;
S|end
B|2|IdInOut|2||Н/У|yes|req||3;sl_InOutList|||||
)CAT";

using W = TReferenceSetWork;

// True for a string made of the digits 0 to 9 alone: "12" passes, while "-3", "1 2" and "12a" do
// not. The test for an empty string is needed because all_of is true over an empty range.
// Comparing with the characters themselves, not with isdigit, keeps the result free of the locale
// and holds for Cyrillic bytes, which can be negative as char. Neither length nor size of the
// number is limited, so this tells the form of the text and not whether such an id exists.
bool isDigits(const std::string& S) {
    return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Turns a NULL cell into an empty string before asString is asked for anything, so the caller has
// one case to handle for a value that is NULL and one that is blank.
std::string text(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }

// Describes the setting that holds the script section: which table it points into and which
// columns serve as id, name and code. The name shown comes from Description, while the column
// called Name is the code. The filter takes the rows without a Name, which are the sections; the
// scripts offered in IdScript are the opposite, rows with a Name whose IdParent is the section.
// The same text stands in the R|setting line of ioIdScriptSection in the catalogue, down to the
// blank at its end, so a change belongs in both places.
constexpr const char* kScriptSectionSpec = "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;"
                                           "DefaultOrder=Name;FilterText=Name = '' or Name is null ";
// The same caption as in the catalogue's R|setting line, where the raw string needs no escapes for
// the quotes. The part in quotes is also the Description by which SALARYSCRIPTSECTIONDEFAULT finds
// the section, so renaming the section touches three places.
constexpr const char* kScriptSectionCaption = "Раздел \"Алгоритмы расчета зарплаты\" в справочнике скриптов";

// Builds the answers to the names used in the catalogue text: Values return the text put in for
// {@NAME}, Conditions decide the if= marks. Nothing is read from the database here, as each lambda
// does its reading only when it is called with the work object of a run. The lambdas capture
// nothing, so what one has to leave for another goes through the Bindings of that object, as the
// two print-form hooks do. A key and its uses in the text have to be renamed together, since only
// the spelling connects them.
TReferenceCatalogueHooks hooks() {
    TReferenceCatalogueHooks h;
    // The analytic reference of the enterprise's own firms, as stored; a
    // value that is no id leaves the link without one.
    h.Values["SALARYOWNERS"] = [](W& w) {
        // By a statement kept prepared: each field that links the firms asks it.
        const TSelectedRows r =
            w.Select("SELECT VarValue FROM CommonSetting WHERE VarName = :N", {{"N", qx::db::Value("IDTYPESPROFOWNERS")}});
        // Rows[0] may be touched only when the selection has a row, so Empty() is asked first. A
        // missing setting, a NULL and a blank value all end as an empty string and need no cases
        // of their own further on. Trimming comes before the digit test because a stored " 12 "
        // would fail on its blanks and the firm link would lose its id.
        const std::string v = r.Empty() ? std::string() : Trim(text(r.Rows[0][0]));
        // The result lands right behind the comma in the IdFirm fields of sl_DivisionList and
        // sl_TaPayList. A stored 12 turns "1,{@SALARYOWNERS}" into "1,12"; a stored "abc" or "-3"
        // leaves "1," with nothing after it. The text is returned as it was read, without going
        // through a number, so leading zeros stay.
        return isDigits(v) ? v : std::string();
    };
    // The pick list of print forms, read once for the first of the two
    // fields that offer them and kept for the second.
    h.Values["SALARYREPORTLIST"] = [](W& w) {
        // The pick list is found by the table it is defined for, since its id can differ from one
        // database to another. MIN makes the choice definite when several definitions name the
        // table: ids 15 and 8 give 8. Being an aggregate, it yields a row even when nothing
        // matches, with NULL in it. Upper on the column lets the stored name be in either letter
        // case, so the literal has to stay in capitals.
        const int64_t id = w.Count("SELECT MIN(Id) FROM DefineAnySpr WHERE Upper(TableName) = 'LISTREPORTS'");
        // The assignment stores the text and returns it in one step, so what the first field gets
        // and what the second finds later cannot differ. An id of 8 makes the link of ListReports1
        // "2,8". Anything not above zero becomes 0, and that 0 is stored as well, so a search
        // without a result is also done only once.
        return w.Bindings["SALARYREPORTLIST"] = std::to_string(id > 0 ? id : 0);
    };
    // Relies on the order of the catalogue: ListReports1 asks SALARYREPORTLIST and stands before
    // ListReports2, which asks this one. This hook runs no query of its own, so moving the second
    // field ahead of the first, or taking the first one out, would leave it without the id. A
    // further field offering the same print forms can use this name too, provided it comes after
    // ListReports1.
    h.Values["SALARYREPORTLISTKEPT"] = [](W& w) {
        // The key has to be spelled exactly as in the hook above, which writes it; it is the name
        // of the binding and not of this hook.
        const std::string kept = w.Binding("SALARYREPORTLIST");
        // An empty text means that nothing was stored under the key in this work object. The field
        // then gets "2,0", the same as after a search that found no pick list, and not a link that
        // ends at its comma.
        return kept.empty() ? std::string("0") : kept;
    };
    // The section of the scripts of the calculation: the setting's default.
    h.Values["SALARYSCRIPTSECTIONDEFAULT"] = [](W& w) {
        // Finds the section by its Description, because the rows that serve as sections carry no
        // Name to search by. The text is compared as written, without Upper, so it must agree
        // letter for letter with the row in ListScripts. It is passed as a parameter, which keeps
        // quoting out of the statement.
        const int64_t id = w.Count("SELECT Id FROM ListScripts WHERE Description = :D",
                                   {{"D", qx::db::Value("Алгоритмы расчета зарплаты")}});
        // The id becomes the default in the R|setting line of ioIdScriptSection: a section with id
        // 57 gives 57 there, and no such section gives 0. This hook only supplies that default;
        // the filters of the forms use the stored setting through SALARYSCRIPTSECTION, so a
        // section chosen by the user is kept apart from the one found by name.
        return std::to_string(id > 0 ? id : 0);
    };
    // The setting as stored (made, when missing, before the definitions).
    h.Values["SALARYSCRIPTSECTION"] = [](W& w) {
        // The shop may have no settings object, and the pointer is tested before it is used. The
        // value is then 0, so the script still gets a complete condition, "IdParent=0", and not
        // one that breaks off after the equals sign.
        TcsCommonSetting* s = w.Shop.csCommonSetting;
        // Section and setting name have to be those of the catalogue's R|setting line, or another
        // setting would be read than the one made there. With 57 stored, the form of sl_InOutList
        // limits IdScript to 'Name <> "" and IdParent=57'. The number is written into the script
        // when the definition is made, so a section chosen later reaches that filter only when the
        // definition is written again. The 0 passed here does not look for the section by name;
        // that is left to SALARYSCRIPTSECTIONDEFAULT.
        return std::to_string(s ? s->ReadTableValue("НАЧИСЛЕНИЯ И УДЕРЖАНИЯ", "ioIdScriptSection", kScriptSectionSpec, 0,
                                                    kScriptSectionCaption)
                                : 0);
    };
    // The time sheet by days as the running program has it.
    h.Conditions["SALARYSHEETBYDAYS"] = [](W& w) {
        // Either step may come back empty: there may be no salary module object for this shop, or
        // it may lack the time-sheet service. Each pointer is therefore tested before the next one
        // is taken from it.
        TShopSalary* salary = ShopSalary(w.Shop);
        // The type in the angle brackets and the kind in the parentheses belong together, so one
        // is not to be changed without the other.
        auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
        // Decides between the paired lines for LetterInSheet, KeyInSheet and KeyInSheet2 in both
        // sl_SheetColumnList and sl_InOutList. When true, the if= lines with the visible fields
        // hold; when false, which includes a missing service, the if=! lines hold and declare the
        // same fields hidden. The fields are thus declared in both cases and only their showing
        // differs, so a change of type or length has to be made in both lines of a pair.
        return sheet && sheet->IsSheetByDays;
    };
    return h;
}

} // namespace

// Stands outside the unnamed namespace so that code in other source files can link to it by name;
// the text and the hooks stay private to this one. It only adds the part to the catalogue given,
// and reads and writes no data itself.
void QuaxelReferenceCataloguePart_AccrualsSpr(TReferenceCatalogue& Catalogue) {
    // Text and hooks are handed over together, since the names in the text mean nothing without
    // the functions that answer them. The text is a string literal and lives as long as the
    // program, so the catalogue may keep the pointer. The hooks are built anew for each call, so
    // catalogues do not share a set.
    Catalogue.Add("AccrualsSpr", kCatalogue, hooks());
}
