#pragma once

// The script class TShopSeasonClosing: a script makes a closing object
// ("TShopSeasonClosing.Create(nil)") and calls its steps one by one.

void RegisterSeasonClosingScriptClass();
