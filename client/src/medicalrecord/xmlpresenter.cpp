#include "client/src/medicalrecord/xmlpresenter.h"

#include "client/src/kit/generatedfiles.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/xmltransformer.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

namespace Zuvelo {

XmlPresenter::XmlPresenter(QObject *parent)
    // The waiting box belongs to the presenter's dialog: window-modal over it, and deleted with it
    // even when the presenter is not (a window kept until the program ends).
    : QObject(parent), m_loadingDialog(new LoadingDialog(qobject_cast<QWidget *>(parent))),
      m_transformer(new XmlTransformer(this))
{
}

XmlPresenter::~XmlPresenter()
{
    // Not deferred: a presenter is often deleted with its dialog after the last event loop.
    delete m_loadingDialog;
}

QString XmlPresenter::temporaryFolder()
{
    // QTemporaryDir makes it with owner-only access and removes it with its content at exit.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zuvelo-documents-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

QWidget *XmlPresenter::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

void XmlPresenter::present(const QByteArray &xml)
{
    m_loadingDialog->showMessage(tr("Dokumendi avamine brauseris"));
    m_transformer->createHtml(xml, temporaryFolder()).then(this, [this](const XmlTransformer::Result &result) {
        if (m_loadingDialog)
            m_loadingDialog->hide();
        if (result.html.isEmpty()) {
            showErrorDialog(tr("Dokumenti ei õnnestunud kuvada."), result.error, parentWidget());
            return;
        }
        QTemporaryFile *file = createTemporaryHtmlFile(result.html);
        if (file->fileName().isEmpty())
            return;
        GeneratedFiles::open(parentWidget(), file->fileName());
    });
}

QTemporaryFile *XmlPresenter::createTemporaryHtmlFile(const QByteArray &html)
{
    const QString folder = temporaryFolder();
    const QString pattern = QDir::cleanPath(folder + QLatin1Char('/')
                                            + QString::number(QDateTime::currentMSecsSinceEpoch())
                                            + QStringLiteral("XXXXXX.html"));
    auto *file = new QTemporaryFile(pattern, this);
    if (folder.isEmpty() || !file->open()) {
        qWarning("Failed to open temporary file for writing data");
        return file;
    }
    file->write(html);
    file->close();
    return file;
}

} // namespace Zuvelo
