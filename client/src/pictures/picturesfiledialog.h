#pragma once

// One file from disk described and saved to the patient's strip: a DICOM file or any file that
// is not a picture. A DICOM file's patient, modality and study date preset the form and are
// brought in line with the record on save. Several files are offered one dialog at a time: each
// takes the last path of the shared list and hands the list on (nextFile) when it closes.

#include "client/src/kit/persistentdialog.h"
#include "data/records/image.h"
#include "data/records/tooth.h"

#include <QMap>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class DateEditUi;
class PildipankDocInput;
class SaveActions;

class PicturesFileDialog : public PersistentDialog
{
    Q_OBJECT

public:
    PicturesFileDialog(QStringList *files, const Data::Image &image, const QMap<quint8, Data::Tooth *> &teeth,
                       QWidget *parent = nullptr);
    // The folder poller's single file: no DICOM reading.
    PicturesFileDialog(const QString &path, const Data::Image &image, const QMap<quint8, Data::Tooth *> &teeth,
                       QWidget *parent = nullptr);
    ~PicturesFileDialog() override;

    // Files above this are refused without being read.
    static constexpr qint64 maxUploadBytes = 200LL * 1024 * 1024;

    QString filePath() const { return m_path; }
    Data::Image record() const { return m_image; }
    SaveActions *saveActions() const { return m_saveActions; }
    // Asked before every upload: a text refuses it (shown to the user), empty lets it go. The
    // folder poller's pages ask whether another workstation took the file meanwhile.
    void setSaveCheck(std::function<QString()> check) { m_saveCheck = std::move(check); }
    // The upload waits for the server's answer (in an event loop of its own).
    bool isUploading() const { return m_uploading; }

signals:
    void newItem(const Data::Image &item);
    void nextFile(QStringList *files);
    // An upload came back (answered, refused or timed out); before the dialog ends on success.
    void uploadEnded();

public slots:
    void accept() override;
    void reject() override;
    void setImageTeeth(QAbstractButton *button);
    void storePPOnly();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void readDicom();
    void finishSetUp(const QMap<quint8, Data::Tooth *> &teeth);
    void finish(int result);

public:
    // The form, by the names of its widgets.
    QLabel *fileName = nullptr;
    QGroupBox *typeBox = nullptr;
    QButtonGroup *typeGroup = nullptr;
    QGroupBox *teethGroupBox = nullptr;
    QButtonGroup *teethButtonGroup = nullptr;
    QPlainTextEdit *inputShortDesc = nullptr;
    QPlainTextEdit *inputLongDesc = nullptr;
    DateEditUi *inputCreateDate = nullptr;
    QCheckBox *inputSavePP = nullptr;
    PildipankDocInput *ppDocInput = nullptr;
    QToolButton *buttonSave = nullptr;
    QToolButton *buttonCancel = nullptr;

private:
    Data::Image m_image;
    QString m_path;
    QStringList *m_files = nullptr;
    bool m_ownsFiles = false;
    bool m_mismatch = false;
    QString m_dicomCode;
    QString m_patientCode;
    SaveActions *m_saveActions = nullptr;
    bool m_closed = false;
    bool m_uploading = false;
    std::function<QString()> m_saveCheck;
};
