// The other personnel orders: the register with a page per kind of order,
// the business-trip and holiday lines over sl_POtherOrder (SLPOO1, SLPOO2),
// the settings of their accruals, and the stored scripts that compute a
// line's end date and a holiday's compensation days.

#include "core/data/SelectRows.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"

#include <string>
#include <vector>

namespace {

// The days off of the line's schedule in the period; the days off common to
// every schedule are stored without one and count too unless each schedule
// has its own.
const char* const kOffDays = R"CAT(S|  vv_Sql := 'select Count(*) from sl_OffWorkDays where ' +
S|    'TypeOff=2 and Dat >=''' + FormatDateTime('dd.mm.yyyy', DateBegin.Date) + ''' and ' +
S|    'Dat <=''' + FormatDateTime('dd.mm.yyyy', DateEnd.Date) + ''' and ';
S|  vv_ByNorm := GetSalarySettingValue('IsOffWorkByWTNorm');
S|  if (vv_ByNorm = '1') or (vv_ByNorm = 'Да') or (vv_ByNorm = 'True')
S|  then vv_Sql := vv_Sql + 'IdWTNorm=' + IntToStr(IdEmployeeKart.DataSet.IdWTNorm)
S|  else vv_Sql := vv_Sql + '(IdWTNorm=' + IntToStr(IdEmployeeKart.DataSet.IdWTNorm) + ' or IdWTNorm=0 or IdWTNorm is null)';
S|  vv_Days := SqlSelect(vv_Sql);
)CAT";

// A bare run of statements, so the caller must place it between its own begin and end. Index 1
// fills WorkTime with days and index 2 with hours, by the schedule on the employee's card. With
// the blank kind, index 0, WorkTime keeps whatever value it had.
const char* const kWorkTime = R"CAT(S|  if (SheetTypeTime.ItemIndex=1) 
S|  then WorkTime.Value := GetWorkDay(DateBegin.Date, DateEnd.Date, IdEmployeeKart.DataSet.IdWTNorm)
S|  else if (SheetTypeTime.ItemIndex=2) 
S|  then WorkTime.Value := GetWorkHour(DateBegin.Date, DateEnd.Date, IdEmployeeKart.DataSet.IdWTNorm);
)CAT";

// The time kind follows the time-sheet column of the chosen accrual.
const char* const kTimeKind = R"CAT(S|begin
S|  if not IsExistConst('LastIdInOut') then SetConst('LastIdInOut', 0);
S|  if (IdInOut.Id > 0) then begin
S|    if (IdInOut.Id <> GetConst('LastIdInOut')) then begin
S|      TypeOfSheet := SqlSelect('select TypeOfSheet from sl_SheetColumnList where Id=' + IntToStr(IdInOut.DataSet.IdSheetColumn));
S|      if (TypeOfSheet = 0) then begin
S|        SetArray(SheetTypeTime.ItemsDisabled, 1, False);
S|        SetArray(SheetTypeTime.ItemsDisabled, 2, False);
S|      end else if (TypeOfSheet = 1) then begin
S|        SetArray(SheetTypeTime.ItemsDisabled, 1, False);
S|        SetArray(SheetTypeTime.ItemsDisabled, 2, True);
S|        SheetTypeTime.ItemIndex := 1;
S|      end else if (TypeOfSheet = 2) then begin
S|        SetArray(SheetTypeTime.ItemsDisabled, 1, True);
S|        SetArray(SheetTypeTime.ItemsDisabled, 2, False);
S|        SheetTypeTime.ItemIndex := 2;
S|      end;
S|    end;
S|  end else begin
S|    SetArray(SheetTypeTime.ItemsDisabled, 1, False);
S|    SetArray(SheetTypeTime.ItemsDisabled, 2, False);
S|  end;
S|  SetConst('LastIdInOut', IdInOut.Id);
S|end
)CAT";

// Values go to CalculateDateEnd and come back through named constants. They must be set before
// RunScript, and the results read before ClearConst removes them. CalendDays and WorkTime are both
// input and output: the script works from one of them and overwrites the other, depending on the
// accrual's IsCalendar. Dates travel as dd.mm.yyyy text, the form that StrToDate reads on both
// sides, so the format has to stay the same here and in the script.
const char* const kEndDate = R"CAT(S|begin
S|  if (SheetTypeTime.ItemIndex=2) then SetConst('IsHour', 1) else SetConst('IsHour', 0);
S|  SetConst('IsCalendar', IdInOut.DataSet.IsCalendar);
S|  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));
S|  SetConst('CalendDays', CalendDays.Value);
S|  SetConst('WorkTime', WorkTime.Value);
S|  SetConst('IdWTNorm', IdEmployeeKart.DataSet.IdWTNorm);
S|  RunScript('CalculateDateEnd');
S|  DateEnd.Date :=  StrToDate(GetConst('DateEnd'));
S|  CalendDays.Value := GetConst('CalendDays');
S|  WorkTime.Value := GetConst('WorkTime');
S|  ClearConst('IsHour');
S|  ClearConst('IsCalendar');
S|  ClearConst('DateBegin');
S|  ClearConst('CalendDays');
S|  ClearConst('WorkTime');
S|  ClearConst('IdWTNorm');
S|end
)CAT";

// Needs an OnActivateScript already opened with begin, and ss1 already set to the page's accrual
// setting. An empty ss1 leaves just the general condition: incoming accruals that are not
// withdrawn and have a time-sheet column. A filled one puts a condition on Id in front of it, so
// the setting can narrow the choice but not widen it.
const char* const kAccrualFilter = R"CAT(X|OnActivateScript|  FilterText_ := 'Type_IO="+" and Status >= 0 and IdSheetColumn > 0';
X|OnActivateScript|  if (ss1 <> '') then FilterText_ := SqlWhereFromCommaString(ss1, 'Id') + ' and ' + FilterText_;
X|OnActivateScript|  IdInOut.FilterText := FilterText_;
)CAT";

// Both the trip and the holiday text carry these two records, so they occur twice in the joined
// catalogue text. The names in {@@...} must equal the keys put into hooks.Lines at registration,
// and the script names must equal those passed to RunScript by the buttons.
const char* const kScripts = R"CAT(R|script|Управление персоналом. Скрипты справочников|CalculateDateEnd|Приказы: расчет даты окончания
L|{@@POTHER_CALCULATEDATEEND}
R|script|Управление персоналом. Скрипты справочников|CalculateCompensateHoliday|Приказы: дни компенсации за отпуск
L|{@@POTHER_CALCULATECOMPENSATEHOLIDAY}
)CAT";

// Left open after FilterText= on purpose: whoever uses it appends the condition straight away, so
// nothing may be added behind that last key.
const char* const kInOutTable = "TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=";

// Builds the register's form: a heading page and five line pages, of which the order type shows at
// most one. Pages, order types and line tables are tied together by number: order type k goes with
// page k + 1 and POtherOrder k. Adding a kind means changing the loops here, the items of
// OrderType and the list of page titles together.
std::string registerOfOrders() {
    // A copied order arrives as a new record with the old values, so its number and status are
    // reset on activation. The empty number is then filled when the focus reaches NDoc: a next
    // value of 42 becomes 000042. The test of IsFiltr keeps a filter form from using up a number.
    // The division comes from the IdDivision constant if that holds a positive number; text that
    // is no number counts as 0 and leaves the field alone.
    std::string c = "K|57|POtherOrder|Приказы. Заголовки прочих кадровых приказов|marks\n"
                    "T|sl_POtherOrderList|Кадровые приказы. Реестр прочих приказов.|NDoc||SLPOO||6|builder|hide\n"
                    "X|OnActivateScript|begin\n"
                    "X|OnActivateScript|  Form.Page1.Caption := 'Заголовок';\n"
                    "X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }\n"
                    "X|OnActivateScript|  if (Form.IsNewRecord = 1) then begin\n"
                    "X|OnActivateScript|    NDoc.Text := '';\n"
                    "X|OnActivateScript|    Status.ItemIndex := 0;\n"
                    "X|OnActivateScript|  end;\n"
                    "X|OnActivateScript|  IdDiv_ := Str(GetConst('IdDivision'));\n"
                    "X|OnActivateScript|  IdDiv := StrToFloatDef(IdDiv_, 0);\n"
                    "X|OnActivateScript|  if (IdDiv > 0) \n"
                    "X|OnActivateScript|  then IdDivision.Id := IdDiv;\n"
                    "X|OnActivateScript|end\n"
                    "X|OnChangeFocusScript|begin\n"
                    "X|OnChangeFocusScript|  if (CurrentControl = 'NDOC') and (NDoc.Text = '') and (Form.IsFiltr=0)\n"
                    "X|OnChangeFocusScript|  then NDoc.Text := PadL(Str(GetIdValue('slNDoc_POtherOrder')), 6, '0');\n"
                    "X|OnChangeFocusScript|end\n"
                    "X|OnWriteDataScript|begin\n";
    // When the order is written, the local table behind each hidden page is emptied, so lines
    // entered under a type that was changed afterwards do not stay with the order. Page n holds
    // table n - 1: if page 3 is hidden, the rows of POTHERORDER2 are deleted.
    for (int n = 2; n <= 6; ++n)
        c += "X|OnWriteDataScript|  if not FORM.PAGE" + std::to_string(n) + ".TabVisible then begin\n"
             "X|OnWriteDataScript|    CommonQuery('dbTemp', 'delete from \"' + POTHERORDER" + std::to_string(n - 1) +
             ".LOCALTABLENAME + '\"');\n"
             "X|OnWriteDataScript|  end;\n";
    c += "X|OnWriteDataScript|end\n";
    // The empty middle item keeps the closed status at index 2, the value that
    // CalculateCompensateHoliday looks for as l.Status = 2. Dropping it would move closed to 1 and
    // the script would find no used days. The doubled backslash leaves a literal \r in the
    // catalogue text instead of a carriage return.
    const std::string status = "Черновик\\r\\rЗакрыт";
    // The list of types starts with an empty item, so index 0 means not chosen, 1 is the trip, 2
    // the holiday, and so on to 5. The page script below and the OrderType = 2 condition of the
    // compensation script rely on this order.
    c += "B|1|NDoc|0|10|Номер документа|yes|req upper|||||||\n"
         "B|2|DateDoc|4||Дата документа|yes|req|||||||\n"
         "B|3|OrderType|10|60|Тип приказа|yes|req||||\\rПриказ на командировку\\rПриказ на отпуск\\rПриказ на начисление\\rПриказ на удержание\\rПриказ на изменение ФИО|||\n";
    // The script belongs to OrderType and switches the pages when the type changes. In a filter
    // form it does nothing.
    c += "S|begin\nS|  if (Form.IsFiltr = 0) then begin\n";
    // One branch per type, including the blank type 0, which hides all five line pages. Type 2
    // makes page 3 visible and pages 2, 4, 5 and 6 invisible. Setting the five flags in every
    // branch means the page of the former type is hidden as well.
    for (int item = 0; item <= 5; ++item) {
        // From the second branch on, the text first closes the branch before it, which is why the
        // loop writes no end of its own.
        c += std::string(item == 0 ? "S|    if" : "S|    end else if") + " (OrderType.ItemIndex = " + std::to_string(item) + ") then begin\n";
        for (int page = 2; page <= 6; ++page)
            c += "S|      Form.Page" + std::to_string(page) + ".TabVisible := " + (item == page - 1 ? "True;\n" : "False;\n");
    }
    // Three ends: the last type's branch, the IsFiltr test and the script itself.
    c += "S|    end;\nS|  end;\nS|end\n";
    // The hidden fields are filled without the user: Status and IdDivision are set by the
    // activation script above.
    c += "B|3|Prim|0|80|Примечание|yes||||||||\n"
         "B|4|Status|10|15|Статус документа|yes|hidden||||" + status + "|||\n"
         "B|5|IdDivision|2||Подразделение|no|req hidden||3,sl_DivisionList|||||\n"
         "B|6|CountInPABuffer|3|4.0|Записей в буфере|yes|hidden|||||||\n";
    // The titles must follow the order of the OrderType items, since entry k - 1 names the page
    // that type k opens.
    const char* const pages[] = {"Приказ на командировку", "Приказ на отпуск", "Приказ на начисление", "Приказ на удержание",
                                 "Приказ на изменение ФИО"};
    // Places the line tables as fields 7 to 11, one on each of pages 2 to 6. For k = 2 this gives
    // field 8, POtherOrder2, on page 3, with the lines described under SLPOO2. ID and IdDoc tie
    // the lines to their order, the same link the compensation script joins on.
    for (int k = 1; k <= 5; ++k)
        c += "B|" + std::to_string(6 + k) + "|POtherOrder" + std::to_string(k) + "|12||" + pages[k - 1] + "|no|virtual page=" +
             std::to_string(k + 1) + "||3,SLPOO" + std::to_string(k) + "|||ID|IdDoc|\n";
    return c;
}

// Describes the trip lines and their setting. The field scripts are glued in from the shared
// fragments, so the order of the additions matters: a fragment lands in whichever script or field
// was written just before it.
std::string businessTrip() {
    std::string c = "K|52|POtherOrder1|Приказы. Содержимое приказа на командировку|marks\n";
    // The std::string around the first literal is needed because two character pointers cannot be
    // joined with +.
    c += std::string("R|setting|set|КАДРОВЫЕ ПРИКАЗЫ|IOLIST_BUSINESSP||Перечень начислений для ввода приказов на командировку|") +
         kInOutTable + "Status>=0 and Type_IO='+'\n";
    c += kScripts;
    // Setting LastIdInOut to 0 makes the time-kind script treat the first accrual it sees as a
    // change, even if the previous form ended on the same one; otherwise the disabled items would
    // not be worked out for the new form. ss1 has to be read here, before the shared filter that
    // uses it.
    c += "T|sl_POtherOrder|Кадровые приказы. Содержимое приказа на командировку.|||SLPOO1||1|builder|hide\n"
         "X|OnActivateScript|begin\n"
         "X|OnActivateScript|  SetConst('LastIdInOut', 0);\n"
         "X|OnActivateScript|  ss1 := GetSalarySettingValue('IOLIST_BUSINESSP');\n";
    c += kAccrualFilter;
    // The organization list may already carry a filter of its own, so the status condition is
    // added to it; for the employee and the purpose the filter is simply replaced.
    c += "X|OnActivateScript|  CalculateDays.Width := 200;\n"
         "X|OnActivateScript|  CalculateDat.Width := 200;\n"
         "X|OnActivateScript|  IdEmployee.FilterText := 'Status >= 0';\n"
         "X|OnActivateScript|  Prim.FilterText := 'Status >= 0';\n"
         "X|OnActivateScript|  if (Organization.FilterText <> '')\n"
         "X|OnActivateScript|  then Organization.FilterText := Organization.FilterText + ' and Status >= 0'\n"
         "X|OnActivateScript|  else Organization.FilterText := 'Status >= 0';\n"
         "X|OnActivateScript|end\n";
    // Choosing an employee limits the cards to that person and, if a division is set, to that
    // division. When no card is chosen yet and exactly one fits, it is taken at once. With none or
    // several the field stays empty for the user to decide, so the count is taken before the Id is
    // selected.
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n"
         "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n"
         "S|begin\n"
         "S|  FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status >= 0';\n"
         "S|  IdDiv_ := Str(GetConst('IdDivision'));\n"
         "S|  IdDiv := StrToFloatDef(IdDiv_, 0);\n"
         "S|  if (IdDiv > 0)\n"
         "S|  then FilterText_ := FilterText_ + ' and IdDivision=' + IntToStr(IdDiv);\n"
         "S|  IdEmployeeKart.FilterText := FilterText_;\n"
         "S|  if (IdEmployeeKart.Id <= 0) and (IdEmployee.Id > 0) then begin\n"
         "S|    cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);\n"
         "S|    if (cnt = 1)\n"
         "S|    then IdEmployeeKart.Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);\n"
         "S|  end;\n"
         "S|end\n"
         "B|3|IdEmployeeKart|2||Табельный номер|60|req||3,sl_EmployeeKart|||||\n"
         "B|4|DateBegin|4||Период командировки с:|70||||||||\n"
         "B|5|DateEnd|4||Период командировки по:|70||||||||\n"
         "B|6|IdInOut|2||Начисление|100|||3,sl_InOutList|||||\n";
    // Runs for the accrual field written just above. It disables the time kind that does not suit
    // the accrual's sheet column and picks the other one.
    c += kTimeKind;
    // The blank first item puts days at index 1 and hours at 2, the numbers that the time-kind,
    // work-time and end-date scripts test. Calendar days count both ends: from the 10th to the
    // 12th gives 12 - 10 + 1 = 3. Days off are not taken out for a trip, unlike for a holiday.
    c += "B|7|SheetTypeTime|10|10|Вид времени|60|||||\\rдней\\rчасов|||\n"
         "B|8|CalculateDays|13||Рассчитать дни|no:60|virtual|||||||\n"
         "S|begin\n"
         "S|  CalendDays.Value := DateEnd.Date - DateBegin.Date + 1;\n";
    c += kWorkTime;
    c += "S|end\n"
         "B|9|CalendDays|3|3|Календарных дней|60||||||||\n"
         "B|10|WorkTime|3|5.2|Рабочих дней (часов)|60||||||||\n"
         "B|11|CalculateDat|13||Рассчитать дату до ...|no:60|virtual|||||||\n";
    // The reverse of the button above: the end date is worked out from the start and the number of
    // days or the working time.
    c += kEndDate;
    // The organization's pick list has no fixed number in the text; its placeholder is replaced by
    // the hook of the same name at the end of the code.
    c += "B|12|Destination|0|60|Место назначения|120||||||||\n"
         "B|13|Organization|1|80|Организация|100|||2,{@POTHER_ORGANIZATIONLIST}|||||\n"
         "B|14|Prim|1|200|Цель командировки|100|||3,sl_BusinessPurposeList|||||\n"
         "B|15|NDocOfTask|0|10|Служебное задание №|60|upper|||||||\n"
         "B|16|DateDocOfTask|4||Служебное задание от|70||||||||\n"
         "B|17|NDoc|0|10|Командировочное удостоверение №|60|upper|||||||\n"
         "B|18|DateDoc|4||Командировочное удостоверение от|70||||||||\n";
    return c;
}

// Describes the holiday lines on the same table as the trips, under SLPOO2. Beyond the trip's
// logic it brings in the holiday kind, which steers the accrual and the compensation button, and
// the holiday schedule, which can prefill a new line.
std::string holiday() {
    std::string c = "K|53|POtherOrder2|Приказы. Содержимое приказа на отпуск|marks\n";
    // The settings offer accruals under the same condition that the page's filter applies,
    // including the time-sheet column, so what is chosen in them can also be picked on the page.
    const std::string accruals = std::string(kInOutTable) + "Status>=0 and Type_IO='+' and IdSheetColumn>0";
    c += "R|setting|set|КАДРОВЫЕ ПРИКАЗЫ|IOLIST_HOLIDAYS||Перечень начислений для ввода приказов на отпуск|" + accruals + "\n";
    c += "R|setting|table|КАДРОВЫЕ ПРИКАЗЫ|IDIO_HOLIDAYS|0|Начисление по умолчанию для ввода приказов на отпуск|" + accruals + "\n";
    c += "R|setting|set|КАДРОВЫЕ ПРИКАЗЫ|IOLIST_COMPHOLIDAYS||Перечень начислений \"Компенсация за неиспользованный отпуск\"|" +
         accruals + "\n";
    c += kScripts;
    // ss1 is the list for the filter below and ss2 the default accrual; an empty or unreadable
    // default becomes 0, which means none.
    c += "T|sl_POtherOrder|Кадровые приказы. Содержимое приказа на отпуск.|||SLPOO2||2|builder|hide\n"
         "X|OnActivateScript|begin\n"
         "X|OnActivateScript|  CalculateDays.Width := 200;\n"
         "X|OnActivateScript|  CalculateDat.Width := 200;\n"
         "X|OnActivateScript|  CalculateCompDays.Width := 200;\n"
         "X|OnActivateScript|  SetConst('LastIdInOut', 0);\n"
         "X|OnActivateScript|  ss1 := GetSalarySettingValue('IOLIST_HOLIDAYS');\n"
         "X|OnActivateScript|  ss2 := StrToFloatDef(GetSalarySettingValue('IDIO_HOLIDAYS'), 0);\n";
    c += kAccrualFilter;
    // The default accrual is put in just for a new record that has none, so a copied line keeps
    // its own. The employment date is locked because it is derived from the card and not stored
    // with the line.
    c += "X|OnActivateScript|  if (Form.IsNewRecord = 1) and (IdInOut.Id = 0) and (ss2 > 0)\n"
         "X|OnActivateScript|  then IdInOut.Id := ss2;\n"
         "X|OnActivateScript|  DateOfEmployment.Enabled := False;\n"
         "X|OnActivateScript|  if (IdEmployeeKart.Id > 0)\n"
         "X|OnActivateScript|  then DateOfEmployment.Date := IdEmployeeKart.DataSet.DateOfEmployment;\n"
         "X|OnActivateScript|  IdEmployee.FilterText := 'Status >= 0';\n"
         "X|OnActivateScript|  IdHolidayNorm.FilterText := 'IdEmployeeKart=' + IntToStr(IdEmployeeKart.Id) + ' and Status>=0';\n"
         "X|OnActivateScript|  IdHolidayKind.FilterText := 'Status>=0';\n"
         "X|OnActivateScript|  Prim1.FilterText := 'Status>=0';\n"
         "X|OnActivateScript|  Prim2.FilterText := 'Status>=0';\n"
         "X|OnActivateScript|end\n";
    // The kind's own accrual list, if filled, replaces the general setting, and its IdInOut
    // overrides the accrual already chosen. A schedule row fills a new line just while DateBegin
    // lies before 1901, meaning it is still unset, so dates typed by hand survive. Schedule rows
    // are looked up over all cards sharing IdEmployeeKart0. The compensation button passes
    // DateEnd2, the end of the period the holiday is for, not the last day of the leave, and must
    // read CalendDays before clearing it.
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n"
         "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n"
         "S|begin\n"
         "S|  FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status >= 0';\n"
         "S|  IdDiv_ := Str(GetConst('IdDivision'));\n"
         "S|  IdDiv := StrToFloatDef(IdDiv_, 0);\n"
         "S|  if (IdDiv > 0)\n"
         "S|  then\n"
         "S|    FilterText_ := FilterText_ + ' and IdDivision=' + IntToStr(IdDiv);\n"
         "S|  IdEmployeeKart.FilterText := FilterText_;\n"
         "S|  if (IdEmployeeKart.Id <= 0) and (IdEmployee.Id > 0) then begin\n"
         "S|    cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);\n"
         "S|    if (cnt = 1)\n"
         "S|    then IDEMPLOYEEKART.Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);\n"
         "S|  end;\n"
         "S|  if (IdEmployeeKart.Id > 0) then begin\n"
         "S|    if (IdEmployeeKart.Id > 0)\n"
         "S|    then DateOfEmployment.Date := IdEmployeeKart.DataSet.DateOfEmployment;\n"
         "S|    IdHolidayNorm.FilterText := 'IdEmployeeKart=' + IntToStr(IdEmployeeKart.Id) + ' and Status>=0';\n"
         "S|  end;\n"
         "S|end\n"
         "B|3|IdEmployeeKart|2||Табельный номер|60|req||3,sl_EmployeeKart|||||\n"
         "S|begin\n"
         "S|  if (IdEmployeeKart.Id > 0)\n"
         "S|  then DateOfEmployment.Date := SQLSelect('select k.DATEOFEMPLOYMENT from sl_employeekart k where k.Id=' + IntToStr(IdEmployeeKart.DataSet.IdEmployeeKart0));\n"
         "S|  IdHolidayNorm.FilterText := 'IdEmployeeKart in (select k.Id from sl_EmployeeKart k ' + \n"
         "S|    'where k.IdEmployeeKart0=' + IntToStr(IdEmployeeKart.DataSet.IdEmployeeKart0) + ')' +\n"
         "S|    ' and Status>=0';\n"
         "S|end\n"
         "B|4|DateOfEmployment|4||Дата приема на работу|no|virtual|||||||\n"
         "B|5|IdHolidayKind|2||Вид отпуска|150|req||3,sl_HolidayKindList|||||\n"
         "S|begin\n"
         "S|  if (IdHolidayKind.DataSet.IsCompensated = 1) and (IdHolidayKind.DataSet.ISINCOMP=0)\n"
         "S|  then CalculateCompDays.Visible := True\n"
         "S|  else CalculateCompDays.Visible := False;\n"
         "S|  if (IdHolidayKind.DataSet.InOutList <> '')\n"
         "S|  then ss := IdHolidayKind.DataSet.InOutList\n"
         "S|  else ss := GetSalarySettingValue('IOLIST_HOLIDAYS');\n"
         "S|  FilterText_ := 'Type_IO=\"+\" and Status >= 0 and IdSheetColumn > 0';\n"
         "S|  if (ss <> '') then FilterText_ := SqlWhereFromCommaString(ss, 'Id') + ' and ' + FilterText_;\n"
         "S|  IdInOut.FilterText := FilterText_;\n"
         "S|  if (IdHolidayKind.DataSet.IdInOut > 0)\n"
         "S|  then IdInOut.Id := IdHolidayKind.DataSet.IdInOut;\n"
         "S|end\n"
         "B|6|IdHolidayNorm|2||Из графика|150|||3,sl_EmployeeHolidayNorms|||||\n"
         "S|begin\n"
         "S|  if (Form.IsNewRecord=1) and (IdHolidayNorm.Id > 0) and (DateBegin.Date < StrToDate('01.01.1901')) then begin\n"
         "S|    DateBegin.Date := IdHolidayNorm.DataSet.DateBegin;\n"
         "S|    DateEnd.Date := IdHolidayNorm.DataSet.DateEnd;\n"
         "S|    DateBegin2.Date := IdHolidayNorm.DataSet.DateBegin2;\n"
         "S|    DateEnd2.Date := IdHolidayNorm.DataSet.DateEnd2;\n"
         "S|    CalendDays.Value := IdHolidayNorm.DataSet.CalendDays;\n"
         "S|    Prim1.Code := IdHolidayNorm.DataSet.Prim1;\n"
         "S|    Prim2.Code := IdHolidayNorm.DataSet.Prim2;\n"
         "S|  end;\n"
         "S|end\n"
         "B|7|DateBegin|4||Отпуск с:|70||||||||\n"
         "B|8|DateEnd|4||Отпуск по:|70||||||||\n"
         "B|9|DateBegin2|4||За период с:|70||||||||\n"
         "B|10|DateEnd2|4||За период по:|70||||||||\n"
         "B|11|CalculateCompDays|13||Дней компенсации за отпуск|no:70|virtual|||||||\n"
         "S|begin\n"
         "S|  SetConst('IdHolidayKind', IdHolidayKind.DataSet.Id);\n"
         "S|  SetConst('IdEmployeeKart0', IdEmployeeKart.DataSet.IdEmployeeKart0);\n"
         "S|  SetConst('DateEnd', FormatDateTime('dd.mm.yyyy', DateEnd2.Date));\n"
         "S|  SetConst('RunCalc', 1);\n"
         "S|  RunScript('CalculateCompensateHoliday');\n"
         "S|  CalendDays.Value := GetConst('CalendDays');\n"
         "S|  ClearConst('IdHolidayKind');\n"
         "S|  ClearConst('IdEmployeeKart0');\n"
         "S|  ClearConst('DateEnd');\n"
         "S|  ClearConst('CalendDays');\n"
         "S|  ClearConst('RunCalc');\n"
         "S|end\n"
         "B|12|CalendDays|3|5.2|Календарных дней|60||||||||\n"
         "B|13|IdInOut|2||Начисление|120|||3,sl_InOutList|||||\n";
    c += kTimeKind;
    // Opens the button's script, which the next fragments fill and the line after them closes.
    c += "B|14|SheetTypeTime|10|10|Вид времени|60|||||\\rдней\\rчасов|||\n"
         "B|15|CalculateDays|13|10|Рассчитать дни|no:60|virtual|||||||\n"
         "S|begin\n";
    // Leaves the count in vv_Days, so it has to come before the line that subtracts it.
    c += kOffDays;
    // From 01.06 to 14.06 with one day off inside: 14 days counting both ends, less 1, gives 13.
    // The end-date script skips the same kind of day when IsCalendar is 1, so 13 days from 01.06
    // lead back to 14.06.
    c += "S|  CalendDays.Value := DateEnd.Date - DateBegin.Date + 1 - vv_Days;\n";
    c += kWorkTime;
    c += "S|end\n"
         "B|16|WorkTime|3|5.2|Рабочих дней (часов)|60||||||||\n"
         "B|17|CalculateDat|13|5.2|Рассчитать дату до ...|no:60|virtual|||||||\n";
    // Uses CalendDays or WorkTime as they stand in the form, so the line must have a start date
    // and a card before the button is pressed.
    c += kEndDate;
    c += "B|18|Prim|0|60|Основание|100||||||||\n"
         "B|19|NDocOfTask|0|10|Записка-расчет №|60|upper|||||||\n"
         "B|20|DateDocOfTask|4||Записка-расчет от|70|upper|||||||\n"
         "B|21|Prim1|1|200|Основание 1|100|||3,sl_PrimList|||||\n"
         "B|22|Prim2|1|200|Основание 2|100|||3,sl_PrimList|||||\n"
         "B|23|PrimOrder|7||Примечание приказа|no:100|page=2|||||||\n";
    return c;
}

// CalculateDateEnd: from DateBegin, either CalendDays calendar days without
// the schedule's holidays (IsCalendar 1; 2 counts the holidays too; WorkTime
// becomes the working days or hours in them) or until WorkTime working days or hours are reached
// (IsCalendar 0; CalendDays becomes the days up to then). A schedule that
// never reaches the time stops after ten years rather than loop.
std::vector<std::string> calculateDateEndLines() {
    // D starts a day early because the loops step first and then test, so DateBegin itself is
    // counted. Three days from 01.06 with 02.06 off end on 04.06. With nothing to count the loop
    // does not run and D is raised back to DateBegin. By time, 10 hours at 8 a day stop on the
    // second working day, and WorkTime stays 10. Working time is read from the schedule's own
    // rows, while days off may also come from the shared ones. A sum over no rows is null and
    // becomes 0 through StrToFloatDef.
    return {
        "var",
        "  IsHour, IsCalendar, IdWTNorm, Guard: Integer;",
        "  DateBegin, D: TDateTime;",
        "  CalendDays, WorkTime, Done, Off: Extended;",
        "  ByNorm, Cond, What, Work: String;",
        "begin",
        "  IsHour := Round(StrToFloatDef(VarToStr(GetConst('IsHour')), 0));",
        "  IsCalendar := Round(StrToFloatDef(VarToStr(GetConst('IsCalendar')), 0));",
        "  IdWTNorm := Round(StrToFloatDef(VarToStr(GetConst('IdWTNorm')), 0));",
        "  DateBegin := StrToDate(VarToStr(GetConst('DateBegin')));",
        "  CalendDays := StrToFloatDef(VarToStr(GetConst('CalendDays')), 0);",
        "  WorkTime := StrToFloatDef(VarToStr(GetConst('WorkTime')), 0);",
        "  ByNorm := VarToStr(GetSalarySettingValue('IsOffWorkByWTNorm'));",
        "  Cond := 'IdWTNorm=' + IntToStr(IdWTNorm);",
        "  if not ((ByNorm = '1') or (ByNorm = 'Да') or (ByNorm = 'True'))",
        "  then Cond := '(' + Cond + ' or IdWTNorm=0 or IdWTNorm is null)';",
        "  { The working days or hours as the time sheets count them: the schedule's days with hours. }",
        "  if (IsHour = 1) then What := 'Sum(NHour)' else What := 'Count(*)';",
        "  Work := ' from sl_OffWorkDays where Status >= 0 and NHour > 0 and TypeOff = 0 and IdWTNorm=' + IntToStr(IdWTNorm);",
        "  D := DateBegin - 1;",
        "  Done := 0;",
        "  Guard := 0;",
        "  if (IsCalendar >= 1) then begin",
        "    while (Done < CalendDays) and (Guard < 3660) do begin",
        "      D := D + 1;",
        "      Guard := Guard + 1;",
        "      Off := 0;",
        "      if (IsCalendar = 1)",
        "      then Off := SqlSelect('select count(*) from sl_OffWorkDays where Status>=0 and TypeOff=2 and Dat=''' +",
        "        FormatDateTime('dd.mm.yyyy', D) + ''' and ' + Cond);",
        "      if (Off = 0) then Done := Done + 1;",
        "    end;",
        "    if (D < DateBegin) then D := DateBegin;",
        "    WorkTime := StrToFloatDef(VarToStr(SqlSelect('select ' + What + Work + ' and Dat>=''' +",
        "      FormatDateTime('dd.mm.yyyy', DateBegin) + ''' and Dat<=''' + FormatDateTime('dd.mm.yyyy', D) + '''')), 0);",
        "  end else begin",
        "    while (Done < WorkTime) and (Guard < 3660) do begin",
        "      D := D + 1;",
        "      Guard := Guard + 1;",
        "      Done := Done + StrToFloatDef(VarToStr(SqlSelect('select ' + What + Work + ' and Dat=''' +",
        "        FormatDateTime('dd.mm.yyyy', D) + '''')), 0);",
        "    end;",
        "    if (D < DateBegin) then D := DateBegin;",
        "    CalendDays := D - DateBegin + 1;",
        "  end;",
        "  SetConst('DateEnd', FormatDateTime('dd.mm.yyyy', D));",
        "  SetConst('CalendDays', CalendDays);",
        "  SetConst('WorkTime', WorkTime);",
        "end.",
    };
}

