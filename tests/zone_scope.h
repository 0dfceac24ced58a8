/*
 * Switches the whole process to another TZ while an object lives, then restores the previous one.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Local time of a zone with daylight-saving time for one test.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // An empty TZ differs from an unset one, so m_old alone cannot tell.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};
