// The pay periods and the contents of the work-time schedules, the tax
// reference data, the employees' privileges and tax data, and the lines of
// previous-job income of a hire order.

#include "references/ReferenceCatalogue.h"

#include <string>
#include <vector>

namespace {

const char* const kCatalogue = R"CAT(
K|28|Season|Список периодов расчета зарплаты|marks
T|sl_SeasonList|Список периодов расчета зарплаты.|Name||SLSEASON||2|builder|system hide
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'Общие';
X|OnActivateScript|  DivisionList.FilterText := 'Status>=0';
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then SeasonState.ItemIndex := 0;
X|OnActivateScript|   Name.Enabled := False;
X|OnActivateScript|   if (Form.IsFiltr = 1) then begin
X|OnActivateScript|     DateBegin.Enabled := True;
X|OnActivateScript|     DateEnd.Enabled := True;
X|OnActivateScript|   end else if (SeasonState.ItemIndex > 0) then begin
X|OnActivateScript|     DateBegin.Enabled := False;
X|OnActivateScript|     DateEnd.Enabled := False;
X|OnActivateScript|   end else begin
X|OnActivateScript|     DateBegin.Enabled := True;
X|OnActivateScript|     DateEnd.Enabled := True;
X|OnActivateScript|   end;
X|OnActivateScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (YearOf(DateBegin.Date) <> YearOf(DateEnd.Date)) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'DateEnd';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Период должен принадлежать к одному году и месяцу !!!';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|  if (MonthOf(DateBegin.Date) <> MonthOf(DateEnd.Date)) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'DateEnd';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Период должен принадлежать к одному году имесяцу !!!';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (Form.IsNewRecord = 1) and (Prim.Text = '') 
X|OnWriteDataScript|  then Prim.Text := DivisionList.Text;
X|OnWriteDataScript|  if (MonthOf(DateBegin.Date) = MonthOf(DateEnd.Date)) and
X|OnWriteDataScript|     (DayOf(DateBegin.Date) = 1) and
X|OnWriteDataScript|     (MonthOf(DateEnd.Date + 1) <> MonthOf(DateEnd.Date))
X|OnWriteDataScript|  then
X|OnWriteDataScript|    ss := FormatDateTime('yyyy.mm',DateBegin.Date) +
X|OnWriteDataScript|          ' (' + RUSMONTHTEXT(MonthOf(DateBegin.Date)) + ' ' +
X|OnWriteDataScript|          IntToStr(YearOf(DateBegin.Date)) + ')'
X|OnWriteDataScript|  else
X|OnWriteDataScript|    ss := FormatDateTime('yyyy.mm',DateBegin.Date) +
X|OnWriteDataScript|          ' (' + FormatDateTime('dd.mm.yyyy',DateBegin.Date) + '-' + FormatDateTime('dd.mm.yyyy',DateEnd.Date) + ')';
X|OnWriteDataScript|    Name.Text := ss + ' ' +  DivisionList.Text;
X|OnWriteDataScript|end;
B|1|DateBegin|4||Период расчета  с:|70|req|||||||
B|2|DateEnd|4||Период расчета  по:|70|req|||||||
B|3|Name|0|80|Период расчета|200|subst|||[DATEBEGIN] - [DATEEND]||||
B|4|DivisionList|6||Список подразделений|no:200|||3,sl_DivisionList|||||
B|5|Prim|0|80|Примечание|120|||3,sl_DivisionList|||||
B|6|SeasonState|10|10|Статус периода|65|hidden||3,sl_DivisionList|Создан|Создан;В работе;Закрыт|||
B|7|IsInArchive|9||В архиве|40|hidden|Данные перенесены в архив|3,sl_DivisionList|||||
B|8|DateFirst|4||Первый день работы|70|hidden|Данные перенесены в архив||||||
B|9|DateLast|4||Последний день работы|70|hidden|Данные перенесены в архив||||||
B|10|Note|7||Заметки|no:70|page=2|Данные перенесены в архив||||||
K|32|WTNormContents|Содержимое графиков рабочего времени|marks
T|sl_WTNormContents|Содержимое графиков рабочего времени.|IdSeason||SLWTNC||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsFiltr = 0) then begin
X|OnActivateScript|    if IsExistConst('IdSeason')
X|OnActivateScript|    then IdSeason_ := GetConst('IdSeason')
X|OnActivateScript|    else IdSeason_ := 0;
X|OnActivateScript|    if (IdSeason_ > 0) then begin
X|OnActivateScript|      IdSeason.Id := IdSeason_;
X|OnActivateScript|      SeasonState := SqlSelect('select SeasonState from sl_SeasonList where Id =' + IntToStr(IdSeason_));
X|OnActivateScript|    end else
X|OnActivateScript|      SeasonState := IdSeason.DataSet.SeasonState;
X|OnActivateScript|    if ((Form.IsNewRecord = 0) or (IdSeason_ > 0)) and (SeasonState > 1)
X|OnActivateScript|    then Form.ErrorMessage := 'Не разрешается редактирование записей по закрытому периоду !!!';
X|OnActivateScript|    if (Form.IsNewRecord = 1)
X|OnActivateScript|    then IdSeason.FilterText := 'SeasonState < 2'
X|OnActivateScript|    else IdSeason.FilterText := '';
X|OnActivateScript|    if (IdSeason_ > 0) and (IdSeason.Id > 0)
X|OnActivateScript|    then IdSeason.Enabled := False
X|OnActivateScript|    else IdSeason.Enabled := True;
X|OnActivateScript|    IdWTNorm.FilterText := 'Status>=0';
X|OnActivateScript|  end;
X|OnActivateScript|end
B|1|IdWTNorm|2||График|yes|req||3;sl_WTNormList|||||
B|2|IdSeason|2||Период|yes|req||3;sl_SeasonList|||||
B|3|qDays|3|7.2|Дней|yes|req|||||||
B|4|qHours|3|7.2|Часов|yes|req|||||||
B|5|DateFirst|4||Первый день работы|yes|req|||||||
B|6|DateLast|4||Последний день работы|yes|req|||||||
K|33|TaxData|Справочные данные для расчета налогов|marks
T|sl_TaxDataList|Справочные данные для расчета налогов|Name|Code|SLTD||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|  then Code.Text := '';
X|OnActivateScript|  ff := TypeRecord1.SetFocus;
X|OnActivateScript|  ff := TaxType.SetFocus;
X|OnActivateScript|  ff := Code.SetFocus;
X|OnActivateScript|end
B|1|DateBegin|4||Период действия  с:|80||||||||
B|2|DateEnd|4||Период действия  по:|80||||||||
B|3|TaxType|10|40|Вид налога|80|req||||;Подоходный;Социальный;|||
S|begin
S|  if (Form.IsFiltr = 0) then begin 
S|    if (TaxType.ItemIndex = 1) then begin
S|      TypeRecord1.Visible := True;
S|      TypeRecord1.Label.Visible := True;
S|      TypeRecord2.Visible := False;
S|      TypeRecord2.Label.Visible := False;
S|      IsYearDiscount.Visible := False;
S|      IdIncomeDiscount.FilterText := 'Status>=0 and TypeRecord1=4 and TaxType=1';
S|    end else if (TaxType.ItemIndex = 2) then begin
S|      TypeRecord1.Visible := False;
S|      TypeRecord1.Label.Visible := False;
S|      TypeRecord2.Visible := True;
S|      TypeRecord2.Label.Visible := True;
S|      IdSocialFund.FilterText := 'TaxType=2 and TypeRecord2=5 and Status>=0';
S|      IdIncomeDiscount.FilterText := 'Status>=0 and TypeRecord2=4 and TaxType=2';
S|    end;
S|  end;
S|end
B|4|TypeRecord1|10|40|Тип записи (под.налог)|80|req||||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Подоходный налог|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 1)  then begin           {Подоходный налог.}
S|      IdIncomeDiscount.Visible := False;
S|      IdIOTableIn.Visible := False;
S|      IncomeType.Visible := False;
S|      Summa.Visible := False;
S|      Income1.Visible := False;
S|      Income2.Visible := False;
S|      PrivilegeType1.Visible := False;
S|      PrivilegeType2.Visible := False;
S|      IdSocialFund.Visible := False;
S|      IdIncomeDiscount.Label.Visible := False;
S|      IdIOTableIn.Label.Visible := False;
S|      IncomeType.Label.Visible := False;
S|      Summa.Label.Visible := False;
S|      Income1.Label.Visible := False;
S|      Income2.Label.Visible := False;
S|      PrivilegeType1.Label.Visible := False;
S|      PrivilegeType2.Label.Visible := False;
S|      IdSocialFund.Label.Visible := False;
S|    end;
S|    if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 1) then begin {Подоходный налог. Виды налогов}
S|      IdIncomeDiscount.Visible := True;
S|      IdIncomeDiscount.Label.Visible := True;
S|      IdIOTableIn.Visible := True;
S|      IdIOTableIn.Label.Visible := True;
S|      IncomeType.Visible := True;
S|      IncomeType.Label.Visible := True;
S|      IdIOTableIn.FilterText := 'Status >= 0 and Type_IO="+"';
S|      IdIOTableIn.Label.Caption := 'Колонка начислений';
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 2) then begin {Подоходный налог. Виды вычетов}
S|      IdIOTableIn.Visible := True;
S|      IdIOTableIn.Label.Visible := True;
S|      IdIOTableIn.Label.Caption := 'Колонка удержаний';
S|      IdIOTableIn.FilterText := 'Status >= 0 and Type_IO="-"';
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 3) then begin {Подоходный налог. Льготы}
S|      Summa.Label.Caption := 'Сумма льготы';
S|      PrivilegeType1.Visible := True;
S|      PrivilegeType1.Label.Visible := True;
S|      Income1.Visible := True;
S|      Income1.Label.Visible := True;
S|      Income2.Visible := True;
S|      Income2.Label.Visible := True;
S|      Summa.Visible := True;
S|      Summa.Label.Visible := True;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 4) then begin {Подоходный налог. Скидки доходов}
S|      Summa.Label.Caption := 'Сумма';
S|      Summa.Visible := True;
S|      Summa.Label.Visible := True;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 5) then begin {Подоходный налог. Подоходный налог}
S|      IncomeType.Visible := True;
S|      IncomeType.Label.Visible := True;
S|    end;
S|  end;
S|end
B|5|TypeRecord2|10|40|Тип записи (соц.налог)|80|req||||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 2)  then begin           {Социальный налог.}
S|      IsYearDiscount.Visible := False;
S|      IdIncomeDiscount.Visible := False;
S|      IdIOTableIn.Visible := False;
S|      IncomeType.Visible := False;
S|      Summa.Visible := False;
S|      Income1.Visible := False;
S|      Income2.Visible := False;
S|      PrivilegeType1.Visible := False;
S|      PrivilegeType2.Visible := False;
S|      IdSocialFund.Visible := False;
S|      IdIncomeDiscount.Label.Visible := False;
S|      IdIOTableIn.Label.Visible := False;
S|      IncomeType.Label.Visible := False;
S|      Summa.Label.Visible := False;
S|      Income1.Label.Visible := False;
S|      Income2.Label.Visible := False;
S|      PrivilegeType1.Label.Visible := False;
S|      PrivilegeType2.Label.Visible := False;
S|      IdSocialFund.Label.Visible := False;
S|    end;
S|    if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 1) then begin {Социальный налог. Виды налогов}
S|      IdIncomeDiscount.Visible := True;
S|      IdIncomeDiscount.Label.Visible := True;
S|      IdIOTableIn.Visible := True;
S|      IdIOTableIn.Label.Visible := True;
S|      IdSocialFund.Visible := True;
S|      IdSocialFund.Label.Visible := True;
S|      IdIOTableIn.FilterText := 'Status >= 0 and Type_IO="+"';
S|      IdIOTableIn.Label.Caption := 'Колонка начислений';
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 2) then begin {Социальный налог. Виды вычетов}
S|      IdIOTableIn.Visible := True;
S|      IdIOTableIn.Label.Visible := True;
S|      IdIOTableIn.Label.Caption := 'Колонка удержаний';
S|      IdIOTableIn.FilterText := 'Status >= 0 and Type_IO="-"';
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 3) then begin {Социальный налог. Льготы}
S|      Summa.Label.Caption := 'Сумма льготы';
S|      PrivilegeType2.Visible := True;
S|      PrivilegeType2.Label.Visible := True;
S|      Income1.Visible := True;
S|      Income1.Label.Visible := True;
S|      Income2.Visible := True;
S|      Income2.Label.Visible := True;
S|      Summa.Visible := True;
S|      Summa.Label.Visible := True;
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 4) then begin {Социальный налог. Скидки доходов}
S|      Summa.Label.Caption := 'Сумма';
S|      IsYearDiscount.Visible := True;
S|      Summa.Visible := True;
S|      Summa.Label.Visible := True;
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 5) then begin {Социальный налог. Подоходный налог}
S|    end;
S|  end;
S|end
B|6|Code|0|10|Код|40|req uniq upper|||||||
B|7|Name|0|80|Наименование|160|req uniq|||||||
B|8|IdIncomeDiscount|2||Скидка|no:160|||3,sl_TaxDataList|||||
B|9|IsYearDiscount|9||Годовая скидка (соц.налог)|40||||||||
B|10|IdIOTableIn|2||Колонка начислений|100|||3,sl_IOTableInList|||||
B|11|IncomeType|10|30|Тип дохода|80|||||;Стандартный;Матвыгода;Дивиденды|||
B|12|IdSocialFund|2||Фонд|100|||3,sl_TaxDataList|||||
B|13|PrivilegeType1|10|20|Тип льготы (под.налог)|80|||||;Стандартная;На детей|||
B|14|PrivilegeType2|10|20|Тип льготы (соц.налог)|80|||||;Индивидуальная;На предприятие|||
B|15|Income1|3|10.2|Доход от|80||||||||
B|16|Income2|3|10.2|Доход до|80||||||||
B|17|Summa|3|10.2|Сумма|80||||||||
K|36|TaxDataByEmployee|Данные по расчету налогов по сотрудникам|marks
T|sl_EmployeeTaxData|Данные для расчета налога по сотрудникам|IDEMPLOYEEKART||SLTDE||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord = 1) then begin
X|OnActivateScript|    IdEK_ := Str(GetConst('IdEmployeeKart'));
X|OnActivateScript|    IdEK := StrToFloatDef(IdEK_, 0);
X|OnActivateScript|    if (IdEK > 0) then IdEmployeeKart.Id := IdEK;
X|OnActivateScript|    if (IdEmployeeKart.Id > 0)
X|OnActivateScript|    then IdEmployeeKart.FilterText := '(Status>= 0 or Id=' + IntToStr(IdEmployeeKart.Id) + ')'
X|OnActivateScript|    else IdEmployeeKart.FilterText := 'Status>=0';
X|OnActivateScript|    TaxType_ := Str(GetConst('TaxType'));
X|OnActivateScript|    tt := StrToFloatDef(TaxType_, 0);
X|OnActivateScript|    if (tt > 0) then TaxType.ItemIndex := tt;
X|OnActivateScript|    TypeRecord1_ := Str(GetConst('TypeRecord1'));
X|OnActivateScript|    tr1 := StrToFloatDef(TypeRecord1_, 0);
X|OnActivateScript|    if (tr1 > 0) then TypeRecord1.ItemIndex := tr1;
X|OnActivateScript|    TypeRecord2_ := Str(GetConst('TypeRecord2'));
X|OnActivateScript|    tr2 := StrToFloatDef(TypeRecord2_, 0);
X|OnActivateScript|    if (tr2 > 0) then TypeRecord2.ItemIndex := tr2;
X|OnActivateScript|    IsLastWork_ := Str(GetConst('IsLastWork'));
X|OnActivateScript|    isl := StrToFloatDef(IsLastWork_, 0);
X|OnActivateScript|    if (isl > 0) then IsLastWork.Checked := True;
X|OnActivateScript|    if IsLastWork.Checked then begin
X|OnActivateScript|      NYear.Visible := True;
X|OnActivateScript|      NYear.Label.Visible := True;
X|OnActivateScript|      IdSeason.Visible := False;
X|OnActivateScript|      IdSeason.Label.Visible := False;
X|OnActivateScript|    end;
X|OnActivateScript|  end;
X|OnActivateScript|  if (Form.IsFiltr = 0) then begin
X|OnActivateScript|    if (IdSeason.DataSet.SeasonState>1) then begin
X|OnActivateScript|      Form.ErrorMessage := 'Запрещено изменение данных по закрытым периодам';
X|OnActivateScript|    end;
X|OnActivateScript|  end;
X|OnActivateScript|  if (Form.IsFiltr = 1) 
X|OnActivateScript|  then IdTaxData.Label.Caption := ' ';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (Form.IsFiltr = 0) then begin 
X|OnChangeFocusScript|    if ((CurrentControl = 'TAXTYPE') and (TaxType.ItemIndex = 1)) or (CurrentControl = 'TYPERECORD1') or (CurrentControl = 'IDEMPLOYEEKART')
X|OnChangeFocusScript|    then IdTaxData.FilterText := 'Status >= 0 and TaxType=' + Str(TaxType.ItemIndex) + ' and TypeRecord1=' + Str(TypeRecord1.ItemIndex)
X|OnChangeFocusScript|    else if ((CurrentControl = 'TAXTYPE') and (TaxType.ItemIndex = 2)) or (CurrentControl = 'TYPERECORD2')
X|OnChangeFocusScript|    then IdTaxData.FilterText := 'Status >= 0 and TaxType=' + Str(TaxType.ItemIndex) + ' and TypeRecord2=' + Str(TypeRecord2.ItemIndex);
X|OnChangeFocusScript|  end;
X|OnChangeFocusScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (IdSeason.DataSet.SeasonState>1) then begin
X|OnCheckErrorScript|    FORM.ERRORCONTROL := 'IdSeason';
X|OnCheckErrorScript|    FORM.ERRORCONTROLMessage := 'Запрещено изменение данных по закрытым периодам';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
B|1|IdEmployeeKart|2||Табельный номер|yes|req||3,sl_EmployeeKart|||||
B|2|IsLastWork|9||Данные с предыдущего места работы|yes||||||||
S|begin
S|  if IsLastWork.Checked then begin
S|    NYear.Visible := True;
S|    IdSeason.Visible := False;
S|    NYear.Label.Visible := True;
S|    IdSeason.Label.Visible := False;
S|  end else begin
S|    NYear.Visible := False;
S|    IdSeason.Visible := True;
S|    NYear.Label.Visible := False;
S|    IdSeason.Label.Visible := True;
S|  end;
S|end
B|3|NYear|3|4|Год (с пред.места работы)|yes||||||||
B|4|IdSeason|2||Период|yes|||3,sl_SeasonList|||||
B|5|TaxType|10|40|Вид налога|yes|req||3,sl_SeasonList||;Подоходный;Социальный;|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 1) then begin
S|      TypeRecord1.Visible := True;
S|      TypeRecord1.Label.Visible := True;
S|      TypeRecord2.Visible := False;
S|      TypeRecord2.Label.Visible := False;
S|      Summa1.Visible := False;
S|      Summa2.Visible := False;
S|      Summa1.Label.Visible := False;
S|      Summa2.Label.Visible := False;
S|      Percent1.Visible := False;
S|      Percent2.Visible := False;
S|      Percent1.Label.Visible := False;
S|      Percent2.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 2) then begin
S|      TypeRecord1.Visible := False;
S|      TypeRecord1.Label.Visible := False;
S|      TypeRecord2.Visible := True;
S|      TypeRecord2.Label.Visible := True;
S|    end;
S|  end;
S|end
B|6|TypeRecord1|10|40|Тип записи (под.налог)|no|req||3,sl_SeasonList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Подоходный налог|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 1) then begin           {Подоходный налог. Виды налогов}
S|      IdTaxData.Label.Caption := 'Вид дохода';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 2) then begin  {Подоходный налог. Виды вычетов}
S|      IdTaxData.Label.Caption := 'Вид вычета';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 3) then begin  {Подоходный налог. Льготы}
S|      IdTaxData.Label.Caption := 'Льгота';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 4) then begin  {Подоходный налог. Скидки доходов}
S|      IdTaxData.Label.Caption := 'Скидка дохода';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 5) then begin  {Подоходный налог. Подоходный налог}
S|      IdTaxData.Label.Caption := 'Подоходный налог';
S|      Percent.Visible := True;
S|      Percent.Label.Visible := True;
S|    end;
S|  end;
S|end
B|7|TypeRecord2|10|40|Тип записи (соц.налог)|yes|req||3,sl_SeasonList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 1) then begin           {Социальный налог. Виды налогов}
S|      IdTaxData.Label.Caption := 'Вид дохода';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 2) then begin  {Социальный налог. Виды вычетов}
S|      IdTaxData.Label.Caption := 'Вид вычета';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 3) then begin  {Социальный налог. Льготы}
S|      IdTaxData.Label.Caption := 'Льгота';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 4) then begin  {Социальный налог. Скидки доходов}
S|      IdTaxData.Label.Caption := 'Скидка дохода';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 5) then begin  {Социальный налог. Фонд}
S|      IdTaxData.Label.Caption := 'Фонд';
S|      SummaInTax.Visible := True;
S|      SummaInTax.Label.Visible := True;
S|      {@@SALARYTAXFUNDSHOWN}
S|    end;
S|  end;
S|end
B|8|IdTaxData|2||Тип данных|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|9|Summa|3|10.2|Сумма|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|10|SummaInTax|3|10.2|Учтённая сумма|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|11|Percent|3|10.2|% налога|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|12|Summa1|3|10.2|В т.ч. страховая часть|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|13|Percent1|3|10.2|% налога, страховая часть|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|14|Summa2|3|10.2|В т.ч. накопительная часть|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
B|15|Percent2|3|10.2|% налога, накопительная часть|yes|||3,sl_TaxDataList||;Вид дохода;Вид вычета;Льгота;Скидка дохода;Фонд|||
K|37|EmployeePrivilege|Льготы на налоги по сотрудникам|marks
T|sl_EmployeePrivilege|Список льгот у сотрудников|IdEmployee||SLEPRIV||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdPrivilege.FilterText := 'Status>=0 and TypeRecord1=3 and TaxType=1';
X|OnActivateScript|  if (Form.IsFiltr = 0) then begin
X|OnActivateScript|    if IsExistConst('IdEmployee')
X|OnActivateScript|    then IdEmployee_ := GetConst('IdEmployee')
X|OnActivateScript|    else IdEmployee_ := 0;
X|OnActivateScript|    if (IdEmployee_ > 0) then begin
X|OnActivateScript|      IdEmployee.Id := IdEmployee_;
X|OnActivateScript|      IdEmployee.Enabled := False;
X|OnActivateScript|      ff := IdPrivilege.SetFocus;
X|OnActivateScript|    end else begin
X|OnActivateScript|      IdEmployee.Enabled := True;
X|OnActivateScript|      IdEmployee.FilterText := '(Status>=0 or Id=' + IntToStr(IdEmployee.Id) + ')';
X|OnActivateScript|    end;
X|OnActivateScript|     SetConst('IdEmployeeRelative', IdEmployee.Id);
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (IdPrivilege.DataSet.PrivilegeType1 = 1) then begin
X|OnWriteDataScript|    cnt := SqlSelect('select count(*) from sl_EmployeePrivilege ' + 
X|OnWriteDataScript|      'where IdEmployee=' + IntToStr(IdEmployee.Id) + ' and IdPrivilege=' + IntToStr(IdPrivilege.Id) + 
X|OnWriteDataScript|      ' and Id <> ' + IntToStr(Form.IdRecord));
X|OnWriteDataScript|    if (cnt > 0)
X|OnWriteDataScript|    then ShowInfo('Проверьте льготы !!!');
X|OnWriteDataScript|    if not IdRelative.Visible then IdRelative.Id := 0;
X|OnWriteDataScript|  end;
X|OnWriteDataScript|end
B|1|IdEmployee|2||ФИО|yes|req||3,sl_EmployeeList|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|     SetConst('IdEmployeeRelative', IdEmployee.Id);
S|    IdRelative.FilterText := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status>=0';
S|  end;
S|end
B|2|IdPrivilege|2||Вид льготы|yes|req||3,sl_TaxDataList|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (IdPrivilege.DataSet.PrivilegeType1=2) then begin
S|      IdRelative.Visible := True;
S|      IdRelative.Label.Visible := True;
S|    end else begin
S|      IdRelative.Visible := False;
S|      IdRelative.Label.Visible := False;
S|    end;
S|  end;
S|end
B|3|DateBegin|4|10|Начало действия|yes|||3,sl_TaxDataList|||||
B|4|DateEnd|4|10|Окончание действия|yes|||3,sl_TaxDataList|||||
B|5|NDoc|0|10|Номер документа-основания на льготы|yes|||3,sl_TaxDataList|||||
B|6|DateDoc|4|10|Дата документа-основания на льготы|yes|||3,sl_TaxDataList|||||
B|7|IdRelative|2||На кого предоставлена льгота|yes|||3,sl_EmployeeRelative|||||
K|45|POTaxData|Приказы. Сведения о доходоах с предыдущего места работы|marks
T|sl_POTaxData|Кадровые приказы. Данные по расчету налогов с пред.места работы.|||SLPOTD||1|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  IdTaxData.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdPersonalOrder|3|12||no|hidden|||||||
B|2|TaxType|10|40|Вид налога|70|req||||\rПодоходный\rСоциальный\r|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (TaxType.ItemIndex = 1) then begin
S|      TypeRecord1.Visible := True;
S|      TypeRecord1.Label.Visible := True;
S|      TypeRecord2.Visible := False;
S|      TypeRecord2.Label.Visible := False;
S|      Summa1.Visible := False;
S|      Summa2.Visible := False;
S|      Percent1.Visible := False;
S|      Percent2.Visible := False;
S|      Summa1.Label.Visible := False;
S|      Summa2.Label.Visible := False;
S|      Percent1.Label.Visible := False;
S|      Percent2.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 2) then begin
S|      TypeRecord1.Visible := False;
S|      TypeRecord1.Label.Visible := False;
S|      TypeRecord2.Visible := True;
S|      TypeRecord2.Label.Visible := True;
S|    end;
S|  end;
S|end
B|3|TypeRecord1|10|40|Тип записи (под.налог)|70|req||||\rВид дохода\rВид вычета\rЛьгота\rСкидка дохода\rПодоходный налог|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    IdTaxData.FilterText := 'Status>=0 and TaxType=1 and TypeRecord1=' + IntToStr(TypeRecord1.ItemIndex);
S|    if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 1) then begin           {Подоходный налог. Виды налогов}
S|      IdTaxData.Label.Caption := 'Вид дохода';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 2) then begin  {Подоходный налог. Виды вычетов}
S|      IdTaxData.Label.Caption := 'Вид вычета';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 3) then begin  {Подоходный налог. Льготы}
S|      IdTaxData.Label.Caption := 'Льгота';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 4) then begin  {Подоходный налог. Скидки доходов}
S|      IdTaxData.Label.Caption := 'Скидка дохода';
S|      Percent.Visible := False;
S|      Percent.Label.Visible := False;
S|    end else if (TaxType.ItemIndex = 1) and (TypeRecord1.ItemIndex = 5) then begin  {Подоходный налог. Подоходный налог}
S|      IdTaxData.Label.Caption := 'Подоходный налог';
S|      Percent.Visible := True;
S|      Percent.Label.Visible := True;
S|    end;
S|  end;
S|end
B|4|TypeRecord2|10|40|Тип записи (соц.налог)|70|req||||\rВид дохода\rВид вычета\rЛьгота\rСкидка дохода\rФонд|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    IdTaxData.FilterText := 'Status>=0 and TaxType=2 and TypeRecord2=' + IntToStr(TypeRecord2.ItemIndex);
S|    if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 1) then begin           {Социальный налог. Виды налогов}
S|      IdTaxData.Label.Caption := 'Вид дохода';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 2) then begin  {Социальный налог. Виды вычетов}
S|      IdTaxData.Label.Caption := 'Вид вычета';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 3) then begin  {Социальный налог. Льготы}
S|      IdTaxData.Label.Caption := 'Льгота';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 4) then begin  {Социальный налог. Скидки доходов}
S|      IdTaxData.Label.Caption := 'Скидка дохода';
S|      {@@SALARYTAXFUNDHIDDEN}
S|    end else if (TaxType.ItemIndex = 2) and (TypeRecord2.ItemIndex = 5) then begin  {Социальный налог. Фонд}
S|      IdTaxData.Label.Caption := 'Фонд';
S|      SummaInTax.Visible := True;
S|      SummaInTax.Label.Visible := True;
S|      {@@SALARYTAXFUNDSHOWN}
S|    end;
S|  end;
S|end
B|5|IdTaxData|2||Тип данных|70|||3,sl_TaxDataList|||||
B|6|Summa|3|10.2|Сумма|70||||||||
B|7|SummaInTax|3|10.2|Учтённая сумма|70||||||||
B|8|Percent|3|10.2|% налога|70||||||||
B|9|Summa1|3|10.2|В т.ч. страховая часть|70||||||||
B|10|Percent1|3|10.2|% налога, страховая часть|70||||||||
B|11|Summa2|3|10.2|В т.ч. накопительная часть|70||||||||
B|12|Percent2|3|10.2|% налога, накопительная часть|70||||||||
B|13|IdEmployeeTaxData|3|10.0|IdEmployeeTaxData|no:70|hidden|||||||
)CAT";

