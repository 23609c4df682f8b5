#include "pascal_scanner.h"

#include <array>

namespace vornikel::pascal {

namespace {

// Where the scanner stands among declarations; PascalState::context.
enum Context : std::uint8_t {
    kNone,
    kHeadName,       // after procedure/function/...: the routine's name
    kHead,           // the rest of the heading: parameters, result type
    kAfterHead,      // after the heading's semicolon: directives may follow
    kDirectiveArgs,  // after a directive, up to its semicolon
    kPropName,       // after `property`: its name
    kProp,           // the rest of a property: type and parts
    kAfterProp,      // after its semicolon: `default;` and hints may follow
    kTypeHead,       // after `= class`, `= record`, ...: up to the body's first member
};

// PascalState::contextFlags
enum : std::uint8_t {
    kExternalArgs = 1,  // in the arguments of `external`: `name` and `index` are directives
    kArgumentNext = 2,  // a property part was just read: the next token is its argument
    kForTarget = 4,     // `helper for` was read: the next name is the type helped
};

// What the last token was; PascalState::previous.
enum Previous : std::uint8_t {
    kPrevNone,
    kPrevIdent,
    kPrevReserved,
    kPrevRoutine,  // procedure, function, ..., property: a name follows
    kPrevClass,
    kPrevOf,
    kPrevPacked,
    kPrevExcept,
    kPrevEnd,
    kPrevStringWord,
    kPrevFor,
    kPrevEquals,
    kPrevSemicolon,
    kPrevColon,
    kPrevDot,
    kPrevOpen,
    kPrevClose,
    kPrevLiteral,
    kPrevOther,
    kPrevBodyStart,  // a class, object, record or interface body begins
    kPrevVisibility,
    kPrevStrict,
    kPrevCaret,  // ^ as a pointer's
};

// The kinds of open blocks (each closed by `end`); two bits each in PascalState::blocks.
enum Block : std::uint8_t { kCodeBlock, kTryBlock, kExceptBlock, kTypeBlock };
constexpr std::uint8_t kKnownBlocks = 32;  // deeper blocks are counted, not told apart

// Byte classes of the main loop.
enum ByteClass : std::uint8_t { kPlainByte, kSpace, kIdentStart, kDigit, kPunct };
constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
            t[c] = kIdentStart;
        else if (c >= '0' && c <= '9')
            t[c] = kDigit;
        else if (c == ' ' || c == '\t')
            t[c] = kSpace;
    }
    for (const char c : std::string_view("{(/'#$%&;:=.,)[]<>+-*@^")) t[static_cast<unsigned char>(c)] = kPunct;
    return t;
}();
// One table for the bytes that go on an identifier: the scanner's most frequent question.
constexpr std::array<bool, 256> kIdentChar = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = kClass[c] == kIdentStart || kClass[c] == kDigit;
    return t;
}();
constexpr bool IsIdentChar(unsigned char c) noexcept { return kIdentChar[c]; }
constexpr bool IsDigit(unsigned char c) noexcept { return static_cast<unsigned>(c - '0') < 10u; }
constexpr bool IsHexDigit(unsigned char c) noexcept {
    return IsDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6u;
}

constexpr bool NestsComments(Mode m) noexcept { return m == Mode::kFpc || m == Mode::kObjFpc; }

class Scanner {
public:
    Scanner(std::string_view line, PascalState& state, RunSink& sink)
        : s_(line), n_(line.size()), st_(state), sink_(sink) {}

    void Scan() {
        std::size_t i = 0;
        if (st_.comment != 0) {
            i = BlockEnd(0);
            Emit(st_.directive ? RunKind::kDirective : RunKind::kComment, 0, i);
        } else if (st_.multiQuotes != 0) {
            i = MultiLineStringGoesOn();
        }
        while (i < n_) {
            if (st_.inAsm) {
                i = AsmBody(i);
                continue;
            }
            const auto c = static_cast<unsigned char>(s_[i]);
            switch (kClass[c]) {
                case kSpace:
                case kPlainByte: do { ++i;
                    } while (i < n_ && kClass[static_cast<unsigned char>(s_[i])] <= kSpace);
                    break;
                case kIdentStart: i = Identifier(i); break;
                case kDigit: i = Number(i); break;
                default: i = Punctuation(i); break;
            }
        }
        FlushPlain(n_);
        if (count_ > 0) sink_.Write(std::span<const Run>(runs_.data(), count_));
    }

private:
    // ---- runs ----
    void Add(RunKind kind, std::size_t from, std::size_t to) {
        if (count_ == runs_.size()) {
            sink_.Write(std::span<const Run>(runs_.data(), count_));
            count_ = 0;
        }
        runs_[count_++] = {kind, s_.substr(from, to - from)};
    }
    void FlushPlain(std::size_t to) {
        if (plainStart_ < to) Add(RunKind::kPlain, plainStart_, to);
        plainStart_ = to;
    }
    void Emit(RunKind kind, std::size_t from, std::size_t to) {
        FlushPlain(from);
        if (from < to) Add(kind, from, to);
        plainStart_ = to;
    }

