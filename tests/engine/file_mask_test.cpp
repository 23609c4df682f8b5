// The filter masks of the window and the command line.
#include <gtest/gtest.h>

#include <string>

#include "file_mask.h"

namespace vornikel {
namespace {

TEST(FileMask, Matches) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.pas;*.dpr", "unit1.pas", true},
        {"*.pas;*.dpr", "project.dpr", true},
        {"*.pas;*.dpr", "form.dfm", false},
        {"*.pas;*.dpr", "UNIT1.PAS", true},  // letters without regard to case
        {"*.pas;*.dpr", "unit1.pas.rtf", false},
        {"*.pas;*.dpr", "pas", false},
        {"*.pas;*.dpr", ".pas", true},
        {"*.pas;*.dpr;*.dfm", "form.dfm", true},
        {"*.txt", "notes.txt", true},
        {"*.*", "Makefile", true},  // every file, names without a dot too
        {"*.*", ".hidden", true},
        {"a?c.pas", "abc.pas", true},
        {"a?c.pas", "ac.pas", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {" *.pas ; *.inc", "x.inc", true},  // blanks around patterns
        {"", "x.pas", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
        EXPECT_EQ(FileMask(c.mask).Matches(c.name), c.match);
    }
}

}  // namespace
}  // namespace vornikel
