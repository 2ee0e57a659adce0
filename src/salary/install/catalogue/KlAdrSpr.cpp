// The address classifier: houses, regions, abbreviations and streets (reference data,
// read only and out of the menu) and the countries.

#include "references/ReferenceCatalogue.h"

namespace {

// Describes five tables of an address classifier as one text block and hands it to the catalogue
// under a single key. Code is 15 characters wide for houses and regions but 17 for streets, so a
// common width of 15 would no longer hold a street code. The countries stand apart from the rest:
// both their Code and their Name carry uniq.
const char* const kCatalogue = R"CAT(
K|63|KlAdr|Классификатор адресов|marks
T|sl_KlAdrDoma|Классификатор адресов. Дома.|Name|Name|SLKAD||1|builder|hide readonly
B|1|Name|0|40|Наименование|90||||||||
B|2|Korp|0|10|Корпус|90||||||||
B|3|Socr|0|10|Сокращение|90||||||||
B|4|Code|0|15|Код|90||||||||
B|5|AdrIndex|0|6|Индекс|90||||||||
B|6|Gninmb|0|4|ГНИ|90||||||||
T|sl_KlAdr|Классификатор адресов. Регионы.|Name|Name|SLKA||1|builder|hide readonly
B|1|Name|0|40|Наименование|yes||||||||
B|2|Socr|0|10|Сокращение|yes||||||||
B|3|AdrLevel|0|5|Уровень|no||||||||
B|4|AdrStatus|0|1|Статус|no||||||||
B|5|Code|0|15|Код|yes||||||||
B|6|AdrIndex|0|6|Индекс|yes||||||||
B|7|Gninmb|0|4|ГНИ|no||||||||
T|sl_KlAdrSocr|Классификатор адресов. Сокращения.|ScName|ScName|SLKAS||1|builder|hide readonly
B|1|ScName|0|11|Наименование|yes||||||||
B|2|AdrLevel|0|5|Уровень|yes||||||||
T|sl_KlAdrCountry|Классификатор адресов. Страны.|Name|Name|SLKAC||1|builder|
B|1|Code|0|20|Код|yes|uniq|||||||
B|2|Name|0|80|Наименование|yes|uniq|||||||
B|3|Name2|0|80|Наименование гражданства|yes||||||||
T|sl_KlAdrStreet|Классификатор адресов. Улицы.|Name|Name|SLKAST||1|builder|hide readonly
B|1|Name|0|40|Наименование|yes||||||||
B|2|Socr|0|10|Сокращение|yes||||||||
B|3|Code|0|17|Код|yes||||||||
B|4|AdrIndex|0|6|Индекс|yes||||||||
B|5|Gninmb|0|4|ГНИ|yes||||||||
)CAT";

} // namespace

// The text is added without hooks because none of its field lines has an if= condition that would
// need an answer at install time.
void QuaxelReferenceCataloguePart_KlAdrSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("KlAdrSpr", kCatalogue); }
