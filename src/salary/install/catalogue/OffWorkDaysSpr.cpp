// The weekend and holiday days of the salary section and the two cards with
// which the schedule and time-sheet windows ask for a day's contents or for
// a run of days. What the list shows follows two time-sheet settings as they
// stand when the installer runs.

#include "references/ReferenceCatalogue.h"
#include "core/data/ModifySettingU.h"
#include "references/ReferenceCatalogueWriter.h"
#include "trade/core/Shop.h"

namespace {

// Describes the day table and two virtual input cards, and answers the two conditions that choose
// between paired field lines. The cards exchange values with their caller through named constants:
// the activation script reads them, the write script stores them back and sets IsSaved to 1 last.
// TypeOff has an empty item 0, then weekend as 1 and holiday as 2; an index below 0 is stored as
// 0. Hours can be entered only for item 0, so choosing 1 or 2 hides the hour fields, and the
// hidden NHour is written as 0.
const char* const kCatalogue = R"CAT(
K|78|OffWorkDays|Список выходных и праздничных дней|marks
R|setting|bool|ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ|IsOffWorkByWTNorm|0|Выходные и праздники настраивать по каждому графику отдельно|
R|setting|bool|ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ|IsNightHours|0|Вводить ночные и праздничные часы в табеле|
T|sl_OffWorkDays|Список выходных и праздничных дней (ЗАРПЛАТА)|Dat||OWD||1|builder|hide readonly
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|  then TypeOff.ItemIndex := 0;
X|OnActivateScript|   ss := GetSalarySettingValue('IsNightHours');
X|OnActivateScript|   if (ss <> '1') then begin
X|OnActivateScript|    NHourNight.Visible := False;
X|OnActivateScript|    NHourOutWork.Visible := False;
X|OnActivateScript|    NHourNight.Label.Visible := False;
X|OnActivateScript|    NHourOutWork.Label.Visible := False;
X|OnActivateScript|   end;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if not NHour.Visible then NHour.Value := 0;
X|OnWriteDataScript|  if (TypeOff.ItemIndex < 0) then TypeOff.ItemIndex := 0;
X|OnWriteDataScript|end
B|1|IdWTNorm|2||График|150|req if=OFFWORKDAYSBYWTNORM||3;sl_WTNormList|||||
B|1|IdWTNorm|2||График|no:150|hidden if=!OFFWORKDAYSBYWTNORM||3;sl_WTNormList|||||
B|2|Dat|4||Дата|150|req||3;sl_WTNormList|||||
B|3|TypeOff|10|20|Выходной, праздник|150|req||3;sl_WTNormList||\rВыходной\rПраздничный день|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|     ss := GetSalarySettingValue('IsNightHours');
S|    if (TypeOff.ItemIndex <= 0) then begin
S|      NHour.Visible := True;
S|      NHour.Label.Visible := True;
S|       if (ss = '1') then begin
S|        NHourNight.Visible := True;
S|        NHourOutWork.Visible := True;
S|        NHourNight.Label.Visible := True;
S|        NHourOutWork.Label.Visible := True;
S|       end;
S|    end else begin
S|      NHour.Visible := False;
S|      NHour.Label.Visible := False;
S|      NHourNight.Visible := False;
S|      NHourOutWork.Visible := False;
S|      NHourNight.Label.Visible := False;
S|      NHourOutWork.Label.Visible := False;
S|    end;
S|  end;
S|end
B|4|NHour|3|5.2|Рабочих часов|50|||3;sl_WTNormList||\rВыходной\rПраздничный день|||
B|5|NHourNight|3|5.2|Из них ночных часов|50|if=OFFWORKDAYSNIGHTHOURS||3;sl_WTNormList||\rВыходной\rПраздничный день|||
B|5|NHourNight|3|5.2|Из них ночных часов|no:50|if=!OFFWORKDAYSNIGHTHOURS||3;sl_WTNormList||\rВыходной\rПраздничный день|||
B|6|NHourOutWork|3|5.2|Из них праздничных/выходных часов|50|if=OFFWORKDAYSNIGHTHOURS||3;sl_WTNormList||\rВыходной\rПраздничный день|||
B|6|NHourOutWork|3|5.2|Из них праздничных/выходных часов|no:50|if=!OFFWORKDAYSNIGHTHOURS||3;sl_WTNormList||\rВыходной\rПраздничный день|||
B|7|Prim|0|80|Примечание|150|||3;sl_WTNormList||\rВыходной\rПраздничный день|||

K|79|Form_OffWorkDays|Форма ввода. Содержимое графиков|marks
T|OffWorkInput|Форма ввода. Содержимое графиков|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|   ss := GetSalarySettingValue('IsNightHours');
X|OnActivateScript|   if (ss <> '1') then begin
X|OnActivateScript|    NHourNight.Visible := False;
X|OnActivateScript|    NHourOutWork.Visible := False;
X|OnActivateScript|    NHourNight.Label.Visible := False;
X|OnActivateScript|    NHourOutWork.Label.Visible := False;
X|OnActivateScript|   end;
X|OnActivateScript|  Form.Caption := GetConst('Form.Caption');
X|OnActivateScript|  TypeOff.ItemIndex := GetConst('TypeOff');
X|OnActivateScript|  TypeOff.Visible := GetConst('TypeOff.Visible');
X|OnActivateScript|  TypeOff.Label.Visible := GetConst('TypeOff.Visible');
X|OnActivateScript|  if not TypeOff.Visible then ss := NHour.SetFocus;
X|OnActivateScript|  NHour.Value := GetConst('NHour');
X|OnActivateScript|  NHourNight.Value := GetConst('NHourNight');
X|OnActivateScript|  NHourOutWork.Value := GetConst('NHourOutWork');
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if not NHour.Visible then NHour.Value := 0;
X|OnWriteDataScript|  if (TypeOff.ItemIndex < 0) then TypeOff.ItemIndex := 0;
X|OnWriteDataScript|  SetConst('NHour', NHour.Value);
X|OnWriteDataScript|  SetConst('NHourNight', NHourNight.Value);
X|OnWriteDataScript|  SetConst('NHourOutWork', NHourOutWork.Value);
X|OnWriteDataScript|  SetConst('TypeOff', TypeOff.ItemIndex);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|TypeOff|10|20|Выходной, праздник||req||||\rВыходной\rПраздничный день|||
S|begin
S|   ss := GetSalarySettingValue('IsNightHours');
S|  if (TypeOff.ItemIndex <= 0) then begin
S|    NHour.Visible := True;
S|    NHour.Label.Visible := True;
S|    if (ss = '1') then begin
S|      NHourNight.Visible := True;
S|      NHourNight.Label.Visible := True;
S|      NHourOutWork.Visible := True;
S|      NHourOutWork.Label.Visible := True;
S|    end;
S|  end else begin
S|    NHour.Visible := False;
S|    NHour.Label.Visible := False;
S|    NHourNight.Visible := False;
S|    NHourNight.Label.Visible := False;
S|    NHourOutWork.Visible := False;
S|    NHourOutWork.Label.Visible := False;
S|  end;
S|end
B|2|NHour|3|5.2|Рабочих часов||||||\rВыходной\rПраздничный день|||
B|3|NHourNight|3|5.2|Из них ночных часов||||||\rВыходной\rПраздничный день|||
B|4|NHourOutWork|3|5.2|Из них праздничных/выходных часов||||||\rВыходной\rПраздничный день|||

K|80|Form_OffWorkDays2|Форма ввода. Содержимое графиков по дням|marks
T|OffWorkInput2|Форма ввода. Содержимое графиков (по дням)|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Form.Caption := GetConst('Form.Caption');
X|OnActivateScript|  NHour.Value := GetConst('NHour');
X|OnActivateScript|  NHourNight.Value := GetConst('NHourNight');
X|OnActivateScript|  NHourOutWork.Value := GetConst('NHourOutWork');
X|OnActivateScript|  NDay1.Value := GetConst('NDay1');
X|OnActivateScript|  NDay2.Value := GetConst('NDay2');
X|OnActivateScript|  IsNotOff.Checked := GetConst('IsNotOff');
X|OnActivateScript|  DateBegin.Date := GetConst('DateBegin');
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SetConst('NHour', NHour.Value);
X|OnWriteDataScript|  SetConst('NHourNight', NHourNight.Value);
X|OnWriteDataScript|  SetConst('NHourOutWork', NHourOutWork.Value);
X|OnWriteDataScript|  SetConst('NDay1', NDay1.Value);
X|OnWriteDataScript|  SetConst('NDay2', NDay2.Value);
X|OnWriteDataScript|  SetConst('IsNotOff', IsNotOff.Checked);
X|OnWriteDataScript|  SetConst('DateBegin', FormatDateTime('dd.mm.yyyy', DateBegin.Date));
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
B|1|NDay1|3|3.0|Рабочих дней||req|||||||
B|2|NDay2|3|3.0|Через (дней)||req|||||||
B|3|NHour|3|6.2|Рабочих часов||req|||||||
B|4|NHourNight|3|5.2|Из них ночных часов|||||||||
B|5|NHourOutWork|3|5.2|Из них праздничных/выходных часов|||||||||
B|6|IsNotOff|9||Только будние дни|||||||||
B|7|DateBegin|4||Начиная с даты||req|||||||
)CAT";

