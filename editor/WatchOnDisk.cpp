/*
 * Adapts the platform's file watch to the interface the sessions use, and supplies the sessions'
 * services: a maker of such watches and a way to run a call on the UI thread.
 */
#include "editor/WatchOnDisk.h"

#include "platform/FileWatch.h"
#include "platform/UiThread.h"

#include <utility>

namespace {
class WatchOnDisk final : public FileWatcher {
public:
    void Start(const TFilePath& path, const FileIdentity& stamp) override {
        watch_.Start(path, stamp);
    }
    const TFilePath& Path() const override { return watch_.Path(); }
    void SetOnNotify(std::function<void()> heard) override {
        watch_.SetOnNotify([heard = std::move(heard)](TObject*) { heard(); });
    }
    DiskChange Check() override {
        // Without a default, a compiler can warn when TDiskChange gains a value; one not listed
        // here counts as no change.
        switch (watch_.Check()) {
        case TDiskChange::None:
            return DiskChange::None;
        case TDiskChange::Changed:
            return DiskChange::Changed;
        case TDiskChange::Gone:
            return DiskChange::Gone;
        }
        return DiskChange::None;
    }
    void TakeIn() override { watch_.TakeIn(); }
    bool ReplacedSinceStart() const override { return watch_.ReplacedSinceStart(); }

private:
    TFileWatch watch_;
};
} // namespace

const SessionServices& WindowSessionServices() {
    // Made on the first call and kept until the program ends, so the returned reference stays good
    // for sessions that hold it.
    static const SessionServices services{
        [] { return std::unique_ptr<FileWatcher>(std::make_unique<WatchOnDisk>()); },
        [](std::function<void()> call) { RunOnUiThread(std::move(call)); }};
    return services;
}
