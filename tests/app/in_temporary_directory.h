// The window's tests work in a temporary directory that is the process's current directory, as the
// window reads its files relative to it; the old current directory comes back after each test. The
// window's kept choices go to config/ in it, so every test starts as a first start does.
#pragma once

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace vornikel::test {

class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = std::filesystem::current_path();
        root_ = std::filesystem::canonical(tmp_.Path());
        std::filesystem::current_path(root_);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((root_ / "config").string()));
    }
    // Subclasses destroy their windows first: a window reads its directory to the last.
    void TearDown() override { std::filesystem::current_path(oldCwd_); }

    // Makes `relative` (below the temporary directory) and enters it.
    std::filesystem::path Enter(const std::filesystem::path& relative) {
        const std::filesystem::path dir = root_ / relative;
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        return dir;
    }

    TempDir tmp_;
    std::filesystem::path oldCwd_;
    std::filesystem::path root_;  // the temporary directory, its real path
};

}  // namespace vornikel::test
