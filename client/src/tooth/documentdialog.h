#pragma once

#include "data/records/appoint.h"
#include "data/records/image.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>

class FavoriteEdit;
class LoadingOverlay;
class QAbstractItemView;
class QComboBox;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QToolButton;

// A document from a clinic template: in the treatment card a visit document (placeholders
// filled, edited, printed to PDF and filed among the patient's pictures); in the manager's
// window the editor of the template at the current row of a template list.
class DocumentDialog : public QDialog
{
    Q_OBJECT

public:
    DocumentDialog(unsigned patientId, const Data::Document &document, QWidget *parent = nullptr);
    DocumentDialog(QAbstractItemView *view, QWidget *parent = nullptr);
    ~DocumentDialog() override;

    // The template with every placeholder replaced by the records' values, escaped as text.
    // "[visitDate]" and "[visitTime]" only with an appointment (id not 0).
    static QString fillTemplate(QString text, int clinicId, int userId, unsigned patientId, const Data::Appoint &appoint);
    // How long an upload, a template save or a download waits for its answer.
    static void setTimeout(int ms);

    FavoriteEdit *textEdit() const { return m_textEdit; }
    bool isSaving() const { return m_saving; }

public slots:
    void done(int result) override;
    void typeChanged(int index);
    void downloadFile();
    void downloadFileDone(Data::Response response);
    void documentSaveDone(Data::Response response);
    void recievedDocumentSave(Data::Response response);

private:
    void setUpCommon();
    // The method an awaited answer goes to.
    using Answer = void (DocumentDialog::*)(Data::Response);
    void sendTracked(const Data::Request &request, Answer slot);
    bool answerExpected(const Data::Response &response);
    bool awaiting(Answer slot) const;
    void timedOut(const QByteArray &hash);
    Data::Document currentTemplate() const;
    void critical(const QString &text);

    bool m_saving = false;
    QComboBox *m_typeCombo = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    FavoriteEdit *m_textEdit = nullptr;
    QToolButton *m_uploadButton = nullptr;
    QLabel *m_fileLabel = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    QAbstractItemView *m_view = nullptr;
    Data::Document m_document;
    unsigned m_patientId = 0;
    // Over the parent window, gone with the dialog.
    QPointer<LoadingOverlay> m_overlay;
    // Every request still awaited, by its hash: a download may run while a save waits, and
    // neither answer may be taken for the other's.
    struct Pending
    {
        Answer slot = nullptr;
        QTimer *timer = nullptr;
    };
    QHash<QByteArray, Pending> m_pending;
};
