/*
 * Number and cell conversions for mood files, and two limits on reading them. CountBudget only
 * shrinks, so the charges of one read add up and must come before the allocation they cover.
 * StoppableLines leaves by exception, so parsing loops need no stop checks of their own.
 */
#include "moodfile/mood_file_values.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace MoodFileValues {

float VersionNumber(QStringView line)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Clamped while still a double, because narrowing a value outside float's range is undefined.
    return static_cast<float>(std::clamp(LeadingNumber(line), -kLargest, kLargest));
}

StoppableLines::StoppableLines(const QByteArray& contents, std::function<bool()> cancelled)
    : m_lines(contents)
    , m_cancelled(std::move(cancelled))
{
}

void StoppableLines::lookForStop()
{
    constexpr unsigned kLinesBetweenLooks = 1U << 14;
    // Without a callback nothing is counted; the interval is a power of two, so the unsigned
    // counter can wrap without disturbing it.
    if (m_cancelled && ++m_taken % kLinesBetweenLooks == 0 && m_cancelled())
        throw Stopped {};
}

void StoppableLines::stopIfAsked() const
{
    if (m_cancelled && m_cancelled())
        throw Stopped {};
}

CountBudget::CountBudget(long long fileBytes)
    : m_left(kAnyFile + kTimesFileSize * std::max(fileBytes, 0LL))
{
}

bool CountBudget::take(long long items, long long bytesEach)
{
    // A negative count charges nothing and never refunds budget.
    items = std::max(items, 0LL);
    bytesEach = std::max(bytesEach, 1LL);
    // Dividing avoids the overflow items * bytesEach could cause: with 67108864 left at 2048 each,
    // 32768 items fit and 32769 do not.
    if (items > m_left / bytesEach)
        return false;
    m_left -= items * bytesEach;
    return true;
}

QString CountBudget::refusal(const char* what, long long items, long long fileBytes)
{
    return QStringLiteral("%1: %2, more than a file of %3 MB can hold")
        .arg(QLatin1String(what))
        .arg(items)
        .arg(static_cast<double>(fileBytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString CellText(const QVariant& cell)
{
    if (!cell.isValid())
        return {};
    switch (cell.typeId()) {
    case QMetaType::QString:
        return cell.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(cell.toDouble());
    case QMetaType::Bool:
        return SwitchText(cell.toBool());
    default:
        return cell.toString();
    }
}

} // namespace MoodFileValues