    unsigned char At(std::size_t j) const noexcept { return j < n_ ? static_cast<unsigned char>(s_[j]) : 0; }
    std::size_t SkipSpace(std::size_t j) const noexcept {
        while (j < n_ && kClass[static_cast<unsigned char>(s_[j])] == kSpace) ++j;
        return j;
    }
    std::size_t WordEnd(std::size_t j) const noexcept {
        while (j < n_ && IsIdentChar(static_cast<unsigned char>(s_[j]))) ++j;
        return j;
    }
    // The word that starts at the first non-blank byte from j, on this line.
    WordInfo NextWord(std::size_t j) const noexcept {
        j = SkipSpace(j);
        if (j >= n_ || kClass[static_cast<unsigned char>(s_[j])] != kIdentStart) return {};
        return LookUpWord(s_, j, WordEnd(j));
    }
    unsigned char NextByte(std::size_t j) const noexcept { return At(SkipSpace(j)); }

    // ---- blocks ----
    void Push(Block b) {
        if (st_.blockDepth < kKnownBlocks) st_.blocks = (st_.blocks << 2) | b;
        if (st_.blockDepth < 255) ++st_.blockDepth;
    }
    void Pop() {
        if (st_.blockDepth == 0) return;
        if (st_.blockDepth <= kKnownBlocks) st_.blocks >>= 2;
        --st_.blockDepth;
    }
    int Top() const noexcept {
        if (st_.blockDepth == 0) return -1;
        if (st_.blockDepth > kKnownBlocks) return kCodeBlock;
        return static_cast<int>(st_.blocks & 3u);
    }
    void Enter(Context c) {
        st_.context = c;
        st_.bracketDepth = 0;
        st_.contextFlags = 0;
    }
    // A type's body begins: its first member is read next.
    void OpenTypeBody() {
        Push(kTypeBlock);
        Enter(kNone);
        st_.previous = kPrevBodyStart;
    }

    // ---- comments and directives ----
    // From j inside the open block comment: just past its closing characters, or the line's end.
    std::size_t BlockEnd(std::size_t j) {
        const bool nests = NestsComments(st_.mode);
        if (st_.comment == 1) {
            for (; j < n_; ++j) {
                const char c = s_[j];
                if (c == '}') {
                    if (!nests || --st_.commentDepth == 0) {
                        st_.comment = 0;
                        st_.commentDepth = 0;
                        return j + 1;
                    }
                } else if (c == '{' && nests && st_.commentDepth < 255) {
                    ++st_.commentDepth;
                }
            }
            return n_;
        }
        while (j < n_) {
            const char c = s_[j];
            if (c == '*' && At(j + 1) == ')') {
                if (!nests || --st_.commentDepth == 0) {
                    st_.comment = 0;
                    st_.commentDepth = 0;
                    return j + 2;
                }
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
    std::size_t OpenBlock(std::size_t i, std::size_t open, std::uint8_t which) {
        st_.comment = which;
        st_.commentDepth = 1;
        st_.directive = At(i + open) == '$';
        if (st_.directive) ReadModeDirective(i + open + 1);
        const std::size_t end = BlockEnd(i + open);
        Emit(st_.directive ? RunKind::kDirective : RunKind::kComment, i, end);
        return end;
    }

    // {$mode NAME} switches the mode where it stands, as it does for the compiler.
    void ReadModeDirective(std::size_t j) {
        const std::size_t end = WordEnd(j);
        if (end - j != 4) return;
        const std::string_view w = s_.substr(j, 4);
        if ((w[0] | 0x20) != 'm' || (w[1] | 0x20) != 'o' || (w[2] | 0x20) != 'd' || (w[3] | 0x20) != 'e') return;
        const std::size_t k = SkipSpace(end);
        Mode mode;
        if (ModeNamed(s_.substr(k, WordEnd(k) - k), mode)) st_.mode = mode;
    }

    // ---- strings ----
    // The end of a control character constant (#13, #$0D, #%1101, #&15) at j, or j when there is none.
    std::size_t ControlCharEnd(std::size_t j) const noexcept {
        std::size_t k = j + 1;
        const unsigned char c = At(k);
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
            if (quotes >= 3 && quotes % 2 == 1 && SkipSpace(k) == n_) {
                // A multi-line string opens: it runs on until a line starts with as many apostrophes.
                st_.multiQuotes = static_cast<std::uint8_t>(quotes < 255 ? quotes : 255);
                Emit(RunKind::kString, i, n_);
                return n_;
            }
        }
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
            } else if (At(j) == '^' && j + 1 < n_ && (j > i || CaretIsCharacter())) {
                j += 2;  // ^M: the character 13, within a string or opening one
            } else {
                break;
            }
        }
        if (j == i) {  // a "#" without digits, or a pointer's "^"
            Other();
            if (s_[i] == '^') st_.previous = kPrevCaret;
            return i + 1;
        }
        Emit(RunKind::kString, i, j);
        Literal();
        return j;
    }

