// The kinds of length of service and the employees' experience: one
// employee's records (SLEEXP), the register over all employees (SLEEXP2) on
// the same table, and the virtual input form; the cards show the current
// experience through the stored script RusExperience.

#include "references/ReferenceCatalogue.h"

#include <string>
#include <vector>

namespace {

// The order of the two choices in TypeOfIncrease matters: scriptK compares the value with 0, the
// first one, to decide whether the kind's own Increase is used. The closing newline matters too,
// since catalogue() appends the next K row straight after this text.
const char* const kExperienceKinds = R"CAT(
K|16|Experience|Виды стажа|marks
T|sl_ExperienceList|Справочник. Виды стажа.|Name||SLEXP||1|builder|
B|1|Name|0|80|Вид стажа|200|req uniq|||||||
B|2|IsMain|9||Основной|60|uniq|||||||
B|3|TypeOfIncrease|10|50|Тип увеличения стажа|200|||||Фиксированное ежемесячное увеличение;Ежемесячное увеличение указывается персонально|||
B|4|Increase|3|3.0|Увеличение стажа|80||||||||
)CAT";

// S: the text of the experience from RusExperience, when a date is set.
std::vector<std::string> stepS() {
    // Expects d1 and d2 in the script, and the constants DateBegin, DateEnd and Experience already
    // set, because RusExperience takes its input from them and leaves its answer in a constant.
    // One date is enough to run it: with an end date, no start and Experience 14 the text is '1
    // год 2 месяца', the months alone. With neither date the text is emptied, so that none stays
    // from earlier values. The lines carry an indent of two spaces and leave the enclosing begin
    // and end to the caller.
    return {"  if (d1 > StrToDate('01.01.1901')) or  (d2 > StrToDate('01.01.1901')) then begin",
            "    RunScript('RusExperience');",
            "    ss := GetConst('RusExperience');",
            "    ExperienceValue.Text := ss;",
            "  end else",
            "    ExperienceValue.Text := '';"};
}

// D: the counted period ends at the as-of date, or at the end date when it
// comes first or no as-of date is set.
std::vector<std::string> stepD(const std::string& In) {
    // A date not after 01.01.1901 counts as not set. With an as-of date of 31.12.2020 and an end
    // of 30.06.2020 the first test moves d2 back to 30.06.2020, and the constant DateEnd becomes
    // 01.07.2020. Without an as-of date the first test fails and the second takes the end date. If
    // both are zero, d2 + 1 is 1, still below the limit, so RusExperience sees an open period and
    // counts to today. In is only the indent of the block the lines go into.
    return {In + "d1 := DateBegin.Date;",
            In + "d2 := DateEnd2.Date;",
            In + "if (DateEnd2.Date > DateEnd.Date) and (DateEnd.Date > StrToDate('01.01.1901'))",
            In + "then d2 := DateEnd.Date;",
            In + "if (d2 < StrToDate('01.01.1901'))",
            In + "then d2 := DateEnd.Date;",
            In + "SetConst('DateBegin', d1);",
            In + "SetConst('DateEnd', d2 + 1);",
            In + "SetConst('Experience', Experience.Value);"};
}

// Takes the list by value, so the caller's lines stay as they are. It is meant for stepS, whose
// indent is fixed, when its lines go inside a further begin block; stepD gets its indent as an
// argument instead.
std::vector<std::string> indented(std::vector<std::string> Lines, const std::string& In) {
    for (std::string& l : Lines) l = In + l;
    return Lines;
}

// K: a kind with a fixed increase gives it and hides the field.
std::string scriptK() {
    // Belongs to IdExperience and reads the chosen kind through its DataSet. Both branches set the
    // visibility, since the user may go from a fixed kind to a personal one and back. A fixed kind
    // with 3 writes 3 into Increase and hides it; a personal kind then shows the field, still with
    // 3, until it is edited. In the filter form nothing is touched, so a filter on the kind does
    // not fill in a value for Increase.
    return CatalogueLines("S|", {"begin",
                        "  if (Form.IsFiltr = 0) then begin",
                        "    if (IdExperience.DataSet.TypeOfIncrease = 0) then begin",
                        "      Increase.Value := IdExperience.DataSet.Increase;",
                        "      Increase.Visible := False;",
                        "      Increase.Label.Visible := False;",
                        "    end else begin",
                        "      Increase.Visible := True;",
                        "      Increase.Label.Visible := True;",
                        "    end;",
                        "  end;",
                        "end"});
}

