// The highlighter of one line, in the form the engine includes once per instruction set: within a
// namespace that has its own LoadWindow (byte_classes.h), and for the wider vectors under the compiler's
// target pragma. Everything it calls from outside is compiled for the baseline, so no wide instruction
// can reach a processor without them.
//
// One pass over the line. The pending word is tracked by where it starts in the source and in the
// output; when it ends outside strings and comments and is reserved, the bold markup is put around it
// there, its delimiter included.
//
// The line is taken in windows of up to 63 bytes, classified at once into bit masks. Between "other"
// bytes (comment and string characters, bytes the format escapes) nothing changes state: those stretches
// are copied as they are, and only words of letters that end in a delimiter TrimWord removes are looked
// up. Other bytes take the byte-by-byte path, one at a time.
// Copies 64 bytes, in two moves where the vectors are wide enough.
inline void Copy64(char* to, const char* from) noexcept {
    if constexpr (kWide) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)));
    } else {
        std::memcpy(to, from, 64);
    }
}

template <Mode mode>
void HighlightLine(std::string_view s, OutputBuffer& text, const ReservedWordIndex& index, LexFlags& flags) {
    constexpr std::string_view commOn = mode == kHtml ? markup::kHtmlCommOn : markup::kRtfCommOn;
    constexpr std::string_view commOff = mode == kHtml ? markup::kHtmlCommOff : markup::kRtfCommOff;
    constexpr PaddedBold bold = kPaddedBold<mode>;
    const std::size_t n = s.size();
    const char* const src = s.data();

    // The output is written through plain local pointers: a member or a reference would be reloaded
    // after every store, as a char store may alias anything.
    char* base = text.data();
    char* p = base + text.size();
    char* limit = base + text.capacity();
    const auto reserve = [&](std::size_t need) {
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
    const auto outPos = [&] { return static_cast<std::size_t>(p - base); };

    // The flags in locals, which stores through char pointers cannot touch: the line starts outside
    // strings and line comments.
    bool inString = false;
    bool inLineComment = false;
    bool inBraceComment = flags.inBraceComment;
    bool inStarComment = flags.inStarComment;
    bool plainState = !inBraceComment && !inStarComment;  // no flag set: words may be reserved
    std::size_t wordSrc = 0;         // where the pending word starts in the source
    std::size_t wordOut = outPos();  // and in the output

    // Puts the bold markup around the `len` bytes before p (a reserved word and its delimiter, at most 15
    // bytes) when `on` is 1, and changes nothing when it is 0: then every store lands in the free room
    // after p. Fixed-size copies, and no branch on a lookup's answer, which no predictor can guess.
    const auto makeBold = [&](std::size_t len, std::size_t on) {
        const std::size_t all = 0 - on;  // every bit, or none
        char* const word = p - (len & all);
        char saved[16];
        std::memcpy(saved, word, 16);
        std::memcpy(word, bold.on.data(), bold.on.size());
        std::memcpy(word + (bold.onLen & all), saved, 16);
        std::memcpy(word + ((bold.onLen + len) & all), bold.off.data(), bold.off.size());
        p = word + ((bold.onLen + len + bold.offLen) & all);
    };
    // The pending word s[wordSrc, coreEnd) has ended and was written last; `trims` says the delimiter
    // after it (if any, also written) is one TrimWord removes, so that the word is reserved exactly when
    // its core is. Any other delimiter stays in the word, and no reserved word contains one.
    const auto endWord = [&](std::size_t coreEnd, bool trims) {
        if (plainState && trims && index.Contains(std::string_view(src + wordSrc, coreEnd - wordSrc))) {
            makeBold(outPos() - wordOut, 1);
        }
    };

    // An other byte (a comment or string character, or one the format escapes) at j; a character of
    // several bytes moves j to its last byte. None of them is a delimiter TrimWord removes, so a word
    // ending at one is not reserved, and one holding one is not either: only a comment's opening looks
    // the pending word up.
    const auto OtherByte = [&](std::size_t& j) __attribute__((always_inline)) {
        const auto c = static_cast<unsigned char>(src[j]);
        const bool inComment = inLineComment | inBraceComment | inStarComment;
        const bool inCode = !(inComment | inString);
        // Comments do not nest: an opening inside one is plain comment text. The pending word is
        // closed first, so the opening characters lie inside the comment markup.
        const auto open = [&](bool& flag) {
            endWord(j, true);
            flag = true;
            plainState = false;
            put(commOn);
        };
        const auto delimiter = [&] {
            wordSrc = j + 1;
            wordOut = outPos();
        };
        const auto close = [&] {
            put(commOff);
            inBraceComment = inStarComment = false;
            plainState = true;
            wordOut = outPos();
        };
        constexpr bool rtf = mode != kHtml;
        // Tests in order of frequency rather than a jump table: parentheses make up more than half of
        // these bytes in Pascal, and an indirect jump is mispredicted far more often.
        if (c == '(') {
            if (inCode && j + 1 < n && src[j + 1] == '*') open(inStarComment);
            *p++ = '(';
            delimiter();
        } else if (c == ')') {
            *p++ = ')';
            delimiter();
            if (inStarComment && !inString && j > 0 && src[j - 1] == '*') close();
        } else if (c == '\'') {
            if (!inComment) {
                inString = !inString;
                plainState = !inString;
            }
            *p++ = '\'';
        } else if (c == '{') {
            if (inCode) open(inBraceComment);
            if (rtf) *p++ = '\\';
            *p++ = '{';
            delimiter();
        } else if (c == '}') {
            if (rtf) *p++ = '\\';
            *p++ = '}';
            delimiter();
            if (inBraceComment && !inString) close();
        } else if (c == '/') {
            if (inCode && j + 1 < n && src[j + 1] == '/') open(inLineComment);
            *p++ = '/';
            delimiter();
        } else if constexpr (rtf) {
            if (c == '\\') {
                *p++ = '\\';
                *p++ = '\\';
                delimiter();
            } else {  // from 0x80 up, in RTF of a UTF-8 source
                p += PutUtf8AsRtf(s, j, p);
            }
        } else {
            put(c == '<' ? std::string_view("&lt;") : c == '>' ? std::string_view("&gt;") : std::string_view("&amp;"));
        }
    };

    // The window's source bytes; the rest is room for fixed-size copies out of it. Bytes past the line's
    // end are never used: their mask bits are clear, and what is copied of them is written over.
    alignas(16) char window[128];
    std::size_t i = 0;  // where the window starts in the line
    while (i < n) {
        // Room for all that the window writes, made once: nothing in it needs to ask again.
        reserve(kWindowRoom);
        // 63 bytes at most, so that the bit after the window is free: it marks the window's end among
        // the other bytes, and the line's end among the word ends.
        const std::size_t len = n - i < 63 ? n - i : 63;
        const WindowMasks m = LoadWindow<mode>(src + i, len, window);
        const bool lastWindow = i + len == n;
        // Bit 0: the byte before the window is a letter (a word running into it).
        const std::uint64_t letterBefore =
            (m.letter << 1) | (i > 0 && IsAsciiLetter(static_cast<unsigned char>(src[i - 1])) ? 1 : 0);
        std::uint64_t others = m.other | std::uint64_t{1} << len;
        std::size_t from = 0;  // the window's bytes before this are done
        for (;;) {
            // The stretch [from, stop) holds no other byte: nothing in it changes state.
            const auto stop = static_cast<std::size_t>(__builtin_ctzll(others));
            const std::uint64_t before = (std::uint64_t{1} << stop) - 1;
            const std::uint64_t nonLetter = ~m.letter & before;  // other bytes before `from` included
            std::size_t copied = from;                          // window bytes written so far

            if (plainState) {
                // Words of letters that end in a trimmed delimiter, or at the line's end. One ending at
                // the window's first byte began in an earlier window.
                std::uint64_t ends = m.trim & before & ~((std::uint64_t{1} << from) - 1);
                // The line's last word ends with this stretch, with no delimiter after it.
                ends |= static_cast<std::uint64_t>(lastWindow && stop == len) << stop;
                ends &= letterBefore;
                while (ends != 0) {
                    const auto e = static_cast<std::size_t>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    // The word starts after the nearest non-letter before it, if that is a delimiter. If
                    // it is none, the word runs on before it and holds a non-letter: no reserved word.
                    const std::uint64_t lower = nonLetter & ((std::uint64_t{1} << e) - 1);
                    std::size_t hit;
                    std::size_t start = 0;
                    if (lower != 0) [[likely]] {
                        const auto k = static_cast<std::size_t>(63 - __builtin_clzll(lower));
                        start = k + 1;
                        const WordKey key(window + start, e - start);
                        hit = std::size_t{kIsDelimiter[static_cast<unsigned char>(window[k])]} &
                              std::size_t{index.ContainsKey(key.low, key.high)};
                    } else {
                        // Begun before this window: looked up in the source.
                        hit = index.Contains(std::string_view(src + wordSrc, i + e - wordSrc)) ? 1 : 0;
                    }
                    // Write the window through the word's end and mark the word up, if reserved; if not,
                    // the copy lies beyond p and is written again later.
                    Copy64(p, window + copied);
                    const std::size_t through = e + (e < len ? 1 : 0);  // no delimiter at the line's end
                    p += (through - copied) & (0 - hit);
                    copied += (through - copied) & (0 - hit);
                    makeBold(lower != 0 ? through - start : outPos() - wordOut, hit);
                }
            }
            Copy64(p, window + copied);
            p += stop - copied;
            // The pending word now starts after the stretch's last delimiter, or runs on from before. Its
            // bytes since then are written as they are, unless it holds an other byte; then it is no
            // reserved word and where it starts in the output does not matter.
            if (const std::uint64_t fresh = nonLetter & ~((std::uint64_t{1} << from) - 1); fresh != 0) {
                const auto k = static_cast<std::size_t>(63 - __builtin_clzll(fresh));
                wordSrc = i + k + (kIsDelimiter[static_cast<unsigned char>(window[k])] ? 1 : 0);
            }
            wordOut = outPos() - (i + stop - wordSrc);
            if (stop == len) {
                i += len;
                break;
            }

            // An other byte, at j.
            std::size_t j = i + stop;
            OtherByte(j);
            ++j;
            if (j >= i + len) {  // a character of several bytes may reach past the window
                i = j;
                break;
            }
            from = j - i;
            others &= ~((std::uint64_t{1} << from) - 1);
        }
    }

    if (inLineComment) {
        inLineComment = false;
        reserve(kMaxStepOutput);
        put(commOff);
    }
    text.SetSize(outPos());
    flags = {inString, inLineComment, inBraceComment, inStarComment};
}
