#pragma once

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"
#include "data/records/image.h"
#include "data/records/tooth.h"
#include "data/stream/response.h"

#include <QMap>
#include <QModelIndex>
#include <QProxyStyle>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAbstractItemModel;
class QRubberBand;
class PicturesDialogPrivate;

// What the dialog takes of the session; the application fills it at start. Until then no clinic
// has an image-bank account and the teeth group shows.
struct PicturesSession : Wiring::Listed<PicturesSession>
{
    std::function<bool(quint32 clinicId)> hasImageBankAccount;
    // The clinic's image-bank account number (0: the current clinic).
    std::function<QString(quint32 clinicId)> imageBankAccountOf;
    std::function<bool()> specialtiesEnabled;
    // Test seam: a yes/no question (No the default); the warning box's own unless a test sets it.
    std::function<bool(QWidget *parent, const QString &title, const QString &text)> ask;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("hasImageBankAccount", hasImageBankAccount);
        t.member("imageBankAccountOf", imageBankAccountOf);
        t.member("specialtiesEnabled", specialtiesEnabled);
        // Tests answer the question here; the program asks with the warning box.
        t.seam("ask", ask);
        return t;
    }

    static const PicturesSession &installed();
    static void install(const PicturesSession &session);
    static bool imageBankAccount(quint32 clinicId);
    static QString imageBankAccountNumber(quint32 clinicId);
    static bool specialties();
    static bool confirm(QWidget *parent, const QString &title, const QString &text);
};

// The menu button's arrow part 35 pixels wide.
class WideMenuProxyStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

// Darkens the picture view around the crop selection.
class CropDimmer : public QWidget
{
    Q_OBJECT

public:
    CropDimmer(QWidget *view, QRubberBand *band, QWidget *parent = nullptr);
    ~CropDimmer() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_view;
    QRubberBand *m_band;
};

// One patient picture in full size: viewed, adjusted, measured and described; four pictures side
// by side in the orto mode. Edits are held in the image record's params.
class PicturesDialog : public PersistentDialog
{
    Q_OBJECT

public:
    // A new picture from a device: the caller sets the record and then the file.
    PicturesDialog(const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent = nullptr);
    // A picture of the imaging program, read from its local copy.
    PicturesDialog(const Data::Image &image, const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent = nullptr);
    // A stored picture of the strip's model.
    PicturesDialog(const QModelIndex &index, QAbstractItemModel *model, const QMap<quint8, Data::Tooth *> &teeth,
                   QWidget *parent = nullptr);
    // New pictures from files: the last name of `files` is taken; the list is the caller's.
    PicturesDialog(QStringList *files, const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent = nullptr);
    ~PicturesDialog() override;

    void setImageRecord(const Data::Image &image);
    Data::Image record() const;
    QImage image() const;
    class PictureScene *scene() const;
    PicturesDialogPrivate *d() const { return m_d; }

    // The transform param: nine big-endian doubles; absent or unreadable means identity.
    static QTransform transformOf(const Data::Image &image);
    static QByteArray transformBytes(const QTransform &transform);
    // A transform without its zoom: rotation and mirroring stay.
    static QTransform withoutZoom(const QTransform &transform);
    // The uniform scale that fits `picture` into `viewport`; 1 without a picture size.
    static double fitScale(const QSize &picture, const QSize &viewport);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void changedItem(uint id, const Data::Image &item);
    void newItem(const Data::Image &item);
    void nextFile(QStringList *files);
    // After every render, on the dialog's thread.
    void imageShown();

public slots:
    void accept() override;
    void reject() override;
    void storePPOnly();
    void setImageTeeth(QAbstractButton *button);
    void finishedUpload(const Data::Response &response);
    void on_buttonSaveOnDisk_clicked();
    void fullScreen();
    void setAction(int action);
    void setImage(const QModelIndex &image);
    void setImage(const QString &filename);
    void setImage(const Data::Response &response);
    void setImage(uchar sector);
    void setMeasure(int id);
    void setMode(int mode);
    void setOrtoImage(const Data::Response &response);
    void showMenu();
    // False when the window was closed and deleted while the picture rendered (the rendering runs
    // the event loop): the caller then touches nothing of it.
    bool showImage(bool firstLoad);
    void showImage();
    void crop(int id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUpSaving();
    void fitInfoFrame();
    void setUp(bool newImage, QAbstractItemModel *model, const QMap<quint8, Data::Tooth *> &teeth);
    void step(int delta);
    // What "Tühista" would throw away: the turn and mirror, the cut, the measurements, the teeth
    // and the texts, as one value compared with the one taken when the picture was opened.
    QByteArray editState() const;
    // The picture an answer to the image request holds, handed to `shown`: decoded here, or,
    // for a DICOM file, as the server renders it; a null picture with the reason when there is
    // none, so that no placeholder waits for ever. Dropped when the dialog has moved on to
    // another record meanwhile.
    void readPicture(const Data::Response &response, const std::function<void(const QImage &, const QString &)> &shown);
    void showUnavailable(const QString &reason);

    PicturesDialogPrivate *m_d;
};
