// The personnel orders: the register with a page per kind of order, the
// line forms of the four kinds over sl_PersonalOrder (SLPO1-SLPO4), the
// orders of past periods, and the staff-list orders with their three line
// forms over sl_StaffOrder (SLSO1-SLSO3). The fields that orders may change
// come from the settings ChangedFieldList and become lines of the cards'
// scripts.

#include "core/data/AppHooks.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Composes the catalogue text of the order forms from this raw string and four builder functions,
// and adds it in one call together with its hooks. Small helpers return lists of script lines;
// wrapped puts begin and end round them, and CatalogueLines turns them into X| or S| text. Marks
// such as {@@PO_SLPO1_ON} stay in the text and match keys in hooks.Lines, whose functions read the
// settings when they are called. The scripts share state through constants: the register sets
// IsLastData and DateDoc, and the line forms read them.
const char* const kPersonalOrders = R"CAT(
K|46|POrder0|Приказы. Остатки на начало|marks
T|sl_POrder0|Кадровые приказы прошлых периодов.|NDoc||SLPO0||1|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  IdDiv_ := Str(GetConst('IdDivision'));
X|OnActivateScript|  IdDiv := StrToFloatDef(IdDiv_, 0);
X|OnActivateScript|  if (IdDiv > 0) then begin
X|OnActivateScript|    IdDivision.Id := IdDiv;
X|OnActivateScript|    IdDivision.Enabled := False;
X|OnActivateScript|  end else
X|OnActivateScript|    IdDivision.Enabled := True;
X|OnActivateScript|  IdDivision.FilterText := 'Status>=0';
X|OnActivateScript|  if (Form.IsNewRecord=1) and (OrderType.ItemIndex<=0)
X|OnActivateScript|  then OrderType.ItemIndex := 1;
X|OnActivateScript|end
B|1|NDoc|0|10|Номер документа|yes|req upper|||||||
B|2|DateDoc|4||Дата документа|yes|req|||||||
B|3|OrderType|10|40|Тип приказа|yes|req||||\rПрием на работу\rПеревод\rУвольнение\rИзменение картотеки|||
B|4|IdDivision|2||В подразделение|200|req||3,sl_DivisionList|||||
B|5|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||
S|begin
S|  FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id);
S|  IdDiv_ := Str(GetConst('IdDivision'));
S|  IdDiv := StrToFloatDef(IdDiv_, 0);
S|  if (IdDiv > 0)
S|  then FilterText_ := FilterText_ + ' and IdDivision=' + IdDiv_;
S|  IdEmployeeKart.FilterText := FilterText_;
S|  if (IDEMPLOYEEKARt.Id <= 0) and (IdEmployee.Id > 0) then begin
S|    cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);
S|    if (cnt = 1)
S|    then IdEmployeeKart.Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);
S|  end;
S|end
B|6|IdEmployeeKart|2||Табельный номер|80|req||3,sl_EmployeeKart|||||
S|begin
S|  if (IdDivision.Id <= 0)
S|  then IdDivision.Id := IdEmployeeKart.Dataset.IdDivision;
S|  if (IdPost.Id <= 0)
S|  then IdPost.Id := IdEmployeeKart.Dataset.IdPost;
S|  if (IdPayCategory.Id <= 0)
S|  then IdPayCategory.Id := IdEmployeeKart.Dataset.IdPayCategory;
S|  if (SummaRate.Value = 0)
S|  then SummaRate.Value := IdEmployeeKart.Dataset.SummaRate;
S|  if (TariffRate.Value = 0)
S|  then TariffRate.Value := IdEmployeeKart.Dataset.TariffRate;
S|end
B|7|IdPost|2||На должность|100|||3,sl_PostList|||||
B|8|IdPayCategory|2||Категория оплаты|no:100|||3,sl_PayCategoryList|||||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    SummaRate.Visible := (IdPayCategory.DataSet.IsInputSummaRate=1);
S|    SummaRate.Label.Visible := (IdPayCategory.DataSet.IsInputSummaRate=1);
S|    TariffRate.Visible := (IdPayCategory.DataSet.IsInputTariffRate=1);
S|    TariffRate.Label.Visible := (IdPayCategory.DataSet.IsInputTariffRate=1);
S|  end;
S|end
B|9|SummaRate|3|10.2|Оклад|80||||||||
B|10|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||
B|11|DogovorN|0|20|Договор номер|80||||||||
B|12|DogovorDate|4||Договор от|80||||||||
B|13|Prim1|1|200|Условие приема|80|||3,sl_PrimList|||||
)CAT";

// A line's employee card: the one card of the employee (in the caller's
// division) is chosen by itself. Card names the card field.
std::vector<std::string> employeeLookup(const std::string& Card) {
    // The same FilterText_ goes to the card field and to both queries, so a card chosen by itself
    // is also one the field offers. For employee 12 in division 3 it reads 'IdEmployee=12 and
    // Status >= 0 and IdDivision=3'; with a division of 0 the last condition is left off. Two
    // matching cards, or none, leave the field for the user, and a card already chosen is not
    // replaced.
    return {"  FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status >= 0';",
            "  IdDiv_ := Str(GetConst('IdDivision'));",
            "  IdDiv := StrToFloatDef(IdDiv_, 0);",
            "  if (IdDiv > 0)",
            "  then FilterText_ := FilterText_ + ' and IdDivision=' + IdDiv_;",
            "  " + Card + ".FilterText := FilterText_;",
            "  if (" + UpperCaseRus(Card) + ".Id <= 0) and (IdEmployee.Id > 0) then begin",
            "    cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);",
            "    if (cnt = 1)",
            "    then " + UpperCaseRus(Card) + ".Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);",
            "  end;"};
}

// Body is taken by value, so the caller's list stays as it was. The helpers that return bare
// statements, such as employeeLookup and useStaff, must pass through here or be put between a
// hand-written begin and end; payCategory, staffScript and isStaffScript are wrapped already and
// must not be wrapped again.
std::vector<std::string> wrapped(std::vector<std::string> Body) {
    Body.insert(Body.begin(), "begin");
    Body.push_back("end");
    return Body;
}

// The hire card's lookup runs only for orders of past periods (an existing card).
std::vector<std::string> lastDataLookup(const std::string& Card) {
    // The constant IsLastData is set to 1 or 0 by the check box of that name in the register, so
    // the header's choice decides whether this block runs in a line form. The extra two spaces
    // only keep the nested script readable.
    std::vector<std::string> out{"  if (GetConst('IsLastData')=1) then begin"};
    for (const std::string& l : employeeLookup(Card)) out.push_back("  " + l);
    out.push_back("  end;");
    return out;
}

// The rates shown as the pay category asks for them.
std::vector<std::string> payCategory() {
    // Each rate and its label are switched together, because the label is a control of its own and
    // would otherwise stay on the form alone. Only visibility changes here: a rate entered before
    // the category was changed keeps its value. When Form.IsFiltr is not 0 nothing is touched.
    return wrapped({"  if (Form.IsFiltr = 0) then begin",
                    "    if (IdPayCategory.DataSet.IsInputSummaRate=1) then begin",
                    "      SummaRate.Visible := True;",
                    "      SummaRate.Label.Visible := True;",
                    "    end else begin",
                    "      SummaRate.Visible := False;",
                    "      SummaRate.Label.Visible := False;",
                    "    end;",
                    "    if (IdPayCategory.DataSet.IsInputTariffRate=1) then begin",
                    "      TariffRate.Visible := True;",
                    "      TariffRate.Label.Visible := True;",
                    "    end else begin",
                    "      TariffRate.Visible := False;",
                    "      TariffRate.Label.Visible := False;",
                    "    end;",
                    "  end;"});
}

