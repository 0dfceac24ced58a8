#pragma once

#include "controls/widgets/url_text.h"

#include <QLabel>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

class LogoCanvas;

// The credits field: read-only rich text that keeps showing its selection
// when it loses the focus.
class KPEditField : public QTextEdit {
    Q_OBJECT
public:
    explicit KPEditField(QWidget* parent = nullptr);
    // Selects the whole text; the Edit menu's Select All calls it while the
    // field has the focus. True: handled.
    bool EditSelectAll();
};

// The about box: logo, "GlimWaver™", the version, the acknowledgements, a
// link to the maker's web site and the copyright notice. Not modal; Escape
// closes it, and while dragging windows by their background is allowed it
// moves with the mouse (BackgroundDrag). Main thread only.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Fills the texts again and shows the window.
    void Show();
    void SetupWindow();

    // The maker's web site behind the link.
    static QUrl WebSite();

    LogoCanvas* AppIconCanvas() const { return m_icon; }
    QLabel* StatAppName() const { return m_name; }
    QLabel* StatAppVersion() const { return m_version; }
    KPEditField* EditAppCredits() const { return m_credits; }
    URLText* StatAppURL() const { return m_url; }
    QLabel* StatAppCopyright() const { return m_copyright; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LogoCanvas* m_icon;
    QLabel* m_name;
    QLabel* m_version;
    KPEditField* m_credits;
    URLText* m_url;
    QLabel* m_copyright;
};
