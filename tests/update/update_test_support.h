#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <vector>

// An Ed25519 key pair made at test time.
struct TestSigningKey {
    QByteArray publicKey; // 32 raw bytes
    QByteArray privateKey; // 32 raw bytes
};
TestSigningKey MakeSigningKey();
QByteArray Sign(const TestSigningKey& key, const QByteArray& message);

// One entry of a zip archive made by a test.
struct ZipEntry {
    QString name;
    QByteArray content;
    unsigned mode = 0100644; // st_mode, kept in the entry's Unix attributes
    bool folder = false;
};
// Writes the entries into a new archive; false when libzip fails.
bool WriteZip(const QString& file, const std::vector<ZipEntry>& entries);

// Runs the event loop until done() or limitMs; counts the ticks of a 50 ms
// timer meanwhile, which show the loop kept running.
template <class Done> inline int spinUntil(Done done, int limitMs = 20000)
{
    QEventLoop loop;
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        ++ticks;
        if (done())
            loop.quit();
    });
    tick.start(50);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return ticks;
}