// Values taken from the chosen staff position; Always: also over a rate
// that is locked (variant 1), else only over an empty one.
std::vector<std::string> staffScript(bool Always) {
    // The two conditions differ only for a locked rate that already has a value. With 500 in a
    // locked SummaRate and 700 in the position, Always gives 700, while the other variant keeps
    // 500. With the field open, both variants keep 500, and both fill a rate of 0.
    const std::string summa = Always ? "(SummaRate.Value = 0) or not SummaRate.Enabled" : "(SummaRate.Value = 0)";
    const std::string tariff = Always ? "(TariffRate.Value = 0) or not TariffRate.Enabled" : "(TariffRate.Value = 0)";
    // Division, post, categories and work time norm are overwritten each time this runs with a
    // position chosen; only the two rates are tested first. The IdStaff.Id > 0 test keeps an
    // emptied position from wiping the fields with values of no record.
    return wrapped({"  if (Form.IsFiltr = 0) and (IdStaff.Id > 0) then begin",
                    "    IdDivision.Id := IdStaff.DataSet.IdDivision;",
                    "    IdPost.Id := IdStaff.DataSet.IdPost;",
                    "    IdWCategory.Id := IdStaff.DataSet.IdWCategory;",
                    "    IdPayCategory.Id := IdStaff.DataSet.IdPayCategory;",
                    "    IdWTNorm.Id := IdStaff.DataSet.IdWTNorm;",
                    "    if " + summa,
                    "    then SummaRate.Value := IdStaff.DataSet.SummaRate;",
                    "    if " + tariff,
                    "    then TariffRate.Value := IdStaff.DataSet.TariffRate;",
                    "  end;"});
}

// The fields that orders may change are locked while a staff position gives them.
std::vector<std::string> isStaffScript(const std::string& Alias) {
    // IdDivision is locked and opened here directly, whatever the setting says; the other fields
    // come from the two marks. Alias becomes part of the mark's name, so it must have both hooks
    // registered at the end of the file: SLPO1 gives PO_SLPO1_OFF and PO_SLPO1_ON. A mark takes a
    // whole line because its hook returns whole lines.
    return wrapped({"  if IsStaff.Checked then begin",
                    "    IdStaff.Visible := True;",
                    "    IdStaff.Label.Visible := True;",
                    "    IdDivision.Enabled := False;",
                    "{@@PO_" + Alias + "_OFF}",
                    "  end else begin",
                    "    IdStaff.Visible := False;",
                    "    IdStaff.Label.Visible := False;",
                    "    IdDivision.Enabled := True;",
                    "{@@PO_" + Alias + "_ON}",
                    "  end;"});
}

// How the staff list is used: offered, the only source, or not at all.
std::vector<std::string> useStaff() {
    // Besides setting the controls, these lines leave the script variable UseStaff behind, and the
    // hire and transfer scripts test it afterwards, so they must be appended first. An absent or
    // non-numeric setting becomes 0 and ends in the last branch, as does a number other than 1 and
    // 2. In mode 2 the box is ticked and locked, so the user cannot leave the staff list.
    return {"  UseStaff := StrToFloatDef(GETSALARYSETTINGVALUE('UseStaff'), 0);",
            "  if (UseStaff = 1) then begin",
            "{  Можно из штатного расписания  }",
            "    IsStaff.Enabled := True;",
            "    IsStaff.Visible := True;",
            "    IdStaff.Visible := IsStaff.Checked;",
            "    IdStaff.Label.Visible := IsStaff.Checked;",
            "  end else if (UseStaff = 2) then begin",
            "{  Только из штатного расписания  }",
            "    IsStaff.Checked := True;",
            "    IsStaff.Enabled := False;",
            "    IsStaff.Visible := True;",
            "    IdStaff.Visible := True;",
            "    IdStaff.Label.Visible := True;",
            "  end else begin",
            "{  Не используем штатное расписание  }",
            "    IsStaff.Checked := False;",
            "    IsStaff.Visible := False;",
            "    IdStaff.Visible := False;",
            "    IdStaff.Label.Visible := False;",
            "  end;"};
}

// Chooses between an existing card and a new number. With IsLastData at 1 the card field is shown
// and TNum is locked, since the card's own script then copies the number from the chosen card.
// Otherwise the card field is hidden and the number is open for typing.
std::vector<std::string> lastDataCard() {
    return {"  IsLastData := GetConst('IsLastData');",
            "  if (IsLastData = 1) then begin",
            "    IdEmployeeKart.Visible := True;",
            "    IdEmployeeKart.Label.Visible := True;",
            "    TNum.Enabled := False;",
            "  end else begin",
            "    IdEmployeeKart.Visible := False;",
            "    IdEmployeeKart.Label.Visible := False;",
            "    TNum.Enabled := True;",
            "  end;"};
}

// Gives one line per name, for example "  IdPost.FilterText := 'Status>=0';" for IdPost. The names
// are not checked, so a caller must pass only fields that its form has. The line replaces a filter
// set earlier in the same script, which makes the place where it is appended matter.
std::vector<std::string> filters(std::vector<std::string> Fields) {
    std::vector<std::string> out;
    for (const std::string& f : Fields) out.push_back("  " + f + ".FilterText := 'Status>=0';");
    return out;
}

// Adds copies at the end and keeps the order of From, on which the scripts depend. To and From
// must be different lists, because a vector may not insert a range of its own elements.
void append(std::vector<std::string>& To, const std::vector<std::string>& From) { To.insert(To.end(), From.begin(), From.end()); }

// Shared by the hire and transfer forms, which both have all seven fields. Adding a name here puts
// a line into both scripts, so the field must exist in both forms; the card-change form passes its
// own shorter list.
const std::vector<std::string> kLineFilters{"IdDivision", "IdPost", "IdWCategory", "IdPayCategory", "IdWorkerStatus",
                                            "IdWTNorm", "Prim1"};

