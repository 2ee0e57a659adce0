// The lines of the accrual, deduction and change-of-name orders: three
// forms over sl_POtherOrder (SLPOO3-SLPOO5) that the register of other
// personnel orders shows on its pages. The accrual and deduction forms show
// the fields their kind of order switches on; the change-of-name form keeps
// every name in sl_POFIO under the line's Id, from where the order writes
// them into the employee.

#include "references/ReferenceCatalogue.h"

#include <string>
#include <vector>

namespace {


// Builds the catalogue text of three order-line forms from vectors of script lines. Small helpers
// return pieces of form script; the three functions ending in Lines place them under the field
// lines they belong to, and the last function joins the results into one entry. Nothing of the
// script runs here: tests on IdPOtherType.DataSet or Visible are text that the form evaluates
// later. Some helpers return bare statements and others a finished begin-end block, so a piece
// must be enclosed exactly once, either by this function or by the caller's own begin and end.
std::vector<std::string> wrapped(std::vector<std::string> Body) {
    Body.insert(Body.begin(), "begin");
    Body.push_back("end");
    return Body;
}

// From must be a different vector from To: inserting a vector's own range into itself is
// undefined.
void append(std::vector<std::string>& To, const std::vector<std::string>& From) { To.insert(To.end(), From.begin(), From.end()); }

// A field and its label shown or hidden together.
std::vector<std::string> show(const std::string& Field, const char* Value, const std::string& Indent = "  ") {
    // For Summa and True this gives Summa.Visible := True; and Summa.Label.Visible := True;. They
    // are two separate statements, so after a then or else the caller has to put them between
    // begin and end.
    return {Indent + Field + ".Visible := " + Value + ";", Indent + Field + ".Label.Visible := " + Value + ";"};
}

// Field shown with its label while the kind's switch is 1, else hidden.
std::vector<std::string> bySwitch(const std::string& Field, const std::string& Switch) {
    // Writes both branches, so the field also disappears again when the user changes from a kind
    // that has the switch to one that hasn't. Any value other than 1 hides the field. The result
    // is a bare statement ending in a semicolon and can follow other statements inside a block.
    std::vector<std::string> out{"  if (IdPOtherType.DataSet." + Switch + " = 1) then begin"};
    append(out, show(Field, "True", "    "));
    out.push_back("  end else begin");
    append(out, show(Field, "False", "    "));
    out.push_back("  end;");
    return out;
}

// The captions, purposes and reasons the kind of order proposes.
std::vector<std::string> prefillFromKind() {
    // Each text is taken over only while its field is empty. What the user has entered therefore
    // survives the script, but so does a text proposed by a kind chosen earlier.
    std::vector<std::string> out;
    // Each pass adds two lines, the test and the assignment, so Caption fills indexes 0 and 1,
    // Appointment 2 and 3, and Reason 4 and 5.
    for (const char* f : {"Caption", "Appointment", "Reason"})
        append(out, {std::string("  if (") + f + ".code = '')", std::string("  then ") + f + ".code := IdPOtherType.DataSet." + f + ";"});
    // Index 1 is the assignment for Caption only because Caption comes first in the loop.
    // Reordering that list would make this line overwrite the assignment of another field.
    out[1] = "  then Caption.code := IdPOtherType.DataSet.caption;";
    return out;
}

// A piece of script source, not a value: it is joined into larger expressions with + and must stay
// outside the script's quotes. The form evaluates it against the chosen kind, and both users run
// it only after testing that InOutList isn't empty.
const char* const kInOutWhere = "SQLWhereFromCommaString(IdPOtherType.DataSet.InOutList,'ID')";

// The employee's one card (in the caller's division) is chosen by itself.
std::vector<std::string> employeeScript() {
    // The same filter text serves the card list and both queries, so a card chosen here is also
    // one the list offers. Employee 12 in division 3 gives IdEmployee=12 and Status >= 0 and
    // IdDivision=3; without a division constant above 0 the last part is left out. A card already
    // chosen is kept, and with no match or several the choice stays with the user.
    return wrapped({"  FilterText_ := 'IdEmployee=' + IntToStr(IdEmployee.Id) + ' and Status >= 0';",
                    "  IdDiv_ := Str(GetConst('IdDivision'));",
                    "  IdDiv := StrToFloatDef(IdDiv_, 0);",
                    "  if (IdDiv > 0) then",
                    "    FilterText_ := FilterText_ + ' and IdDivision=' + IntToStr(IdDiv);",
                    "  IdEmployeeKart.FilterText := FilterText_;",
                    "  if (IdEmployeeKart.Id <= 0) and (IdEmployee.Id > 0) then begin",
                    "    cnt := SqlSelect('select count(*) from sl_EmployeeKart where ' + FilterText_);",
                    "    if (cnt = 1)",
                    "    then IdEmployeeKart.Id := SqlSelect('select Id from sl_EmployeeKart where ' + FilterText_);",
                    "  end;"});
}

// The time kind follows the accrual's time-sheet column: days, hours or either.
std::vector<std::string> timeKindLines() {
    // LastIdInOut remembers the accrual of the previous run, so a repeated run for the same
    // accrual doesn't reset the time kind the user picked. It is created as 0 before the first
    // comparison and updated only at the end, after the comparison has used the old value. Items 1
    // and 2 are days and hours: column type 1 forces days and disables hours, type 2 does the
    // reverse, and type 0 leaves both open and the choice as it was. Without an accrual both are
    // open again.
    return {"  if not IsExistConst('LastIdInOut') then SetConst('LastIdInOut', 0);",
            "  if (IdInOut.Id > 0) then begin",
            "    if (IdInOut.Id <> GetConst('LastIdInOut')) then begin",
            "      TypeOfSheet := SqlSelect('select TypeOfSheet from sl_SheetColumnList where Id=' + IntToStr(IdInOut.DataSet.IdSheetColumn));",
            "      if (TypeOfSheet = 0) then begin",
            "        SheetTypeTime.ItemsDisabled[1] := False;",
            "        SheetTypeTime.ItemsDisabled[2] := False;",
            "      end else if (TypeOfSheet = 1) then begin",
            "        SheetTypeTime.ItemsDisabled[1] := False;",
            "        SheetTypeTime.ItemsDisabled[2] := True;",
            "        SheetTypeTime.ItemIndex := 1;",
            "      end else if (TypeOfSheet = 2) then begin",
            "        SheetTypeTime.ItemsDisabled[1] := True;",
            "        SheetTypeTime.ItemsDisabled[2] := False;",
            "        SheetTypeTime.ItemIndex := 2;",
            "      end;",
            "    end;",
            "  end else begin",
            "    SheetTypeTime.ItemsDisabled[1] := False;",
            "    SheetTypeTime.ItemsDisabled[2] := False;",
            "  end;",
            "  SetConst('LastIdInOut', IdInOut.Id);"};
}

// The kind of encouragement or penalty only for the accruals of the setting's set.
std::vector<std::string> kindOfAccrual(const char* Setting, const char* Field) {
    // Field is shown only when an accrual is chosen and its Id occurs in the list held by Setting;
    // an Id of 0 hides it without searching the list. The lines come back without begin and end,
    // because the accrual form puts more statements after them before enclosing the whole.
    const std::string f = Field;
    std::vector<std::string> out{std::string("  ss := GetSalarySettingValue('") + Setting + "');", "  IdIO := IdInOut.Id;",
                                 "  if (IdIO > 0) and IsNumberInList(IdIO, ss) then begin"};
    append(out, show(f, "True", "    "));
    out.push_back("  end else begin");
    append(out, show(f, "False", "    "));
    out.push_back("  end;");
    return out;
}

// The working days or hours of the card's schedule in the period. The
// accrual line has no calendar days, so only the working time is counted.
std::vector<std::string> daysScript() {
    // Item 1 counts days and item 2 counts hours, both by the schedule of the employee's card.
    // With the empty item 0 neither branch applies and WorkTime keeps its value. The four lines
    // form one statement, which is why there is a semicolon only after the last.
    return wrapped({"  if (SheetTypeTime.ItemIndex = 1)",
                    "  then WorkTime.Value := GetWorkDay(DateBegin.Date, DateEnd.Date, IdEmployeeKart.DataSet.IdWTNorm)",
                    "  else if (SheetTypeTime.ItemIndex = 2)",
                    "  then WorkTime.Value := GetWorkHour(DateBegin.Date, DateEnd.Date, IdEmployeeKart.DataSet.IdWTNorm);"});
}

// The end of the period from its start and the working time.
std::vector<std::string> endDateScript() {
    // The constants are the arguments and results of the script CalculateDateEnd, so they must be
    // set before RunScript and read before they are cleared. IsHour is 1 when WorkTime is in hours
    // and 0 otherwise. WorkTime goes both ways: it is passed in and its value after the run is
    // taken back into the field. Clearing keeps these arguments from reaching the next user of the
    // same names.
    return wrapped({"  if (SheetTypeTime.ItemIndex=2) then SetConst('IsHour', 1) else SetConst('IsHour', 0);",
                    "  SetConst('IsCalendar', IdInOut.DataSet.IsCalendar);",
                    "  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));",
                    "  SetConst('WorkTime', WorkTime.Value);",
                    "  SetConst('IdWTNorm', IdEmployeeKart.DataSet.IdWTNorm);",
                    "  RunScript('CalculateDateEnd');",
                    "  DateEnd.Date :=  StrToDate(GetConst('DateEnd'));",
                    "  WorkTime.Value := GetConst('WorkTime');",
                    "  ClearConst('IsHour');",
                    "  ClearConst('IsCalendar');",
                    "  ClearConst('DateBegin');",
                    "  ClearConst('WorkTime');",
                    "  ClearConst('IdWTNorm');"});
}

// Returns two R lines for one kind of order: the set of accruals and the accrual proposed by
// default. Sign selects the side, "+" for accruals and "-" for deductions, and What completes both
// captions. Each line ends in a line break, so the T line can be added directly behind them.
std::string settings(const char* Sign, const char* List, const char* Default, const char* What) {
    // One table description serves both settings, so the default is picked from the same active
    // rows of the same sign as the set.
    const std::string table = std::string("TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;"
                                          "FilterText=Status>=0 and Type_IO='") + Sign + "'";
    // The set starts empty and the default starts as 0. The activation scripts take the default
    // over only when it is above 0, so with this initial value a new line opens without a proposed
    // accrual.
    return std::string("R|setting|set|КАДРОВЫЕ ПРИКАЗЫ|") + List + "||Перечень начислений для ввода приказов на " + What + "|" + table + "\n" +
           "R|setting|table|КАДРОВЫЕ ПРИКАЗЫ|" + Default + "|0|Начисление по умолчанию для ввода приказов на " + What + "|" + table +
           "\n";
}

// Assembles the accrual form in two passes: first the scripts as vectors, then the field lines,
// with each script placed directly below its field. On opening, a new line without an accrual
// takes the default from the settings if that is above 0; existing lines keep what they have.
std::string accrualLines() {
    std::string c = "K|54|POtherOrder3|Приказы. Содержимое приказа на начисление|marks\n";
    c += settings("+", "IOLIST_Encour", "IDIO_Encour", "поощрение");
    c += "T|sl_POtherOrder|Кадровые приказы. Содержимое приказа на начисление.|||SLPOO3||2|builder|hide\n";
    // The card has no schedule, calendar days, recount or time-sheet column:
    // the lines of those fields are left out, as an unknown name would stop
    // the whole script.
    std::vector<std::string> a{"begin", "  CalculateDays.Width := 200;", "  CalculateDat.Width := 200;",
                               "  IdPOtherType.FilterText := 'Type_IO=\"+\" and Status >= 0';",
                               "   ss2 := StrToFloatDef(GetSalarySettingValue('IDIO_ENCOUR'), 0);",
                               "   FilterText_ := 'Type_IO=\"+\" and Status >= 0';", "   IdInOut.FilterText := FilterText_;",
                               "   if (Form.IsNewRecord = 1) and (IdInOut.Id = 0) and (ss2 > 0)", "   then IdInOut.Id := ss2;"};
    for (const char* f : {"IdEmployee", "IdEmployeeKart2", "Caption", "Reason", "IdEncourKind", "Reason", "IdPost", "Prim1", "Prim2"})
        a.push_back(std::string("  ") + f + ".FilterText := 'Status >= 0';");
    a.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a);
    // The kind of encouragement is hidden when the accrual isn't in the setting's set. A value
    // picked before the accrual was changed would still be in the hidden field, so it is set to 0
    // before the line is written.
    c += CatalogueLines("X|OnWriteDataScript|", {"begin", "  if not IdEncourKind.Visible", "  then IdEncourKind.Id := 0;", "end"});

