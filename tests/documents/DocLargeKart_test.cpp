// The goods-selection card: what it offers and names by the kind of movement,
// when closing asks and what the answers do, and the document form's rows
// popup opening it over the document's rows and taking the totals back.

#include "documents/forms/DocLargeKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/MainConnectionName.h"
#include "documents/forms/DocLargeKartGrid.h"
#include "documents/forms/DocLargeKartQuery.h"

#include "DocumentsFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "core/script/Registry.h"
#include "trade/core/ShopScriptFunctions.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/DocInvoiceNoActual.h"
#include "documents/forms/DocRepairLocal.h"
#include "ui/base/EditCtrl.h"
#include "references/SystemAnyTables.h"
#include "equipment/csBarCode.h"
#include "equipment/BarCodeScaner.h"
#include "equipment/csScaner.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/value/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "support/TempDir.h"
#include "goods/GoodsQueryParts.h"
#include "goods/ShopLabel.h"
#include "goods/GoodsSettings.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/uListButtons.h"
#include "ui/base/WaitMessage.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Tests the goods-selection card from its rules up to whole documents. The plain tests call the
// rule functions with tables of cases; the query suite builds the goods statement from a state and
// runs it on its own goods. The card tests register scripts with the responder before opening the
// card or the document form, act inside those scripts, and close the form from there. Rows travel
// through a local table, totals through the opening structure, and saved documents are checked by
// SQL. The suite's database, the shared card and the shop settings outlive a single step, so tests
// restore what they change.
std::string largeKartKindCodes(const std::vector<TLargeKartPriceKind>& Kinds) {
    std::string s;
    for (const TLargeKartPriceKind& k : Kinds) s += (s.empty() ? "" : " ") + k.Code + "=" + k.Caption;
    return s;
}

