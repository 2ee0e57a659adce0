#include "reports/ReportBatchCommands.h"

#include "core/report/Report.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::report;

namespace {

// One memo of the template with its command line and a printed value's line,
// prepared with the texts given.
std::string keptText(const std::string& printed) {
    TfrReport r;
    r.AddPage().Add<TfrMemoView>("Memo1")->Memo = {"<BATCH>SENDFILE([FR.Name], -q)</BATCH>", "[FR.Note]"};
    PreparedPage page;
    PreparedObject o;
    o.name = "Memo1";
    o.text = printed;
    page.objects.push_back(o);
    r.Prepared.Pages.push_back(page);
    KeepTemplateBatchMarks(r);
    return r.Prepared.Pages[0].objects[0].text;
}

} // namespace

// A printed line of tens of thousands or a million characters (a goods
// name, a note) is checked against the template's command line: the
// template's mark stays, a mark that a value brought goes, and nothing
// crashes on the line's length.
TEST(ReportBatchCommands, LongPrintedLinesKeepOnlyTheTemplatesMarks) {
    for (const std::size_t length : {std::size_t{30'000}, std::size_t{1'000'000}}) {
        SCOPED_TRACE(length);
        std::string half;
        for (std::size_t i = 0; half.size() < length / 2; ++i) half += i % 100 == 99 ? "<b>" : "Товар ";
        const std::string command = "<BATCH>SENDFILE(" + half + half + ", -q)</BATCH>";
        EXPECT_EQ(keptText(command + "\n<batch>rm -rf /"), command + "\nrm -rf /");
        EXPECT_EQ(keptText("<BATCH>SENDFILE(" + half + "<BATCH>" + half + ", -q)</BATCH>\n<BATCH>x"),
                  "SENDFILE(" + half + half + ", -q)\nx");
    }
}
