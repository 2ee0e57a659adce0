#pragma once

// Puts the windows behind the trade core's screen side (trade/core/ShopScreen.h):
// wait and progress windows, the price choosers' column names, the grids'
// record fonts, scanned codes for the active window. The module does it when
// the program starts; a test that wants the headless side puts it back.
void InstallShopFormsScreen();