// The result follows a fixed order, last purchase price, accounting price, then the columns,
// whatever order the list names them in.
TEST(DocLargeKartRules, PriceKindsOfferedByTheListOfTheKind) {
    const std::vector<std::string> columns = {"Опт", "Розница", "VIP"};
    struct Case {
        std::string List;
        int KindCena;
        std::string Offered;
    };
    // An unframed "LASTCENA_P" matches nothing, names are compared without regard to case, and
    // CENAPRICE9 is dropped because only three columns exist. An empty list falls back on
    // KindCena: 1 offers the price columns, 0 the accounting price, and both offer the last
    // purchase price.
    const Case cases[] = {
        // Each code is looked for framed by commas.
        {"LASTCENA_P", 1, ""},
        {",cenaprice2,LASTCENA_P,", 1, "LASTCENA_P=Цена последнего прихода CENAPRICE2=Розница"},
        {",CENA_R,CENAPRICE9,", 1, "CENA_R=Учетная цена"},
        {"", 1, "LASTCENA_P=Цена последнего прихода CENAPRICE1=Опт CENAPRICE2=Розница CENAPRICE3=VIP"},
        {"", 0, "LASTCENA_P=Цена последнего прихода CENA_R=Учетная цена"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(largeKartKindCodes(LargeKartPriceKinds(c.List, c.KindCena, columns)), c.Offered) << c.List;
    // The kinds come out as LASTCENA_P, CENAPRICE2, so the column has index 1. The lookup ignores
    // case.
    const auto kinds = LargeKartPriceKinds(",LASTCENA_P,CENAPRICE2,", 1, columns);
    EXPECT_EQ(LargeKartPriceKindIndex(kinds, "CenaPrice2"), 1);
    // A kind of the document that is not offered leaves the combo empty.
    EXPECT_EQ(LargeKartPriceKindIndex(kinds, "CENA_R"), -1);
}

TEST(DocLargeKartRules, ColumnNamesAndLayoutNamesByMode) {
    struct Case {
        bool ByCell;
        const char* TypeMove;
        int TypeKart;
        TLargeKartFields Expected;
    };
    // The cell mode wins over the kind of cards: the first case has TypeKart 2 and still reads
    // KartByCell names. For the others TypeKart picks the tables, and for batch kinds 2 and 3 the
    // key becomes the batch id, so that two batches of one item stay separate rows.
    const Case cases[] = {
        {true, "-", 2,
         {"LABEL_", "LABEL_", "", "LABEL_Id", "LABEL_Id", "LABEL_Code", "Label_FullName", "KartBycell_koltek", "LABEL_STATUS",
          "IDLABEL", "IdLabel;IdPartSectionOut;IdStellageOut;IdCellOut"}},
        {false, "-", 0,
         {"LABEL_", "LABEL_", "", "LABEL_Id", "LABEL_Id", "LABEL_Code", "Label_FullName", "Kart_koltek", "LABEL_STATUS",
          "IDLABEL", "IDLABEL"}},
        {false, "+", 1,
         {"KART_", "LABEL_", "", "KART_IdLabel", "KART_IdLabel", "LABEL_Code", "Label_FullName", "Kart_koltek",
          "LABEL_STATUS", "IDLABEL", "IDLABEL"}},
        {false, "-", 2,
         {"LABEL_", "LABEL_", "LABELBYBATCH_", "KartByBatch_IdLabelByBatch", "KartByBatch_IdLabel", "LABEL_Code",
          "Label_FullName", "KartByBatch_koltek", "LABEL_STATUS", "IDLABELBYBATCH", "IDLABELBYBATCH"}},
        {false, "-", 3,
         {"LABEL_", "LABEL_", "LABELBYBATCH_", "LabelByBatch_Id", "Label_Id", "LABEL_Code", "Label_FullName",
          "KartByBatch_koltek", "LABEL_STATUS", "IDLABELBYBATCH", "IDLABELBYBATCH"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargeKartFieldNames(c.ByCell, c.TypeMove, c.TypeKart), c.Expected) << c.TypeKart;

    Moves m;
    // The second number of the layout name is TypeKart and the last CenaInLargeKart, so kinds that
    // show different columns keep separate saved layouts.
    m.TypeKart = 2;
    m.ShowKoltek = 1;
    m.CenaInLargeKart = 3;
    m.TypeMove = "-";
    EXPECT_EQ(LargeKartLayoutName(false, m, false), "LK_1_2_1_3");
    EXPECT_EQ(LargeKartLayoutName(false, m, true), "LK_1_2_1_3_C");
    // In the cell mode the name depends on the direction alone: the flag that adds "_C" above has
    // no effect, and "-" gives 1 where "+" gives 2.
    EXPECT_EQ(LargeKartLayoutName(true, m, true), "LargeKartByCell1");
    m.TypeMove = "+";
    EXPECT_EQ(LargeKartLayoutName(true, m, false), "LargeKartByCell2");
    // The alias is put in front only when it is not there yet, in either case of the letter. An
    // empty name falls back on the ordinary bar code field.
    m.BarCodeFieldNameForSearch = "BarCode2";
    EXPECT_EQ(LargeKartBarCodeField(m), "L.BarCode2");
    m.BarCodeFieldNameForSearch = "l.BarCode3";
    EXPECT_EQ(LargeKartBarCodeField(m), "l.BarCode3");
    m.BarCodeFieldNameForSearch.clear();
    EXPECT_EQ(LargeKartBarCodeField(m), "L.BARCODE");
}

TEST(DocLargeKartRules, ClosingAsksOnlyAQuickInputDocumentWithRows) {
    // The base case meets every condition for the question. Each copy below breaks one of them, so
    // a false answer can come only from that change.
    TLargeKartCloseCase c;
    c.UseQuickInterface = true;
    c.TotalCountRow = 2;
    c.DocFormVisible = false;
    EXPECT_TRUE(LargeKartAsksOnClose(c));
    // A cell-movement opener hands no totals: it is never asked.
    TLargeKartCloseCase cell = c;
    cell.TotalCountRow = 0;
    EXPECT_FALSE(LargeKartAsksOnClose(cell));
    TLargeKartCloseCase direct = c;
    direct.FromWindow = false;
    EXPECT_FALSE(LargeKartAsksOnClose(direct));
    TLargeKartCloseCase shown = c;
    shown.DocFormVisible = true;
    EXPECT_FALSE(LargeKartAsksOnClose(shown));
    TLargeKartCloseCase lost = c;
    lost.CashReady = false;
    EXPECT_FALSE(LargeKartAsksOnClose(lost));

    using A = TLargeKartCloseAnswer;
    // The callback stands for completing the document and counts only for Yes: the card closes
    // when it returns true and stays when it refuses or is not set.
    const auto emptied = [] { return true; };
    const auto refused = [] { return false; };
    EXPECT_TRUE(LargeKartCloseAfterAnswer(A::Yes, emptied, true, true).Close);
    EXPECT_FALSE(LargeKartCloseAfterAnswer(A::Yes, refused, false, true).Close);
    EXPECT_FALSE(LargeKartCloseAfterAnswer(A::Yes, nullptr, false, true).Close);
    // No closes unless both flags are true, the restriction and the presence of rows. With both
    // true the card stays and the reason is returned as a warning for the caller to show.
    EXPECT_TRUE(LargeKartCloseAfterAnswer(A::No, nullptr, false, true).Close);
    EXPECT_TRUE(LargeKartCloseAfterAnswer(A::No, nullptr, true, false).Close);
    const TLargeKartCloseAfter kept = LargeKartCloseAfterAnswer(A::No, nullptr, true, true);
    EXPECT_FALSE(kept.Close);
    EXPECT_EQ(kept.Warning, "Нельзя выходить из непустого документа");
    EXPECT_FALSE(LargeKartCloseAfterAnswer(A::Cancel, emptied, false, false).Close);
}

// The caption is put together from parts: base, analogues, search, filter. Each step below changes
// the same state, so what an earlier step set is still there unless it is cleared.
TEST(DocLargeKartRules, TheCaptionTellsTheSearchAndTheFilter) {
    TLargeKartCaptionState s;
    s.BaseCaption = "Расход";
    EXPECT_EQ(LargeKartCaption(s), "Расход");
    s.SearchActive = true;
    s.SearchString = "мол";
    // The name field has a wording of its own and needs no column caption. Any other field is
    // named by SearchColumnCaption, and once that is empty the text names no field at all.
    s.SearchField = "L.FullName_IND";
    EXPECT_EQ(LargeKartCaption(s), "Расход Контекстный фильтр по Наименованию: \"мол\"");
    s.SearchField = "L.Code";
    s.SearchColumnCaption = "Код";
    s.FilterActive = true;
    s.FilterCaption = "Группа = Молоко";
    EXPECT_EQ(LargeKartCaption(s), "Расход Контекстный фильтр по полю Код: \"мол\" И Фильтр: Группа = Молоко");
    s.SearchColumnCaption.clear();
    s.FilterActive = false;
    s.AnalogLabelId = 5;
    EXPECT_EQ(LargeKartCaption(s), "Расход Список аналогов Контекстный фильтр: \"мол\"");
}

TEST(DocLargeKartRules, StockPacksAndFreeStockTexts) {
    // Row holds, in order, the stock, the pack size, the quantity reserved by orders, the quantity
    // held by open documents and the quantity already taken by this kind of document. The four
    // texts are what the columns show; an empty one means a blank cell, not a zero.
    struct Case {
        TLargeKartStockRow Row;
        int ShowKoltek;
        int MoveSign;
        bool WithTempKart;
        const char* KolTek;
        const char* Large;
        const char* Small;
        const char* Free;
    };
    // With a pack of 10 a stock of 25 is 2 packs and 5 pieces. Without a pack size the pack column
    // is blank, and the piece column shows the whole stock only under ShowKoltek 2. That mode also
    // takes the outgoing 3 off the stock, 10 - 3 = 7, while the free stock stays 10.
    const Case cases[] = {
        {{25, 10, 0, 0, 0}, 1, -1, false, "25", "2", "5", "25"},
        {{25, 0, 0, 0, 0}, 1, -1, false, "25", "", "", "25"},
        {{25, 0, 0, 0, 0}, 2, -1, false, "25", "", "25", "25"},
        // 3 of 10 taken by an outgoing document.
        {{10, 0, 0, 0, 3}, 2, -1, false, "7", "", "7", "10"},
        {{10, 0, 0, 0, 3}, 1, -1, false, "10", "", "", "10"},
        // Free stock: 10 less 4 reserved by orders, less 2 held by open
        // documents when that column is selected.
        {{10, 0, 4, 2, 0}, 1, -1, true, "10", "", "", "4"},
        {{10, 0, 4, 2, 0}, 1, -1, false, "10", "", "", "6"},
    };
    for (const Case& c : cases) {
        const TLargeKartStockTexts t = LargeKartStockTexts(c.Row, c.ShowKoltek, c.MoveSign, c.WithTempKart);
        const std::string label = std::to_string(c.Row.KolTek) + "/" + std::to_string(c.ShowKoltek);
        EXPECT_EQ(t.KolTek, c.KolTek) << label;
        EXPECT_EQ(t.Large, c.Large) << label;
        EXPECT_EQ(t.Small, c.Small) << label;
        EXPECT_EQ(t.Free, c.Free) << label;
    }
    // The discount applies only with the flag set: 200 less 10 % is 180. A zero price gives an
    // empty text, so goods without a price show a blank cell.
    EXPECT_EQ(LargeKartPriceText(200, 10, true, 2, "0.00"), "180.00");
    EXPECT_EQ(LargeKartPriceText(200, 10, false, 2, "0.00"), "200.00");
    EXPECT_EQ(LargeKartPriceText(0, 10, true, 2, "0.00"), "");
}

TEST(DocLargeKartRules, TotalsLabelsAndTheTotalsBar) {
    TLargeKartTotals t;
    t.TotalSumma = Currency(150);
    t.TotalSummaNac = Currency(-5);
    t.TotalCountRow = 3;
    t.TotalInputKolLarge = 1;
    t.TotalInputKol = 24;
    // A negative markup carries its own minus and must not get the "+ " that a positive one gets.
    // Zero gives an empty text. The row text shows packs and pieces in brackets and disappears
    // when there are no rows.
    TLargeKartSummaTexts s = LargeKartSummaTexts(t);
    EXPECT_EQ(s.SummaNac, FormatMoneyOrEmpty(Currency(-5)));
    EXPECT_EQ(s.SummaNac.rfind("+ ", 0), std::string::npos);
    EXPECT_EQ(s.Row, "Строк: 3 (1/24)");
    EXPECT_EQ(s.SummaV, "");
    t.TotalSummaNac = Currency();
    EXPECT_EQ(LargeKartSummaTexts(t).SummaNac, "");
    t.TotalSummaNac = Currency(7);
    EXPECT_EQ(LargeKartSummaTexts(t).SummaNac, "+ " + FormatMoneyOrEmpty(Currency(7)));
    t.TotalCountRow = 0;
    EXPECT_EQ(LargeKartSummaTexts(t).Row, "");

    // Only the quantities switched on give an item. The weight is multiplied by its factor, 1.5 *
    // 2 = 3, and the trailing spaces belong to the expected text.
    TLargeKartItogOptions o;
    o.Kol1 = o.Weight = true;
    o.WeightKoef = 2;
    t.TotalInputKol = 24;
    t.TotalWeight = 1.5;
    const auto items = LargeKartItogItems(o, t);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Name, "E_ITOG_Kol1");
    EXPECT_EQ(items[0].Text, "штук: 24    ");
    EXPECT_EQ(items[1].Name, "E_ITOG_Weight");
    EXPECT_EQ(items[1].Text, "Вес:  3         ");
    // One price or two: another layout of the rows grid.
    EXPECT_EQ(LargeKartDocRowLayoutName(false, true, false, false), "LKDR_1_0_1_0_0");
    EXPECT_EQ(LargeKartDocRowLayoutName(false, true, true, false), "LKDR_1_0_1_1_0");
}

TEST(DocLargeKartRules, PacketInputRefusalsAndGroupColumns) {
    using V = TPacketInputVariant;
    // An empty Refusal means that the input may start. The variant is kept apart from the flags so
    // that the same flags can be tried as a plain, a return and an automatic start.
    struct Case {
        V Variant;
        TPacketInputCase Flags;
        const char* Refusal;
    };
    // Builds the flags from their defaults with a single change, so a case shows only what it is
    // about. The generic parameter lets each case pass its own lambda.
    auto with = [](auto Change) {
        TPacketInputCase c;
        Change(c);
        return c;
    };
    // The defaults refuse nothing. A cash register that is present but not connected refuses, and
    // connecting it lifts that. The rule that returns go only by document stops the plain start
    // but not the return start. The section message has two texts: one for a kind without a
    // default code, one for a default code that did not give a section.
    const Case cases[] = {
        {V::Plain, with([](TPacketInputCase&) {}), ""},
        {V::Plain, with([](TPacketInputCase& c) { c.KolEditedByRow = false; }),
         "Запрещено менять количество по строкам в документе"},
        {V::Plain, with([](TPacketInputCase& c) { c.SummaEditedByRow = false; }),
         "Запрещено менять cумму по строкам в документе"},
        {V::Plain, with([](TPacketInputCase& c) { c.IsKKM = 2, c.CashPresent = true; }),
         "Ошибка соединение с кассой. Вход в режим запрещен"},
        {V::Plain, with([](TPacketInputCase& c) { c.IsKKM = 2, c.CashPresent = true, c.CashConnected = true; }), ""},
        {V::Plain, with([](TPacketInputCase& c) { c.UseBack = c.BackOnlyByDoc = true; }),
         "Возврат можно оформлять только по накладным (Режим оформления возврата вызывается по клавише <Ctrl+B>, "
         "<Shift+Ins>)"},
        {V::Return, with([](TPacketInputCase& c) { c.UseBack = c.BackOnlyByDoc = true; }), ""},
        {V::Plain, with([](TPacketInputCase& c) { c.DoUse = c.DoOnly = true, c.DoName = "Возврат поставщику"; }),
         "Возврат поставщику можно оформлять только по накладным"},
        // The automatic start of a new document is no plain start.
        {V::Automatic, with([](TPacketInputCase& c) { c.DoUse = c.DoOnly = true, c.DoName = "Возврат поставщику"; }), ""},
        {V::Plain, with([](TPacketInputCase& c) { c.SectionMissing = true; }),
         "Введите код секции\r(Код секции по умолчанию можно установить в настройке видов движения, на странице ИНТЕРФЕЙС)\r"
         "\"Настройка\" > \"Виды движения\" > страница \"Интерфейс\" > \"Код секции по умолчанию\""},
        {V::Plain, with([](TPacketInputCase& c) { c.SectionMissing = true, c.SectionCodeDefault = "99"; }),
         "Введите код секции\r(Проверьте настройку <Код секции по умолчанию> в настройке видов движения, на странице ИНТЕРФЕЙС)\r"
         "\"Настройка\" > \"Виды движения\" > страница \"Интерфейс\" > \"Код секции по умолчанию\""},
    };
    for (const Case& c : cases) {
        TPacketInputCase flags = c.Flags;
        flags.Variant = c.Variant;
        EXPECT_EQ(PacketInputRefusal(flags), c.Refusal) << c.Refusal;
    }

    // Automatic starts of a new document.
    using A = TPacketInputAutoStart;
    // The defaults describe a new, empty document with its section chosen, which starts plainly.
    // The same object is changed step by step, so a flag has to be put back before the next
    // condition is tried.
    TPacketInputAutoCase a;
    EXPECT_EQ(PacketInputAutoStart(a), A::Plain);
    a.HasRows = true;
    EXPECT_EQ(PacketInputAutoStart(a), A::None);
    a.HasRows = false;
    a.SectionChosen = false;
    EXPECT_EQ(PacketInputAutoStart(a), A::None);
    a.SectionChosen = true;
    // Where returns go only by document the plain start would be refused, so the return start is
    // chosen instead.
    a.BackOnlyByDoc = a.ReturnEnabled = true;
    EXPECT_EQ(PacketInputAutoStart(a), A::Return);
    a.NewDocument = false;
    EXPECT_EQ(PacketInputAutoStart(a), A::None);

    // The last argument selects the arrangement: 3 deals the groups out alternately, 2 cuts the
    // list in half with the odd one in the first half, 1 puts all in the first column and 0 shows
    // none. The output vectors are reused between the calls, so each call has to replace their
    // contents.
    const std::vector<std::string> groups = {"A=1", "B=2", "C=3", "D=4", "E=5"};
    std::vector<std::string> first, second;
    LargeKartSplitGroups(groups, 3, first, second);
    EXPECT_EQ(first, (std::vector<std::string>{"A=1", "C=3", "E=5"}));
    EXPECT_EQ(second, (std::vector<std::string>{"B=2", "D=4"}));
    LargeKartSplitGroups(groups, 2, first, second);
    EXPECT_EQ(first, (std::vector<std::string>{"A=1", "B=2", "C=3"}));
    EXPECT_EQ(second, (std::vector<std::string>{"D=4", "E=5"}));
    LargeKartSplitGroups(groups, 1, first, second);
    EXPECT_EQ(first.size(), 5u);
    EXPECT_TRUE(second.empty());
    LargeKartSplitGroups(groups, 0, first, second);
    EXPECT_TRUE(first.empty() && second.empty());
}

// The goods of the card's statement as codes in their order.
std::string largeKartCodes(const TLargeKartQueryState& State, std::vector<std::string>* Warnings = nullptr) {
    // The statement is built and then really run, so a test sees which goods come back and in what
    // order as well as the text.
    const TLargeKartStatement st = BuildLargeKartStatement(State);
    // The list is replaced, not extended, so a caller may reuse one vector and read only the
    // warnings of the latest call.
    if (Warnings) *Warnings = st.Warnings;
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText(st.Sql);
    // A value whose name does not occur in the statement is passed over. The builder may therefore
    // hand out more values than the chosen variant of the text uses.
    for (const auto& [name, value] : st.Params)
        if (qx::db::Param* p = q.ParamByName(name)) p->set(value);
    q.open();
    std::string s;
    for (; !q.eof(); q.next()) s += (s.empty() ? "" : " ") + Trim(q["Label_Code"].asString());
    return s;
}

TEST(DocLargeKartRules, PayHotKeysAndTheNavigatorByRights) {
    // Hot keys are normalised before they are compared, so "f5" and "F5 " become one entry with
    // both captions and both ids. "Ctrl+" names no key and an empty text none at all, so those
    // payment kinds give no entry.
    const auto items = LargeKartPayHotKeys({{1, "Нал", "f5"}, {2, "Карта", "F5 "}, {3, "Кредит", "Ctrl+"}, {4, "Чек", ""}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].HotKey, "F5");
    EXPECT_EQ(items[0].Caption, "Нал, Карта");
    EXPECT_EQ(items[0].Ids, "1,2");
    EXPECT_EQ(items[0].ShortCut, qx::ui::textToShortCut("F5"));

    // Rights (kind, code) of the user.
    auto rights = [](std::set<std::pair<int, int>> Held) {
        // The set is captured by value because the returned function is called after this one has
        // ended.
        return [Held](int Kind, int Code) { return Held.count({Kind, Code}) > 0; };
    };
    // Codes 1 and 3 without 2 leave edit and delete open but lock insert and copy. With code 2
    // alone insert and copy open and delete is locked. That right is held under kind 304, so it
    // counts beside the kind 50 that is passed in.
    TLargeKartNavigator n = LargeKartNavigatorRights(0, 50, false, false, rights({{50, 1}, {50, 3}}));
    EXPECT_TRUE(n.InsertLocked && n.CopyLocked);
    EXPECT_FALSE(n.EditLocked || n.DeleteLocked);
    n = LargeKartNavigatorRights(0, 50, false, false, rights({{304, 2}}));
    EXPECT_FALSE(n.InsertLocked || n.CopyLocked);
    EXPECT_TRUE(n.DeleteLocked);
    // Stock cards: no insert, copy or delete; batch cards under kind 314.
    n = LargeKartNavigatorRights(1, 50, false, false, rights({}));
    EXPECT_FALSE(n.InsertShown || n.CopyShown || n.DeleteShown);
    n = LargeKartNavigatorRights(3, 50, true, true, rights({{314, 2}}));
    EXPECT_EQ(n.RightsKind, 314);
    EXPECT_TRUE(n.InsertLocked);  // never in the cell movement
    EXPECT_TRUE(n.PrintLocked);
}

// Fixture for the card and the document form over one small catalogue. A1 has 25 in section 10, D4
// has 5, B2 has no stock card and C3 is closed, so the usual list in name order reads "D4:5 A1:25
// B2:0". Kind 4 is an outgoing movement whose rows take the accounting price.
class DocLargeKartTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // This data is inserted once and shared by the tests of the suite, so a test that adds
        // goods or changes a setting of the kind has to undo it. Item 103 has both an accounting
        // price of 30 and a last purchase price of 12, which lets a test tell the two apart.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, "
            "1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (100, 'A1', 'Мыло', 'МЫЛО', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (101, 'B2', 'Щетка', 'ЩЕТКА', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (102, 'C3', 'Закрытый', 'ЗАКРЫТЫЙ', -1)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 10)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 1, 20)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 100, 10, 25)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (103, 'D4', 'Ведро', 'ВЕДРО', 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (103, 1, 30, 12)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 103, 10, 5)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, ShowKoltek) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // Registered before any card is opened, because the document's local rows live in DBTEMP.
        RegisterLocalDatabase("DBTEMP", local.get());
        // Rights are written as kind=,codes, with the commas framing each code. Kind 7 is the
        // IdRights of movement kind 4.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        user.UserName = "Кассир";
        // The rows go before their headers, and the edit locks are cleared so that no document
        // counts as opened by an earlier test.
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM EditedRecord"}) exec(sql);
        // Generated ids start above the fixed ids the tests insert, such as 7 to 14 and 50, so the
        // two cannot collide.
        exec("SET GENERATOR DOC TO 1000");
    }
    // Scripts that did not run are dropped first, since they refer to locals of the finished test.
    // The shared forms are freed while DBTEMP and the shop still exist.
    void TearDown() override {
        app().responder().clear();
        FreeSharedLargeKart();
        FreeSharedDocForm();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // Puts a saved draft of kind 4 into the database: customer 30, section 10 and one row of item
    // 101, 1 at 20. The row id comes from the document id, so draft 7 has row 71 and drafts do not
    // clash.
    void largeKartDraft(int IdDoc) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, 4, 0, 20, 1)",
             {{"Id", qx::db::Value(IdDoc)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, 101, 1, 1, 20, 20)",
             {{"Id", qx::db::Value(IdDoc * 10 + 1)}, {"IdDoc", qx::db::Value(IdDoc)}});
    }
    // The goods rows of the card as "code:stock".
    static std::string largeKartGoods(TfrmDocLargeKart& Card) {
        // Walks the card's own query, so the position the card stood on is lost. It ends on the
        // first goods item, and a caller that needs another one must locate it again.
        std::string s;
        TcsQuery& q = Card.qLabel;
        for (q.first(); !q.eof(); q.next())
            s += (s.empty() ? "" : " ") + Trim(q["LABEL_Code"].asString()) + ":" +
                 std::to_string(q["Kart_KolTek"].asInteger());
        q.first();
        return s;
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST(PacketInputBackItem, FollowsReturnsTheGoodsRestrictionAndTheKindOfCards) {
    // The inputs are the three settings of the kind, its kind of cards and whether the rows may be
    // edited; the outputs are the two states of the menu item.
    const struct {
        bool useBack, doUse, restrict;
        int typeKart;
        bool rowsMode, visible, enabled;
    } cases[] = {
        {false, false, false, 0, true, false, false},
        {true, false, false, 0, true, true, true},
        {false, true, false, 1, true, true, true},
        {true, false, true, 0, true, false, false},   // the goods of a return are restricted
        {true, false, false, 2, true, true, false},   // batch cards
        {true, false, false, 0, false, true, false},  // viewing
    };
    for (const auto& c : cases) {
        Moves kind;
        kind.UseBack = c.useBack;
        kind.DoUse = c.doUse;
        kind.RestrictSelectLabelOnBackDoc = c.restrict;
        kind.TypeKart = int16_t(c.typeKart);
        // The item is shown when the kind uses returns in either form and does not restrict their
        // goods. Enabling it further needs the editable rows and cards that are not batch cards,
        // which is why the batch and viewing cases are visible but grey.
        const TPacketInputBackItem i = PacketInputBackItem(kind, c.rowsMode);
        EXPECT_EQ(i.Visible, c.visible) << c.useBack << c.doUse << c.restrict << c.typeKart << c.rowsMode;
        EXPECT_EQ(i.Enabled, c.enabled) << c.useBack << c.doUse << c.restrict << c.typeKart << c.rowsMode;
    }
}

// Emptying the document while its goods-selection card is on screen closes
// the card first, then the document form.
// The help pages of the goods-selection card and of the document form's dialogs.
TEST_F(DocLargeKartTest, TheCardAndTheDocumentsDialogsOpenTheirHelpPages) {
    auto* card = app().createForm<TfrmDocLargeKart>("frmDocLargeKartHelp");
    auto* autoRows = app().createForm<TfrmAutoMakeDoc>("frmAutoMakeDocHelp");
    auto* noActual = app().createForm<TfrmDocInvoiceNoActual>("frmDocInvoiceNoActualHelp");
    auto* repair = new TfrmDocRepairLocal(*shop, 1, "D_1");
    EXPECT_EQ(helpContext(*card), 31);
    EXPECT_EQ(helpContext(*autoRows), 22);
    EXPECT_EQ(helpContext(*noActual), 6);
    EXPECT_EQ(helpContext(*repair), 7);
    // The element type is spelled out because the four pointers have different types and a bare
    // list could not deduce one. The forms were made here, so they are freed here.
    for (Form* f : std::initializer_list<Form*>{card, autoRows, noActual, repair}) f->free();
}

TEST_F(DocLargeKartTest, EmptyingTheDocumentClosesItsCardFirst) {
    largeKartDraft(7);
    // The flags start opposite to what is expected, so a script that does not run fails the test
    // and cannot pass unnoticed.
    bool cardShown = false, cardLeft = true, formLeft = false;
    // The card's script is registered inside the form's script because the card opens only within
    // itemLargeKartClick. That call returns after the card has closed, so formLeft is read last.
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            cardShown = true;
            f.EmptyDoc();
            // The card counts as left once it is hidden or has a modal result. It is asked right
            // after EmptyDoc, while the card's own script is still running, which shows that
            // closing does not wait for a key.
            cardLeft = shown.visible() && shown.modalResult() == mr::None;
        });
        f.itemLargeKartClick(false);
        formLeft = f.modalResult() == mr::Cancel;
    });
    OpenDoc(*shop, 7, false);
    EXPECT_TRUE(cardShown);
    EXPECT_FALSE(cardLeft);
    EXPECT_TRUE(formLeft);
    // No script may be left over; one that is would mean a form the test expected did not open.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(DocLargeKartTest, PacketInputOpensTheCardOverTheRowsAndEscHandsTheTotalsBack) {
    largeKartDraft(7);
    bool cardShown = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemPacketVvod->enabled());
        EXPECT_FALSE(f.itemPacketVvodBack->visible());
        // The totals are set by hand so that the values going into the card are known. The card's
        // row label must show exactly these, one row with no packs and no pieces, and they must
        // come back unchanged.
        f.State.Totals.Summa = Currency(20);
        f.State.Totals.CountRow = 1;
        f.State.Totals.Kol = 1;
        f.State.Totals.InputKol = 0;
        f.State.Totals.InputKolLarge = 0;
        const Currency before = f.RowsTotal();
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            cardShown = true;
            EXPECT_EQ(card.IdSection, 10);
            EXPECT_TRUE(card.caption().find(" Склад/ секция: Склад А. Пользователь: Кассир") != std::string::npos)
                << card.caption();
            // Closed goods stay out; stock is the section's.
            EXPECT_EQ(largeKartGoods(card), "D4:5 A1:25 B2:0");
            // The document's quantity beside the goods item already in it.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
            EXPECT_EQ(card.qLabel["kol"].displayText(), "1");
            // The query stands on D4 here, which the document does not hold, so its quantity is
            // blank, not 0.
            card.qLabel.first();
            EXPECT_EQ(card.qLabel["kol"].displayText(), "");
            EXPECT_EQ(card.lblRow->caption(), "Строк: 1 (0/0)");
            // The name carries kind of cards 0 and price setting 0, by the same rule that the
            // layout name test checks.
            EXPECT_EQ(card.grdLAbel->GridOwnerName, "LK_1_0_1_0");
            ASSERT_NE(card.tblDoc, nullptr);
            EXPECT_EQ(card.tblDoc->recordCount(), 1);
            card.qLabel.next();
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        // The totals came back as they went.
        EXPECT_EQ(f.State.Totals.Summa, Currency(20));
        EXPECT_EQ(f.State.Totals.CountRow, 1);
        EXPECT_EQ(f.RowsTotal(), before);
        // The rows grid stands on the goods item the card was left on.
        EXPECT_EQ(qx::db::intOf(*f.Document->LocalTable(), "IdLabel"), 101);
        // Ends the form without saving; OpenDoc would otherwise go on waiting for the form to be
        // closed.
        f.EmptyDoc();
    });
    OpenDoc(*shop, 7, false);
    EXPECT_TRUE(cardShown);
    // One card serves the section; another section gets a fresh one.
    TfrmDocLargeKart* card = SharedLargeKart(10);
    EXPECT_EQ(SharedLargeKart(10), card);
    EXPECT_EQ(SharedLargeKart(11)->IdSection, 11);
}

