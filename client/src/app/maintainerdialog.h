#pragma once

#include "client/lib/future/future.h"
#include "client/src/kit/persistentdialog.h"
#include "data/stream/response.h"

#include <QPointer>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// The program's own update: compares the running program with the one the practice server
// releases and replaces it.
class ZuveloMaintainerDialog : public PersistentDialog
{
    Q_OBJECT

public:
    // What the window acts on besides the server; tests give their own.
    struct Environment
    {
        std::function<QString()> programPath;                               // the running program file
        std::function<bool(const QString &, const QStringList &)> start;    // starts a program detached
        std::function<void(int)> quit;                                      // ends the application
        std::function<void(const QUrl &)> openUrl;                          // the desktop's browser
        std::function<bool(const QString &)> canReplace;                     // the program file and its folder writable
    };
    static Environment &environment();

    explicit ZuveloMaintainerDialog(QWidget *parent = nullptr);
    ~ZuveloMaintainerDialog() override;

    static void showDialog(QWidget *parent);
    static bool isShown();
    static ZuveloMaintainerDialog *current();

    Future<Data::Response> startDownload();
    Future<bool> startUpdate();
    void updateAndRestart();
    bool installUpdate(const QByteArray &bytes);
    void restartProgram(bool updated);
    void openWebPage();
    void closeAnimated();
    void setStatus(bool updateAvailable, bool serviceAvailable);
    static QString permissionText(bool writable);
    void toggleInfo(bool checked);
    // The maker's web site (a setting).
    static QUrl webPage();

    QLabel *l_updateAvailable;
    QToolButton *b_info;
    QFrame *f_info;
    QLabel *l_clientVersion;
    QLabel *l_clientSha1;
    QLabel *l_updateSha1;
    QLabel *l_clientPath;
    QLabel *l_clientPathPermissions;
    QPushButton *b_download;
    QPushButton *b_launchNew;
    QPushButton *b_updateManual;
    QProgressBar *p_downloadProgress;
    QPushButton *b_close;

public slots:
    void updateDownloadProgress(qulonglong received, uint total);

private:
    QMetaObject::Connection m_progress;
    static QPointer<ZuveloMaintainerDialog> s_current;
};