// CalculateCompensateHoliday (RunCalc 1): the kind's CountDay a year over
// the whole months of employment up to DateEnd, less the days of that kind
// in closed holiday orders of the employee's cards; never below 0.
std::vector<std::string> calculateCompensateHolidayLines() {
    // A month counts once it is complete with DateEnd included, hence the + 1: employed on 15.01,
    // with DateEnd 14.07, gives 6 months. At 28 days a year that is 14, and with 4 used the result
    // is 10. Months are added to the employment date itself, so a start on the 31st does not drift
    // after a short month. The limit of 1200 ends the loop, multiplying and dividing by 100 keeps
    // two decimals, and no used days count as 0.
    return {
        "var",
        "  IdKind, IdKart0, Months: Integer;",
        "  DateEmp, DateEnd: TDateTime;",
        "  PerYear, Used, Days: Extended;",
        "begin",
        "  if (Round(StrToFloatDef(VarToStr(GetConst('RunCalc')), 0)) = 1) then begin",
        "    IdKind := Round(StrToFloatDef(VarToStr(GetConst('IdHolidayKind')), 0));",
        "    IdKart0 := Round(StrToFloatDef(VarToStr(GetConst('IdEmployeeKart0')), 0));",
        "    DateEnd := StrToDate(VarToStr(GetConst('DateEnd')));",
        "    PerYear := StrToFloatDef(VarToStr(SqlSelect('select CountDay from sl_HolidayKindList where Id=' + IntToStr(IdKind))), 0);",
        "    DateEmp := SqlSelect('select DateOfEmployment from sl_EmployeeKart where Id=' + IntToStr(IdKart0));",
        "    Months := 0;",
        "    while (IncMonth(DateEmp, Months + 1) <= DateEnd + 1) and (Months < 1200) do Months := Months + 1;",
        "    Used := StrToFloatDef(VarToStr(SqlSelect('select sum(o.CalendDays) from sl_POtherOrder o ' +",
        "      'join sl_POtherOrderList l on l.Id = o.IdDoc where l.Status = 2 and l.OrderType = 2 and o.IdHolidayKind=' +",
        "      IntToStr(IdKind) + ' and o.IdEmployeeKart in (select k.Id from sl_EmployeeKart k where k.IdEmployeeKart0=' +",
        "      IntToStr(IdKart0) + ')')), 0);",
        "    Days := Round((PerYear * Months / 12 - Used) * 100) / 100;",
        "    if (Days < 0) then Days := 0;",
        "    SetConst('CalendDays', Days);",
        "  end;",
        "end.",
    };
}

} // namespace

