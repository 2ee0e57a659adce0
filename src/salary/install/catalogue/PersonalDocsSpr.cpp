// The family statuses and the kinds of identity and education documents.

#include "references/ReferenceCatalogue.h"

namespace {

// Holds one fixed catalogue text with three small reference tables, each opened by a K| line and
// followed by its T| table line and its B| field lines, and passes it unchanged to the catalogue
// in a single Add call.
const char* const kCatalogue = R"CAT(
K|6|FamilyStatus|Семейное положение|marks
T|sl_FamilyStatusList|Справочник. Семейное положение.|Name|Code|SLFS||1|builder|
B|1|Code|0|10|Код|yes|req uniq|||||||
B|1|Name|0|80|Наименование|yes|req uniq|||||||
K|9|IdCard|Виды документов (удостоверений)|marks
T|sl_IdCardList|Справочник. Виды удостоверений.|Name|Code|SLIDC||1|builder|
B|1|Code|0|10|Код|80|req uniq|||||||
B|2|Name|0|80|Наименование|200|req uniq|||||||
B|3|CodePFR|0|20|Код для программы ПФ|80||||||||
B|4|InputMaskSeria|0|20|Шаблон серии|80||||||||
B|5|InputMaskNumber|0|20|Шаблон номера|80||||||||
K|10|EducatDoc|Виды документов образования|marks
T|sl_EducatDocList|Справочник. Виды документов образования.|Name|Code|SLEDL||1|builder|
B|1|Code|0|10|Код|80|req uniq|||||||
B|2|Name|0|80|Наименование|200|req uniq|||||||
B|3|InputMaskSeria|0|20|Шаблон серии|80||||||||
B|4|InputMaskNumber|0|20|Шаблон номера|80||||||||
)CAT";

} // namespace

// The text holds no {@@...} marks, so it is added without hooks, unlike the personnel orders.
void QuaxelReferenceCataloguePart_PersonalDocsSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("PersonalDocsSpr", kCatalogue); }
