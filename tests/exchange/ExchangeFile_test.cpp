/*
 * Checks the reading of exchange files from raw bytes to checked statements, and the receipts sent
 * back for them. A file is first loaded, which settles its code page and splits it into lines, and
 * then checked as a whole; the statements are kept if that check passes. Receipts found by the
 * check are filled block by block during an import, filtered down to complete records and
 * formatted as a new exchange file. Further tests cover update blocks, encoded bodies and whole
 * numbers. Expected messages are compared in full, so their wording and line numbers are part of
 * what is fixed here.
 */
#include "exchange/ExchangeFile.h"

#include "core/report/ReportObjects.h"
#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>

namespace {

// The literals here are UTF-8, which Load refuses once they hold Cyrillic, so such texts are
// converted first.
std::string win(const std::string& Utf8) { return qx::os::utf8ToCp1251(Utf8); }

// The time is fixed so that receipt headers can be compared exactly. Base 2 is the branch the
// files are checked for unless a case names another.
TExchangeFile::CheckOptions options(int64_t LocalBase = 2) {
    TExchangeFile::CheckOptions o;
    o.LocalBase = LocalBase;
    o.ReceiptDirectory = "/var/quaxel/receipts";
    o.Now = "01.02.2026 10:11:12";
    return o;
}

// Loads and checks a file of UTF-8 lines written in 1251: the check's
// result and the first message.
std::pair<bool, std::string> check(const std::string& Text, int64_t LocalBase = 2) {
    TExchangeFile f;
    f.FileName = "/in/a.txt";
    EXPECT_TRUE(f.Load(win(Text)));
    const bool ok = f.CheckStructure(options(LocalBase));
    // A refusal always leaves a message in these cases, and a pass leaves none.
    EXPECT_EQ(ok, f.Protocol.empty());
    // Statements survive a passed check alone. A file without lines is the one case where a pass
    // may leave none.
    EXPECT_EQ(ok, !f.Statements.empty() || f.Lines.empty());
    return {ok, f.Protocol.empty() ? std::string() : f.Protocol.front()};
}

// The common head of a message about one statement. Tags are expected in capitals even where the
// file has them in small letters.
std::string E(const std::string& Statement, int Line) {
    return "Ошибка при обработке оператора " + Statement + " (строка " + std::to_string(Line) + "): ";
}

TEST(ExchangeFile, TagsAreCheckedBeforeAnythingIsApplied) {
    struct Case {
        std::string text;
        int64_t base;
        std::string message;  // empty: the check passes
    };
    // Conditions may nest, while update, SQL, transaction and receipt blocks may not. A closing
    // tag must match the innermost open one, which is why </UPDATE> inside an open <IF> is told
    // that </IF> was expected. The same list of bases passes for base 2 and fails for base 4, and
    // <RESTAURANT_ORDERS> is known just inside its accounts block.
    const std::vector<Case> cases = {
        {"<UPDATE MAIN>\n<UPDATE MAIN>\n</UPDATE>\n</UPDATE>", 2,
         E("<UPDATE MAIN>", 2) + "Вложенные тэги <UPDATE> запрещены"},
        {"<SQL>\n<SQL>\n</SQL>\n</SQL>", 2, E("<SQL>", 2) + "Вложенные тэги <SQL> запрещены"},
        {"<TRANSACTION>\n<TRANSACTION>", 2, E("<TRANSACTION>", 2) + "Вложенные тэги <TRANSACTION> запрещены"},
        {"<IF>LABEL.NEW.CENA=1\n<IF>LABEL.OLD.CENA=2\nLABEL.CODE=1;\n</IF>\n</IF>", 2, ""},
        {"<UPDATE MAIN>\n<IF>MAIN.NEW.STATUS=1\n</UPDATE>", 2, E("</UPDATE>", 3) + "Ожидалось </IF>"},
        {"<update doc>", 2, E("<UPDATE DOC>", 1) + "Недопустимое имя таблицы для обновления (DOC)"},
        {"<UPDATE >", 2, E("<UPDATE >", 1) + "Не удается прочитать имя таблицы для обновления"},
        {"<FOR IDOWNERBASE = 1, 2, 3>\nLABEL.CODE=1;", 2, ""},
        {"<FOR IDOWNERBASE = 1, 2, 3>", 4, "Файл предназначен для другого филиала (<FOR IDOWNERBASE = 1, 2, 3>)"},
        {"<FROM IDOWNERBASE=07>", 2, "Ошибка при разборе тэга <FROM IDOWNERBASE=XXX>. Строка <FROM IDOWNERBASE=07>"},
        {"<FROM IDOWNERBASE=7>\n<FROM IDOWNERBASE=8>", 2,
         "Ошибка при разборе тэга <FROM IDOWNERBASE=XXX>. Повторное использование оператора"},
        {"<FROM IDOWNERBASE=ABC>", 2, ""},
        {"<RESTAURANT_ACCOUNTS>\n<RESTAURANT_ORDERS>\n</RESTAURANT_ORDERS>\n</RESTAURANT_ACCOUNTS>", 2, ""},
        {"<RESTAURANT_ORDERS>", 2, E("<RESTAURANT_ORDERS>", 1) + "Не удается определить тип оператора"},
        {"<SOMETHING>", 2, E("<SOMETHING>", 1) + "Не удается определить тип оператора"},
        {"LABEL.CODE=1;\n</SQL>", 2, E("</SQL>", 2) + "Нет открытого тэга для </SQL>"},
        {"<IF>LABEL.NEW.CENA=1\nLABEL.CODE=1;", 2, "Ошибка в структуре файла: Остались незакрытые тэги: "},
        {"<?FASTSCRIPT>\nbegin\n<SQL>\nend;\n</?>", 2, E("</?>", 5) + "Ожидалось </SQL>"},
        {"<?FASTSCRIPT>\nbegin end;\n</?>\n<BATCH>\n<CLEAR CACHE OF LABEL>", 2, ""},
        {"<SEND DATEIMPORT FILENAME=/etc/x;HEADER=H;TRANSPORT=t>\n</SEND DATEIMPORT>", 2,
         "Имя файла квитанции /etc/x указывает вне каталога квитанций"},
        {"<SEND DATEIMPORT FILENAME=../x;HEADER=H;TRANSPORT=t>\n</SEND DATEIMPORT>", 2,
         "Имя файла квитанции ../x указывает вне каталога квитанций"},
        {"<SEND DATEIMPORT FILENAME=x;HEADER=H>", 2,
         "Ошибка в структуре тэга SEND: <SEND DATEIMPORT FILENAME=X;HEADER=H> (строка 1)"},
        {"<SEND DATEIMPORT FILENAME=x;HEADER=H;TRANSPORT=t>\n<SEND DATEIMPORT FILENAME=y;HEADER=H;TRANSPORT=t>", 2,
         E("<SEND DATEIMPORT FILENAME=Y;HEADER=H;TRANSPORT=T>", 2) + "Вложенные тэги <SEND DATEIMPORT> запрещены"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [ok, message] = check(c.text, c.base);
        // An empty message stands for a case that must pass, so result and text are checked
        // against the same field.
        EXPECT_EQ(ok, c.message.empty());
        EXPECT_EQ(message, c.message);
    }
}

TEST(ExchangeFile, AFailedCheckKeepsNoStatementAndNamesTheOpenTags) {
    TExchangeFile f;
    ASSERT_TRUE(f.Load("<TRANSACTION>\n<IF>LABEL.NEW.CENA=1\nLABEL.CODE=1;"));
    EXPECT_FALSE(f.CheckStructure(options()));
    EXPECT_TRUE(f.Statements.empty());
    // The open tags are told as growing paths from the outermost inwards, one line for each level.
    EXPECT_EQ(f.Protocol, (std::vector<std::string>{"Ошибка в структуре файла: Остались незакрытые тэги: ",
                                                    "<TRANSACTION>", "<TRANSACTION><IF>"}));
}

TEST(ExchangeFile, TheMarkerOnTheThirdLineConvertsTheLinesAfterTheFirstAndNumbersStayTheFiles) {
    TExchangeFile f;
    const std::string text = win("REM первая\r\n") + qx::os::utf8ToCp866("LABEL.NAME=Мыло;\r\n") + "866\r\n" +
                             qx::os::utf8ToCp866("LABEL.NAME=Сыр ; LABEL.CODE=5;\r\n") + "</SQL>\r\n";
    ASSERT_TRUE(f.Load(text));
    EXPECT_EQ(f.MarkerLine(), 3);
    ASSERT_EQ(f.Lines.size(), 4u);
    EXPECT_EQ(f.Lines[0], "REM первая");
    EXPECT_EQ(f.Lines[1], "LABEL.NAME=Мыло;");
    EXPECT_FALSE(f.CheckStructure(options()));
    // The stray tag stands on the fifth line of the file as its writer sees it.
    EXPECT_EQ(f.Protocol.front(), E("</SQL>", 5) + "Нет открытого тэга для </SQL>");

    TExchangeFile g;
    // The same file without its stray closing tag, so that the check passes and the statements can
    // be looked at.
    ASSERT_TRUE(g.Load(text.substr(0, text.rfind("</SQL>"))));
    ASSERT_TRUE(g.CheckStructure(options()));
    ASSERT_EQ(g.Statements.size(), 3u);
    // A comment keeps its place as an empty statement.
    EXPECT_EQ(g.Statements[0].Text, "");
    EXPECT_EQ(g.Statements[1].Text, "LABEL.NAME=Мыло;");
    EXPECT_EQ(g.Statements[1].LineNo, 2);
    // The blank after a semicolon is dropped, while the one before it belongs to the value and
    // stays.
    EXPECT_EQ(g.Statements[2].Text, "LABEL.NAME=Сыр ;LABEL.CODE=5;");
    EXPECT_EQ(g.Statements[2].LineNo, 4);
}

TEST(ExchangeFile, AMegabyteLineOfCodePage866IsConvertedWhole) {
    std::string name;
    // 400,000 letters, one byte each in 866 and two in UTF-8, all on a single line. Comparing the
    // whole text would show a cut or a letter broken at a buffer's edge.
    for (int i = 0; i < 100000; ++i) name += "Щука";
    TExchangeFile f;
    ASSERT_TRUE(f.Load("866\n" + qx::os::utf8ToCp866("LABEL.NAME=" + name + ";")));
    ASSERT_TRUE(f.CheckStructure(options()));
    ASSERT_EQ(f.Statements.size(), 1u);
    EXPECT_EQ(f.Statements[0].Text, "LABEL.NAME=" + name + ";");
}

TEST(ExchangeFile, AFileWrittenInUtf8IsRefused) {
    // Two ways to know UTF-8: a byte order mark before plain ASCII, and Cyrillic letters without a
    // mark. The same Cyrillic text in 1251 loads below.
    for (const std::string& text : {std::string("\xEF\xBB\xBFLABEL.CODE=1;"), std::string("LABEL.NAME=Мыло;")}) {
        TExchangeFile f;
        f.FileName = "/in/u.txt";
        EXPECT_FALSE(f.Load(text));
        EXPECT_EQ(f.Protocol, std::vector<std::string>{
                                  "Файл /in/u.txt записан в кодировке UTF-8; файл обмена должен быть в кодовой "
                                  "странице 1251 или 866"});
    }
    TExchangeFile plain;
    EXPECT_TRUE(plain.Load(win("LABEL.NAME=Мыло;")));
}

TEST(ExchangeFile, ATerminatorJoinsLinesUntilItAppears) {
    TExchangeFile f;
    ASSERT_TRUE(f.Load("REM x\nset term ^\nLABEL.CODE=1;  LABEL.NAME=A; \nLABEL.CENA=2;^\n<SQL>^\n"
                       "insert into x values (1)^\n</SQL>^\nREM tail^"));
    ASSERT_TRUE(f.CheckStructure(options()));
    std::vector<std::string> texts;
    for (const auto& s : f.Statements) texts.push_back(s.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "LABEL.CODE=1;LABEL.NAME=A;LABEL.CENA=2;", "<SQL>",
                                               "insert into x values (1)", "</SQL>", ""}));
    // A joined statement carries the number of the line where its terminator stood, 4, and not of
    // the line where it began, 3.
    EXPECT_EQ(f.Statements[2].LineNo, 4);
}

