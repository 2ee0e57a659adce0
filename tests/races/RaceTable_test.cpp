// Every pair of writers that share state, across the subsystems: each row
// runs its writers at once, one after the other, and with the first killed
// half-way (RaceHarness.h says how), and checks its rules over the whole
// database after every round. A new pair is a new row; its data and rules
// go in the subsystem's own file beside this one.
//
// Writers the program runs only from a window, with no unattended command
// or script object to reach them, meet elsewhere, in tests of two
// workstations:
// - a certificate charged by a cash desk's payment (and its payment whose
//   answer was lost): loyalty/BonusRaces_test.cpp, two processes;
// - the storno of a payment in the allocation window:
//   payments/DocByPlat_test.cpp, TwoStornoDocumentsNeverReverseAPaymentBeyondItsSum,
//   and hand allocations in payments/PlatByDocAlloc_test.cpp;
// - print-queue jobs, served by the print server of the instance on screen:
//   equipment/RstPrintThread_test.cpp (TwoServersOnTwoAttachmentsNeverPrintOneJobTwice,
//   AJobIsHeldByTheLockOfALiveServerAndFreeOnceItsAttachmentIsGone) and
//   shell/ProgramProcess_test.cpp (PrintQueueMovesToTheSecondInstanceWhenTheFirstEnds);
// - the time sheet by days saved from its window:
//   salary/accounts/timesheet/WorkTimeSheetByDay_test.cpp,
//   ASheetSavedWhileItsPeriodClosesNeverLandsInTheClosedPeriod.
// Writers that hold a row while they recount what another writer changes
// under the same row meet that writer at the moment between, on a second
// attachment:
// - a certificate sold from the local list: loyalty/QuaxelSaleCert_test.cpp,
//   ACertificateSoldOnAnotherWorkstationMeanwhileIsNotSoldAgain;
// - the expedition of an order: logistics/ShopExpedition_test.cpp,
//   WhileTheRunShipsAnOrderNoOtherWorkstationCanShipIt;
// - the salary postings and a typed entry against the books' closing:
//   salary/payroll/SalaryGenOper_test.cpp,
//   WhileTheEntriesAreWrittenNoOtherWorkstationMovesTheBooksDate, and
//   bookkeeping/forms/FrmBuhOper_test.cpp,
//   AnEntryWaitsForTheBooksClosingOnAnotherWorkstation;
// - an act rewritten by the exchange import: exchange/ImportActs_test.cpp,
//   AnActClosedElsewhereAfterItWasLookedUpIsNotRewritten;
// - merging goods, the stock repair, the document check and the repairs of
//   an order's shipped quantities and of a card's reserve against a posting:
//   goods/LabelUnion_test.cpp, trade/core/ShopKart_test.cpp,
//   documents/RecalcNalog_test.cpp and documents/ShopInvoice_test.cpp;
// - a fiscal receipt another workstation is printing:
//   equipment/ShopKKMReceipts_test.cpp,
//   AnotherWorkstationsReceiptOfTheDocumentIsNotSettledHere and
//   WhileOneWorkstationPrintsADocumentsReceiptAnotherPrintsNone;
// - a season closing whose period start is stale: closing/ShopSeasonClosing_test.cpp,
//   AClosingBeforeTheStartAnotherWorkstationClosedIsRefused;
// - a price change into an order approved meanwhile: prices/csDocPrice_test.cpp,
//   AChangeIsNotWrittenIntoAnOrderApprovedElsewhereMeanwhile;
// - deleting drafts only: references/AnyTableRecords_test.cpp,
//   ADraftMadeACleanCopyElsewhereDuringItsDeletionStays;
// - an account's rights edited: users/UserAdmin_test.cpp,
//   RightsChangedElsewhereWhileTheyWereEditedAreNotWrittenOver;
// - the paid-sum repair against an allocation: payments/PaidSumsCheck_test.cpp,
//   AnAllocationElsewhereWhileTheSumIsCorrectedIsNotWrittenOver;
// - the repair of what returns took against a return's posting:
//   documents/BackDocCheck_test.cpp, AReturnPostedElsewhereDuringTheRepairIsNotWrittenOver;
// - a register's cash operation and close against another workstation's
//   close: equipment/RstKKMMenu_test.cpp,
//   AShiftClosedElsewhereTakesNoMoneyAndTheNextIsNotClosedUnseen;
// - an entry deleted while its book closes: bookkeeping/forms/FrmBuhOper_test.cpp,
//   AnEntryIsNotDeletedWhileItsBookClosesOnAnotherWorkstation;
// - a payment order's card against its payment elsewhere:
//   payments/BankPP_test.cpp, ADraftPaidElsewhereWhileItsCardIsOpenIsNotWrittenOver;
// - one goods code saved on two workstations: goods/LabelKartSave_test.cpp,
//   OneCodeSavedOnTwoWorkstationsAtOnceGoesToOneItem;
// - an accrual/deduction document and a personal account saved from windows
//   opened before another workstation wrote, closed or deleted their rows:
//   salary/accounts/forms/IODocumentList_test.cpp,
//   TheSaveKeepsWhatAnotherWorkstationWroteOrIsRefused and
//   DeletingADocumentClosedOnAnotherWorkstationIsRefused, and
//   salary/accounts/forms/PersonalAccount_test.cpp,
//   ARowWrittenOnAnotherWorkstationStaysOrRefusesTheSave;
// - a revision by cell closed while a sale from one of its cells is posted:
//   warehouse/ShopRevisionClose_test.cpp,
//   ASaleFromACellPostedElsewhereDuringTheClosingStaysInTheCell;
// - the import's deletions of payment links, documents and resorting acts
//   against an allocation or a posting elsewhere: exchange/ImportDeletions_test.cpp,
//   AnAllocationChangedElsewhereMeanwhileKeepsThePaymentsSumToItsLinks and
//   ARecordPostedElsewhereMeanwhileIsNotTornFromWhatHangsOnIt;
// - the import writing a contract appendix's goods into the contract
//   against an appendix of the contract activated or deleted elsewhere:
//   exchange/ImportFields_test.cpp,
//   AnAppendixFormedWhileAnotherWorkstationHoldsItsContractLeavesItsRowsWhole;
// - the import's payment links against an allocation of the payment
//   elsewhere: exchange/ImportRows_test.cpp,
//   APaymentAllocatedElsewhereMeanwhileIsNotAllocatedBeyondItsSum;
// - the import's new goods items of another base (the row of the two
//   imports carries entries, not items: its documents name their items by
//   code): exchange/ImportRace_test.cpp,
//   TwoImportsOfOneFileAtOnceWriteEachDocumentOnceAndAThirdCompletesIt, and
//   its batch cards: exchange/ImportGoods_test.cpp,
//   ABatchCardAnotherWorkstationIsWritingIsNotWrittenTwice;
// - a warehouse order saved from its window or deleted against its closing,
//   posting or making of documents elsewhere:
//   logistics/storehouse/StoreHouseOrder_test.cpp,
//   AnOrderClosedElsewhereBeforeItsLockWasTakenIsNotSaved, and
//   logistics/ShopStoreHouse_test.cpp,
//   AnOrderPostedOrMadeIntoDocumentsElsewhereDuringItsDeletionStays;
// - a posting against the date of actuality moved elsewhere:
//   closing/ShopSeasonClosingWrite_test.cpp,
//   APostingBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused, and
//   against a kind's or an analytic record's date moved through its card:
//   APostingThatReadTheDatesAgainIsInBeforeACardMovesAKindsOrARecordsDate,
//   and against a section's date moved by a revision's closing:
//   warehouse/ShopRevisionClose_test.cpp,
//   AClosingThatMovesTheSectionsDateWaitsForAPostingThatReadItAgain;
// - a claim's drafts formed on two workstations at once:
//   logistics/claims/Pretension_test.cpp,
//   AClaimFormedOnAnotherWorkstationMeanwhileGetsOneDraft;
// - an accrual/deduction document's header saved from a window opened
//   before another workstation saved it: salary/accounts/forms/IODocumentList_test.cpp,
//   AHeaderSavedOnAnotherWorkstationMeanwhileRefusesTheSave;
// - a move between storage places whose form stays open while the draft is
//   posted or deleted elsewhere: warehouse/MoveByCell_test.cpp,
//   ADraftPostedOrDeletedElsewhereWhileTheFormIsOpenTakesNoWrite;
// - a count typed on a revision sheet while another workstation scans into
//   the row: warehouse/RevisionLabel_test.cpp,
//   ACountTypedWhileAnotherWorkstationScansKeepsTheScans;
// - the price correction before a revision's closing while another
//   workstation scans into its rows or closes it: warehouse/Revision_test.cpp,
//   ThePriceCorrectionValuesTheCountStoredWhenItWrites;
// - a repricing act saved or deleted from a window or list opened before
//   another workstation posted or deleted it: prices/ChangeCenaR_test.cpp,
//   AnActPostedOrDeletedElsewhereIsNotWrittenOverNorStripped;
// - a storage place card's opening quantity changed on two workstations in
//   turn: stock/KartByCellForm_test.cpp,
//   ChangingTheOpeningQuantityMovesTheCurrentOneBySoMuch;
// - a receipt's write-offs to production formed on two workstations at
//   once: costing/ShopCalculation_test.cpp,
//   TwoWorkstationsFormingOneReceiptAtOnceWriteItsMaterialsOffOnce;
// - an account's date of actuality set while an entry of its book is saved
//   elsewhere: bookkeeping/forms/FrmBuhOper_test.cpp,
//   AnAccountsDateWaitsForAnEntrySavedOnAnotherWorkstation;
// - a route sheet registered on two stations at once, or at the next stage
//   meanwhile: logistics/DocRegistrate_test.cpp,
//   ASheetRegisteredOnAnotherStationMeanwhileIsNotRegisteredAgainNorPutBack;
// - a claim deleted or saved from its window while its documents are
//   formed elsewhere: logistics/claims/Pretension_test.cpp,
//   AClaimWhoseDocumentsWereFormedElsewhereWhileItsDeletionAskedStays and
//   AClaimSavedFromItsWindowKeepsTheDocumentsFormedElsewhereWhileItWasOpen;
// - a deletion against the date of actuality moved elsewhere:
//   closing/ShopSeasonClosingWrite_test.cpp,
//   ADeletionBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused;
// - a reference set run on two workstations at once:
//   references/ReferenceSetRun_test.cpp,
//   ARunStartedOnAnotherWorkstationWhileOneRunsIsRefusedAndNothingIsAddedTwice;
// - a row's storage places against a reservation of the same place or the
//   document's posting elsewhere: stock/EditCells_test.cpp,
//   WhatAnotherWorkstationReservedOrPostedMeanwhileTakesNoPlace;
// - closing goods against a receipt or a document of an item elsewhere
//   during the run: goods/CloseLabel_test.cpp,
//   AnItemReceivedOrMovedElsewhereDuringTheRunStaysOpen;
// - a price written from the item's price card or by the recount of a
//   receipt's prices against a write of the same price elsewhere:
//   prices/PriceEdit_test.cpp, APriceWrittenElsewhereAfterOkComparedItWaitsForOk,
//   and prices/RecalcPriceByDocWrite_test.cpp,
//   APriceWrittenElsewhereAfterTheRunReadItWaitsForTheRun;
// - a batch card deleted while a draft elsewhere picks its batch:
//   stock/ShopKartByBatchCards_test.cpp,
//   ABatchPickedElsewhereWhileItsDeletionAskedKeepsItsCard;
// - a contract's appendix deleted, saved from its card or activated while
//   another workstation activates it or another appendix of the contract,
//   and a contract deleted while an appendix is added to it:
//   logistics/contracts/ShopContracts_test.cpp,
//   AnAppendixChangedOnAnotherWorkstationMeanwhileIsNeitherDeletedNorWrittenOver;
// - an account's card and the rights of a node saved while another
//   workstation closes the account or changes its rights:
//   users/UserAdmin_test.cpp,
//   AnAccountClosedOrRightsChangedElsewhereWhileItsWindowWasOpenStaySo;
// - a unique field of a reference card saved while another workstation
//   saves the same value: references/AnyTableRecords_test.cpp,
//   AUniqueValueSavedOnAnotherWorkstationAfterTheCheckIsNotSavedAgain;
// - a tax recalculation against the date of actuality moved elsewhere:
//   closing/ShopSeasonClosingWrite_test.cpp,
//   ATaxRecalculationBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused;
// - an imported document against the date of actuality moved elsewhere:
//   closing/ShopSeasonClosingWrite_test.cpp,
//   AnImportedDocumentBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused;
// - an expedition of an order against the date of actuality moved
//   elsewhere: closing/ShopSeasonClosingWrite_test.cpp,
//   AnExpeditionOfAnOrderBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused;
// - a revision's header card or groups saved while another workstation
//   closes the revision: warehouse/Revision_test.cpp,
//   AHeaderEditedWhileTheRevisionIsClosedElsewhereIsNotWritten;
// - one login code saved on two workstations at once: users/UserAdmin_test.cpp,
//   OneLoginCodeSavedOnTwoWorkstationsAtOnceGoesToOneAccount;
// - the dates window opened before a closing elsewhere moved the dates:
//   closing/ShopSeasonClosing_test.cpp,
//   TheDatesWindowOpenedBeforeAClosingElsewhereKeepsTheDatesTheClosingMoved;
// - a document of the new period written while the closing deletes the old
//   one: closing/ShopSeasonClosingArchive_test.cpp,
//   ADocumentOfTheNewPeriodWrittenElsewhereDuringTheDeletionKeepsItsRows;
// - an analytic record deleted after its check while another workstation
//   posts a document of it or stock into its card rows:
//   trade/integration/ShopDelete_test.cpp, ARecordUsedElsewhereAfterTheCheckIsNotDeleted;
// - a card's layout saved while another workstation writes the fields'
//   lines (a secret mark, the other layout's places):
//   userfields/csDesigner_test.cpp,
//   SavingALayoutKeepsWhatAnotherWorkstationWroteIntoItsRowsMeanwhile;
// - a stored script's card saved after the debugger elsewhere saved its
//   text: script/host/ScriptSetting_test.cpp,
//   ACardSavedAfterAnotherWorkstationSavedTheScriptIsRefusedAndTheirTextStays;
// - the report rights window against a right taken elsewhere:
//   reports/PrintFormSetting_test.cpp,
//   TheUsersWindowSavesOnTopOfARightChangedElsewhereMeanwhile;
// - a print form's card and a new row against the row moved or its section
//   deleted elsewhere: reports/PrintFormSetting_test.cpp,
//   TheCardWritesOnlyOverTheRowItWasFilledFromAndIntoASectionStillThere;
// - a report template saved by two designers: reports/ReportDesigner_test.cpp,
//   ASaveOverATemplateSavedElsewhereSinceItOpenedIsRefusedAndSaveAsStillWrites;
// - a new version's tasks at two starts at once:
//   trade/core/ShopNewVersion_test.cpp,
//   WhileAnotherWorkstationRunsTheTasksAStartLeavesThemToIt;
// - a stored script's text saved by the debugger after another workstation
//   saved it: script/library/csScripter_test.cpp,
//   ATextSavedElsewhereAfterThePageOpenedIsNotWrittenOver, and
//   script/editor/uFrmDebugger_test.cpp,
//   AScriptSavedElsewhereAfterItsPageOpenedIsNotWrittenOver;
// - the main menu's first pages and a new register's page items against a
//   first start or a menu designer holding the pages on another
//   workstation: shell/MainForm_test.cpp,
//   PagesAnotherWorkstationHoldsAreLeftToItAtAStartAndForANewRegister;
// - a kind of movement deleted or its key fields changed after another
//   workstation committed its first document: trade/forms/MovesSet_test.cpp,
//   AFirstDocumentCommittedElsewhereAfterTheCheckKeepsTheKindAndItsKeyFields.
// The pay periods' rows here race the commands at random; the moments they
// rarely hit (a closing run whole between a payroll's look at the period
// and its claim) are met on purpose in
// salary/accounts/timesheet/SalaryPeriodRaces_test.cpp.

