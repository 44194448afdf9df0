// Gives a test its own runtime folder, so the atoms and windows it makes meet no one else's.
#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        hadPrevious_ = previous != nullptr;
        if (previous)
            previous_ = previous;
        setenv("XDG_RUNTIME_DIR", Path().c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        if (hadPrevious_)
            setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    std::string Path() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};