TEST(ExchangeFile, TheSourceBaseAndTheProtocolCaptionComeFromTheFile) {
    TExchangeFile f;
    // Blanks around the equals sign are allowed in the source tag. The caption, unlike the tags,
    // keeps its small letters.
    ASSERT_TRUE(f.Load(win("<FROM IDOWNERBASE = 7>\nPRIMTOBLOB=Обмен с Филиалом\nREM\n")));
    ASSERT_TRUE(f.CheckStructure(options()));
    EXPECT_EQ(f.IdOwnerBaseFrom, 7);
    EXPECT_EQ(f.ProtocolCaption, "Обмен с Филиалом");
    // "REM" without its blank is no comment.
    EXPECT_EQ(f.Statements[2].Text, "REM");
}

TEST(ExchangeFile, ConditionsAreHandedToTheRegistrar) {
    std::vector<std::string> registered;
    TExchangeFile::CheckOptions o = options();
    o.RegisterCondition = [&](const std::string& c) {
        // The condition arrives trimmed and in capitals. Blanks inside it are kept.
        registered.push_back(c);
        return c != "BAD";
    };
    TExchangeFile f;
    ASSERT_TRUE(f.Load("<IF> label.new.cena = 1 \n</IF>\n<IF>bad\n</IF>"));
    // A condition turned down by the registrar fails the check with an empty protocol. The helper
    // check() expects a message with each failure, so this test does without it.
    EXPECT_FALSE(f.CheckStructure(o));
    EXPECT_EQ(registered, (std::vector<std::string>{"LABEL.NEW.CENA = 1", "BAD"}));
    EXPECT_TRUE(f.Protocol.empty());  // the registrar's own message is its business
}