// The organisations' attribute and the text script, made once whatever the marks.
std::string commonRows() {
    // Goes directly under each K row that uses it. The attribute's name has to match the one
    // OrgName refers to as ~Организация (Стаж), and the L row has to match the hook's key. Each
    // row ends with its own newline because the T row is appended right behind.
    std::string out = "R|attribute|Организация (Стаж)\n"
                      "R|script|Управление персоналом. Скрипты справочников|RusExperience|Стаж: текст по месяцам и датам\n"
                      "L|{@@RUSEXPERIENCE}\n";
    return out;
}

// The fields of both definitions of sl_EmployeeExperience; they differ in
// the employee, the as-of date's visibility and the script of Experience.
std::string experienceFields(bool Register) {
    // The B numbers run on through both branches: each adds fields 2 and 3, so the shared rows
    // after them can start at 4. A field added to one branch only would shift or double the
    // numbers of the rest.
    std::string out = "B|1|ExperienceValue|0|25|Текущий стаж|no|virtual|||||||\n";
    if (Register) {
        out += "B|2|IdEmployee|2||ФИО|150|||3;sl_EmployeeList|||||\n";
        out += "B|3|DateEnd2|4||Стаж считать на дату|100|||3;sl_EmployeeList|||||\n";
    } else {
        // One employee's list is opened from the card, which links its ID to IdEmployee, so the
        // field is a hidden number here and not a choice from the employees' list.
        out += "B|2|IdEmployee|3|10|IdEmployee|no|hidden|||||||\n";
        out += "B|3|DateEnd2|4||Стаж считать на дату|100|hidden|||||||\n";
    }
    // The script has to follow this row at once, since S rows belong to the field above them.
    out += "B|4|IdExperience|2||Вид стажа|150|||3;sl_ExperienceList|||||\n" + scriptK();
    out += "B|5|Experience|3|4.0|Стаж (мес.)|100|||3;sl_ExperienceList|||||\n";
    if (Register) {
        // In the filter form there is no single period to count, so the else branch hides
        // ExperienceValue with its label. The lines of stepS get two more spaces because they
        // stand inside the if block.
        std::vector<std::string> e2{"begin", "  if (Form.IsFiltr=0) then begin"};
        for (const std::string& l : stepD("    ")) e2.push_back(l);
        for (const std::string& l : indented(stepS(), "  ")) e2.push_back(l);
        e2.insert(e2.end(), {"  end else begin", "    ExperienceValue.Visible := False;",
                             "    ExperienceValue.Label.Visible := False;", "  end;", "end"});
        out += CatalogueLines("S|", e2);
    } else {
        // Does not use stepD: d2 is DateEnd2 as it stands, without a comparison with DateEnd. A
        // zero DateEnd2 gives the constant 1, which RusExperience takes for an open period.
        std::vector<std::string> e1{"begin",
                                    "  d1 := DateBegin.Date;",
                                    "  d2 := DateEnd2.Date;",
                                    "  SetConst('DateBegin', d1);",
                                    "  SetConst('DateEnd', d2 + 1);",
                                    "  SetConst('Experience', Experience.Value);"};
        for (const std::string& l : stepS()) e1.push_back(l);
        e1.push_back("end");
        out += CatalogueLines("S|", e1);
    }
    out += "B|6|DateBegin|4||Начиная с даты|100|||3;sl_ExperienceList|||||\n"
           "B|7|DateEnd|4||Заканчивая датой|100|||3;sl_ExperienceList|||||\n"
           "B|8|Increase|3|3.0|Увеличение стажа|100|||3;sl_ExperienceList|||||\n"
           "B|9|OrgName|1|200|Организация|no:80|||0,~Организация (Стаж)|||||\n"
           "B|10|IdPost|2||Должность|no:80|||3;sl_PostList|||||\n";
    return out;
}