// Each case opens the card over one row with the document form hidden, which is what makes closing
// ask, and answers with one button. What differs is the answer, the restriction of the cash desk
// and whether completion succeeds.
TEST_F(DocLargeKartTest, ClosingAQuickInputDocumentAsksAndTheAnswersDecide) {
    shop->UseQuickInterface = true;
    // This setting alone does not hold the user back. The case's Restrict sets the cash desk flag
    // of the kind as well, and only with both is "No" turned down.
    shop->Service<TDocumentSettings>().RestrictNotEmptyExit = true;
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_close");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_close (IdRow INTEGER, IdLabel INTEGER)");
    table->database().execSql("DELETE FROM largekart_close");
    table->database().execSql("INSERT INTO largekart_close VALUES (1, 100)");
    table->open();
    // Button is the number that answers the question and Answer its caption, used for messages and
    // to decide how many completions are expected. Warning is null when no second message may
    // appear.
    struct Case {
        const char* Answer;
        int Button;
        bool Restrict;
        bool Completes;
        bool Closed;
        const char* Warning;
    };
    const Case cases[] = {
        {"Отмена", 3, false, true, false, nullptr},
        {"Нет", 2, true, false, false, "Нельзя выходить из непустого документа"},
        {"Нет", 2, false, false, true, nullptr},
        {"Да", 1, false, false, false, nullptr},
        {"Да", 1, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.DocMove.UseRestrictKPM = c.Restrict;
        o.IdSection = 10;
        o.DocTable = table.get();
        o.Totals.TotalCountRow = 1;
        o.DocFormVisible = false;
        int completions = 0;
        // Counts the calls and returns what the case asks for. A failed completion must leave the
        // card open, a successful one must close it.
        o.CompleteDocument = [&] {
            ++completions;
            return c.Completes;
        };
        TfrmDocLargeKart* card = SharedLargeKart(10);
        card->Shop = shop.get();
        bool stayedOpen = false;
        // The first action gives the answer and closes. The second is reached only if the card is
        // still open, so stayedOpen records the outcome. It sets the row count to 0, with which
        // closing asks nothing, so the list of messages stays that of the first attempt.
        app().responder()
            .whenShown("frmDocLargeKart")
            .action([&](Form& shown) {
                answer = c.Button;
                shown.close();
            })
            .action([&](Form& shown) {
                // Still open: an emptied document leaves without a question.
                stayedOpen = true;
                dynamic_cast<TfrmDocLargeKart&>(shown).Totals.TotalCountRow = 0;
                shown.close();
            });
        boxes.clear();
        card->ShowLargeKart(o);
        // The whole list is compared, so a question asked twice or an extra warning fails the case
        // too.
        std::vector<std::string> expected = {"Сохранить изменения в документе ?"};
        if (c.Warning) expected.push_back(c.Warning);
        EXPECT_EQ(boxes, expected) << c.Answer;
        EXPECT_EQ(completions, std::string(c.Answer) == "Да" ? 1 : 0) << c.Answer;
        EXPECT_EQ(stayedOpen, !c.Closed) << c.Answer;
    }
}


TEST_F(DocLargeKartTest, TwoUsersInTurnKeepTheirOwnLayoutOfTheGoodsGrid) {
    // The grids read the layout switch from the program's settings.
    TcsCommonSetting* const previousSettings = csCommonSetting;
    // The program's settings pointer is redirected to the fixture's object for this test and put
    // back at the end, since other code reads it globally.
    csCommonSetting = &settings;
    TqxDBGrid::UseGridSetting();  // the switch exists once it was asked for
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "Да", "Настраивать внешний вид реестров"));
    exec("DELETE FROM UsersGridSetting");
    // Each user sets the width of the name column; the next opening shows
    // the width that user left.
    auto showAs = [&](int IdUser, int Width) {
        // Changing the id stands for another user signing in. The card is the same shared one, so
        // it has to notice the new user at each opening and load that user's layout.
        user.UserId = IdUser;
        int loaded = 0;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            EXPECT_EQ(card.IdUserLabelGrid, IdUser);
            GridColumn* name = card.grdLAbel->ColumnByField("Label_FullName");
            if (!name) return;
            // The loaded width is read before the new one is set, so the function returns what the
            // previous opening of this user had stored.
            loaded = name->width();
            name->setWidth(Width);
            card.pressKey(vk::Escape);
        });
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.IdSection = 10;
        TfrmDocLargeKart* card = SharedLargeKart(10);
        card->Shop = shop.get();
        card->ShowLargeKart(o);
        return loaded;
    };
    // Both users start from the default 310. User 1 leaves 120 and user 2 leaves 140, so the next
    // openings must return 120 and 140, not the width set last. Those openings also set the width
    // back to 310.
    EXPECT_EQ(showAs(1, 120), 310);
    EXPECT_EQ(showAs(2, 140), 310);
    EXPECT_EQ(showAs(1, 310), 120);
    EXPECT_EQ(showAs(2, 310), 140);
    user.UserId = 1;
    // The switch is turned off while the fixture's settings are still the active ones; the pointer
    // is restored after that.
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "Нет", "Настраивать внешний вид реестров"));
    csCommonSetting = previousSettings;
}


// A cash desk working in the card alone keeps the goods grid to its main
// columns where the enterprise asks; the catalogue's setting opens the
// fragment search with the card.
TEST_F(DocLargeKartTest, TheCardAloneShowsTheMainColumnsAndTheFragmentSearchOpensByTheSetting) {
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    shop->ShopLabel = &goods;
    // The markup beside the last purchase price follows its own setting.
    const struct {
        bool docFormVisible, mainOnly, autoSearch;
        bool freeColumn, searchShown;
    } cases[] = {
        {false, true, false, false, false},
        {false, false, false, true, false},
        {true, true, true, true, true},
    };
    // A reference to the live setting, so each assignment in the loop takes effect at the next
    // opening. It is set back to true afterwards.
    bool& lookNac = shop->Service<TGoodsSettings>().LOOK_PRICE_NACENKA;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.docFormVisible) + std::to_string(c.mainOnly) + std::to_string(c.autoSearch));
        shop->KPM_SHOWONLYMAINCOL = c.mainOnly;
        shop->ShopLabel->AutoContextSearch = c.autoSearch;
        lookNac = c.autoSearch;
        // Starting from the opposite of the expected values makes a script that does not run show
        // up as a failure.
        bool freeColumn = !c.freeColumn, searchShown = !c.searchShown, nacShown = !c.autoSearch;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            freeColumn = card.grdLAbel->ColumnByField("KolTekFree") != nullptr;
            searchShown = card.edtContextSearch->visible();
            nacShown = card.lblNac->visible();
            card.pressKey(vk::Escape);
        });
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.DocMove.ShowKoltek = 1;
        o.IdSection = 10;
        o.DocFormVisible = c.docFormVisible;
        SharedLargeKart(10)->ShowLargeKart(o);
        EXPECT_EQ(freeColumn, c.freeColumn);
        EXPECT_EQ(searchShown, c.searchShown);
        EXPECT_EQ(nacShown, c.autoSearch);
    }
    // The card is freed before the shop's goods pointer is cleared, because that pointer refers to
    // a local object of this test.
    lookNac = true;
    shop->KPM_SHOWONLYMAINCOL = false;
    FreeSharedLargeKart();
    shop->ShopLabel = nullptr;
}

// The card made at a cash desk that keeps the extended log and holds back
// codes while one is handled sets its scanner so; a user who may not see
// goods movements gets no "Движение".
TEST_F(DocLargeKartTest, TheCardSetsTheScannerByTheCashDeskAndShowsMovementsByTheRight) {
    TcsEquipment equipment;
    // The scanner gets a port once it is marked as present. The assertion below makes sure of that
    // before the port's fields are read.
    equipment.Scaner->SetPresent(true);
    ASSERT_NE(equipment.Scaner->Port, nullptr);
    shop->Devices = &equipment;
    shop->KPM_WriteLogs = true;
    shop->KPMLogFileName = temp.path().string() + "/kpm.log";
    shop->KPM_LockBarCodeEvent = 2;
    shop->MovesKartAllowed = false;
    // The card sets the scanner and its buttons when it is made, so an existing card has to be
    // freed for the changed settings to count. The same is done again before the button is checked
    // with the right given back.
    FreeSharedLargeKart();
    TfrmDocLargeKart* card = SharedLargeKart(10);
    EXPECT_TRUE(equipment.Scaner->Port->WriteLogs);
    EXPECT_EQ(equipment.Scaner->Port->WriteLogsPath, shop->KPMLogFileName);
    // The number has to reach both the port and the scanner object, since each keeps a field of
    // its own.
    EXPECT_EQ(equipment.Scaner->Port->LockBarCodeEvent, 2);
    EXPECT_EQ(equipment.Scaner->LockBarCodeEvent, 2);
    EXPECT_FALSE(card->btnMoves->visible());
    FreeSharedLargeKart();
    shop->MovesKartAllowed = true;
    shop->KPM_WriteLogs = false;
    shop->KPMLogFileName.clear();
    shop->KPM_LockBarCodeEvent = 0;
    EXPECT_TRUE(SharedLargeKart(10)->btnMoves->visible());
    FreeSharedLargeKart();
    // The equipment is a local object, so the shop must not keep its address after the test.
    shop->Devices = nullptr;
}