TEST(ExchangeFile, ReceiptsAreRegisteredInTheReceiptFolder) {
    TExchangeFile f;
    f.FileName = "/in/a.txt";
    // The placeholders stand for the time of the check, the loaded file and the receipt's full
    // path. They are used in the header and in the transport command.
    ASSERT_TRUE(f.Load(win("<SEND DATEIMPORT FILENAME=Ack.txt; HEADER=Квитанция %DATE из %FILENAME;"
                           "TRANSPORT=/usr/bin/send %SENDFILENAME>\nLABEL.CODE=1;\n</SEND DATEIMPORT>\n"
                           "<SEND DATEIMPORT FILENAME=Ack.txt;HEADER=2;TRANSPORT=t>\n</SEND DATEIMPORT>")));
    // The check reads its values in 1251; the header is in capitals.
    ASSERT_TRUE(f.CheckStructure(options()));
    ASSERT_EQ(f.Receipts.size(), 2u);
    EXPECT_EQ(f.Receipts[0].FileName, "/var/quaxel/receipts/Ack.txt");
    EXPECT_EQ(f.Receipts[0].Transport, "/usr/bin/send /var/quaxel/receipts/Ack.txt");
    // The header is in capitals but the file name put into it is not, so the capitals must come
    // before the placeholders are filled.
    EXPECT_EQ(f.Receipts[0].Lines, std::vector<std::string>{"КВИТАНЦИЯ 01.02.2026 10:11:12 ИЗ /in/a.txt"});
    // Two blocks may name the same receipt file, and each still gets an entry of its own.
    EXPECT_EQ(f.Receipts[1].FileName, f.Receipts[0].FileName);
    // A name inside the folder with its own sub-folder is fine.
    TExchangeFile g;
    // An absolute path is accepted as long as it stays within the receipt folder, while /etc/x was
    // refused above.
    ASSERT_TRUE(g.Load("<SEND DATEIMPORT FILENAME=/var/quaxel/receipts/b/x.txt;HEADER=H;TRANSPORT=t>\n"
                       "</SEND DATEIMPORT>"));
    ASSERT_TRUE(g.CheckStructure(options()));
    EXPECT_EQ(g.Receipts[0].FileName, "/var/quaxel/receipts/b/x.txt");
}

