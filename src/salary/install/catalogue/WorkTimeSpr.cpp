// The work-time schedules, posts, staff categories, worker statuses and pay categories.

#include "references/ReferenceCatalogue.h"

namespace {

// Defines five salary references as catalogue text, with their tables, form fields and the scripts
// that run inside the forms. Activation scripts prepare a form by clearing a copied code, naming
// pages, narrowing pickers and hiding pages that the salary settings leave off. Scripts placed
// after a field react to that field, and the write script of the worker status tidies values just
// before saving. The scripts address controls by field name, so renaming a field means changing
// the scripts that mention it. Everything between the raw string delimiters is data, and a C++
// comment put there would become part of the catalogue.
const char* const kCatalogue = R"CAT(
K|1|WTNorm|Графики рабочего времени|marks
T|sl_WTNormList|Справочник. Графики рабочего времени.|Name|Code|SLWTN||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|  Form.Page2.Caption := 'Ночные/Праздничные';
X|OnActivateScript|  IsNightHours := GETSALARYSETTINGVALUE('IsNightHours');
X|OnActivateScript|  Form.Page2.TabVisible := (IsNightHours = '1');
X|OnActivateScript|  if (IsNightHours = '1') then begin
X|OnActivateScript|    NightSheetColumnList := GETSALARYSETTINGVALUE('NightSheetColumnList');
X|OnActivateScript|    if (NightSheetColumnList <> '') then
X|OnActivateScript|      IdIONight.FilterText := 'Status>=0 and Type_IO="+" and IdSheetColumn>0 and ' + SqlWhereFromCommaString(NightSheetColumnList, 'IdSheetColumn');
X|OnActivateScript|    OutWorkSheetColumnList := GETSALARYSETTINGVALUE('OutWorkSheetColumnList');
X|OnActivateScript|    if (OutWorkSheetColumnList <> '') then
X|OnActivateScript|      IdIOOutWork.FilterText := 'Status>=0 and Type_IO="+" and IdSheetColumn>0 and ' + SqlWhereFromCommaString(OutWorkSheetColumnList, 'IdSheetColumn');
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_WTNorm')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|80|req uniq upper|||||||
B|2|Name|0|80|Наименование|250|req uniq|||||||
B|3|NHour|3|6.2|В рабочем дне часов|60||||||||
B|4|IsOnlyItogData|9||Только свернутые данные графика|no:60||||||||
B|5|IdIONight|2||Начисление <Ночные часы>|no:60|page=2||3,sl_InOutList|||||
B|6|IdIOOutWork|2||Начисление <Выходные/праздничные часы>|no:60|page=2||3,sl_InOutList|||||
K|2|Post|Должности|marks
T|sl_PostList|Справочник. Должности.|Name|Code|SLPOST||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|   KogoKomu.Width := 120;
X|OnActivateScript|  Form.Page1.Caption := 'Общие'; 
X|OnActivateScript|  Form.Page2.Caption := 'Кого,Кому'; 
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_Post')), 6, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|80|req uniq upper|||||||
B|2|Name|0|80|Наименование|150|req|||||||
B|3|OkinCode|0|10|Код по ОКИН|80|upper|||||||
B|4|SalaryMin|3|12.2|Мин.размер оклада|80||||||||
B|5|SalaryMax|3|12.2|Макс.размер оклада|80||||||||
B|6|SalaryDefault|3|12.2|Оклад по умолчанию|80||||||||
B|7|KogoKomu|13||Сформировать|no:80|virtual pretty page=2|||||||
S|begin
S|  if (StrRight(Name.Text, 1) = 'а') then begin
S|    Name2.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'у';
S|    Name3.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'е';
S|    Name4.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'ы';
S|  end else begin
S|    Name2.Text := Name.Text + 'а';
S|    Name3.Text := Name.Text + 'у';
S|    Name4.Text := Name.Text + 'а';
S|  end;
S|end
B|8|Name2|0|80|КОГО|no:80|pretty page=2|||||||
B|9|Name3|0|80|КОМУ|no:80|pretty page=2|||||||
B|10|Name4|0|80|С КОГО|no:80|pretty page=2|||||||
K|3|WCategory|Категории кадрового состава|marks
T|sl_WCategoryList|Справочник. Категории кадрового состава.|Name||SLWCL||1|builder|
B|1|Name|0|80|Наименование|yes|req uniq|||||||
K|4|WorkerStatus|Статус сотрудника|marks
T|sl_WorkerStatusList|Справочник. Статус сотрудника.|Name||SLWSL||3|builder|
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'Общие';
X|OnActivateScript|  Form.Page3.Caption := 'Для формы T-2';
X|OnActivateScript|  PrivilegeList.FilterText := 'Status>=0 and TypeRecord1=3 and TaxType=1';
X|OnActivateScript|  IdChildPrivilege.FilterText := 'Status>=0 and TypeRecord1=3 and TaxType=1';
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if not IdChildPrivilege.Visible and (IdChildPrivilege.Id > 0)
X|OnWriteDataScript|  then IdChildPrivilege.Id := 0;
X|OnWriteDataScript|  if not IsEndPrivilege.Visible and IsEndPrivilege.Checked
X|OnWriteDataScript|  then IsEndPrivilege.Checked := False;
X|OnWriteDataScript|end
B|1|Name|0|80|Наименование|150|req uniq|||||||
B|2|IsRestrictPrivilege|9||Запрет применения льгот|60||||||||
S|begin
S|  if IsRestrictPrivilege.Checked then begin
S|    Form.Page2.TabVisible := False;
S|    IsEndPrivilege.Visible := False;
S|    IdChildPrivilege.Visible := False;
S|    IdChildPrivilege.Label.Visible := False;
S|  end else begin
S|    Form.Page2.TabVisible := True;
S|    IsEndPrivilege.Visible := True;
S|    IdChildPrivilege.Visible := True;
S|    IdChildPrivilege.Label.Visible := True;
S|  end;
S|end
B|3|IdChildPrivilege|2||Льгота по детям|no:60||Авто-создание льгот по несовершеннолетним детям в приказе на прием|3,sl_TaxDataList|||||
B|4|IsEndPrivilege|9||При увольнении закрывать период действия льгот|60||Авто-создание льгот по несовершеннолетним детям в приказе на прием|3,sl_TaxDataList|||||
B|5|PrivilegeList|11||Перечень льгот|no:60|page=2|Перечень льгот, автоматически добавляемых при приеме на работу|3,sl_TaxDataList|||||
B|6|NameInT2|0|80|Наименование для формы T-2|100|page=3|Перечень льгот, автоматически добавляемых при приеме на работу|3,sl_TaxDataList|||||
B|7|Name2InT2|0|80|Характер работы для формы T-2|100|page=3|Перечень льгот, автоматически добавляемых при приеме на работу|3,sl_TaxDataList|||||
K|5|PayCategory|Категории оплаты|marks
T|sl_PayCategoryList|Справочник. Категории оплаты.|Name||SLPCL||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page1.Caption := 'Общие';
X|OnActivateScript|  ConstIOList.FilterText := 'Status>=0';
X|OnActivateScript|  WhereConstIOList := Str(GETSALARYSETTINGVALUE('WhereConstIOList'));
X|OnActivateScript|  Form.Page2.TabVisible := (WhereConstIOList = '1');
X|OnActivateScript|end
B|1|Name|0|80|Наименование|yes|req uniq|||||||
B|2|IsInputSummaRate|9||Вводить оклад|no|req|||||||
B|3|IsInputTariffRate|9||Вводить тарифную ставку|no|req|||||||
B|4|ConstIOList|11||Список постоянных начисления/удержания|no|page=2||3,sl_InOutList|||||
)CAT";

} // namespace

// Has external linkage so that it can be called from outside, while the catalogue text stays
// private to this file; that is why other catalogue files can use the same constant name. No hooks
// are passed, so this part adds no step of its own. The starter set depends on names declared
// here: it writes Code, Name, NHour and IsOnlyItogData to sl_WTNormList, so renaming one of these
// columns must be matched there. Its five-day schedule stores NHour as raw 80000, which is 8 hours
// at four decimal places, and has the code 1, a different string from the padded 001 the form
// would generate.
void QuaxelReferenceCataloguePart_WorkTimeSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("WorkTimeSpr", kCatalogue); }
