/*
 * Joins the platform toolbar to a map of commands looked up by short keys. An item's identifier is
 * the common prefix plus its key; ItemCreated uses it to find the label, picture and help text,
 * and a click uses it to find the work to run. Whether a button is enabled and whether a click is
 * obeyed both come from canRun, so the two follow one rule. Commands can be set before or after
 * setUp, but buttons that already exist change their look only when refreshEnabled runs. The
 * pictures are painted in code and kept in a cache.
 */
#include "windows/main_commands/main_toolbar.h"

#include "platform/toolbar/hi_toolbar_module.h"
#include "services/error_reporter.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

#include <cmath>

namespace {

// The tile follows this size, but the figures in drawImage use fixed coordinates meant for a 32 by
// 32 canvas, so changing it means redrawing them too.
constexpr int kImageSize = 32;

bool isSpacer(const QString& identifier)
{
    return identifier == HIToolbarModule::kSeparatorIdentifier || identifier == HIToolbarModule::kSpaceIdentifier
        || identifier == HIToolbarModule::kFlexibleSpaceIdentifier;
}

// Needs the full prefix and an exact, case-sensitive key, unlike keyOf. The pointer leads into the
// static table of faces() and stays valid while the program runs; null means the identifier is not
// one of the window's own buttons.
const MainWindowToolbar::ItemFace* faceOfIdentifier(const QString& identifier)
{
    if (!identifier.startsWith(MainWindowToolbar::kPrefix))
        return nullptr;
    const QString key = identifier.mid(MainWindowToolbar::kPrefix.size());
    for (const auto& face : MainWindowToolbar::faces()) {
        if (face.key == key)
            return &face;
    }
    return nullptr;
}

// A plain rounded tile that every drawn button shares, so the set reads as one.
void drawTile(QPainter& p, const QColor& colour)
{
    QLinearGradient fill(0, 0, 0, kImageSize);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(fill);
    // The half-pixel inset suits the 1-pixel pen: the edge runs from 1.5 to 30.5, so the stroke
    // covers 1 to 31 and leaves a clear pixel on each side.
    p.drawRoundedRect(QRectF(1.5, 1.5, kImageSize - 3, kImageSize - 3), 6, 6);
}

// Coordinates grow to the right and downwards. A key without a branch here gives a null image;
// "delete" is such a key, because ItemCreated gives that button an icon instead.
QImage drawImage(const QString& key)
{
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (key == QLatin1String("sleepwake")) {
        drawTile(p, QColor(40, 60, 140));
        QPainterPath moon;
        moon.addEllipse(QRectF(7, 7, 18, 18));
        QPainterPath bite;
        bite.addEllipse(QRectF(13, 4, 17, 17));
        // Cutting a circle shifted up and to the right out of the first one leaves a crescent at
        // the lower left.
        p.fillPath(moon.subtracted(bite), QColor(255, 230, 120));
    } else if (key == QLatin1String("tod")) {
        drawTile(p, QColor(30, 120, 110));
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 7, 18, 18));
        p.drawLine(QPointF(16, 16), QPointF(16, 10));
        p.drawLine(QPointF(16, 16), QPointF(20, 18));
    } else if (key == QLatin1String("edit")) {
        drawTile(p, QColor(70, 110, 190));
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14.5, 7.5, 3, 3));
        p.drawLine(QPointF(16, 14), QPointF(16, 24));
    } else if (key == QLatin1String("record")) {
        drawTile(p, QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(QRectF(9, 9, 14, 14));
    } else if (key == QLatin1String("scene")) {
        drawTile(p, QColor(80, 150, 220));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 90));
        p.drawEllipse(QRectF(19, 7, 6, 6));
        p.setBrush(QColor(40, 120, 50));
        p.drawPolygon(QPolygonF({ QPointF(4, 26), QPointF(13, 12), QPointF(20, 21), QPointF(24, 17),
            QPointF(28, 26) }));
    } else if (key == QLatin1String("chimes")) {
        drawTile(p, QColor(150, 110, 40));
        p.setPen(ink);
        p.drawLine(QPointF(7, 7), QPointF(25, 7));
        // Four tubes at x = 9.5, 13.8, 18.1 and 22.4, each 3 shorter than the one before: they end
        // at y = 25, 22, 19 and 16.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(9.5 + i * 4.3, 10), QPointF(9.5 + i * 4.3, 25 - i * 3));
    } else if (key == QLatin1String("colors")) {
        const QColor bars[] = { QColor(220, 50, 50), QColor(240, 200, 40), QColor(50, 170, 70),
            QColor(50, 100, 220) };
        // Bars 6 wide start at x = 4, 10, 16 and 22, so they fill 4 to 28 without gaps.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(4 + i * 6, 4, 6, 24), bars[i]);
    } else if (key == QLatin1String("mixer")) {
        drawTile(p, QColor(60, 60, 70));
        p.setPen(ink);
        const double knobs[] = { 20, 11, 16 };
        for (int i = 0; i < 3; ++i) {
            const double x = 10 + i * 6;
            p.drawLine(QPointF(x, 7), QPointF(x, 25));
            // Centres a 5 by 3 knob on its track: for the first one, x = 10 and height 20 give a
            // box from 7.5 to 12.5 across and 18.5 to 21.5 down.
            p.fillRect(QRectF(x - 2.5, knobs[i] - 1.5, 5, 3), QColor(255, 170, 60));
        }
    } else if (key == QLatin1String("prefs")) {
        drawTile(p, QColor(110, 110, 120));
        p.setPen(ink);
        // Eight teeth, 45 degrees apart, run from radius 6 to radius 10. For i = 2 the tooth goes
        // from (16, 22) to (16, 26). The circle drawn afterwards has radius 6 and joins their
        // inner ends.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 6 * std::cos(a), 16 + 6 * std::sin(a)),
                QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)));
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10, 10, 12, 12));
    } else if (key == QLatin1String("help")) {
        drawTile(p, QColor(60, 140, 70));
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(11.5, 12);
        hook.cubicTo(11.5, 5.5, 21, 5.5, 21, 11.5);
        hook.cubicTo(21, 15, 16, 15.5, 16, 20);
        p.drawPath(hook);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14.8, 23.3, 2.4, 2.4));
    } else {
        return QImage();
    }
    return image;
}

} // namespace