TEST(ExchangeFile, OnlyReceiptLinesOfCompleteRecordsAreSent) {
    TExchangeReceipts r;
    // Each receipt begins with its header. Blocks are matched to receipts by order: the first
    // opening fills /r/a.txt, the second /r/b.txt.
    r.Receipts = {{"/r/a.txt", "t", {"H1"}}, {"/r/b.txt", "t", {"H2"}}};
    const std::string now = "01.02.2026 10:11:12";
    r.OpenReceipt();
    // The key lacks its closing semicolon here, and the stored line has it added.
    r.AddReceiptLine("Main", "5", "MAIN.ID=7_5", false, now);
    r.AddReceiptLine("Main", "6", "MAIN.ID=7_6;", false, now);
    r.AddReceiptLine("Main", "8", "MAIN.ID=7_8;", false, now);
    r.AddReceiptLine("CommonSpr", "9", "COMMONSPR.ID=7_9;", true, now);
    r.AddReceiptLine("LabelCena", "10", "", false, now);  // no key: no line
    r.CloseReceipt();
    r.OpenReceipt();
    r.AddReceiptLine("Label", "3", "LABEL.ID=7_3;", false, now);
    r.CloseReceipt();
    r.AddReceiptLine("Label", "4", "LABEL.ID=7_4;", false, now);  // outside any block
    // The header and four lines: the record without a key added none, and the one after
    // CloseReceipt went nowhere.
    EXPECT_EQ(r.Receipts[0].Lines.size(), 5u);
    // The leading "Main_5" names the record for the later filter and is cut off before sending.
    EXPECT_EQ(r.Receipts[0].Lines[1], "Main_5;MAIN.ID=7_5;Main.DateImport=01.02.2026 10:11:12;");
    // A line added with the flag set also carries a <TRANSACTION> mark in front, and it is dropped
    // by the filter unless confirmed first.
    EXPECT_EQ(r.Receipts[0].Lines[4], "<TRANSACTION>;CommonSpr_9;COMMONSPR.ID=7_9;CommonSpr.DateImport=" + now + ";");
    // Document 6 lost a row, document 8 got 2 of 3; the label failed; the
    // transaction block was never confirmed.
    r.FilterForSending({{"MAIN_6", 1}, {"LABEL_3", 1}}, {{"MAIN_8", 2}, {"MAIN_8_DEFINE", 3}, {"MAIN_5", 4},
                                                          {"MAIN_5_DEFINE", 4}});
    // The second receipt lost its single line to the failed label. With just the header left, it
    // is dropped as a whole.
    ASSERT_EQ(r.Receipts.size(), 1u);
    // Document 5 stays because its 4 rows match the 4 announced under MAIN_5_DEFINE. The names in
    // the filter are in capitals, so "Main_5" is matched without regard to case.
    EXPECT_EQ(r.Receipts[0].Lines,
              (std::vector<std::string>{"H1", "MAIN.ID=7_5;Main.DateImport=01.02.2026 10:11:12;"}));
    EXPECT_EQ(FormatReceipt(r.Receipts[0].Lines),
              (std::vector<std::string>{"REM H1", "<UPDATE MAIN>", "MAIN.ID=7_5;Main.DateImport=" + now + ";",
                                        "</UPDATE>"}));

    TExchangeReceipts confirmed;
    confirmed.Receipts = {{"/r/a.txt", "t", {"H"}}};
    confirmed.OpenReceipt();
    confirmed.AddReceiptLine("Label", "1", "LABEL.ID=7_1;", true, now);
    // Confirming takes the transaction mark off the lines, so this one passes the filter that
    // dropped document 9 above. It has to happen before the filtering.
    confirmed.ConfirmReceiptLines();
    confirmed.FilterForSending({}, {});
    EXPECT_EQ(confirmed.Receipts[0].Lines[1], "LABEL.ID=7_1;Label.DateImport=" + now + ";");
}

