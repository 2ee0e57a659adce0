/*
 * Lexes text one line at a time into a map with one attribute code per character and, on request,
 * a list of tokens. HighlightLine first finishes a comment that an earlier line left open, then
 * scans from left to right, trying words, strings, line comments and block comments in turn. Its
 * result is the start state for the next line, so callers must lex lines in order. Keywords live
 * in comma-separated lists that are searched as plain substrings, which is why a word is checked
 * and wrapped in commas before the lookup.
 */
#include "platform/ui/SyntaxHighlight.h"

namespace qx::ui {

namespace {

constexpr std::string_view lexPascalWords =
    "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,nil,"
    "not,of,or,procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,xor";
constexpr std::string_view lexCppWords =
    "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,if,"
    "include,int,is,new,return,string,switch,try,variant,void,while";
constexpr std::string_view lexSqlWords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,"
    "cast,check,column,commit,committed,computed,conditional,constraint,containing,count,create,"
    "current,cursor,database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,"
    "else,end,entry_point,escape,exception,execute,exists,exit,external,extract,filter,for,foreign,"
    "from,full,function,generator,grant,group,having,if,in,inactive,index,inner,insert,into,is,"
    "isolation,join,key,left,level,like,merge,names,no,not,null,of,on,only,or,order,outer,parameter,"
    "password,plan,position,primary,privileges,procedure,protected,read,retain,returns,revoke,right,"
    "rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,transaction,"
    "trigger,uncommitted,union,unique,update,user,using,view,wait,when,where,while,with,work";

bool lexIsLatin(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool lexIsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool lexIsIdentChar(char32_t c) { return lexIsLatin(c) || lexIsDigit(c) || c == '_'; }

// Digits, operators, punctuation and every character past ASCII (the
// Cyrillic letters among them) are filler: only these begin a token.
bool lexBeginsToken(char32_t c) {
    return c == '"' || c == '\'' || lexIsLatin(c) || c == '(' || c == '-' || c == '/' || c == '_' || c == '{';
}

char32_t lexStringDelimiter(TSyntaxType t) {
    switch (t) {
    case stPascal: return '\'';
    case stCpp:
    case stSQL: return '"';
    default: return 0;
    }
}

// The end (past the closing characters) of a block comment whose body
// starts at from; npos when the line does not close it.
size_t lexBlockCommentEnd(std::u32string_view s, size_t from, TSyntaxType t) {
    const char32_t close = t == stPascal ? U')' : U'/';
    for (size_t i = from; i + 1 < s.size(); ++i)
        if (s[i] == '*' && s[i + 1] == close) return i + 2;
    return std::u32string_view::npos;
}

} // namespace

std::string_view SyntaxKeywords(TSyntaxType Type) {
    switch (Type) {
    case stPascal: return lexPascalWords;
    case stCpp: return lexCppWords;
    case stSQL: return lexSqlWords;
    default: return {};
    }
}

bool IsSyntaxKeyword(TSyntaxType Type, std::u32string_view Word) {
    std::string_view list = SyntaxKeywords(Type);
    // stText leaves here with its empty list, so the three-entry array below is indexed just with
    // 0 to 2, which the order of the enum ties to Pascal, C++ and SQL.
    if (list.empty() || Word.empty()) return false;
    std::string key = ",";
    for (char32_t c : Word) {
        // A comma in the word would let a run of entries match: "do,double" stands in the C++ list
        // as it is. Past this check the character is plain ASCII, so the cast to char below loses
        // nothing.
        if (!lexIsIdentChar(c)) return false;
        key += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    key += ',';
    // The list enclosed in commas, so that only whole words match.
    static const std::string enclosed[] = {"," + std::string(lexPascalWords) + ",",
                                           "," + std::string(lexCppWords) + ",",
                                           "," + std::string(lexSqlWords) + ","};
    return enclosed[Type].find(key) != std::string::npos;
}

LexState HighlightLine(std::u32string_view s, TSyntaxType Type, LexState State, std::string& Map,
                       std::vector<SyntaxToken>* Tokens) {
    const size_t n = s.size();
    // Filler keeps this value, since the loop steps over it without marking.
    Map.assign(n, hl::Text);
    if (Tokens) Tokens->clear();
    // Writes the map and the token together so that they agree. An empty range still gives a
    // token: an empty line inside an open comment yields one of length 0.
    auto mark = [&](size_t from, size_t to, char attr) {
        for (size_t i = from; i < to; ++i) Map[i] = attr;
        if (Tokens) Tokens->push_back({int(from), int(to - from), attr});
    };
    size_t i = 0;
    // A comment an earlier line opened goes on until it closes.
    if (State == LexState::BraceComment) {
        size_t p = s.find(U'}');
        if (p == std::u32string_view::npos) {
            mark(0, n, hl::Comment);
            return State;
        }
        mark(0, p + 1, hl::Comment);
        i = p + 1;
    } else if (State == LexState::BlockComment) {
        // The line starts inside the comment body, so the closing pair may be its first two
        // characters.
        size_t e = lexBlockCommentEnd(s, 0, Type);
        if (e == std::u32string_view::npos) {
            mark(0, n, hl::Comment);
            return State;
        }
        mark(0, e, hl::Comment);
        i = e;
    }
    const char32_t quote = lexStringDelimiter(Type);
    const bool slashes = Type == stPascal || Type == stCpp;
    const bool slashStar = Type == stCpp || Type == stSQL;
    while (i < n) {
        const char32_t c = s[i];
        if (!lexBeginsToken(c)) {
            ++i;
            continue;
        }
        const char32_t next = i + 1 < n ? s[i + 1] : 0;
        if (lexIsLatin(c) || c == '_') {
            // Digits belong to a word once it has begun but cannot begin one: in "2do" the "2" is
            // filler and "do" is looked up alone.
            size_t j = i + 1;
            while (j < n && lexIsIdentChar(s[j])) ++j;
            mark(i, j, IsSyntaxKeyword(Type, s.substr(i, j - i)) ? hl::Keyword : hl::Text);
            i = j;
        } else if (quote && c == quote) {
            // To the next delimiter, the end of the line or of the text: a
            // doubled quote closes one string and opens the next.
            size_t j = s.find(quote, i + 1);
            // An unclosed string ends with the line, and no state is carried over for it.
            size_t e = j == std::u32string_view::npos ? n : j + 1;
            mark(i, e, hl::String);
            i = e;
        } else if ((c == '/' && next == '/' && slashes) || (c == '-' && next == '-' && Type == stSQL)) {
            mark(i, n, hl::Comment);
            i = n;
        } else if (c == '{' && Type == stPascal) {
            size_t p = s.find(U'}', i + 1);
            if (p == std::u32string_view::npos) {
                mark(i, n, hl::Comment);
                return LexState::BraceComment;
            }
            mark(i, p + 1, hl::Comment);
            i = p + 1;
        } else if ((c == '(' && next == '*' && Type == stPascal) || (c == '/' && next == '*' && slashStar)) {
            size_t e = lexBlockCommentEnd(s, i + 2, Type);
            if (e == std::u32string_view::npos) {
                mark(i, n, hl::Comment);
                return LexState::BlockComment;
            }
            mark(i, e, hl::Comment);
            i = e;
        } else {
            // A lone "(", "-", "/", "{" or a quote that delimits nothing here.
            mark(i, i + 1, hl::Text);
            ++i;
        }
    }
    // Reached when nothing is left open. The Pascal line "x := 'a'; {b" leaves from the brace
    // branch instead, with the map "tttttsssttcc" and BraceComment for the next line.
    return LexState::Normal;
}

} // namespace qx::ui