    // Whether a "^" that is not inside a string opens a character constant (^M) rather than a pointer
    // type or dereference: the compiler's rule, with its block types guessed from the section.
    bool CaretIsCharacter() const noexcept {
        switch (static_cast<Previous>(st_.previous)) {
            case kPrevIdent:
            case kPrevClose:
            case kPrevColon:
            case kPrevCaret:
            case kPrevStringWord:
            case kPrevRoutine: return false;          // p^, f()^, x: ^T, p^^
            case kPrevOf: return st_.blockDepth > 0;  // `case c of ^M:`, not `array of ^T`
            default: break;
        }
        if (st_.context != kNone && st_.context != kAfterHead && st_.context != kAfterProp) return false;
        return !st_.typeSection || (st_.blockDepth > 0 && Top() != kTypeBlock);
    }

    // A line inside a multi-line string: it closes at the first bytes when they are its apostrophes.
    std::size_t MultiLineStringGoesOn() {
        const std::size_t j = SkipSpace(0);
        std::size_t k = j;
        while (k < n_ && s_[k] == '\'') ++k;
        if (k - j == st_.multiQuotes) {
            st_.multiQuotes = 0;
            Emit(RunKind::kString, 0, k);
            Literal();
            return k;
        }
        Emit(RunKind::kString, 0, n_);
        return n_;
    }

    void Literal() {
        st_.previous = kPrevLiteral;
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
    }

    // ---- numbers ----
    std::size_t Digits(std::size_t j, bool (*isDigit)(unsigned char) noexcept) const noexcept {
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
        if (At(j) == '.' && IsDigit(At(j + 1))) j = Digits(j + 2, Decimal);  // not "1..2", not "1.e5"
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
        const bool reserved = (info.reservedIn & BitOf(st_.mode)) != 0;
        const RunKind kind = reserved ? Reserved(info.word, end) : Name(info, end);
        if (kind != RunKind::kPlain) Emit(kind, i, end);
        if (reserved && info.word == Word::kAsm) st_.inAsm = true;
        return end;
    }

    static bool EndsDeclarationPart(Word w) noexcept {
        return w != Word::kOther && w != Word::kOf && w != Word::kObject && w != Word::kString && w != Word::kPacked &&
               w != Word::kFor && w != Word::kTo;
    }