TEST(ExchangeFile, FormattedReceiptsGroupDocumentHeadersInUpdateBlocks) {
    // Neighbouring lines of one document table share an update block, and a change of table closes
    // it. Label lines stand outside such blocks, and the order of lines is kept.
    EXPECT_EQ(FormatReceipt({"H", "LABEL.ID=1;", "MAIN.ID=2;", "MAIN.ID=3;", "DOCPRICE.ID=4;", "LABEL.ID=5;"}),
              (std::vector<std::string>{"REM H", "LABEL.ID=1;", "<UPDATE MAIN>", "MAIN.ID=2;", "MAIN.ID=3;",
                                        "</UPDATE>", "<UPDATE DOCPRICE>", "DOCPRICE.ID=4;", "</UPDATE>",
                                        "LABEL.ID=5;"}));
}

TEST(ExchangeFile, AnUpdateBlockKeepsItsTablesItems) {
    std::vector<std::string> protocol;
    // The leading tag is dropped without a word, the item of the other table is dropped and told,
    // and the kept items end with a semicolon that the input lacked.
    EXPECT_EQ(FilterUpdateBlockItems("<TABLENAME=MAIN;UNIQUEKEY=ID>;MAIN.ID=5;DOC.KOL=1;MAIN.PRIM=X", "MAIN", protocol),
              "MAIN.ID=5;MAIN.PRIM=X;");
    EXPECT_EQ(protocol,
              (std::vector<std::string>{
                  "***** Внутри тэга на обновление MAIN недопустимо передавать информацию о других таблицах: DOC",
                  "      Строка <TABLENAME=MAIN;UNIQUEKEY=ID>;MAIN.ID=5;DOC.KOL=1;MAIN.PRIM=X"}));
}

