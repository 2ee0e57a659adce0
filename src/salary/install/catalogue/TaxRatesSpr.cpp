// The rates of the income tax and of the social tax, with the enterprises a
// social tax rate applies to.

#include "references/ReferenceCatalogue.h"

namespace {

// The enterprises of a rate come first, so that the rate's list of them
// finds their definition in the same pass.
const char* const kCatalogue = R"CAT(
K|34|SurtaxRates|Ставки подоходного налога|marks
T|sl_SurtaxRates|Ставки подоходного налога|DateBegin||SLSR||1|builder|
B|1|DateBegin|4|10|Дата действия ставки от|yes|req|||||||
B|2|IncomeType|10|30|Тип дохода|yes|||||;Стандартный;Матвыгода;Дивиденды|||
B|3|ResidentTax|3|6.2|% налога резидента|yes|||||;Стандартный;Матвыгода;Дивиденды|||
B|4|NoResidentTax|3|6.2|% налога нерезидента|yes|||||;Стандартный;Матвыгода;Дивиденды|||
K|35|SocialTaxRates|Ставки социального налога|marks
T|sl_SocialTaxRatesByFirm|Ставки социального налога. По субъектам хозяйствования|IDFIRM||SLSTRBYFRM||1|builder|hide pi=IDFIRM:11
B|1|IDFIRM|2||Предприятие|250|req||1,{@SALARYOWNERS}|||||
B|2|IdSocialTaxRate|3|8.0||no:60|hidden|||||||
T|sl_SocialTaxRates|Ставки социального налога|DateBegin||SLSTR||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdSocialFund.FilterText := 'TaxType=2 and TypeRecord2=5 and Status>=0' 
X|OnActivateScript|end
B|1|DateBegin|4|10|Дата действия ставки от|yes|req|||||||
B|2|DateEnd|4|10|Дата действия ставки до|yes||||||||
B|3|IdSocialFund|2||Фонд|yes|||3,sl_TaxDataList|||||
B|4|SummaIncome|3|12.2|Налогооблагаемая база|yes|||3,sl_TaxDataList|||||
B|5|Summa1|3|12.2|Сумма налога|yes|||3,sl_TaxDataList|||||
B|6|Percent1|3|6.2|% налога|yes|||3,sl_TaxDataList|||||
B|7|BirthYear1|3|4|Год рождения от|yes|||3,sl_TaxDataList|||||
B|8|BirthYear2|3|4|Год рождения до|yes|||3,sl_TaxDataList|||||
B|9|Sex|5|15|Пол|yes|upper||3,sl_TaxDataList||;М;Ж|||
B|10|Summa2|3|12.2|Сумма налога. Страховая часть|yes|upper||3,sl_TaxDataList||;М;Ж|||
B|11|Percent2|3|6.2|% налога. Страховая часть|yes|upper||3,sl_TaxDataList||;М;Ж|||
B|12|Summa3|3|12.2|Сумма налога. Накопительная часть|yes|upper||3,sl_TaxDataList||;М;Ж|||
B|13|Percent3|3|6.2|% налога. Накопительная часть|yes|upper||3,sl_TaxDataList||;М;Ж|||
B|14|IsNoResident|9||Не резидент|30|||||;М;Ж|||
B|15|FIRMS|12||Субъекты хозяйствования|no:30|virtual page=2|Если не указано ни одного предприятия то действует для всех|3,SLSTRBYFRM||;М;Ж|Id|IdSocialTaxRate|
)CAT";

} // namespace

// Registers the text above under its own name and passes no hooks. Names in the text have to agree
// with each other: FIRMS reaches the enterprise rows through SLSTRBYFRM and matches their
// IdSocialTaxRate to the rate's Id, so renaming either breaks the list. The fund picker filters on
// TaxType=2 and TypeRecord2=5, so the starter row Фонд социальной защиты (2 and 5) is offered,
// while Оплата труда (взносы) (2 and 1) is not. The IncomeType choices open with an empty entry,
// which puts Стандартный at 1, the value the starter set stores; inserting a choice before it
// would change the meaning of saved rates.
void QuaxelReferenceCataloguePart_TaxRatesSpr(TReferenceCatalogue& Catalogue) { Catalogue.Add("TaxRatesSpr", kCatalogue); }