    // A reserved word: what it does to the context. Always bold.
    RunKind Reserved(Word w, std::size_t end) {
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
        switch (st_.context) {
            case kHeadName:
            case kHead:
            case kPropName:
            case kProp:
                if (st_.bracketDepth > 0 || !EndsDeclarationPart(w)) {
                    st_.previous = PreviousFor(w);
                    return RunKind::kReserved;
                }
                Enter(kNone);
                break;
            case kAfterHead:
            case kDirectiveArgs:
            case kAfterProp: Enter(kNone); break;
            case kTypeHead:
                if (st_.bracketDepth > 0) {
                    st_.previous = kPrevReserved;
                    return RunKind::kReserved;
                }
                if (w == Word::kFor) {
                    st_.contextFlags |= kForTarget;
                    st_.previous = kPrevFor;
                    return RunKind::kReserved;
                }
                if (w == Word::kOf) {  // `class of T`: no body
                    Enter(kNone);
                    st_.previous = kPrevOf;
                    return RunKind::kReserved;
                }
                OpenTypeBody();
                break;
            default: break;
        }
        const Previous before = static_cast<Previous>(st_.previous);
        // Which section a declaration at the top level starts: in a type section ^T is a pointer type,
        // elsewhere ^M may be a character. A routine's heading as a type (`= procedure`) starts none.
        if (st_.blockDepth == 0 && before != kPrevEquals && before != kPrevColon) {
            switch (w) {
                case Word::kType: st_.typeSection = true; break;
                case Word::kVar:
                case Word::kConst:
                case Word::kLabel:
                case Word::kSectionStart:
                case Word::kBegin:
                case Word::kProcedure:
                case Word::kFunction:
                case Word::kConstructor:
                case Word::kDestructor:
                case Word::kOperator:
                case Word::kImplementation:
                case Word::kInterface: st_.typeSection = false; break;
                default: break;
            }
        }
        switch (w) {
            case Word::kProcedure:
            case Word::kFunction:
            case Word::kConstructor:
            case Word::kDestructor:
            case Word::kOperator: Enter(kHeadName); break;
            case Word::kProperty: Enter(kPropName); break;
            case Word::kClass:
            case Word::kObject:
            case Word::kInterface:
            case Word::kDispinterface:
                if (before == kPrevEquals || before == kPrevPacked) {
                    Enter(kTypeHead);
                } else if (w == Word::kInterface) {
                    // The unit's interface part: whatever blocks were miscounted before are forgotten.
                    st_.blockDepth = 0;
                    st_.blocks = 0;
                }
                break;
            case Word::kRecord: Enter(kTypeHead); break;
            case Word::kType:
                if (before == kPrevEquals && NextWord(end).word == Word::kHelper) Enter(kTypeHead);
                break;
            case Word::kBegin: Push(kCodeBlock); break;
            case Word::kCase:
                if (Top() != kTypeBlock) Push(kCodeBlock);  // a record's variant part has no end of its own
                break;
            case Word::kTry: Push(kTryBlock); break;
            case Word::kExcept:
                if (Top() == kTryBlock) st_.blocks = (st_.blocks & ~std::uint64_t{3}) | kExceptBlock;
                break;
            case Word::kEnd: Pop(); break;
            case Word::kImplementation:
                st_.blockDepth = 0;
                st_.blocks = 0;
                break;
            default: break;
        }
        if (st_.context == kHeadName || st_.context == kPropName) {
            st_.previous = kPrevRoutine;  // the name follows
        } else if (st_.context == kTypeHead) {
            st_.previous = kPrevReserved;
        } else {
            st_.previous = PreviousFor(w);
        }
        return RunKind::kReserved;
    }

    static Previous PreviousFor(Word w) noexcept {
        switch (w) {
            case Word::kClass: return kPrevClass;
            case Word::kOf: return kPrevOf;
            case Word::kPacked: return kPrevPacked;
            case Word::kExcept: return kPrevExcept;
            case Word::kEnd: return kPrevEnd;
            case Word::kString: return kPrevStringWord;
            case Word::kFor: return kPrevFor;
            default: return kPrevReserved;
        }
    }

