/*
 * Opens the program's windows and checks in two ways that their texts have the room they need. One
 * test walks the shown labels, check boxes and radio buttons of a window through overflows, which
 * compares the size the font needs with the control's room; expectFits makes one failure of what
 * it finds. The other grabs a window as an image, finds a caption's painted pixels with inkIn and
 * compares them with a neighbouring box or control, in window coordinates made by placeIn. Windows
 * with pages must be turned to the right page first, since controls on a hidden page are not
 * measured.
 */
#include "program_windows.h"

#include "windows/main/copy_moods_window.h"
#include "windows/quick/create_mood.h"
#include "windows/timers/time_of_day_window.h"

#include "controls/drawn/background_canvas.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/soundfile_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

#include <QImage>

#include <functional>
#include <map>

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
            // isVisibleTo asks whether the control would show along with window, so controls on a
            // page that is not the current one are passed over. To measure them the caller turns
            // the page and calls again.
            if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
                continue;
            QString text;
            QRect room;
            int flags = 0;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
                // Rich text is left out because QFontMetrics measures plain characters and would
                // count the tags as text to be shown.
                if (text.isEmpty() || label->textFormat() == Qt::RichText
                    || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                    continue;
                const int margin = label->margin();
                room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
                // A label's indent is negative by default, which here counts as none; used as it
                // is, it would widen the room instead of narrowing it.
                const int indent = label->indent() > 0 ? label->indent() : 0;
                room.adjust(indent, 0, 0, 0);
                // With wrapping on, the text is broken at the room's width, so too long a text
                // shows up as too much height, and a single word wider than the room as too much
                // width.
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
                // The style is asked for this rectangle because the size of the indicator and the
                // gap beside it differ from style to style.
                room = button->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
                // With the mnemonic flag an ampersand that marks a shortcut key takes no width,
                // just as it is not drawn.
                flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
            } else {
                continue;
            }
            // The rectangle returned may reach beyond room. Its size is compared and not its
            // place: a text needing 80x13 in a room of 80x13 fits, one needing 81x13 is reported.
            // A newline in a reported text becomes a bar, to keep each finding on one line.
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
        // ASSERT_NE leaves this function and not the test that called it, so a window that is
        // missing fails under its name and the next one is still measured.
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
        // The name given to expectFits is the same for each page, so the trace is what tells a
        // failure's page.
        SCOPED_TRACE(page);
        expectFits("preferences", prefs);
    }
    auto* moods = static_cast<EditMoodsWindow*>(moodEditor());
    for (int page = 0; page < moods->PagePanel1->count(); ++page) {
        moods->PagePanel1->setCurrentIndex(page);
        SCOPED_TRACE(page);
        expectFits("mood editor", moods);
    }

    // This sheet and the two after it live on the stack: they are gone when the test body ends,
    // before the fixture tears its own windows down.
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
        // The first function chooses the command, the second measures the sheet that it opened.
        // overflows is called directly here, so the sheet is measured as it came up, without being
        // brought to the front again.
        EXPECT_TRUE(whileSheetIsOpen([&] { choose(command); }, [](QWidget* sheet) {
            const QStringList found = overflows(sheet);
            EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
        }));
    }
}

// Where a caption's ink lies in its window: the pixels of part (a rectangle
// of window coordinates) that differ from part's most common colour, the
// faint edges of its letters too, leaving out the rectangles of controls
// drawn over it.
QRect inkIn(const QImage& shot, const QRect& part, const QList<QRect>& over = {})
{
    // Both passes below use this test, so a covered pixel neither counts towards the ground colour
    // nor passes for ink.
    const auto outside = [&](int x, int y) {
        for (const QRect& r : over)
            if (r.contains(x, y))
                return false;
        return true;
    };
    std::map<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (outside(x, y))
                ++counts[shot.pixel(x, y)];
    // On a tie the lower colour value wins, since the map is in ascending order and a later colour
    // must have strictly more pixels.
    QRgb ground = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            ground = colour;
            most = count;
        }
    // Starts as a null rectangle, which uniting with the first ink pixel turns into that pixel
    // alone. If nothing stands out it is returned null, and callers must check for that.
    QRect ink;
    // Lightness runs from 0 to 255. On a ground of 240 a pixel of 224 is still ground and one of
    // 223 is ink. QRect's right and bottom are the last pixels inside it, hence the loops up to
    // and including them.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (outside(x, y) && std::abs(QColor(shot.pixel(x, y)).lightness() - QColor(ground).lightness()) > 16)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Turns r, given in w's own coordinates, into window's; a null r stands for the whole of w. window
// must be w itself or one of its ancestors, as mapTo requires. A label at 30,40 on a page at 5,10
// of the window comes out at 35,50.
QRect placeIn(QWidget* window, const QWidget* w, QRect r = {})
{
    if (r.isNull())
        r = w->rect();
    return r.translated(w->mapTo(window, QPoint(0, 0)));
}