// Builds the hire and then the transfer, two forms over one table told apart by their aliases
// SLPO1 and SLPO2. In each, the K| and T| lines come first, then the form's X| scripts, then the
// B| fields, with a field's S| lines directly behind its B| line. Text appended between a field
// and its script would separate the two.
std::string hireAndTransfer() {
    std::string c;
    // A position may be chosen first and the box unticked later, which hides the position field
    // but leaves its Id. Setting it to 0 on writing keeps that leftover from being stored with the
    // line. Both forms use the same script.
    const std::string writeStaff = CatalogueLines("X|OnWriteDataScript|", {"begin", "  if not IsStaff.Checked", "  then IdStaff.Id := 0;", "end"});
    // Copies the number only for orders of past periods, where TNum is locked and the card is the
    // source. In a current order the condition fails and the number typed by the user is left
    // alone.
    const std::string cardScript =
        CatalogueLines("S|", wrapped({"  if (GetConst('IsLastData') = 1)", "  then TNum.Text := IdEmployeeKart.Dataset.TNum;"}));

    // The hire.
    c += "K|47|PersonalOrder1|Приказы. Содержимое приказа о приеме на работу|marks\n";
    c += "T|sl_PersonalOrder|Кадровые приказы. Содержимое приказа о приеме на работу.|||SLPO1||2|builder|hide\n";
    std::vector<std::string> a1{"begin"};
    append(a1, lastDataCard());
    // Page2 holds the TaxData field added further down with page=2, so hiding the tab hides the
    // whole income table. Only the value 1 shows it; an absent setting becomes 0 and the hire has
    // a single page.
    append(a1, {"  InputTaxData := StrToFloatDef(GETSALARYSETTINGVALUE('poInputTaxData'), 0);",
                "  Form.Page2.TabVisible := (InputTaxData = 1);", "  Form.Page1.Caption := 'Приказ';",
                "  Form.Page2.Caption := 'Сведения о доходах';"});
    // This has to stand before the division block, which tests UseStaff to decide whether the
    // staff positions need a filter.
    append(a1, useStaff());
    // A division constant above 0 presets the division, locks it and narrows the staff positions
    // to it: for division 3 the filter is 'Status >= 0 and IdDivision=3'. A constant that is 0 or
    // not a number leaves the division open and offers the positions of all divisions with Status
    // >= 0.
    append(a1, {"  IdDiv_ := Str(GetConst('IdDivision'));",
                "  IdDiv := StrToFloatDef(IdDiv_, 0);",
                "  if (IdDiv > 0) then begin",
                "    IdDivision.Id := IdDiv;",
                "    IdDivision.FilterText := 'Id=' + IntToStr(IdDiv);",
                "    IdDivision.Enabled := False;",
                "    if (UseStaff > 0)",
                "    then IdStaff.FilterText := 'Status >= 0 and IdDivision=' + IntToStr(IdDiv);",
                "  end else begin",
                "    IdDivision.Enabled := True;",
                "    IdDivision.FilterText := 'Status>=0';",
                "    if (UseStaff > 0)",
                "    then IdStaff.FilterText := 'Status >= 0';",
                "  end;"});
    append(a1, filters(kLineFilters));
    a1.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a1) + writeStaff;
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", wrapped(lastDataLookup("IdEmployeeKart")));
    c += "B|3|IdEmployeeKart|2||Табельный номер (куда)|80|req||3,sl_EmployeeKart|||||\n" + cardScript;
    // The mark {@TNUMLENGTH} has one @ and stands inside a field line for a single value. The
    // hooks of this file answer only the {@@...} marks that take whole lines, so a new value of
    // this kind cannot be supplied from here in the same way.
    c += "B|4|TNum|0|{@TNUMLENGTH}|Присвоить табельный номер|80|req upper|||||||\n"
         "B|5|ActionDate|4||Принять на работу с|80|req|||||||\n"
         "B|6|DateEnd|4||Принять временно до|80||||||||\n";
    // Ticking or unticking the box runs the lock script, so the marks inside it must be those of
    // this form's own alias. SLPO1 given to the transfer would check the setting against the wrong
    // field list.
    c += "B|7|IsStaff|9||Из штатного расписания|80||||||||\n" + CatalogueLines("S|", isStaffScript("SLPO1"));
    // The hire passes true: a rate locked through ChangedFieldList cannot be corrected by hand, so
    // it follows the position each time another one is chosen.
    c += "B|8|IdStaff|2||Штатное расписание|80|||3;sl_StaffList|||||\n" + CatalogueLines("S|", staffScript(true));
    c += "B|9|IdDivision|2||В подразделение|200|req||3,sl_DivisionList|||||\n"
         "B|10|IdPost|2||На должность|100|||3,sl_PostList|||||\n"
         "B|11|IdWCategory|2||Категория кадрового состава|no:100|||3,sl_WCategoryList|||||\n"
         "B|12|IdWorkerStatus|2||Статус сотрудника|120|req||3,sl_WorkerStatusList|||||\n";
    c += "B|13|IdPayCategory|2||Категория оплаты|no:120|||3,sl_PayCategoryList|||||\n" + CatalogueLines("S|", payCategory());
    // TaxData is placed on page 2, the tab that the activation script shows or hides by
    // poInputTaxData. Moving the field to another page means changing that script too.
    c += "B|14|SummaRate|3|10.2|Оклад|80||||||||\n"
         "B|15|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||\n"
         "B|16|IdWTNorm|2||График рабочего времени|120|||3,SL_WTNORMLIST|||||\n"
         "B|17|DogovorN|0|20|Договор номер|80||||||||\n"
         "B|18|DogovorDate|4||Договор от|80||||||||\n"
         "B|19|TryMonth|3|5.1|С испытательны сроком (мес.)|30||||||||\n"
         "B|20|Prim1|1|200|Условие приема|30|||3,sl_PrimList|||||\n"
         "B|21|TaxData|12||Сведения о доходах|no:30|virtual page=2|Сведения о доходах с предыдущего места работы|3,sl_POTaxData|||ID|IdPersonalOrder|\n";

    // The transfer.
    c += "K|48|PersonalOrder2|Приказы. Содержимое приказа о переводе на другое место работы|marks\n";
    c += "T|sl_PersonalOrder|Кадровые приказы. Содержимое приказа о переводе на другое место работы.|||SLPO2||1|builder|hide\n";
    std::vector<std::string> a2{"begin"};
    append(a2, lastDataCard());
    append(a2, useStaff());
    // Reads the variable left by useStaff, so it comes after it. Once the staff list is in use, in
    // mode 1 or 2, the transfer offers just the positions that have a vacancy left.
    append(a2, {"  if (UseStaff > 0)", "  then IdStaff.FilterText := 'Status >= 0 and VacancyCount > 0';",
                "  IdEmployee.FilterText := 'Status >= 0';"});
    append(a2, filters(kLineFilters));
    a2.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a2);
    // Compares the flag of the worker status on the old card with that of the new status. Going
    // from 0 to 1 is refused and the error is tied to IdWorkerStatus; 0 to 0, 1 to 1 and 1 to 0
    // pass. The old flag needs a query because the form holds only the old card, not its status
    // record.
    c += CatalogueLines("X|OnCheckErrorScript|",
               wrapped({"  IsRestrictPrivilegeOld := SqlSelect('select IsRestrictPrivilege from sl_WorkerStatusList where Id=' + "
                        "IntToStr(IdEmployeeKartWas.DataSet.IdWorkerStatus));",
                        "  IsRestrictPrivilege := IdWorkerStatus.DataSet.IsRestrictPrivilege;",
                        "  if (IsRestrictPrivilegeOld < IsRestrictPrivilege) then begin",
                        "    Form.ErrorControl := 'IdWorkerStatus';",
                        "    Form.ErrorControlMessage := 'Запрещено изменять статус сотрудника на статус с запретом применения льгот';",
                        "  end;"}));
    c += writeStaff;
    // One employee field serves two card fields. The target card is looked up only for past
    // periods, the card the employee leaves in each case. Both blocks use the same script
    // variable, but the second begins by assigning FilterText_ anew, so nothing of the first
    // filter carries over.
    std::vector<std::string> transferLookup = lastDataLookup("IdEmployeeKart");
    append(transferLookup, employeeLookup("IdEmployeeKartWas"));
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", wrapped(transferLookup));
    c += "B|3|IdEmployeeKartWas|2||Табельный номер (откуда)|80|req||3,sl_EmployeeKart|||||\n";
    c += "B|4|IdEmployeeKart|2||Табельный номер|80|req||3,sl_EmployeeKart|||||\n" + cardScript;
    // TNum carries the req mark here as in the hire, so a line needs a number in either mode:
    // typed or preset in a current order, copied from the chosen card in one of a past period.
    c += "B|5|TNum|0|{@TNUMLENGTH}|Присвоить табельный номер|80|req upper|||||||\n"
         "B|6|ActionDate|4||Перевести на новое место работы|80|req|||||||\n"
         "B|7|DateEnd|4||Перевести временно до|80||||||||\n";
    c += "B|8|IsStaff|9||Из штатного расписания|40||||||||\n" + CatalogueLines("S|", isStaffScript("SLPO2"));
    // The transfer passes false: a rate that already has a value stays when a position is chosen,
    // even if the field is locked. Only a rate of 0 is filled from the position.
    c += "B|9|IdStaff|2||Штатное расписание|120|||3;sl_StaffList|||||\n" + CatalogueLines("S|", staffScript(false));
    c += "B|10|IdDivision|2||В подразделение|120|req||3,sl_DivisionList|||||\n"
         "B|11|IdPost|2||На должность|100|||3,sl_PostList|||||\n"
         "B|12|IdWCategory|2||Категория кадрового состава|no:100|||3,sl_WCategoryList|||||\n"
         "B|13|IdWorkerStatus|2||Статус сотрудника|120|req||3,sl_WorkerStatusList|||||\n";
    c += "B|14|IdPayCategory|2||Категория оплаты|no:120|||3,sl_PayCategoryList|||||\n" + CatalogueLines("S|", payCategory());
    c += "B|15|SummaRate|3|10.2|Оклад|80||||||||\n"
         "B|16|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||\n"
         "B|17|IdWTNorm|2||График рабочего времени|120|||3,SL_WTNORMLIST|||||\n"
         "B|18|TryMonth|3|5.1|С испытательны сроком (мес.)|30||||||||\n"
         "B|19|Prim1|1|200|Причина первода|150|||3,sl_PrimList|||||\n";
    return c;
}

