// The resources' references: specialists, resource groups, resources,
// repairs, reservations and the holiday schedule. They belong to no key:
// the run writes them after its passes whenever a reference was marked,
// with both permissions; in hotel mode under the hotel's group with the
// prefix "Отель. ", the reservation's employee then a hotel user. A link to
// the waiters or the hotel's users comes once they are defined: a link to no
// definition makes the cards and the designer warn about it.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kCatalogue = R"CAT(
P|run|RESOURCES
T|HOTEL_STAFFS|{@HOTELPREFIX}Ресурсы. Специалисты|NAME||HRSTAFFS||1|builder|
B|1|NAME|0|50|Наименование|150|req|||||||
T|HOTEL_RESOURCEGROUPS|{@HOTELPREFIX}Ресурсы. Группы|NAME||HRESOURGS||1|builder|
B|1|NAME|0|50|Наименование|150|req|||||||
B|2|WORKSTART|0|5|Начало рабочего дня|50|req|||||||
B|3|WORKFINISH|0|5|Конец рабочего дня|50|req|||||||
B|4|TIMESIZE|0|9|Стандартное время|50||||||||
B|5|COMMENT|0|50|Комментарий|150|req|||||||
B|6|RESOURCENAME|0|50|Подпись для ресурса|150|req|||||||
B|7|IdStaff|2||Специалист|100|||3,HOTEL_STAFFS|||||
T|HOTEL_RESOURCES|{@HOTELPREFIX}Ресурсы|NAME||HRESOURCS||1|builder|
B|1|NAME|0|50|Наименование|150|req|||||||
B|2|IDRESOURCEGROUP|2||Группа|100|req||3,HOTEL_RESOURCEGROUPS|||||
B|3|IdStaff|2||Специалист|100|||3,HOTEL_STAFFS|||||
T|HOTEL_RESOURCEREPAIRS|{@HOTELPREFIX}Ресурсы. Ремонты|DateBegin||HRESOUREPS||1|builder|
B|1|DateBegin|19||Дата начала|60|req|||||||
B|2|DateEnd|19||Дата окончания|60|req|||||||
B|3|IdResource|2||Ресурс|100|req||3,HOTEL_RESOURCES|||||
B|4|COMMENT|0|50|Наименование|150|req|||||||
T|HOTEL_RESOURCEITEMS|{@HOTELPREFIX}Ресурсы. Резервирование|DateStart||HRESOURITEMS||1|builder|
B|1|IdResource|2||Ресурс|100|req||3,HOTEL_RESOURCES|||||
B|2|DateStart|19||Дата начала|60|req|||||||
B|3|DateEnd|19||Дата окончания|60|req|||||||
B|4|NAME|0|100|Наименование|150|req|||||||
B|5|PHONE|0|30|Телефон|150|req|||||||
B|6|IdUser|2||Сотрудник (Отель)|100|req if=HOTELMODE||3,HOTEL_Users?|||||
B|6|IdUser|3|9|Сотрудник (Отель)|no:10|hidden if=!HOTELMODE|||||||
B|7|IdWaiter|2||Сотрудник|100|req||3,Restaurant_Waiters?|||||
T|HOTEL_RESOURCEHOLIDAYS|{@HOTELPREFIX}Ресурсы. График отпусков|DateBegin||HRESOURHLD||1|builder|
B|1|DateBegin|19||Дата начала|60|req|||||||
B|2|DateEnd|19||Дата окончания|60|req|||||||
B|3|IdStaff|2||Специалист|100|req||3,HOTEL_STAFFS|||||
B|4|COMMENT|0|50|Наименование|150|req|||||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_ResourcesSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("ResourcesSpr", kCatalogue); }
