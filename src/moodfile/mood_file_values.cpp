#include "moodfile/mood_file_values.h"

#include <algorithm>
#include <limits>

namespace MoodFileValues {

float VersionNumber(QStringView line)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(LeadingNumber(line), -kLargest, kLargest));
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
