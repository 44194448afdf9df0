// A main window with its search dialog attached, driven as the user does: files opened through
// File > Open, the dialog shown through Edit > Search, the edit box and the button used with
// the keyboard and the mouse.
#pragma once

#include "editor/Form1.h"
#include "search/Form2.h"
#include "tests/support/ScriptedHost.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// length bytes of ".", with each text put at its offset.
std::string ImageWith(size_t length, const std::vector<std::pair<size_t, std::string>>& texts);

class SearchDialog : public testing::Test {
protected:
    SearchDialog();
    ~SearchDialog() override;

    // Opens a file holding bytes through File > Open.
    void Open(const std::string& bytes);
    // Shows the dialog through Edit > Search and runs script while it is up.
    void WhileShown(const std::function<void()>& script);
    // Puts typed into the edit box and clicks Find.
    void Find(const std::string& typed);
    // Types typed into the emptied edit box and presses Enter there.
    void TypeAndPressEnter(const std::string& typed);
    // The first byte cell of the page, as the grid shows it.
    std::string FirstByteCell() const;
    std::string PositionPanel() const;
    int64_t PageStart() { return editor->State().PageStart; }
    int64_t ImagePosition() { return editor->State().FileImage().Position(); }

    ScriptedHost host;
    QTemporaryDir folder;
    std::unique_ptr<TForm1> editor;
    std::unique_ptr<TForm2> dialog;
};