TEST_F(DocLargeKartTest, TheSameSortTwiceReadsTheGoodsOnceAndRefreshKeepsTheItem) {
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        EXPECT_EQ(largeKartGoods(card), "D4:5 A1:25 B2:0");
        // The counters are taken after the first reading, so the checks below measure only what
        // the sorting adds.
        const int statements = card.StatementChanges, opens = card.LabelQueryOpens;
        card.SortBy("Label_Code DESC");
        EXPECT_EQ(largeKartGoods(card), "D4:5 B2:0 A1:25");
        // Asking for the order that is already in force must neither change the statement nor open
        // the query, so both counters end just one higher after two calls.
        card.SortBy("Label_Code DESC");
        EXPECT_EQ(card.StatementChanges, statements + 1);
        EXPECT_EQ(card.LabelQueryOpens, opens + 1);
        // The navigator's refresh stays on the goods item.
        card.qLabel.last();
        ASSERT_EQ(card.CurrentIdLabel(), 100);
        // A refresh reads the data again without building another statement, so StatementChanges
        // stays while the position must return to item 100, the last one in descending code order.
        card.RefreshLabels();
        EXPECT_EQ(card.CurrentIdLabel(), 100);
        EXPECT_EQ(card.StatementChanges, statements + 1);
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    SharedLargeKart(10)->ShowLargeKart(o);
    // On closing the card writes the item it stood on into the opening, which lets the opener
    // place its own rows on it.
    EXPECT_EQ(o.IdLabelToLocate, 100);
}

TEST_F(DocLargeKartTest, TheRowsGridTheGoodsQuantitiesAndTheReceiptLineLimit) {
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_rows");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_rows (IdRow INTEGER PRIMARY KEY, nRow INTEGER, "
                              "IdLabel INTEGER, Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, Ins VARCHAR(2))");
    table->database().execSql("DELETE FROM largekart_rows");
    table->database().execSql("INSERT INTO largekart_rows VALUES (1, 1, 100, 'A1', 'Мыло', 3, 10, '')");
    table->open();
    // Collects the shown quantities of items 100 and 101 after each step as "a|b"; a blank side
    // means the item is not in the document.
    std::vector<std::string> kolShown;
    // Returns "?" if the item is not in the list at all, to tell that from a blank quantity. The
    // query is left on its first row.
    auto kolOf = [](TfrmDocLargeKart& Card, int IdLabel) {
        TcsQuery& q = Card.qLabel;
        std::string text = "?";
        for (q.first(); !q.eof(); q.next())
            if (q["LABEL_Id"].asInteger() == IdLabel) text = q["kol"].displayText();
        q.first();
        return text;
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_NE(card.GridDocRow, nullptr);
        EXPECT_EQ(card.GridDocRow->GridOwnerName, "LKDR_1_0_1_0_0");
        // The goods panel is 285 high while the rows grid shares the card and 85 without it, as
        // the last opening shows.
        EXPECT_EQ(card.pnlLabel->height(), 285);
        kolShown.push_back(kolOf(card, 100) + "|" + kolOf(card, 101));
        // Insert, edit, cancel and delete of rows keep the quantities right.
        table->append();
        (*table)["IdRow"].setAsInteger(2);
        (*table)["IdLabel"].setAsInteger(101);
        (*table)["kol"].setAsFloat(2);
        (*table)["Cena"].setAsFloat(20);
        // The row is written straight into the table, not through Plus_1, so the card can only
        // learn of it from the table's own events.
        table->post();
        kolShown.push_back(kolOf(card, 100) + "|" + kolOf(card, 101));
        table->edit();
        (*table)["kol"].setAsFloat(5);
        table->post();
        // A cancelled edit must not count: the quantity stays 5 although 9 was typed.
        table->edit();
        (*table)["kol"].setAsFloat(9);
        table->cancel();
        kolShown.push_back(kolOf(card, 100) + "|" + kolOf(card, 101));
        table->first();
        // Deletes the row of item 100, whose quantity then has to disappear, while the 5 of item
        // 101 stays.
        table->deleteRecord();
        kolShown.push_back(kolOf(card, 100) + "|" + kolOf(card, 101));
        // Space marks a row of the rows grid.
        table->first();
        EXPECT_TRUE(card.GridDocRowKeyDown(vk::Space, shift::None));
        table->first();
        EXPECT_FALSE(Trim((*table)["Ins"].asString()).empty());
        // The 26th line of a register that prints 26 warns.
        boxes.clear();
        // The limit is given below as 26. The count is set directly and RefreshSumma called, so no
        // 26 rows are needed: 25 is silent, 26 gives one message.
        card.Totals.TotalCountRow = 25;
        card.RefreshSumma();
        EXPECT_TRUE(boxes.empty());
        card.Totals.TotalCountRow = 26;
        card.RefreshSumma();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0],
                  "Количество покупок в документе достигло максимально возможного для печати чека. Закройте документ");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.DocMove.UseCena1 = true;
    o.DocMove.IsKKM = 2;
    o.DocMove.ShowDocRowInDocLargeKart = true;
    o.IdSection = 10;
    o.DocTable = table.get();
    TfrmDocLargeKart* card = SharedLargeKart(10);
    // Replaces the question to the register with a fixed answer. It is taken back after the
    // showing because the card is shared and is opened again below.
    card->MaxCheckRows = [] { return 26; };
    card->ShowLargeKart(o);
    card->MaxCheckRows = nullptr;
    // One entry per step: start, insert, edit together with the cancelled edit, delete.
    EXPECT_EQ(kolShown, (std::vector<std::string>{"3|", "3|2", "3|5", "|5"}));
    // Two prices: the rows grid takes another layout; no rows grid for a
    // kind without it.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& c = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_NE(c.GridDocRow, nullptr);
        EXPECT_EQ(c.GridDocRow->GridOwnerName, "LKDR_1_0_1_1_0");
        c.pressKey(vk::Escape);
    });
    // The second price changes the fourth number of the layout name. The kind also stops being a
    // receipt kind here.
    o.DocMove.UseCena2 = true;
    o.DocMove.IsKKM = 0;
    card->ShowLargeKart(o);
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& c = dynamic_cast<TfrmDocLargeKart&>(shown);
        EXPECT_EQ(c.GridDocRow, nullptr);
        EXPECT_EQ(c.pnlLabel->height(), 85);
        c.pressKey(vk::Escape);
    });
    o.DocMove.ShowDocRowInDocLargeKart = false;
    card->ShowLargeKart(o);
}

// A local rows table of the columns the card writes.
std::unique_ptr<qx::db::LocalTable> largeKartRowsTable(qx::db::LocalDatabase& Local, const std::string& Name) {
    // The caller owns the table and must keep it until the card has closed, because the card gets
    // only a pointer to it.
    auto table = std::make_unique<qx::db::LocalTable>(Local, Name);
    table->database().execSql("CREATE TABLE IF NOT EXISTS " + Name +
                              " (IdRow INTEGER PRIMARY KEY, nRow INTEGER, IsEdit INTEGER, IdLabel INTEGER, "
                              "IdLabelByBatch INTEGER, Code VARCHAR(20), Name VARCHAR(100), Ed VARCHAR(10), kol DOUBLE, "
                              "InputKol DOUBLE, InputKolLarge DOUBLE, kart_koltek DOUBLE, Cena DOUBLE, CenaPrice DOUBLE, "
                              "CenaP DOUBLE, NPrice INTEGER, Skidka DOUBLE, Nakidka DOUBLE, IsNP INTEGER, NP DOUBLE, "
                              "Summa DOUBLE, Ins VARCHAR(2))");
    // The table may already exist in the database, so it is emptied, and this happens before it is
    // opened.
    table->database().execSql("DELETE FROM " + Name);
    table->open();
    return table;
}

std::string largeKartRowsOf(qx::db::LocalTable& T) {
    // Gives the rows as "item:quantity" in table order, at most two decimals and no trailing
    // zeros, so 1.25 and 3 read as such. The table is left past its last row; a caller must
    // position it again before reading fields.
    std::string s;
    for (T.first(); !T.eof(); T.next())
        s += (s.empty() ? "" : " ") + std::to_string(T["IdLabel"].asInteger()) + ":" +
             qx::db::formatNumber("0.##", T["kol"].asFloat());
    return s;
}

TEST_F(DocLargeKartTest, AddingQuantitiesFollowsTheFreeStockTheToleranceAndTheMergeRule) {
    shop->RedKolAllowed = false;
    auto table = largeKartRowsTable(*local, "largekart_add");
    // Tolerance is how far stock may go below zero, Message whether a shortage is reported or
    // silently cut, and Rows what the table must hold afterwards.
    struct Case {
        double Tolerance;
        bool Message;
        double Kol;
        const char* Rows;
        bool Warned;
    };
    // Item D4 has 5 free in the section.
    const Case cases[] = {
        {0, true, 3, "103:3", false},  {0, true, 7, "", true},   {0, false, 7, "103:5", false},
        {2, true, 7, "103:7", false},  {2, true, 8, "", true},   {2, false, 8, "103:5", false},
    };
    std::vector<std::string> results;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        auto onItem = [&](int IdLabel) { ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(IdLabel))); };
        // The SQL deletion goes past the card, so its own memory has to be reset too: the map of
        // rows by item, the item added last and the undo list. With any of these kept, the next
        // case would merge into or count a row that is gone.
        auto clear = [&] {
            table->database().execSql("DELETE FROM largekart_add");
            table->refresh();
            card.RebuildDocRowMap();
            card.IdLastLabel = -1;
            card.KolUndoList.clear();
        };
        for (const Case& c : cases) {
            clear();
            card.DocMove.LetRedKol = Currency::fromDouble(c.Tolerance);
            shop->Service<TDocumentSettings>().ShowMessageInZeroKol = c.Message;
            boxes.clear();
            onItem(103);
            card.Plus_1(true, c.Kol);
            EXPECT_EQ(largeKartRowsOf(*table), c.Rows) << c.Kol << "/" << c.Tolerance;
            // Only the first message is compared, and only with this text, so a cut quantity has
            // to pass without it.
            EXPECT_EQ(!boxes.empty() && boxes[0] == "Товар не найден на остатке", c.Warned) << c.Kol;
        }
        // A row already in the document counts against the free quantity.
        clear();
        // The first 4 leave 1 free, so adding 2 more asks for 6 out of 5 and is refused whole; the
        // row keeps 4.
        card.DocMove.LetRedKol = Currency();
        shop->Service<TDocumentSettings>().ShowMessageInZeroKol = true;
        onItem(103);
        EXPECT_TRUE(card.Plus_1(true, 4));
        EXPECT_FALSE(card.Plus_1(true, 2));
        EXPECT_EQ(largeKartRowsOf(*table), "103:4");
        // Nothing for nothing.
        EXPECT_FALSE(card.Plus_1(true, 0));
        // One row per run of the same item under USEAUTOSELECTBYBARCODE 3.
        shop->RedKolAllowed = true;
        card.DocMove.UseAutoSelectByBarCode = 3;
        clear();
        // Only an addition right after the same item joins its row. The third scan returns to 100
        // after 101 and starts a new row, while the pair 100, 100 further down gives one row of 2.
        for (int id : {100, 101, 100}) {
            onItem(id);
            card.Plus_1(true, 1);
        }
        EXPECT_EQ(largeKartRowsOf(*table), "100:1 101:1 100:1");
        clear();
        for (int id : {100, 100}) {
            onItem(id);
            card.Plus_1(true, 1);
        }
        EXPECT_EQ(largeKartRowsOf(*table), "100:2");
        // Undo works by additions, not by rows: the one row came from two additions and has two
        // entries.
        EXPECT_EQ(card.KolUndoList.size(), 2u);
        // The last purchase price: no list price, no column, CenaP the price.
        card.DocMove.UseAutoSelectByBarCode = 0;
        // The price field is changed on the open card. Item 103 costs 12 by its last purchase and
        // 30 by the price list, so a wrong source would be seen at once.
        card.CenaFieldName = "LASTCENA_P";
        clear();
        onItem(103);
        card.Plus_1(true, 1);
        table->first();
        EXPECT_EQ((*table)["Cena"].asFloat(), 12);
        EXPECT_EQ((*table)["CenaP"].asFloat(), 12);
        EXPECT_EQ((*table)["CenaPrice"].asFloat(), 0);
        EXPECT_EQ((*table)["NPrice"].asInteger(), 0);
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.DocMove.IdShop = 1;
    o.IdSection = 10;
    o.DocTable = table.get();
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->RedKolAllowed = true;
    shop->Service<TDocumentSettings>().ShowMessageInZeroKol = true;
}

TEST_F(DocLargeKartTest, SpaceOnTwoGoodsAddsBothRowsToTheDocumentForm) {
    largeKartDraft(8);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.State.Totals.CountRow = 1;
        f.State.Totals.Summa = Currency(20);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            // Мыло, then Щетка (already in the document: skipped), then Ведро.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
            // Space adds one unit and moves on by itself, so the test locates the next item it
            // wants and does not rely on where the cursor stopped.
            card.itemAutoKolSpaceClick();
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
            card.itemAutoKolSpaceClick();
            card.pressKey(vk::Escape);
        });
        ASSERT_TRUE(f.itemLargeKartClick(false));
        EXPECT_EQ(f.State.Totals.CountRow, 3);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        EXPECT_EQ(t.recordCount(), 3);
        // The form's total must equal the sum recomputed from its rows, here 20 for the old row,
        // 10 and 30 for the new ones.
        EXPECT_EQ(f.State.Totals.Summa, f.RowsTotal());
        // Saves through the form's own OK, so that the checks below read what was written to the
        // database and not the local table.
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 8, false));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 8").asInt64(), 3);
    // The rows the card added are priced as the kind prices its goods: at
    // the accounting price of the price list.
    EXPECT_EQ(value("SELECT LIST(r, ' ') FROM (SELECT IdLabel || ':' || CAST(Cena AS NUMERIC(9,2)) AS r FROM Doc "
                    "WHERE IdDoc = 8 AND IdLabel IN (100, 103) ORDER BY IdLabel)")
                  .asString(),
              "100:10.00 103:30.00");
}

