#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>

// An underlined text label that opens its web address when clicked, and
// shows the pointing finger while the pointer is over it. Only http and
// https addresses are opened; anything else is refused and logged, since the
// desktop would hand another scheme to whatever handler is registered for it.
class URLText : public QLabel {
    Q_OBJECT
public:
    explicit URLText(QWidget* parent = nullptr);

    QString theURL; // opened on a click; shown as the tooltip from the first show on

    // Whether the label would open this address.
    static bool isOpenableAddress(const QString& address);

Q_SIGNALS:
    // Before the first show: the owner may set theURL here.
    void Open();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openAddress();
    bool mOpened = false;
    bool mPressed = false;
};