    // The script that runs for the kind of order. It hides the optional fields first, then
    // proposes texts and accrual, and only then shows what the kind switches on; the hiding has to
    // come first, or it would undo the switches.
    std::vector<std::string> p{"begin"};
    for (const char* f : {"IdPost", "WorkTime", "CalculateDays", "CalculateDat", "SheetTypeTime", "Summa", "Percent", "DateEnd"}) {
        const std::string s = f;
        // These two are the calculation buttons, and only their Visible is set, here as well as
        // where they are shown again; show would also emit a line for a Label.
        if (s == "CalculateDays" || s == "CalculateDat") p.push_back("  " + s + ".Visible := False;");
        else append(p, show(s, "False"));
    }
    // Comes after the hiding and before the switches, but depends on neither, since it only fills
    // empty texts.
    append(p, prefillFromKind());
    // A kind with its own list narrows the accruals to that list. On a new line the accrual is
    // also filled in when the list leads to exactly one row; with two or more the user chooses,
    // and existing lines aren't touched.
    append(p, {"  if (IdPOtherType.DataSet.InOutList <> '') then begin",
               std::string("    IdInOut.FilterText := ") + kInOutWhere + " + ' and Status>=0';",
               "    if (Form.IsNewRecord=1) then begin",
               std::string("      c := SqlSelect('select count(*) from SL_INOUTLIST where ' + ") + kInOutWhere + ");",
               "      if (c = 1)",
               std::string("      then IdInOut.Id := SqlSelect('select Id from SL_INOUTLIST where ' + ") + kInOutWhere + ");",
               "    end;", "  end;"});
    // Only the showing branch is written, because these four fields were hidden at the top of the
    // script. A field added here must be added to that list too, or it would stay visible after a
    // change to a kind without the switch.
    for (const auto& [field, flag] : std::vector<std::pair<std::string, std::string>>{
             {"DateEnd", "YesNoDateEnd"}, {"IdPost", "YesNoPOST"}, {"Summa", "YesNoSumma"}, {"Percent", "YesNoPercent"}}) {
        p.push_back("  if (IdPOtherType.DataSet." + flag + " = 1) then begin");
        append(p, show(field, "True", "    "));
        p.push_back("  end;");
    }
    // The second card isn't among the fields hidden at the start, so it needs the form with both
    // branches. The same holds for IdInOut further down.
    append(p, bySwitch("IdEmployeeKart2", "YesNoKart2"));
    // The working time, its unit and both calculation buttons depend on one switch, since the
    // buttons read or write WorkTime and SheetTypeTime and would have nothing to show without
    // them.
    p.push_back("  if (IdPOtherType.DataSet.YesNoWorkTime =1) then begin");
    append(p, show("WorkTime", "True", "    "));
    append(p, {"    CalculateDays.Visible := True;", "    CalculateDat.Visible := True;"});
    append(p, show("SheetTypeTime", "True", "    "));
    p.push_back("  end;");
    append(p, bySwitch("IdInOut", "YesNoInOut"));
    p.push_back("end");

