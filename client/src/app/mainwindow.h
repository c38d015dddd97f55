#pragma once

#include <QMainWindow>

// The session window. It is created once per run at the first hand-over from the login window
// and reused after every return to it; the calendar, the doctors panel and the actions come
// with their own areas.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // After every login: the window's texts for the session's user and clinic.
    void loadSession();
    int sessionLoads() const { return m_sessionLoads; }

public slots:
    void showSocketState(int state);
    void translate();

private:
    int m_sessionLoads = 0;
};
