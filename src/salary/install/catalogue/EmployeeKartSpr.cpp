// The employee card index (one card per employment) and the staff list.

#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "salary/payroll/ShopSalary.h"

#include <string>

namespace {

const char* const kCatalogue = R"CAT(
K|24|Staff|Штатное расписание|marks
T|sl_StaffList|Штатное расписание|Name|Code|SLSTAFF||3|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'Общие сведения';
X|OnActivateScript|  IdDivision.FilterText := 'Status>=0';
X|OnActivateScript|  IdPost.FilterText := 'Status>=0';
X|OnActivateScript|  IdWCategory.FilterText := 'Status>=0';
X|OnActivateScript|  IdPayCategory.FilterText := 'Status>=0';
X|OnActivateScript|  IdWTNorm.FilterText := 'Status>=0';
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1) then begin
X|OnActivateScript|    Code.Text := '';
X|OnActivateScript|  end;
X|OnActivateScript|  if (Form.IsFiltr=0) then begin
X|OnActivateScript|    SETCONST('nSTAFFCOUNT', STAFFCOUNT.Value);
X|OnActivateScript|    VACANCYCOUNT.ENABLED := False;
X|OnActivateScript|    IdDiv_ := Str(GetConst('IdDivision'));
X|OnActivateScript|    IdDiv := StrToFloatDef(IdDiv_, 0);
X|OnActivateScript|    if (IdDiv > 0) then begin
X|OnActivateScript|      IdDivision.Id := IdDiv;
X|OnActivateScript|      IdDivision.Enabled := False;
X|OnActivateScript|    end else
X|OnActivateScript|      IdDivision.Enabled := True;
X|OnActivateScript|    ConstIOList.FilterText := 'Status>=0';
X|OnActivateScript|    WhereConstIOList := StrToFloatDef(GETSALARYSETTINGVALUE('WhereConstIOList'), 0);
X|OnActivateScript|    if (WhereConstIOList = 2)
X|OnActivateScript|    then Form.Page2.TabVisible := True
X|OnActivateScript|    else Form.Page2.TabVisible := False;
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCode_Staff')), 6, '0');
X|OnChangeFocusScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (VACANCYCOUNT.VALUE + STAFFCOUNT.Value - GETCONST('nSTAFFCOUNT') < 0) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'STAFFCOUNT';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Нельзя настолько уменьшать количество вакансий';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (Form.IsFiltr=0) then begin
X|OnWriteDataScript|    VACANCYCOUNT.VALUE := VACANCYCOUNT.VALUE + STAFFCOUNT.Value - GETCONST('nSTAFFCOUNT');
X|OnWriteDataScript|    Name.Text := IdDivision.DataSet.Name + ' ' + IdPost.DataSet.Name;
X|OnWriteDataScript|  end
X|OnWriteDataScript|end
B|1|Code|0|10|Код|80|req uniq upper|||||||
B|2|Name|0|80|Наименование|200|req uniq hidden|||||||
B|3|IdDivision|2||Подразделение|120|req||3,sl_DivisionList|||||
B|4|IdPost|2||Должность|120|||3,sl_PostList|||||
B|5|IdWCategory|2||Категория кадрового состава|no:120|||3,sl_WCategoryList|||||
B|6|IdPayCategory|2||Категория оплаты|no:120|||3,sl_PayCategoryList|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (IdPayCategory.DataSet.IsInputSummaRate=1) then begin
S|      SummaRate1.Visible := True;
S|      SummaRate2.Visible := True;
S|      SummaRate.Visible := True;
S|      SummaRate1.Label.Visible := True;
S|      SummaRate2.Label.Visible := True;
S|      SummaRate.Label.Visible := True;
S|    end else begin
S|      SummaRate1.Visible := False;
S|      SummaRate2.Visible := False;
S|      SummaRate.Visible := False;
S|      SummaRate1.Label.Visible := False;
S|      SummaRate2.Label.Visible := False;
S|      SummaRate.Label.Visible := False;
S|    end;
S|    if (IdPayCategory.DataSet.IsInputTariffRate=1) then begin
S|      TariffRate1.Visible := True;
S|      TariffRate2.Visible := True;
S|      TariffRate.Visible := True;
S|      TariffRate1.Label.Visible := True;
S|      TariffRate2.Label.Visible := True;
S|      TariffRate.Label.Visible := True;
S|    end else begin
S|      TariffRate1.Visible := False;
S|      TariffRate2.Visible := False;
S|      TariffRate.Visible := False;
S|      TariffRate1.Label.Visible := False;
S|      TariffRate2.Label.Visible := False;
S|      TariffRate.Label.Visible := False;
S|    end;
S|  end;
S|end
B|7|SummaRate1|3|10.2|Оклад от|80||||||||
B|8|SummaRate2|3|10.2|Оклад до|80||||||||
B|9|SummaRate|3|10.2|Оклад (по умолчанию)|80||||||||
B|10|TariffRate1|3|10.4|Тарифная ставка от|60||||||||
B|11|TariffRate2|3|10.4|Тарифная ставка до|60||||||||
B|12|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка (по умолчанию)|60||||||||
B|13|IdWTNorm|2||График рабочего времени|no:60|||3,sl_WTNormList|||||
B|14|StaffCount|3|4|Количество штатных единиц|40|req|||||||
B|15|VacancyCount|3|4|Количество вакансий|40||||||||
B|16|ConstIOList|11||Список постоянных начисления/удержания|no:40|page=2||3,sl_InOutList|||||
B|16|Prim|7||Заметки|no:40|page=3|||||||
K|25|EmployeeKart|Картотека сотрудников|marks
R|picklist|table|План бухгалтерских счетов|BUHPLANSCHET|Id|Name|Schet|20|Schet|1|
R|picklist|table|Аналитический справочник|COMMONSPR|Id|Name|Code|20|Code|1|
T|sl_EmployeeKart|Картотека сотрудников|TNum||SLEmpKart||3|builder|hide {@KARTRESTRICTIONS}
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  Form.Page1.Caption := 'Общие сведения';
X|OnActivateScript|  Form.Page2.Caption := 'Для расчета зарплаты';
X|OnActivateScript|  Form.Page3.Caption := 'Даты работы';
X|OnActivateScript|  IdEmployee.FilterText := 'Status>=0';
X|OnActivateScript|  IdDivision.FilterText := 'Status>=0';
X|OnActivateScript|  IdPost.FilterText := 'Status>=0';
X|OnActivateScript|  IdWCategory.FilterText := 'Status>=0';
X|OnActivateScript|  IdPayCategory.FilterText := 'Status>=0';
X|OnActivateScript|  IdWorkerStatus.FilterText := 'Status>=0';
X|OnActivateScript|  IdWTNorm.FilterText := 'Status>=0';
X|OnActivateScript|  if (Form.IsNewRecord = 1) then begin
X|OnActivateScript|    TNum.Text := '';
X|OnActivateScript|  end;
X|OnActivateScript|  if (GETSALARYSETTINGVALUE('UseBuhSchetInKart') = '1') then begin
X|OnActivateScript|    ss := GETSALARYSETTINGVALUE('BuhSchetList');
X|OnActivateScript|    if (ss <> '')
X|OnActivateScript|    then IdBuhSchet.FilterText := 'IsOpen=1 and ' + SqlWhereFromCommaString(ss, 'Id')
X|OnActivateScript|    else IdBuhSchet.FilterText := 'IsOpen=1'; 
X|OnActivateScript|  end else begin
X|OnActivateScript|    if (Form.IsFiltr = 0) then begin
X|OnActivateScript|      IdBuhSchet.Id := 0;
X|OnActivateScript|      IdBuhAnalit.Id := 0;
X|OnActivateScript|    end else begin
X|OnActivateScript|      IdBuhSchet.ListId := '';
X|OnActivateScript|      IdBuhAnalit.ListId := '';
X|OnActivateScript|    end;
X|OnActivateScript|    IdBuhSchet.Visible := False;
X|OnActivateScript|    IdBuhSchet.Label.Visible := False;
X|OnActivateScript|    IdBuhAnalit.Visible := False;
X|OnActivateScript|    IdBuhAnalit.Label.Visible := False;
X|OnActivateScript|  end;
X|OnActivateScript|  IdDiv_ := Str(GetConst('IdDivision'));
X|OnActivateScript|  IdDiv := StrToFloatDef(IdDiv_, 0);
X|OnActivateScript|  if (IdDiv > 0) then begin
X|OnActivateScript|    IdDivision.Id := IdDiv;
X|OnActivateScript|    IdDivision.Enabled := False;
X|OnActivateScript|  end else
X|OnActivateScript|    IdDivision.Enabled := True;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'TNUM') and (TNum.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then TNum.Text := PadL(Str(GetIdValue('slTNum_Employee')), 6, '0');
X|OnChangeFocusScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if (Form.IsNewRecord=1)
X|OnWriteDataScript|  then IdEmployeeKart0.Value := Form.IdRecord;
X|OnWriteDataScript|  if (DismissalState.ItemIndex <= 0) then begin
X|OnWriteDataScript|    DATEOFDISMISSAL.Date := StrToDate('30.12.1899');
X|OnWriteDataScript|    if (IdPayCategory.DataSet.ConstIOList <> '')
X|OnWriteDataScript|    then SALARYMAKECONSTIOLISTBYKART(Form.IdRecord, IdPayCategory.Id, True);
X|OnWriteDataScript|  end;
X|OnWriteDataScript|end
B|1|TNum|0|{@TNUMLENGTH}|Табельный номер|80|req uniq upper|||||||
B|2|IdEmployee|2||ФИО|120|req||3,sl_EmployeeList|||||
B|3|IdEmployeeKart0|3|10.0|IdEmployeeKart0|no:120|hidden|||||||
B|4|IdDivision|2||Подразделение|100|req||3,sl_DivisionList|||||
B|5|IdPost|2||Должность|100|||3,sl_PostList|||||
S|begin
S|  if (Form.IsFiltr=0) then begin
S|    if (IdPost.DataSet.SALARYDEFAULT > 0) and (SummaRate.Value = 0) 
S|    then SummaRate.Value := IdPost.DataSet.SALARYDEFAULT;
S|  end;
S|end
B|6|IdWCategory|2||Категория кадрового состава|no:100|||3,sl_WCategoryList|||||
B|7|IdWorkerStatus|2||Статус сотрудника|100|||3,sl_WorkerStatusList|||||
B|8|IdPayCategory|2||Категория оплаты|100|page=2||3,sl_PayCategoryList|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    if (IdPayCategory.DataSet.IsInputSummaRate=1) then begin
S|      SummaRate.Visible := True;
S|      SummaRate.Label.Visible := True;
S|    end else begin
S|      SummaRate.Visible := False;
S|      SummaRate.Label.Visible := False;
S|    end;
S|    if (IdPayCategory.DataSet.IsInputTariffRate=1) then begin
S|      TariffRate.Visible := True;
S|      TariffRate.Label.Visible := True;
S|    end else begin
S|      TariffRate.Visible := False;
S|      TariffRate.Label.Visible := False;
S|    end;
S|  end;
S|end
B|9|SummaRate|3|10.2|Оклад|80|page=2|||||||
B|10|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80|page=2|||||||
B|11|IdWTNorm|2||График рабочего времени|80|page=2||3;sl_WTNormList|||||
B|12|IdBuhSchet|2||Счет|80|page=2||2,BUHPLANSCHET|||||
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
B|13|IdBuhAnalit|2||Аналитика|80|page=2||2,COMMONSPR|||||
B|14|EmploymentState|10|60|Статус создания карточки|100|page=3||2,COMMONSPR||;Прием на работу;Перевод|||
B|15|DateOfEmployment|4||Дата приема на работу|80|page=3||2,COMMONSPR||;Прием на работу;Перевод|||
B|16|DogovorN|0|20|Договор номер|80|page=3||||;Прием на работу;Перевод|||
B|17|DogovorDate|4||Договор от|80|page=3||||;Прием на работу;Перевод|||
B|18|DismissalState|10|60|Статус увольнения|100|page=3||||;Перевод на другое место работы;Увольнение|||
S|begin
S|  if (Form.IsFiltr = 1) then begin
S|    DateOfDismissal.Visible := True;
S|    DateOfDismissal.Label.Visible := True;
S|  end else if (DismissalState.ItemIndex <= 0) then begin
S|    DateOfDismissal.Visible := False;
S|    DateOfDismissal.Label.Visible := False;
S|  end else begin
S|    DateOfDismissal.Visible := True;
S|    DateOfDismissal.Label.Visible := True;
S|  end;
S|end
B|19|DateOfDismissal|4||Дата увольнения|80|page=3||||;Перевод на другое место работы;Увольнение|||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_EmployeeKartSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks hooks;
    // Cards kept only through personnel orders may not be added, changed or
    // deleted directly.
    hooks.Values["KARTRESTRICTIONS"] = [](TReferenceSetWork& W) {
        const TShopSalary* salary = ShopSalary(W.Shop);
        return std::string(salary && salary->UseOrders == 2 ? "readonly" : "");
    };
    Catalogue.Add("EmployeeKartSpr", kCatalogue, std::move(hooks));
}