    // The accrual's script has two independent parts, the kind of encouragement and the time kind.
    // They are joined as bare statements and enclosed once, where the field line is written.
    std::vector<std::string> io = kindOfAccrual("IOLIST_ENCOUR", "IdEncourKind");
    append(io, timeKindLines());
    // Choosing the second card copies its rate and post into the line, but only into fields the
    // kind of order has made visible. A hidden Summa or IdPost therefore isn't filled from the
    // card.
    const std::vector<std::string> k2 = wrapped({"  if (IdEmployeeKart2.Id > 0) then begin", "    if Summa.Visible ",
                                                 "    then Summa.Value := IdEmployeeKart2.DataSet.SummaRate;", "    if IdPost.Visible ",
                                                 "    then IdPost.Id := IdEmployeeKart2.DataSet.IdPost;", "  end;"});

    // From here on the order of the text matters: a block of S lines belongs to the B line just
    // before it, so a new field must not be put between a field and its script. The position
    // numbers are written by hand and run from 1 to 23.
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdPOtherType|2||Вид приказа|100|||3,sl_POtherTypeList|||||\n" + CatalogueLines("S|", p);
    c += "B|3|Caption|1|200|Заголовок приказа|100|||3,sl_POtherCaptionList|||||\n"
         "B|4|Appointment|1|200|Назначение приказа|100|||3,sl_POtherAppointmentList|||||\n"
         "B|5|Reason|1|200|Причина приказа|100|||3,sl_POtherReasonList|||||\n";
    // The division comes from the constant IdDivision and not from a field, as this form has none.
    c += "B|6|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", employeeScript());
    c += "B|7|IdEmployeeKart|2||Табельный номер|80|req||3,sl_EmployeeKart|||||\n";
    c += "B|8|IdEmployeeKart2|2||Табельный номер на совмещение|80|req||3,sl_EmployeeKart|||||\n" + CatalogueLines("S|", k2);
    c += "B|9|IdInOut|2||Начисление|100|||3,sl_InOutList|||||\n" + CatalogueLines("S|", wrapped(io));
    // The doubled backslash leaves a backslash and an r in the text, the same separator the raw
    // literals of the other catalogues contain. The item list starts with a separator, so item 0
    // is empty, days are 1 and hours are 2, the indexes the time scripts rely on.
    c += "B|10|IdEncourKind|2||Вид поощрения|120|||3,sl_EncourKindList|||||\n"
         "B|11|DateBegin|4||Период c|70||||||||\n"
         "B|12|DateEnd|4||Период по|70||||||||\n"
         "B|13|SheetTypeTime|10|10|Вид времени|60|||||\\rдней\\rчасов|||\n";
    // The two calculation buttons are marked virtual and work in opposite directions: this one
    // derives WorkTime from the period, the later one derives DateEnd from DateBegin and WorkTime.
    c += "B|14|CalculateDays|13|10|Рассчитать дни|60|virtual|||||||\n" + CatalogueLines("S|", daysScript());
    c += "B|15|WorkTime|3|5.2|Рабочих дней (часов)|60||||||||\n";
    c += "B|16|CalculateDat|13|5.2|Рассчитать дату до ...|60|virtual|||||||\n" + CatalogueLines("S|", endDateScript());
    // The order's note goes to the second page; the 2 before builder in the T line is the page
    // count that allows for it.
    c += "B|17|IdPost|2||В должности|100|||3,sl_PostList|||||\n"
         "B|18|Summa|3|10.2|Сумма|70||||||||\n"
         "B|19|Percent|3|10.2|Процент|60||||||||\n"
         "B|20|Prim|0|60|Основание|60||||||||\n"
         "B|21|Prim1|1|200|Основание 1|100|||3,sl_PrimList|||||\n"
         "B|22|Prim2|1|200|Основание 2|100|||3,sl_PrimList|||||\n"
         "B|23|PrimOrder|7||Примечание приказа|no:100|page=2|||||||\n";
    return c;
}

