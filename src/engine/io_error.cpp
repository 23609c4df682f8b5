#include "io_error.h"

#include <new>
#include <system_error>

#include "message_catalogue.h"

namespace vornikel {

namespace {
// Where the C library keeps its Dutch texts on Debian (package libc-l10n). Read directly, because the
// library translates only for a generated Dutch locale, and then only when the whole process uses it.
constexpr const char* kDutchLibcCatalogue = "/usr/share/locale/nl/LC_MESSAGES/libc.mo";

// The kinds' texts, as that catalogue words them, so that a failure reads alike on every system.
const char* DutchText(platform::ErrorKind kind) noexcept {
    using enum platform::ErrorKind;
    switch (kind) {
        case kNotFound: return "Bestand of map bestaat niet";
        case kAccessDenied: return "Toegang geweigerd";
        case kNotPermitted: return "Actie is niet toegestaan";
        case kExists: return "Bestand bestaat al";
        case kIsADirectory: return "Is een map";
        case kNotADirectory: return "Is geen map";
        case kNameTooLong: return "Bestandsnaam is te lang";
        case kNoSpace: return "Geen ruimte meer over op apparaat";
        case kQuotaExceeded: return "Schijfquotum is overschreden";
        case kReadOnly: return "Bestandssysteem is alleen-lezen";
        case kLinkLoop: return "Te veel niveaus van symbolische koppelingen -- vermoedelijk een lus";
        case kInputOutput: return "Invoer-/uitvoerfout";
        case kTooManyOpen: return "Te veel open bestanden";
        case kBadHandle: return "Ongeldige bestandsdescriptor";
        case kNoMemory: return "Onvoldoende geheugen beschikbaar";
        case kTooLarge: return "Bestand is te groot";
        case kInvalid: return "Ongeldig argument";
        case kInterrupted: return "Onderbroken systeemaanroep";
        case kNone:
        case kOther: break;
    }
    return nullptr;
}

}  // namespace

std::string SystemReason(int error, const MessageCatalogue& catalogue) {
    // The untranslated description, whatever the locale: the catalogue's key.
    if (const char* english = platform::Description(error)) {
        if (const auto dutch = catalogue.Find(english)) return std::string(*dutch);
    }
    return "systeemfout " + std::to_string(error);
}

std::string SystemReason(platform::Error error) {
    if (const char* dutch = DutchText(error.kind)) return dutch;
    static const MessageCatalogue catalogue = MessageCatalogue::Load(kDutchLibcCatalogue);
    return SystemReason(error.code, catalogue);
}

std::string SystemReason(int error) { return SystemReason(platform::ErrorOf(error)); }

std::string ReasonOf(const std::exception& e) {
    if (const auto* io = dynamic_cast<const IoError*>(&e)) return io->Reason();
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e)) {
        return SystemReason(platform::ErrorFor(platform::ErrorKind::kNoMemory));
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category()) {
            return SystemReason(system->code().value());
        }
    }
    return e.what();
}

IoError::IoError(std::string path, platform::Error error)
    : std::runtime_error(path + ": " + SystemReason(error)), path_(std::move(path)), error_(error) {}

std::string IoError::Reason() const { return SystemReason(error_); }

}  // namespace vornikel
