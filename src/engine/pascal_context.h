// The Pascal scanner's declaration context: the small machine that tells a directive word (`read` in a
// property, `overload` after a heading) from the same word used as a name (`Read(F)`). The lexer
// (pascal_scanner.cpp) reads the tokens and tells it each one: a word it asks about, punctuation it only
// reports. It moves PascalState's DeclarationState (pascal_state.h) and looks ahead on the line through
// LineText (pascal_line.h). Inline, and included by the lexer alone: it is asked about every token.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kinds.h"
#include "pascal_line.h"
#include "pascal_state.h"
#include "pascal_words.h"

namespace vornikel::pascal {

class DeclarationContext {
public:
    using enum Context;
    using enum Previous;

    DeclarationContext(const LineText& line, DeclarationState& state) noexcept : line_(line), st_(state) {}

    // A token that leaves the context as it is: what it was is kept, and a property part's argument, if
    // one was due, has been read.
    void Token(Previous p) noexcept {
        st_.argumentNext = false;
        st_.previous = p;
    }
    void Dot() noexcept { st_.previous = kPrevDot; }
    void Colon() noexcept {
        if (st_.context == kHeadName && st_.bracketDepth == 0) st_.context = kHead;
        Token(kPrevColon);
    }
    // &begin: an identifier, whatever the word.
    void EscapedName() noexcept {
        Token(kPrevIdent);
        if (st_.context == kPropName) st_.context = kProp;
    }
    // The `end` that closes an asm body.
    void AsmEnd() noexcept { st_.previous = kPrevEnd; }

    void Bracket(bool open, bool paren) noexcept {
        Token(open ? kPrevOpen : kPrevClose);
        if (st_.context == kNone || st_.context == kAfterHead || st_.context == kAfterProp) return;
        if (open) {
            if (paren && st_.context == kHeadName) st_.context = kHead;
            if (st_.context == kPropName) st_.context = kProp;
            if (st_.bracketDepth < 255) ++st_.bracketDepth;
        } else if (st_.bracketDepth > 0) {
            --st_.bracketDepth;
        }
    }

