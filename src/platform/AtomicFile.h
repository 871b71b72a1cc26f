#pragma once
// Replacing a file all at once (the settings file, the statistics file): the
// new contents go to a temporary file next to the old one, which is renamed
// over it only once every byte has reached the disk. A save that fails, or a process killed in the middle of one,
// leaves the previous file whole.
//
// The temporary file is created exclusively under a unique name,
// ".<name>.save-XXXXXX" in the file's folder, so it never meets a file of the
// user's. What killed saves and renders left behind is removed before every
// save into a folder, and at the start of the program and of a render, once
// it is more than a minute old (a younger one may belong to a save still
// running in another instance).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

/// The steps of a save, in order, as a probe sees them.
enum class SaveStep {
    TemporaryCreated,   ///< the temporary file exists, empty
    HalfWritten,        ///< half of the bytes are in it
    Written,            ///< all bytes are in it, not yet on the disk
    Synced,             ///< on the disk and closed, not yet renamed
    Renamed,            ///< the file has its new contents; the folder is not yet synced
};

/// Called at every step of a save; tests use it to stop the process there.
using SaveStepProbe = std::function<void(SaveStep)>;

/// Stray temporaries of a killed save are removed after this many seconds.
inline constexpr int kStrayTemporaryAgeSeconds = 60;

/// Why a save failed, for a message in the user's own language: what could
/// not be done, and the system's error number.
struct SaveError {
    enum class Step : uint8_t {
        None,
        FileReadOnly,     ///< the file may not be written (made read-only)
        FileUnreadable,   ///< the file is there but cannot be read, so it is not written over
        CreateInFolder,   ///< no new file can be made in the file's folder
        WriteFile,        ///< the bytes did not all reach the disk
        ReplaceFile,      ///< the new file could not take the old one's place
    };
    Step step = Step::None;
    int code = 0;   ///< errno; 0 when the step says it all
};

/// Writes `bytes` as the file at `path` (through a symbolic link to the file
/// it names). The file keeps its permissions; a file that may not be written
/// (no write permission, even for the superuser) is left alone. Returns
/// false, with a one-line reason in `error` and its parts in `cause`, when
/// nothing was replaced.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         const SaveStepProbe& probe = {}, SaveError* cause = nullptr);

/// A save in two halves, for files that must change together: prepare()
/// does every step up to the rename (the new contents are on the disk in
/// the temporary), commit() puts them in place. A prepared save that is
/// never committed removes its temporary when it goes.
class PreparedFile {
public:
    PreparedFile() = default;
    ~PreparedFile();
    PreparedFile(PreparedFile&& other) noexcept;
    PreparedFile& operator=(PreparedFile&& other) noexcept;
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    /// Writes `bytes` beside `path` as writeFileAtomically does, without the
    /// rename. False, with the reason as there, when nothing was prepared.
    bool prepare(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                 const SaveStepProbe& probe = {}, SaveError* cause = nullptr);
    /// Renames the temporary over the file. False, with the reason, when the
    /// old file stays.
    bool commit(QString* error = nullptr, SaveError* cause = nullptr);
    /// Removes the temporary (nothing is replaced).
    void abandon();

    bool prepared() const { return !temporary_.isEmpty(); }
    /// The file that commit() replaces (a symbolic link resolved).
    const QByteArray& finalName() const { return final_; }

private:
    QByteArray temporary_;
    QByteArray final_;
    QByteArray folder_;
    SaveStepProbe probe_;
};

/// Removes from `folder` the temporaries that killed saves and renders of
/// ours left there: regular files of the user's named ".<name>.save-XXXXXX"
/// or ".<name>.render-XXXXXX", older than kStrayTemporaryAgeSeconds.
void removeStaleTemporaries(const QString& folder);

/// The name pattern of the temporary files for `fileName`: the prefix that a
/// temporary of that file starts with (".<fileName>.save-").
QString temporaryPrefixFor(const QString& fileName);
