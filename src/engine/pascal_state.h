// What the Pascal scanner carries from one line to the next: PascalState, a small value the caller keeps
// between lines. Its first part belongs to the lexer (pascal_scanner.cpp): the mode, an open comment or
// multi-line string, an asm body. Its second, DeclarationState, belongs to the declaration context
// (pascal_context.h), which alone moves it.
#pragma once

#include <cstdint>

#include "pascal_words.h"

namespace vornikel::pascal {

// An open block comment or compiler directive, by the bytes that opened it.
enum class Comment : std::uint8_t { kNone, kBrace, kParenStar };

// Where the scanner stands among declarations.
enum class Context : std::uint8_t {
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

// What the last token was.
enum class Previous : std::uint8_t {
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

// The little the scanner knows of the declarations around it.
struct DeclarationState {
    Context context = Context::kNone;
    std::uint8_t bracketDepth = 0;  // within the context
    // Set within a context, cleared with it:
    bool externalArgs = false;  // in the arguments of `external`: `name` and `index` are directives
    bool argumentNext = false;  // a property part was just read: the next token is its argument
    bool forTarget = false;     // `helper for` was read: the next name is the type helped
    Previous previous = Previous::kPrevNone;
    std::uint8_t blockDepth = 0;
    bool typeSection = false;  // in a type section, where ^T is a pointer type
    std::uint64_t blocks = 0;  // the kinds of the open blocks, two bits each, innermost lowest
};

// All zero but the mode at a document's start.
struct PascalState {
    Mode mode = Mode::kDelphi;
    Comment comment = Comment::kNone;
    std::uint8_t commentDepth = 0;  // its nesting, where the mode nests comments
    bool directive = false;         // the open block is a compiler directive
    bool inAsm = false;             // inside an asm body
    std::uint8_t multiQuotes = 0;   // an open multi-line string: the count of apostrophes that close it
    DeclarationState declarations;
};
// A caller may copy it per line: it stays as small as it was with its fields as plain bytes.
static_assert(sizeof(PascalState) == 24);

}  // namespace vornikel::pascal
