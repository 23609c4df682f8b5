// The highlighter of lines, compiled twice by line_highlighter.cpp: inside namespace detail::generic
// for the baseline, and inside detail::avx2 under the compiler's target pragma for AVX2. It names only
// what byte_classes.h and line_highlighter.h declare; LoadWindow and Copy64 exist once per instruction
// set there, and each copy of the loop finds its own. Everything it calls from outside is compiled for
// the baseline, so no wide instruction can reach a processor without them.
//
// One pass over each line, or over a stretch of whole lines (a document's: HighlightText), whose line
// ends are found as the bytes are classified, so that a window may hold many short lines and the reader
// need not find them first. A line is taken in windows of up to 63 bytes, classified at once into bit
// masks. Between "other" bytes (comment and string characters, bytes the format escapes) nothing changes
// state: those stretches are copied as they are, and only words of letters that end in a delimiter
// TrimWord removes are looked up; a reserved word gets the bold markup around it, its delimiter
// included. Other bytes take the byte-by-byte path, one at a time.
//
// Why it is written this way: taken byte by byte, ParseString ran at about 460 MB/s, a third of a plain
// escaping copy of the same lines. The windows, masks and branch-free lookups made that 710 to 720 MB/s
// with SSE2, and AVX2 805 to 830 MB/s, about half of the copy (README, "Speed").

// Stores the four flags (each 0 or 1) in one store: the caller reads them back at once, and a word read
// from several byte stores cannot be forwarded, a stall at every line. At ParseString's return perf put a
// third of its samples on that stall.
inline void StoreFlags(LexFlags& flags, std::uint32_t inString, std::uint32_t inLineComment,
                       std::uint32_t inBraceComment, std::uint32_t inStarComment) noexcept {
    static_assert(sizeof(LexFlags) == sizeof(std::uint32_t) && offsetof(LexFlags, inStarComment) == 3);
    constexpr bool little = std::endian::native == std::endian::little;
    const std::uint32_t word = little ? inString | inLineComment << 8 | inBraceComment << 16 | inStarComment << 24
                                      : inString << 24 | inLineComment << 16 | inBraceComment << 8 | inStarComment;
    std::memcpy(static_cast<void*>(&flags), &word, sizeof word);
}

// Puts the bold markup (`on`, `off`: padded, with their sizes) around the `len` bytes before p (a
// reserved word and its delimiter, at most kBoldedMost bytes, written already) when `hit` is 1, and
// changes nothing when it is 0: then every store lands in the free room after p. Returns the new end.
// Fixed-size copies, and no branch on a lookup's answer: whether a word is reserved follows no pattern
// a branch predictor could learn. For the words that are written before they are looked up: one that
// began in an earlier window, and one before a comment's opening.
template <std::size_t kPad>
[[gnu::always_inline]] inline char* MarkBold(char* p, std::size_t len, std::size_t hit, const char* on,
                                             std::size_t onSize, const char* off, std::size_t offSize) noexcept {
    const std::size_t all = 0 - hit;  // every bit, or none
    char* const word = p - (len & all);
    char saved[kBoldedMost];
    std::memcpy(saved, word, kBoldedMost);
    std::memcpy(word, on, kPad);
    std::memcpy(word + (onSize & all), saved, kBoldedMost);
    std::memcpy(word + ((onSize + len) & all), off, kPad);
    return word + ((onSize + len + offSize) & all);
}

// Whether the word of letters that ends before window[e] and starts in the window is reserved (1 or 0),
// without a branch on the answer; `first` is set to where it starts. `nonLetter`: the window's bytes
// that are no letter. The word starts after the nearest of them before it, or at the window's start
// when there is none (the caller knows that a line starts there); one whose nearest non-letter is no
// delimiter takes it in and is no reserved word.
[[gnu::always_inline]] inline std::size_t WordInWindowIsReserved(const char* window, std::uint64_t nonLetter,
                                                                 std::size_t e,
                                                                 const ReservedWordIndex::KeyProbe& probe,
                                                                 std::size_t& first) noexcept {
    const std::uint64_t lower = nonLetter & ((std::uint64_t{1} << e) - 1);
    first = lower != 0 ? 64 - static_cast<std::size_t>(__builtin_clzll(lower)) : 0;
    const std::size_t afterDelimiter = lower != 0 ? kIsDelimiter[static_cast<unsigned char>(window[first - 1])] : 1;
    const WordKey key(window + first, e - first);
    return afterDelimiter & std::size_t{probe.ContainsKey(key.low, key.high)};
}

