// ParseString over every line of a large Pascal input, in both formats, next to the fastest plain
// escaping copy of the same lines (find the next byte to escape, copy the clean run, write the escape).
// The copy is the limit: it does the least any highlighter must do, writing each byte once. Beside them
// the Pascal reading (--pascal) of the same lines.
//
// Input: the file named by VORNIKEL_BENCH_INPUT, else up to 24 MiB of Free Pascal's sources from the
// Debian package fpc-source, else generated Pascal text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

#include "line_highlighter.h"
#include "markup.h"
#include "output_buffer.h"
#include "parser_engine.h"
#include "pascal_scanner.h"
#include "reserved_words.h"
#include "run_writer.h"
#include "source_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDefaultInputBytes = 24u << 20;

std::string ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

std::string FreePascalSources(const fs::path& root, std::size_t limit) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto ext = it->path().extension();
        if (it->is_regular_file(ec) && (ext == ".pas" || ext == ".pp" || ext == ".inc")) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::string all;
    for (const auto& f : files) {
        if (all.size() >= limit) break;
        all += ReadWhole(f);
    }
    return all;
}

std::string GeneratedPascal(std::size_t limit) {
    static constexpr std::string_view kBlock =
        "{ Generated input: the kinds of line a unit is made of. }\n"
        "procedure TForm1.Button1Click(Sender: TObject);\n"
        "var\n  I: Integer; S: string;\n"
        "begin\n"
        "  for I := 0 to ListBox1.Items.Count - 1 do // every entry\n"
        "    if (I mod 2 = 0) and (S <> 'a < b & c') then\n"
        "      S := S + IntToStr(I) + ';'; (* keep going *)\n"
        "end;\n\n";
    std::string s;
    while (s.size() < limit) s += kBlock;
    return s;
}

struct Input {
    std::string bytes;
    std::string_view text;  // up to a byte 26
    std::vector<std::string_view> lines;
};

// Split as the engine's reader does: CR LF, CR and LF each end a line; byte 26 ends the input.
const Input& TheInput() {
    static const Input input = [] {
        Input in;
        if (const char* path = std::getenv("VORNIKEL_BENCH_INPUT"); path && *path) {
            in.bytes = ReadWhole(path);
        } else if (fs::is_directory("/usr/share/fpcsrc")) {
            in.bytes = FreePascalSources("/usr/share/fpcsrc", kDefaultInputBytes);
        } else {
            in.bytes = GeneratedPascal(kDefaultInputBytes);
        }
        std::string_view s = in.bytes;
        if (const auto eof = s.find('\x1a'); eof != std::string_view::npos) s = s.substr(0, eof);
        in.text = s;
        std::size_t start = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\r' && s[i] != '\n') continue;
            in.lines.push_back(s.substr(start, i - start));
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
        if (start < s.size()) in.lines.push_back(s.substr(start));
        return in;
    }();
    return input;
}

std::size_t LineBytes(const Input& in) {
    std::size_t n = 0;
    for (auto l : in.lines) n += l.size();
    return n;
}

// The escapes of each format, as the documents write them.
struct Escapes {
    std::array<bool, 256> special{};
    std::array<std::string_view, 256> replacement{};
};

constexpr Escapes MakeEscapes(bool rtf) {
    Escapes e;
    if (rtf) {
        e.special['\\'] = e.special['{'] = e.special['}'] = true;
        e.replacement['\\'] = "\\\\";
        e.replacement['{'] = "\\{";
        e.replacement['}'] = "\\}";
    } else {
        e.special['<'] = e.special['>'] = e.special['&'] = true;
        e.replacement['<'] = "&lt;";
        e.replacement['>'] = "&gt;";
        e.replacement['&'] = "&amp;";
    }
    return e;
}

constexpr Escapes kEscapes[2] = {MakeEscapes(false), MakeEscapes(true)};

