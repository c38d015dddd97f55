#include "client/src/app/picturewindow.h"

#include <QCoreApplication>

PictureWindow::PictureWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("PictureWindow"));
    resize(1024, 700);
}

void PictureWindow::setupSession()
{
    ++m_sessionLoads;
    setWindowTitle(QStringLiteral("Zuvelo ") + QCoreApplication::applicationVersion());
}