// Appends the definitions to one text in the order of their K numbers, 16 to 19. Within a
// definition the K row comes first, then the common rows, the T row, the form's X scripts and the
// fields. Each piece has to end with a newline, as nothing is put between them.
std::string catalogue() {
    std::string c = kExperienceKinds;

    // One employee's records, opened from the employee's card. The focus
    // script counts to the end date and hands RusExperience the day after
    // it in DateEnd, the constant the script reads.
    c += "K|17|EmployeeExperience|Стаж сотрудников|marks\n" + commonRows();
    // SLEEXP is the code by which the Experience field of the employee's card names this list, so
    // the two have to be changed together. The register below shares the name
    // sl_EmployeeExperience and differs by its code, SLEEXP2.
    c += "T|sl_EmployeeExperience|Стаж сотрудников|IdExperience||SLEEXP||1|builder|\n";
    c += CatalogueLines("X|OnActivateScript|", {"begin", "  IdExperience.FilterText := 'Status>=0';",
                                       "  ExperienceValue.TabStop := False;", "  ss := IdExperience.SetFocus;", "end"});
    // The day added to d2 makes the last day count. From 01.03.2020 to 31.05.2020 the constant is
    // 01.06.2020 and the text is '3 месяца'; without the added day it would be '2 месяца 30 дней'.
    std::vector<std::string> focus{"begin",
                                   "  d1 := DateBegin.Date;",
                                   "  d2 := DateEnd.Date;",
                                   "  SetConst('DateBegin', d1);",
                                   "  SetConst('DateEnd', d2 + 1);",
                                   "  SetConst('Experience', Experience.Value);"};
    for (const std::string& l : stepS()) focus.push_back(l);
    focus.push_back("end");
    c += CatalogueLines("X|OnChangeFocusScript|", focus);
    c += experienceFields(false);

    // The register over all employees.
    c += "K|18|EmployeeExperience2|Реестр ввода стажа сотрудников|marks\n" + commonRows();
    c += "T|sl_EmployeeExperience|Реестр стажа сотрудников|IdExperience||SLEEXP2||1|builder|\n";
    // Starts at IdEmployee, because here the employee is chosen in the record; the list of one
    // employee starts at the kind instead.
    c += CatalogueLines("X|OnActivateScript|", {"begin", "  IdExperience.FilterText := 'Status>=0';",
                                       "  ExperienceValue.TabStop := False;", "  ss := IdEmployee.SetFocus;", "end"});
    // Skips the count in the filter form. It needs no else branch, as the script of Experience is
    // the one that hides the text field there.
    std::vector<std::string> focus2{"begin", "  if (Form.IsFiltr=0) then begin"};
    for (const std::string& l : stepD("    ")) focus2.push_back(l);
    for (const std::string& l : indented(stepS(), "  ")) focus2.push_back(l);
    focus2.insert(focus2.end(), {"  end;", "end"});
    c += CatalogueLines("X|OnChangeFocusScript|", focus2);
    c += experienceFields(true);

    // The virtual input form: values in and out through constants.
    c += "K|19|EmployeeExperience3|Форма ввода стажа сотрудников|marks\n" + commonRows();
    c += "T|sl_VEmployeeExperience|Ввод стажа сотрудников|||SLVEEXP||1|builder|virtual\n";
    // Whoever opens the form has to set these constants beforehand. They are read before SetFocus,
    // which stands last: the focus script writes DateBegin, DateEnd and Experience again, with
    // DateEnd a day later, so reading after it could bring in the counted date instead of the one
    // handed over.
    c += CatalogueLines("X|OnActivateScript|", {"begin",
                                       "  Form.Caption := GetConst('Form.Caption');",
                                       "  DateBegin.Text := Str(GetConst('DateBegin'));",
                                       "  DateEnd.Text := Str(GetConst('DateEnd'));",
                                       "  DateEnd2.Text := Str(GetConst('DateEnd2'));",
                                       "  Experience.Value := GetConst('Experience');",
                                       "  ExperienceValue.TabStop := False;",
                                       "  OrgName.Code := Str(GetConst('OrgName'));",
                                       "  IdPost.Id := GetConst('IdPost');",
                                       "  ss := DateBegin.SetFocus;",
                                       "end"});
    // Kept in a variable because it serves twice, as the form's focus script and as the script of
    // Experience, so both show the same text. Unlike the register's script it has no filter test,
    // hence the indent of two for stepD and stepS as it is.
    std::vector<std::string> focus3{"begin"};
    for (const std::string& l : stepD("  ")) focus3.push_back(l);
    for (const std::string& l : stepS()) focus3.push_back(l);
    focus3.push_back("end");
    c += CatalogueLines("X|OnChangeFocusScript|", focus3);
    // Overwrites what the focus script left in the same constants. That script stores d2 + 1 in
    // DateEnd for counting; here DateEnd goes out as entered, 30.06.2020 and not 01.07.2020, and
    // as text in dd.mm.yyyy. IsSaved is set in this script alone, so it is what tells a written
    // form from one that was closed; the caller has to reset it before opening.
    c += CatalogueLines("X|OnWriteDataScript|", {"begin",
                                        "  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));",
                                        "  SetConst('DateEnd', FormatDateTime('dd.mm.yyyy', DateEnd.Date));",
                                        "  SetConst('Experience', Experience.Value);",
                                        "  SetConst('OrgName', OrgName.CodeText);",
                                        "  SetConst('IdPost', IdPost.Id);",
                                        "  SetConst('IsSaved', 1);",
                                        "end"});
    // The form has its own fields and does not use experienceFields, since it has no employee,
    // kind or increase. DateEnd2 is hidden but needed: the script takes the as-of date from it.
    c += "B|1|DateEnd2|4||Стаж считать на дату|100|hidden|||||||\n"
         "B|2|ExperienceValue|0|25|Текущий стаж|no:100|virtual|||||||\n"
         "B|3|Experience|3|4.0|Стаж (мес.)|100||||||||\n";
    // Has to stay between fields 3 and 4 to belong to Experience.
    c += CatalogueLines("S|", focus3);
    c += "B|4|DateBegin|4||Начиная с даты|100||||||||\n"
         "B|5|DateEnd|4||Заканчивая датой|100||||||||\n"
         "B|6|OrgName|1|200|Организация|no:80|||0,~Организация (Стаж)|||||\n"
         "B|7|IdPost|2||Должность|no:80|||3;sl_PostList|||||\n";
    return c;
}