// Follows the accrual form but for rows of sign "-". It has no second card and no calculation
// buttons, so the period and the working time are entered by hand.
std::string deductionLines() {
    std::string c = "K|55|POtherOrder4|Приказы. Содержимое приказа на удержание|marks\n";
    c += settings("-", "IOLIST_Collect", "IDIO_Collect", "взыскание");
    c += "T|sl_POtherOrder|Кадровые приказы. Содержимое приказа на удержание.|||SLPOO4||2|builder|hide\n";
    // StrToFloatDef turns an empty or unreadable setting into 0, and the last test then leaves the
    // deduction unset. The test on IdInOut.Id keeps a deduction that the new line already has, for
    // example after copying.
    std::vector<std::string> a{"begin", "  IdPOtherType.FilterText := 'Type_IO=\"-\" and Status >= 0';",
                               "   ss2 := StrToFloatDef(GetSalarySettingValue('IDIO_COLLECT'), 0);",
                               "   FilterText_ := 'Type_IO=\"-\" and Status >= 0';", "   IdInOut.FilterText := FilterText_;",
                               "   IdEmployee.FilterText := 'Status>=0';",
                               "   if (Form.IsNewRecord = 1) and (IdInOut.Id = 0) and (ss2 > 0)", "   then IdInOut.Id := ss2;"};
    for (const char* f : {"Caption", "Appointment", "Reason", "IdCollectKind", "IdPost", "Prim1", "Prim2"})
        a.push_back(std::string("   ") + f + ".FilterText := 'Status >= 0';");
    a.push_back("end");
    c += CatalogueLines("X|OnActivateScript|", a);
    c += CatalogueLines("X|OnWriteDataScript|", {"begin", "  if not IdCollectKind.Visible", "  then IdCollectKind.Id := 0;", "end"});

    std::vector<std::string> p{"begin"};
    // The plain show is enough for the whole list, because the calculation buttons that need
    // separate treatment don't exist on this form.
    for (const char* f : {"IdPost", "WorkTime", "SheetTypeTime", "Summa", "Percent", "DateEnd"}) append(p, show(f, "False"));
    // An empty set of the kind opens the list to all active rows again, so the filter of a kind
    // chosen before doesn't remain.
    append(p, prefillFromKind());
    // The only accrual of the kind's set is chosen on existing lines too.
    append(p, {"  if (IdPOtherType.DataSet.InOutList <> '') then begin",
               std::string("    IdInOut.FilterText := ") + kInOutWhere + " + ' and Status>=0';",
               std::string("    c := SqlSelect('select count(*) from SL_INOUTLIST where ' + ") + kInOutWhere + ");",
               "    if (c = 1)",
               std::string("    then IdInOut.Id := SqlSelect('select id from SL_INOUTLIST where ' + ") + kInOutWhere + ");",
               "  end else begin", "    IdInOut.FilterText := 'Status>=0';", "  end;"});
    // These four fields are independent of each other; each follows its own switch and is set in
    // both directions.
    append(p, bySwitch("DateEnd", "YesNoDateEnd"));
    append(p, bySwitch("IdPost", "YesNoPost"));
    append(p, bySwitch("Summa", "YesNoSumma"));
    append(p, bySwitch("Percent", "YesNoPercent"));
    // The amount of time and its unit share one switch, as a number in WorkTime can't be read
    // without knowing whether it means days or hours.
    p.push_back("  if (IdPOtherType.DataSet.YesNoWorkTime = 1) then begin");
    append(p, show("WorkTime", "True", "    "));
    append(p, show("SheetTypeTime", "True", "    "));
    p.push_back("  end else begin");
    append(p, show("WorkTime", "False", "    "));
    append(p, show("SheetTypeTime", "False", "    "));
    p.push_back("  end;");
    p.push_back("end");

    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdPOtherType|2||Вид приказа|100|||3,sl_POtherTypeList|||||\n" + CatalogueLines("S|", p);
    c += "B|3|Caption|1|200|Заголовок приказа|100|||3,sl_POtherCaptionList|||||\n"
         "B|4|Appointment|1|200|Назначение приказа|100|||3,sl_POtherAppointmentList|||||\n"
         "B|5|Reason|1|200|Причина приказа|100|||3,sl_POtherReasonList|||||\n";
    c += "B|6|IdEmployee|2||ФИО|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", employeeScript());
    c += "B|7|IdEmployeeKart|2||Табельный номер|80|req||3,sl_EmployeeKart|||||\n";
    // Only the kind of penalty depends on the deduction here. The lines that tie the time kind to
    // the time-sheet column aren't included, so days and hours both stay open whatever deduction
    // is chosen.
    c += "B|8|IdInOut|2||Удержание|120|||3,sl_InOutList|||||\n" + CatalogueLines("S|", wrapped(kindOfAccrual("IOLIST_COLLECT", "IdCollectKind")));
    c += "B|9|IdCollectKind|2||Вид взыскания|100|req||3,sl_CollectKindList|||||\n"
         "B|10|DateBegin|4||Период с|70||||||||\n"
         "B|11|DateEnd|4||Период по|70||||||||\n"
         "B|12|SheetTypeTime|10|10|Вид времени|60|||||\\rдней\\rчасов|||\n"
         "B|13|WorkTime|3|5.2|Рабочих дней (часов)|60||||||||\n"
         "B|14|IdPost|2||В должности|100|||3,sl_PostList|||||\n"
         "B|15|Summa|3|10.2|Сумма|70||||||||\n"
         "B|16|Prim|0|60|Основание|100||||||||\n"
         "B|17|Percent|3|10.2|Процент|70||||||||\n"
         "B|18|Prim1|1|200|Основание 1|100|||3,sl_PrimList|||||\n"
         "B|19|Prim2|1|200|Основание 2|100|||3,sl_PrimList|||||\n"
         "B|20|PrimOrder|7||Примечание приказа|no:100|page=2|||||||\n";
    return c;
}

