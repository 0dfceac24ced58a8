/*
 * Turns play and mood changes into spoken news, gathering those of one event loop turn into a
 * single announcement made from the state at its end.
 */
#include "app/commands/play_news.h"

#include "controls/play_texts.h"
#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"

#include <QApplication>
#include <QTimer>

#include <utility>

PlayNews::PlayNews(GlimWaverCore& core, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_toldPlaying(core.player().playing())
{
    connect(&core.player(), &PlayerState::playingChanged, this, [this] { changed(false); });
    connect(&core.moods(), &MoodStore::currentMoodChanged, this, [this] { changed(true); });
}

void PlayNews::changed(bool moodStarted)
{
    // With no active window nothing is told, but the state counts as known, so coming back brings
    // no stale news.
    if (QApplication::activeWindow() == nullptr) {
        m_toldPlaying = m_core.player().playing();
        return;
    }
    // Kept until told, so a play change following a mood start doesn't erase it.
    m_moodStarted = m_moodStarted || moodStarted;
    if (m_due)
        return;
    m_due = true;
    QTimer::singleShot(0, this, [this] { tell(); });
}

void PlayNews::tell()
{
    m_due = false;
    const bool playing = m_core.player().playing();
    // Reset before the early return below. Pausing and resuming within one turn ends there,
    // silently.
    const bool moodStarted = std::exchange(m_moodStarted, false);
    // A state told already, with no mood started since, is no news (Pause
    // asked while paused).
    if (playing == m_toldPlaying && !moodStarted)
        return;
    m_toldPlaying = playing;
    const MoodStore& moods = m_core.moods();
    ControlAccessibility::tellNews(PlayTexts::PlayStateNews(playing, moods.name(moods.currentMood()), moodStarted));
}
