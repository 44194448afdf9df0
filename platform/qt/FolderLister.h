// Folders listed for the file dialogs on threads of their own, never on the window's: a folder
// of ten thousand entries, or one on a mount that takes a fifth of a second to answer each call,
// must leave the window answering while it is read.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <vector>

struct FolderEntry {
    QByteArray native; // the name as the file system holds it, any bytes
    QString name;      // as shown: its decoding, each byte that is not UTF-8 a U+FFFD
    bool folder = false;
    qint64 size = -1;     // -1 when unknown
    qint64 modified = -1; // seconds since the epoch; -1 when unknown
    bool Hidden() const { return native.startsWith('.'); }
};

// Reads what a folder holds. Called on a lister's thread, never on the window's.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    // Hands the entries to take a batch at a time (take empties the batch), until take returns
    // false. False when the folder cannot be read; errorNumber then says why.
    virtual bool Read(const QByteArray& folder,
                      const std::function<bool(std::vector<FolderEntry>&)>& take,
                      int& errorNumber) = 0;
};

// The local file system: readdir, and fstatat for each entry. Names beginning with a dot are
// listed too; the dialog shows them when asked to.
std::shared_ptr<FolderSource> LocalFolders();
// The source that listings begun from now on read; null gives back the local file system.
void UseFolderSource(std::shared_ptr<FolderSource> source);

struct Listing {
    QByteArray folder;
    std::vector<FolderEntry> entries; // once complete: folders first, then as people sort names
    // Once complete, the entries in the order of their UTF-16 code units, a folder's name with a
    // slash after it: the order of the name box's completions, which are searched by halves.
    std::vector<size_t> byCodeUnits;
    bool complete = false;
    int errorNumber = 0; // why the folder could not be read; 0 when it was
};

class FolderLister : public QObject {
    Q_OBJECT
public:
    explicit FolderLister(QObject* parent = nullptr);
    ~FolderLister() override;

    // Begins to read folder, unless it is being read already. What was read is told on this
    // object's thread: Partial for each batch of a listing still going on after a while, then
    // Listed once with everything.
    void List(const QByteArray& folder);

signals:
    void Partial(const QByteArray& folder, const std::vector<FolderEntry>& more);
    void Listed(const Listing& listing);

private:
    struct Shared;
    void Finished(const Listing& listing);

    std::shared_ptr<Shared> shared_;
    std::set<QByteArray> reading_;
};
