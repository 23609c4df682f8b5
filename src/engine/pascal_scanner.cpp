/*
 * Reads one line from left to right, picks a routine by the class of the byte it stands on, and
 * hands the pieces to the sink in line order. Each routine returns the place to go on from, and it
 * emits coloured runs or leaves its bytes pending as plain text. Tokens are also told to the
 * declaration context, whose answers decide how words and a leading caret are read. What outlasts
 * the line is written straight into the caller's PascalState, so lines have to be scanned in order
 * with the same state.
 */
#include "pascal_scanner.h"

#include <array>

#include "pascal_context.h"
#include "pascal_line.h"
#include "pascal_state.h"

namespace vornikel::pascal {

namespace {

// In these two modes "{a{b}c}" is one comment; in the others it ends at the first "}" and "c}" is
// scanned as code.
constexpr bool NestsComments(Mode m) noexcept { return m == Mode::kFpc || m == Mode::kObjFpc; }

// The lexer: reads the line's tokens, keeps PascalState's lexical part, and tells the declaration context
// each token.
class Scanner : private LineText {
public:
    // The context gets this object as its LineText, which is a base and so is constructed before
    // the members.
    Scanner(std::string_view line, PascalState& state, RunSink& sink)
        : LineText(line), st_(state), ctx_(*this, state.declarations), sink_(sink) {}

    void Scan() {
        std::size_t i = 0;
        // What the last line left open comes first. A comment can stand inside an asm body: inAsm
        // then stays set, and the loop below returns to the body once the comment closes.
        if (st_.comment != Comment::kNone) {
            i = BlockEnd(0);
            Emit(st_.directive ? RunKind::kDirective : RunKind::kComment, 0, i);
        } else if (st_.multiQuotes != 0) {
            i = MultiLineStringGoesOn();
        }
        while (i < n_) {
            // Asked again at each step, because an Identifier call can switch the asm body on and
            // AsmBody can switch it off in mid-line.
            if (st_.inAsm) {
                i = AsmBody(i);
                continue;
            }
            const auto c = static_cast<unsigned char>(s_[i]);
            switch (kClass[c]) {
                case kSpace:
                // kPlainByte and kSpace are the two lowest classes, so one comparison with kSpace
                // covers both. These bytes are not told to the context and stay pending as plain
                // text.
                case kPlainByte: do { ++i;
                    } while (i < n_ && kClass[static_cast<unsigned char>(s_[i])] <= kSpace);
                    break;
                case kIdentStart: i = Identifier(i); break;
                case kDigit: i = Number(i); break;
                default: i = Punctuation(i); break;
            }
        }
        // Whatever follows the last coloured run is still pending here. An empty line adds no run,
        // so the sink is not called for it.
        FlushPlain(n_);
        if (count_ > 0) sink_.Write(std::span<const Run>(runs_.data(), count_));
    }

private:
    // ---- runs ----
    void Add(RunKind kind, std::size_t from, std::size_t to) {
        // A full batch goes out before the next run is stored, and the array is then overwritten:
        // a sink can use the span only during Write. The texts are views into the line, not
        // copies.
        if (count_ == runs_.size()) {
            sink_.Write(std::span<const Run>(runs_.data(), count_));
            count_ = 0;
        }
        runs_[count_++] = {kind, s_.substr(from, to - from)};
    }
    // Plain bytes gather from plainStart_ until a coloured run or the line's end, so neighbouring
    // plain tokens become one run. In "+ 12;" the runs are "+ ", "12" and ";".
    void FlushPlain(std::size_t to) {
        if (plainStart_ < to) Add(RunKind::kPlain, plainStart_, to);
        plainStart_ = to;
    }
    void Emit(RunKind kind, std::size_t from, std::size_t to) {
        FlushPlain(from);
        // Empty ranges are dropped here, so callers may pass them freely, as AsmBody does when a
        // comment starts right where it began.
        if (from < to) Add(kind, from, to);
        plainStart_ = to;
    }

