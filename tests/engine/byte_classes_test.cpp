// The vector classifiers against the byte-by-byte one: every byte value at every place of a window, and
// random windows of every length made of the bytes that matter, in every mode. A window must also come
// back copied exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "byte_classes.h"

namespace vornikel::detail {
namespace {

using Loader = WindowMasks (*)(const char*, std::size_t, char*);

struct Classifier {
    const char* name;
    Loader load[kModes];
};

std::vector<Classifier> Classifiers() {
    std::vector<Classifier> all{{"baseline", {LoadWindow<kHtml>, LoadWindow<kRtf>, LoadWindow<kRtfUtf8>}}};
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) {
        all.push_back({"avx2", {avx2::LoadWindow<kHtml>, avx2::LoadWindow<kRtf>, avx2::LoadWindow<kRtfUtf8>}});
    }
#endif
    return all;
}

WindowMasks Reference(Mode mode, const std::string& s) {
    switch (mode) {
        case kHtml: return ClassifyBytes<kHtml>(s.data(), s.size());
        case kRtf: return ClassifyBytes<kRtf>(s.data(), s.size());
        default: return ClassifyBytes<kRtfUtf8>(s.data(), s.size());
    }
}

void ExpectSame(const Classifier& c, Mode mode, const std::string& s) {
    // The bytes alone in a buffer of their own, so that reading past them would be seen by the sanitizer.
    std::vector<char> exact(s.begin(), s.end());
    char window[128];
    const WindowMasks got = c.load[mode](exact.data(), exact.size(), window);
    const WindowMasks want = Reference(mode, s);
    const auto where = [&] {
        return std::string(c.name) + " mode " + std::to_string(mode) + ": " + testing::PrintToString(s);
    };
    ASSERT_EQ(got.letter, want.letter) << where();
    ASSERT_EQ(got.trim, want.trim) << where();
    ASSERT_EQ(got.other, want.other) << where();
    ASSERT_EQ(got.lineEnd, want.lineEnd) << where();
    ASSERT_EQ(std::string(window, s.size()), s) << where();
}

TEST(ByteClasses, ReferenceFollowsTheTables) {
    // Outside the pairs, "other" is exactly the table's class; a parenthesis or slash is other only
    // beside a star, in "//" or at a window's edge.
    const std::string line = "a(b)c/d (*e*) f//g (";
    const WindowMasks m = ClassifyBytes<kHtml>(line.data(), line.size());
    std::string others;
    for (std::size_t k = 0; k < line.size(); ++k) others += (m.other >> k & 1) ? line[k] : '_';
    EXPECT_EQ(others, "________(___)__/___(");
}

TEST(ByteClasses, EveryByteAtEveryPlace) {
    for (const Classifier& c : Classifiers()) {
        for (int mode = 0; mode < kModes; ++mode) {
            for (std::size_t len : {1u, 2u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 62u, 63u}) {
                for (int byte = 0; byte < 256; ++byte) {
                    for (std::size_t at = 0; at < len; ++at) {
                        std::string s(len, 'a');
                        s[at] = static_cast<char>(byte);
                        ExpectSame(c, static_cast<Mode>(mode), s);
                    }
                }
            }
        }
    }
}

TEST(ByteClasses, RandomWindows) {
    static constexpr std::string_view kBytes = "aZ (*)/{}'<>&\\;.\t*//(()\x80\xff\x1a\n\r0_";
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1), length(1, 63);
    for (const Classifier& c : Classifiers()) {
        for (int mode = 0; mode < kModes; ++mode) {
            for (int n = 0; n < 20000; ++n) {
                std::string s;
                for (std::size_t k = length(rng); k > 0; --k) s += kBytes[pick(rng)];
                ExpectSame(c, static_cast<Mode>(mode), s);
            }
        }
    }
}

}  // namespace
}  // namespace vornikel::detail