// The fields of a fund's amounts and rates (a fund shows them, the other
// record types hide them), each with its label, in the order the cards set them.
std::vector<std::string> fundFields(bool Shown) {
    const char* v = Shown ? "True" : "False";
    std::vector<std::string> lines;
    for (const char* f : {"Summa1", "Summa2"}) lines.push_back(std::string("      ") + f + ".Visible := " + v + ";");
    for (const char* f : {"Summa1", "Summa2"}) lines.push_back(std::string("      ") + f + ".Label.Visible := " + v + ";");
    for (const char* f : {"Percent", "Percent1", "Percent2"}) lines.push_back(std::string("      ") + f + ".Visible := " + v + ";");
    for (const char* f : {"Percent", "Percent1", "Percent2"})
        lines.push_back(std::string("      ") + f + ".Label.Visible := " + v + ";");
    return lines;
}

TReferenceCatalogueHooks hooks() {
    TReferenceCatalogueHooks h;
    h.Lines["SALARYTAXFUNDHIDDEN"] = [](TReferenceSetWork&) { return fundFields(false); };
    h.Lines["SALARYTAXFUNDSHOWN"] = [](TReferenceSetWork&) { return fundFields(true); };
    return h;
}

} // namespace

void QuaxelReferenceCataloguePart_PeriodsTaxDataSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("PeriodsTaxDataSpr", kCatalogue, hooks());
}