// Forms 2, 3 and 4 of a name part: what a man's name takes, what a woman's
// name ending in "а" takes in place of that letter.
struct CaseForm {
    // Also the digit in the field names: 3 stands for Name3, Patronymic3 and Surname3.
    int Form;
    // Added behind the complete name; nothing is cut off.
    const char* Male;
    // Used for the first name and the patronymic; the surname has its own ending.
    const char* Female;
    // Kept apart because a surname declines differently: in form 3 a first name takes "е" where a
    // surname takes "ой".
    const char* FemaleSurname;
};
// Traced through: Иван gives Ивана, Ивану, Ивана; Анна gives Анну, Анне, Анны; a surname in -ова
// gives -ову, -овой, -овой. The forms must stay within 2 to 4, since the form has fields only for
// these digits.
const CaseForm kCaseForms[] = {{2, "а", "у", "у"}, {3, "у", "е", "ой"}, {4, "а", "ы", "ой"}};

// Writes nine assignments for each sex, three forms of three name parts, and the button KogoKomu
// runs them. Earlier contents of the target fields are overwritten when it is pressed. If the
// employee's sex is neither of the two letters tested, no branch applies and the fields stay as
// they are.
std::vector<std::string> caseFormsScript() {
    std::vector<std::string> out{"  if (IdEmployee.DataSet.Sex = 'М') then begin"};
    for (const CaseForm& f : kCaseForms)
        for (const char* part : {"Name", "Patronymic", "Surname"}) {
            // A missing part (a name without patronymic) stays missing in every form.
            const std::string to = std::string(part) + std::to_string(f.Form);
            // Without the test an empty patronymic would turn into the bare ending, such as "а".
            out.push_back(std::string("    if (") + part + ".Text = '') then " + to + ".Text := '' else " + to + ".Text := " + part +
                          ".Text + '" + f.Male + "';");
        }
    out.push_back("  end else if (IdEmployee.DataSet.Sex = 'Ж') then begin");
    for (const CaseForm& f : kCaseForms)
        for (const std::string part : {"Name", "Patronymic", "Surname"}) {
            const std::string to = part + std::to_string(f.Form);
            // Only the surname takes the separate ending; the comparison depends on the spelling
            // used in the loop's list above.
            const char* ending = part == "Surname" ? f.FemaleSurname : f.Female;
            // For Анна in form 2 the script copies the first 4 - 1 = 3 letters and adds "у",
            // giving Анну. A name that doesn't end in "а" is copied unchanged; an empty one also
            // takes this path and stays empty.
            out.push_back("    if (StrRight(" + part + ".Text, 1) = 'а') then " + to + ".Text := Copy(" + part + ".Text, 1, Length(" + part +
                          ".Text) - 1) + '" + ending + "' else " + to + ".Text := " + part + ".Text;");
        }
    out.push_back("  end;");
    return wrapped(out);
}

