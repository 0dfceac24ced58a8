/*
 * Parses an XML property list into nested QVariant values with a single forward pass of
 * QXmlStreamReader. ParsePropertyList checks the size and hands the bytes to a PropertyListReader,
 * whose read finds the root and calls value, which recurses through dict and array. The methods
 * share one cursor, m_xml, and its error state: the first error sticks, stops further reading and
 * is reported once, with its position, by read. A list is accepted whole or not at all, so partly
 * built values are dropped when an error turns up later.
 */
#include "platform/foundation/cf_data.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// Deeper nesting than any real property list; it keeps a hostile file from
// exhausting the stack.
constexpr int kMaxDepth = 256;

// Serves a single call of read, since the cursor cannot go back. The value methods keep one
// contract: they are entered on a start element and, on success, leave the cursor on the matching
// end element. A method that stopped short would make its caller take leftover content for the
// next entry.
class PropertyListReader {
public:
    explicit PropertyListReader(const QByteArray& data)
        : m_xml(data)
    {
    }

    QVariant read(QString& errorText)
    {
        QVariant root;
        if (firstStart()) {
            // The plist wrapper is optional: a bare <dict> or <array> as the document element is
            // read as the root value itself.
            if (m_xml.name() == QLatin1String("plist")) {
                if (nextStart())
                    root = value(0);
                else if (!m_xml.hasError())
                    m_xml.raiseError(QStringLiteral("The property list is empty."));
                // The cursor is on the root value's end element here, so another start element
                // before </plist> can only be a second root value.
                if (!m_xml.hasError() && m_xml.readNextStartElement())
                    m_xml.raiseError(QStringLiteral("A property list has one root value."));
            } else {
                root = value(0);
            }
        } else if (!m_xml.hasError()) {
            m_xml.raiseError(QStringLiteral("The data holds no property list."));
        }
        // Whatever follows the root must still be well-formed XML.
        while (!m_xml.hasError() && !m_xml.atEnd())
            m_xml.readNext();
        // This one check covers the whole parse. A root already built is discarded if the XML
        // breaks after it.
        if (m_xml.hasError()) {
            errorText = QStringLiteral("%1 (line %2, column %3)")
                            .arg(m_xml.errorString())
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.columnNumber());
            return {};
        }
        return root;
    }

