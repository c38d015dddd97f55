#pragma once

// The communication window's "Masspostitus" page: a target group of patients (clinics, age,
// country, doctors, last visit), the text in five languages, the server's count and preview of
// the group, and the mass message handed to the server's queue (146 count and preview, 147 send).

#include "data/records/ipaccess.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QWidget>

namespace Ui {
class MassMessage;
class MassMessageTab;
class MassMessagePreview;
}
class LoadingOverlay;
class Socket;

// One language of the composer: its text, its length, the marks the server will not fill and
// the notice of a language no one in the group speaks.
class MassMessageTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MassMessageTabWidget(QWidget *parent = nullptr);
    ~MassMessageTabWidget() override;

    QString text() const;
    void clearText();
    void setRecipientCount(int count);
    // The marks of the text other than {kp}, {pfirst} and {plast}, repeats kept, in text order.
    static QStringList unsupportedTags(const QString &text);
    Ui::MassMessageTab *form() const { return ui; }

public slots:
    void on_text_textChanged();

private:
    Ui::MassMessageTab *ui;
};

// The server's preview of a mass message before it goes out: counts and the text per language.
class MassMessagePreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MassMessagePreviewDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MassMessagePreviewDialog() override;

    void fillPreview(const QVariantMap &parameters);
    // 0 closed otherwise, 1 "Tagasi", 2 "Saada".
    int choice() const { return m_choice; }
    Ui::MassMessagePreview *form() const { return ui; }

public slots:
    void on_cancelButton_clicked();
    void on_sendButton_clicked();

private:
    Ui::MassMessagePreview *ui;
    int m_choice = 0;
};

class MassMessageWidget : public QWidget
{
    Q_OBJECT

public:
    // How long a send may take before the page is given back (with a message).
    static constexpr int SendTimeoutMs = 30000;

    explicit MassMessageWidget(QWidget *parent = nullptr);
    ~MassMessageWidget() override;

    Data::MassMessage buildMassMessage() const;
    Ui::MassMessage *form() const { return ui; }
    LoadingOverlay *overlay() const { return m_overlay; }
    MassMessageTabWidget *languageTab(int language) const;
    void setLink(Socket *link) { m_link = link; }
    void setSendTimeout(int ms) { m_sendTimeoutMs = ms; }
    // Tests answer the preview instead of running it (the dialog's choice).
    static void setPreviewRun(const std::function<int(MassMessagePreviewDialog *dialog)> &run);

public slots:
    void on_patientCountButton_clicked();
    void loadPatientCount();
    void on_previewButton_clicked();
    void setPreview(const Data::Response &response);
    void showPreviewDialog(const Data::Response &response);
    void sendCallback(const Data::Response &response);
    void loadPreview();
    void adjustDateBounds();
    void cancelPreviewLoading();
    void on_resetDocSelection_clicked();
    void clinicListViewSelectionChange();

private:
    void fillDoctors(const QList<uint> &clinicIds);
    // True for a count or preview answer that failed: the user is told, nothing is shown.
    bool failedCount(const Data::Response &response);
    // Sends a count or preview request; its id is the one whose answer counts.
    void ask(void (MassMessageWidget::*slot)(const Data::Response &));
    Socket *link() const;

    Ui::MassMessage *ui;
    LoadingOverlay *m_overlay;
    // The id of the count or preview whose answer counts; empty when none does. Kept as the
    // bytes it is: an id is random bytes, and read as text it would end at its first zero byte.
    QByteArray m_requestHash;
    Socket *m_link = nullptr;
    int m_sendTimeoutMs = SendTimeoutMs;
    int m_sends = 0;
};
