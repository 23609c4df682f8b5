// The busy cursor for the length of a run. A dialog of the run takes it away while it waits for the user,
// and it goes at the end, whichever way the run ends.
#pragma once

#include <QString>

#include <vector>

#include "nldlg32.h"

namespace vornikel::app {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // NlMessageDlg without the busy cursor while it waits.
    int MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                   const std::vector<NlOwnButton>& own = {});

private:
    bool busy_ = true;
};

}  // namespace vornikel::app
