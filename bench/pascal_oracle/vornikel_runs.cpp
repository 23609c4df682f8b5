// Lists the runs the Pascal scanner makes of a source, for compare.py to hold against Free Pascal's
// scanner library. One run a line, tab-separated: ROW COLUMN LENGTH KIND, ROW and COLUMN 1-based (the
// column in bytes), KIND reserved, directive-word, comment, directive, string, number or asm; plain
// runs are left out. Lines are split as the documents split them.
//   vornikel_runs DIALECT FILE...   (each file's runs after a line "file NAME")
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "pascal_scanner.h"
#include "source_reader.h"

namespace {

using vornikel::pascal::Run;
using vornikel::pascal::RunKind;

class Printer final : public vornikel::pascal::RunSink {
public:
    void StartLine(std::size_t row, std::string_view line) {
        row_ = row;
        line_ = line;
    }
    void Write(std::span<const Run> runs) override {
        static constexpr const char* kNames[] = {"plain",     "reserved", "directive-word", "comment",
                                                 "directive", "string",   "number",         "asm"};
        for (const Run& r : runs) {
            if (r.kind == RunKind::kPlain) continue;
            std::printf("%zu\t%zu\t%zu\t%s\n", row_, static_cast<std::size_t>(r.text.data() - line_.data()) + 1,
                        r.text.size(), kNames[static_cast<int>(r.kind)]);
        }
    }

private:
    std::size_t row_ = 0;
    std::string_view line_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vornikel_runs DIALECT FILE...\n");
        return 2;
    }
    vornikel::PascalDialect dialect = vornikel::PascalDialect::kFpc;
    bool known = false;
    for (const auto& d : vornikel::kPascalDialects) {
        if (d.name == std::string_view(argv[1])) {
            dialect = d.dialect;
            known = true;
        }
    }
    if (!known) {
        std::fprintf(stderr, "vornikel_runs: unknown dialect %s\n", argv[1]);
        return 2;
    }
    for (int k = 2; k < argc; ++k) {
        std::printf("file %s\n", argv[k]);
        try {
            vornikel::SourceReader reader = vornikel::SourceReader::OpenFile(argv[k]);
            vornikel::pascal::PascalState state = vornikel::pascal::StartState(dialect);
            Printer printer;
            std::string_view line;
            for (std::size_t row = 1; reader.NextLine(line); ++row) {
                printer.StartLine(row, line);
                vornikel::pascal::ScanLine(line, state, printer);
            }
        } catch (const std::exception& e) {
            std::printf("error\t%s\n", e.what());
        }
    }
    return 0;
}