void EscapeCopy(std::string_view s, const Escapes& e, std::string& out) {
    out.clear();
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && !e.special[static_cast<unsigned char>(s[j])]) ++j;
        out.append(s.data() + i, j - i);
        if (j == n) break;
        out += e.replacement[static_cast<unsigned char>(s[j])];
        i = j + 1;
    }
}

// Arguments: format (0 HTML, 1 RTF); 1 to use the processor's wide vectors where it has them, 0 for the
// baseline code every x86-64 processor runs; optionally 1 for a look other than the classic (another
// font and size, the dark style), whose markup is longer.
void BM_ParseString(benchmark::State& state) {
    const Input& in = TheInput();
    vornikel::DocumentOptions options{.format = state.range(0) != 0 ? vornikel::OutputFormat::kRtf
                                                                    : vornikel::OutputFormat::kHtml};
    const bool otherLook = state.range(2) != 0;
    if (otherLook) options.look = {.font = "DejaVu Sans Mono", .halfPoints = 21, .style = "donker"};
    vornikel::TParserEngine engine(options);
    static const bool wideAvailable = vornikel::detail::UseWideVectors();
    vornikel::detail::UseWideVectors() = wideAvailable && state.range(1) != 0;
    std::string out;
    std::size_t produced = 0;
    for (auto _ : state) {
        engine.ResetState();
        for (const auto line : in.lines) {
            engine.ParseString(line, out);
            produced += out.size();
        }
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LineBytes(in)));
    state.SetLabel(std::string(engine.RtfOutput ? "rtf" : "html") +
                   (vornikel::detail::UseWideVectors() ? "" : " baseline") + (otherLook ? " donker" : ""));
    vornikel::detail::UseWideVectors() = wideAvailable;
    state.counters["out/in"] = static_cast<double>(produced) / static_cast<double>(state.iterations() * LineBytes(in));
}

// One pass of the escaping copy over all lines; returns the bytes written. Out of line and aligned, so that
// its loops sit the same way in every build of the benchmark: inlined into each caller, the copy's speed
// moved by 4 to 5% when only the engine changed, and every ratio to it with it.
[[gnu::noinline, gnu::aligned(64)]] std::size_t CopyPass(const Input& in, const Escapes& e, std::string& out) {
    std::size_t produced = 0;
    for (const auto line : in.lines) {
        EscapeCopy(line, e, out);
        produced += out.size();
    }
    return produced;
}

void BM_EscapeCopy(benchmark::State& state) {
    const Input& in = TheInput();
    const Escapes& e = kEscapes[state.range(0) != 0];
    std::string out;
    std::size_t produced = 0;
    for (auto _ : state) {
        produced += CopyPass(in, e, out);
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LineBytes(in)));
    state.SetLabel(state.range(0) != 0 ? "rtf" : "html");
}

// ParseString against the escaping copy, their passes over all lines alternated within the benchmark:
// on a shared machine whose speed drifts from second to second, a ratio of two benchmarks run one after
// the other moves with the drift. Counter "escape/ParseString": the copy's CPU time over ParseString's,
// summed over all passes (as speeds: higher is faster). Arguments as BM_ParseString's first two.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Passes of a highlighter (`pass` returns the bytes it wrote) alternated with passes of the escaping copy
// over the same lines, in the format `rtf` says; their ratio goes to the counter `counter`.
template <class Pass>
void AgainstCopy(benchmark::State& state, bool rtf, const char* counter, Pass pass) {
    const Input& in = TheInput();
    const Escapes& e = kEscapes[rtf ? 1 : 0];
    std::string out;
    std::size_t produced = 0;
    double highlight = 0, copy = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        produced += pass();
        const double t1 = ThreadSeconds();
        produced += CopyPass(in, e, out);
        const double t2 = ThreadSeconds();
        highlight += t1 - t0;
        copy += t2 - t1;
        benchmark::DoNotOptimize(produced);
    }
    state.SetLabel(std::string(rtf ? "rtf" : "html") + (vornikel::detail::UseWideVectors() ? "" : " baseline"));
    state.counters[counter] = highlight > 0 ? copy / highlight : 0;
}