// Builds the dismissal SLPO3 and the card change SLPO4, also over sl_PersonalOrder. The dismissal
// needs only the card, a date and a reason. The card change works the other way round from the
// hire: it loads the present values of the card, locks them, and opens just the fields that the
// setting names.
std::string dismissalAndChange() {
    std::string c;
    c += "K|49|PersonalOrder3|Приказы. Содержимое приказа об увольнении|marks\n"
         "R|setting|bool|КАДРОВЫЕ ПРИКАЗЫ|POCloseTNum3|Нет|Освобождать табельные номера в приказах на увольнение|\n"
         "T|sl_PersonalOrder|Кадровые приказы. Содержимое приказа об увольнении.|||SLPO3||1|builder|hide\n";
    // A line added from the register takes the order's date; opened
    // elsewhere there is no date to take.
    c += CatalogueLines("X|OnActivateScript|", wrapped({"  if (Form.IsNewRecord=1) and IsExistConst('DateDoc')",
                                               "  then ActionDate.Date := StrToDate(GetConst('DateDoc'));",
                                               "  IdEmployee.FilterText := 'Status >= 0';",
                                               "  IdDismReason.FilterText := 'Status >= 0';"}));
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    // The lookup is not tied to IsLastData, because a dismissal refers to an existing card in
    // current orders as well as in past ones.
    c += "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", wrapped(employeeLookup("IdEmployeeKartWas")));
    c += "B|3|IdEmployeeKartWas|2||Табельный номер|80|req||3,sl_EmployeeKart|||||\n"
         "B|4|ActionDate|4||Уволить с ...|80|req|||||||\n"
         "B|5|IdDismReason|2||Причина увольнения|150|req||3,sl_DismReasonsList|||||\n"
         "B|6|NDocOfTask|0|10|Записка-расчет №|60|upper|||||||\n"
         "B|7|DateDocOfTask|4||Записка-расчет от|70||||||||\n";

    c += "K|50|PersonalOrder4|Приказы. Содержимое приказа на изменение картотеки|marks\n"
         "T|sl_PersonalOrder|Кадровые приказы. Содержимое приказа на изменение картотеки.|||SLPO4||1|builder|hide\n";
    // This form has no IsStaff box, so the lines of useStaff cannot be reused: they would address
    // a control that is not there. Modes 1 and 2 both show the position here, and any other value
    // hides it.
    std::vector<std::string> a4{"begin",
                                "  UseStaff := StrToFloatDef(GETSALARYSETTINGVALUE('UseStaff'), 0);",
                                "  if (UseStaff = 1) then begin",
                                "{  Можно из штатного расписания  }",
                                "    IdStaff.Visible := True;",
                                "    IdStaff.Label.Visible := True;",
                                "  end else if (UseStaff = 2) then begin",
                                "{  Только из штатного расписания  }",
                                "    IdStaff.Visible := True;",
                                "    IdStaff.Label.Visible := True;",
                                "  end else begin",
                                "{  Не используем штатное расписание  }",
                                "    IdStaff.Visible := False;",
                                "    IdStaff.Label.Visible := False;",
                                "  end;"};
    // These eight fields are locked first, and the PO_SLPO4_ON mark that follows opens the chosen
    // ones again. With the order reversed the locks would come last and the setting would have no
    // effect. With an empty setting all eight stay locked.
    for (const char* f : {"IdStaff", "IdDivision", "IdPost", "IdWCategory", "IdPayCategory", "IdWTNorm", "SummaRate", "TariffRate"})
        a4.push_back(std::string("  ") + f + ".Enabled := False;");
    // For a setting of IDPOST,SUMMARATE the mark becomes two lines, one enabling IDPOST and one
    // enabling SUMMARATE. The script language does not tell upper from lower case, so these names
    // meet the controls IdPost and SummaRate.
    append(a4, {"{@@PO_SLPO4_ON}", "  IdEmployee.Enabled := True;", "  IdEmployeeKart.Enabled := True;",
                "  IdEmployee.FilterText := 'Status >= 0';"});
    // The card has no Prim1: its filter line is left out.
    append(a4, filters({"IdDivision", "IdPost", "IdWCategory", "IdPayCategory", "IdWorkerStatus", "IdWTNorm"}));
    a4.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a4);
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", wrapped(employeeLookup("IdEmployeeKart")));
    // Choosing a card loads its present values, so the order starts from the current state and the
    // user edits only what changes. The fields are assigned without a test for old values:
    // choosing another card replaces edits already made. The locked fields are filled as well,
    // since a lock stops the user and not the script.
    c += "B|3|IdEmployeeKart|2||Табельный номер|70|req||3,sl_EmployeeKart|||||\n" +
         CatalogueLines("S|", wrapped({"  if (Form.IsFiltr = 0) then begin",
                              "    IdStaff.Id := IdEmployeeKart.DataSet.IdStaff;",
                              "    IdDivision.Id := IdEmployeeKart.DataSet.IdDivision;",
                              "    IdPost.Id := IdEmployeeKart.DataSet.IdPost;",
                              "    IdWCategory.Id := IdEmployeeKart.DataSet.IdWCategory;",
                              "    IdWorkerStatus.Id := IdEmployeeKart.DataSet.IdWorkerStatus;",
                              "    IdPayCategory.Id := IdEmployeeKart.DataSet.IdPayCategory;",
                              "    IdWTNorm.Id := IdEmployeeKart.DataSet.IdWTNorm;",
                              "    SummaRate.Value := IdEmployeeKart.DataSet.SummaRate;",
                              "    TariffRate.Value := IdEmployeeKart.DataSet.TariffRate;",
                              "  end;"}));
    c += "B|4|IdStaff|2||Штатное расписание|150|||3;sl_StaffList|||||\n"
         "B|5|IdDivision|2||В подразделение|120|req||3,sl_DivisionList|||||\n"
         "B|6|IdPost|2||На должность|100|||3,sl_PostList|||||\n"
         "B|7|IdWCategory|2||Категория кадрового состава|no:100|||3,sl_WCategoryList|||||\n"
         "B|8|IdWorkerStatus|2||Статус сотрудника|120|||3,sl_WorkerStatusList|||||\n";
    c += "B|9|IdPayCategory|2||Категория оплаты|no:120|||3,sl_PayCategoryList|||||\n" + CatalogueLines("S|", payCategory());
    c += "B|10|SummaRate|3|10.2|Оклад|80||||||||\n"
         "B|11|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||\n"
         "B|12|IdWTNorm|2||График рабочего времени|120|||3,SL_WTNORMLIST|||||\n"
         "B|13|ActionDate|4||Изменения встпают в силу с ...|80|req|||||||\n";
    return c;
}

