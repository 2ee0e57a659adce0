// The restaurant's small references: staff and guest cards, day types,
// service groups, notes on deleting dishes and reasons for discarding.

#include "references/ReferenceCatalogue.h"

namespace {

// The card form cleans its data when the record is written: after trimming, one leading ';' or 'Ж'
// and one trailing '?' or ',' are dropped, so ';1234?' and 'Ж1234,' are both stored as '1234'.
// Under the Russian keyboard layout the keys for ';' and '?' give 'Ж' and ',', so the layout in
// use does not change the stored value. Trimming comes first because a blank at either end would
// hide the mark.
const char* const kCatalogue = R"CAT(
K|12|RestaurantNotes|Ресторан. Справочник Примечания к удалению блюд|marks
T|Restaurant_DeleteNotes|{@TITLE}|NAME||RSTDELNOTES||1|builder|
B|1|NAME|0|50|Наименование|300|req uniq|||||||
B|2|MAKESTORNODOC|9|1|Отменить списание продуктов|60|req|Если "Да" то при удалении будет отменено списание продуктов||||||
K|13|RestaurantDiscardReasons|Ресторан. Справочник Причины списания|marks
T|Restaurant_DiscardingReasons|{@TITLE}|NAME||RSTDISCREASNS||1|builder|
B|1|NAME|0|50|Наименование|300|req uniq|||||||
# The card data a reader gives is stored without its start and end marks.
K|20|RestaurantCards|Ресторан. Справочник Карты|marks
T|Restaurant_Cards|{@TITLE}|CODE||RSTCARDS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| CARDDATA.PASSWORDCHAR := '*';
X|OnActivateScript|end;
X|OnWriteDataScript|begin
X|OnWriteDataScript| s := Trim(CARDDATA.TEXT);
X|OnWriteDataScript|  if ((StrLeft(s,1) = ';') or (UpperCase(Copy(s,1,1)) = 'Ж')) then
X|OnWriteDataScript|     s := Copy(s,2,LENGTH(s)-1);
X|OnWriteDataScript|  if ((STRRIGHT(s,1) = '?') or (STRRIGHT(s,1) = ',')) then
X|OnWriteDataScript|    s := Copy(s,1,LENGTH(s)-1);
X|OnWriteDataScript|   CARDDATA.TEXT := s;
X|OnWriteDataScript|end;
B|1|CODE|0|30|Код карты|120|req uniq|||||||
B|2|CARDDATA|0|50|Информация|no|req uniq|||||||
B|3|NAMEWAITER|0|50|Сотрудник|200|hidden|||||||
B|4|NAMEVIPCUSTOMER|0|50|Лицевой счет|200|hidden|||||||
K|32|RestaurantTypeDays|Ресторан. Справочник Типы дней|marks
T|Restaurant_TypeDays|{@TITLE}|NAME||RSTTDAYS||1|builder|
B|1|NAME|0|50|Название|120|req uniq|||||||
K|35|RestaurantServiceGroups|Ресторан. Справочник Группы сервисов|marks
T|Restaurant_ServiceGroups|{@TITLE}|NAME||RSTSERVGRP||1|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
)CAT";

} // namespace

// kCatalogue holds no placeholders, so it is handed over as it stands. It is a constant of the
// whole program and stays valid after this call returns.
void QuaxelReferenceCataloguePart_RestaurantSmallSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("RestaurantSmallSpr", kCatalogue);
}
