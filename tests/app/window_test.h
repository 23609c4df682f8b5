// The window's tests' fixture: a window (made on first use) showing a temporary directory that is the
// process's current directory, closed before the directory goes, with the helpers that fill the
// directory and read and drive the window's controls.
#pragma once

#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "in_temporary_directory.h"
#include "uparser.h"

namespace vornikel::test {

class WindowTest : public InTemporaryDirectory {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the shown directory.
    void Write(const std::string& name, std::string_view bytes);
    TForm1& Form();
    // The file list's entries as shown.
    QStringList Entries();
    // Chooses the filter as the user does.
    void ChooseFilter(int index);
    // True in preview mode; fails the test when controls of both modes are shown or hidden together.
    bool InPreview();

    std::filesystem::path dir_;  // the shown directory: the temporary directory unless a test enters another
    std::unique_ptr<TForm1> form_;
};

}  // namespace vornikel::test
