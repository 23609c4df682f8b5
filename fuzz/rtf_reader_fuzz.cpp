// Arbitrary bytes into the RTF reader. Beyond not crashing (the sanitizers watch memory and undefined
// behaviour, libFuzzer's limits watch time and memory), every document must be well formed, and its
// size bounded by the input's: no input byte yields more than three bytes of text or more than one run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "document_check.h"
#include "rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const vornikel::rtf::Document doc = vornikel::rtf::Read(input);

    const std::string problem = vornikel::rtf::check::Problem(doc);
    if (!problem.empty()) {
        std::fprintf(stderr, "malformed document: %s\n", problem.c_str());
        std::abort();
    }
    std::size_t textSize = 0;
    for (const auto& run : doc.runs) textSize += run.text.size();
    if (doc.runs.size() > size || textSize > 3 * size) {
        std::fprintf(stderr, "%zu input bytes gave %zu runs and %zu text bytes\n", size, doc.runs.size(), textSize);
        std::abort();
    }
    return 0;
}
