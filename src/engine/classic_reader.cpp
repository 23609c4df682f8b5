#include "classic_reader.h"

#include <array>
#include <cstring>

namespace vornikel::classic {

using pascal::Run;
using pascal::RunKind;

namespace {

// The bytes the loop stops at outside comments: the delimiters, which end a word, and the apostrophe,
// which opens or closes a string. Comments open at '{', '(' and '/', which are delimiters.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> t = detail::kIsDelimiter;
    t['\''] = true;
    return t;
}();

}  // namespace

void LineReader::Read(std::string_view line, detail::LexFlags& flags, pascal::RunSink& sink) {
    s_ = line;
    sink_ = &sink;
    plainStart_ = wordStart_ = commentStart_ = 0;
    count_ = 0;
    const std::size_t n = s_.size();
    bool inString = false, inLine = false;
    bool inBrace = flags.inBraceComment, inStar = flags.inStarComment;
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
        if (c == ' ' && wordStart_ == i) {  // a space after a delimiter: a word of its own, never reserved
            wordStart_ = ++i;
            continue;
        }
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
    flags.inString = inString;
    flags.inLineComment = false;
    flags.inBraceComment = inBrace;
    flags.inStarComment = inStar;
    if (count_ > 0) sink.Write(std::span<const Run>(runs_.data(), count_));
}

// Where the brace comment that is open at `from` closes, or the line's end.
std::size_t LineReader::BraceEnd(std::size_t from) const noexcept {
    const void* at = from < s_.size() ? std::memchr(s_.data() + from, '}', s_.size() - from) : nullptr;
    return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - s_.data()) : s_.size();
}
// Where the star comment that is open at `from` closes: a ')' after a '*', which may be its own
// opening's ("(*)" is a whole comment).
std::size_t LineReader::StarEnd(std::size_t from) const noexcept {
    for (std::size_t i = from; i < s_.size(); ++i) {
        if (s_[i] == ')' && i > 0 && s_[i - 1] == '*') return i;
    }
    return s_.size();
}

// A word ends before `end`: a reserved one (where it may be) becomes a run of its own. A word holds
// no delimiter but its last byte, and starts with a space only where it is that space, so TrimWord's
// rule comes down to dropping a last space, full stop or semicolon; and only a word that starts with
// a letter can be reserved. Most words are turned away here, before the lookup: trimmed and looked
// up in full, every word took a fifth of a run's time.
void LineReader::EndWord(std::size_t end, bool mayBeReserved) {
    std::size_t length = end - wordStart_;
    if (mayBeReserved && length >= 2 &&
        static_cast<unsigned>((static_cast<unsigned char>(s_[wordStart_]) | 0x20u) - 'a') < 26u) {
        if (IsTrimmedDelimiter(static_cast<unsigned char>(s_[end - 1]))) --length;
        if (index_.Contains(s_.substr(wordStart_, length))) {
            FlushPlain(wordStart_);
            Add(RunKind::kReserved, wordStart_, end);
            plainStart_ = end;
        }
    }
    wordStart_ = end;
}
void LineReader::FlushPlain(std::size_t to) {
    if (plainStart_ < to) Add(RunKind::kPlain, plainStart_, to);
    plainStart_ = to;
}
void LineReader::Add(RunKind kind, std::size_t from, std::size_t to) {
    if (count_ == runs_.size()) {
        sink_->Write(std::span<const Run>(runs_.data(), count_));
        count_ = 0;
    }
    runs_[count_++] = {kind, s_.substr(from, to - from)};
}

void ReadLine(std::string_view line, detail::LexFlags& flags, const ReservedWordIndex& index, pascal::RunSink& sink) {
    LineReader(index).Read(line, flags, sink);
}

}  // namespace vornikel::classic
