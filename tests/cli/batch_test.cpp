// The batch on several workers, in the process, where a test can act between two reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch.h"
#include "test_support.h"

namespace vornikel::cli {
namespace {

// A file whose document an earlier file reads must not start before that file is done, or the earlier
// file could read the new document instead of the older one. Here u.pas comes again after u.pas.htm, and
// its source is changed when the first conversion is reported: as on one thread, the second conversion
// must read the changed source, so it cannot have started before the reports reached it.
TEST(RunBatch, FileWhoseDocumentAnEarlierFileReadsWaitsForIt) {
    test::TempDir dir;
    const std::string u = dir.File("u.pas");
    std::string big;
    while (big.size() < (1u << 20)) big += "begin Inc(Count); { comment } end;\n";
    test::WriteFile(u, big);
    const std::vector<WorkItem> work = {{u, {}}, {u + ".htm", {}}, {u, {}}};

    std::size_t reports = 0;
    RunBatch(work, DocumentOptions{.format = OutputFormat::kHtml}, 3, [&](const Outcome& o) {
        EXPECT_EQ(o.status, Outcome::Status::Converted) << o.message;
        if (reports++ == 0) {
            // Replaced, not rewritten in place, so a reader that has the old file open keeps reading it.
            test::WriteFile(u + ".new", "unit Changed;");
            ASSERT_EQ(std::rename((u + ".new").c_str(), u.c_str()), 0);
        }
    });
    EXPECT_EQ(reports, 3u);
    EXPECT_TRUE(test::ReadFile(u + ".htm.htm") == test::ConvertedText(test::ConvertedText(big, false), false));
    EXPECT_EQ(test::ReadFile(u + ".htm"), test::ConvertedText("unit Changed;", false));
}

}  // namespace
}  // namespace vornikel::cli