// 1 when the word that ends before byte e of a window of `len` bytes takes the byte there (its trimmed
// delimiter) into its bold markup, 0 when it ends at a line's end (see MarkReservedWords).
template <bool kText>
[[gnu::always_inline]] inline std::size_t WithDelimiter(std::size_t e, std::size_t len, std::uint64_t trim) noexcept {
    if constexpr (kText) {
        return (trim >> e) & 1;
    } else {
        return e < len ? 1 : 0;
    }
}

// The first window of the first line when the caller has loaded it already (HighlightLine's), so that
// it is not loaded twice.
struct LoadedWindow {
    const char* bytes;
    WindowMasks masks;
};

// Looks up the words of letters that end at the bits of `ends` in a window of `len` bytes and start
// in it, then writes the window from `copied` through the last reserved one, each of them with its
// delimiter between the bold markup; moves `copied` past it and returns the new end. A word's delimiter
// is a trimmed one (`trim`); of lines (`kText` false) a word may also end at the line's end, at `len`,
// and of a stretch of lines (true) before a line end, which stays outside the markup. Every word is
// looked up first and only the reserved ones are written: writing each word as it was looked up, its
// stores going beyond the end when it was not reserved, made ParseString 1 to 7% slower and the batches
// 3 to 8%.
template <bool kText, std::size_t kPad>
[[gnu::always_inline]] inline char* MarkReservedWords(char* p, const char* window, std::size_t len,
                                                      std::uint64_t nonLetter, std::uint64_t trim, std::uint64_t ends,
                                                      const ReservedWordIndex::KeyProbe& probe, const char* on,
                                                      std::size_t onSize, const char* off, std::size_t offSize,
                                                      std::size_t& copied) noexcept {
    std::uint64_t starts = 0, closes = 0;  // where each reserved word starts, and where its markup closes
    while (ends != 0) {
        const auto e = static_cast<std::size_t>(__builtin_ctzll(ends));
        ends &= ends - 1;
        std::size_t first;
        const std::size_t hit = WordInWindowIsReserved(window, nonLetter, e, probe, first);
        starts |= std::uint64_t{hit} << first;
        closes |= std::uint64_t{hit} << (e + WithDelimiter<kText>(e, len, trim));
    }
    while (starts != 0) {
        const auto first = static_cast<std::size_t>(__builtin_ctzll(starts));
        const auto through = static_cast<std::size_t>(__builtin_ctzll(closes));
        starts &= starts - 1;
        closes &= closes - 1;
        Copy64(p, window + copied);
        p += first - copied;
        std::memcpy(p, on, kPad);
        p += onSize;
        std::memcpy(p, window + first, kBoldedMost);
        p += through - first;
        std::memcpy(p, off, kPad);
        p += offSize;
        copied = through;
    }
    return p;
}

