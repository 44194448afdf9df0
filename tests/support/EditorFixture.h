// A real main window on the offscreen platform, with files made on the fly and dialogs answered.
#pragma once

#include "editor/Form1.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class EditorFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the given bytes into the test's folder and returns its path.
    std::string MakeFile(const std::string& name, const std::string& bytes);
    // File > Open answered with path.
    void Open(const std::string& path);
    void OpenBytes(const std::string& bytes) { Open(MakeFile("data.bin", bytes)); }

    std::string Cell(int col, int row) const;
    std::string Panel(int index) const;
    std::string ImageBytes() const;

    ScriptedHost host;
    TempDir dir;
    std::unique_ptr<TForm1> form;
};

// Bytes 0, 1, 2, ... of the given length, wrapping at 256.
std::string Counting(size_t length);