// The time-sheet settings as stored now (made with their defaults when missing).
bool timeSheetSetting(TReferenceSetWork& W, const char* Key, const char* Caption) {
    // The settings object can be absent from the shop, so the pointer is tested before it is used.
    TcsCommonSetting* s = W.Shop.csCommonSetting;
    // Without a settings object the answer is false, the same as the default given to ReadBool, so
    // both cases lead to the same set of fields. The section, key and caption repeat the R lines
    // at the top of the catalogue text; a change to one of them has to be made in both places, or
    // the condition would read a different setting from the one the catalogue declares.
    return s && s->ReadBool("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", Key, false, Caption);
}

} // namespace

// Registers the text together with the functions that decide its if= lines. The names put into
// Conditions must match the words after if= and if=! in the text exactly. The functions are only
// stored here; a setting is read when a condition is called with the work object W, not while the
// catalogue is being filled.
void QuaxelReferenceCataloguePart_OffWorkDaysSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks hooks;
    // Chooses between the two IdWTNorm lines, which share position 1 and exclude each other
    // through if= and if=!. With the setting on, the schedule is a required field with a list
    // column of 150; with it off, the field is still there but hidden and out of the list. Both
    // lines must stay, since otherwise one of the two answers would leave the table without
    // IdWTNorm.
    hooks.Conditions["OFFWORKDAYSBYWTNORM"] = [](TReferenceSetWork& W) {
        return timeSheetSetting(W, "IsOffWorkByWTNorm", "Выходные и праздники настраивать по каждому графику отдельно");
    };
    // Decides whether NHourNight and NHourOutWork get a list column of 50 or none (no:50); both
    // pairs of lines follow this one condition. It governs only the field lines: the form scripts
    // ask for IsNightHours themselves each time they run and compare it with '1', so the
    // visibility of the fields on the form is worked out separately from the list.
    hooks.Conditions["OFFWORKDAYSNIGHTHOURS"] = [](TReferenceSetWork& W) {
        return timeSheetSetting(W, "IsNightHours", "Вводить ночные и праздничные часы в табеле");
    };
    // The hooks are moved in, so the local variable must not be used after this call. Conditions
    // have to be filled in before it.
    Catalogue.Add("OffWorkDaysSpr", kCatalogue, std::move(hooks));
}