// The present names of the chosen employee into the old fields; the new
// ones start from them.
std::vector<std::string> presentNamesScript() {
    // Runs when the employee is chosen. The old fields are overwritten each time, so they show the
    // names of the employee now selected.
    std::vector<std::string> out{"  FIOOld.Text := IdEmployee.DataSet.FIO;", "  SurnameOld.Text := IdEmployee.DataSet.Surname;",
                                 "  NAMEOld.Text := IdEmployee.DataSet.NAME;", "  PATRONYMICOld.Text := IdEmployee.DataSet.PATRONYMIC;"};
    // The nine case forms come from the employee's stored fields and aren't worked out anew:
    // Surname2Old receives Surname2, and so on up to PATRONYMIC4Old.
    for (int form = 2; form <= 4; ++form)
        for (const char* part : {"Surname", "NAME", "PATRONYMIC"}) {
            const std::string f = std::string(part) + std::to_string(form);
            out.push_back("  " + f + "Old.Text := IdEmployee.DataSet." + f + ";");
        }
    // The new names are filled in only while empty, so a new surname already typed is kept when
    // the script runs again. The user then has to change only the part that differs.
    for (const char* part : {"Surname", "NAME", "PATRONYMIC", "FIO"})
        out.push_back(std::string("  if (") + part + ".Text = '') then " + part + ".Text := IdEmployee.DataSet." + part + ";");
    return wrapped(out);
}