// The register of personnel orders: the header and a page per kind of
// order; saving checks the lines of the visible page (POCheckInSave).
std::string registerOfOrders() {
    std::string c;
    // Declares what the scripts below rely on: the POLastDataBefore date, read when the document
    // date changes, and the script POCheckInSave, run when the order is checked. The L| line is a
    // mark whose hook returns the body of that script, so the mark must stay directly behind the
    // R|script line.
    c += "K|51|PersonalOrder|Приказы. Заголовки кадровых приказов|marks\n"
         "R|setting|date|КАДРОВЫЕ ПРИКАЗЫ|POLastDataBefore|01.01.2005|Данные прошлых периодов разрешено вносить до даты|\n"
         "R|script|Управление персоналом. Скрипты справочников|POCheckInSave|Проверка строк кадрового приказа при сохранении\n"
         "L|{@@POCHECKINSAVE}\n"
         "T|sl_PersonalOrderList|Кадровые приказы. Реестр документов.|NDoc||SLPO||5|builder|hide\n";
    // A new record may be a copy of another order, so the number is emptied and the status goes
    // back to the first item. The copied lines are reset too: hire and transfer lines get the
    // number "AUTO" and card 0, as they would otherwise name the cards of the source order. The
    // other two kinds have no TNUM column, so they get no update. The last step stores DateDoc for
    // the line forms.
    std::vector<std::string> a{"begin",
                               "  Form.Page1.Caption := 'Заголовок';",
                               "{  Этот скрипт нужен для копирования данных  }",
                               "  if (Form.IsNewRecord = 1) then begin",
                               "    NDoc.Text := '';",
                               "    Status.ItemIndex := 0;",
                               "    if (OrderType.ItemIndex = 1)",
                               "    then CommonQuery('dbTemp', 'update \"' + PERSONALORDER1.LOCALTABLENAME + '\" set SLPO1_TNUM=\"AUTO\", SLPO1_IdEmployeeKart=0');",
                               "    if (OrderType.ItemIndex = 2)",
                               "    then CommonQuery('dbTemp', 'update \"' + PERSONALORDER2.LOCALTABLENAME + '\" set SLPO2_TNUM=\"AUTO\", SLPO2_IdEmployeeKart=0');",
                               "  end;",
                               "  IdDiv_ := Str(GetConst('IdDivision'));",
                               "  IdDiv := StrToFloatDef(IdDiv_, 0);",
                               "  if (IdDiv > 0)",
                               "  then IdDivision.Id := IdDiv;",
                               "  IdDivision.FilterText := 'Status>=0';",
                               "  IdHolidayKind.FilterText := 'Status>=0';",
                               "  if (Form.IsFiltr = 0)",
                               "  then SetConst('DateDoc', FormatDateTime('dd.mm.yyyy', DateDoc.Date));",
                               "end"};
    c += CatalogueLines("X|OnActivateScript|", a);
    // A number is drawn only when the focus is on NDOC and the field is still empty, so a number
    // typed by the user stays and none is drawn for it. The text is padded with zeros to six
    // places: 42 becomes 000042.
    c += CatalogueLines("X|OnChangeFocusScript|",
               wrapped({"  if (CurrentControl = 'NDOC') and (NDoc.Text = '') and (Form.IsFiltr=0)",
                        "  then NDoc.Text := PadL(Str(GetIdValue('slNDoc_PersonalOrder')), 6, '0');"}));
    std::vector<std::string> check{"  LocalTableName := '';", "  ErrControl := '';", "  FieldPrefixName := '';"};
    // Page n holds the lines of kind n - 1, because Page1 is the header. For n = 3 the script
    // takes the local table of PERSONALORDER2 and the prefix SLPO2_. If no page is visible the
    // three variables stay empty, and POCheckInSave then refuses the order as one without lines.
    for (int n = 2; n <= 5; ++n) {
        const std::string k = std::to_string(n - 1);
        append(check, {"  if FORM.PAGE" + std::to_string(n) + ".TabVisible then begin",
                       "    LocalTableName := PERSONALORDER" + k + ".LOCALTABLENAME;",
                       "    ErrControl := 'PERSONALORDER" + k + "';",
                       "    FieldPrefixName := 'SLPO" + k + "_';",
                       "  end;"});
    }
    // The script called by RUNSCRIPT takes its input and gives its answer through constants.
    // CheckResult is set to 0 before the call, so only a run that reaches its good end lets the
    // order be saved. ErrorMessage has to be read before the constants are cleared, and clearing
    // them keeps one check from seeing the values of another.
    append(check, {"  SetConst('OrderType', OrderType.ItemIndex);",
                   "  SetConst('LocalTableName', LocalTableName);",
                   "  SetConst('FieldPrefixName', FieldPrefixName);",
                   "  SetConst('CheckResult', 0);",
                   "  RUNSCRIPT('POCheckInSave'); // Проверка данных в локальной таблице (строк приказа) при сохранении кадровых приказов",
                   "  if (GetConst('CheckResult') <> 1) then begin",
                   "    Form.ErrorControl := ErrControl;",
                   "    Form.ErrorControlMessage := GetConst('ErrorMessage');",
                   "  end;",
                   "  ClearConst('OrderType');",
                   "  ClearConst('LocalTableName');",
                   "  ClearConst('FieldPrefixName');",
                   "  ClearConst('CheckResult');",
                   "  ClearConst('ErrorMessage');"});
    c += CatalogueLines("X|OnCheckErrorScript|", wrapped(check));
    std::vector<std::string> write;
    // A user may enter lines for one kind of order and then switch to another, which only hides
    // the first page. The lines of hidden pages are deleted here so that they are not saved with
    // the order. For a transfer Page3 is visible, and the local tables of kinds 1, 3 and 4 are
    // emptied.
    for (int n = 2; n <= 5; ++n)
        append(write, {"  if not FORM.PAGE" + std::to_string(n) + ".TabVisible",
                       "  then CommonQuery('dbTemp', 'delete from \"' + PERSONALORDER" + std::to_string(n - 1) + ".LOCALTABLENAME + '\"');"});
    // The holiday kind has a meaning only while the compensation box is both visible and ticked.
    // Testing visibility too covers an order that was a dismissal with the box ticked and was then
    // changed to another kind.
    write.push_back("    if not MakeCompOrder3.Visible or not MakeCompOrder3.Checked then IdHolidayKind.Id := 0;");
    c += CatalogueLines("X|OnWriteDataScript|", wrapped(write));

    const std::string hint = "Формировать приказ на \"Компенсацию за неиспользованный отпуск\"";
    c += "B|1|NDoc|0|10|Номер документа|yes|req upper|||||||\n";
    // Stores the date for the line forms, where a new dismissal line takes it as its ActionDate.
    // The limit itself no longer counts as past: with 01.01.2005 a document of 31.12.2004 shows
    // the IsLastData box, and one of 01.01.2005 hides it. An empty setting skips the comparison.
    c += "B|2|DateDoc|4||Дата документа|yes|req|||||||\n" +
         CatalogueLines("S|", wrapped({"  if (Form.IsFiltr = 0) then begin",
                              "    SetConst('DateDoc', FormatDateTime('dd.mm.yyyy', DateDoc.Date));",
                              "    ss := GETSALARYSETTINGVALUE('POLastDataBefore');",
                              "    if (ss <> '') then begin",
                              "      dd := StrToDate(ss);",
                              "      if (dd <= DateDoc.Date)",
                              "      then IsLastData.Visible := False",
                              "      else IsLastData.Visible := True;",
                              "    end;",
                              "  end;"}));
    // The pages by the kind of order: Page2..Page5, the compensation mark,
    // the holiday kind and accrual.
    std::vector<std::string> type{"  if (Form.IsFiltr = 0) then begin"};
    // Item 0 is the empty first entry of the list, with no kind chosen, so all four pages are
    // hidden for it. Item k shows Page k + 1: item 3, the dismissal, makes Page4 visible and the
    // other three hidden.
    for (int item = 0; item <= 4; ++item) {
        // The branches form one chain: the first opens with if, each later one closes the branch
        // before it and opens its own. The last branch is still open after the loop and is closed
        // by the lines appended next.
        type.push_back(std::string(item == 0 ? "    if" : "    end else if") + " (OrderType.ItemIndex = " + std::to_string(item) + ") then begin");
        for (int page = 2; page <= 5; ++page)
            type.push_back("      Form.Page" + std::to_string(page) + ".TabVisible := " + (item == page - 1 ? "True;" : "False;"));
        // Compensation belongs to the dismissal alone. There its box is shown, and the holiday
        // kind and accrual follow the state of the box; for the other items all of them are
        // hidden, whether the box is ticked or not.
        const std::string comp = item == 3 ? "True" : "False";
        const std::string kind = item == 3 ? "MakeCompOrder3.Checked" : "False";
        append(type, {"      MakeCompOrder3.Visible := " + comp + ";", "      IdHolidayKind.Visible := " + kind + ";",
                      "      IdHolidayKind.Label.Visible := " + kind + ";", "      IdInOut.Visible := " + kind + ";",
                      "      IdInOut.Label.Visible := " + kind + ";"});
    }
    append(type, {"    end;", "  end;"});
    // In this ordinary string the doubled backslash puts the two characters \r into the catalogue
    // text, the same as the raw string at the top holds. The list starts with \r, so its first
    // entry is empty and the hire has index 1, the number that the scripts test.
    c += "B|3|OrderType|10|40|Тип приказа|yes|req||||\\rПрием на работу\\rПеревод\\rУвольнение\\rИзменение картотеки|||\n" +
         CatalogueLines("S|", wrapped(type));
    c += "B|3|Prim|0|80|Примечание|yes||||||||\n";
    // The entry between the two \r marks is empty, which puts the closed status at index 2. The
    // activation script's index 0 is therefore the draft.
    c += "B|4|Status|10|15|Статус документа|yes|hidden||||Черновик\\r\\rЗакрыт|||\n";
    c += "B|5|IdDivision|2||Подразделение|no|req hidden||3,sl_DivisionList|||||\n";
    // This script is the source of the constant that the hire and transfer forms read to choose
    // between an existing card and a new number. It must store 0 as well as 1, or unticking the
    // box would leave the line forms in past-period mode.
    c += "B|6|IsLastData|9||Данные прошлых периодов|yes||||||||\n" +
         CatalogueLines("S|", wrapped({"  if IsLastData.Checked then SetConst('IsLastData', 1) else SetConst('IsLastData', 0);"}));
    c += "B|7|MakeCompOrder3|9||Формировать приказ на компенсацию|yes||" + hint + "||||||\n" +
         CatalogueLines("S|", wrapped({"  IdHolidayKind.Visible := MakeCompOrder3.Checked;",
                              "  IdHolidayKind.Label.Visible := MakeCompOrder3.Checked;",
                              "  IdInOut.Visible := MakeCompOrder3.Checked;",
                              "  IdInOut.Label.Visible := MakeCompOrder3.Checked;"}));
    // The accruals offered are those of type "+", narrowed further when the holiday kind has a
    // list of its own in InOutList. The kind's default accrual is set only on a new record with
    // none chosen, so opening a stored order does not change its accrual.
    c += "B|8|IdHolidayKind|2||Вид отпуска|no||" + hint + "|3,sl_HolidayKindList|||||\n" +
         CatalogueLines("S|", wrapped({"  if (Form.IsFiltr = 0) then begin",
                              "    ss := 'Status>=0 and Type_IO=\"+\"';",
                              "    if (IdHolidayKind.DataSet.InOutList <> '') then ss := ss + ' and ' + SqlWhereFromCommaString(IdHolidayKind.DataSet.InOutList , 'Id');",
                              "    IdInOut.FilterText := ss;",
                              "    if (Form.IsNewRecord=1) and (IdInOut.Id <= 0) then IdInOut.Id := IdHolidayKind.DataSet.IdInOut;",
                              "  end;"}));
    c += "B|9|IdInOut|2||Начисление|no||" + hint + "|3,sl_InOutList|||||\n";
    const char* const pages[] = {"Приказ на прием", "Приказ на перевод", "Приказ об увольнении", "Приказ на изменение картотеки"};
    // The names, pages and aliases must keep step with the scripts above, which build
    // PERSONALORDERk, Page k + 1 and SLPOk_ from the same number. For k = 1 the line is field 10,
    // PersonalOrder1, on page 2 over SLPO1. IdDoc at the end is the hidden first field of each
    // line form.
    for (int k = 1; k <= 4; ++k)
        c += "B|" + std::to_string(9 + k) + "|PersonalOrder" + std::to_string(k) + "|12||" + pages[k - 1] + "|no|virtual page=" +
             std::to_string(k + 1) + "|" + hint + "|3,SLPO" + std::to_string(k) + "|||ID|IdDoc|\n";
    return c;
}

