#pragma once

#include "client/src/kit/slidingpanel.h"
#include <QRect>
#include <QWidget>

class LoadingOverlay;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QTextEdit;
class QToolButton;

// The support-message panel: grows out of its parent's lower right corner with a screenshot of
// the screen, and sends the user's subject and comment with it to the maker's support desk.
class JIRA : public QWidget, public SlidingPanel
{
    Q_OBJECT

public:
    explicit JIRA(QWidget *parent);
    ~JIRA() override;

    void slide(bool shown) override { setShown(shown); }

    // Slides the panel in or out.
    void setShown(bool show);
    QString screenshotPath() const { return m_screenshotPath; }

    QToolButton *buttonClose;
    QLabel *screenshotLabel;
    QLineEdit *header;
    QTextEdit *comment;
    QPushButton *sendToJira;

public slots:
    void on_buttonClose_clicked();
    void on_screenshotLabel_linkActivated(const QString &link);
    void on_sendToJira_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void takeScreenshot();
    void removeScreenshot();

    QPropertyAnimation *m_animation;
    int m_dragX = 0;
    int m_dragY = 0;
    QRect m_movedGeometry;
    QString m_screenshotPath;
    LoadingOverlay *m_overlay;
};