// A null image is cached like any other, so an unknown key is not tried again on each call.
const QImage& mainToolbarImage(const QString& key)
{
    static QHash<QString, QImage> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, drawImage(key));
    return *it;
}

const std::vector<MainWindowToolbar::ItemFace>& MainWindowToolbar::faces()
{
    static const std::vector<ItemFace> table = {
        { "sleepwake", "Sleep/Wake", "SleepWake Button.png", "Set sleep and wake timers" },
        { "tod", "Play Times", "Schedule Button.jpeg", "Schedule Moods to play at various times of the day" },
        { "edit", "Edit", "Info-Edit Button.png", "Get information about and edit the highlighted Mood" },
        { "record", "Record", "Recording Button.png", "Open/close the Audio Record window" },
        { "scene", "Pictures", "Scene Button.jpeg", "Open/close the Picture window" },
        { "chimes", "Chimes", "Chimes Small.png", "Open/close the Chimes window" },
        { "colors", "Colors", "Colors Window.jpeg", "Open/close the color bars window" },
        { "delete", "Delete", "", "Delete the highlighted Mood(s) or Theme(s)" },
        { "mixer", "Vol&Tempo", "Mix Button.png", "Open/close the Volumes & Tempo window" },
        { "prefs", "Prefs", "Prefs Button.jpeg", "Open/close the Preferences window" },
        { "help", "Help", "Help Button.jpeg", "Help Table of Contents" },
    };
    return table;
}

QStringList MainWindowToolbar::registeredIdentifiers()
{
    QStringList ids;
    for (const auto& face : faces())
        ids << kPrefix + face.key;
    ids << HIToolbarModule::kSeparatorIdentifier << HIToolbarModule::kSpaceIdentifier
        << HIToolbarModule::kFlexibleSpaceIdentifier << HIToolbarModule::kCustomizeIdentifier;
    return ids;
}

QStringList MainWindowToolbar::defaultIdentifiers()
{
    return { HIToolbarModule::kFlexibleSpaceIdentifier, kPrefix + QStringLiteral("colors"),
        kPrefix + QStringLiteral("chimes"), HIToolbarModule::kSpaceIdentifier, kPrefix + QStringLiteral("prefs"),
        kPrefix + QStringLiteral("help"), HIToolbarModule::kFlexibleSpaceIdentifier };
}

