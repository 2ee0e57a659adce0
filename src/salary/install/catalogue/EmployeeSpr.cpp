// The employees (persons): name and its case forms, documents, addresses with
// the address dialog, and the embedded lists of experience, relatives and pay
// obligations.

#include "references/ReferenceCatalogue.h"

#include <string>
#include <vector>

namespace {

// Every field from Sex on keeps Sex's list, and the case forms keep the link
// of the pay obligations before them: the stored rows have always looked so.
const char* const kCatalogue = R"CAT(
K|22|Employee|Список сотрудников|marks
R|attribute|Страховой полис. Кем выдан
R|script|Управление персоналом. Скрипты справочников|GETADRESS|Адрес: ввод по частям
L|{@@GETADRESS}
T|sl_EmployeeList|Список сотрудников.|FIO|Code|SLEMPL||10|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|   DocSP.Visible := False;
X|OnActivateScript|   SetConst('IdEmployeeRelative', Form.IdRecord);
X|OnActivateScript|   FORM.PAGE1.Caption :=  'Общие';
X|OnActivateScript|   FORM.PAGE2.Caption :=  'Удостоверение';
X|OnActivateScript|   FORM.PAGE3.Caption :=  'Адрес прописки';
X|OnActivateScript|   FORM.PAGE4.Caption :=  'Прочие адреса';
X|OnActivateScript|   FORM.PAGE10.Caption :=  'Кого, кому';
X|OnActivateScript|   KogoKomu.Width := 120;
X|OnActivateScript|   Adr_GetAdress2.Width := 150;
X|OnActivateScript|   Adr_GetAdress3.Width := 150;
X|OnActivateScript|   IdFamilyStatus.FilterText := 'Status>=0';
X|OnActivateScript|   IdIDCard.FilterText := 'Status>=0';
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|  if (StrToFloatDef(GETSALARYSETTINGVALUE('IDEXPSCALESICKLIST'), 0) > 0) then begin
X|OnActivateScript|    PercentSickList.Visible := False;
X|OnActivateScript|    PercentSickList.Label.Visible := False;
X|OnActivateScript|  end else begin
X|OnActivateScript|    if (PercentSickList.Value = 0)
X|OnActivateScript|    then PercentSickList.Value := 100;
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCode_Employee')), 6, '0');
X|OnChangeFocusScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  Adr_FullAdress.Text := ADR_REGION.Text + ',' + ADR_DISTRICT.Text + ',' + ADR_CITY.Text + ',' + ADR_TOWN.Text + ',' + ADR_STREET.Text + ',' + ADR_HOME.Text + ',' + ADR_BUILDING.Text + ',' + ADR_FLAT.Text;
X|OnWriteDataScript|end
B|1|Code|0|10|Номер личной карточки|80|req uniq upper|||||||
B|2|FIO|0|80|ФИО|160|req subst|||[SURNAME] [NAME] [PATRONYMIC]||||
B|3|Surname|0|30|Фамилия|100|req pretty|||||||
B|4|Name|0|30|Имя|100|req pretty|||||||
B|5|Patronymic|0|30|Отчество|100|pretty|||||||
B|6|Birthday|4||Дата рождения|80|req|||||||
B|7|Sex|5|15|Пол|30|req upper||||М\rЖ|||
B|8|INN|0|20|ИНН|100|uniq||||М\rЖ|||
B|9|NPF|0|20|Номер плательщика взносов в ПФ|100|uniq||||М\rЖ|||
B|10|IdFamilyStatus|2||Семейное положение|100|||3,sl_FamilyStatusList||М\rЖ|||
B|11|PercentSickList|3|5.1|% больничного листа|30|||||М\rЖ|||
B|12|IdIDCard|2||Вид документа|no:100|page=2||3,sl_IDCardList||М\rЖ|||
S|begin
S|  if (Form.IsFiltr = 0) then begin
S|    DocumentNumber.EDITMASK := IDIDCARD.DataSet.InputMaskNumber;
S|    DocumentSeria.EDITMASK := IDIDCARD.DataSet.InputMaskSeria;
S|  end else begin
S|    DocumentNumber.EDITMASK := '';
S|    DocumentSeria.EDITMASK := '';
S|  end;
S|end
B|13|DocumentSeria|0|20|Серия|no:40|upper page=2||||М\rЖ|||
B|14|DocumentNumber|0|20|Номер|no:40|upper page=2||||М\rЖ|||
B|15|DocumentGiveOut|0|80|Кем выдан|no:80|page=2||||М\rЖ|||
B|16|DocumentDate|4||Дата выдачи|no:80|page=2||||М\rЖ|||
B|17|DocumentDateEnd|4||Срок действия|no:80|page=2||||М\rЖ|||
B|18|DocSP|0|2|Страховой медицинский полис.|no:80|virtual page=2||||М\rЖ|||
B|19|DocSPSeria|0|20|Страховой полис. Серия|no:40|upper page=2||||М\rЖ|||
B|20|DocSPNumber|0|20|Страховой полис. Номер|no:40|upper page=2||||М\rЖ|||
B|21|DocSPGiveOut|1|80|Страховой полис. Кем выдан|no:80|page=2||0,~Страховой полис. Кем выдан||М\rЖ|||
B|22|DocSPInvoiced|0|80|Страховой полис. Кем заказан|no:120|page=2||||М\rЖ|||
B|23|DocSPDate|4||Страховой полис. Дата выдачи|no:80|page=2||||М\rЖ|||
B|24|DocSPIsEnd|9||Страховой полис. Сдан|no:80|page=2||||М\rЖ|||
B|25|IsNoResident|9||Не резидент|30|page=3||||М\rЖ|||
B|26|Adr_GetAdress|13||Адрес|no:30|virtual page=3||||М\rЖ|||
S|begin
S|  SetConst('Adr_Country', Adr_Country.CodeText);
S|  SetConst('Adr_Region', Adr_Region.Text);
S|  SetConst('Adr_District', Adr_District.Text);
S|  SetConst('Adr_City', Adr_City.Text);
S|  SetConst('Adr_Town', Adr_Town.Text);
S|  SetConst('Adr_Street', Adr_Street.Text);
S|  SetConst('Adr_Home', Adr_Home.Text);
S|  SetConst('Adr_Building', Adr_Building.Text);
S|  SetConst('Adr_Flat', Adr_Flat.Text);
S|  SetConst('Adr_Index', Adr_Index.Text);
S|  SetConst('FullAdress', '');
S|  SetConst('HideStreet', '0');
S|  if RunScript('GETADRESS') then begin
S|    Adr_Country.CodeText := GetConst('Adr_Country');
S|    Adr_Region.Text := GetConst('Adr_Region');
S|    Adr_District.Text := GetConst('Adr_District');
S|    Adr_City.Text := GetConst('Adr_City');
S|    Adr_Town.Text := GetConst('Adr_Town');
S|    Adr_Street.Text := GetConst('Adr_Street');
S|    Adr_Home.Text := GetConst('Adr_Home');
S|    Adr_Building.Text := GetConst('Adr_Building');
S|    Adr_Flat.Text := GetConst('Adr_Flat');
S|    Adr_Index.Text := GetConst('Adr_Index');
S|  end;
S|end
B|27|Adr_Index|0|6|Индекс|60|page=3||||М\rЖ|||
B|28|Adr_Country|1|40|Страна|60|page=3||3;sl_KlAdrCountry||М\rЖ|||
B|29|Adr_Region|0|40|Регион|100|page=3||||М\rЖ|||
B|30|Adr_District|0|40|Район|100|page=3||||М\rЖ|||
B|31|Adr_City|0|40|Город|100|page=3||||М\rЖ|||
B|32|Adr_Town|0|40|Населенный пункт|100|page=3||||М\rЖ|||
B|33|Adr_Street|0|40|Улица|100|page=3||||М\rЖ|||
B|34|Adr_Home|0|10|Дом|20|page=3||||М\rЖ|||
B|35|Adr_Building|0|10|Корпус|20|page=3||||М\rЖ|||
B|36|Adr_Flat|0|10|Квартира|20|page=3||||М\rЖ|||
B|37|Adr_FullAdress|0|120|Адрес прописки|20|hidden page=3||||М\rЖ|||
B|38|Adr_Date|4||Дата регистрации|60|page=3||||М\rЖ|||
B|39|Adr_GetAdress2|13||Адрес (ПМЖ)|no:60|virtual page=4||||М\rЖ|||
S|begin
S|  SetConst('HideStreet', '0');
S|  SetConst('FullAdress', Adr_Residence.Text);
S|  SetConst('Adr_Country', '');
S|  SetConst('Adr_Region', '');
S|  SetConst('Adr_District', '');
S|  SetConst('Adr_City', '');
S|  SetConst('Adr_Town', '');
S|  SetConst('Adr_Street', '');
S|  SetConst('Adr_Home', '');
S|  SetConst('Adr_Building', '');
S|  SetConst('Adr_Flat', '');
S|  SetConst('Adr_Index', '');
S|  if RunScript('GETADRESS')
S|  then Adr_Residence.Text := GetConst('FullAdress');
S|end
B|40|Adr_Residence|0|250|Постоянное место жительства|60|page=4||||М\rЖ|||
B|41|Phone|0|50|Телефоны|60|page=4||||М\rЖ|||
B|42|Adr_GetAdress3|13||Адрес (Место рождения)|no:60|virtual page=4||||М\rЖ|||
S|begin
S|  SetConst('HideStreet', '1');
S|  SetConst('FullAdress', BirthPlace.Text);
S|  SetConst('FullAdressCode', BirthPlaceCode.Text);
S|  SetConst('Adr_Country', '');
S|  SetConst('Adr_Region', '');
S|  SetConst('Adr_District', '');
S|  SetConst('Adr_City', '');
S|  SetConst('Adr_Town', '');
S|  if RunScript('GETADRESS') then begin
S|    BirthPlace.Text := GetConst('FullAdress');
S|    BirthPlaceCode.Text := GetConst('FullAdressCode');
S|  end;
S|end
B|43|BirthPlace|0|250|Место рождения|no:60|page=4||||М\rЖ|||
B|44|BirthPlaceCode|0|25|М. рожд. (Код по ОКАТО)|no:60|page=4||||М\rЖ|||
B|45|Note|7||Заметки|no:60|page=5||||М\rЖ|||
B|46|Photo|8||Фотография|no:60|page=6||||М\rЖ|||
B|47|Experience|12||Стаж|no:60|virtual page=7||3,SLEEXP||М\rЖ|ID|IdEmployee|
B|48|EmployeeRelative|12||Родственники|no:60|virtual page=8||3,sl_EmployeeRelative||М\rЖ|ID|IdEmployee|
B|49|EmployeePayOrders|12||Обязательства по выплатам|no:60|virtual page=9||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|50|KogoKomu|13||Сформировать|no:60|virtual pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
S|begin
S|  if (Sex.ItemIndex = 0) then begin
S|    Surname2.Text := Surname.Text + 'а';
S|    Surname3.Text := Surname.Text + 'у';
S|    Surname4.Text := Surname.Text + 'а';
S|    Name2.Text := Name.Text + 'а';
S|    Name3.Text := Name.Text + 'у';
S|    Name4.Text := Name.Text + 'а';
S|    Patronymic2.Text := Patronymic.Text + 'а';
S|    Patronymic3.Text := Patronymic.Text + 'у';
S|    Patronymic4.Text := Patronymic.Text + 'а';
S|  end;
S|  if (Sex.ItemIndex = 1) then begin
S|    if (StrRight(Surname.Text, 1) = 'а') then begin
S|      Surname2.Text := Copy(Surname.Text, 1, Length(Surname.Text) - 1) + 'у';
S|      Surname3.Text := Copy(Surname.Text, 1, Length(Surname.Text) - 1) + 'ой';
S|      Surname4.Text := Copy(Surname.Text, 1, Length(Surname.Text) - 1) + 'ой';
S|    end else begin
S|      Surname2.Text := Surname.Text;
S|      Surname3.Text := Surname.Text;
S|      Surname4.Text := Surname.Text;
S|    end;
S|    if (StrRight(Name.Text, 1) = 'а') then begin
S|      Name2.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'у';
S|      Name3.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'е';
S|      Name4.Text := Copy(Name.Text, 1, Length(Name.Text) - 1) + 'ы';
S|    end else begin
S|      Name2.Text := Name.Text;
S|      Name3.Text := Name.Text;
S|      Name4.Text := Name.Text;
S|    end;
S|    if (StrRight(Patronymic.Text, 1) = 'а') then begin
S|      Patronymic2.Text := Copy(Patronymic.Text, 1, Length(Patronymic.Text) - 1) + 'у';
S|      Patronymic3.Text := Copy(Patronymic.Text, 1, Length(Patronymic.Text) - 1) + 'е';
S|      Patronymic4.Text := Copy(Patronymic.Text, 1, Length(Patronymic.Text) - 1) + 'ы';
S|    end else begin
S|      Patronymic2.Text := Patronymic.Text;
S|      Patronymic3.Text := Patronymic.Text;
S|      Patronymic4.Text := Patronymic.Text;
S|    end;
S|  end;
S|end
B|51|Surname2|0|30|Фамилию (КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|52|Name2|0|30|Имя (КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|53|Patronymic2|0|30|Отчество (КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|54|Surname3|0|30|Фамилии (КОМУ)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|55|Name3|0|30|Имени (КОМУ)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|56|Patronymic3|0|30|Отчеству (КОМУ)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|57|Surname4|0|30|Фамилия (С КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|58|Name4|0|30|Имя (С КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
B|59|Patronymic4|0|30|Отчество (С КОГО)|no:60|pretty page=10||3,sl_EmployeePayOrders||М\rЖ|ID|IdEmployee|
)CAT";

// The address dialog the employee's cards run by name: the parts come in
// and go back in the constants Adr_Country .. Adr_Index, the whole address
// in FullAdress (the parts that are filled, joined by ", "). Cancel ends the
// script with the silent EAbort, so that RunScript answers false and the
// card changes nothing.
std::vector<std::string> getAdressLines() {
    // The script's source, one string per line. Names, Captions and Edits share one index, so
    // index 5 has to stay Adr_Street for the HideStreet test, and the same order decides how
    // FullAdress is joined: with only Страна 'Россия' and Город 'Тверь' filled it becomes 'Россия,
    // Тверь'. The constants are written after ShowModal has returned mrOk, so a cancel leaves them
    // as the card set them, and the finally part frees the form on the EAbort path too. A hidden
    // street takes no height: ten rows end at y = 8 + 10 * 28 = 288, nine at 260.
    return {
        "var",
        "  F: TcsFormDialog;",
        "  Names, Captions: array[0..9] of String;",
        "  Edits: array[0..9] of TEdit;",
        "  L: TLabel;",
        "  i, y: Integer;",
        "  s, Full: String;",
        "begin",
        "  Names[0] := 'Adr_Country';  Captions[0] := 'Страна';",
        "  Names[1] := 'Adr_Region';   Captions[1] := 'Регион';",
        "  Names[2] := 'Adr_District'; Captions[2] := 'Район';",
        "  Names[3] := 'Adr_City';     Captions[3] := 'Город';",
        "  Names[4] := 'Adr_Town';     Captions[4] := 'Населенный пункт';",
        "  Names[5] := 'Adr_Street';   Captions[5] := 'Улица';",
        "  Names[6] := 'Adr_Home';     Captions[6] := 'Дом';",
        "  Names[7] := 'Adr_Building'; Captions[7] := 'Корпус';",
        "  Names[8] := 'Adr_Flat';     Captions[8] := 'Квартира';",
        "  Names[9] := 'Adr_Index';    Captions[9] := 'Индекс';",
        "  F := TcsFormDialog.Create(Application);",
        "  try",
        "    F.Caption := 'Адрес';",
        "    F.Width := 420;",
        "    y := 8;",
        "    for i := 0 to 9 do begin",
        "      L := TLabel.Create(F);",
        "      L.Parent := F.pnlTop;",
        "      L.Name := 'lbl' + Names[i];",
        "      L.Caption := Captions[i];",
        "      L.Left := 8;",
        "      L.Top := y + 4;",
        "      Edits[i] := TEdit.Create(F);",
        "      Edits[i].Parent := F.pnlTop;",
        "      Edits[i].Name := 'edt' + Names[i];",
        "      Edits[i].Left := 140;",
        "      Edits[i].Top := y;",
        "      Edits[i].Width := 260;",
        "      Edits[i].Text := VarToStr(GetConst(Names[i]));",
        "      if (i = 5) and (VarToStr(GetConst('HideStreet')) = '1') then begin",
        "        L.Visible := False;",
        "        Edits[i].Visible := False;",
        "      end else",
        "        y := y + 28;",
        "    end;",
        "    F.pnlTop.Height := y + 8;",
        "    F.Height := y + 100;",
        "    if F.ShowModal <> mrOk then raise EAbort.Create('');",
        "    Full := '';",
        "    for i := 0 to 9 do begin",
        "      s := Trim(Edits[i].Text);",
        "      SetConst(Names[i], s);",
        "      if s <> '' then begin",
        "        if Full <> '' then Full := Full + ', ';",
        "        Full := Full + s;",
        "      end;",
        "    end;",
        "    SetConst('FullAdress', Full);",
        "  finally",
        "    F.Free;",
        "  end;",
        "end.",
    };
}

} // namespace

// Joins the catalogue text with the dialog its buttons run. A button script puts the parts into
// constants, runs GETADRESS and copies the result back only when RunScript answers true. The
// registration address takes back the ten parts one by one, while the residence takes just
// FullAdress and empties the parts first, because the constants outlive a single run.
// Adr_FullAdress is a different string, made by OnWriteDataScript from eight parts without country
// and index. It keeps the commas of empty parts, so region 'A' and city 'B' alone give
// 'A,,B,,,,,', and each part keeps its position.
void QuaxelReferenceCataloguePart_EmployeeSpr(TReferenceCatalogue& Catalogue) {
    // Lives only for this call: it is filled here and then given away by the move below, so a
    // further hook has to be set before Add.
    TReferenceCatalogueHooks hooks;
    // The key is spelled as in the row L|{@@GETADRESS} of kCatalogue, and the two have to change
    // together; the card scripts use the same name in RunScript. The lambda ignores its work
    // argument and captures nothing, so the lines are the same on each call and do not depend on
    // any state kept here.
    hooks.Lines["GETADRESS"] = [](TReferenceSetWork&) { return getAdressLines(); };
    // kCatalogue is a raw string, so the \r in М\rЖ reaches Add as a backslash and an r, not as a
    // carriage return, and the text starts with an empty line. An S row belongs to the B row above
    // it, so a field moved without its S rows leaves its script to another field. The KogoKomu
    // script picks endings by the position in Sex's list: for item 0 'Иванов' gives 'Иванова',
    // 'Иванову', 'Иванова'; for item 1 'Анна' loses its last letter and gives 'Анну', 'Анне',
    // 'Анны'. Swapping М and Ж would swap these rules.
    Catalogue.Add("EmployeeSpr", kCatalogue, std::move(hooks));
}
