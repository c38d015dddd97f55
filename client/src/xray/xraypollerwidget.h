#pragma once

// One running folder poller in the main window's panel: the patient's name, a badge counting the
// new images not yet looked at, a blink on each new one, and the poller's open and stop buttons.

#include <QPalette>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

class XRayPollerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit XRayPollerWidget(QWidget *parent = nullptr);
    ~XRayPollerWidget() override;

    void setText(const QString &text);
    QString text() const;
    void notifyNewImage();
    void resetCounter();

    int count() const { return m_count; }
    QLabel *badge() const { return m_badge; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *stopButton() const { return m_stop; }
    bool isBlinking() const;

signals:
    void openClicked();
    void stopClicked();

private:
    void paintBlink();

    QToolButton *m_open = nullptr;
    QToolButton *m_stop = nullptr;
    QLabel *m_badge = nullptr;
    QTimer *m_blinkTimer = nullptr;
    bool m_blinkOn = false;
    int m_count = 0;
};