// The corners are the first and last pixels inside: a 5x5 rectangle at 10,20 reads "10,20 to
// 14,24".
QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 to %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// The captions the forms place right against a box's border or under a
// neighbour keep off them as the forms lay them out: the ink of each
// caption stays at least a pixel clear of the border beside it, inside the
// box it sits in, and clear of the control above it.
TEST_F(TextFitTest, CaptionsKeepOffTheBordersAndControlsBesideThem)
{
    auto* moods = static_cast<EditMoodsWindow*>(moodEditor());
    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    SoundfilePage& sf = *moods->soundfilePage;
    enum class Keeps { OffTheBorder, InsideTheBox, BelowTheControl };
    // One caption and what it must keep clear of. showPage runs before the measuring because the
    // caption is visible on its own page alone. With InsideTheBox, neighbour must be a
    // backgroundcanvas, since it is cast to one to read its border width.
    struct Case {
        const char* what;
        QWidget* window;
        std::function<void()> showPage;
        QWidget* caption;
        QWidget* neighbour;
        Keeps keeps;
    };
    const Case cases[] = {
        { "\"Play, Fade, Pause\" beside the Pause Time box", moods, [&] { moods->ChangePanels(2); },
            sf.FadePlayPauseLabel, sf.PlayFadePauseBackground[2], Keeps::OffTheBorder },
        { "\"Play, Fade, Pause\" beside the Play Time box", moods, [&] { moods->ChangePanels(2); },
            sf.FadePlayPauseLabel, sf.PlayFadePauseBackground[0], Keeps::OffTheBorder },
        { "\"This Mood\" in the soundfiles' scope box", moods, [&] { moods->ChangePanels(2); },
            sf.SoundfileSelectLabel[0], sf.SelectedSoundfilesBackground, Keeps::InsideTheBox },
        { "\"All Moods\" in the soundfiles' scope box", moods, [&] { moods->ChangePanels(2); },
            sf.SoundfileSelectLabel[1], sf.SelectedSoundfilesBackground, Keeps::InsideTheBox },
        { "the scope box's question in it", moods, [&] { moods->ChangePanels(2); }, sf.SelectedSoundfilesLabel,
            sf.SelectedSoundfilesBackground, Keeps::InsideTheBox },
        { "\"Save Changes Delay\" under \"Auto Save Changes\"", prefs,
            [&] { prefs->PagePanel1->setCurrentIndex(0); }, prefs->SaveDelaySuperSlider, prefs->AutoSaveCheck,
            Keeps::BelowTheControl },
    };
    // A failed ASSERT in this loop ends the whole test, a failed EXPECT lets the remaining cases
    // run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.caption, nullptr);
        ASSERT_NE(c.neighbour, nullptr);
        c.showPage();
        bringToFront(c.window);
        ASSERT_TRUE(c.caption->isVisible());
        const QImage shot = c.window->grab().toImage();
        // On a display scaled by two the image would have twice the window's width and height, and
        // window coordinates would pick the wrong pixels.
        ASSERT_EQ(shot.size(), c.window->size()) << "one image pixel a window pixel";
        QRect part = placeIn(c.window, c.caption);
        // A slider paints its caption and its track in one widget, so the search is cut to the
        // strip above SliderTop; the track would otherwise count as ink.
        if (auto* slider = qobject_cast<SuperSlider*>(c.caption))
            part = placeIn(c.window, slider, QRect(0, 0, slider->width(), slider->model().SliderTop));
        // What the form puts over the caption (a switch at a label's end) is
        // not the caption; the boxes lie behind it.
        QList<QRect> over;
        for (const QWidget* w : c.window->findChildren<QWidget*>()) {
            const QRect place = placeIn(c.window, w);
            // Ancestors of the caption enclose it, so masking one would leave no pixel of the
            // caption to look at. Controls on hidden pages paint nothing and are left out too.
            if (w != c.caption && w->isVisible() && !w->isAncestorOf(c.caption) && place.intersects(part)
                && qobject_cast<const backgroundcanvas*>(w) == nullptr)
                over << place;
        }
        const QRect ink = inkIn(shot, part, over);
        // Without ink the comparisons below would say nothing about the caption, so a caption that
        // was not painted fails here.
        ASSERT_FALSE(ink.isEmpty());
        const QRect box = placeIn(c.window, c.neighbour);
        switch (c.keeps) {
        case Keeps::OffTheBorder:
            // The ink is grown by one pixel on each side. Ink ending at x 99 grows to 100: a box
            // starting at 100 fails, one starting at 101 passes with pixel 100 clear.
            EXPECT_FALSE(ink.adjusted(-1, -1, 1, 1).intersects(box))
                << "caption " << rectText(ink).toStdString() << ", box " << rectText(box).toStdString();
            break;
        case Keeps::InsideTheBox: {
            const int border = static_cast<backgroundcanvas*>(c.neighbour)->BorderWidth;
            // With a border of 1, a box from 0 to 99 leaves 2 to 97 for the ink: pixel 0 is border
            // and pixel 1 the clear one.
            const QRect inside = box.adjusted(border + 1, border + 1, -border - 1, -border - 1);
            EXPECT_TRUE(inside.contains(ink))
                << "caption " << rectText(ink).toStdString() << ", inside the border " << rectText(inside).toStdString();
            break;
        }
        case Keeps::BelowTheControl: {
            // The control's ink is compared, not its rectangle, because a widget may be taller
            // than what it paints.
            const QRect above = inkIn(shot, box);
            ASSERT_FALSE(above.isEmpty());
            // If the control's ink ends at 20, the caption may start at 22, which keeps row 21
            // clear.
            EXPECT_GT(ink.top(), above.bottom() + 1)
                << "caption " << rectText(ink).toStdString() << ", above it " << rectText(above).toStdString();
            break;
        }
        }
    }
}

} // namespace
