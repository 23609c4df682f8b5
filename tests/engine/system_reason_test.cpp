// The system's reasons in Dutch, whatever the locale, and the reading of the catalogue they come from.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "io_error.h"
#include "message_catalogue.h"
#include "test_support.h"

namespace vornikel {
namespace {

TEST(SystemReason, DutchForTheFailuresPeopleMeet) {
    // The user's own locale must not matter (the window sets it from the environment).
    std::setlocale(LC_ALL, "C.UTF-8");
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOENT, "Bestand of map bestaat niet"},
        {EACCES, "Toegang geweigerd"},
        {EPERM, "Actie is niet toegestaan"},
        {EISDIR, "Is een map"},
        {ENOTDIR, "Is geen map"},
        {ENAMETOOLONG, "Bestandsnaam is te lang"},
        {ENOSPC, "Geen ruimte meer over op apparaat"},
        {EDQUOT, "Schijfquotum is overschreden"},
        {EROFS, "Bestandssysteem is alleen-lezen"},
        {ELOOP, "Te veel niveaus van symbolische koppelingen -- vermoedelijk een lus"},
        {EIO, "Invoer-/uitvoerfout"},
        {EMFILE, "Te veel open bestanden"},
        {EBADF, "Ongeldige bestandsdescriptor"},
        {ENOMEM, "Onvoldoende geheugen beschikbaar"},
        {EFBIG, "Bestand is te groot"},
        {ENOPKG, "Pakket is niet ge\xc3\xafnstalleerd"},  // passed on as UTF-8
        {-1, "systeemfout -1"},
        {4095, "systeemfout 4095"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(SystemReason(c.error), c.reason);
        EXPECT_EQ(IoError("x.pas", c.error).Reason(), c.reason);
    }
    EXPECT_STREQ(IoError("x.pas", ENOENT).what(), "x.pas: Bestand of map bestaat niet");
    // Failures of the standard library whose own text is English, or none at all.
    EXPECT_EQ(ReasonOf(std::bad_alloc()), "Onvoldoende geheugen beschikbaar");
    EXPECT_EQ(ReasonOf(std::system_error(EMFILE, std::generic_category())), "Te veel open bestanden");
    EXPECT_EQ(ReasonOf(IoError("x.pas", EISDIR)), "Is een map");
    EXPECT_EQ(ReasonOf(std::runtime_error("eigen tekst")), "eigen tekst");
    std::setlocale(LC_ALL, "C");
}

// Every reason the C library has a text for: never that English text, but a Dutch one or the number.
TEST(SystemReason, NeverTheEnglishText) {
    int described = 0;
    std::vector<int> untranslated;
    for (int error = 0; error < 4096; ++error) {
        const char* english = strerrordesc_np(error);
        if (!english) continue;
        ++described;
        const std::string reason = SystemReason(error);
        EXPECT_NE(reason, english) << error;
        EXPECT_FALSE(reason.empty()) << error;
        if (reason == "systeemfout " + std::to_string(error)) untranslated.push_back(error);
    }
    EXPECT_GT(described, 100);
    // Debian's catalogue has them all; a newer C library may add reasons it lacks, which then show by number.
    EXPECT_TRUE(untranslated.empty()) << testing::PrintToString(untranslated);
}

// A catalogue as msgfmt writes it: header, the two tables of (length, offset), then the strings.
std::string MakeCatalogue(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian = false) {
    std::string out;
    const auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    std::uint32_t at = 28 + 16 * n;
    word(0x950412de);
    word(0);
    word(n);
    word(28);
    word(28 + 8 * n);
    word(0);
    word(0);
    std::string strings;
    for (const bool translations : {false, true}) {
        for (const auto& [original, translation] : entries) {
            const std::string& s = translations ? translation : original;
            word(static_cast<std::uint32_t>(s.size()));
            word(at);
            strings += s;
            strings += '\0';
            at += static_cast<std::uint32_t>(s.size() + 1);
        }
    }
    return out + strings;
}

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"File exists", "Bestand bestaat al"},
    {"No such file or directory", "Bestand of map bestaat niet"},
    {std::string("one file\0%d files", 17), std::string("een bestand\0%d bestanden", 24)},
    {"Untranslated", ""},
};

TEST(MessageCatalogue, ReadsEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const MessageCatalogue catalogue(MakeCatalogue(kEntries, bigEndian));
        EXPECT_EQ(catalogue.Find("File exists"), "Bestand bestaat al");
        EXPECT_EQ(catalogue.Find("one file"), "een bestand");  // a plural: its first form
        EXPECT_EQ(catalogue.Find("Untranslated"), std::nullopt);
        EXPECT_EQ(catalogue.Find("Not there"), std::nullopt);
        EXPECT_EQ(SystemReason(ENOENT, catalogue), "Bestand of map bestaat niet");
        EXPECT_EQ(SystemReason(EEXIST, catalogue), "Bestand bestaat al");
        EXPECT_EQ(SystemReason(EACCES, catalogue), "systeemfout 13");
    }
}

// A broken or foreign catalogue is no catalogue: the reasons fall back to their numbers, and nothing is
// read from outside the bytes (the sanitizer run would see it).
TEST(MessageCatalogue, BrokenOrForeignCataloguesAreEmpty) {
    const std::string good = MakeCatalogue(kEntries);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const MessageCatalogue catalogue(std::string_view(good).substr(0, cut));
        EXPECT_EQ(catalogue.Size(), 0u) << "cut at " << cut;
    }
    std::string wild = good;
    wild[28 + 8 + 4 + 3] = '\x7f';  // an original's offset far beyond the end
    std::string latin1 =
        MakeCatalogue({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}, {"File exists", "\xe9"}});
    std::string badMagic = good;
    badMagic[0] = 'x';
    for (const auto& [name, bytes] : {std::pair{"offset out of range", wild}, std::pair{"not UTF-8", latin1},
                                      std::pair{"not a catalogue", badMagic}}) {
        SCOPED_TRACE(name);
        const MessageCatalogue catalogue(bytes);
        EXPECT_EQ(catalogue.Size(), 0u);
        EXPECT_EQ(SystemReason(EEXIST, catalogue), "systeemfout 17");
    }

    test::TempDir dir;
    EXPECT_EQ(MessageCatalogue::Load((dir.Path() / "missing.mo").string()).Size(), 0u);
    EXPECT_EQ(MessageCatalogue::Load(dir.Path().string()).Size(), 0u);  // a directory
    test::WriteFile(dir.Path() / "nl.mo", good);
    EXPECT_EQ(MessageCatalogue::Load((dir.Path() / "nl.mo").string()).Size(), 3u);
}

}  // namespace
}  // namespace vornikel
