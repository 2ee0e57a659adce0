#pragma once

// The script class TBuhOper: balances and turnovers of accounts for
// scripts and reports. Every instance a script makes acts on the business
// object's one entries object, so two instances share the book and the
// cache:
//
//   B := TBuhOper.Create;
//   B.IdBook := 1;
//   B.CacheData(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
//   S := B.GetEndSaldo(EncodeDate(2024, 1, 31), '50', '');

void RegisterBuhOperScriptClass();
