#pragma once

#include <QObject>
#include <QString>

// The texts and enabled states of the Edit menu's Undo and Redo items,
// shared by every undo-aware window: the frontmost one writes them, the menu
// bar's actions follow them (UndoTools::followEditItems). Main thread only.
class EditMenuItems : public QObject {
    Q_OBJECT

public:
    QString undoText() const { return m_undoText; }
    QString redoText() const { return m_redoText; }
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }

    void setUndo(const QString& text, bool enabled);
    void setRedo(const QString& text, bool enabled);

Q_SIGNALS:
    void changed();

private:
    QString m_undoText = QStringLiteral("Can't Undo");
    QString m_redoText = QStringLiteral("Can't Redo");
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};
