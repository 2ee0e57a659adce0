#pragma once

class TShop;

// The window "Диагностика данных" (form frmRevalue): the check boxes of the
// registered diagnostics steps on the pages "Документы", "Картотека",
// "Заказы" and "Прочие", the period, auto-correct and exclusive options;
// OK runs the ticked steps once, in their run order, and turns to the page
// "Протоколы", whose items open the steps' protocol files.
void ShowDataDiagnostics(TShop& Shop);