// Registers the three texts as one catalogue part, together with the hooks that fill its
// placeholders.
void QuaxelReferenceCataloguePart_POtherOrderSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks hooks;
    // The trip's organization is picked from the first pick list over the
    // common references whose code is its name; 0 while there is none.
    hooks.Values["POTHER_ORGANIZATIONLIST"] = [](TReferenceSetWork& W) {
        // By a statement kept prepared, as the other look-ups of the run.
        const TSelectedRows rows =
            W.Select("SELECT Id FROM DefineAnySpr WHERE TableName = 'COMMONSPR' AND FieldCode = FieldName ORDER BY Id", {});
        // Empty is tested first, since without a row there is no Rows[0] to look at. If several
        // lists fit, the ORDER BY makes it the one with the lowest Id, so repeated runs agree
        // while the data stays the same.
        return rows.Empty() || rows.Rows[0][0].isNull() ? std::string("0") : std::to_string(rows.Rows[0][0].asInt64());
    };
    // The lambdas capture nothing, so they can be called after this function has returned.
    hooks.Lines["POTHER_CALCULATEDATEEND"] = [](TReferenceSetWork&) { return calculateDateEndLines(); };
    hooks.Lines["POTHER_CALCULATECOMPENSATEHOLIDAY"] = [](TReferenceSetWork&) { return calculateCompensateHolidayLines(); };
    // The register comes first, then its two line tables. The hooks are moved into the call and
    // must not be used after it.
    Catalogue.Add("POtherOrderSpr", registerOfOrders() + businessTrip() + holiday(), std::move(hooks));
}