void BM_ParseStringAgainstCopy(benchmark::State& state) {
    const bool rtf = state.range(0) != 0;
    vornikel::TParserEngine engine({.format = rtf ? vornikel::OutputFormat::kRtf : vornikel::OutputFormat::kHtml});
    static const bool wideAvailable = vornikel::detail::UseWideVectors();
    vornikel::detail::UseWideVectors() = wideAvailable && state.range(1) != 0;
    std::string out;
    AgainstCopy(state, rtf, "escape/ParseString", [&] {
        std::size_t produced = 0;
        engine.ResetState();
        for (const auto line : TheInput().lines) {
            engine.ParseString(line, out);
            produced += out.size();
        }
        return produced;
    });
    vornikel::detail::UseWideVectors() = wideAvailable;
}

// The lines as a document's are highlighted: the stretches of whole lines that the reader hands out
// (SourceReader::NextText, up to 4 KiB), whose line ends the highlighter finds itself, and the lines no
// stretch holds (one longer than a stretch, the last without an end) by themselves. The output is handed
// on after each. This is the highlighting inside vornikel-cli's conversion, which copy_limit.sh takes from
// the whole run's time to find the rest.
struct Piece {
    std::string_view bytes;
    bool stretch;  // whole lines with their ends; else one line without its end
};

// The pieces, taken from the reader once. A line the reader put together lives in its own buffer, which
// its next call reuses, so such lines are kept here.
const std::vector<Piece>& Pieces() {
    static std::deque<std::string> assembled;
    static const std::vector<Piece> pieces = [] {
        const std::string_view text = TheInput().text;
        const auto inText = [&](std::string_view v) {
            return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
        };
        std::vector<Piece> all;
        vornikel::SourceReader reader = vornikel::SourceReader::FromMemory(text);
        std::array<std::string_view, 64> lines;
        for (;;) {
            if (const std::string_view stretch = reader.NextText(4096); !stretch.empty()) {
                all.push_back({stretch, true});
                continue;
            }
            const std::size_t n = reader.NextLines(lines.data(), lines.size(), 4096);
            if (n == 0) break;
            for (std::size_t k = 0; k < n; ++k) {
                all.push_back({inText(lines[k]) ? lines[k] : assembled.emplace_back(lines[k]), false});
            }
        }
        return all;
    }();
    return pieces;
}

// One document's highlighting of the input per Pass(), in a format, for the instruction set chosen when
// it is made.
class Stretches {
public:
    explicit Stretches(bool rtf)
        : format_(rtf ? vornikel::OutputFormat::kRtf : vornikel::OutputFormat::kHtml),
          fragments_(vornikel::markup::ForDocument({.format = format_})),
          markup_(vornikel::detail::MakeLineMarkup(fragments_)),
          index_(Words()),
          lineEnd_(vornikel::detail::MakeLineEnd(fragments_)),
          highlight_(vornikel::detail::PickHighlighter(format_, false)),
          highlightText_(vornikel::detail::PickTextHighlighter(format_, false)) {}

    // The bytes written.
    std::size_t Pass() {
        std::size_t produced = 0;
        vornikel::detail::LexFlags flags;
        for (const Piece& piece : Pieces()) {
            if (piece.stretch) {
                highlightText_(piece.bytes, out_, index_, flags, markup_, lineEnd_.bytes.data(), lineEnd_.size);
            } else {
                highlight_(&piece.bytes, 1, out_, index_, flags, markup_, lineEnd_.bytes.data(), lineEnd_.size);
            }
            produced += out_.size();
            out_.clear();
        }
        return produced;
    }

private:
    static std::vector<std::string> Words() {
        const auto& list = vornikel::ReservedWords();
        return {list.begin(), list.end()};
    }