// POCheckInSave: the lines of the order's visible page, in the local table
// LocalTableName with the column prefix FieldPrefixName, must exist and
// each name an employee; CheckResult 1 when they do, else ErrorMessage.
std::vector<std::string> poCheckInSaveLines() {
    // Message also serves as the loop's state: it starts as the text for an order without lines,
    // and reading stops as soon as it changes. If the second of three rows has no employee, the
    // loop ends with n = 2 and that row is named. A name with any other character leaves Valid
    // false, so no query is opened and the order is refused. CheckResult turns to 1 only when at
    // least one row was read and none failed.
    return {
        "var",
        "  Q: TcsBDEQuery;",
        "  Table, Prefix, Message, c: String;",
        "  OrderType, n, i: Integer;",
        "  Valid: Boolean;",
        "begin",
        "  OrderType := Round(StrToFloatDef(VarToStr(GetConst('OrderType')), 0));",
        "  Table := Trim(VarToStr(GetConst('LocalTableName')));",
        "  Prefix := Trim(VarToStr(GetConst('FieldPrefixName')));",
        "  SetConst('CheckResult', 0);",
        "  Message := 'В приказе нет строк';",
        "  { The names go into the statement: only letters, digits and _ are taken. }",
        "  Valid := (OrderType > 0) and (Table <> '');",
        "  for i := 1 to Length(Table + Prefix) do begin",
        "    c := Copy(Table + Prefix, i, 1);",
        "    if Pos(UpperCase(c), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_') = 0 then Valid := False;",
        "  end;",
        "  if Valid then begin",
        "    Q := TcsBDEQuery.Create(nil);",
        "    try",
        "      Q.SQL.Text := 'select * from \"' + Table + '\"';",
        "      Q.Open;",
        "      n := 0;",
        "      while not Q.Eof and (Message = 'В приказе нет строк') do begin",
        "        n := n + 1;",
        "        if StrToFloatDef(VarToStr(Q.FieldByName(Prefix + 'IDEMPLOYEE').Value), 0) <= 0",
        "        then Message := 'В строке ' + IntToStr(n) + ' не указан сотрудник';",
        "        Q.Next;",
        "      end;",
        "      if (n > 0) and (Message = 'В приказе нет строк') then begin",
        "        Message := '';",
        "        SetConst('CheckResult', 1);",
        "      end;",
        "    finally",
        "      Q.Free;",
        "    end;",
        "  end;",
        "  SetConst('ErrorMessage', Message);",
        "end.",
    };
}

