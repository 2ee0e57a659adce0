#pragma once

class TShop;

// The schedule of periodical issues as a user-defined table of the
// settings group "Логистика", so that the issues are kept in the generic
// list and card and the list's "Подробно" opens the customers' orders of
// an issue. Written with the set of warehouse logistics; running it again
// rewrites only what differs. False when it could not be written.
bool CreateMagazinScheduleSpr(TShop& Shop);