    // ---- comments and directives ----
    // From j inside the open block comment: just past its closing characters, or the line's end.
    std::size_t BlockEnd(std::size_t j) {
        const bool nests = NestsComments(st_.mode);
        if (st_.comment == Comment::kBrace) {
            for (; j < n_; ++j) {
                const char c = s_[j];
                if (c == '}') {
                    // Without nesting the first closer ends the comment and the depth is not
                    // looked at. With nesting, "{a{b}c}" takes the depth through 1, 2, 1 and 0,
                    // and only the last "}" closes.
                    if (!nests || --st_.commentDepth == 0) {
                        st_.comment = Comment::kNone;
                        st_.commentDepth = 0;
                        return j + 1;
                    }
                } else if (c == '{' && nests && st_.commentDepth < 255) {
                    // The depth stops at 255 rather than going past it.
                    ++st_.commentDepth;
                }
            }
            return n_;
        }
        while (j < n_) {
            const char c = s_[j];
            if (c == '*' && At(j + 1) == ')') {
                if (!nests || --st_.commentDepth == 0) {
                    st_.comment = Comment::kNone;
                    st_.commentDepth = 0;
                    return j + 2;
                }
                // Both bytes of an inner "*)" are passed, so its ")" is not looked at again.
                j += 2;
            } else if (c == '(' && nests && At(j + 1) == '*' && At(j + 2) != ')') {
                // "(*)" inside a comment opens nothing: its "*)" closes, as the compiler reads it.
                if (st_.commentDepth < 255) ++st_.commentDepth;
                j += 2;
            } else {
                ++j;
            }
        }
        return n_;
    }

    // A block comment or directive opens at i with `open` bytes ("{" or "(*").
    std::size_t OpenBlock(std::size_t i, std::size_t open, Comment which) {
        // BlockEnd works from this state, so it is set first. If the line ends before the block
        // does, the state stays as it is and Scan resumes the block on the next line with the same
        // run kind.
        st_.comment = which;
        st_.commentDepth = 1;
        st_.directive = At(i + open) == '$';
        // The directive is read before BlockEnd because the mode decides whether comments nest: a
        // mode switch already holds for the rest of its own block.
        if (st_.directive) ReadModeDirective(i + open + 1);
        const std::size_t end = BlockEnd(i + open);
        Emit(st_.directive ? RunKind::kDirective : RunKind::kComment, i, end);
        return end;
    }

    // {$mode NAME} switches the mode where it stands, as it does for the compiler.
    void ReadModeDirective(std::size_t j) {
        const std::size_t end = WordEnd(j);
        // The word must follow the "$" directly and be exactly four letters long, which also makes
        // the four index reads below valid.
        if (end - j != 4) return;
        const std::string_view w = s_.substr(j, 4);
        if ((w[0] | 0x20) != 'm' || (w[1] | 0x20) != 'o' || (w[2] | 0x20) != 'd' || (w[3] | 0x20) != 'e') return;
        const std::size_t k = SkipSpace(end);
        Mode mode;
        // The mode changes only when ModeNamed returns true; otherwise the current one stays. The
        // name is looked for on this line only.
        if (ModeNamed(s_.substr(k, WordEnd(k) - k), mode)) st_.mode = mode;
    }

    // ---- strings ----
    // The end of a control character constant (#13, #$0D, #%1101, #&15) at j, or j when there is none.
    std::size_t ControlCharEnd(std::size_t j) const noexcept {
        std::size_t k = j + 1;
        const unsigned char c = At(k);
        // Marks where the digits begin, after a base prefix if there is one, so that a prefix
        // alone does not count. "#$0D" at 0 ends at 4, while "#$" leaves k equal to digits and
        // gives back j.
        std::size_t digits = k;
        if (c == '$') {
            digits = ++k;
            while (k < n_ && IsHexDigit(static_cast<unsigned char>(s_[k]))) ++k;
        } else if (c == '%') {
            digits = ++k;
            while (k < n_ && (s_[k] == '0' || s_[k] == '1')) ++k;
        } else if (c == '&') {
            digits = ++k;
            while (k < n_ && s_[k] >= '0' && s_[k] <= '7') ++k;
        } else {
            while (k < n_ && IsDigit(static_cast<unsigned char>(s_[k]))) ++k;
        }
        return k > digits ? k : j;
    }