private:
    // Moves to the root element. The reader never fetches an external entity
    // but would quietly drop it; a list that declares one is refused instead.
    bool firstStart()
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            // Comments and processing instructions before the root are passed over. Entity
            // declarations can only stand in the DTD, so this check sees them before any content
            // is read.
            if (token != QXmlStreamReader::DTD)
                continue;
            const QXmlStreamEntityDeclarations entities = m_xml.entityDeclarations();
            for (const QXmlStreamEntityDeclaration& entity : entities) {
                // An external entity has a system or public identifier, an internal one has
                // neither and stays allowed. The identifiers of the DOCTYPE itself are not tested,
                // so a usual property list header passes.
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) {
                    fail(QStringLiteral("The external entity %1 is not allowed.").arg(entity.name()));
                    return false;
                }
            }
        }
        return false;
    }

    // Moves to the next start element inside the current one; false at its end.
    bool nextStart() { return m_xml.readNextStartElement(); }

    // The text of the element the reader is on, up to its end. An entity
    // the reader leaves unresolved (an external one) is refused, never
    // fetched or dropped.
    QString text()
    {
        // Characters may arrive in several pieces, split for example by a comment, which the
        // default branch skips: "ab<!-- x -->cd" is collected as "abcd".
        QString collected;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                collected += m_xml.text();
                break;
            case QXmlStreamReader::EndElement:
                return collected;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("The entity &%1; is not allowed.").arg(m_xml.name()));
                return {};
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("<%1> is not allowed inside text.").arg(m_xml.name()));
                return {};
            case QXmlStreamReader::Invalid:
                return {};
            default:
                break;
            }
        }
        return collected;
    }

    // Records an error unless one is already set, so a follow-up complaint cannot hide the first
    // cause. A bad entity inside <integer>, for instance, makes text() return an empty string, and
    // the later "not an integer" message is ignored. The invalid QVariant it returns lets callers
    // fail and return in one statement.
    QVariant fail(const QString& message)
    {
        if (!m_xml.hasError())
            m_xml.raiseError(message);
        return {};
    }

    // The value whose start element the reader is on; it ends on its end element.
    QVariant value(int depth)
    {
        // The root has depth 0 and each <dict> or <array> adds one, so depth 256 is still read and
        // 257 is refused before it recurses further.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("The property list is nested too deeply."));
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict"))
            return dict(depth);
        if (name == QLatin1String("array"))
            return array(depth);
        // After an error this is still a valid QVariant holding an empty string. Callers must
        // therefore ask m_xml.hasError(), not whether the value is valid.
        if (name == QLatin1String("string"))
            return text();
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // Calling text() is also what moves the cursor to the end element, so it is needed for
            // an empty <true/> too. The text is not trimmed: even a space between the tags is
            // refused.
            if (!text().isEmpty())
                return fail(QStringLiteral("<%1/> holds no text.").arg(name));
            return name == QLatin1String("true");
        }
        if (name == QLatin1String("integer")) {
            const QString digits = text().trimmed();
            bool ok = false;
            // Only a lower-case prefix marks hexadecimal. "0x1F" drops two characters and gives
            // 31; "-0x10" drops three, reads 16 and negates it to -16. A number outside the signed
            // 64-bit range leaves ok false and is refused rather than wrapped.
            const bool hex
                = digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("-0x"));
            const qlonglong number = hex ? (digits.startsWith(u'-') ? -digits.mid(3).toLongLong(&ok, 16)
                                                                    : digits.mid(2).toLongLong(&ok, 16))
                                         : digits.toLongLong(&ok, 10);
            if (!ok)
                return fail(QStringLiteral("\"%1\" is not an integer.").arg(digits));
            return number;
        }
        if (name == QLatin1String("real")) {
            const QString digits = text().trimmed();
            bool ok = false;
            const double number = digits.toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("\"%1\" is not a number.").arg(digits));
            return number;
        }
        if (name == QLatin1String("date")) {
            const QString when = text().trimmed();
            // An offset in the text is honoured and a time without one is taken as local time;
            // both are then converted, so 12:00:00+02:00 is returned as 10:00:00 UTC.
            QDateTime moment = QDateTime::fromString(when, Qt::ISODate);
            if (!moment.isValid())
                return fail(QStringLiteral("\"%1\" is not a date.").arg(when));
            return moment.toUTC();
        }
        if (name == QLatin1String("data")) {
            QByteArray encoded = text().toLatin1();
            // Encoded data is usually broken into indented lines, and the strict decoding below
            // refuses every character outside the base64 alphabet, so white space has to go first.
            encoded.erase(std::remove_if(encoded.begin(), encoded.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }),
                encoded.end());
            const auto decoded
                = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("<data> holds no valid base64."));
            return *decoded;
        }
        return fail(QStringLiteral("<%1> is not a property list type.").arg(name));
    }

    // Reads key and value elements in pairs until the dict's own end element; an empty dict gives
    // an empty map. A repeated key keeps its last value, and the map orders entries by key, not as
    // in the file.
    QVariant dict(int depth)
    {
        QVariantMap pairs;
        while (nextStart()) {
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("A <dict> entry must start with <key>."));
            const QString key = text();
            if (m_xml.hasError())
                return {};
            // False here means the dict ended right after a key. When another <key> follows
            // instead, value() refuses it as an unknown type.
            if (!nextStart())
                return fail(QStringLiteral("The key \"%1\" has no value.").arg(key));
            const QVariant entry = value(depth + 1);
            if (m_xml.hasError())
                return {};
            pairs.insert(key, entry);
        }
        return m_xml.hasError() ? QVariant() : QVariant(pairs);
    }

    // Keeps the elements in file order; an empty array gives an empty list, which is still a valid
    // value.
    QVariant array(int depth)
    {
        QVariantList values;
        while (nextStart()) {
            const QVariant entry = value(depth + 1);
            if (m_xml.hasError())
                return {};
            values.append(entry);
        }
        return m_xml.hasError() ? QVariant() : QVariant(values);
    }

    QXmlStreamReader m_xml;
};

} // namespace

// An invalid result means failure and comes with a message; on success errorText is left empty.
// The size is checked before any parsing, and data of exactly the limit is accepted.
QVariant CoreFoundation::ParsePropertyList(const QByteArray& data, QString& errorText)
{
    errorText.clear();
    if (data.size() > kMaxPropertyListBytes) {
        errorText = QStringLiteral("The property list is larger than %1 bytes.").arg(kMaxPropertyListBytes);
        return {};
    }
    return PropertyListReader(data).read(errorText);
}
