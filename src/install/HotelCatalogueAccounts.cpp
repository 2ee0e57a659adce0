// The hotel set's steps for guest accounts, groups, persons, rates and
// on-line booking. Their definitions are not written by this build yet:
// each step is named and runs, writing nothing.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kHotelAccountsCatalogue = R"CAT(
K|5|HOTELSTEP05|Шаг 5: Бухгалтерские документы счетов|both
K|7|HOTELSTEP07|Шаг 7: Расширения справочников|both
K|8|HOTELSTEP08|Шаг 8: Документы и персоны|both
K|10|HOTELSTEP10|Шаг 10: Типы номеров групп|both
K|15|HOTELSTEP15|Шаг 15: События|both
K|20|HOTELSTEP20|Шаг 20: Тарифные матрицы и тарифные планы|both
K|23|HOTELSTEP23|Шаг 23: Группы и протоколы изменений|both
K|25|HOTELSTEP25|Шаг 25: Гостевые счета|both
K|26|HOTELSTEP26|Шаг 26: Цели поездки, типы гостей, ГЕО|both
K|27|HOTELSTEP27|Шаг 27: On-Line бронирование|both
K|28|HOTELSTEP28|Шаг 28: Языки и источники информации|both
K|29|HOTELSTEP29|Шаг 29: Операции точек продаж и факты счетов|both
K|31|HOTELSTEP31|Шаг 31: Отели On-Line бронирования|both
)CAT";

} // namespace

void HotelCataloguePart_Accounts(TReferenceCatalogue& Catalogue) { Catalogue.Add("HotelCatalogueAccounts", kHotelAccountsCatalogue); }
