#pragma once

#include <QString>

#include <vector>

// Version numbers of the program and of the update server's offer.
namespace UpdateVersion {

// The running program's version, as the messages show it.
inline constexpr const char* kRunningVersion = "4.9.9.6";

// The numeric parts of a dotted version: at most `parts` pieces, each read as
// a whole number; the text after the first blank is ignored ("5.0.1 beta"
// gives 5, 0, 1, 0). Missing parts are 0. A text that does not begin with a
// number gives none.
std::vector<unsigned long long> VersionParts(const QString& text, int parts = 4);

// True when `offered` is a later version than `running`, comparing part by
// part as numbers: 4.9.10 is later than 4.9.9.6 and 4.8.12 is not. Joining
// the digits into one number instead would rank 4.8.12 (4812) above 4.9.9.6.
// An offer that does not begin with a number is never later.
bool IsNewer(const QString& offered, const QString& running = QString::fromLatin1(kRunningVersion));

} // namespace UpdateVersion
