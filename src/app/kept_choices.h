// The window's choices that outlive it: what the "Opties" menu sets, kept between starts in the user's
// settings ($XDG_CONFIG_HOME/vornikel/vornikel.conf). A first start finds nothing there and gets the
// classic documents. Only the window reads them; the command-line programs go by their options alone.
#pragma once

#include <string>

#include "document_options.h"

namespace vornikel::app {

struct KeptChoices {
    // The documents' options as the menu sets them; the format is the button's, never kept.
    DocumentOptions documents;
    // Where the documents go: empty beside their sources, else this folder (absolute).
    std::string outputFolder;

    friend bool operator==(const KeptChoices&, const KeptChoices&) = default;
};

KeptChoices LoadKeptChoices();
void SaveKeptChoices(const KeptChoices& choices);

}  // namespace vornikel::app
