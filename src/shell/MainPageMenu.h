#pragma once

class TfrmMain;
class TcsPageMenu;

// Page-menu mode of the main window (ИНТЕРФЕЙС/UseAnyMenuSet): hides the
// fixed menu bar's items, builds the page menu "PageMenu" (owned by the main
// window) on PageControl1 for the logged-in user, gives its hot keys to
// hidden "III_" items of "Документы" and opens the page designer for
// "Настройка главного меню". Run after the fixed menus are built, and again
// after every new login. Errors of the build reach the caller.
bool MakeMainPageMenu(TfrmMain& Main);

// The main window's page menu, null when it is not in page-menu mode.
TcsPageMenu* MainPageMenu(const TfrmMain& Main);
