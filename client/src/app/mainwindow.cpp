#include "client/src/app/mainwindow.h"

#include "client/src/app/application.h"

#include <QLabel>
#include <QStatusBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1024, 700);
    translate();
}

void MainWindow::loadSession()
{
    ++m_sessionLoads;
    translate();
}

void MainWindow::translate()
{
    QString title = QStringLiteral("Zuvelo ") + QCoreApplication::applicationVersion();
    if (auto *application = qobject_cast<Application *>(QCoreApplication::instance())) {
        const QString name = application->user().displayName(false);
        if (!name.trimmed().isEmpty())
            title += QStringLiteral(" - ") + name;
    }
    setWindowTitle(title);
}

void MainWindow::showSocketState(int state)
{
    if (state == 2)
        statusBar()->showMessage(tr("Ühendus Zuvelo serveriga katkenud!"));
    else if (state == 1)
        statusBar()->clearMessage();
}