TEST(ExchangeFile, BodiesAreReadInTextOrderAndABrokenOneIsSkipped) {
    const std::string a = qx::report::EncodeBase64("first"), b = qx::report::EncodeBase64("second");
    std::vector<std::string> protocol;
    std::vector<TExchangeBody> bodies = {{"OLD", "x"}};
    ReadBodies("LABEL.ID=1;", "Label", bodies, protocol);
    EXPECT_EQ(bodies.size(), 1u);  // no body of the table: the earlier list stays
    // Tag and table names match in any case, while the column keeps its spelling. The line break
    // inside the first body and the extra "=" at its end do no harm. The PIC body has no closing
    // tag, and reading goes on at the next opening one.
    ReadBodies("LABEL.ID=1;<body label.Note>" + a.substr(0, 4) + "\r\n" + a.substr(4) + "=</BODY LABEL.NOTE>" +
                   "<BODY LABEL.PIC>zzzz<BODY LABEL.Memo>" + b + "</BODY LABEL.MEMO><BODY LABEL.>" + a +
                   "</BODY LABEL.>",
               "LABEL", bodies, protocol);
    // The new bodies replace the earlier list, so "OLD" is gone.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].Column, "Note");
    EXPECT_EQ(bodies[0].Bytes, "first");
    EXPECT_EQ(bodies[1].Column, "Memo");
    EXPECT_EQ(bodies[1].Bytes, "second");
    // One message is for the unclosed PIC body, the other for the body without a column name.
    ASSERT_EQ(protocol.size(), 2u);
    EXPECT_EQ(protocol[0], "***** Ошибка при обработке BLOB поля <LABEL.PIC>. нет завершающего тега </BODY ..");
    FreeListObjects(bodies);
    EXPECT_TRUE(bodies.empty());
}

TEST(ExchangeFile, AHundredThousandLinesAreCheckedInOnePass) {
    std::string text = "<TRANSACTION>\n";
    for (int i = 0; i < 100000; ++i) text += "LABEL.ID=" + std::to_string(i) + ";LABEL.NAME=N;\n";
    text += "</TRANSACTION>\n";
    TExchangeFile f;
    ASSERT_TRUE(f.Load(text));
    ASSERT_TRUE(f.CheckStructure(options()));
    // One statement for each line, with the two transaction tags on top. The line end after the
    // last tag adds no empty statement.
    EXPECT_EQ(f.Statements.size(), 100002u);
    EXPECT_EQ(f.Statements.back().LineNo, 100002);
}

} // namespace

// Whole numbers of a file are read exactly, never through a double: above
// 2^53 a double would change them without a word.
TEST(ExchangeFile, WholeNumbersAreReadExactlyAndThoseBeyondSixtyFourBitsAreTold) {
    struct Case {
        const char* text;
        bool whole, tooLarge;
        int64_t value;
    };
    // The first value is 2^53 + 1, which a double cannot hold. The two 64-bit limits pass, and one
    // step beyond either is too large. A comma followed by zeros is still whole, whereas "12,5" is
    // neither whole nor too large.
    const Case cases[] = {
        {"9007199254740993", true, false, 9007199254740993},
        {" -9223372036854775808 ", true, false, std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", true, false, std::numeric_limits<int64_t>::max()},
        {"+0012,000", true, false, 12},
        {"9223372036854775808", false, true, 0},
        {"-9223372036854775809", false, true, 0},
        {"123456789012345678901234567890", false, true, 0},
        {"12,5", false, false, 0},
        {"1e3", false, false, 0},
        {"", false, false, 0},
        {"-", false, false, 0},
        {",0", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t v = 0;
        // Starts as true, so the function has to clear the flag itself for numbers that fit and
        // for text that is no whole number.
        bool tooLarge = true;
        EXPECT_EQ(ParseExchangeInteger(c.text, v, &tooLarge), c.whole);
        EXPECT_EQ(tooLarge, c.tooLarge);
        // The value is compared for whole numbers alone, since a refusal makes no promise about it
        // here.
        if (c.whole) {
            EXPECT_EQ(v, c.value);
        }
    }
}
