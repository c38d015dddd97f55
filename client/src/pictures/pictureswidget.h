#pragma once

// The patient's image strip: a row of buttons above one line of thumbnail tiles. The embedder
// names the patient, the visit and the clinic ("patientId", "appointId", "clinicId") and calls
// sendRequest; the strip loads the visit and the image list, filters the tiles by type and tooth,
// opens them, fetches, saves and deletes files, and takes new pictures in from files, DICOMDIR
// folders, the clipboard, the imaging devices (ImagingSources), the Kodak program, the
// microscope service and the image-bank portal.

#include "data/records/image.h"
#include "data/records/tooth.h"
#include "data/stream/response.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSslError>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class ImageModel;
class QComboBox;
class QDialog;
class QListView;
class QNetworkReply;
class QUrl;
class PicturesWidgetPrivate;

class PicturesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PicturesWidget(QWidget *parent = nullptr);
    ~PicturesWidget() override;

    void setParameter(const QString &key, const QVariant &value);
    QVariant parameter(const QString &key) const;
    // Empties the tiles and the parameters.
    void clear();
    void hideExpandButton();
    bool isExpanded() const;
    void setToothFilter(int tooth);
    void setTeeth(const QMap<quint8, Data::Tooth *> &teeth);
    // The tiles passing the filters.
    int imageCount() const;
    // Every image held, unfiltered.
    Data::ImageList images() const;
    // For the message form: no buttons, each click toggles one tile's selection.
    void setAttachmentMode();
    // The selected tiles fetched into temporary files.
    QStringList selectedImageFiles();
    void updateDeviceButtons();

    ImageModel *model() const;
    QListView *content() const;
    QComboBox *typeBox() const;

    // The image-bank log of a patient (0: of every patient).
    static void showImageBankLog(QWidget *parent, uint patientId);
    // "Image/pildipank" on, and the user not at reception only (the reception bit without the service level) unless
    // "Image/pildipankReg" is off.
    static bool imageBankAllowed();

    // The context menu's entries (0 open here, 1 open with a program, 2 save, 3 open DICOM,
    // 4 save DICOM, 5 delete) for the current tile; empty without one.
    QList<int> menuEntries() const;
    void menuAction(int entry);

    // Files are opened in other programs only for these types; others are only saved.
    static bool opensOutside(const QString &format);
    // Where fetched and pasted files go: the session's owner-only folder, emptied at exit.
    static QString filesFolder();

    // Tests: how the strip runs its dialogs (modal: exec; else show) and opens addresses.
    using DialogRun = std::function<int(QDialog *dialog, bool modal)>;
    static void setDialogRun(const DialogRun &run);
    using UrlOpener = std::function<bool(const QUrl &url)>;
    static void setUrlOpener(const UrlOpener &open);

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    // A picture that lives in Romexis, exported and opened or saved; false for any other picture.
    bool openRomexisImage(const Data::Image &image, bool save);

signals:
    void expand(bool expand);

public slots:
    void addNextImageFromFile(QStringList *files);
    void sendPollerNotification(const QString &path, uint patientId, const QByteArray &img,
                                const Data::Image &imgData);
    void sendRequest();
    void setExpand(bool expand);
    void netFinished(QNetworkReply *reply);
    void netSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void imagesReceived();
    void addImage(int action);
    void addDriverImage(int action);
    void contextMenu();
    void on_buttonSettings_clicked();
    void on_content_doubleClicked(const QModelIndex &index);
    void openImage(const Data::Response &img);
    void openImage(const Data::Image &img);
    void saveImage(const Data::Response &img);
    void saveImage(const Data::Image &img);
    void setAppoint(const Data::Response &resp);
    void setCounts();
    void setFilter();
    void requestThumbnail(const Data::Image &image);
    void open3DSubmissionDialog();
    void handleClipboard(const Data::Image &data);

private:
    // The files a closed dialog hands on: kept as the strip's own until their turn comes, so that a
    // strip deleted first frees them.
    void takeNextFiles(QStringList *files);
    void addPendingFiles();
    Data::Image imageTemplate() const;
    Data::Image currentImage() const;
    bool deleteImage(const Data::Image &image, int waitMs, QWidget *messageParent);
    bool mayDeleteOwn(const Data::Image &image) const;
    bool mayDelete(const Data::Image &image) const;
    void openPortal();
    void startKodak();
    void askMicroscope();

    PicturesWidgetPrivate *d;
};
