/*
 * Reads the arguments, given without the program's name, as pairs of name and value, and stops at
 * the first bad one with error filled in and no result. Required options are checked after the
 * loop; whether files exist and how high a mood may go is left to the caller.
 */
#include "render_mood_options.h"

#include <cmath>

std::optional<RenderMoodOptions> parseRenderMoodOptions(const QStringList& args, QString& error)
{
    RenderMoodOptions o;
    bool haveMood = false, haveSeconds = false, haveSeed = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        // Checked before the name is, so even an unknown last argument is reported as needing a
        // value.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return std::nullopt;
        }
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--mood")) {
            o.mood = value.toInt(&ok);
            ok = ok && o.mood >= 0;
            haveMood = true;
        } else if (name == QLatin1String("--seconds")) {
            o.seconds = value.toDouble(&ok);
            // Text such as "inf" or "nan" can convert successfully, hence isfinite; exactly 86400
            // seconds still passes.
            ok = ok && std::isfinite(o.seconds) && o.seconds > 0 && o.seconds <= 24 * 3600;
            haveSeconds = true;
        } else if (name == QLatin1String("--seed")) {
            o.seed = value.toDouble(&ok);
            ok = ok && std::isfinite(o.seed);
            haveSeed = true;
        } else if (name == QLatin1String("--out")) {
            o.out = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--midi")) {
            o.midi = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--soundfont")) {
            o.soundfont = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--soundfiles")) {
            o.soundfiles = value;
            ok = !value.isEmpty();
        } else {
            error = QStringLiteral("unknown option %1").arg(name);
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("bad value for %1: \"%2\"").arg(name, value);
            return std::nullopt;
        }
    }
    // The output needs no flag of its own, as an empty value was refused above.
    if (!haveMood || !haveSeconds || !haveSeed || o.out.isEmpty()) {
        error = QStringLiteral("--mood, --seconds, --seed and --out are required");
        return std::nullopt;
    }
    return o;
}
