#include "program_windows.h"

#include "windows/main/copy_moods_window.h"
#include "windows/quick/create_mood.h"
#include "windows/timers/time_of_day_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

namespace {

// Every window's texts at the program's own font sizes: no label's, check
// box's or radio button's text is wider or taller than the room its control
// gives it. The room of a label is its contents rectangle less its margin
// and indent; of a check box or radio button the part beside its indicator.
class TextFitTest : public ProgramWindowsFixture {
protected:
    // The texts of window's shown controls that do not fit, one line each.
    static QStringList overflows(QWidget* window)
    {
        QStringList found;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
                continue;
            QString text;
            QRect room;
            int flags = 0;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
                if (text.isEmpty() || label->textFormat() == Qt::RichText
                    || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                    continue;
                const int margin = label->margin();
                room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
                const int indent = label->indent() > 0 ? label->indent() : 0;
                room.adjust(indent, 0, 0, 0);
                flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
                auto* button = static_cast<QAbstractButton*>(w);
                text = button->text();
                if (text.isEmpty())
                    continue;
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = text;
                const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
                room = button->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
                flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
            } else {
                continue;
            }
            const QRect need = QFontMetrics(w->font()).boundingRect(room, flags, text);
            if (need.width() > room.width() || need.height() > room.height())
                found << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                             .arg(w->objectName(), QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')))
                             .arg(need.width())
                             .arg(need.height())
                             .arg(room.width())
                             .arg(room.height());
        }
        return found;
    }

    void expectFits(const char* name, QWidget* window)
    {
        ASSERT_NE(window, nullptr) << name;
        bringToFront(window);
        const QStringList found = overflows(window);
        EXPECT_TRUE(found.isEmpty()) << name << ":\n" << qPrintable(found.join(QLatin1Char('\n')));
    }
};

TEST_F(TextFitTest, EveryWindowsTextsFitTheirControls)
{
    expectFits("main window", main.get());
    expectFits("picture window", pictureWindow());
    expectFits("picture list", pictureList());
    expectFits("piano keyboard", pianoKeyboard());
    expectFits("volumes", volumesWindow());
    expectFits("audio record", recordWindow());
    expectFits("chimes", chimesWindow());
    expectFits("mood colours", coloursWindow());

    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    for (int page = 0; page < prefs->PagePanel1->count(); ++page) {
        prefs->PagePanel1->setCurrentIndex(page);
        SCOPED_TRACE(page);
        expectFits("preferences", prefs);
    }
    auto* moods = static_cast<EditMoodsWindow*>(moodEditor());
    for (int page = 0; page < moods->PagePanel1->count(); ++page) {
        moods->PagePanel1->setCurrentIndex(page);
        SCOPED_TRACE(page);
        expectFits("mood editor", moods);
    }

    CreateMood create(program->core(), main.get(), main.get());
    expectFits("create a mood", &create);
    CopyMoodsWindow copy({ QStringLiteral("Meditative"), QStringLiteral("Relaxing") }, [](int) { return true; },
        main.get());
    expectFits("copy moods to theme", &copy);
    TimeOfDayWindow schedule(program->core(), main.get());
    schedule.startUp(-1);
    expectFits("mood play schedule", &schedule);

    bringToFront(main.get());
    // The timer sheets wait for their answers: they are looked at meanwhile.
    for (const char* command : { "TimersMoodTimer", "TimersSceneTimer" }) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(whileSheetIsOpen([&] { choose(command); }, [](QWidget* sheet) {
            const QStringList found = overflows(sheet);
            EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
        }));
    }
}

} // namespace
