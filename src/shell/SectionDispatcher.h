#pragma once

// The section dispatcher: every section of the system (a register, a
// reference list, a report book, a set-up dialog, a service operation) is
// known by an integer section code, the code under which the rights tree and
// the users' rights lists keep it. A menu item, page-menu button or bar
// button carries its code after the first "_" of its name; the dispatcher
// checks the user's right on the code and reaches the section through an
// opener that the section's subsystem registers under the opener's name.
//
// Which opener a code reaches is data: the sections the modules declare in
// their descriptors (single codes first, then the ranges of codes of
// user-defined objects in the modules' order), then a fallback by the code's
// rights kind. A section whose subsystem has not registered its opener yet
// is told to the user by name; nothing pretends to open.

#include "core/data/Module.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TUser;

// Rights kind of a section code: 1 for 101..199, 1001..1999 and
// 10001..19999 (goods registers of kinds of movement), 2 for 201..299,
// 2001..2999 and 20001..29999 (document registers of objects of accounting),
// 3 for every other code.
int GetRightsKind(int Code);

// The code a component name carries: the text after its first "_", at most
// 20 characters, read as an integer; 0 when that is no number.
int SectionCodeFromName(std::string_view Name);


// Registers the opener of a name; an empty function takes it back. Returns
// the previous one.
TSectionOpener RegisterSectionOpener(std::string_view Opener, TSectionOpener Fn);
bool HasSectionOpener(std::string_view Opener);
// Runs the registered opener of the request; false when there is none.
bool RunSectionOpener(const TSectionRequest& Request);
// Registers the openers the modules' sections bring (Section::Open).
void RegisterModuleSectionOpeners();

// The modules' conditions that hold (qx::modules::HoldingConditions): a
// section whose condition is not among them does not open.
struct TSectionModules {
    std::set<std::string, std::less<>> On;
};

// Where a code goes, found from the tables alone (no right asked, no opener
// run). Lookups of the rights tree and the kinds of movement are done by the
// caller's functions, so that the tables can be read without a database.
struct TSectionLookups {
    // TreeTask.Id1 and Id2 of the row whose TypeOper is the code.
    std::function<std::pair<int, int>(int Code)> TreeTaskIds;
    // Moves.Id of the kind of movement with this rights id (0 when none).
    std::function<int(int RightsId)> MoveIdByRights;
    // The analytic reference book of a rights-tree code (DefineSpr.Id).
    std::function<int(int Code)> DefineSprOfTask;
};

struct TSectionTarget {
    // Empty when nothing runs (a module off, a packet-input code whose kind
    // of movement is missing).
    std::string Opener;
    TSectionRequest Request;
    // A text to show instead of opening ("Модуль <...> ... не подключен").
    std::string Info;
};

// Whether the section of a code belongs to a module condition that does not
// hold (its menu items are hidden, as the dispatcher refuses it); the
// condition's name in Condition, and in OffText what the section says
// instead of opening where its items stay in their places (KeepWhenOff: the
// setting that holds it back and where it is), else empty.
bool SectionConditionOff(int Code, const TSectionModules& Modules, std::string* Condition = nullptr,
                         std::string* OffText = nullptr);

TSectionTarget ResolveSection(int Code, std::string_view Caption, std::string_view SenderName,
                              const TSectionModules& Modules, const TSectionLookups& Lookups);

// The captions the user sees for the openers: used in the message of a
// section that is not part of the program yet.
std::string SectionOpenerCaption(std::string_view Opener);
