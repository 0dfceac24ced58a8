#pragma once

#include "services/notice.h"

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// One import of picture files and folders into the picture store. A worker
// thread counts the pictures (from their headers), then walks the items in
// order, folders depth first with their entries sorted by name, decodes each
// picture and encodes it as the store's JPEG next to the pictures; it hands
// one prepared file at a time to the main thread, which takes it in as the
// next picture (PictureStore::TakeIn) and lets the worker go on. So the
// windows and the sound never wait for a picture, and the store is only ever
// changed on the main thread.
//
// Outside items may be anything. Links are never followed into folders (a
// link counts as a file under its own name), only regular files are opened
// (never a FIFO or a device), a folder met twice is walked once, folders
// deeper than 32 levels are passed over, and the picture folder itself is
// never walked. A file whose extension is a picture extension but that does
// not decode, or is beyond the size limits, is reported as unrecognised; any
// other file is passed over without a trace.
//
// Objects of this class live on the main thread.
class PictureImport : public QObject {
    Q_OBJECT
public:
    explicit PictureImport(QObject* parent = nullptr);
    // Stops the walk and waits for the worker; a prepared file not yet taken
    // in is removed.
    ~PictureImport() override;

    // Starts a run over the items (paths of files and folders). False, doing
    // nothing, while a run is under way.
    bool start(const QStringList& items);
    // No further file is started; the file in hand is still taken in.
    void stop();
    bool running() const { return m_running; }
    int added() const { return m_added; }

    // Whether a file name's extension is one of the picture extensions
    // (".pict", ".jpeg", ".png", ".psd" ...): the text after the last "."
    // (the whole name without one), upper-cased, found inside one of the
    // upper-cased extension lists, as the file-type table has always tested it.
    static bool HasPictureExtension(const QString& fileName);

Q_SIGNALS:
    // The number of pictures the run expects, counted before the walk.
    void counted(int total);
    // A picture was taken in as picture n.
    void pictureStored(int n);
    // A file with a picture extension that is no picture we can read.
    void unrecognised(const QString& name);
    // A picture that could not be stored, and why.
    void storeFailed(const QString& name, const QString& reason);
    // A folder passed over (the picture folder, a folder nested too deep or
    // unreadable), and why.
    void skipped(const QString& name, const QString& reason);
    // Less than 100 MB are free where the pictures are kept: the run stops;
    // notice is what to tell the user.
    void lowDisk(const Notice& notice);
    // The run is over; anyAdded when at least one picture was stored.
    void finished(bool anyAdded);

private:
    struct Prepared;
    class Worker;
    void handle(const std::shared_ptr<Prepared>& prepared);
    void finish();

    std::unique_ptr<Worker> m_worker;
    QThread* m_thread = nullptr;
    bool m_running = false;
    bool m_anyAdded = false;
    int m_added = 0;
};