// Builds the staff-list orders on the pattern of the personnel orders: a register SLSO with one
// page per kind, then the three line forms. The register has no check script, so saving does not
// test for lines as POCheckInSave does. The line forms share the lists division, staffFilters and
// staffOfDivision and the lambda copyFromStaff.
std::string staffOrders() {
    std::string c;
    c += "K|59|StaffOrder|Приказы. Заголовки приказов по штатному расписанию|marks\n"
         "T|sl_StaffOrderList|Приказы по штатному расписанию. Реестр документов.|NDoc||SLSO||4|builder|hide\n";
    // For a copied order only the number and the status are reset here. The local line tables are
    // left alone, as these lines hold no personnel number or card that would have to be unique.
    c += CatalogueLines("X|OnActivateScript|", {"begin", "  Form.Page1.Caption := 'Заголовок';",
                                       "{  Этот скрипт нужен для копирования данных  }", "  if (Form.IsNewRecord = 1) then begin",
                                       "    NDoc.Text := '';", "    Status.ItemIndex := 0;", "  end;",
                                       "  IdDiv_ := Str(GetConst('IdDivision'));", "  IdDiv := StrToFloatDef(IdDiv_, 0);",
                                       "  if (IdDiv > 0) ", "  then IdDivision.Id := IdDiv;", "end"});
    // Works as in the personnel register but draws from its own counter, slNDoc_StaffOrder, so the
    // two registers number their documents apart.
    c += CatalogueLines("X|OnChangeFocusScript|",
               wrapped({"  if (CurrentControl = 'NDOC') and (NDoc.Text = '') and (Form.IsFiltr=0)",
                        "  then NDoc.Text := PadL(Str(GetIdValue('slNDoc_StaffOrder')), 6, '0');"}));
    std::vector<std::string> write;
    // Empties the local tables of the hidden pages before writing, so that lines entered before a
    // change of kind are not saved. Page n again belongs to kind n - 1: when Page3 is visible, the
    // lines of StaffOrder1 and StaffOrder3 go.
    for (int n = 2; n <= 4; ++n)
        append(write, {"  if not FORM.PAGE" + std::to_string(n) + ".TabVisible then begin",
                       "    CommonQuery('dbTemp', 'delete from \"' + StaffORDER" + std::to_string(n - 1) + ".LOCALTABLENAME + '\"');",
                       "  end;"});
    c += CatalogueLines("X|OnWriteDataScript|", wrapped(write));
    std::vector<std::string> type{"  if (Form.IsFiltr = 0) then begin"};
    // Three kinds and the empty item 0 give four branches over Page2 to Page4. Item 2, the closing
    // of a unit, shows Page3 and hides Page2 and Page4; item 0 hides all three.
    for (int item = 0; item <= 3; ++item) {
        type.push_back(std::string(item == 0 ? "    if" : "    end else if") + " (OrderType.ItemIndex = " + std::to_string(item) + ") then begin");
        for (int page = 2; page <= 4; ++page)
            type.push_back("       Form.Page" + std::to_string(page) + ".TabVisible := " + (item == page - 1 ? "True;" : "False;"));
    }
    append(type, {"    end;", "  end;"});
    const std::string status = "Черновик\\r\\rЗакрыт";
    c += "B|1|NDoc|0|10|Номер документа|yes|req upper|||||||\n"
         "B|2|DateDoc|4||Дата документа|yes|req|||||||\n";
    c += "B|3|OrderType|10|40|Тип приказа|yes|req||||\\rВвод штатной единицы в расписание\\rЗакрытие штатной единицы\\rИзменение штатной единицы|||\n" +
         CatalogueLines("S|", wrapped(type));
    c += "B|3|Prim|0|80|Примечание|yes||||||||\n";
    c += "B|4|Status|10|15|Статус документа|yes|hidden||||" + status + "|||\n";
    c += "B|5|IdDivision|2||Подразделение|no|req hidden||3,sl_DivisionList||" + status + "|||\n";
    const char* const captions[] = {"Ввод штатной единицы в расписание", "Закрытие штатной единицы", "Изменение штатной единицы"};
    // Gives the fields 6 to 8, one table per kind: k = 1 is StaffOrder1 on page 2 over SLSO1. A
    // further kind needs a new caption here and larger limits in the page loops above.
    for (int k = 1; k <= 3; ++k)
        c += "B|" + std::to_string(5 + k) + "|StaffOrder" + std::to_string(k) + "|12||" + captions[k - 1] + "|no|virtual page=" +
             std::to_string(k + 1) + "||3,SLSO" + std::to_string(k) + "||" + status + "|ID|IdDoc|\n";

    // Sets the script variable IdDiv, which the filter blocks below test, so each form appends
    // these lines before them.
    const std::vector<std::string> division{"  IdDiv_ := Str(GetConst('IdDivision'));", "  IdDiv := StrToFloatDef(IdDiv_, 0);"};
    // IdStaff is not in the list, because its filter depends on the division. That is why these
    // lines can follow the division block without undoing the filter of the staff positions.
    const std::vector<std::string> staffFilters = filters({"IdDivision", "IdPost", "IdWCategory", "IdPayCategory", "IdWTNorm"});
    // Condition decides when a position may overwrite the fields, and each form gives its own.
    // Division, post, categories and norm are always replaced once it holds, a rate only when it
    // is 0: with 300 in SummaRate and 450 in the position, 300 stays.
    auto copyFromStaff = [](const std::string& Condition) {
        return wrapped({"  if (Form.IsFiltr = 0) then  begin", "    if " + Condition + " then begin",
                        "      IdDivision.Id := IdStaff.DataSet.IdDivision;", "      IdPost.Id := IdStaff.DataSet.IdPost;",
                        "      IdWCategory.Id := IdStaff.DataSet.IdWCategory;", "      IdPayCategory.Id := IdStaff.DataSet.IdPayCategory;",
                        "      IdWTNorm.Id := IdStaff.DataSet.IdWTNorm;",
                        "      if (SummaRate.Value = 0) then SummaRate.Value := IdStaff.DataSet.SummaRate;",
                        "      if (TariffRate.Value = 0) then TariffRate.Value := IdStaff.DataSet.TariffRate;", "    end", "  end;"});
    };

    // A new staff unit.
    c += "K|60|StaffOrder1|Приказы. Содержимое приказа на ввод штатной единицы|marks\n"
         "T|sl_StaffOrder|Приказы по штатному расписанию. Ввод штатной единицы.|||SLSO1||1|builder|hide\n";
    std::vector<std::string> a1{"begin"};
    append(a1, division);
    // With a division given by the caller the new unit belongs to it: the field is preset and
    // locked, and just that division's positions are offered as a pattern. Without one both stay
    // open.
    append(a1, {"  if (IdDiv > 0) then begin", "    IdDivision.Id := IdDiv;", "    IdDivision.Enabled := False;",
                "    IdStaff.FilterText := 'Status >= 0 and IdDivision=' + IntToStr(IdDiv);", "  end else begin",
                "    IdDivision.Enabled := True;", "    IdStaff.FilterText := 'Status >= 0';", "  end;"});
    append(a1, staffFilters);
    a1.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a1);
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    // Here the chosen position is only a pattern for the new unit, so its values are copied on
    // each choice and can then be edited.
    c += "B|2|IdStaff|2||Штатная единица|100|virtual||3;sl_StaffList|||||\n" + CatalogueLines("S|", copyFromStaff("(IdStaff.Id > 0)"));
    c += "B|3|IdDivision|2||В подразделение|120|req||3,sl_DivisionList|||||\n"
         "B|4|IdPost|2||На должность|100|||3,sl_PostList|||||\n"
         "B|5|IdWCategory|2||Категория кадрового состава|no:100|||3,sl_WCategoryList|||||\n";
    c += "B|6|IdPayCategory|2||Категория оплаты|no:100|||3,sl_PayCategoryList|||||\n" + CatalogueLines("S|", payCategory());
    c += "B|7|SummaRate|3|10.2|Оклад|80||||||||\n"
         "B|8|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||\n"
         "B|9|IdWTNorm|2||График рабочего времени|no:80|||3,SL_WTNORMLIST|||||\n"
         "B|10|StaffCount|3|4|Количество штатных единиц|80|req|||||||\n";

    // Closing a staff unit.
    const std::vector<std::string> staffOfDivision{"  if (IdDiv > 0) then begin",
                                                   "    IdStaff.FilterText := 'Status >= 0 and IdDivision=' + IntToStr(IdDiv);",
                                                   "  end else begin", "    IdStaff.FilterText := 'Status >= 0';", "  end;"};
    c += "K|61|StaffOrder2|Приказы. Содержимое приказа на закрытие штатной единицы|marks\n"
         "T|sl_StaffOrder|Приказы по штатному расписанию. Закрытие штатной единицы.|||SLSO2||1|builder|hide\n";
    std::vector<std::string> a2{"begin", "  FORM.ALLCOMPONENTS.Left := 270;"};
    append(a2, division);
    // Reads IdDiv, so it must come after the division lines. The division is narrowed through the
    // filter of IdStaff alone, since this form has no IdDivision field to preset or lock.
    append(a2, staffOfDivision);
    a2.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a2);
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n"
         "B|2|IdStaff|2||Штатная единица|250|||3;sl_StaffList|||||\n"
         "B|3|StaffCount|3|4|Количество закрываемых штатных единиц|80|req|||||||\n";

    // Changing a staff unit: only the fields staff orders may change stay open.
    c += "K|62|StaffOrder3|Приказы. Содержимое приказа на изменение штатной единицы|marks\n"
         "T|sl_StaffOrder|Приказы по штатному расписанию. Изменение штатной единицы.|||SLSO3||1|builder|hide\n";
    std::vector<std::string> a3{"begin"};
    append(a3, division);
    append(a3, staffOfDivision);
    // The seven fields are locked first and then opened one by one through the SO_SLSO3_ON mark,
    // the same order of steps as in SLPO4. StaffCount is not handled here, as this form has no
    // such field.
    for (const char* f : {"IdDivision", "IdPost", "IdWCategory", "IdPayCategory", "IdWTNorm", "SummaRate", "TariffRate"})
        a3.push_back(std::string("  ") + f + ".Enabled := False;");
    append(a3, {"{@@SO_SLSO3_ON}", "  IdStaff.Enabled := True;"});
    append(a3, staffFilters);
    a3.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a3);
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    // The copy is limited to new records. Opening a stored line would otherwise replace the
    // division, post and other values kept in the order with those the position has now.
    c += "B|2|IdStaff|2||Штатная единица|120|req||3;sl_StaffList|||||\n" +
         CatalogueLines("S|", copyFromStaff("(IdStaff.Id > 0) and (Form.IsNewRecord=1)"));
    c += "B|3|IdDivision|2||Подразделение|120|||3,sl_DivisionList|||||\n"
         "B|4|IdPost|2||На должность|120|||3,sl_PostList|||||\n"
         "B|5|IdWCategory|2||Категория кадрового состава|120|||3,sl_WCategoryList|||||\n";
    c += "B|6|IdPayCategory|2||Категория оплаты|120|||3,sl_PayCategoryList|||||\n" + CatalogueLines("S|", payCategory());
    c += "B|7|SummaRate|3|10.2|Оклад|80||||||||\n"
         "B|8|TariffRate|3|{@TARIFFLENGTH}|Тарифная ставка|80||||||||\n"
         "B|9|IdWTNorm|2||График рабочего времени|120|||3,SL_WTNORMLIST|||||\n";
    return c;
}