    // A string starting at i with "'" or "#": quoted parts and control characters joined, as one run.
    std::size_t String(std::size_t i) {
        std::size_t j = i;
        if (s_[i] == '\'' && st_.mode == Mode::kDelphi) {
            std::size_t k = i;
            while (k < n_ && s_[k] == '\'') ++k;
            const std::size_t quotes = k - i;
            // An odd number of apostrophes with only blanks after it would leave an ordinary
            // string open at the line's end. An even number, such as the four of '''', is a
            // complete string and goes on to the loop below.
            if (quotes >= 3 && quotes % 2 == 1 && SkipSpace(k) == n_) {
                // A multi-line string opens: it runs on until a line starts with as many apostrophes.
                st_.multiQuotes = static_cast<std::uint8_t>(quotes < 255 ? quotes : 255);
                Emit(RunKind::kString, i, n_);
                return n_;
            }
        }
        // Takes parts for as long as one follows directly. In 'it''s'#13 the doubled apostrophe at
        // 3 is stepped over, the quote closes at 6, and the control character takes j to 10: one
        // run of ten bytes.
        for (;;) {
            if (At(j) == '\'') {
                ++j;
                for (;;) {
                    while (j < n_ && s_[j] != '\'') ++j;
                    if (j >= n_) break;  // unterminated: the string ends with the line
                    if (At(j + 1) == '\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
            } else if (At(j) == '#') {
                const std::size_t k = ControlCharEnd(j);
                if (k == j) break;
                j = k;
            } else if (At(j) == '^' && j + 1 < n_ && (j > i || ctx_.CaretIsCharacter())) {
                // After an earlier part the caret is taken without asking; only a leading one
                // needs the context's answer. As the last byte of the line it is not taken, having
                // no character after it.
                j += 2;  // ^M: the character 13, within a string or opening one
            } else {
                break;
            }
        }
        // An apostrophe moves j by at least one, so only the other two openers get here. The byte
        // stays pending as plain text, and returning i + 1 keeps the main loop moving.
        if (j == i) {  // a "#" without digits, or a pointer's "^"
            ctx_.Token(s_[i] == '^' ? Previous::kPrevCaret : Previous::kPrevOther);
            return i + 1;
        }
        Emit(RunKind::kString, i, j);
        Literal();
        return j;
    }

    // A line inside a multi-line string: it closes at the first bytes when they are its apostrophes.
    std::size_t MultiLineStringGoesOn() {
        const std::size_t j = SkipSpace(0);
        std::size_t k = j;
        while (k < n_ && s_[k] == '\'') ++k;
        // The count must match exactly: a string opened with three is not closed by a line that
        // starts with four. Blanks before the closing apostrophes belong to the string's run.
        if (k - j == st_.multiQuotes) {
            st_.multiQuotes = 0;
            Emit(RunKind::kString, 0, k);
            // The context hears of the literal only now, when it is complete; the opening line
            // told it nothing.
            Literal();
            return k;
        }
        Emit(RunKind::kString, 0, n_);
        return n_;
    }

    void Literal() { ctx_.Token(Previous::kPrevLiteral); }

    // ---- numbers ----
    std::size_t Digits(std::size_t j, bool (*isDigit)(unsigned char) noexcept) const noexcept {
        // In the other modes an underscore ends the number, so "1_000" is read as the number "1"
        // and the word "_000".
        const bool separators = st_.mode == Mode::kDelphi;  // 1_000_000, Delphi 11
        while (j < n_) {
            const auto c = static_cast<unsigned char>(s_[j]);
            if (!isDigit(c) && !(separators && c == '_')) break;
            ++j;
        }
        return j;
    }
    static bool Decimal(unsigned char c) noexcept { return IsDigit(c); }
    static bool Hex(unsigned char c) noexcept { return IsHexDigit(c); }
    static bool Binary(unsigned char c) noexcept { return c == '0' || c == '1'; }
    static bool Octal(unsigned char c) noexcept { return c >= '0' && c <= '7'; }

    std::size_t Number(std::size_t i) {
        std::size_t j = Digits(i + 1, Decimal);
        // In "1..2" the byte after the dot is no digit, so the number is "1" and the dots are left
        // for Punctuation.
        if (At(j) == '.' && IsDigit(At(j + 1))) j = Digits(j + 2, Decimal);  // not "1..2", not "1.e5"
        // The exponent is looked at through k, and j moves only if a digit is found. "1.5e-3" is
        // taken whole, while "2e+" gives "2" and leaves the rest to be scanned.
        if ((At(j) | 0x20) == 'e') {
            std::size_t k = j + 1;
            if (At(k) == '+' || At(k) == '-') ++k;
            if (IsDigit(At(k))) j = Digits(k + 1, Decimal);
        }
        Emit(RunKind::kNumber, i, j);
        Literal();
        return j;
    }
    // "$FF", "%101", "&17": a prefix and at least one digit of its base.
    std::size_t PrefixedNumber(std::size_t i, bool (*isDigit)(unsigned char) noexcept) {
        // Zero means no number, which cannot be mistaken for a result since a match ends at i + 2
        // or later. The first digit is tested without separators, so "$_1" does not count.
        if (!isDigit(At(i + 1))) return 0;
        const std::size_t j = Digits(i + 2, isDigit);
        Emit(RunKind::kNumber, i, j);
        Literal();
        return j;
    }

    // ---- words ----
    std::size_t Identifier(std::size_t i) {
        const std::size_t end = WordEnd(i + 1);
        const WordInfo info = LookUpWord(s_, i, end);
        // Each word carries a bit per mode, so the same word can be reserved in one mode and an
        // ordinary name in another.
        const bool reserved = (info.reservedIn & BitOf(st_.mode)) != 0;
        const RunKind kind = reserved ? ctx_.Reserved(info.word, end) : ctx_.Name(info, end);
        // A plain word is not emitted: it joins the pending text around it.
        if (kind != RunKind::kPlain) Emit(kind, i, end);
        // Set after the word itself is emitted, so the body starts at the byte that follows it.
        if (reserved && info.word == Word::kAsm) st_.inAsm = true;
        return end;
    }

    // ---- punctuation, comments, strings and prefixed numbers ----
    std::size_t Punctuation(std::size_t i) {
        const char c = s_[i];
        const unsigned char next = At(i + 1);
        switch (c) {
            case '{': return OpenBlock(i, 1, Comment::kBrace);
            case '(':
                if (next == '*') return OpenBlock(i, 2, Comment::kParenStar);
                ctx_.Bracket(true, true);
                return i + 1;
            case '/':
                if (next == '/') {
                    // Neither this comment nor a block comment is told to the context, so the
                    // tokens on both sides of one follow each other directly for it.
                    Emit(RunKind::kComment, i, n_);
                    return n_;
                }
                break;
            case '\'':
            case '#':
            case '^': return String(i);
            case '$':
                if (const std::size_t j = PrefixedNumber(i, Hex)) return j;
                break;
            case '%':
                if (const std::size_t j = PrefixedNumber(i, Binary)) return j;
                break;
            case '&':
                if (const std::size_t j = PrefixedNumber(i, Octal)) return j;
                if (kClass[next] == kIdentStart) {  // &begin: an identifier, whatever the word
                    ctx_.EscapedName();
                    return WordEnd(i + 1);
                }
                break;
            case '[': ctx_.Bracket(true, false); return i + 1;
            case ')':
            // Both closers make the same call; only an opening bracket tells the context whether
            // it is round.
            case ']': ctx_.Bracket(false, false); return i + 1;
            case ';': ctx_.Semicolon(); return i + 1;
            case ':':
                // Tested before the single colon, so an assignment never reaches Colon. The ".."
                // below is kept from Dot in the same way.
                if (next == '=') {
                    ctx_.Token(Previous::kPrevOther);
                    return i + 2;
                }
                ctx_.Colon();
                return i + 1;
            case '=': ctx_.Token(Previous::kPrevEquals); return i + 1;
            case '.':
                if (next == '.') {
                    ctx_.Token(Previous::kPrevOther);
                    return i + 2;
                }
                ctx_.Dot();
                return i + 1;
            default: break;
        }
        // Reached by operators and commas, and by "$", "%" and "&" when nothing they can introduce
        // follows.
        ctx_.Token(Previous::kPrevOther);
        return i + 1;
    }

    // ---- asm ----
    // The body of an asm block from i: up to its `end`, a comment, or the line's end.
    std::size_t AsmBody(std::size_t i) {
        std::size_t j = i;
        while (j < n_) {
            const char c = s_[j];
            const unsigned char next = At(j + 1);
            if (c == '{' || (c == '(' && next == '*') || (c == '/' && next == '/')) {
                // The body up to the comment goes out first to keep the runs in order. inAsm stays
                // set, so the main loop calls AsmBody again for what follows the comment.
                Emit(RunKind::kAsm, i, j);
                if (c == '/') {
                    Emit(RunKind::kComment, j, n_);
                    return n_;
                }
                return c == '{' ? OpenBlock(j, 1, Comment::kBrace) : OpenBlock(j, 2, Comment::kParenStar);
            }
            if (c == '\'' || c == '"') {  // a quoted operand: an `end` in it ends nothing
                std::size_t k = j + 1;
                while (k < n_ && s_[k] != c) ++k;
                // A quote without its partner on this line reaches to the line's end and does not
                // carry over to the next.
                j = k < n_ ? k + 1 : n_;
                continue;
            }
            if (kClass[static_cast<unsigned char>(c)] == kIdentStart) {
                const std::size_t end = WordEnd(j + 1);
                // Looks one byte back, so that names such as "@end" or ".end" do not close the
                // block.
                const bool label = j > 0 && (s_[j - 1] == '@' || s_[j - 1] == '.' || s_[j - 1] == '%');
                if (!label && end - j == 3 && (c | 0x20) == 'e' && (s_[j + 1] | 0x20) == 'n' &&
                    (s_[j + 2] | 0x20) == 'd') {
                    Emit(RunKind::kAsm, i, j);
                    Emit(RunKind::kReserved, j, end);
                    st_.inAsm = false;
                    ctx_.AsmEnd();
                    return end;
                }
                // The whole word is stepped over, so the "end" inside "append" is never tested.
                j = end;
                continue;
            }
            if (kClass[static_cast<unsigned char>(c)] == kDigit) {  // 0end is no end
                j = WordEnd(j + 1);
                continue;
            }
            ++j;
        }
        // No end was found, so inAsm remains set and the next line continues the body.
        Emit(RunKind::kAsm, i, n_);
        return n_;
    }

    PascalState& st_;
    DeclarationContext ctx_;
    RunSink& sink_;
    // Start of the bytes that are not yet in any run; everything before it has been added.
    std::size_t plainStart_ = 0;
    // The batch of runs handed to the sink; kept per thread rather than per line, where setting up its
    // 6 KB cost more than scanning a short line.
    using Batch = std::array<Run, 256>;
    // Scanners on one thread share this array, so a sink that scans another line from within Write
    // overwrites the runs it was just given. Threads do not share it.
    static Batch& TheBatch() {
        static thread_local Batch batch;
        return batch;
    }
    Batch& runs_ = TheBatch();
    std::size_t count_ = 0;
};

}  // namespace

// Only the mode depends on the dialect; the other fields keep the defaults of PascalState. A mode
// directive in the source can change it later.
PascalState StartState(PascalDialect dialect) noexcept {
    PascalState state;
    switch (dialect) {
        case PascalDialect::kDelphi: state.mode = Mode::kDelphi; break;
        case PascalDialect::kObjFpc: state.mode = Mode::kObjFpc; break;
        case PascalDialect::kFpc: state.mode = Mode::kFpc; break;
        case PascalDialect::kTp: state.mode = Mode::kTp; break;
    }
    return state;
}

// The scanner lives for this one call. To start in the middle of a text, a caller needs the state
// left by the line before.
void ScanLine(std::string_view line, PascalState& state, RunSink& sink) { Scanner(line, state, sink).Scan(); }

}  // namespace vornikel::pascal