// Lays the change of name out on three pages: old and new names, the old case forms, and the new
// case forms with the button that proposes them. The T line gives 3 as the page count, to match
// page=3 on the last fields.
std::string nameChangeLines() {
    std::string c = "K|56|POtherOrder5|Приказы. Содержимое приказа на изменение ФИО|marks\n"
                    "T|sl_POtherOrder|Кадровые приказы. Содержимое приказа на изменение ФИО.|||SLPOO5||3|builder|hide\n";
    std::vector<std::string> a{"begin", "  Form.Page1.Caption := 'ФИО';", "  Form.Page2.Caption := 'Кого,кому (было)';",
                               "  Form.Page3.Caption := 'Кого,кому (стало)';", "   KogoKomu.Width := 120;"};
    // Locks the old names with their case forms, which only show what the employee has now. FIO is
    // locked as well although it is a new value, because its field line composes it from surname,
    // name and patronymic; the user edits those parts.
    for (const char* f : {"FIO", "FIOOld", "NameOld", "SURNAMEOld", "PATRONYMICOld", "Name2Old", "SURNAME2Old", "PATRONYMIC2Old",
                          "Name3Old", "SURNAME3Old", "PATRONYMIC3Old", "Name4Old", "SURNAME4Old", "PATRONYMIC4Old"})
        a.push_back(std::string("  ") + f + ".Enabled := False;");
    append(a, {"  IdEmployee.FilterText := 'Status>=0';", "end"});
    c += CatalogueLines("X|OnActivateScript|", a);
    // The leading space separates this flag from the ones before it, so it can be put behind any
    // of them. It marks the fields kept in sl_POFIO; IdDoc and IdEmployee don't have it and stay
    // with the order line.
    const std::string add = " add=sl_POFIO";
    c += "B|1|IdDoc|3|12||no|hidden|||||||\n";
    c += "B|2|IdEmployee|2||Сотрудник|200|req||3,sl_EmployeeList|||||\n" + CatalogueLines("S|", presentNamesScript());
    // The patronymic alone lacks req, in the old and the new names, so an employee without one can
    // be entered; the case script allows for that too.
    c += "B|3|FIOOld|0|80|Изменить на ФИО:|90|req subst" + add + "|||[SURNAMEOLD] [NAMEOLD] [PATRONYMICOLD]||||\n"
         "B|4|SurnameOld|0|30|Фамилия|90|req pretty" + add + "|||||||\n"
         "B|5|NameOld|0|30|Имя|90|req pretty" + add + "|||||||\n"
         "B|6|PatronymicOld|0|30|Отчество|90|pretty" + add + "|||||||\n"
         "B|7|FIO|0|80|ФИО|90|req subst" + add + "|||[SURNAME] [NAME] [PATRONYMIC]||||\n"
         "B|8|Surname|0|30|Фамилия|90|req pretty" + add + "|||||||\n"
         "B|9|Name|0|30|Имя|90|req pretty" + add + "|||||||\n"
         "B|10|Patronymic|0|30|Отчество|90|pretty" + add + "|||||||\n";
    // Rows are the forms 2, 3 and 4, columns the surname, name and patronymic. The loops below
    // index it with form - 2.
    const char* const captions[3][3] = {{"Фамилию (КОГО)", "Имя (КОГО)", "Отчество (КОГО)"},
                                        {"Фамилии (КОМУ)", "Имени (КОМУ)", "Отчеству (КОМУ)"},
                                        {"Фамилия (С КОГО)", "Имя (С КОГО)", "Отчество (С КОГО)"}};
    // Must keep the column order of the captions, or fields and captions would no longer fit
    // together.
    const char* const parts[] = {"Surname", "Name", "Patronymic"};
    // Nine fields take the numbers 11 to 19, which ends just below the button's fixed 20. A
    // further form or name part would run into that number.
    int no = 11;
    // The second form gives 11 to 13 and the third starts at 14 with Surname3Old, captioned
    // Фамилии (КОМУ). These fields stay out of the list (no:90).
    for (int form = 2; form <= 4; ++form)
        for (int p = 0; p < 3; ++p)
            c += "B|" + std::to_string(no++) + "|" + parts[p] + std::to_string(form) + "Old|0|30|" + captions[form - 2][p] +
                 "|no:90|pretty page=2" + add + "|||||||\n";
    // The button's script works from the new names on the first page, so it gives useful results
    // only once they have been entered.
    c += "B|20|KogoKomu|13||Сформировать|no:90|virtual pretty page=3" + add + "|||||||\n" + CatalogueLines("S|", caseFormsScript());
    // The numbering starts again after the button and reaches 29. The fields are the targets of
    // its script and aren't locked on opening, so the proposed forms can be corrected by hand.
    no = 21;
    for (int form = 2; form <= 4; ++form)
        for (int p = 0; p < 3; ++p)
            c += "B|" + std::to_string(no++) + "|" + parts[p] + std::to_string(form) + "|0|30|" + captions[form - 2][p] +
                 "|90|pretty page=3" + add + "|||||||\n";
    return c;
}

} // namespace

// Builds the text on each call and adds the three forms as a single entry.
void QuaxelReferenceCataloguePart_POtherOrderLinesSpr(TReferenceCatalogue& Catalogue) {
    // Each part ends in a line break, so the K line of the next one starts on a line of its own; a
    // builder that dropped it would run two catalogue lines together.
    Catalogue.Add("POtherOrderLinesSpr", accrualLines() + deductionLines() + nameChangeLines());
}