TEST_F(DocLargeKartTest, TheKindsGoodsFormulaTakesTheHeadersValuesAsBoundValues) {
    exec("ALTER TABLE CommonSpr ADD IdGroup INTEGER");
    // The group number gives the first formula something to read: 7 + 93 = 100. The apostrophe in
    // the name would end a quoted text early if the value were pasted into the statement.
    exec("UPDATE CommonSpr SET IdGroup = 7, Name = 'О''Нил' WHERE Id = 30");
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (104, 'E5', 'О''Нил', 'О''НИЛ', 0)");
    largeKartDraft(9);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // A value of the form's own options, reached in a formula through FR. and not through the
        // header.
        f.FormOptions["ПОЛКА"] = "103";
        struct Case {
            const char* Formula;
            const char* Goods;
            size_t Errors;
        };
        // Each formula must come down to one goods item: 10 + 91 = 101 from the section, 9 + 91 =
        // 100 from the document's id. The last one names a field that does not exist and has to be
        // counted as an error.
        const Case cases[] = {
            // The debit side's record (the customer 30) and the header.
            {"L.Id = MAIN.IDSPR1.IDGROUP + 93", "A1", 0},
            {"L.Id = MAIN.IDSPR2.ID + 91", "B2", 0},
            {"L.FullName = MAIN.IDSPR1.NAME", "E5", 0},
            {"L.Id = MAIN.ID + 91", "A1", 0},
            {"L.Id = FR.ПОЛКА", "D4", 0},
            {"L.Id = MAIN.IDSPR1.NOSUCH", "", 1},
        };
        for (const Case& c : cases) {
            f.Move.LabelFilterText = c.Formula;
            boxes.clear();
            const TLargeKartGoodsFilter filter = f.PacketInputGoodsFilter();
            EXPECT_EQ(filter.Errors.size(), c.Errors) << c.Formula;
            // A faulty formula reports the field and gives no usable condition, so no query is run
            // for it.
            if (c.Errors) {
                EXPECT_EQ(boxes, std::vector<std::string>{"В таблице COMMONSPR не найдено поле <NOSUCH>"});
                continue;
            }
            // The header's names must all have been replaced by parameters. The filter is then run
            // through the goods query with its values, which proves that text and parameters fit
            // together.
            EXPECT_EQ(filter.Text.find("MAIN."), std::string::npos) << filter.Text;
            TLargeKartQueryState st;
            st.DatabaseName = MainConnectionName;
            st.IdSection = 10;
            st.LabelFilterText = filter.Text;
            st.LabelFilterParams = filter.Params;
            EXPECT_EQ(largeKartCodes(st), c.Goods) << c.Formula;
        }
        // The card opens without a filter that is no valid condition, and
        // says so.
        f.Move.LabelFilterText = "L.Id = MAIN.IDSPR1.NOSUCH";
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            EXPECT_EQ(largeKartGoods(card), "D4:5 A1:25 E5:0 B2:0");
            card.pressKey(vk::Escape);
        });
        // Two messages come in order: the unknown field while the formula is read, then the card's
        // word that the filter was not taken. The goods are then listed in full, with E5 among
        // them.
        boxes.clear();
        EXPECT_TRUE(f.itemLargeKartClick(false));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], "Фильтр товаров вида движения не принят: L.Id = MAIN.IDSPR1.NOSUCH");
        f.EmptyDoc();
    });
    OpenDoc(*shop, 9, false);
    exec("DELETE FROM Label WHERE Id = 104");
}

TEST_F(DocLargeKartTest, UndoAndDeletionTakeQuantitiesBackAndARefusalChangesNothing) {
    auto table = largeKartRowsTable(*local, "largekart_undo");
    table->database().execSql("ALTER TABLE largekart_undo ADD KolInvoiceOut DOUBLE");
    table->database().execSql("ALTER TABLE largekart_undo ADD KolBack DOUBLE");
    // The open table knows only the columns it had at opening, so it is closed and opened for the
    // two added ones to be seen.
    table->close();
    table->open();
    std::vector<int> deleted;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        // Two additions make one row of 3. Each undo takes back the latest addition, so the first
        // leaves 1 and not an empty document.
        card.Plus_1(true, 1);
        card.Plus_1(true, 2);
        EXPECT_EQ(largeKartRowsOf(*table), "100:3");
        // The second addition first, then the row with its id recorded.
        EXPECT_TRUE(card.KolUndo());
        EXPECT_EQ(largeKartRowsOf(*table), "100:1");
        // The popup's item takes back the same way.
        card.Plus_1(true, 4);
        EXPECT_EQ(card.itemUndo->caption(), "Отмена последнего ввода");
        card.itemUndo->click();
        EXPECT_EQ(largeKartRowsOf(*table), "100:1");
        table->first();
        const int idRow = (*table)["IdRow"].asInteger();
        // Taking back the last addition brings the row to 0, so it is deleted, not kept empty. Its
        // id goes to the opener's list, from which the saved row can be deleted later.
        EXPECT_TRUE(card.KolUndo());
        EXPECT_EQ(largeKartRowsOf(*table), "");
        EXPECT_EQ(deleted, std::vector<int>{idRow});
        EXPECT_EQ(card.Totals.TotalCountRow, 0);
        boxes.clear();
        EXPECT_FALSE(card.KolUndo());
        EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено операций для отмены"});
        // An undo larger than the row.
        card.Plus_1(true, 2);
        // The row is lowered behind the undo list, which still says 2. Taking 2 from 1 would leave
        // a negative quantity, so the undo refuses.
        table->edit();
        (*table)["kol"].setAsFloat(1);
        table->post();
        boxes.clear();
        EXPECT_FALSE(card.KolUndo());
        EXPECT_EQ(boxes, std::vector<std::string>{"Количество по строке меньше отменяемого"});
        // The devices refuse: the row and the undo line stay, once.
        table->edit();
        (*table)["kol"].setAsFloat(2);
        table->post();
        // Both events throw because an undo may end in a changed or a deleted row. Two failed
        // tries show that the entry is neither lost nor doubled.
        table->beforePost = table->beforeDelete = [](qx::db::DataSet&) {
            throw std::runtime_error("Ошибка ККМ: отказ");
        };
        EXPECT_FALSE(card.KolUndo());
        EXPECT_FALSE(card.KolUndo());
        EXPECT_EQ(largeKartRowsOf(*table), "100:2");
        EXPECT_EQ(card.KolUndoList.size(), 1u);
        table->beforePost = table->beforeDelete = nullptr;
        // Deleting all rows keeps those shipped against or returned.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        card.Plus_1(true, 1);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        card.Plus_1(true, 1);
        // Marks item 101 as partly returned. The refresh lets the table see the change, and the
        // deletion of all rows must then pass over this row and leave the count at 1.
        table->database().execSql("UPDATE largekart_undo SET KolBack = 1 WHERE IdLabel = 101");
        table->refresh();
        answer = 1;
        table->first();
        EXPECT_TRUE(card.DeleteAllDocRows());
        EXPECT_EQ(largeKartRowsOf(*table), "101:1");
        EXPECT_EQ(card.Totals.TotalCountRow, 1);
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    o.DocTable = table.get();
    o.DeletedRowIds = &deleted;
    SharedLargeKart(10)->ShowLargeKart(o);
}

TEST_F(DocLargeKartTest, ScannedCodesSelectAndAddTheirGoods) {
    exec("UPDATE Label SET BarCode = '2500100' WHERE Id = 103");
    exec("UPDATE Label SET BarCode = '4600000000017' WHERE Id = 100");
    exec("UPDATE Label SET BarCode = '777' WHERE Id = 101");
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, BarCode) VALUES (105, 'F6', 'Таз', 'ТАЗ', 0, '777')");
    // The test's own code rules replace the shop's for its duration. Prefix 99 marks discount
    // cards, which must be recognised before a goods item is searched for.
    TcsBarCode codes;
    codes.DiscountPrefics = {"99"};
    TcsBarCode* previousCodes = shop->csBarCode;
    shop->csBarCode = &codes;
    auto table = largeKartRowsTable(*local, "largekart_scan");
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // A weighed item's code carries its weight: 2500100 is the code stored for D4, 01250
        // stands for 1.25 and the last digit is the check digit. The stored code is only the front
        // part, so a plain comparison would find nothing.
        std::string code = "2500100012509";
        card.BarCodeEvent(code);
        EXPECT_EQ(largeKartRowsOf(*table), "103:1.25");
        code = "4600000000017";
        card.BarCodeEvent(code);
        EXPECT_EQ(largeKartRowsOf(*table), "103:1.25 100:1");
        // A discount card's code adds nothing.
        code = "9912345678";
        card.BarCodeEvent(code);
        EXPECT_EQ(largeKartRowsOf(*table), "103:1.25 100:1");
        // The scanner's code reaches the card as the active form.
        ASSERT_EQ(app().activeForm(), &card);
        code = "4600000000017";
        // Takes the route through the shop, which hands the code to the active form. The assertion
        // above makes sure that this is the card.
        shop->DoScanerBarCode(code);
        EXPECT_EQ(largeKartRowsOf(*table), "103:1.25 100:2");
        // Two goods of one code at the cash desk: the signal, nothing added.
        code = "777";
        boxes.clear();
        // Code 777 belongs to both 101 and 105. With the stop setting on, the card reports it and
        // marks the scan as stopped, and the user has to choose the item.
        card.BarCodeEvent(code);
        EXPECT_TRUE(card.LastScanStopped);
        EXPECT_EQ(boxes, std::vector<std::string>{"Найдено несколько товаров с указанным штрих-кодом. Выберите нужный"});
        EXPECT_EQ(largeKartRowsOf(*table), "103:1.25 100:2");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.DocMove.UseAutoSelectByBarCode = 1;
    o.DocMove.UseRestrictKPM = true;
    o.IdSection = 10;
    o.DocTable = table.get();
    // The setting and the code rules are shared by the shop, so both are put back after the
    // showing, along with the bar codes written above.
    shop->Service<TDocumentSettings>().KPM_StopInSomeLabel = true;
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->Service<TDocumentSettings>().KPM_StopInSomeLabel = false;
    shop->csBarCode = previousCodes;
    exec("DELETE FROM Label WHERE Id = 105");
    exec("UPDATE Label SET BarCode = NULL WHERE Id IN (100, 101, 103)");
}

// A cash kind before the payment kinds were ever set up: the card opens
// without hot keys of them.
TEST_F(DocLargeKartTest, ACashKindOpensTheCardBeforeThePaymentKindsExist) {
    // The test makes sense only while the table does not exist. Later tests of this suite create
    // it with CreateSystemAnyTables, so this one has to run before them.
    ASSERT_TRUE(CatalogueFields(ConnectionByName(MainConnectionName), "KKM_PAYLIST").empty());
    bool shown = false;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& card) {
        shown = true;
        EXPECT_TRUE(dynamic_cast<TfrmDocLargeKart&>(card).PayHotKeys.empty());
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.IsKKM = 2;
    o.DocMove.KKM_SystemCheckPrint = true;
    // The kind already names payment kinds 1 and 2, so the card has a reason to look for their
    // keys and must cope with finding no table.
    o.DocMove.KKM_PayList = "1,2";
    o.IdSection = 10;
    EXPECT_NO_THROW(SharedLargeKart(10)->ShowLargeKart(o));
    EXPECT_TRUE(shown);
}

TEST_F(DocLargeKartTest, APayHotKeyCompletesWithItsPaymentKinds) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) VALUES (1, '01', "
         "'Наличные', 'Нал', 0, 'F5', 0)");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) VALUES (2, '02', "
         "'Карта банка', 'Карта', 1, 'F5', 0)");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) VALUES (3, '03', "
         "'Кредит', 'Кредит', 2, 'F6', 0)");
    std::vector<std::string> payLists;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // Kinds 1 and 2 share F5 and make one entry. Kind 3 has F6, but it is closed before the
        // card opens.
        ASSERT_EQ(card.PayHotKeys.size(), 1u);  // the closed kind gives no key
        EXPECT_TRUE(card.itemKKM_PrintChekByPay->visible());
        EXPECT_FALSE(card.itemSaveDoc->visible());
        // The key itself, as the cashier presses it.
        card.pressKey(qx::ui::vk::F5);
        EXPECT_EQ(card.DocMove.KKM_PayList, "1,2,3");
        boxes.clear();
        // No payment kind has F9, so nothing is completed and the message says that the kinds
        // cannot be determined.
        EXPECT_FALSE(card.PayHotKeyPressed("F9"));
        EXPECT_EQ(boxes, std::vector<std::string>{"Не удается определить список видов оплат"});
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.IsKKM = 2;
    o.DocMove.KKM_SystemCheckPrint = true;
    o.DocMove.KKM_PayList = "1,2,3";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    // The count is set by hand since no rows table is given; an empty document would be refused
    // before any payment kind is looked at.
    o.Totals.TotalCountRow = 1;
    o.DocFormVisible = true;
    o.CompleteDocument = [&] {
        // Reads the list at the moment of completion, the only time the narrowed value can be
        // seen.
        payLists.push_back(SharedLargeKart(10)->DocMove.KKM_PayList);
        return false;
    };
    exec("UPDATE KKM_PAYLIST SET Status = -1 WHERE Id = 3");
    shop->UseQuickInterface = true;
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->UseQuickInterface = false;
    EXPECT_EQ(payLists, std::vector<std::string>{"1,2"});
}

