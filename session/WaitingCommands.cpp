/*
 * Holds callbacks in two first-in, first-out queues; Next empties the edits before it touches the
 * commands.
 */
#include "session/WaitingCommands.h"

#include <algorithm>

void WaitingCommands::Add(Command command, bool onlyAfterSuccess) {
    commands_.push_back({std::move(command), onlyAfterSuccess});
}

void WaitingCommands::DropSuccessOnly() {
    std::erase_if(commands_, [](const Waiting& waiting) { return waiting.onlyAfterSuccess; });
}

void WaitingCommands::Clear() {
    edits_.clear();
    commands_.clear();
}

std::optional<WaitingCommands::Command> WaitingCommands::Next() {
    std::optional<Command> next;
    if (!edits_.empty()) {
        // Taken off the queue before the caller runs it, so the command may itself add to or clear
        // the queues.
        next = std::move(edits_.front());
        edits_.pop_front();
    } else if (!commands_.empty()) {
        next = std::move(commands_.front().command);
        commands_.pop_front();
    }
    return next;
}
