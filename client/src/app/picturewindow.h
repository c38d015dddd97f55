#pragma once

#include <QMainWindow>

// The session window of the X-ray-only mode; the pictures area fills it.
class PictureWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PictureWindow(QWidget *parent = nullptr);

    // After every login.
    void setupSession();
    int sessionLoads() const { return m_sessionLoads; }

private:
    int m_sessionLoads = 0;
};