// The prefix is not checked: an identifier ending in ".Prefs" and a plain "Prefs" both give
// "prefs".
QString MainWindowToolbar::keyOf(const QString& identifier)
{
    return identifier.section(QLatin1Char('.'), -1).toLower();
}

MainWindowToolbar::~MainWindowToolbar() = default;

// Replaces any earlier command for the key. A command with an empty run function withdraws the
// work, since canRun then answers false.
void MainWindowToolbar::setCommand(const QString& key, Command command)
{
    m_commands[key] = std::move(command);
}

// m_created is set only once Create has succeeded; until then isShown answers false and setShown
// does nothing. The identifiers are registered before InitializeToolbar puts the default set,
// which is made of those same identifiers, into an empty toolbar.
bool MainWindowToolbar::setUp(QMainWindow* window)
{
    if (!Create(window, kToolbarID, kAppID))
        return false;
    m_created = true;
    SetIsCustomizable(true);
    for (const QString& id : registeredIdentifiers())
        RegisterToolbarItem(id);
    // Nothing saved from an earlier run: the default set.
    InitializeToolbar();
    return true;
}

// A missing key or an empty run function means no. An empty available function means yes, so a
// command without conditions need not supply one.
bool MainWindowToolbar::canRun(const QString& key) const
{
    const auto it = m_commands.find(key);
    if (it == m_commands.end() || !it->second.run)
        return false;
    return !it->second.available || it->second.available();
}

void MainWindowToolbar::beep() const
{
    if (m_beep)
        m_beep();
    else
        QApplication::beep();
}

void MainWindowToolbar::ChangeToolbarItem(const QString& identifier)
{
    ErrorReporter::Guarded([&] {
        const QString key = keyOf(identifier);
        for (const auto& face : faces()) {
            if (face.key != key)
                continue;
            // Asked again at the click, because the button's enabled state may date from before
            // the work became unavailable. A true answer also proves that the key is in
            // m_commands, so at() below cannot throw.
            if (!canRun(key)) {
                beep();
                // Leaves only the guarded lambda, before the beep for unmatched identifiers at its
                // end.
                return;
            }
            m_commands.at(key).run();
            return;
        }
        beep();
    });
}

void MainWindowToolbar::refreshEnabled()
{
    if (!Handle())
        return;
    std::vector<HIToolbarItem> items = Items();
    for (HIToolbarItem& item : items) {
        // Separators and spaces have no command, so canRun would answer false for them; they are
        // skipped to keep their state.
        if (faceOfIdentifier(item.Identifier()) != nullptr)
            item.SetEnabled(canRun(keyOf(item.Identifier())));
    }
}

bool MainWindowToolbar::isShown() const
{
    return m_created && Handle() != nullptr && Visible();
}

void MainWindowToolbar::setShown(bool shown)
{
    if (m_created && Handle() != nullptr)
        SetVisible(shown);
}

void MainWindowToolbar::DefaultItems(QStringList& identifiers)
{
    identifiers.clear();
    identifiers << defaultIdentifiers();
}

// Returns whether the identifier was recognised. An item that is neither a spacer nor a known face
// is left without caption and picture, and is disabled.
bool MainWindowToolbar::ItemCreated(HIToolbarItem& item)
{
    const QString id = item.Identifier();
    bool filled = true;
    if (isSpacer(id)) {
        // The toolbar draws these itself.
    } else if (const ItemFace* face = faceOfIdentifier(id)) {
        item.SetCaption(face->label);
        // Must be tested before the general case, since mainToolbarImage has only a null image for
        // this key.
        if (face->key == QLatin1String("delete"))
            item.SetImageFromIcon(QStringLiteral("macs"), QStringLiteral("tdel"));
        else
            item.SetImage(&mainToolbarImage(face->key));
        item.SetHelpTag(face->helpText);
    } else {
        filled = false;
    }
    // A button whose work is not there cannot be used.
    item.SetEnabled(filled && (isSpacer(id) || canRun(keyOf(id))));
    return filled;
}

// Goes through the public entry point, so a real click gets the same lookup, beep and error guard
// as a direct call.
void MainWindowToolbar::ItemClicked(const QString& identifier)
{
    ChangeToolbarItem(identifier);
}

void MainWindowToolbar::LayoutChanged()
{
    if (m_layoutChanged)
        m_layoutChanged();
}

void MainWindowToolbar::Error(int)
{
    // A toolbar that fails leaves the window working without it.
}