TEST_F(DocLargeKartTest, AutomaticFillingIsOneOperation) {
    // Gives B2 a stock of -4, the only negative one. An incoming document has to bring exactly 4
    // of it and leave the goods in stock alone.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 101, 10, -4)");
    exec("DELETE FROM TempKart");
    auto table = largeKartRowsTable(*local, "largekart_auto");
    // An incoming kind brings only negative stock to zero.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // The dialog's script is registered inside the card's, just before the click that opens
        // it, and accepts the defaults after checking them.
        app().responder().whenShown("frmAutoMakeDoc").action([](Form& d) {
            auto& dialog = dynamic_cast<TfrmAutoMakeDoc&>(d);
            EXPECT_EQ(dialog.rdgKind->items()[0], "Оприходовать отрицательные остатки");
            EXPECT_FALSE(dialog.chbInvoice->visible());
        }).result(mr::Ok);
        EXPECT_TRUE(card.itemKolAllClick());
        EXPECT_EQ(largeKartRowsOf(*table), "101:4");
        EXPECT_TRUE(card.IsRowsChanged);
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "+";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    o.DocTable = table.get();
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_TRUE(o.IsRowsChanged);

    // A failure at the third item leaves no row and no reservation.
    table->database().execSql("DELETE FROM largekart_auto");
    table->refresh();
    // Counts the rows written and throws at the third, when two have already been posted, so there
    // is something to take back.
    int posts = 0;
    table->beforePost = [&](qx::db::DataSet&) {
        if (++posts == 3) throw std::runtime_error("Диск полон");
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        app().responder().whenShown("frmAutoMakeDoc").action([](Form& d) {
            auto& dialog = dynamic_cast<TfrmAutoMakeDoc&>(d);
            // The second kind of filling with a quantity of 1 for each item chosen gives more than
            // two rows to write, which is enough to reach the failure.
            dialog.rdgKind->setItemIndex(1);
            dialog.rdbAllKolClick();
            dialog.edtKol->setValue(1);
        }).result(mr::Ok);
        EXPECT_FALSE(card.itemKolAllClick());
        // The two posted rows, the totals and the undo entries must all be gone, not only the row
        // that failed.
        EXPECT_EQ(largeKartRowsOf(*table), "");
        EXPECT_EQ(card.Totals.TotalCountRow, 0);
        EXPECT_TRUE(card.KolUndoList.empty());
        card.pressKey(vk::Escape);
    });
    o.DocMove.TypeMove = "-";
    o.DocMove.WriteToTempKart = true;
    // The first opening handed its totals back in this structure, so they are cleared to agree
    // with the emptied table.
    o.Totals = TLargeKartTotals{};
    SharedLargeKart(10)->ShowLargeKart(o);
    table->beforePost = nullptr;
    // Exactly three attempts show that filling stopped at the failure and did not go on with the
    // remaining goods.
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 0);
    exec("DELETE FROM Kart WHERE Id = 2");
}

TEST_F(DocLargeKartTest, TheGoodsGridKeysCompleteAddAndClose) {
    shop->UseQuickInterface = true;
    shop->Service<TDocumentSettings>().MakeKolOnSpace = true;
    auto table = largeKartRowsTable(*local, "largekart_keys");
    int completions = 0;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_EQ(card.activeControl(), card.grdLAbel);
        // An empty document is not completed.
        boxes.clear();
        // The completion callback must not even be called for an empty document; the card answers
        // by itself.
        card.pressKey(vk::F10);
        EXPECT_EQ(boxes, std::vector<std::string>{"В документе отсутствует товар"});
        EXPECT_EQ(completions, 0);
        // Space adds a unit and moves on.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        card.pressKey(vk::Space);
        EXPECT_EQ(largeKartRowsOf(*table), "100:1");
        // Alt+F10 is no completion; F10 is.
        card.pressKey(vk::F10, shift::Alt);
        EXPECT_EQ(completions, 0);
        card.pressKey(vk::F10);
        EXPECT_EQ(completions, 1);
        // Tab without the rows grid closes the card.
        card.pressKey(vk::Tab);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    o.DocTable = table.get();
    o.DocFormVisible = true;
    o.CompleteDocument = [&] {
        ++completions;
        // Returning false keeps the card open after F10, so that the Tab that follows has a card
        // to close.
        return false;
    };
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(completions, 1);
    // In return mode Space neither marks nor adds.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        card.pressKey(vk::Space);
        EXPECT_EQ(largeKartRowsOf(*table), "100:1");
        card.pressKey(vk::Escape);
    });
    // The table still holds the row of the first opening. Space on item 103 must leave it the only
    // one.
    o.IsBack = true;
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->UseQuickInterface = false;
    shop->Service<TDocumentSettings>().MakeKolOnSpace = false;
}

// Runs the goods statement without a card. In section 20 item Q1 has 25, Q2 has 0 and Q3 has -3.
// Q4 to Q6 have no stock card, Q7 is closed, and section 21 holds 7 of Q1.
class DocLargeKartQueryTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (200, 'Q1', 'Мыло', 'МЫЛО', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (201, 'Q2', 'Щетка', 'ЩЕТКА', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (202, 'Q3', 'Молоко', 'МОЛОКО', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (203, 'Q4', 'Гель молочный', "
            "'ГЕЛЬ МОЛОЧНЫЙ', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (204, 'Q5', 'Сок 5%'' особый', "
            "'СОК 5%'' ОСОБЫЙ', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (205, 'Q6', 'Сок 50 особый', "
            "'СОК 50 ОСОБЫЙ', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (206, 'Q7', 'Архив', 'АРХИВ', -1)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (200, 200, 20, 25)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (201, 201, 20, 0)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (202, 202, 20, -3)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (203, 200, 21, 7)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // A starting state that each test changes for its case. TypeKart 0 lists the catalogue and 1
    // the stock cards of the section.
    static TLargeKartQueryState largeKartState(int TypeKart) {
        TLargeKartQueryState s;
        s.DatabaseName = MainConnectionName;
        s.TypeKart = TypeKart;
        s.IdSection = 20;
        s.ShowKoltek = 1;
        s.IdMoves = 4;
        s.IdShop = 1;
        s.SortReplaces = LargeKartSortReplaces("L.BARCODE", "", false);
        // Only the goods of this suite.
        s.Filter = {" L.Id BETWEEN 200 AND 299 ", {}};
        s.FilterActive = true;
        return s;
    }
};

TEST_F(DocLargeKartQueryTest, StockCardsFollowTheRedStockRuleAndTheOnlyInStockButton) {
    TLargeKartQueryState s = largeKartState(1);
    // The filter by ids is not needed here: stock cards are limited by section 20, which holds
    // only this suite's cards.
    s.FilterActive = false;
    s.RedKolForbidden = true;
    s.TypeMove = "+";
    // An incoming document lists the empty and negative cards too, since it is what fills them.
    // The order is by name: Молоко, Мыло, Щетка.
    EXPECT_EQ(largeKartCodes(s), "Q3 Q1 Q2");
    // Outgoing, red stock forbidden: empty and negative cards are hidden.
    s.TypeMove = "-";
    s.SortFields = {"Label_Code"};
    EXPECT_EQ(largeKartCodes(s), "Q1");
    // Showing zero quantities lifts the whole restriction, so the negative Q3 comes back along
    // with the empty Q2.
    s.ShowZeroQuantity = true;
    EXPECT_EQ(largeKartCodes(s), "Q1 Q2 Q3");
    // "Остатки" lists negative stock as well.
    s.ShowZeroQuantity = false;
    s.RedKolForbidden = false;
    // "In stock" here means a stock other than 0, so -3 stays and 0 goes.
    s.ShowOnlyOstatki = true;
    EXPECT_EQ(largeKartCodes(s), "Q1 Q3");
    // The catalogue lists open goods whatever their stock, closed ones only
    // when the kind shows them.
    TLargeKartQueryState c = largeKartState(0);
    EXPECT_EQ(largeKartCodes(c), "Q4 Q3 Q1 Q5 Q6 Q2");
    c.ShowCloseLabel = true;
    EXPECT_EQ(largeKartCodes(c), "Q7 Q4 Q3 Q1 Q5 Q6 Q2");
}

TEST_F(DocLargeKartQueryTest, TheKindsGoodsFilterTakesTheSectionInAnyCase) {
    TLargeKartQueryState s = largeKartState(0);
    // The section is bound by name, and a formula typed by a user may write that name in any case.
    // Both spellings must give the same goods.
    for (const char* filter : {"L.Id IN (SELECT IdLabel FROM Kart WHERE IdSection = :IdSection AND KolTek > 0)",
                               "L.Id IN (SELECT IdLabel FROM Kart WHERE IdSection = :idsection AND KolTek > 0)"}) {
        s.LabelFilterText = filter;
        EXPECT_EQ(largeKartCodes(s), "Q1") << filter;
    }
    // The same filter follows the state's section: section 21 has stock of Q1 only.
    s.IdSection = 21;
    EXPECT_EQ(largeKartCodes(s), "Q1");
    // More than one condition is refused and said.
    s.LabelFilterText = "1=1) OR (1=1";
    std::vector<std::string> warnings;
    EXPECT_EQ(largeKartCodes(s, &warnings), "Q4 Q3 Q1 Q5 Q6 Q2");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].rfind("Фильтр товаров вида движения не принят", 0) == 0);
}

TEST_F(DocLargeKartQueryTest, TypedSearchesAreBoundPatterns) {
    TLargeKartQueryState s = largeKartState(0);
    s.SearchActive = true;
    // The asterisk becomes the percent sign given as the second argument and another one is added
    // at the end, so the fragment is found anywhere in the name.
    s.SearchString = GoodsSearchText("*мол", "%");
    EXPECT_EQ(s.SearchString, "%мол%");
    EXPECT_EQ(largeKartCodes(s), "Q4 Q3");
    // Without the sort's index the fragment search is still in name order.
    s.ExcludeIndexInOrder = true;
    EXPECT_EQ(largeKartCodes(s), "Q4 Q3");
    // Joining an empty text to the sort field leaves the order as it is but keeps the database
    // from using the field's index for it.
    EXPECT_NE(BuildLargeKartStatement(s).Sql.find("L.FullName_IND || ''"), std::string::npos);
    // A quote and a percent sign are only themselves; the text of the
    // statement does not follow the text typed.
    s.SearchString = GoodsSearchText("сок 5%' о", "%");
    EXPECT_EQ(largeKartCodes(s), "Q5");
    const std::string one = BuildLargeKartStatement(s).Sql;
    s.SearchString = GoodsSearchText("сок 6%' о", "%");
    // Two different searches must give the same statement text. The typed words are in the
    // parameters only, so a prepared statement can be used again.
    EXPECT_EQ(BuildLargeKartStatement(s).Sql, one);
    s.SearchString = GoodsSearchText("щет", "%");
    EXPECT_EQ(largeKartCodes(s), "Q2");
}

TEST_F(DocLargeKartQueryTest, ABadPriceProcedureIsRefusedWithAMessage) {
    TLargeKartQueryState s = largeKartState(0);
    // A price procedure that does not exist costs only its prices: the goods are still listed and
    // the name is reported once.
    s.PriceProcedureName = "NO_SUCH_PRICES";
    s.Price1FieldName = "CENA";
    std::vector<std::string> warnings;
    EXPECT_EQ(largeKartCodes(s, &warnings), "Q4 Q3 Q1 Q5 Q6 Q2");
    EXPECT_EQ(warnings, std::vector<std::string>{"Процедура расчета цен NO_SUCH_PRICES не найдена"});
    // A name that is no plain identifier must not reach the statement. The count of 1 belongs to
    // this call alone, as the helper replaces the list each time.
    s.PriceProcedureName = "X; DROP TABLE Label";
    EXPECT_EQ(largeKartCodes(s, &warnings), "Q4 Q3 Q1 Q5 Q6 Q2");
    EXPECT_EQ(warnings.size(), 1u);
}

std::string largeKartBoxes(const std::vector<std::string>& Boxes) {
    // Joins the messages into one text, for failure output and for comparing with "" where no
    // message may appear.
    std::string s;
    for (const std::string& b : Boxes) s += (s.empty() ? "" : " | ") + b;
    return s;
}

// The saved goods of the documents of kind 4 as "document:label:kol", the
// documents in the order they were entered.
std::string largeKartSavedRows() {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("SELECT m.Id, d.IdLabel, d.Kol FROM Main m JOIN Doc d ON d.IdDoc = m.Id WHERE m.IdMoves = 4 "
                 "ORDER BY m.Id, d.Id");
    q.open();
    std::string s;
    // Document ids come from a generator, so they are shown relative to the first one found. 0
    // means not set yet, which works because the ids are above 1000.
    int first = 0;
    for (; !q.eof(); q.next()) {
        if (!first) first = q["Id"].asInteger();
        s += (s.empty() ? "" : " ") + std::to_string(q["Id"].asInteger() - first) + ":" + q["IdLabel"].asString() + ":" +
             std::to_string(q["Kol"].asInteger());
    }
    return s;
}

TEST_F(DocLargeKartTest, TheMenuSectionOfAKindEntersDocumentsOneAfterAnotherInTheCard) {
    // A document is started here without its header being shown, so both sides need defaults: the
    // section code 10 for the kind's own side and type 3 for the other.
    exec("UPDATE Type_oper SET CodeSprDefault = '10' WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 4");
    shop->UseQuickInterface = true;
    // Counts the edit locks. One is expected while a document is being entered and none after the
    // card has closed.
    auto locks = [this] { return value("SELECT COUNT(*) FROM EditedRecord").asInt64(); };
    // Esc at once: no document and no lock stay.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        EXPECT_FALSE(SharedDocForm()->visible());
        // The form was built under the wait window, gone before the entry.
        EXPECT_EQ(SharedDocForm()->Wait().Text(), "Инициализация формы");
        EXPECT_FALSE(SharedDocForm()->Wait().Window()->visible());
        EXPECT_EQ(dynamic_cast<TfrmDocLargeKart&>(shown).IdSection, 10);
        // The document is locked from the start although nothing has been saved; leaving with Esc
        // has to release it.
        EXPECT_EQ(locks(), 1);
        shown.pressKey(vk::Escape);
    });
    NewDocByPacketInput(*shop, 4);
    EXPECT_EQ(app().responder().pendingScripts(), 0u) << largeKartBoxes(boxes);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 0);
    EXPECT_EQ(locks(), 0);

    // F10 completes a document and the card stays on the next one.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        for (int label : {100, 103}) {
            // The id is remembered because the card itself stays the same: a changed IdDoc is the
            // sign that the document was completed and the next one begun.
            const int id = card.IdDoc;
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(label)));
            ASSERT_TRUE(card.Plus_1(true, 2));
            // A document begun yesterday is written with today's date.
            if (label == 100) {
                qx::db::DataSet& h = *SharedDocForm()->datMain.dataSet();
                // The header may already be in edit state, and it has to be in one before a field
                // is set.
                if (h.state() == qx::db::DataSetState::Browse) h.edit();
                h["DateDoc"].setAsDateTime(TDateTime::today() - 1);
            }
            card.pressKey(vk::F10);
            ASSERT_NE(card.IdDoc, id) << largeKartBoxes(boxes);
            // The totals, rows and undo list must start afresh, or goods of the saved document
            // would run into the next one. The lock count stays 1, as the old lock goes and a new
            // one is taken.
            EXPECT_EQ(card.Totals.TotalCountRow, 0);
            ASSERT_NE(card.tblDoc, nullptr);
            EXPECT_EQ(card.tblDoc->recordCount(), 0);
            EXPECT_TRUE(card.KolUndoList.empty());
            EXPECT_EQ(locks(), 1);
            EXPECT_EQ(SharedDocForm()->Document->IdDocument, card.IdDoc);
        }
        // Closing a document with goods asks; "Да" completes it and closes.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        ASSERT_TRUE(card.Plus_1(true, 1));
        // Button 1 answers the question on closing with "Да", so the third document is completed
        // without F10.
        answer = 1;
        shown.close();
    });
    shop->Service<TDocumentSettings>().DateDocQuickInterface = true;
    NewDocByPacketInput(*shop, 4);
    shop->Service<TDocumentSettings>().DateDocQuickInterface = false;
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // One row in each of three documents, numbered from the first. All three must also carry
    // today's date, including the one whose header was set to yesterday.
    EXPECT_EQ(largeKartSavedRows(), "0:100:2 1:103:2 2:101:1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE DateDoc >= :Today",
                    {{"Today", qx::db::Value(TDateTime::today())}})
                  .asInt64(),
              3);
    EXPECT_EQ(locks(), 0);

    // A kind that leaves after each document closes the card.
    exec("UPDATE Moves SET SettingValues = 'AUTOEXITINQUICKINPUT=1' WHERE Id = 4");
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        ASSERT_TRUE(card.Plus_1(true, 1));
        card.pressKey(vk::F10);
    });
    NewDocByPacketInput(*shop, 4);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 4);
    EXPECT_EQ(locks(), 0);
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
    exec("UPDATE Type_oper SET CodeSprDefault = NULL WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 4");
    shop->UseQuickInterface = false;
}

