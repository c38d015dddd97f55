#pragma once

// The window that sends one cone-beam CT study of a patient to the national image bank: the
// files go in chunks through the practice server (request 224), one request at a time.

#include "data/records/patient.h"

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace Data {
class Request;
class Response;
}
namespace Ui {
class Dicom3DSubmissionDialog;
}

// The progress of one file of the upload.
struct UploadContext
{
    qint64 fileSize = 0; // taken once when the file's turn comes
    qint64 offset = 0;   // bytes sent so far
    QString filePath;    // the file read from (a copy carrying the patient's code, when one was made)
    QString fileName;    // the name without folders, as the server files it
};
Q_DECLARE_METATYPE(UploadContext)

class Dicom3DSubmissionDialog : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr qint64 ChunkSize = 1048576;

    Dicom3DSubmissionDialog(const Data::Patient &patient, uint appointmentId, QWidget *parent = nullptr);
    // Files handed over by the folder poller: added when the window is first shown (or at once),
    // and with `lockFileList` the list cannot be changed.
    Dicom3DSubmissionDialog(const Data::Patient &patient, uint appointmentId, const QStringList &files,
                            bool addFilesWhenShown, bool lockFileList, QWidget *parent = nullptr);
    ~Dicom3DSubmissionDialog() override;

    // How long one step of the session may wait for its answer (tests shorten it).
    static void setStepTimeout(int ms);

    // A batch is added whole or not at all; with `patientCheck` a file whose patient code differs
    // from the patient's asks once whether to go on.
    void addFiles(const QStringList &paths, bool patientCheck = true);
    QStringList files() const;
    // Asked when "Edasta" is pressed, before a session is made: a text refuses it (shown to the
    // user). The folder poller refuses a volume that was sent already, from here or elsewhere.
    void setSubmitCheck(std::function<QString()> check) { m_submitCheck = std::move(check); }
    Ui::Dicom3DSubmissionDialog *form() const { return ui.get(); }

signals:
    void sessionFinished(bool submitted);
    void sessionCreated();
    void chunkUploaded(UploadContext info);
    void fileUploaded(QString fileName);
    void fileSubmitted();
    void allSubmitted();
    void sessionFailed(QString err = QString());
    void dialogShown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onAddFileClicked();
    void onRemoveFileClicked();
    void onSubmitClicked();
    void uploadNextFile();
    void onChunkUploaded(UploadContext info);
    void submitFile(const QString &fileName);
    void completeSession();
    void abortSession(const QString &err);
    void onProgressTimeout();

private:
    std::function<QString()> m_submitCheck;
    void build();
    void fitToScreen();
    QString lastFilesDir() const;
    QStringList validateForm() const;
    QStringList validateFile(const QString &path, QString *seriesUid) const;
    QString readPatientCode(const QString &path) const;
    void showValidationErrors(const QString &title, const QStringList &errors);
    Data::Request request(const QString &task) const;
    Data::Request createSessionRequest() const;
    void sendStep(const Data::Request &step, const std::function<void(const Data::Response &)> &handle);
    void storeChunk(UploadContext info);
    void showLoadingMessage(const QString &text);
    void updateQueueMessage();
    void updateUploadProgress(const UploadContext &info);
    // The file to send: the original, or a copy whose patient identifier is the patient's code.
    QString preparedFile(const QString &path);
    void dropCopy();
    void finish(bool submitted);
    QString patientCode() const;

    std::unique_ptr<Ui::Dicom3DSubmissionDialog> ui;
    Data::Patient m_patient;
    uint m_appointmentId = 0;
    QSet<QString> m_files;
    QString m_seriesUid;
    QString m_sessionId;
    QStringList m_queue;
    bool m_sessionActive = false;
    bool m_aborted = false;
    bool m_finished = false;
    QTimer m_progressTimer;
    QMetaObject::Connection m_shownConnection;
    QString m_copy; // the copy of the file being sent, removed when its turn ends
};
