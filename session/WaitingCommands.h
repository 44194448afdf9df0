// The commands that wait while the image is read or written behind the window: the cell
// write-backs first, since they change the image the other commands act on, then the rest in the
// order given.
#pragma once

#include <deque>
#include <functional>
#include <optional>

class WaitingCommands {
public:
    using Command = std::function<void()>;

    void AddEdit(Command edit) { edits_.push_back(std::move(edit)); }
    // onlyAfterSuccess: the command is the rest of one that the work's success allows (the open
    // after the save that the unsaved-changes question asked for).
    void Add(Command command, bool onlyAfterSuccess);
    bool Empty() const { return edits_.empty() && commands_.empty(); }
    bool HasEdits() const { return !edits_.empty(); }
    // What a failure of the work leaves waiting: all but what waited for its success.
    void DropSuccessOnly();
    void Clear();
    // Takes the next command due.
    std::optional<Command> Next();

private:
    struct Waiting {
        Command command;
        bool onlyAfterSuccess;
    };
    std::deque<Command> edits_;
    std::deque<Waiting> commands_;
};
