#pragma once

#include <QByteArray>
#include <QString>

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