// `kText`: lines[0] is a stretch of whole lines, each with its line end (CR LF, CR or LF), and a byte 26
// may end it early; the lines' ends are found in the windows' classes along with the other bytes, so that
// a window holds as many lines as fit in it. Returns the bytes of the stretch taken, which is all of it
// unless a byte 26 ends it: then up to that byte. Without `kText` every line is taken, and 0 returned.
template <Mode mode, bool kText = false, std::size_t kPad = kBoldPad>
std::size_t HighlightLinesFrom(const std::string_view* lines, std::size_t count, OutputBuffer& text,
                               const ReservedWordIndex& index, LexFlags& flags, const LineMarkup& markup,
                               const char* lineEnd, std::size_t lineEndSize, const LoadedWindow* loaded) {
    // The document's markup, padded: every copy of it is of the fixed size kPad, whatever the look.
    // Its sizes and addresses in locals, which the char stores below cannot alias.
    const char* const boldOnBytes = markup.boldOn.bytes.data();
    const char* const boldOffBytes = markup.boldOff.bytes.data();
    const std::size_t boldOnSize = markup.boldOn.size;
    const std::size_t boldOffSize = markup.boldOff.size;
    const char* const commOnBytes = markup.commOn.bytes.data();
    const char* const commOffBytes = markup.commOff.bytes.data();
    const std::size_t commOnSize = markup.commOn.size;
    const std::size_t commOffSize = markup.commOff.size;
    const ReservedWordIndex::KeyProbe probe = index.Probe();  // in registers, not read at every word
    constexpr bool rtf = mode != kHtml;

    // The output is written through plain local pointers: a member or a reference would be reloaded
    // after every store, as a char store may alias anything.
    char* base = text.data();
    char* p = base + text.size();
    char* limit = base + text.capacity();
    const auto makeRoom = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - p) < need) {
            const auto used = static_cast<std::size_t>(p - base);
            base = text.Grow(used, need);
            p = base + used;
            limit = base + text.capacity();
        }
    };
    const auto put = [&](std::string_view v) {
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    };
    const auto putPadded = [&](const char* bytes, std::size_t size) {
        std::memcpy(p, bytes, kPad);
        p += size;
    };

    // The flags in locals, which stores through char pointers cannot touch: each line starts outside
    // strings and line comments. Words, not bools: spilled as bytes, a flag was read back at the line's
    // end as a word, which the processor cannot forward from a byte store; perf put 8% of
    // ParseString's samples on that stall, at every line.
    using Flag = std::uint32_t;
    Flag inString = 0;
    Flag inLineComment = 0;
    Flag inBraceComment = flags.inBraceComment;
    Flag inStarComment = flags.inStarComment;
    Flag plainState = 1;  // no flag set: words may be reserved (set at each line's start)

    const auto makeBold = [&](std::size_t len, std::size_t hit) {
        p = MarkBold<kPad>(p, len, hit, boldOnBytes, boldOnSize, boldOffBytes, boldOffSize);
    };

    std::size_t taken = 0;
    for (std::size_t line = 0; line < count; ++line) {
        const std::string_view s = lines[line];
        std::size_t n = s.size();  // a stretch's: up to a byte 26
        const char* const src = s.data();
        std::size_t lineStart = 0;  // a stretch's: where its current line starts
        inString = 0;
        plainState = (inBraceComment | inStarComment) ^ 1;

        // A word runs from the byte after the nearest non-letter before it. If that non-letter is no
        // delimiter, the word takes it in: then it holds a non-letter and is no reserved word. The bytes of a
        // word of letters are written as they are, so the word is the last bytes written when it ends.
        // `carry` is where the pending word starts when it began in an earlier window.
        std::size_t carry = 0;
        // The window's source bytes; the rest is room for fixed-size copies out of it. Bytes past the line's
        // end are never used: their mask bits are clear, and what is copied of them is written over.
        alignas(kWindowAlignment) char ownWindow[128];
        std::size_t i = 0;  // where the window starts in the line
        // Room for the line's own bytes at once: a long line then takes one allocation of its size rather
        // than a series of doublings, whose freed blocks the allocator would keep.
        makeRoom(n + kWindowRoom<kPad>);
        while (i < n) {
            // Room for all that the window writes, made once: nothing in it needs to ask again.
            makeRoom(kWindowRoom<kPad>);
            // kWindowBytes at most, so that the bit after the window is free: it marks the window's end
            // among the other bytes, and the line's end among the word ends.
            const std::size_t len = std::min(n - i, kWindowBytes);
            const char* window = ownWindow;
            WindowMasks m;
            if (loaded != nullptr) [[unlikely]] {
                window = loaded->bytes;
                m = loaded->masks;
                loaded = nullptr;
            } else {
                m = LoadWindow<mode>(src + i, len, ownWindow);
            }
            const std::uint64_t nonLetter = ~m.letter & ((std::uint64_t{1} << len) - 1);
            // Where a word starts whose nearest non-letters before it in the window are `lower`.
            const auto wordStart = [&](std::uint64_t lower) {
                if (lower == 0) return carry;
                const auto k = static_cast<std::size_t>(63 - __builtin_clzll(lower));
                return i + k + (kIsDelimiter[static_cast<unsigned char>(window[k])] ? 1 : 0);
            };
            [[maybe_unused]] const bool lastWindow = i + len == n;
            // Bit 0: the byte before the window is a letter (a word running into it).
            const std::uint64_t letterBefore =
                (m.letter << 1) | (i > 0 && IsAsciiLetter(static_cast<unsigned char>(src[i - 1])) ? 1 : 0);
            std::uint64_t others = m.other | std::uint64_t{1} << len;
            if constexpr (kText) others |= m.lineEnd;
            std::size_t from = 0;        // the window's bytes before this are done
            std::size_t next = i + len;  // where the next window starts
            for (;;) {
                // The stretch [from, stop) holds no other byte: nothing in it changes state.
                const auto stop = static_cast<std::size_t>(__builtin_ctzll(others));
                std::size_t copied = from;  // window bytes written so far

                if (plainState) {
                    // Words of letters that end in a trimmed delimiter, or at the line's end, with no
                    // delimiter after them. One ending at the window's first byte began in an earlier window.
                    std::uint64_t ends = m.trim & ((std::uint64_t{1} << stop) - 1) & ~((std::uint64_t{1} << from) - 1);
                    if constexpr (kText) {
                        ends |= m.lineEnd & (std::uint64_t{1} << stop);
                    } else {
                        ends |= static_cast<std::uint64_t>(lastWindow && stop == len) << stop;
                    }
                    ends &= letterBefore;
                    if (ends != 0 && i != 0 && (nonLetter & ((ends & (0 - ends)) - 1)) == 0) {
                        // The first ends the word pending from an earlier window, which is written already:
                        // the bold markup goes around what was written, if reserved; if not, every store
                        // lies beyond p.
                        const auto e = static_cast<std::size_t>(__builtin_ctzll(ends));
                        ends &= ends - 1;
                        const std::size_t hit = index.Contains(std::string_view(src + carry, i + e - carry)) ? 1 : 0;
                        Copy64(p, window + copied);
                        const std::size_t through = e + WithDelimiter<kText>(e, len, m.trim);
                        p += (through - copied) & (0 - hit);
                        copied += (through - copied) & (0 - hit);
                        makeBold(i + through - carry, hit);
                    }
                    p = MarkReservedWords<kText, kPad>(p, window, len, nonLetter, m.trim, ends, probe, boldOnBytes,
                                                       boldOnSize, boldOffBytes, boldOffSize, copied);
                }
                Copy64(p, window + copied);
                p += stop - copied;
                if (stop == len) break;

                // An other byte, at j: a comment or string character, or one the format escapes. None of
                // them is a delimiter TrimWord removes, so a word ending at one is not reserved, and one
                // holding one is not either: only a comment's opening looks the pending word up, and its
                // characters go inside the comment markup. Comments do not nest: an opening inside one is
                // plain comment text.
                std::size_t j = i + stop;
                const auto c = static_cast<unsigned char>(src[j]);
                const bool inComment = (inLineComment | inBraceComment | inStarComment) != 0;
                const bool inCode = !inComment && inString == 0;
                const auto open = [&](Flag& flag) {
                    const std::size_t start = wordStart(nonLetter & ((std::uint64_t{1} << stop) - 1));
                    if (plainState && index.Contains(std::string_view(src + start, j - start))) makeBold(j - start, 1);
                    flag = 1;
                    plainState = 0;
                    putPadded(commOnBytes, commOnSize);
                };
                const auto close = [&] {
                    putPadded(commOffBytes, commOffSize);
                    inBraceComment = inStarComment = 0;
                    plainState = 1;
                };
                // Tests in order of frequency rather than a jump table: an indirect jump is mispredicted far
                // more often.
                if (kText && ((m.lineEnd >> stop) & 1) != 0) {
                    // A line ends, or the source at a byte 26, which ends the line before it if there is one.
                    if (c != kEndOfText || j > lineStart) {
                        if (inLineComment) {
                            inLineComment = 0;
                            putPadded(commOffBytes, commOffSize);
                        }
                        std::memcpy(p, lineEnd, OutputBuffer::kShort);
                        p += lineEndSize;
                        inString = 0;
                        plainState = (inBraceComment | inStarComment) ^ 1;
                    }
                    if (c == kEndOfText) {
                        n = j;  // nothing after it is read; the window loop ends
                        break;
                    }
                    if (c == '\r' && j + 1 < n && src[j + 1] == '\n') ++j;
                    lineStart = j + 1;
                } else if (c == '(') {
                    if (inCode && j + 1 < n && src[j + 1] == '*') open(inStarComment);
                    *p++ = '(';
                } else if (c == ')') {
                    *p++ = ')';
                    if (inStarComment && !inString && j > 0 && src[j - 1] == '*') close();
                } else if (c == '\'') {
                    if (!inComment) {
                        inString ^= 1;
                        plainState = inString ^ 1;
                    }
                    *p++ = '\'';
                } else if (c == '{') {
                    if (inCode) open(inBraceComment);
                    put(rtf ? EscapeOf<mode>('{') : "{");
                } else if (c == '}') {
                    put(rtf ? EscapeOf<mode>('}') : "}");
                    if (inBraceComment && !inString) close();
                } else if (c == '/') {
                    if (inCode && j + 1 < n && src[j + 1] == '/') open(inLineComment);
                    *p++ = '/';
                } else if constexpr (rtf) {
                    if (c == '\\') {
                        put(EscapeOf<mode>(c));
                    } else {                         // from 0x80 up, in RTF of a UTF-8 source
                        p += PutUtf8AsRtf(s, j, p);  // moves j to the character's last byte
                    }
                } else {
                    put(EscapeOf<mode>(c));  // "<", ">" or "&"
                }
                ++j;
                if (j >= next) {  // a character of several bytes may reach past the window
                    next = j;
                    break;
                }
                from = j - i;
                others &= ~((std::uint64_t{1} << from) - 1);
            }
            carry = wordStart(nonLetter);
            // A CR LF across two windows: the next line starts after its LF, where this window found no
            // byte to start a word after.
            if constexpr (kText) carry = std::max(carry, lineStart);
            i = next;
        }

        if constexpr (kText) {
            taken = n;
        } else {
            if (inLineComment) {
                inLineComment = 0;
                makeRoom(kPad);
                putPadded(commOffBytes, commOffSize);
            }
            if (lineEnd != nullptr) {  // a document's line: its line end, one fixed-size copy
                makeRoom(OutputBuffer::kShort);
                std::memcpy(p, lineEnd, OutputBuffer::kShort);
                p += lineEndSize;
            }
        }
    }
    text.SetSize(static_cast<std::size_t>(p - base));
    StoreFlags(flags, inString, inLineComment, inBraceComment, inStarComment);
    return taken;
}

