#pragma once

// Writing the header row of a document (a row of Main) that an editor holds
// in a query: a new header is inserted, an edited one updated only while the
// saved row is still a draft, so that a document another workstation posted
// in the meantime is never turned back into a draft with its stock applied.
// The write joins the connection's global transaction when one is open
// (the caller then commits it with the rows), else it is its own.
//
//   std::string error;
//   if (!WriteDocHeader(header, error)) ShowError(error);

#include <string>

class TqxQuery;

// Posts a pending edit and applies the header's changes; false with the
// reason in Error (nothing written).
bool WriteDocHeader(TqxQuery& Header, std::string& Error);

// The rights id of the register a document belongs to: the kind of
// movement's rights, or, for a document without one, the first register of
// its two objects of accounting that is shown (0 when none); RegisterSide
// gets 1 or 2, the side whose object is the register's.
struct Moves;
struct Opers;
int DocRegisterRightsId(const Moves& Move, const Opers& Type1, const Opers& Type2, int* RegisterSide = nullptr);