TEST_F(DocLargeKartTest, ARefusedCompletionKeepsTheRowsAndTheCard) {
    exec("UPDATE Type_oper SET CodeSprDefault = '10' WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 4");
    shop->UseQuickInterface = true;
    // The program's script functions (SetConst) as the running program has them.
    RegisterShopScriptFunctions();
    // The global script unit is reset after the functions are registered, so that it is built
    // again with them.
    qx::script::resetGlobalUnit();
    // The script only sets a constant, and that constant is how it tells the program to refuse.
    // Its id 5 is the one named in the kind's setting below.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (5, 'PAYCHECK', 0, "
         "'begin SetConst(''KKMAskChange_IsError'', 1); end.') MATCHING (Id)");
    exec("UPDATE Moves SET SettingValues = 'RUNSCRIPTBEFOREINPUTMONEY=5' WHERE Id = 4");
    exec("CREATE EXCEPTION LargeKartSaveFail 'step refused'");
    // Makes each insert into Main fail at the database. The save is thus refused at a point the
    // form cannot foresee, after the document was accepted as complete.
    exec("CREATE TRIGGER LargeKartSaveFail_T FOR Main BEFORE INSERT AS BEGIN EXCEPTION LargeKartSaveFail; END");
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        const int id = card.IdDoc;
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        ASSERT_TRUE(card.Plus_1(true, 2));
        // The script before payment refuses: nothing is written, not even tried.
        boxes.clear();
        card.pressKey(vk::F10);
        // No message at all shows that the trigger was not reached: its error would have been
        // reported.
        EXPECT_EQ(largeKartBoxes(boxes), "");
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 0);
        EXPECT_EQ(card.IdDoc, id);
        EXPECT_EQ(card.tblDoc->recordCount(), 1);
        // The save refuses: the rows stay for another try.
        card.DocMove.RunScriptBeforeInputMoney = 0;
        boxes.clear();
        card.pressKey(vk::F10);
        EXPECT_FALSE(boxes.empty());
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 0);
        EXPECT_EQ(card.IdDoc, id);
        EXPECT_EQ(card.tblDoc->recordCount(), 1);
        EXPECT_EQ(card.Totals.TotalCountRow, 1);
        // With the trigger gone the same rows are saved by the third F10, which shows that the
        // failed tries left nothing half done.
        exec("DROP TRIGGER LargeKartSaveFail_T");
        card.pressKey(vk::F10);
        EXPECT_NE(card.IdDoc, id) << largeKartBoxes(boxes);
        card.pressKey(vk::Escape);
    });
    NewDocByPacketInput(*shop, 4);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(largeKartSavedRows(), "0:100:2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // The exception can be dropped only after the trigger that uses it.
    exec("DROP EXCEPTION LargeKartSaveFail");
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
    exec("UPDATE Type_oper SET CodeSprDefault = NULL WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 4");
    shop->UseQuickInterface = false;
}

TEST_F(DocLargeKartTest, GroupButtonsRestrictTheGoodsToOneGroup) {
    exec("ALTER TABLE Label ADD IdGroup INTEGER");
    exec("INSERT INTO SprAttr (Id, Name) VALUES (1, 'Бытовая химия')");
    exec("INSERT INTO SprAttr (Id, Name) VALUES (2, 'Хозтовары')");
    exec("UPDATE Label SET IdGroup = 1, IdCategory = 5 WHERE Id = 100");
    // Both groups share category 5, so limiting the goods by category keeps all three and only the
    // group buttons tell them apart.
    exec("UPDATE Label SET IdGroup = 2, IdCategory = 5 WHERE Id IN (101, 103)");
    exec("UPDATE CommonSpr SET LabelCategories = '5;7' WHERE Id = 10");
    // The value 3 deals the groups out between two columns, so each of the two groups gets a
    // button in a column of its own.
    exec("UPDATE Moves SET SettingValues = 'DOCLARGEKARTGROUPPANEL=3' WHERE Id = 4");
    shop->UseCategoryBySection = true;
    largeKartDraft(11);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The section's list is written with semicolons and comes out with commas and one at the
        // end.
        EXPECT_EQ(f.PacketInputCategoryList(), "5,7,");
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            ASSERT_NE(card.lbGroups, nullptr);
            EXPECT_EQ(card.lbGroups->ListButtons(), std::vector<std::string>{"Бытовая химия=1"});
            EXPECT_EQ(card.lbGroups2->ListButtons(), std::vector<std::string>{"Хозтовары=2"});
            EXPECT_TRUE(card.lbGroups->visible());
            EXPECT_TRUE(card.lbGroups2->visible());
            EXPECT_EQ(largeKartGoods(card), "D4:5 A1:25 B2:0");
            // A group pressed, then the other column's: one group at a time.
            card.edtIncrementalSearch->setText("мы");
            card.lbGroups->Buttons()[0]->click();
            EXPECT_EQ(card.IdGroup, 1);
            EXPECT_EQ(card.edtIncrementalSearch->text(), "");
            EXPECT_EQ(largeKartGoods(card), "A1:25");
            card.lbGroups2->Buttons()[0]->click();
            // The two columns are separate controls, so pressing one has to release the button of
            // the other; IdGroup holds just one group.
            EXPECT_FALSE(card.lbGroups->Buttons()[0]->Down());
            EXPECT_EQ(card.IdGroup, 2);
            EXPECT_EQ(largeKartGoods(card), "D4:5 B2:0");
            // Pressed again: all groups.
            card.lbGroups2->Buttons()[0]->click();
            // -1 means no group is chosen.
            EXPECT_EQ(card.IdGroup, -1);
            EXPECT_EQ(largeKartGoods(card), "D4:5 A1:25 B2:0");
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        f.EmptyDoc();
    });
    OpenDoc(*shop, 11, false);
    shop->UseCategoryBySection = false;
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");
    exec("UPDATE Label SET IdCategory = NULL");
    exec("ALTER TABLE Label DROP IdGroup");
}

TEST(DocLargeKartRules, TheDocumentsGoodsCategories) {
    // Commas and semicolons both separate, spaces are trimmed, and entries that are no positive
    // number are dropped. The second list narrows the first: of 5 and 7 only 7 is also in "7,8".
    // The third is used only when the others give nothing.
    EXPECT_EQ(DocGoodsCategoryList("5; 7,x,-2", "", "9,"), "5,7,");
    EXPECT_EQ(DocGoodsCategoryList("5;7", "7,8", "9,"), "7,");
    EXPECT_EQ(DocGoodsCategoryList(",,", "", " 9, "), "9,");
    EXPECT_EQ(DocGoodsCategoryWhere("5,7,"), "L.IDCATEGORY IN (5,7)");
    // An element that is not a plain number is left out, not repaired, so only 5 gets into the
    // condition. An empty list gives an empty text, which means no restriction.
    EXPECT_EQ(DocGoodsCategoryWhere("5,1 OR 1=1,"), "L.IDCATEGORY IN (5)");
    EXPECT_EQ(DocGoodsCategoryWhere(""), "");
}

TEST_F(DocLargeKartTest, EnteringTheRowsPageStartsPacketInputOfAKindThatAsks) {
    exec("UPDATE Type_oper SET CodeSprDefault = '10' WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 4");
    for (const bool asks : {false, true}) {
        // The document is made and given to the form by hand, so the one setting under test can be
        // changed in between.
        TcsDocument work(*shop);
        work.DoShowMessage = false;
        ASSERT_TRUE(work.NewMovesDocument(4));
        TfrmDoc* f = SharedDocForm();
        Moves move;
        shop->ReadMoves(4, move);
        // The only difference between the two passes.
        move.IsAutoPacketVvod = asks;
        Opers oper;
        shop->ReadOpers(1, oper);
        f->Move = move;
        f->IdMoves = 4;
        f->Oper = oper;
        f->IdReestr = 7;
        f->ShowSums = true;
        f->DocState = dsNew;
        f->Document = &work;
        // The fields above and the header must be set before InitData, which fills the form from
        // them.
        f->datMain.setDataSet(work.Header());
        f->InitData();
        bool cardShown = false;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            cardShown = true;
            shown.pressKey(vk::Escape);
        });
        f->ActivePage = dpHeader;
        KeyCode key = vk::Return;
        // Return on the header page's OK moves on to the rows page, and that change of page is
        // what may start the packet input.
        f->BtnOkKeyDown(key, 0);
        EXPECT_EQ(f->ActivePage, int(dpRows)) << largeKartBoxes(boxes);
        EXPECT_EQ(cardShown, asks);
        // In the pass without automatic input the card's script was not used and would wait for
        // the next card. The form is freed as well, because it refers to a document that ends with
        // this pass.
        app().responder().clear();
        f->FormClose();
        FreeSharedDocForm();
    }
    exec("UPDATE Type_oper SET CodeSprDefault = NULL WHERE Id = 1");
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 4");
}

TEST_F(DocLargeKartTest, TheQuantityGoesThroughTheRowCard) {
    largeKartDraft(12);
    // Registers the answer for one opening of the row card, so it has to be called before each key
    // that opens it. Kol is captured by value because the script runs after this function has
    // returned.
    auto rowKartAnswers = [](double Kol) {
        app().responder().whenShown("frmDocRowKart").action([Kol](Form& w) {
            auto& rowKart = dynamic_cast<TfrmDocRowKart&>(w);
            EXPECT_TRUE(rowKart.FromLargeKart);
            rowKart.edtKol->SetValue(Kol);
            EXPECT_TRUE(rowKart.BtnOk1Click());
        });
    };
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            qx::db::LocalTable& t = *card.tblDoc;
            // An item already in the document: its row changes.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
            // The number is the row's new quantity and not an addition: 1 becomes 4.
            rowKartAnswers(4);
            card.pressKey(vk::Return);
            EXPECT_EQ(largeKartRowsOf(t), "101:4");
            // A new item: a row is added.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
            rowKartAnswers(3);
            card.pressKey(vk::Return);
            EXPECT_EQ(largeKartRowsOf(t), "101:4 100:3");
            EXPECT_EQ(card.Totals.TotalCountRow, 2);
            // A cancelled row card leaves no row behind.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
            app().responder().whenShown("frmDocRowKart").result(mr::Cancel);
            // The row for item 103 has been added before the card asks, so a cancel must take it
            // away again.
            EXPECT_FALSE(card.itemKolClick());
            EXPECT_EQ(largeKartRowsOf(t), "101:4 100:3");
            // A category that always adds gives the item a second row.
            card.DocMove.CategoryForAlwaysAddItemInDoc = ",0,";
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
            rowKartAnswers(2);
            EXPECT_TRUE(card.itemKolClick());
            EXPECT_EQ(largeKartRowsOf(t), "101:4 100:3 100:2");
            // F8: the last row, only while it is the current goods item's.
            rowKartAnswers(5);
            // Changes the quantity of the row added last, 2 to 5, and leaves the earlier row of
            // the same item at 3.
            card.pressKey(vk::F8);
            EXPECT_EQ(largeKartRowsOf(t), "101:4 100:3 100:5");
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
            boxes.clear();
            // The last row belongs to item 100, but the list stands on 103, so F8 is refused and
            // no row card opens.
            card.pressKey(vk::F8);
            EXPECT_EQ(boxes, std::vector<std::string>{"Выбранная позиция не является текущей в чеке. Ввод количества отменен"});
            EXPECT_EQ(app().responder().pendingScripts(), 0u);
            card.pressKey(vk::Escape);
        });
        ASSERT_TRUE(f.itemLargeKartClick(false));
        EXPECT_EQ(f.State.Totals.CountRow, 3);
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 12, false));
    // The saved rows are read in id order, which has to match the order in which they were
    // entered.
    EXPECT_EQ(value("SELECT LIST(IdLabel || ':' || CAST(Kol AS INTEGER), ' ') FROM (SELECT IdLabel, Kol FROM Doc WHERE "
                    "IdDoc = 12 ORDER BY Id)")
                  .asString(),
              "101:4 100:3 100:5");
}