    void Semicolon() noexcept {
        Token(kPrevSemicolon);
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

    // Whether a "^" that is not inside a string opens a character constant (^M) rather than a pointer
    // type or dereference: the compiler's rule, with its block types guessed from the section.
    bool CaretIsCharacter() const noexcept {
        switch (st_.previous) {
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

    // A reserved word ending at `end`: what it does to the context. Always bold.
    RunKind Reserved(Word w, std::size_t end) {
        switch (st_.context) {
            case kHeadName:
            case kHead:
            case kPropName:
            case kProp:
                if (st_.bracketDepth > 0 || !EndsDeclarationPart(w)) {
                    Token(PreviousFor(w));
                    return RunKind::kReserved;
                }
                Enter(kNone);
                break;
            case kAfterHead:
            case kDirectiveArgs:
            case kAfterProp: Enter(kNone); break;
            case kTypeHead:
                if (st_.bracketDepth > 0) {
                    Token(kPrevReserved);
                    return RunKind::kReserved;
                }
                if (w == Word::kFor) {
                    st_.forTarget = true;
                    Token(kPrevFor);
                    return RunKind::kReserved;
                }
                if (w == Word::kOf) {  // `class of T`: no body
                    Enter(kNone);
                    Token(kPrevOf);
                    return RunKind::kReserved;
                }
                OpenTypeBody();
                break;
            default: break;
        }
        const Previous before = st_.previous;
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
                if (before == kPrevEquals && line_.NextWord(end).word == Word::kHelper) Enter(kTypeHead);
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
            Token(kPrevRoutine);  // the name follows
        } else if (st_.context == kTypeHead) {
            Token(kPrevReserved);
        } else {
            Token(PreviousFor(w));
        }
        return RunKind::kReserved;
    }

    // An identifier ending at `end`: a directive word where it acts as one, else plain.
    RunKind Name(const WordInfo& info, std::size_t end) {
        const Previous before = st_.previous;
        const bool argument = st_.argumentNext;
        Token(kPrevIdent);
        const std::uint16_t g = info.groups;
        if (g == 0 && info.word == Word::kOther && st_.context != kPropName && st_.context != kTypeHead &&
            st_.context != kAfterHead && st_.context != kAfterProp) {
            return RunKind::kPlain;  // most identifiers: no part in any context
        }
        switch (st_.context) {
            case kHeadName:
                // Right after the routine word the word is the routine's name (`procedure Register;`).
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
                    if (g & kOpensExternal) st_.externalArgs = true;
                    return RunKind::kDirectiveWord;
                }
                Enter(kNone);
                break;
            case kDirectiveArgs:
                if (st_.externalArgs && (g & kExternalPart) && before != kPrevDot) return RunKind::kDirectiveWord;
                return RunKind::kPlain;
            case kPropName: st_.context = kProp; return RunKind::kPlain;
            case kProp:
                if (st_.bracketDepth == 0 && !argument && before != kPrevColon && before != kPrevDot &&
                    (g & kPropertyPart)) {
                    if (g & kPropertyArgument) st_.argumentNext = true;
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
                if (st_.forTarget && (before == kPrevFor || before == kPrevDot)) return RunKind::kPlain;
                if (!st_.forTarget &&
                    (info.word == Word::kSealed || info.word == Word::kAbstract || info.word == Word::kHelper)) {
                    return RunKind::kDirectiveWord;
                }
                // The body's first member: read as any member is right after the body's start.
                OpenTypeBody();
                Token(kPrevIdent);
                return InStatementsOrMembers(info, end, kPrevBodyStart);
            default: break;
        }
        return InStatementsOrMembers(info, end, before);
    }

private:
    // The kinds of open blocks (each closed by `end`); two bits each in DeclarationState::blocks.
    enum Block : std::uint8_t { kCodeBlock, kTryBlock, kExceptBlock, kTypeBlock };
    static constexpr std::uint8_t kKnownBlocks = 32;  // deeper blocks are counted, not told apart

    void Push(Block b) noexcept {
        if (st_.blockDepth < kKnownBlocks) st_.blocks = (st_.blocks << 2) | b;
        if (st_.blockDepth < 255) ++st_.blockDepth;
    }
    void Pop() noexcept {
        if (st_.blockDepth == 0) return;
        if (st_.blockDepth <= kKnownBlocks) st_.blocks >>= 2;
        --st_.blockDepth;
    }
    int Top() const noexcept {
        if (st_.blockDepth == 0) return -1;
        if (st_.blockDepth > kKnownBlocks) return kCodeBlock;
        return static_cast<int>(st_.blocks & 3u);
    }
    void Enter(Context c) noexcept {
        st_.context = c;
        st_.bracketDepth = 0;
        st_.externalArgs = false;
        st_.argumentNext = false;
        st_.forTarget = false;
    }
    // A type's body begins: its first member is read next.
    void OpenTypeBody() noexcept {
        Push(kTypeBlock);
        Enter(kNone);
        st_.previous = kPrevBodyStart;
    }

    static bool EndsDeclarationPart(Word w) noexcept {
        return w != Word::kOther && w != Word::kOf && w != Word::kObject && w != Word::kString && w != Word::kPacked &&
               w != Word::kFor && w != Word::kTo;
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

    RunKind InStatementsOrMembers(const WordInfo& info, std::size_t end, Previous before) {
        const std::uint16_t g = info.groups;
        const int top = Top();
        if ((g & kVisibility) && top == kTypeBlock &&
            (before == kPrevSemicolon || before == kPrevBodyStart || before == kPrevVisibility ||
             before == kPrevStrict)) {
            const unsigned char next = line_.NextByte(end);
            if (next != ':' && next != ',' && next != '.' && next != '(' && next != '[' && next != '=') {
                st_.previous = kPrevVisibility;
                return RunKind::kDirectiveWord;
            }
        }
        switch (info.word) {
            case Word::kStrict: {
                const WordInfo next = line_.NextWord(end);
                if (top == kTypeBlock && (next.groups & kVisibility) && next.word == Word::kOther &&
                    !(next.groups & kRoutineDirective)) {
                    st_.previous = kPrevStrict;
                    return RunKind::kDirectiveWord;
                }
                break;
            }
            case Word::kOn:
                if (top == kExceptBlock && (before == kPrevExcept || before == kPrevSemicolon) &&
                    kClass[line_.NextByte(end)] == kIdentStart) {
                    return RunKind::kDirectiveWord;
                }
                break;
            case Word::kReference:
                if (line_.NextWord(end).word == Word::kTo) return RunKind::kDirectiveWord;
                break;
            case Word::kAbsolute:
                if (before == kPrevIdent || before == kPrevClose || before == kPrevStringWord) {
                    const unsigned char next = line_.NextByte(end);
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
            const unsigned char next = line_.NextByte(end);
            if (next == ';' || next == '\'') return RunKind::kDirectiveWord;
        }
        return RunKind::kPlain;
    }

    const LineText& line_;
    DeclarationState& st_;
};

}  // namespace vornikel::pascal
