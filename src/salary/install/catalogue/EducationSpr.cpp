// The employees' foreign languages, education and academic degrees: five
// vocabularies, three detail tables and the employee card that shows the
// details on pages of its own. The details hold their employee in a hidden
// number field, which the card fills from the employee it shows.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kCatalogue = R"CAT(
K|23|Employee2|Список сотрудников: образование, языки|marks
T|sl_EmployeeList2|Список сотрудников: образование, языки|IdEmployee||SLEMPL2||4|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page4.Caption := 'ФИО';
X|OnActivateScript|  IdE := Str(GetConst('IdEmployee'));
X|OnActivateScript|  IdE := StrToFloatDef(IdE, 0);
X|OnActivateScript|   if (IdE > 0) then begin
X|OnActivateScript|    IdEmployee.Id := IdE;
X|OnActivateScript|    IdEmployee.Enabled := False;
X|OnActivateScript|  end;
X|OnActivateScript|end
B|1|Education|12||Образование||virtual page=1||3,sl_EmployeeEducation|||IdEmployee|IdEmployee|
B|2|Language|12||Владение языками||virtual page=2||3,sl_EmployeeLanguage|||IdEmployee|IdEmployee|
B|3|Scientist|12||Ученые степени, звания||virtual page=3||3,sl_EmployeeScientist|||IdEmployee|IdEmployee|
B|4|IdEmployee|2||ФИО|yes|req uniq page=4||3,sl_EmployeeList|||||

K|70|Language|Иностранные языки|marks
T|sl_LanguageList|Справочник. Иностранные языки.|Name||LL||1|builder|
B|2|Code|0|10|Код ОКИН|yes|req uniq|||||||
B|3|Name|0|80|Наименование|yes|req uniq|||||||

K|71|LanguageKnow|Степень владения иностранными языками|marks
T|sl_LanguageKnowList|Справочник. Степень владения иностранными языками.|Name|Code|LKL||1|builder|
B|2|Code|0|10|Код ОКИН|yes|req uniq|||||||
B|3|Name|0|80|Наименование|yes|req uniq|||||||

K|72|EmployeeLanguage|Владение иностранными языками|marks
T|sl_EmployeeLanguage|Владение языками|IdLanguage||SLEL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdLanguage.FilterText := 'Status>=0';
X|OnActivateScript|  IdLanguageKnow.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdEmployee|3|10|IdEmployee||hidden|||||||
B|2|IdLanguage|2||Иностранный язык|150|req||3;sl_LanguageList|||||
B|3|IdLanguageKnow|2||Сдепень владения|150|req||3;sl_LanguageKnowList|||||

K|73|EducationList|Образование|marks
T|sl_EducationList|Справочник. Виды образований.|Name|Code|EL||1|builder|
B|2|Code|0|10|Код|yes|req uniq|||||||
B|3|Name|0|80|Наименование|yes|req uniq|||||||
B|4|IsAfterHigh|9||ПослеВУЗовское|yes||||||||

K|74|ScientistList|Ученые степени, звания|marks
T|sl_ScientistList|Справочник. Ученые степени, звания.|Name|Code|SL||1|builder|
B|2|Code|0|10|Код|yes|req uniq|||||||
B|3|Name|0|80|Наименование|yes|req uniq|||||||
B|4|AcademicStatus|10||Степень или звание|yes|||||\rУченая степень\rУченое звание|||

K|75|SpecialityList|Специальность, квалификация по диплому|marks
T|sl_SpecialityList|Справочник. Специальность, квалификация по диплому.|Name|Code|SPL||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_Speciality')), 6, '0');
X|OnChangeFocusScript|end
B|2|Code|0|10|Код|yes|req uniq|||||||
B|3|Name|0|80|Наименование|yes|req uniq|||||||
B|4|IsSpeciality|10||Специальность или квалификация|yes|||||\rСпециальность по диплому\rКвалификация по диплому|||

K|76|EmployeeEducation|Образование сотрудников|marks
T|sl_EmployeeEducation|Образование сотрудников|Name||EE||1|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  IdQualification.FilterText := 'IsSpeciality=2 and Status>=0';
X|OnActivateScript|  IdSpeciality.FilterText := 'IsSpeciality=1 and Status>=0';
X|OnActivateScript|  IdEducation.FilterText := 'Status>=0';
X|OnActivateScript|  IdEducatDoc.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdEmployee|3|10|IdEmployee||hidden|||||||
B|2|IdEducation|2||Образование|150|req||3;sl_EducationList|||||
B|3|Name|0|120|Образовательное учреждение|150|||3;sl_EducationList|||||
B|4|IdEducatDoc|2||Вид документа|no:100|||3,sl_EducatDocList|||||
S|begin
S|  if (Form.IsFiltr = 0) 
S|  then DocumentNumber.EDITMASK := IdEducatDoc.DataSet.InputMaskNumber
S|  else DocumentNumber.EDITMASK := '';
S|  if (Form.IsFiltr = 0) 
S|  then DocumentSeria.EDITMASK := IdEducatDoc.DataSet.InputMaskSeria
S|  else DocumentSeria.EDITMASK := '';
S|end
B|5|DocumentSeria|0|20|Серия|no:50|upper||3,sl_EducatDocList|||||
B|6|DocumentNumber|0|20|Номер|no:50|upper||3,sl_EducatDocList|||||
B|7|YearBegin|3|5|Год обучения: с|70|||3,sl_EducatDocList|||||
B|8|YearEnd|3|5|Год обучения: по|70|||3,sl_EducatDocList|||||
B|9|IdSpeciality|2||Специальность|150|||3;sl_SpecialityList|||||
B|10|IdQualification|2||Квалификация|150|||3;sl_SpecialityList|||||

K|77|EmployeeScientist|Ученые степени сотрудников|marks
T|sl_EmployeeScientist|Ученые степени, звания сотрудников|IdScientist||ES||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdScientist.FilterText := 'Status>=0';
X|OnActivateScript|end
B|1|IdEmployee|3|10|IdEmployee||hidden|||||||
B|2|IdScientist|2||Ученая степень, звание|150|req||3;sl_ScientistList|||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_EducationSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("EducationSpr", kCatalogue);
}