// RusExperience: the months of Experience plus the period from DateBegin to
// DateEnd (the day after the period's last day; today while it is open) as
// "N лет M месяцев D дней", each part with its Russian plural and left out
// when it is 0, into the constant RusExperience.
std::vector<std::string> rusExperienceLines() {
    // DateOf accepts both forms the cards store, a date as text or as a number, and gives 0 for an
    // empty constant. Days below zero borrow the length of the month before d2: from 15.01.2020 to
    // 10.03.2020 there are 2 months and -5 days, which become 1 month and -5 + 29 = 24 days, '1
    // месяц 24 дня'. January borrows from December of the year before. Only months join
    // Experience: 10 and 3 make 13, '1 год 1 месяц'. Plural tests 11 to 14 first, so 11 gives
    // 'лет' but 21 gives 'год'.
    return {
        "function Plural(N: Integer; One, Few, Many: String): String;",
        "var m10, m100: Integer;",
        "begin",
        "  m10 := N mod 10;",
        "  m100 := N mod 100;",
        "  if (m100 >= 11) and (m100 <= 14) then Result := Many",
        "  else if m10 = 1 then Result := One",
        "  else if (m10 >= 2) and (m10 <= 4) then Result := Few",
        "  else Result := Many;",
        "  Result := IntToStr(N) + ' ' + Result;",
        "end;",
        "",
        "function DateOf(Name: String): Extended;",
        "var v: Variant;",
        "begin",
        "  Result := 0;",
        "  v := GetConst(Name);",
        "  if VarToStr(v) <> '' then",
        "    try",
        "      Result := StrToDate(VarToStr(v));",
        "    except",
        "      Result := v;",
        "    end;",
        "end;",
        "",
        "var",
        "  d1, d2: Extended;",
        "  y1, m1, dd1, y2, m2, dd2: Word;",
        "  Years, Months, Days, Total: Integer;",
        "  s: String;",
        "begin",
        "  Total := Round(StrToFloatDef(VarToStr(GetConst('Experience')), 0));",
        "  Days := 0;",
        "  d1 := DateOf('DateBegin');",
        "  d2 := DateOf('DateEnd');",
        "  if d1 > StrToDate('01.01.1901') then begin",
        "    if d2 < StrToDate('01.01.1901') then d2 := Date;",
        "    if d2 > d1 then begin",
        "      DecodeDate(d1, y1, m1, dd1);",
        "      DecodeDate(d2, y2, m2, dd2);",
        "      Months := (y2 - y1) * 12 + (m2 - m1);",
        "      Days := dd2 - dd1;",
        "      if Days < 0 then begin",
        "        Months := Months - 1;",
        "        if m2 = 1 then Days := Days + DaysInMonth(y2 - 1, 12)",
        "        else Days := Days + DaysInMonth(y2, m2 - 1);",
        "      end;",
        "      Total := Total + Months;",
        "    end;",
        "  end;",
        "  Years := Total div 12;",
        "  Months := Total mod 12;",
        "  s := '';",
        "  if Years > 0 then s := Plural(Years, 'год', 'года', 'лет');",
        "  if Months > 0 then begin",
        "    if s <> '' then s := s + ' ';",
        "    s := s + Plural(Months, 'месяц', 'месяца', 'месяцев');",
        "  end;",
        "  if Days > 0 then begin",
        "    if s <> '' then s := s + ' ';",
        "    s := s + Plural(Days, 'день', 'дня', 'дней');",
        "  end;",
        "  SetConst('RusExperience', s);",
        "end.",
    };
}

} // namespace

// The text is built anew by catalogue() on each call and handed over together with the one script
// its definitions share.
void QuaxelReferenceCataloguePart_ExperienceSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks hooks;
    // The key follows the capitals of the row L|{@@RUSEXPERIENCE}, not the mixed case of the
    // script's name in the R row. That row comes from commonRows and so appears in three
    // definitions, all served by this single hook.
    hooks.Lines["RUSEXPERIENCE"] = [](TReferenceSetWork&) { return rusExperienceLines(); };
    // The move comes last, since hooks must not be relied on to hold its entries afterwards.
    Catalogue.Add("ExperienceSpr", catalogue(), std::move(hooks));
}