TEST_F(DocLargeKartTest, AReturnTakesItsQuantityFromASale) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status) VALUES (50, '50', "
         "'01.03.2024', 3, 30, 1, 10, 4, 1)");
    // Sale row 501 sold 5 and had 1 returned, so 4 may still come back. Row 502 below sold 2 and
    // had both returned, so nothing is left of it.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolBack) VALUES (501, 50, 100, 5, 10, 50, 1)");
    // Under batch accounting the list gives the sale's batch line.
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRow, IdLabel, IdLabelByBatch, Kol) VALUES (601, 50, 501, 100, 77, 5)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolBack) VALUES (502, 50, 103, 2, 30, 60, 2)");
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_back");
    local->execSql("CREATE TABLE largekart_back (IdRow INTEGER PRIMARY KEY, nRow INTEGER, IsEdit INTEGER, IdLabel INTEGER, "
                   "IdLabelByBatch INTEGER, Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, Cena_R DOUBLE, "
                   "CenaV DOUBLE, IdDocBACK INTEGER, IdRowBACK INTEGER, IdRowBACKBatch INTEGER)");
    table->open();
    // The list of sales answers with the sale row the cashier picks.
    TDocReturnSource picked;
    const auto previousList = DocFormPlugIns().ListForReturn;
    // The plug-in stands for the list in which the cashier picks the sale. It also checks that the
    // card asks for the item it stands on.
    DocFormPlugIns().ListForReturn = [&](int IdLabel, TDocReturnSource& Source) {
        EXPECT_EQ(IdLabel, picked.IdRow == 502 ? 103 : 100);
        Source = picked;
        return true;
    };
    std::vector<double> limits;
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.UseBack = true;
    o.DocMove.BackLimitKol = true;
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    o.IsBack = true;
    o.DocTable = table.get();
    // Stands for the row card: notes the limit it was given, adds one to the quantity and posts.
    // The callback must keep the totals itself.
    o.EditRow = [&](qx::db::LocalTable& Rows, TLargeKartTotals& Totals) {
        limits.push_back(SharedLargeKart(10)->RowKartMaxReturnKol);
        Rows["kol"].setAsFloat(Rows["kol"].asFloat() + 1);
        Rows.post();
        Totals.TotalCountRow = Rows.recordCount();
        return true;
    };
    auto rows = [&] {
        // Gives item, quantity, price, sale document, sale row, batch line and batch for each row,
        // so a link written to the wrong field is seen.
        std::string s;
        for (table->first(); !table->eof(); table->next())
            s += (s.empty() ? "" : " ") + (*table)["IdLabel"].asString() + ":" + (*table)["kol"].asString() + ":" +
                 (*table)["Cena"].asString() + ":" + (*table)["IdDocBACK"].asString() + ":" +
                 (*table)["IdRowBACK"].asString() + ":" + (*table)["IdRowBACKBatch"].asString() + ":" +
                 (*table)["IdLabelByBatch"].asString();
        return s;
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // Enter on a goods item of a return card asks for the sale.
        picked = {50, 501, 5, 1, Currency(10), Currency(), Currency(), 0};
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        card.pressKey(vk::Return);
        EXPECT_EQ(rows(), "100:1:10:50:501:0:0");
        // The same sale row again: its return row grows.
        card.pressKey(vk::Return);
        EXPECT_EQ(rows(), "100:2:10:50:501:0:0");
        EXPECT_EQ(limits, (std::vector<double>{4, 4}));
        // A sale row returned whole.
        picked = {50, 502, 2, 2, Currency(30), Currency(), Currency(), 0};
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        boxes.clear();
        // Sold 2, returned 2: the card refuses before the row card is opened.
        EXPECT_FALSE(card.itemKolBackClick());
        EXPECT_EQ(boxes, std::vector<std::string>{"Весь товар по данной позиции уже возвращен"});
        // Under batch accounting a new return row carries its sale row's batch.
        table->first();
        table->deleteRecord();
        card.DocMove.TypeKart = 3;
        picked = {50, 601, 5, 1, Currency(10), Currency(), Currency(), 0};
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        EXPECT_TRUE(card.itemKolBackClick());
        EXPECT_EQ(rows(), "100:1:10:50::601:77");
        // A sale in the document's currency: its currency price, the base
        // price at the document's rate.
        table->first();
        table->deleteRecord();
        card.DocMove.TypeKart = 0;
        // The sale is in currency 2, like the document. Its currency price 5 is kept and the base
        // price is 5 * 30 = 150, not the 10 the sale had in the base currency.
        card.IdCurrencyDoc = 2;
        card.CursDoc = 30;
        picked = {50, 501, 5, 1, Currency(10), Currency(), Currency(5), 2};
        EXPECT_TRUE(card.itemKolBackClick());
        table->first();
        EXPECT_EQ((*table)["CenaV"].asFloat(), 5);
        EXPECT_EQ((*table)["Cena"].asFloat(), 150);
        card.pressKey(vk::Escape);
    });
    SharedLargeKart(10)->ShowLargeKart(o);
    // The list plug-in is global to the program, so the earlier one is put back.
    DocFormPlugIns().ListForReturn = previousList;
    exec("DELETE FROM DocByBatch WHERE IdDoc = 50");
    exec("DELETE FROM Doc WHERE IdDoc = 50");
    exec("DELETE FROM Main WHERE Id = 50");
}

TEST_F(DocLargeKartTest, TheNavigatorCopiesARowAndDeletesAGoodsItem) {
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (105, 'F6', 'Губка', 'ГУБКА', 0)");
    exec("UPDATE Moves SET SettingValues = 'SHOWDOCROWINDOCLARGEKART=1' WHERE Id = 4");
    // Adds rights of kind 304, which the form is told to use for goods. Without code 3 the delete
    // button checked below would be locked.
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n304=,1,2,3,\r\n");
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    shop->ShopLabel = &goods;
    largeKartDraft(13);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.GoodsRightsId = 304;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            ASSERT_NE(card.GridDocRow, nullptr);
            // On the rows grid the copy is a new row of the item in the row card.
            card.setActiveControl(card.GridDocRow);
            bool copied = false;
            app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
                auto& rowKart = dynamic_cast<TfrmDocRowKart&>(w);
                copied = rowKart.IsRowCopy;
                rowKart.edtKol->SetValue(2);
                EXPECT_TRUE(rowKart.BtnOk1Click());
            });
            // The copy goes through the row card, which must know that the row is a copy. The
            // quantity of 2 is the card's answer; the earlier row keeps its 1.
            EXPECT_TRUE(card.DBNavigator11BtnCopy());
            EXPECT_TRUE(copied);
            EXPECT_EQ(largeKartRowsOf(*card.tblDoc), "101:1 101:2");
            EXPECT_EQ(card.Totals.TotalCountRow, 2);
            // On the goods list the goods item goes, unless documents hold it.
            card.setActiveControl(card.grdLAbel);
            // Item 105 was made for this test and no document uses it, so it can be deleted. Item
            // 101 stands in the draft's row and is refused with a message.
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(105)));
            ASSERT_NE(card.DBNavigator11, nullptr);
            EXPECT_TRUE(card.DBNavigator11->Buttons(nbDelete1)->visible());
            EXPECT_TRUE(card.DBNavigator11->Buttons(nbDelete1)->enabled());
            card.DBNavigator11->BtnClick(nbDelete1);
            EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Id = 105").asInt64(), 0);
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
            boxes.clear();
            EXPECT_FALSE(card.DBNavigator11BtnDelete());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Имеются связянные записи в документах движения."), std::string::npos) << boxes[0];
            // Any navigator command drops a scanned code waiting in the search line.
            shop->ShopLabel->UseBarCode = true;
            // The search line counts as holding a scanned code only when bar codes are used,
            // automatic selection is on and the search runs over the bar code field. All three are
            // set here.
            card.DocMove.UseAutoSelectByBarCode = 1;
            card.grdLAbel->SearchFieldName = card.BarCodeFieldName;
            card.edtIncrementalSearch->setText("4600000000011");
            card.DBNavigator11Click();
            EXPECT_EQ(card.edtIncrementalSearch->text(), "");
            shop->ShopLabel->UseBarCode = false;
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        f.EmptyDoc();
    });
    OpenDoc(*shop, 13, false);
    shop->ShopLabel = nullptr;
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
}

TEST_F(DocLargeKartTest, TheWorkingPlaceRecordsMissingGoodsAndShowsTheTemporaryUser) {
    exec("DELETE FROM EdList");
    exec("INSERT INTO EdList (Id, Name) VALUES (1, 'шт')");
    exec("INSERT INTO EdList (Id, Name) VALUES (2, 'кг')");
    exec("DELETE FROM LabelDeficiency");
    // The answers of two calls in turn: a name gives the extra rights, an empty text ends them.
    // The callback uses up the first entry each time.
    std::vector<std::string> temps = {"Старший кассир", ""};
    int drawerOpened = 0;
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.IdSection = 10;
    o.IdDoc = 77;
    o.TempUser = [&] {
        const std::string name = temps.front();
        temps.erase(temps.begin());
        return name;
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // Without the register's drawer the item is not offered.
        EXPECT_FALSE(card.itemOpenBox->visible());
        EXPECT_TRUE(card.itemTempUser->visible());
        EXPECT_FALSE(card.lblTempUser->visible());
        card.pressKey(KeyCode('X'), shift::Ctrl);
        EXPECT_TRUE(card.lblTempUser->visible());
        EXPECT_EQ(card.lblTempUser->caption(), "Дополнительные права: Старший кассир");
        card.pressKey(KeyCode('X'), shift::Ctrl);
        EXPECT_FALSE(card.lblTempUser->visible());
        // Missing goods: one of the catalogue by its code, one by a free name.
        card.btnDEFICIENCY->setDown(true);
        card.btnDEFICIENCYClick();
        ASSERT_TRUE(card.DockPanelDef->visible());
        // The units are offered in alphabetical order, not by id, so index 1 chosen below is "шт".
        EXPECT_EQ(card.cmbDefEd->items(), (std::vector<std::string>{"кг", "шт"}));
        card.pcDefLabel->SetIdValue(100);
        card.pcDefLabel->SetEditNameText("A1");
        card.edtDefKol->setValue(3);
        card.cmbDefEd->setItemIndex(1);
        card.btnSave->click();
        // The name is cleared after a save, ready for the next entry and so that one item is not
        // recorded twice.
        EXPECT_EQ(card.pcDefLabel->EditNameText(), "");
        // Only a name is typed and no goods item chosen. The record has to take the name with item
        // id 0, and with no quantity entered it stores 0.
        card.pcDefLabel->SetEditNameText("Сахар");
        card.cmbDefEd->setItemIndex(0);
        EXPECT_TRUE(card.btnSaveClick());
        card.pressKey(vk::Escape);
    });
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(value("SELECT LIST(IdMain || ':' || IdLabel || ':' || TRIM(NameLabel) || ':' || TRIM(EdLabel) || ':' || "
                    "CAST(Quantity AS INTEGER) || ':' || IdUser, ' ') FROM (SELECT * FROM LabelDeficiency ORDER BY Id)")
                  .asString(),
              "77:100:A1:шт:3:" + std::to_string(user.UserId) + " 77:0:Сахар:кг:0:" + std::to_string(user.UserId));
    // With a drawer the item opens it.
    o.OpenDrawer = [&] { return ++drawerOpened > 0; };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        EXPECT_TRUE(card.itemOpenBox->visible());
        card.pressKey(KeyCode('O'), shift::Ctrl);
        card.pressKey(vk::Escape);
    });
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(drawerOpened, 1);
}

TEST_F(DocLargeKartTest, AScanWithoutAutomaticSelectionOpensTheRowCardWithTheWeight) {
    exec("UPDATE Label SET BarCode = '2500100' WHERE Id = 103");
    TcsBarCode codes;
    TcsBarCode* previousCodes = shop->csBarCode;
    shop->csBarCode = &codes;
    largeKartDraft(14);
    double proposed = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            // With no automatic selection set for this kind the scan does not add by itself. It
            // opens the row card with the weight from the code, 1.25, already entered, and the
            // script only confirms it.
            app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
                auto& rowKart = dynamic_cast<TfrmDocRowKart&>(w);
                proposed = rowKart.edtKol->GetValue();
                EXPECT_TRUE(rowKart.BtnOk1Click());
            });
            std::string code = "2500100012509";
            card.BarCodeEvent(code);
            EXPECT_EQ(largeKartRowsOf(*card.tblDoc), "101:1 103:1.25");
            // A code of no goods item: the signal and the warning.
            boxes.clear();
            code = "4600000000099";
            // An unknown code gives the one message and opens no row card, so no script may be
            // left or called for.
            card.BarCodeEvent(code);
            EXPECT_EQ(boxes, std::vector<std::string>{"Товар не найден !!!"});
            EXPECT_EQ(app().responder().pendingScripts(), 0u);
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        f.EmptyDoc();
    });
    OpenDoc(*shop, 14, false);
    EXPECT_DOUBLE_EQ(proposed, 1.25);
    shop->csBarCode = previousCodes;
    exec("UPDATE Label SET BarCode = NULL WHERE Id = 103");
}

TEST_F(DocLargeKartTest, MovingInTheGoodsEndsTheTypingSoSpaceAddsAgain) {
    shop->Service<TDocumentSettings>().MakeKolOnSpace = true;
    auto table = largeKartRowsTable(*local, "largekart_arrows");
    app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
        // The card declares the search line by a more general type, so the cast is needed to reach
        // the typing mode.
        auto* search = static_cast<TqxIncrementalSearch*>(card.edtIncrementalSearch);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        // Typing into the search line: Space is no unit.
        search->SetEditStyle();
        search->setText("м");
        EXPECT_FALSE(card.grdLabelKeyDown(vk::Space, 0));
        EXPECT_EQ(largeKartRowsOf(*table), "");
        // An arrow ends the typing; then Space adds a unit.
        EXPECT_FALSE(card.grdLabelKeyDown(vk::Down, 0));
        EXPECT_FALSE(search->TypingMode());
        // The arrow only tells the handler that typing is over. The item is located again so that
        // the unit goes to 100 wherever the list stands.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        EXPECT_TRUE(card.grdLabelKeyDown(vk::Space, 0));
        EXPECT_EQ(largeKartRowsOf(*table), "100:1");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.IdSection = 10;
    o.DocTable = table.get();
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->Service<TDocumentSettings>().MakeKolOnSpace = false;
}

} // namespace
