/*
 * Puts run failures into Dutch sentences that fit either a terminal line or a dialog. Most of the
 * sentences go through About, where the given Phrasing decides how the name is quoted and what
 * separates it from the rest. A path further on in a sentence goes through the same
 * phrasing.quote, so one sentence does not mix two ways of quoting. Nothing here keeps state.
 */
#include "run_texts.h"

#include "io_error.h"

namespace vornikel::texts {

namespace {

// Writes three digits even for small values, so that a digit following in the name cannot be read
// as part of the escape: 0x1b gives \033.
void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

// "NAME" and what is said of it.
std::string About(const Phrasing& phrasing, std::string_view name, std::string_view said) {
    std::string text = phrasing.quote(name);
    text += phrasing.separator;
    text += said;
    return text;
}

}  // namespace

std::string QuotedName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < name.size(); ++i) {
        // As a signed char, a byte from 0x80 up would be negative and pass the c < 0x20 test
        // below, so the bytes of UTF-8 letters would come out as octal.
        const auto c = static_cast<unsigned char>(name[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    AppendOctal(out, c);
                } else if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(name[i + 1]) <= 0x9f) {
                    // U+0080 to U+009F: a terminal may take them for its own commands.
                    AppendOctal(out, c);
                    // The ++i takes the second byte along, so the loop does not add it again: c2
                    // 85 becomes \302\205, while c3 85 passes unchanged.
                    AppendOctal(out, static_cast<unsigned char>(name[++i]));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string PlainQuotedName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out += name;
    out += '"';
    return out;
}

std::string NotTextText(const Phrasing& phrasing, std::string_view name) {
    return About(phrasing, name, "is geen ASCII bestand.");
}

// Compares the error's path with both names as text, so another spelling of the same file ends in
// the last branch. The source is tested first, and an empty document matches nothing, not even an
// empty path.
std::string ConversionFailedText(const Phrasing& phrasing, std::string_view name, const IoError& error,
                                 std::string_view document) {
    const std::string& path = error.Path();
    std::string said;
    if (path == name) {
        said = "kan niet worden gelezen";
    } else if (!document.empty() && path == document) {
        said = "kan niet worden omgezet naar " + phrasing.quote(path);
    } else {
        said = "kan niet worden omgezet: " + phrasing.quote(path);
    }
    return About(phrasing, name, said + ": " + error.Reason());
}

std::string ConversionFailedText(const Phrasing& phrasing, std::string_view name, std::string_view what) {
    return About(phrasing, name, "kan niet worden omgezet: " + std::string(what));
}

bool FolderRefuses(platform::ErrorKind kind) noexcept {
    return kind == platform::ErrorKind::kAccessDenied || kind == platform::ErrorKind::kReadOnly;
}

std::string OutputFolderFailedText(const Phrasing& phrasing, std::string_view name, std::string_view folder,
                                   std::string_view what, std::string_view reason) {
    return About(phrasing, name,
                 "kan niet worden omgezet: map " + phrasing.quote(folder) + " " + std::string(what) + ": " +
                     std::string(reason));
}

// Does without About, since this sentence opens with the folder; the separator goes between the
// two sentences instead.
std::string FolderRefusedText(const Phrasing& phrasing, std::string_view folder, std::string_view reason) {
    return "In de map " + phrasing.quote(folder) + " kan geen document worden geschreven: " + std::string(reason) +
           "." + std::string(phrasing.separator) + "Kies een uitvoermap en zet de bestanden opnieuw om.";
}

}  // namespace vornikel::texts
