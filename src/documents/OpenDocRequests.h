#pragma once

// The report requests that act on the document open on screen (the
// document form, or the goods-selection card over it; DocFormLinks.h), as
// report formulas and scripts ask for them:
//
//   SETFLAGINCURRENTOPENDOC(Name, Value)      a document-kind option of the form
//   RECALCNALOGINCURRENTOPENDOC               the taxes of the rows computed again
//   SETSKIDKANOTEINCURRENTOPENDOC(Note)       the discount note of the form and the card
//   REFRESHCURRENTOPENDOC                     the rows and totals read again
//   UNIONROWINCURRENTOPENDOC                  the union of equal rows
//   CALCDISCOUNTINCURRENTOPENDOC(Percent)     a discount per cent on the rows
//   CALCDISCOUNTBYSUMMAINCURRENTOPENDOC(Sum)  a discount sum spread over the rows
//
// Each answers True when it acted. With no document open the error box
// "Ошибка при вызове функции <NAME>: Открытый документ не найден" is shown
// and the answer is False; so is a refusal of the form (its reason shown).

// Puts the requests into the report request table; once.
void RegisterOpenDocRequests();
