// The main window's file work: File > Open, Save, Save As and Open Recent, a dropped file, the
// unsaved-changes question, the load and the save behind the window, the recovery journals and
// the questions about changes made on disk by other programs. The file itself is a session; what
// the window shows of it comes from ShowFile.
#pragma once

#include "editor/FileView.h"
#include "session/WaitingCommands.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileSession;
class TForm1;
class TRandomAccessFile;
struct FileIdentity;
struct FoundJournal;
struct SaveOutcome;

class FileCommands {
public:
    explicit FileCommands(TForm1& window);
    ~FileCommands();
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // A new session of no file, as the window starts with.
    std::unique_ptr<FileSession> NewSession();

    void Open();
    void OpenDropped(const TFilePath& path);
    void OpenRecent(const TFilePath& path);
    void OpenPath(const TFilePath& path);
    void Save();
    void SaveAs();
    // Whether the window may close now; it closes later, once a save asked for has ended.
    bool MayClose();
    // Ends a load at once, as a cancel would; what waited for it is dropped.
    void CancelLoad();
    // The window became active: what other programs did to the file meanwhile is asked about.
    void AskAboutDiskChange();
    void OfferRecoveryAtStart();
    void EndBySignal();
    bool EndingBySignal() const { return endingBySignal_; }

private:
    enum class Outcome { Done, Failed, Writing };

    // Opening (editor/FileOpening.cpp).
    bool MayGoOn(const WaitingCommands::Command& again);
    void OpenFile(const TFilePath& path);
    void ShowOpened(std::unique_ptr<FileSession> file);
    void WatchFile(FileSession& file);
    void StartLoad(std::unique_ptr<FileSession> file, std::unique_ptr<TRandomAccessFile> reader);
    void LoadEnded(const std::exception_ptr& error, bool cancelled);
    // Puts file in the place of the one shown, keeping what the window showed of that one to put
    // back should the new one's load fail.
    void KeepPrevious();
    void RestorePrevious();
    // Saving (editor/FileSaving.cpp).
    bool WritePendingEdit();
    bool MaySaveFromSource();
    Outcome SaveShown();
    Outcome SaveShownAs();
    Outcome SaveImage(const TFilePath& path);
    void SaveWritten(const TFilePath& path, const SaveOutcome& outcome);
    void StartSave(const TFilePath& path);
    void SaveEnded(const std::exception_ptr& error, const TFilePath& path,
                   const SaveOutcome& outcome);
    Outcome MayDropChanges();
    // Save over a file that another program changed since it was opened or saved asks first.
    bool MayOverwrite();
    // The recovery journals (editor/FileRecovery.cpp).
    bool MayOpenBeside(const TFilePath& path);
    std::optional<FoundJournal> ChooseRecovery(const TFilePath& path);
    bool AskAboutJournal(const FoundJournal& journal);
    bool LaidAside(const FoundJournal& journal) const;
    void OpenRecovering(const TFilePath& path, const FoundJournal& journal);
    void RecoverUnnamed(const FoundJournal& journal);
    std::optional<TFilePath> SaveRecoveredElsewhere(const FoundJournal& journal,
                                                    const TFilePath& path);
    void Recover(const std::string& journalPath);
    // Recovers the journal's changes onto the file just opened, once it is read whole.
    void RecoverOnceWhole(const std::string& journalPath);
    // The file on disk (editor/DiskChangeQuestions.cpp).
    void FileWatchNotify();
    void AskReload();
    void AskKeepImage();
    // The file a document reads from disk as needed was written to by another program: it can
    // no longer be shown or saved, and is reloaded or closed, its changes kept for later.
    void AskAboutChangedSource();
    void AskAboutMissingSource(const std::string& changed);
    void AskAboutRewrittenSource(const std::string& changed, const FileIdentity& now);
    void ReloadWithChanges();
    void CloseKeepingChanges();
    void CloseImage();

    FileSession& Shown() const;
    TForm1& window_;
    // What an Open behind the window replaced, kept until the new file is whole, and what the
    // window showed of it.
    std::unique_ptr<FileSession> previous_;
    FileView previousView_;
    // What the save behind the window had to say of a file it could not keep all of.
    std::string saveNotice_;
    bool askingAboutDisk_ = false;
    // The journals of changes this process set aside when their file changed on disk: offered
    // at the file's next Open, as those of an ended process are.
    std::vector<std::string> laidAside_;
    bool endingBySignal_ = false;
};
