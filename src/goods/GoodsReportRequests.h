#pragma once

// The report requests over goods and their prices that report formulas,
// print forms and scripts make by name (core/report/ReportFunctions.h):
//
//   SHOPSETCENA("IdShop;IdLabel;FieldCena", Price, Remark)
//                                   the price and the price-list columns computed from it: 1 or 0
//   SHOPWRITECENA(...)              that price field alone (read afresh): 1 or 0
//                                   A target of fewer than three parts, a zero id, an empty field
//                                   or a Null price is told in a warning and gives 0. The remark
//                                   is stored with " (FR)", dated today.
//   SETBASICCENA(IdShop, IdLabel, Value)
//                                   the basic price kept inside the item's markup range: Boolean
//   REPAIRLABELFULLNAME(IdLabel)    the full name built again by the category's formula and
//                                   stored on the item and its card-index rows with its log row,
//                                   all in one transaction: True, False for an unknown item or a
//                                   write that failed (nothing kept)
//
//   std::vector<Variant> args{Variant("47;71;CENAPRICE1"), Variant(99.5), Variant("акция")};
//   qx::report::CallReportFunction("SHOPWRITECENA", args);   // 1
//
// Each price request stores its prices and their history rows together or
// not at all; a database error reaches the caller.

// Puts the requests above into the report request table; once.
void RegisterGoodsReportRequests();