#include "ExchangeRaceData.h"
#include "LoyaltyRaceData.h"
#include "RaceHarness.h"
#include "BookkeepingRaceData.h"
#include "CostingRaceData.h"
#include "LogisticsRaceData.h"
#include "PaymentRaceData.h"
#include "SalaryRaceData.h"
#include "ShopRaceData.h"

namespace qx::races {

namespace {

std::string number(int N) { return std::to_string(N); }

// Writers whose work takes a moment after the program's start meet only
// when they start close together.
constexpr std::chrono::milliseconds kShortRunsMeet{150};

} // namespace

const std::vector<RaceRow>& RaceTable() {
    static const std::vector<RaceRow> table = [] {
        using namespace shop;
        const Writer postingRun = command("posting run", {"RUNSCRIPT", number(kPostDrafts)});
        const Writer unpostingRun = command("un-posting run", {"RUNSCRIPT", number(kUnpostPosted)});
        const Writer newDocuments = command(kNewDocumentsRun, {"RUNSCRIPT", number(kNewDocuments)});
        const Writer newDocumentsAtOnce = command(kNewDocumentsRun, {"RUNSCRIPT", number(kNewDocumentsInOneTransaction)});
        const Writer closing = command("closing", {"SEASONCLOSING", "01.04.2024"});
        const std::vector<Invariant> documents = {StockIsThePostedDocuments(), NoCardTwice(), NoRowWithoutItsDocument()};
        std::vector<Invariant> closed = documents;
        for (const Invariant& i : {NoDocumentOfTheClosedDays(), NoDocumentArchivedTwice(), PeriodStartIsTheLastClosing()})
            closed.push_back(i);
        std::vector<Invariant> exported = documents;
        for (const Invariant& i : {exchange::NoOriginTwice(), exchange::ImportedDocumentsAreWhole()}) exported.push_back(i);
        std::vector<Invariant> imported = exported;
        imported.push_back(exchange::EveryDocumentOfTheFileIsThere());

        const Writer planner = command("planner", {"INVOICEPLANER", "/SECTION=7", "/MOVES=5", "/PERIOD=01.03.2024-31.03.2024",
                                                   "/CUSTOMERTYPE=3", "/CUSTOMERS=21,22", "/DATE=20.03.2024", "/POST"});
        const Writer costPrice = command("cost price", {"CALCSUM0", "01.03.2024", "31.03.2024", "/SHOPS=1"});
        const std::vector<Invariant> costRules = {costing::NoRowMatchedOverItsQuantity(), costing::NoMatchWithoutItsRows(),
                                                  costing::SaleCostIsItsMatches(), StockIsThePostedDocuments()};
        std::vector<Invariant> closedCost = costRules;
        for (const Invariant& i : {NoDocumentOfTheClosedDays(), NoDocumentArchivedTwice(), PeriodStartIsTheLastClosing()})
            closedCost.push_back(i);
        const std::vector<Invariant> paymentRules = {payments::DocumentsPaidByTheirLinks(),
                                                     payments::PaymentsSpreadByTheirLinks(), payments::NoLinkTwice(),
                                                     payments::NoLinkWithoutItsDocuments()};
        std::vector<Invariant> closedPayments = paymentRules;
        for (const Invariant& i : {NoDocumentOfTheClosedDays(), PeriodStartIsTheLastClosing()}) closedPayments.push_back(i);

        const std::vector<Invariant> salaryRules = {
            salary::CalculatedCardsKeepTheirBalance(), salary::CalculatedCardsAreTheirEntries(),
            salary::ClosedPeriodsAreCalculated(),      salary::ClosedBalancesAreCarried(),
            salary::NoCardTwice(),                     salary::NoEntryWithoutItsCard()};
        const std::string january = number(salary::kJanuary), february = number(salary::kFebruary);
        const Writer payroll = command("payroll of January", {"SALARYCALC", january});
        const Writer payClosing = command("closing of January", {"SALARYSEASONCLOSE", january});
        const Writer payClosingToArchive =
            command("closing of January into the archive", {"SALARYSEASONCLOSE", january, "/ARCHIVE"});
        const Writer entries = command("entries of January", {"RUNSCRIPT", number(salary::kSaveEntries)});

        const Writer generation = command("entries generation", {"GENOPER", "01.03.2024", "31.03.2024"});
        const Writer booksClosing = command("books' closing", {"BUHCLOSEPERIOD", "01.04.2024", "/BOOKS=1"});
        const std::vector<Invariant> booksRules = {
            bookkeeping::NoEntryWithoutItsDocument(), bookkeeping::SalesEntriesAreThereOnce(),
            bookkeeping::NoDocumentEntryBeforeItsBooksPeriod(), bookkeeping::NoEntryArchivedTwice(),
            bookkeeping::BalancesAreTheDocumentsEntries()};

        return std::vector<RaceRow>{
            // ---- documents: posting and un-posting
            {.Name = "TwoPostingRunsOfTheSameDrafts",
             .SetUp = WithDrafts,
             .Writers = {command("posting run 1", postingRun.Words), command("posting run 2", postingRun.Words)},
             .Invariants = documents,
             .Reports = PostingRunsSayTrue},
            {.Name = "APostingAndAnUnpostingRunOfTheSameDocuments",
             .SetUp = WithDrafts,
             .Writers = {postingRun, unpostingRun},
             .Invariants = documents,
             .Reports = FailedRunsSayWhy,
             .Spread = std::chrono::milliseconds(600)},

            // ---- shop period closing
            {.Name = "TwoClosingsOfTheSamePeriod",
             .SetUp = Basics,
             .Writers = {command("closing 1", closing.Words), command("closing 2", closing.Words)},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue},
            {.Name = "AClosingAndAnUnpostingRunOfItsDays",
             .SetUp = WithPostedDrafts,
             .Writers = {closing, unpostingRun},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue},
            {.Name = "AClosingAndARunPostingNewDocumentsIntoItsDays",
             .SetUp = Basics,
             .Writers = {closing, newDocuments},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue,
             .Spread = std::chrono::milliseconds(800)},
            // ---- bonus server: a manual operation whose answers are lost
            // and the run again of the same operation (a second workstation,
            // or the first after its restart): the same request, one
            // booking. The second run is the first's rerun, so a killed
            // first is not run a third time.
            {.Name = "AManualBonusOperationWhoseAnswerIsLostAndItsRunAgain",
             .SetUp = loyalty::WithBonusServer,
             .Writers = {command("manual operation", loyalty::ManualOperationWords()),
                         command("its run again", loyalty::ManualOperationWords())},
             .Invariants = {loyalty::NoRequestIdTwice(), loyalty::NoKeyHeldTwice(), loyalty::NoOperationBookedTwice()},
             .Reports = loyalty::ManualOperationsSayTrue,
             .RerunKilled = false,
             .BeforeRound = loyalty::FreshServerLosingTheFirstAnswers},
            {.Name = "AClosingAndARunPostingNewDocumentsIntoItsDaysInOneTransaction",
             .SetUp = Basics,
             .Writers = {closing, newDocumentsAtOnce},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue,
             .Spread = std::chrono::milliseconds(500)},

            // ---- cost price
            {.Name = "TwoCostPriceRunsOfTheSamePeriod",
             .SetUp = costing::March,
             .Writers = {command("cost price 1", costPrice.Words), command("cost price 2", costPrice.Words)},
             .Invariants = costRules,
             .Reports = costing::CostRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "AClosingAndAnImportOfReceiptsIntoItsDays",
             .SetUp = WithExchangeFile,
             // An import that refused some of its documents still says
             // done (the file stays): only the closing's report is checked.
             .Writers = {closing, command("import of receipts", {"IMPORTFROMTEXTFILE", "{home}/in/receipts.txt", "/NoShow"})},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue,
             .Spread = std::chrono::milliseconds(500)},
            {.Name = "AClosingAndACostPriceRunOfItsDays",
             .SetUp = costing::March,
             .Writers = {closing, costPrice},
             .Invariants = closedCost,
             .Reports = [](RaceEnterprise& E, const std::vector<RunReport>& Runs) {
                 std::vector<std::string> out = costing::CostRunsSayTrue(E, Runs);
                 for (std::string& p : ClosingAndNewDocumentsSayTrue(E, Runs)) out.push_back(std::move(p));
                 return out;
             }},

            // ---- bookkeeping: entries generation
            {.Name = "TwoGenerationsOfTheSamePeriodsEntries",
             .SetUp = bookkeeping::Sales,
             .Writers = {command("entries generation 1", {"GENOPER", "01.03.2024", "31.03.2024"}),
                         command("entries generation 2", {"GENOPER", "01.03.2024", "31.03.2024"})},
             .Invariants = {bookkeeping::NoEntryTwice(), bookkeeping::NoEntryWithoutItsDocument(),
                            bookkeeping::EntriesAreTheirSales()},
             .Reports = bookkeeping::GenerationsSayTrue,
             .Spread = kShortRunsMeet},

            // ---- bookkeeping: the books' period closing, and the shop's
            // A generation killed while it holds the book's row leaves the
            // closing beside it the row of a dead workstation to wait for
            // (now and then, under load: one killed round in about a hundred).
            {.Name = "AnEntriesGenerationAndTheBooksClosingOfItsPeriod",
             .SetUp = bookkeeping::SalesComparedWithTheirEntries,
             .Writers = {generation, booksClosing},
             .Invariants = booksRules,
             .Reports = bookkeeping::GenerationsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "TwoBooksClosingsOfOnePeriod",
             .SetUp = bookkeeping::SalesWithEntries,
             .Writers = {command("books' closing 1", booksClosing.Words), command("books' closing 2", booksClosing.Words)},
             .Invariants = booksRules,
             .Reports = bookkeeping::GenerationsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "AnEntriesGenerationAndTheShopClosingOfItsDays",
             .SetUp = bookkeeping::SalesOfTheShop,
             .Writers = {generation, closing},
             .Invariants = {NoDocumentOfTheClosedDays(), NoDocumentArchivedTwice(), PeriodStartIsTheLastClosing(),
                            bookkeeping::NoEntryOfTheClosedDays(), bookkeeping::NoEntryWithoutItsDocument()},
             .Reports = [](RaceEnterprise& E, const std::vector<RunReport>& Runs) {
                 std::vector<std::string> out = bookkeeping::GenerationsSayTrue(E, Runs);
                 for (std::string& p : ClosingAndNewDocumentsSayTrue(E, Runs)) out.push_back(std::move(p));
                 return out;
             },
             .Spread = kShortRunsMeet},

            // ---- reservations: the planner's shipments of orders
            {.Name = "TwoPlannersOfTheSameOrders",
             .SetUp = logistics::Orders,
             .Writers = {command("planner 1", planner.Words), command("planner 2", planner.Words)},
             .Invariants = {logistics::NoOrderRowShippedOverItsQuantity(), logistics::NoShipmentRowWithoutItsOrderRow()},
             .Reports = logistics::PlannersSayTrue,
             .Spread = kShortRunsMeet},

            // ---- payments: automatic allocation
            {.Name = "TwoAllocationsOfPaymentsOfOneBuyer",
             .SetUp = payments::Buyer,
             .Writers = {command("allocation of 811 and 813", {"AUTOPLATBYDOC", "811,813"}),
                         command("allocation of 812", {"AUTOPLATBYDOC", "812"})},
             .Invariants = paymentRules,
             .Reports = payments::AllocationsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "TwoAllocationsOfTheSamePaymentAfresh",
             .SetUp = payments::Buyer,
             .Writers = {command("allocation of 811 afresh 1", {"AUTOPLATBYDOC", "811", "/WITHDELETE"}),
                         command("allocation of 811 afresh 2", {"AUTOPLATBYDOC", "811", "/WITHDELETE"})},
             .Invariants = paymentRules,
             .Reports = payments::AllocationsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "AClosingAndAnAllocationOfItsPayments",
             .SetUp =
                 [](RaceEnterprise& E) {
                     Basics(E);
                     payments::Buyer(E);
                 },
             .Writers = {closing, command("allocation of 811 and 813", {"AUTOPLATBYDOC", "811,813"})},
             .Invariants = closedPayments,
             .Reports = [](RaceEnterprise& E, const std::vector<RunReport>& Runs) {
                 std::vector<std::string> out = payments::AllocationsSayTrue(E, Runs);
                 for (std::string& p : ClosingAndNewDocumentsSayTrue(E, Runs)) out.push_back(std::move(p));
                 return out;
             }},

            // ---- pay periods: the payroll, the opening and the closing of a
            // period, and entries saved into its accounts
            {.Name = "APayrollAndTheClosingOfItsPeriod",
             .SetUp = salary::JanuaryCalculated,
             .Writers = {payroll, payClosing},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "APayClosingAndThePayrollOfTheNextPeriod",
             .SetUp = salary::JanuaryCalculated,
             .Writers = {payClosing, command("payroll of February", {"SALARYCALC", february})},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "TwoClosingsOfOnePayPeriod",
             .SetUp = salary::JanuaryCalculated,
             .Writers = {command("closing of January 1", payClosingToArchive.Words),
                         command("closing of January 2", payClosingToArchive.Words)},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "TwoPayrollsOfOnePeriod",
             .SetUp = salary::JanuaryToCalculate,
             .Writers = {command("payroll of January 1", payroll.Words), command("payroll of January 2", payroll.Words)},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "AnOpeningOfAPayPeriodAndTheClosingOfTheOneBefore",
             .SetUp = salary::FebruaryToOpen,
             .Writers = {command("opening of February", {"SALARYSEASONOPEN", february}), payClosing},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "EntriesSavedWhileTheirPayPeriodCloses",
             .SetUp = salary::JanuaryCalculated,
             .Writers = {entries, payClosingToArchive},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "TheSalaryPostingsAndTheBooksClosingOfTheirMonth",
             .SetUp = salary::JanuaryToPost,
             .Writers = {command("salary postings of January", {"SALARYGENOPER", january}),
                         command("books' closing of January", {"BUHCLOSEPERIOD", "01.02.2024", "/BOOKS=1"})},
             .Invariants = {salary::NoEntryBeforeItsBooksPeriod(), bookkeeping::NoEntryArchivedTwice()},
             .Reports = salary::PostingsAndBooksClosingSayTrue,
             .Spread = kShortRunsMeet},
            {.Name = "EntriesSavedWhileTheirPayPeriodIsCalculated",
             .SetUp = salary::JanuaryToCalculate,
             .Writers = {entries, payroll},
             .Invariants = salaryRules,
             .Reports = salary::SalaryRunsSayTrue,
             .Spread = kShortRunsMeet},

            // ---- exchange-file import
            {.Name = "TwoImportsOfOneExchangeFile",
             .SetUp = exchange::Documents,
             .Writers = {command("import 1", {"IMPORTFROMTEXTFILE", exchange::kImportFile, "/NOSHOW"}),
                         command("import 2", {"IMPORTFROMTEXTFILE", exchange::kImportFile, "/NOSHOW"})},
             .Invariants = imported,
             .Reports = exchange::ImportsSayTrue,
             .Spread = std::chrono::milliseconds(150)},
            {.Name = "AnImportWhileTheExporterAppendsToItsFile",
             .SetUp = exchange::Documents,
             // The exporter is the one killed half-way: a document it left
             // in part is not imported in part.
             .Writers = {command("exporter", {"RUNSCRIPT", number(exchange::kExportDocuments)}),
                         command("import", {"IMPORTFROMTEXTFILE", exchange::kExportFile, "/NOSHOW", "/DELETEAFTERIMPORT"})},
             .Invariants = exported,
             .Reports = exchange::NothingTheExporterWroteIsLost,
             .Spread = std::chrono::milliseconds(300),
             .Killable = {0},
             .BeforeRound = exchange::NoExportFile},
        };
    }();
    return table;
}

} // namespace qx::races
