#pragma once

class TShop;

// The data-diagnostics window: the registered steps, the options
// "Авто-исправление ошибок (без запроса)" and the exclusive mode, and a
// button that runs the chosen step; its protocol is shown when it ends.
void ShowDataDiagnostics(TShop& Shop);
