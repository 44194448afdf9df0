#include "platform/qt/FolderLister.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A listing still going on after this long shows what it has, and more at the same pace.
constexpr qint64 kBatchMs = 30;
constexpr size_t kReadBatch = 256;

class LocalSource : public FolderSource {
public:
    bool Read(const QByteArray& folder, const std::function<bool(std::vector<FolderEntry>&)>& take,
              int& errorNumber) override {
        const int fd =
            ::open(folder.isEmpty() ? "/" : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            errorNumber = errno;
            return false;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            errorNumber = errno;
            ::close(fd);
            return false;
        }
        std::vector<FolderEntry> batch;
        bool more = true;
        while (more) {
            const dirent* found = ::readdir(dir);
            if (!found)
                break;
            if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
                continue;
            FolderEntry entry;
            entry.native = found->d_name;
            entry.name = QFile::decodeName(entry.native);
            // Following a link, as the user going through it would; stat opens nothing, so a
            // FIFO or a file of /proc is never read.
            struct stat status {};
            if (::fstatat(fd, found->d_name, &status, 0) == 0) {
                entry.folder = S_ISDIR(status.st_mode);
                entry.size = entry.folder ? -1 : qint64{status.st_size};
                entry.modified = qint64{status.st_mtim.tv_sec};
            } else {
                entry.folder = found->d_type == DT_DIR; // a dangling link stays a file
            }
            batch.push_back(std::move(entry));
            if (batch.size() >= kReadBatch)
                more = take(batch);
        }
        if (more && !batch.empty())
            take(batch);
        ::closedir(dir);
        return true;
    }
};

std::mutex sourceMutex;
std::shared_ptr<FolderSource>& Source() {
    static std::shared_ptr<FolderSource> source = LocalFolders();
    return source;
}

std::shared_ptr<FolderSource> CurrentSource() {
    const std::lock_guard lock(sourceMutex);
    return Source();
}

// The threads sorting a listing when the program ends are waited for, since they only compute,
// so that none works on Qt's and ICU's data while those are torn down; a thread still reading a
// folder (perhaps on a dead mount) is not waited for, and finds the program ending when it comes
// to sort.
class EndGate {
public:
    bool Enter() {
        const std::lock_guard lock(mutex_);
        if (ending_)
            return false;
        ++active_;
        return true;
    }
    void Leave() {
        const std::lock_guard lock(mutex_);
        --active_;
        left_.notify_all();
    }
    void End() {
        std::unique_lock lock(mutex_);
        ending_ = true;
        left_.wait(lock, [this] { return active_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable left_;
    int active_ = 0;
    bool ending_ = false;
};

// Never destroyed: a thread may still ask it after the program's end began.
EndGate& Gate() {
    static EndGate* const gate = [] {
        auto* made = new EndGate;
        std::atexit([] { Gate().End(); });
        return made;
    }();
    return *gate;
}

void Sort(std::vector<FolderEntry>& entries) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(collator.sortKey(entries[i].name), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const FolderEntry& x = entries[a.second];
        const FolderEntry& y = entries[b.second];
        if (x.folder != y.folder)
            return x.folder;
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : x.native < y.native;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
}

std::vector<size_t> ByCodeUnits(const std::vector<FolderEntry>& entries) {
    std::vector<QString> completions;
    completions.reserve(entries.size());
    for (const FolderEntry& entry : entries)
        completions.push_back(entry.folder ? entry.name + u'/' : entry.name);
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return completions[a] < completions[b]; });
    return order;
}

} // namespace

std::shared_ptr<FolderSource> LocalFolders() {
    return std::make_shared<LocalSource>();
}

void UseFolderSource(std::shared_ptr<FolderSource> source) {
    const std::lock_guard lock(sourceMutex);
    Source() = source ? std::move(source) : LocalFolders();
}

// What a lister's threads share with it. A thread outlives its lister when the file system is
// slow; it then finds no lister to tell and stops at its next batch.
struct FolderLister::Shared {
    std::mutex mutex;
    FolderLister* lister = nullptr;

    // Runs told on the lister's thread, unless the lister is gone; false when it is.
    bool Tell(std::function<void(FolderLister&)> told) {
        const std::lock_guard lock(mutex);
        if (!lister)
            return false;
        FolderLister* to = lister;
        QMetaObject::invokeMethod(
            to, [to, told = std::move(told)] { told(*to); }, Qt::QueuedConnection);
        return true;
    }
};

FolderLister::FolderLister(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->lister = this;
}

FolderLister::~FolderLister() {
    const std::lock_guard lock(shared_->mutex);
    shared_->lister = nullptr;
}

void FolderLister::List(const QByteArray& folder) {
    if (!reading_.insert(folder).second)
        return;
    Gate(); // made here, on the program's thread, before any listing thread asks for it
    // A thread of its own for each folder: one that hangs on a dead mount holds up no other,
    // and is never waited for.
    std::thread([shared = shared_, source = CurrentSource(), folder] {
        Listing listing;
        listing.folder = folder;
        size_t told = 0; // entries already told in a batch
        QElapsedTimer clock;
        clock.start();
        bool wanted = true;
        const bool read = source->Read(
            folder,
            [&](std::vector<FolderEntry>& batch) {
                for (FolderEntry& entry : batch)
                    listing.entries.push_back(std::move(entry));
                batch.clear();
                if (clock.elapsed() >= kBatchMs) {
                    std::vector<FolderEntry> more(listing.entries.begin() +
                                                      static_cast<std::ptrdiff_t>(told),
                                                  listing.entries.end());
                    told = listing.entries.size();
                    wanted = shared->Tell([folder, more = std::move(more)](FolderLister& to) {
                        emit to.Partial(folder, more);
                    });
                    clock.restart();
                }
                return wanted;
            },
            listing.errorNumber);
        if (!wanted)
            return;
        if (!read)
            listing.entries.clear();
        if (!Gate().Enter())
            return;
        Sort(listing.entries);
        listing.byCodeUnits = ByCodeUnits(listing.entries);
        listing.complete = true;
        shared->Tell([listing = std::move(listing)](FolderLister& to) { to.Finished(listing); });
        Gate().Leave();
    }).detach();
}

void FolderLister::Finished(const Listing& listing) {
    reading_.erase(listing.folder);
    emit Listed(listing);
}