    // An identifier: a directive word where it acts as one, else plain.
    RunKind Name(const WordInfo& info, std::size_t end) {
        const Previous before = static_cast<Previous>(st_.previous);
        st_.previous = kPrevIdent;
        const bool argument = (st_.contextFlags & kArgumentNext) != 0;
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
        const std::uint16_t g = info.groups;
        if (g == 0 && info.word == Word::kOther && st_.context != kPropName && st_.context != kTypeHead &&
            st_.context != kAfterHead && st_.context != kAfterProp) {
            return RunKind::kPlain;  // most identifiers: no part in any context
        }
        switch (st_.context) {
            case kHeadName:
                if (before == kPrevRoutine || before == kPrevDot || before == kPrevOther) return RunKind::kPlain;
                return (g & kRoutineDirective) ? RunKind::kDirectiveWord : RunKind::kPlain;
            case kHead:
                if (st_.bracketDepth == 0 && before != kPrevColon && before != kPrevDot && (g & kRoutineDirective)) {
                    return RunKind::kDirectiveWord;
                }
                return RunKind::kPlain;
            case kAfterHead:
                if (g & kRoutineDirective) {
                    Enter(kDirectiveArgs);
                    if (g & kOpensExternal) st_.contextFlags = kExternalArgs;
                    return RunKind::kDirectiveWord;
                }
                Enter(kNone);
                break;
            case kDirectiveArgs:
                if ((st_.contextFlags & kExternalArgs) && (g & kExternalPart) && before != kPrevDot) {
                    return RunKind::kDirectiveWord;
                }
                return RunKind::kPlain;
            case kPropName: st_.context = kProp; return RunKind::kPlain;
            case kProp:
                if (st_.bracketDepth == 0 && !argument && before != kPrevColon && before != kPrevDot &&
                    (g & kPropertyPart)) {
                    if (g & kPropertyArgument) st_.contextFlags |= kArgumentNext;
                    return RunKind::kDirectiveWord;
                }
                return RunKind::kPlain;
            case kAfterProp:
                if ((g & kHint) || info.word == Word::kDefault) {
                    return RunKind::kDirectiveWord;
                }
                Enter(kNone);
                break;
            case kTypeHead:
                if (st_.bracketDepth > 0) return RunKind::kPlain;
                if ((st_.contextFlags & kForTarget) && (before == kPrevFor || before == kPrevDot))
                    return RunKind::kPlain;
                if (!(st_.contextFlags & kForTarget) &&
                    (info.word == Word::kSealed || info.word == Word::kAbstract || info.word == Word::kHelper)) {
                    return RunKind::kDirectiveWord;
                }
                OpenTypeBody();
                return Name(info, end);
            default: break;
        }
        return InStatementsOrMembers(info, end, before);
    }

    RunKind InStatementsOrMembers(const WordInfo& info, std::size_t end, Previous before) {
        const std::uint16_t g = info.groups;
        const int top = Top();
        if ((g & kVisibility) && top == kTypeBlock &&
            (before == kPrevSemicolon || before == kPrevBodyStart || before == kPrevVisibility ||
             before == kPrevStrict)) {
            const unsigned char next = NextByte(end);
            if (next != ':' && next != ',' && next != '.' && next != '(' && next != '[' && next != '=') {
                st_.previous = kPrevVisibility;
                return RunKind::kDirectiveWord;
            }
        }
        switch (info.word) {
            case Word::kStrict: {
                const WordInfo next = NextWord(end);
                if (top == kTypeBlock && (next.groups & kVisibility) && next.word == Word::kOther &&
                    !(next.groups & kRoutineDirective)) {
                    st_.previous = kPrevStrict;
                    return RunKind::kDirectiveWord;
                }
                break;
            }
            case Word::kOn:
                if (top == kExceptBlock && (before == kPrevExcept || before == kPrevSemicolon) &&
                    kClass[NextByte(end)] == kIdentStart) {
                    return RunKind::kDirectiveWord;
                }
                break;
            case Word::kReference:
                if (NextWord(end).word == Word::kTo) return RunKind::kDirectiveWord;
                break;
            case Word::kAbsolute:
                if (before == kPrevIdent || before == kPrevClose || before == kPrevStringWord) {
                    const unsigned char next = NextByte(end);
                    if (kClass[next] == kIdentStart || kClass[next] == kDigit || next == '$') {
                        return RunKind::kDirectiveWord;
                    }
                }
                break;
            case Word::kOperator:  // Delphi's `class operator`, where the word is not reserved
                if (before == kPrevClass) {
                    Enter(kHeadName);
                    st_.previous = kPrevRoutine;
                    return RunKind::kDirectiveWord;
                }
                break;
            default: break;
        }
        if ((g & kHint) && (before == kPrevIdent || before == kPrevClose || before == kPrevEnd ||
                            before == kPrevLiteral || before == kPrevStringWord)) {
            const unsigned char next = NextByte(end);
            if (next == ';' || next == '\'') return RunKind::kDirectiveWord;
        }
        return RunKind::kPlain;
    }