    vornikel::OutputFormat format_;
    const vornikel::markup::Fragments& fragments_;
    vornikel::detail::LineMarkup markup_;
    vornikel::ReservedWordIndex index_;
    vornikel::detail::PaddedLineEnd lineEnd_;
    vornikel::detail::LineFunction highlight_;
    vornikel::detail::TextFunction highlightText_;
    vornikel::OutputBuffer out_;
};

// Arguments: format (0 HTML, 1 RTF); 1 for the processor's wide vectors, 0 for the baseline.
void BM_HighlightStretches(benchmark::State& state) {
    const Input& in = TheInput();
    static const bool wideAvailable = vornikel::detail::UseWideVectors();
    vornikel::detail::UseWideVectors() = wideAvailable && state.range(1) != 0;
    Stretches stretches(state.range(0) != 0);
    std::size_t produced = 0;
    for (auto _ : state) {
        produced += stretches.Pass();
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LineBytes(in)));
    state.SetLabel(std::string(state.range(0) != 0 ? "rtf" : "html") +
                   (vornikel::detail::UseWideVectors() ? "" : " baseline"));
    vornikel::detail::UseWideVectors() = wideAvailable;
}

// The same against the escaping copy of the same lines, passes alternated as ParseString's are. Counter
// "escape/stretches": the copy's CPU time over the highlighting's (higher is faster).
void BM_StretchesAgainstCopy(benchmark::State& state) {
    const bool rtf = state.range(0) != 0;
    static const bool wideAvailable = vornikel::detail::UseWideVectors();
    vornikel::detail::UseWideVectors() = wideAvailable && state.range(1) != 0;
    Stretches stretches(rtf);
    AgainstCopy(state, rtf, "escape/stretches", [&] { return stretches.Pass(); });
    vornikel::detail::UseWideVectors() = wideAvailable;
}

// The whole document in memory: line splitting, line ends and the document's start and end included.
// Run on slices of two sizes: equal speeds mean the cost grows with the input, not faster.
void BM_ConvertText(benchmark::State& state) {
    const Input& in = TheInput();
    const std::string_view slice = std::string_view(in.bytes).substr(0, static_cast<std::size_t>(state.range(1)) << 20);
    vornikel::TParserEngine engine(
        {.format = state.range(0) != 0 ? vornikel::OutputFormat::kRtf : vornikel::OutputFormat::kHtml});
    for (auto _ : state) benchmark::DoNotOptimize(engine.ConvertText(slice));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * slice.size()));
    state.SetLabel(engine.RtfOutput ? "rtf" : "html");
}

// The Pascal reading of the same lines: the scanner's runs through the format's writer, line by line as
// the document writer does it, each line's output dropped after it is counted.
void BM_PascalLines(benchmark::State& state) {
    const Input& in = TheInput();
    const bool rtf = state.range(0) != 0;
    vornikel::OutputBuffer out;
    vornikel::pascal::RunWriter writer(rtf ? vornikel::OutputFormat::kRtf : vornikel::OutputFormat::kHtml, false, out);
    std::size_t produced = 0;
    for (auto _ : state) {
        vornikel::pascal::PascalState scan = vornikel::pascal::StartState(vornikel::PascalDialect::kDelphi);
        for (const auto line : in.lines) {
            out.clear();
            vornikel::pascal::ScanLine(line, scan, writer);
            produced += out.size();
        }
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LineBytes(in)));
    state.SetLabel(rtf ? "rtf" : "html");
}

BENCHMARK(BM_ParseString)
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscapeCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightStretches)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchesAgainstCopy)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStringAgainstCopy)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PascalLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Slices of 1 and 4 MiB (format, MiB).
BENCHMARK(BM_ConvertText)->Args({0, 1})->Args({0, 4})->Args({1, 1})->Args({1, 4})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
