#include "classic_reader.h"

#include <array>
#include <cstring>

namespace vornikel::classic {

namespace {

using pascal::Run;
using pascal::RunKind;

// The bytes the loop stops at outside comments: the delimiters, which end a word, and the apostrophe,
// which opens or closes a string. Comments open at '{', '(' and '/', which are delimiters.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> t = detail::kIsDelimiter;
    t['\''] = true;
    return t;
}();

class Reader {
public:
    Reader(std::string_view line, detail::LexFlags& flags, const ReservedWordIndex& index, pascal::RunSink& sink)
        : s_(line), flags_(flags), index_(index), sink_(sink) {}

    void Read() {
        const std::size_t n = s_.size();
        bool inString = false, inLine = false;
        bool inBrace = flags_.inBraceComment, inStar = flags_.inStarComment;
        std::size_t i = 0;
        for (;;) {
            if (inBrace || inStar || inLine) {
                // In a comment nothing counts but its end: the whole comment is one run.
                const std::size_t end = inLine ? n : inBrace ? BraceEnd(i) : StarEnd(i);
                if (end == n) break;
                Add(RunKind::kComment, commentStart_, end + 1);
                inBrace = inStar = false;
                i = plainStart_ = wordStart_ = end + 1;
                continue;
            }
            while (i < n && !kStops[static_cast<unsigned char>(s_[i])]) ++i;
            if (i == n) break;
            const char c = s_[i];
            if (c == '\'') {
                inString = !inString;
                ++i;
                continue;
            }
            const char next = i + 1 < n ? s_[i + 1] : '\0';
            if (!inString && (c == '{' || (c == '(' && next == '*') || (c == '/' && next == '/'))) {
                EndWord(i, true);
                FlushPlain(i);
                commentStart_ = i;
                (c == '{' ? inBrace : c == '(' ? inStar : inLine) = true;
                // The opening byte is a delimiter that ends a word inside the comment: nothing to do.
                ++i;
                continue;
            }
            EndWord(i + 1, !inString);
            ++i;
        }
        if (inBrace || inStar || inLine) {
            if (commentStart_ < n) Add(RunKind::kComment, commentStart_, n);
        } else {
            EndWord(n, !inString);
            FlushPlain(n);
        }
        flags_.inString = inString;
        flags_.inLineComment = false;
        flags_.inBraceComment = inBrace;
        flags_.inStarComment = inStar;
        if (count_ > 0) sink_.Write(std::span<const Run>(runs_.data(), count_));
    }

private:
    // Where the brace comment that is open at `from` closes, or the line's end.
    std::size_t BraceEnd(std::size_t from) const noexcept {
        const void* at = from < s_.size() ? std::memchr(s_.data() + from, '}', s_.size() - from) : nullptr;
        return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - s_.data()) : s_.size();
    }
    // Where the star comment that is open at `from` closes: a ')' after a '*', which may be its own
    // opening's ("(*)" is a whole comment).
    std::size_t StarEnd(std::size_t from) const noexcept {
        for (std::size_t i = from; i < s_.size(); ++i) {
            if (s_[i] == ')' && i > 0 && s_[i - 1] == '*') return i;
        }
        return s_.size();
    }

    // A word ends before `end`: a reserved one (where it may be) becomes a run of its own.
    void EndWord(std::size_t end, bool mayBeReserved) {
        if (mayBeReserved && end > wordStart_ &&
            index_.Contains(TrimmedWord(s_.substr(wordStart_, end - wordStart_)))) {
            FlushPlain(wordStart_);
            Add(RunKind::kReserved, wordStart_, end);
            plainStart_ = end;
        }
        wordStart_ = end;
    }
    void FlushPlain(std::size_t to) {
        if (plainStart_ < to) Add(RunKind::kPlain, plainStart_, to);
        plainStart_ = to;
    }
    void Add(RunKind kind, std::size_t from, std::size_t to) {
        if (count_ == runs_.size()) {
            sink_.Write(std::span<const Run>(runs_.data(), count_));
            count_ = 0;
        }
        runs_[count_++] = {kind, s_.substr(from, to - from)};
    }

    std::string_view s_;
    detail::LexFlags& flags_;
    const ReservedWordIndex& index_;
    pascal::RunSink& sink_;
    std::size_t plainStart_ = 0, wordStart_ = 0, commentStart_ = 0;
    std::array<Run, 64> runs_;
    std::size_t count_ = 0;
};

}  // namespace

void ReadLine(std::string_view line, detail::LexFlags& flags, const ReservedWordIndex& index, pascal::RunSink& sink) {
    Reader(line, flags, index, sink).Read();
}

}  // namespace vornikel::classic
