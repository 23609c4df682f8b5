// The Dutch sentences about a document's look (look.h): a bad font, size or style, and the colours that
// gave way on white paper. vornikel-cli says them after its name, the window in its dialogs.
#pragma once

#include <string>
#include <vector>

#include "look.h"

namespace vornikel::texts {

// What is wrong with the look, naming it, without the program's name or a line end.
std::string LookErrorText(const LookError& error);
// One line (ending in a line break) for the colours of `style` that gave way in RTF, or empty when none did.
std::string GivenWayText(const std::string& style, const std::vector<GivenWay>& given);
// The usage error for a --size value that is no whole or half point size from 6 to 72.
std::string BadSizeText(const std::string& value);

}  // namespace vornikel::texts
