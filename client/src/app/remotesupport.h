#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QDialogButtonBox;

// Finds, fetches and starts the remote-support tool (TeamViewer).
class RemoteSupportTool
{
public:
    // The instance the remote-support window uses; made on first use.
    static RemoteSupportTool *instance();

    void setFileName(const QString &name);
    QString fileName() const { return m_fileName; }
    void setFileTime(const QDateTime &time) { m_fileTime = time; }
    QDateTime fileTime() const { return m_fileTime; }

    // The installed tool (an executable on the PATH), or a downloaded copy not older than the
    // file time; empty when there is none.
    QString findInstalled() const;
    // The tool fetched from the practice server into the private temporary folder; empty on
    // any failure. Blocks this thread while it waits for the server.
    QString download();
    // Finds or fetches the tool and starts it; otherwise opens the vendor's download page.
    // False when the desktop could not open what it was given.
    bool launch();
    // The remote-support window's background job.
    static QString locate();

    // Starts what findInstalled or download gave; false when it could not be started.
    static bool start(const QString &location);
    // The vendor's page with the customised module (a setting).
    static QUrl vendorPage();
    // Where downloaded tools are kept.
    static QString folder();
    static int downloadTimeoutMs();

private:
    QString m_fileName;
    QDateTime m_fileTime;
};

// Looks for the remote-support tool in the background and starts it.
class TeamViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TeamViewerDialog(QWidget *parent = nullptr);
    ~TeamViewerDialog() override;

    QLabel *status() const { return m_status; }

public slots:
    void launch(const QString &location);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startLocating();

    QLabel *m_status;
    QDialogButtonBox *m_buttons;
};