// Accepts ASCII letters, digits and the underscore, with no digit in first place: IDPOST and A1
// pass, while 1A, an empty string, a name with a dot and one with Cyrillic letters do not. The
// bytes are compared directly, so the result does not depend on the locale.
bool isIdentifier(const std::string& S) {
    if (S.empty()) return false;
    for (size_t i = 0; i < S.size(); ++i) {
        const char ch = S[i];
        const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
        if (!letter && !(i > 0 && ch >= '0' && ch <= '9')) return false;
    }
    return true;
}

// The lines "  N.Enabled := Value;" for the names of the setting
// ChangedFieldList of Section (stored as upper-cased names separated by
// commas; an absent setting is an empty list). A name that is not a field
// of the line definition Alias being written is left out and logged once:
// a crafted setting would otherwise put code into every user's card.
std::vector<std::string> changedFieldLines(TReferenceSetWork& W, const char* Section, const std::string& Alias,
                                           const char* Value) {
    // By a statement kept prepared: every order's card asks it.
    const TSelectedRows row = W.Select("SELECT VarValue FROM CommonSetting WHERE Section = :S AND VarName = 'CHANGEDFIELDLIST'",
                                       {{"S", qx::db::Value(UpperCaseRus(Section))}});
    // A missing row and a NULL value both become an empty string, which gives no names and so no
    // lines; the mark then adds nothing to the script. Only the first row is used.
    const std::string list = row.Empty() || row.Rows[0][0].isNull() ? std::string() : row.Rows[0][0].asString();
    std::vector<std::string> fields;
    // Collects the fields of the table now being written, in upper case to match the stored names.
    // Alias is compared with an upper-cased text and must therefore be passed in upper case, as
    // the callers do. With no current key or no matching table the list stays empty, and then each
    // name in the setting is left out and logged.
    if (W.Key)
        for (const TRefSetTable& t : W.Key->Tables)
            if (UpperCaseRus(t.Alias) == Alias)
                for (const TRefSetField& f : t.Fields) fields.push_back(UpperCaseRus(f.Name));
    std::vector<std::string> out;
    // Spaces round a name and empty items are dropped, so "IdPost, ,SummaRate" gives IDPOST and
    // SUMMARATE. A name listed twice gives its line twice, which only repeats the same assignment.
    for (const std::string& item : SplitText(list, ',')) {
        const std::string name = UpperCaseRus(Trim(item));
        if (name.empty()) continue;
        // Both tests must pass, since the name is pasted into script text as it stands. The field
        // list keeps out a well-formed name that is no field of the form, which would break the
        // script when it runs; the identifier test limits the characters even if a field had an
        // odd name.
        if (isIdentifier(name) && std::find(fields.begin(), fields.end(), name) != fields.end()) {
            out.push_back("  " + name + ".Enabled := " + Value + ";");
            continue;
        }
        // Once per run, whatever the passes.
        if (W.Found.emplace("changedfield:" + Alias + ":" + name, 1).second)
            WriteErrorLog("Справочник " + Alias + ": поле <" + name + "> из настройки ChangedFieldList (" + Section +
                          ") пропущено: это не поле справочника");
    }
    return out;
}

} // namespace

// Registers the whole set under one name. The keys in hooks.Lines must equal the mark names in the
// texts without the braces and @@ signs, so a renamed mark has to be changed in both places.
void QuaxelReferenceCataloguePart_PersonalOrderSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks hooks;
    const char* const orders = "КАДРОВЫЕ ПРИКАЗЫ";
    // The hire and the transfer need both an OFF and an ON hook, since their IsStaff box locks the
    // fields and opens them again from the same setting.
    for (const char* alias : {"SLPO1", "SLPO2"}) {
        const std::string a = alias;
        // The lambdas run after this function has returned, so they hold copies and no references
        // to locals. The pointer orders may be copied as it is, because it points to a string
        // literal that lives as long as the program.
        hooks.Lines["PO_" + a + "_OFF"] = [orders, a](TReferenceSetWork& W) { return changedFieldLines(W, orders, a, "False"); };
        hooks.Lines["PO_" + a + "_ON"] = [orders, a](TReferenceSetWork& W) { return changedFieldLines(W, orders, a, "True"); };
    }
    // The card change has no OFF hook: its script locks a fixed list of fields itself and uses the
    // setting only to open some of them.
    hooks.Lines["PO_SLPO4_ON"] = [orders](TReferenceSetWork& W) { return changedFieldLines(W, orders, "SLPO4", "True"); };
    // Reads ChangedFieldList from the staff-list section, so the fields open in staff orders are
    // set apart from those of personnel orders.
    hooks.Lines["SO_SLSO3_ON"] = [](TReferenceSetWork& W) {
        return changedFieldLines(W, "ШТАТНОЕ РАСПИСАНИЕ", "SLSO3", "True");
    };
    hooks.Lines["POCHECKINSAVE"] = [](TReferenceSetWork&) { return poCheckInSaveLines(); };
    // The parts are joined in the order of the K| numbers, from 46 to 62. The hooks are moved into
    // the call, so nothing may be added to them after this line.
    Catalogue.Add("PersonalOrderSpr",
                  std::string(kPersonalOrders) + hireAndTransfer() + dismissalAndChange() + registerOfOrders() + staffOrders(),
                  std::move(hooks));
}
