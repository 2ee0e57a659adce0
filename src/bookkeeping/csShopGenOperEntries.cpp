// TcsShopGenOper: the typical operation of a document, its rows and the
// entries they make.

#include "bookkeeping/csShopGenOper.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "reports/csParserFormula.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Slots of the typical operation's kept lookups.
constexpr int kSlotOperExact = 31, kSlotOperByPrefix = 32;

// An empty Start counts as a prefix of every text. findTypicalOper balances that with its least
// total length of the two matched accounts.
bool isPrefixOf(const std::string& Start, const std::string& Text) {
    return Text.size() >= Start.size() && Text.compare(0, Start.size(), Start) == 0;
}

// The value as text, left-aligned in Width characters and cut to them.
std::string field(const std::string& Value, int Width) {
    // Numbers and the other short Latin texts only need their blanks: a run
    // builds these keys for every entry.
    if (Value.size() <= static_cast<size_t>(Width) &&
        std::all_of(Value.begin(), Value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return Value + std::string(static_cast<size_t>(Width) - Value.size(), ' ');
    // Text with non-Latin characters comes here even when it is short, because its size in bytes
    // says nothing about its width in characters. Longer Latin text comes here to be cut.
    return PadRightStr(StrLeft(Value, Width), Width, " ");
}

// A formula's result read as a number: blanks left out, "." or "," as the
// decimal point; 0 when it is no number.
Currency numberOf(const std::string& Text) {
    std::string t;
    for (char c : Text)
        if (c != ' ') t += c == ',' ? '.' : c;
    // The exact reading goes first, so that an ordinary amount such as "1 234,50", turned into
    // "1234.50", never passes through a double and its binary error.
    if (const auto exact = Currency::parse(t)) return *exact;
    try {
        size_t used = 0;
        const double d = std::stod(t, &used);
        // The whole text must be used up, so "12abc" gives 0 and not 12. The bound keeps the
        // conversion inside 64 bits: money is held in ten-thousandths, and 9e14 * 10000 = 9e18 is
        // just under the limit of about 9.22e18.
        if (used == t.size() && std::isfinite(d) && std::fabs(d) < 9e14) return Currency::fromDouble(d);
    } catch (const std::exception&) {
        // no number: the sum is 0
    }
    return Currency();
}

// Money brought to Digits decimals by the program's rounding method (a
// four-decimal amount is exact as a double's 15 significant digits).
Currency roundTo(int Digits, Currency Sum) {
    // A sum that has no more decimals than asked for is its own rounding
    // (most are: a document's sums come in kopecks).
    static constexpr std::int64_t kStep[] = {10000, 1000, 100, 10, 1};
    // The clamp keeps the index inside kStep: a negative Digits rounds to whole units, and
    // anything above 4 leaves the sum as it is, since its step is 1.
    const int digits = std::clamp(Digits, 0, 4);
    // With 2 digits the step is 100: 12.50 is raw 125000, leaves no remainder and returns at once,
    // while 12.345 is raw 123450, leaves 50 and has to be rounded.
    if (Sum.raw() % kStep[digits] == 0) return Sum;
    return Currency::fromDouble(RoundToDigits(digits, Sum.toDouble()));
}

// A column that the result set lacks reads the same as a null one, so callers can ask for fields
// that not every table or query has.
std::string textOrEmpty(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asString() : std::string();
}

// No data set, no such column: both give 0, which the callers take as "not set" for ids and flags.
int intOrZero(const qx::db::DataSet* D, const char* Name) {
    if (!D) return 0;
    const qx::db::Field* f = D->findField(Name);
    return f ? qx::db::intOf(*f) : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Typical operations

TcsShopGenOper::TTypicalOper TcsShopGenOper::FindTypicalOper(const std::string& DtCode, const std::string& KtCode,
                                                              TDateTime DateDoc) {
    // A run asks for the same pairs again and again: its answers are kept
    // while it goes.
    const std::string cacheKey =
        DtCode + "\x01" + KtCode + "\x01" + std::to_string(static_cast<long long>(DateDoc.datePart().Value));
    // Outside a run nothing is looked up or kept here, so each call sees the current tables. In a
    // run the kept answer may also be "none found" or an error text. The key holds only the day,
    // so documents of one day share it.
    if (runParams_)
        if (const auto it = operCache_.find(cacheKey); it != operCache_.end()) return it->second;
    TTypicalOper r = findTypicalOper(DtCode, KtCode, DateDoc);
    if (runParams_) operCache_[cacheKey] = r;
    return r;
}

// Looks for an operation with exactly these two accounts first, and only when none is valid on the
// date for the one whose accounts are the longest prefixes of them. Two equally good operations
// give an ErrorText in place of a choice; finding none gives neither a choice nor an error.
TcsShopGenOper::TTypicalOper TcsShopGenOper::findTypicalOper(const std::string& DtCode, const std::string& KtCode,
                                                              TDateTime DateDoc) {
    TTypicalOper r;
    // The periods are compared here: the operations of a pair are read once
    // a run, not once for each date of its documents.
    const std::string columns = "SELECT id,Dt_schet,Kt_schet,Condition,LETMANUALOPERBYDOC,UseBuhOperBuffer,LetInvoice,"
                                "DateBegin,DateEnd FROM Codop WHERE ";
    const std::string ambiguous = "Невозможно однозначно определить типовую операцию проводок по дебету <" + DtCode +
                                  ">, по кредиту <" + KtCode + "> c датой документа " +
                                  FormatDateTime("dd.mm.yyyy", DateDoc) + ". Типовые операции: ";
    // Both lookups are kept prepared: a run asks for each pair on each date.
    static const std::string exact = columns + "DT_Schet = :Dt_Schet AND KT_Schet = :Kt_Schet";
    // LIKE only narrows the rows to those sharing the first two characters of each account; the
    // true prefix test is made on the rows in the loop below.
    static const std::string byPrefix = columns + "DT_Schet LIKE :DtOper \nAND KT_Schet LIKE :KtOper";
    // A period holds the date when both its ends are set and hold it, as
    // the comparison of the statement with them would say.
    const TDateTime day = DateDoc.datePart();
    // Row is indexed by the order of the SELECT list: 7 is DateBegin and 8 is DateEnd. A change to
    // that list must be carried through every index in this method. Both ends belong to the
    // period.
    auto holds = [&](const std::vector<Variant>& Row) {
        return !Row[7].isEmpty() && !Row[8].isEmpty() && Row[7].asDateTime() <= day && Row[8].asDateTime() >= day;
    };
    // Copies all rows out and closes the query, so that the kept statement is free for the next
    // pair and the rows can outlive it.
    auto read = [&](TcsViewQuery& Q) {
        std::vector<std::vector<Variant>> all;
        Q.open();
        for (; !Q.eof(); Q.next()) {
            std::vector<Variant> row;
            for (int i = 0; i < Q.fieldCount(); ++i) row.push_back(Q.field(i).value());
            all.push_back(std::move(row));
        }
        Q.close();
        return all;
    };
    const std::string pair = DtCode + "\x01" + KtCode;
    TPairOpers fresh;
    // In a run this refers to the kept record of the pair, so what is read below stays for its
    // other dates. Otherwise it refers to the local one, which is dropped on return.
    TPairOpers& known = runParams_ ? operPairs_[pair] : fresh;
    // The flag, not an empty list, tells whether the table was asked: a pair with no exact
    // operation would otherwise be queried again for every date.
    if (!known.ExactRead) {
        TcsViewQuery& q = keptQuery(kSlotOperExact, exact.c_str());
        q.ParamByName("Dt_Schet") = DtCode;
        q.ParamByName("Kt_Schet") = KtCode;
        known.Exact = read(q);
        known.ExactRead = true;
    }
    std::vector<std::vector<Variant>> rows;
    for (const std::vector<Variant>& row : known.Exact)
        if (holds(row)) rows.push_back(row);
    const std::vector<Variant>* chosen = nullptr;
    // Overlapping periods of one exact pair end the search here. The prefix search is not tried,
    // since it could only hide the conflict behind a less precise operation.
    if (rows.size() > 1) {
        r.ErrorText = ambiguous;
        for (size_t i = 0; i < rows.size(); ++i) r.ErrorText += (i ? ", " : "") + std::to_string(rows[i][0].asInt64());
        return r;
    }
    if (rows.size() == 1) chosen = &rows[0];
    // Declared outside the block below because chosen may point into it until the end of the
    // method.
    std::vector<std::vector<Variant>> candidates;
    if (!chosen) {
        const std::string like = shop_.LikeSymbol.empty() ? "%" : shop_.LikeSymbol;
        if (!known.PrefixRead) {
            TcsViewQuery& p = keptQuery(kSlotOperByPrefix, byPrefix.c_str());
            // For account "6001" this asks for "60%", so operations kept for "60", "600" or "6001"
            // are all read, and so is "6002", which the prefix test then drops.
            p.ParamByName("DtOper") = StrLeft(DtCode, 2) + like;
            p.ParamByName("KtOper") = StrLeft(KtCode, 2) + like;
            known.Prefix = read(p);
            known.PrefixRead = true;
        }
        size_t best = 0;
        std::string tied;
        bool tie = false;
        auto text = [](const Variant& V) { return V.isEmpty() ? std::string() : V.asString(); };
        for (const std::vector<Variant>& row : known.Prefix) {
            if (!holds(row)) continue;
            const std::string dt = Trim(text(row[1])), kt = Trim(text(row[2]));
            if (!isPrefixOf(dt, DtCode) || !isPrefixOf(kt, KtCode)) continue;
            const size_t length = dt.size() + kt.size();
            // The two prefixes must have at least 4 characters together, and a row shorter than
            // the best so far is passed over. For 6001 and 5101, the pair "60"/"51" scores 4 and
            // "6001"/"51" scores 6, so the second wins whichever comes first.
            if (length < 4 || length < best) continue;
            tied += std::to_string(row[0].asInt64()) + ",";
            // A tie holds only for the current best length: a longer match found later clears both
            // it and the candidates.
            tie = length == best;
            if (length > best) candidates.clear();
            best = length;
            candidates.push_back(row);
        }
        if (tie || candidates.size() > 1) {
            r.ErrorText = ambiguous + tied;
            return r;
        }
        if (candidates.size() == 1) chosen = &candidates[0];
    }
    // No error text is set here, so the caller can tell "no operation for this pair" from "more
    // than one".
    if (!chosen) return r;
    const std::vector<Variant>& c = *chosen;
    r.Id = static_cast<int>(c[0].asInt64());
    r.Condition = c[3].isEmpty() ? std::string() : c[3].asString();
    r.LetManualOperByDoc = c[4].isEmpty() ? 0 : static_cast<int>(c[4].asInt64());
    r.UseBuhOperBuffer = !c[5].isEmpty() && c[5].asInt64() == 1;
    // An operation that allows invoices is noted once in a list shared by all lookups until
    // ResetRunCaches. The answer below is read from that list, so an Id already in it counts
    // whatever this row says.
    if (DoGenOperByInvoice && !c[6].isEmpty() && c[6].asInt64() == 1 &&
        std::find(ordersAllowed_.begin(), ordersAllowed_.end(), r.Id) == ordersAllowed_.end())
        ordersAllowed_.push_back(r.Id);
    r.AllowedForOrders = std::find(ordersAllowed_.begin(), ordersAllowed_.end(), r.Id) != ordersAllowed_.end();
    return r;
}

// The same lookup for callers that want plain values. Explanation is empty both when an operation
// was found and when there is none, so the returned id has to be looked at too.
int TcsShopGenOper::FindTypicalOper(const std::string& DebitCode, const std::string& CreditCode, TDateTime Date,
                                    int& LetManual, std::string& Explanation) {
    const TTypicalOper t = FindTypicalOper(DebitCode, CreditCode, Date);
    LetManual = t.LetManualOperByDoc;
    Explanation = t.ErrorText;
    return t.Id;
}

// Drops everything remembered from the tables. The rows of operations, the accounts and the books
// are kept even outside a run, so changes to them are not seen until this is called. References
// handed out by LoadOperRows and formulaSources end here as well.
void TcsShopGenOper::ResetRunCaches() {
    operRows_.clear();
    schetCache_.clear();
    books_.clear();
    // Must go together with the clearing of books_: with the flag left set, AddEntry would not
    // read the books again and would report every book as an error.
    booksRead_ = false;
    ordersAllowed_.clear();
    sources_.clear();
    rowSets_.clear();
    sourceCondition_.clear();
    sourceParams_ = nullptr;
    sameBooks_.clear();
    lockedBookDates_.Clear();
    sameSchets_.clear();
    oldEntries_.reset();
    operCache_.clear();
    operPairs_.clear();
    systemDate_.reset();
    bufferUsed_.reset();
    formulaSources_.clear();
}

// The result depends on the formula's text alone, so it is worked out once for each text. The
// reference points into the cache.
const std::vector<std::string>& TcsShopGenOper::formulaSources(const std::string& Formula) {
    if (const auto it = formulaSources_.find(Formula); it != formulaSources_.end()) return it->second;
    return formulaSources_[Formula] = FormulaSourcePrefixes(Formula);
}

// Gives the rows of an operation, read once for each id. An empty list is kept too, so an
// operation without rows is not queried again.
const std::vector<TcsShopGenOper::TOperRow>& TcsShopGenOper::LoadOperRows(int IdCodop) {
    if (const auto it = operRows_.find(IdCodop); it != operRows_.end()) return it->second;
    std::vector<TOperRow> rows;
    if (IdCodop > 0) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM Codopa WHERE IdParent = :IdParent");
        q.ParamByName("IdParent") = IdCodop;
        q.open();
        for (; !q.eof(); q.next()) {
            TOperRow r;
            r.NameOper = textOrEmpty(q, "NameOper");
            r.NameOperF = textOrEmpty(q, "NameOperF");
            r.Dt_Schet = textOrEmpty(q, "Dt_Schet");
            r.Dt_SchetF = textOrEmpty(q, "Dt_SchetF");
            r.Dt_Code = textOrEmpty(q, "Dt_Code");
            r.Dt_CodeF = textOrEmpty(q, "Dt_CodeF");
            r.Kt_Schet = textOrEmpty(q, "Kt_Schet");
            r.Kt_SchetF = textOrEmpty(q, "Kt_SchetF");
            r.Kt_Code = textOrEmpty(q, "Kt_Code");
            r.Kt_CodeF = textOrEmpty(q, "Kt_CodeF");
            r.Formula = textOrEmpty(q, "Formula");
            r.IdBookFormula = textOrEmpty(q, "IdBookFormula");
            r.CommonScript = textOrEmpty(q, "CommonScript");
            r.NRound = intOrZero(&q, "NRound");
            r.IdBuhBooks = intOrZero(&q, "IdBuhBooks");
            r.IsCommonScript = intOrZero(&q, "IsCommonScript");
            rows.push_back(std::move(r));
        }
    } else if (DO_ALL_GENOPER) {
        // A document without a typical operation: its whole sum between the
        // accounts of its two objects of accounting, named by its note.
        TOperRow r;
        // Put in the plain name and not in NameOperF, because EvalOperRow evaluates the plain name
        // with formula mode off, as text holding a bracketed expression.
        r.NameOper = "[Main.Prim]";
        // Takes the account from the chart when the object's type is linked to one, otherwise the
        // type's own code. The plain account is left empty, since EvalOperRow would prefer it to
        // this formula.
        r.Dt_SchetF = "if(Main.IdType1.IdBuhSchet > 0, SqlSelect('select Schet from BuhPlanSchet where Id=' + "
                      "IntToStr(Main.IdType1.IdBuhSchet)), Main.IdType1.Code)";
        r.Kt_SchetF = "if(Main.IdType2.IdBuhSchet > 0, SqlSelect('select Schet from BuhPlanSchet where Id=' + "
                      "IntToStr(Main.IdType2.IdBuhSchet)), Main.IdType2.Code)";
        r.Dt_CodeF = "Main.IdSpr1.Code";
        r.Kt_CodeF = "Main.IdSpr2.Code";
        r.Formula = "Main.Summa";
        r.NRound = 2;
        rows.push_back(std::move(r));
    }
    // With an id below 1 and DO_ALL_GENOPER off, the list kept is empty and such a document gets
    // no entries from here.
    return operRows_[IdCodop] = std::move(rows);
}

// Finds which row sources a formula mentions, in any letter case. The result follows the order of
// the list below and not that of the formula, and RowSourcePrefix relies on this: "Doc.Summa +
// MainOpl1.Summa" gives MAINOPL1. first.
std::vector<std::string> TcsShopGenOper::FormulaSourcePrefixes(const std::string& Formula) {
    const std::string f = UpperCaseRus(Formula);
    std::vector<std::string> found;
    for (const char* p : {"MAINOPL1.", "MAINOPL2.", "DOC_Z.", "DOCOPL1.", "DOCOPL2.", "DOCWITHOPL.", "MAINWITHOPL.",
                          "MAINSTORNO1.", "MAINSTORNO2.", "DOC."})
        if (f.find(p) != std::string::npos) found.push_back(p);
    return found;
}

// A formula that names no special source is evaluated on the document's header, hence the fallback
// to MAIN.
std::string TcsShopGenOper::RowSourcePrefix(const std::string& Formula) {
    const std::vector<std::string> found = FormulaSourcePrefixes(Formula);
    return found.empty() ? "MAIN." : found.front();
}

// Failed is only ever raised, never cleared, so a caller can pass one flag through several
// evaluations and test it once at the end.
std::string TcsShopGenOper::evalText(const std::string& Formula, bool FormulaMode, bool& Failed) {
    std::string result;
    if (!EvalFormula(SettingTextLines(Formula), FormulaMode, result, true)) Failed = true;
    return result;
}

// Turns one row of an operation into at most one entry: the sum first, then the book, the accounts
// with their codes and the name, all handed to AddEntry. DocError is raised on any failure and
// never cleared here, so one bad row marks the whole document.
void TcsShopGenOper::EvalOperRow(const TOperRow& Row) {
    FormulaError = false;
    // Set before anything else, because AddEntry rounds by this member and not by an argument.
    NRound = Row.NRound;
    bool failed = false;
    const Currency sum = numberOf(evalText(Row.Formula, true, failed));
    // A zero sum is no error: the row is simply left out, and its other formulas, which may have
    // no meaning then, are not evaluated. Rounding serves only this test; the full sum goes on to
    // AddEntry.
    if (failed || RoundMoney(sum).isZero()) {
        if (failed) DocError = true;
        return;
    }
    int book = Row.IdBuhBooks;
    // The formula for the book counts only when the row names no fixed book. If it gives less than
    // 1, AddEntry derives the book from the header.
    if (book < 1 && !Trim(Row.IdBookFormula).empty())
        book = static_cast<int>(numberOf(evalText(Row.IdBookFormula, true, failed)).wholePart());
    if (failed || FormulaError) {
        DocError = true;
        return;
    }
    // A fixed value wins over its formula, and with both blank the result is empty, which AddEntry
    // takes as a side without an account.
    auto plainOr = [&](const std::string& Plain, const std::string& Formula) {
        if (!Trim(Plain).empty() || Trim(Formula).empty()) return Trim(Plain);
        return evalText(Formula, true, failed);
    };
    const std::string dtSchet = plainOr(Row.Dt_Schet, Row.Dt_SchetF);
    const std::string dtCode = plainOr(Row.Dt_Code, Row.Dt_CodeF);
    const std::string ktSchet = plainOr(Row.Kt_Schet, Row.Kt_SchetF);
    const std::string ktCode = plainOr(Row.Kt_Code, Row.Kt_CodeF);
    std::string name = Trim(Row.NameOper).empty() && !Trim(Row.NameOperF).empty() ? evalText(Row.NameOperF, true, failed)
                                                                                 : evalText(Row.NameOper, false, failed);
    if (BuhOperNameLength > 0) name = StrLeft(name, BuhOperNameLength);
    // No entry is added if any of the evaluations above failed, so one with a half-computed
    // account or name does not arise.
    if (!failed) AddEntry(dtSchet, dtCode, book, name, ktCode, ktSchet, sum);
    if (failed || FormulaError) DocError = true;
}

// Runs a script once on the header row instead of evaluating the row's separate formulas. The
// script's result text is dropped; FormulaError alone shows that something went wrong.
void TcsShopGenOper::EvalCommonScript(const TOperRow& Row) {
    FormulaError = false;
    NRound = Row.NRound;
    SetCurrentRow("MAIN.", header_, nullptr);
    std::string result;
    EvalFormula(SettingTextLines(Row.CommonScript), true, result, false);
    if (FormulaError) DocError = true;
}

// Makes an entry from the variables that a script has set in the interpreter, with the rounding of
// the row being evaluated. It returns true when there is an error, as AddEntry does, and not on
// success.
bool TcsShopGenOper::AddProvodka() {
    const TReportVariables& v = Parser().Interpretator->Variables;
    auto text = [&](const char* Name) {
        const Variant x = v.Get(Name);
        return x.isEmpty() ? std::string() : x.asString();
    };
    // An unset book becomes 0, which leaves the choice to AddEntry. Likewise an unset SUMMA reads
    // as 0 and adds nothing.
    const Variant book = v.Get("IDBOOK");
    int idBook = 0;
    if (!book.isEmpty()) idBook = static_cast<int>(numberOf(book.asString()).wholePart());
    return AddEntry(text("DT_SCHET"), text("DT_CODE"), idBook, text("PRIM"), text("KT_CODE"), text("KT_SCHET"),
                    numberOf(text("SUMMA")));
}

// ---------------------------------------------------------------------------
// Entries

std::string TcsShopGenOper::EntryKey(int DtSchet, int DtAnalitic, int KtSchet, int KtAnalitic, int IdBook,
                                     const std::string& Name) {
    // A run names its entries with a few texts again and again: each is cut
    // and padded once (a Cyrillic name is decoded for it).
    thread_local std::map<std::string, std::string, std::less<>> names;
    auto named = names.find(Name);
    if (named == names.end()) {
        // Keeps the memory of a long run bounded; a dropped name is merely padded again when next
        // met.
        if (names.size() >= 4096) names.clear();
        named = names.emplace(Name, field(Name, 250)).first;
    }
    // The fixed widths keep neighbouring numbers apart: ids 1 and 12 cannot look like 11 and 2.
    // Five numbers of 10 and a name of 250 make a key of 300 characters.
    std::string key = field(std::to_string(DtSchet), 10) + field(std::to_string(DtAnalitic), 10) +
                      field(std::to_string(KtSchet), 10) + field(std::to_string(KtAnalitic), 10) +
                      field(std::to_string(IdBook), 10);
    return key += named->second;
}

std::string TcsShopGenOper::ComparisonLine(TDateTime DateDoc, TDateTime DateOper, const std::string& NDoc,
                                           Currency Summa, const std::string& Key) {
    // "0.00###": two decimals at least, the other two only when they count.
    std::string sum = Summa.toFixed(4);
    while (sum.size() > 3 && sum.back() == '0' && sum[sum.size() - 3] != '.') sum.pop_back();
    // The zeros are dropped until two decimals are left: "12.5000" becomes "12.50" and "12.3450"
    // becomes "12.345". The four columns take 50 characters, so the key starts at the same place
    // in every line and whole lines can be compared.
    return field(FormatDateTime("dd.mm.yyyy", DateDoc), 10) + field(FormatDateTime("dd.mm.yyyy", DateOper), 10) +
           field(NDoc, 10) + field(sum, 20) + Key;
}

bool TcsShopGenOper::LoadSchet(int IdBuhPlan, const std::string& Schet, TSchet& Found) {
    // The chart's id is part of the key because the same account code can stand in several charts.
    const std::string key = Trim(std::to_string(IdBuhPlan) + "_" + UpperCaseRus(Schet));
    if (const auto it = schetCache_.find(key); it != schetCache_.end()) {
        Found = it->second;
        return true;
    }
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM BuhPlanSchet WHERE Schet = :Schet AND IdBuhPlan = :IdBuhPlan");
    q.ParamByName("Schet") = Schet;
    q.ParamByName("IdBuhPlan") = IdBuhPlan;
    q.open();
    // A missing account is not kept, so it is queried again on each use, and Found stays
    // untouched.
    if (q.isEmpty()) return false;
    TSchet s;
    s.Id = intOrZero(&q, "Id");
    s.Name = textOrEmpty(q, "Name");
    s.IsBalans = intOrZero(&q, "IsBalans");
    s.IsOpen = intOrZero(&q, "IsOpen");
    const int analitic = intOrZero(&q, "Analitic");
    // Both columns must be set for an account to need an analytic code. Otherwise 0 tells addSide
    // not to ask for one.
    s.Analitic = analitic > 0 && intOrZero(&q, "IsAnalitic") > 0 ? analitic : 0;
    schetCache_[key] = s;
    Found = s;
    return true;
}

// Resolves one side of an entry. Id comes out as -1 for a blank account, 0 for "0000" and the
// account's own id otherwise. False means only that the account is not in the chart; the other
// errors raise FormulaError and still return true, so that AddEntry's checks can go on.
bool TcsShopGenOper::addSide(bool Debit, std::string Schet, const std::string& Code, int IdBuhPlan, int& Id,
                             int& Analitic, bool& Balans) {
    Id = -1;
    Analitic = 0;
    Balans = false;
    if (Schet.empty()) return true;
    // "0000" stands for no particular account: it is not looked up, needs no analytic code and
    // counts as a balance account, so it can face one.
    if (Schet == "0000") {
        Id = 0;
        Balans = true;
        return true;
    }
    TSchet s;
    if (!LoadSchet(IdBuhPlan, Schet, s)) {
        WriteDocProtocol(std::string(Debit ? " Дебетовый счет \"" : " Счет \"") + Schet + "\" не найден в плане счетов");
        FormulaError = true;
        return false;
    }
    Id = s.Id;
    Balans = s.IsBalans == 1;
    if (s.IsOpen < 1 && Id > 0) {
        WriteDocProtocol(std::string(Debit ? " Дебетовый счет \"" : " Кредитовый счет \"") + Schet +
                         "\" закрыт и не может быть использован в проводках");
        FormulaError = true;
    }
    if (Id > 0 && s.Analitic > 0) {
        if (!Code.empty() && header_) {
            const qx::db::DataSet& h = *header_;
            // Gives the id of the header's object on that side if both its type and its code fit
            // the account, else 0. This usually spares a query to CommonSpr.
            auto ref = [&](int Side) {
                const std::string n = std::to_string(Side);
                return intOrZero(&h, ("IdTypeSpr" + n).c_str()) == s.Analitic &&
                               textOrEmpty(h, ("CodeSpr" + n).c_str()) == Code
                           ? intOrZero(&h, ("IdSpr" + n).c_str())
                           : 0;
            };
            // Each side tries its own object first, 1 for debit and 2 for credit, and then the
            // other one, since a formula may take the code from either.
            Analitic = Debit ? ref(1) : ref(2);
            if (Analitic < 1) Analitic = Debit ? ref(2) : ref(1);
            if (Analitic < 1) {
                TcsViewQuery q;
                q.SetSQLConnection(&shop_.Connection());
                q.SetSQL("SELECT * FROM CommonSpr WHERE Code = :Code AND Id_Type = :Id_Type");
                q.ParamByName("Code") = Code;
                q.ParamByName("Id_Type") = s.Analitic;
                q.open();
                Analitic = q.isEmpty() ? 0 : intOrZero(&q, "Id");
            }
        }
        // An empty code, or one found neither in the header nor in CommonSpr, ends here: an
        // analytic account cannot be used without its object.
        if (Analitic < 1) {
            WriteDocProtocol(" Счет \"" + Schet +
                             (Debit ? "\" аналитический. Код аналитики по дебету не вычислен"
                                    : "\" аналитический. Код аналитики по кредиту не вычислен"));
            FormulaError = true;
        }
    }
    return true;
}

// Checks one entry and adds it to Entries, or adds its sum to an equal entry. Returns true if
// FormulaError is set, which may also come from an earlier entry of the same row or script, since
// it is not cleared here.
bool TcsShopGenOper::AddEntry(const std::string& DtSchet, const std::string& DtCode, int IdBook,
                              const std::string& Name, const std::string& KtCode, const std::string& KtSchet,
                              Currency Summa) {
    if (Summa.isZero()) return FormulaError;
    int book = IdBook;
    if (book < 1 && header_) {
        if (IsCalcBookByIdSubject) book = intOrZero(header_, "IdBuhBookFromSubject");
        if (book < 1) {
            const int dt = intOrZero(header_, "IdDtBuhBook"), kt = intOrZero(header_, "IdKtBuhBook");
            // One known book is enough, and two equal ones agree. With 3 and 0 the book is 3; with
            // 3 and 5 there is no telling, so it stays below 1 and is reported as an error.
            book = dt > 0 && kt > 0 && dt != kt ? book : std::max(dt, kt);
        }
    }
    // The books are few, so all are read at once and give the chart of accounts for each book
    // until the caches are reset.
    if (!booksRead_) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM BuhBooks ORDER BY Id");
        q.open();
        for (; !q.eof(); q.next()) books_[intOrZero(&q, "Id")] = intOrZero(&q, "IdBuhPlan");
        booksRead_ = true;
    }
    int plan = 0;
    if (const auto it = books_.find(book); book >= 1 && it != books_.end()) {
        plan = it->second;
    } else {
        WriteDocProtocol(" Ошибка при вычислении кода бухгалтерской книги: " + std::to_string(book));
        FormulaError = true;
    }
    auto cut = [](const std::string& Text, int Width) { return Width > 0 ? StrLeft(Text, Width) : Text; };
    const std::string d = cut(Trim(DtSchet), SchetLength), k = cut(Trim(KtSchet), SchetLength);
    const std::string dc = cut(Trim(DtCode), CommonSprCodeLength), kc = cut(Trim(KtCode), CommonSprCodeLength);
    int dtId = -1, dtAnalitic = 0, ktId = -1, ktAnalitic = 0;
    bool dtBalans = false, ktBalans = false;
    // Both sides are resolved before either result is tested, so that the protocol names every
    // wrong account at once.
    const bool dtFound = addSide(true, d, dc, plan, dtId, dtAnalitic, dtBalans);
    const bool ktFound = addSide(false, k, kc, plan, ktId, ktAnalitic, ktBalans);
    auto pairError = [&](const char* Text) {
        WriteDocProtocol(Text);
        FormulaError = true;
    };
    // A balance account needs a partner, be it a real account or "0000". An off-balance account
    // may stand alone.
    if (dtId > 0 && dtBalans && ktId < 1 && k != "0000") pairError(" Не указан кредитовый счет");
    if (ktId > 0 && ktBalans && dtId < 1 && d != "0000") pairError(" Не указан дебетовый счет");
    if ((dtBalans && !ktBalans) || (!dtBalans && ktBalans && dtId > 0 && ktId > 0))
        pairError(" Балансовые счета не должны корреспондировать с забалансовыми");
    // An entry whose account is not in the chart is never written: the
    // document is in error and keeps nothing of its new entries.
    if (!dtFound || !ktFound) return FormulaError;
    const std::string name = BuhOperNameLength > 0 ? StrLeft(Name, BuhOperNameLength) : Name;
    const Currency rounded = roundTo(NRound, Summa);
    // A sum can vanish only now, such as 0.0001 brought to 2 decimals, and then there is nothing
    // to write.
    if (rounded.isZero()) return FormulaError;
    const std::string key = EntryKey(dtId, dtAnalitic, ktId, ktAnalitic, book, name);
    // The key holds the accounts, analytics, book and name but not the sum, so rows that differ
    // only in their amounts end up as one entry.
    const auto same = std::find_if(Entries.begin(), Entries.end(), [&](const TEntry& e) { return e.Key == key; });
    if (same == Entries.end()) {
        Entries.push_back({key, name, rounded, dtId, dtAnalitic, ktId, ktAnalitic, book});
    } else {
        // The kept sum is already rounded but the new one is added in full: 10.00 and 5.006 make
        // 15.006, which is then rounded.
        same->Summa = roundTo(NRound, same->Summa + Summa);
    }
    return FormulaError;
}