    // ---- punctuation, comments, strings and prefixed numbers ----
    std::size_t Punctuation(std::size_t i) {
        const char c = s_[i];
        const unsigned char next = At(i + 1);
        switch (c) {
            case '{': return OpenBlock(i, 1, 1);
            case '(':
                if (next == '*') return OpenBlock(i, 2, 2);
                Bracket(true, true);
                return i + 1;
            case '/':
                if (next == '/') {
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
                    st_.previous = kPrevIdent;
                    st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
                    if (st_.context == kPropName) st_.context = kProp;
                    return WordEnd(i + 1);
                }
                break;
            case '[': Bracket(true, false); return i + 1;
            case ')':
            case ']': Bracket(false, false); return i + 1;
            case ';': Semicolon(); return i + 1;
            case ':':
                if (next == '=') {
                    Other();
                    return i + 2;
                }
                if (st_.context == kHeadName && st_.bracketDepth == 0) st_.context = kHead;
                st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
                st_.previous = kPrevColon;
                return i + 1;
            case '=':
                st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
                st_.previous = kPrevEquals;
                return i + 1;
            case '.':
                if (next == '.') {
                    Other();
                    return i + 2;
                }
                st_.previous = kPrevDot;
                return i + 1;
            default: break;
        }
        Other();
        return i + 1;
    }

    void Other() {
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
        st_.previous = kPrevOther;
    }

    void Bracket(bool open, bool paren) {
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
        st_.previous = open ? kPrevOpen : kPrevClose;
        if (st_.context == kNone || st_.context == kAfterHead || st_.context == kAfterProp) return;
        if (open) {
            if (paren && st_.context == kHeadName) st_.context = kHead;
            if (st_.context == kPropName) st_.context = kProp;
            if (st_.bracketDepth < 255) ++st_.bracketDepth;
        } else if (st_.bracketDepth > 0) {
            --st_.bracketDepth;
        }
    }

    void Semicolon() {
        st_.contextFlags &= static_cast<std::uint8_t>(~kArgumentNext);
        st_.previous = kPrevSemicolon;
        if (st_.bracketDepth > 0) return;
        switch (st_.context) {
            case kHeadName:
            case kHead:
            case kDirectiveArgs: Enter(kAfterHead); break;
            case kPropName:
            case kProp: Enter(kAfterProp); break;
            case kTypeHead: Enter(kNone); break;  // a forward declaration, or `class(TParent);`
            default: break;
        }
    }

    // ---- asm ----
    // The body of an asm block from i: up to its `end`, a comment, or the line's end.
    std::size_t AsmBody(std::size_t i) {
        std::size_t j = i;
        while (j < n_) {
            const char c = s_[j];
            const unsigned char next = At(j + 1);
            if (c == '{' || (c == '(' && next == '*') || (c == '/' && next == '/')) {
                Emit(RunKind::kAsm, i, j);
                if (c == '/') {
                    Emit(RunKind::kComment, j, n_);
                    return n_;
                }
                return OpenBlock(j, c == '{' ? 1 : 2, c == '{' ? 1 : 2);
            }
            if (c == '\'' || c == '"') {  // a quoted operand: an `end` in it ends nothing
                std::size_t k = j + 1;
                while (k < n_ && s_[k] != c) ++k;
                j = k < n_ ? k + 1 : n_;
                continue;
            }
            if (kClass[static_cast<unsigned char>(c)] == kIdentStart) {
                const std::size_t end = WordEnd(j + 1);
                const bool label = j > 0 && (s_[j - 1] == '@' || s_[j - 1] == '.' || s_[j - 1] == '%');
                if (!label && end - j == 3 && (c | 0x20) == 'e' && (s_[j + 1] | 0x20) == 'n' &&
                    (s_[j + 2] | 0x20) == 'd') {
                    Emit(RunKind::kAsm, i, j);
                    Emit(RunKind::kReserved, j, end);
                    st_.inAsm = false;
                    st_.previous = kPrevEnd;
                    return end;
                }
                j = end;
                continue;
            }
            if (kClass[static_cast<unsigned char>(c)] == kDigit) {  // 0end is no end
                j = WordEnd(j + 1);
                continue;
            }
            ++j;
        }
        Emit(RunKind::kAsm, i, n_);
        return n_;
    }

    std::string_view s_;
    std::size_t n_;
    PascalState& st_;
    RunSink& sink_;
    std::size_t plainStart_ = 0;
    // The batch of runs handed to the sink; kept per thread rather than per line, where setting up its
    // 6 KB cost more than scanning a short line.
    using Batch = std::array<Run, 256>;
    static Batch& TheBatch() {
        static thread_local Batch batch;
        return batch;
    }
    Batch& runs_ = TheBatch();
    std::size_t count_ = 0;
};

}  // namespace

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

void ScanLine(std::string_view line, PascalState& state, RunSink& sink) { Scanner(line, state, sink).Scan(); }

}  // namespace vornikel::pascal
