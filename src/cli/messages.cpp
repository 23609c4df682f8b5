/*
 * Makes the sentences the command line reports, as strings that the callers write or pass on. Most
 * go through Diagnostic, which puts the program's name in front and a line break behind. That name
 * comes from one process-wide setting, so SetProgram has to run before the first message is made,
 * as RunCommandLine does. Texts that become part of another message are returned bare.
 */
#include "messages.h"

#include <atomic>
#include <string_view>

namespace vornikel::cli {

namespace {
// Atomic because messages may be made on worker threads. Relaxed order is enough, as no other data
// is published through this value.
std::atomic<Program> gProgram{Program::kCli};

// Expects text without a prefix or final line break; passing a finished message would double both.
std::string Diagnostic(const std::string& text) {
    std::string line = DiagnosticPrefix();
    line += text;
    line += '\n';
    return line;
}
}  // namespace

void SetProgram(Program program) noexcept { gProgram.store(program, std::memory_order_relaxed); }

Program CurrentProgram() noexcept { return gProgram.load(std::memory_order_relaxed); }

std::string DiagnosticPrefix() {
    std::string prefix(ProgramName(CurrentProgram()));
    prefix += ": ";
    return prefix;
}

std::string VersionText(Program program) {
    std::string text(ProgramName(program));
    text += " " VORNIKEL_VERSION "\n";
    return text;
}

std::string UsageErrorText(const std::string& error) {
    const Program program = CurrentProgram();
    const std::string name(ProgramName(program));
    // The error must be bare, since Diagnostic completes it here. The PDF hint repeats --pdf,
    // because without it the same program name would not select this help.
    return Diagnostic(error) + std::string(UsageLine(program)) + "Meer uitleg: " + name +
           (program == Program::kPdf ? " --pdf --help\n" : " --help\n");
}

std::string NotTextMessage(const std::string& name) { return Diagnostic(texts::NotTextText(texts::kOneLine, name)); }

std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document) {
    return Diagnostic(texts::ConversionFailedText(texts::kOneLine, name, error, document));
}

std::string ConversionFailedMessage(const std::string& name, const std::string& what) {
    return Diagnostic(texts::ConversionFailedText(texts::kOneLine, name, what));
}

std::string CannotReadMessage(const std::string& name, const std::string& reason) {
    return Diagnostic(QuotedName(name) + " kan niet worden gelezen: " + reason);
}

std::string CannotReadDirectoryMessage(const std::string& name, const std::string& reason) {
    return Diagnostic("map " + QuotedName(name) + " kan niet worden gelezen: " + reason);
}

std::string NoMatchingFilesMessage(const std::string& dir, const std::string& mask, bool recursive) {
    // The verb follows the subject: plural when the subfolders were searched too, singular for the
    // folder alone.
    return Diagnostic("map " + QuotedName(dir) + (recursive ? " en haar submappen bevatten" : " bevat") +
                      " geen bestanden die passen bij " + QuotedName(mask));
}

std::string OutputFolderFailedMessage(const std::string& name, const std::string& folder, const std::string& what,
                                      const std::string& reason) {
    return Diagnostic(texts::OutputFolderFailedText(texts::kOneLine, name, folder, what, reason));
}

// Stays without prefix and line break because it travels back through KeepOneSourcePerDocument to
// UsageErrorText, which adds them.
std::string SameDocumentError(const std::string& first, const std::string& second, const std::string& document) {
    return QuotedName(first) + " en " + QuotedName(second) + " zouden allebei het document " + QuotedName(document) +
           " worden";
}

// No line break, so that Reporter can redraw it in place after a carriage return.
std::string ProgressText(std::size_t done, std::size_t total) {
    return std::to_string(done) + " van " + std::to_string(total) + " bestanden";
}

std::string LuaLatexNotice(const std::string& document) {
    return DiagnosticPrefix() + QuotedName(document) +
           " bevat tekens die pdflatex niet kan zetten: compileer het met lualatex\n";
}

}  // namespace vornikel::cli
