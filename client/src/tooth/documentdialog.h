#pragma once

#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/image.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QList>
#include <QPointer>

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
    // The answer to a lost save sent again before its changed form goes.
    void lostSaveLearned(Data::Response response);

private:
    void setUpCommon();
    // The method an awaited answer goes to.
    using Answer = void (DocumentDialog::*)(Data::Response);
    void sendTracked(const Data::Request &request, Answer slot);
    bool awaiting(Answer slot) const;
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
    // The methods of the requests still awaited: a download may run while a save waits, and each
    // answer goes to its own request's method.
    QList<Answer> m_awaited;
    // A template save whose answer was lost, until its outcome is known.
    SaveAttempts m_saves;
    // The save asked for while the lost one is learned first.
    Data::Request m_afterLearning;
    // What a lost save of a new template stored, once learned: the next save changes it.
    Data::Document m_learned;
};