template <Mode mode, std::size_t kPad = kBoldPad>
void HighlightLines(const std::string_view* lines, std::size_t count, OutputBuffer& text,
                    const ReservedWordIndex& index, LexFlags& flags, const LineMarkup& markup, const char* lineEnd,
                    std::size_t lineEndSize) {
    HighlightLinesFrom<mode, false, kPad>(lines, count, text, index, flags, markup, lineEnd, lineEndSize, nullptr);
}

template <Mode mode>
std::size_t HighlightText(std::string_view text, OutputBuffer& out, const ReservedWordIndex& index, LexFlags& flags,
                          const LineMarkup& markup, const char* lineEnd, std::size_t lineEndSize) {
    return HighlightLinesFrom<mode, true>(&text, 1, out, index, flags, markup, lineEnd, lineEndSize, nullptr);
}

// One line, as ParseString asks for it. Most lines are short and hold no other byte: such a line is
// one window whose words are all looked up in one loop, with few values live, so they stay in
// registers. HighlightLines must keep everything its other bytes need: with the line only copied in
// it, entering and leaving it took about a third of such a call's time. Any other line goes to it.
template <Mode mode>
void HighlightLine(std::string_view s, OutputBuffer& text, const ReservedWordIndex& index, LexFlags& flags,
                   const LineMarkup& markup) {
    const std::size_t n = s.size();
    // A long line; or an empty one, which ParseString answers itself.
    if (n - 1 >= kWindowBytes) [[unlikely]]
        return HighlightLines<mode>(&s, 1, text, index, flags, markup, nullptr, 0);
    alignas(kWindowAlignment) char window[128];
    const WindowMasks m = LoadWindow<mode>(s.data(), n, window);
    if (m.other != 0) {
        // Lines never read the line end class: cleared, it is not classified at all.
        WindowMasks masks = m;
        masks.lineEnd = 0;
        const LoadedWindow loaded{window, masks};
        HighlightLinesFrom<mode>(&s, 1, text, index, flags, markup, nullptr, 0, &loaded);
        return;
    }
    const std::size_t used = text.size();
    char* p = text.Grow(used, n + kWindowRoom<>) + used;
    // Block comments carry over the line; strings and line comments end with it.
    const std::uint32_t inBraceComment = flags.inBraceComment;
    const std::uint32_t inStarComment = flags.inStarComment;
    if ((inBraceComment | inStarComment) == 0) {
        const ReservedWordIndex::KeyProbe probe = index.Probe();
        const std::uint64_t nonLetter = ~m.letter & ((std::uint64_t{1} << n) - 1);
        // Words of letters that end in a trimmed delimiter or at the line's end.
        std::uint64_t ends = (m.trim | std::uint64_t{1} << n) & (m.letter << 1);
        std::size_t copied = 0;
        p = MarkReservedWords<false, kBoldPad>(p, window, n, nonLetter, m.trim, ends, probe, markup.boldOn.bytes.data(),
                                               markup.boldOn.size, markup.boldOff.bytes.data(), markup.boldOff.size,
                                               copied);
        Copy64(p, window + copied);
        p += n - copied;
    } else {  // inside a comment that the line does not close
        Copy64(p, window);
        p += n;
    }
    text.SetSize(static_cast<std::size_t>(p - text.data()));
    StoreFlags(flags, 0, 0, inBraceComment, inStarComment);
}
