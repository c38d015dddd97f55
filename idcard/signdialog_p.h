#pragma once

#include "client/lib/future/future.h"
#include "data/records/image.h"
#include "data/stream/response.h"
#include "idcard/signdialog.h"

#include <QModelIndex>
#include <QObject>
#include <QTemporaryDir>

class LoadingOverlay;

namespace Ui {
class SignDialog;
} // namespace Ui

class SignDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit SignDialogPrivate(SignDialog *dialog);
    ~SignDialogPrivate() override;

    static SignDialogPrivate *of(SignDialog *dialog) { return dialog->d; }

    // The file of the document in the private folder; empty when it could not be written.
    QString writeDocumentFile(const Data::FileData &document);
    // The personal code in a certificate's serialNumber ("PNOEE-38001010000" gives the code).
    static QByteArray personalCode(const QString &serialNumber);

    // The Smart-ID status polls: the first after the code is shown, then the next ones.
    static int firstPollMs;
    static int pollMs;

    Ui::SignDialog *ui;
    SignDialog *q;
    LoadingOverlay *overlay;
    QTemporaryDir directory;
    Data::FileDataList documents;
    QByteArray containerData;
    QString containerId;
    // The container request on its way.
    Future<Data::Response> pending;

public slots:
    void initSigning();
    void receiveDataToSign(const Data::Response &response);
    void receiveContainer(const Data::Response &response);
    void receiveCancel();
    void createSmartIDStatusRequest();
    void recievedSmartIDStatus(const Data::Response &response);
    void showDocument(const QModelIndex &index);
    void showContainerSave();

private:
    void signWithCard(const QByteArray &dataToSign);
    void sendContainerRequest(const Data::Request &request, void (SignDialogPrivate::*answer)(const Data::Response &));
    void finish(const QByteArray &signature);
    void fail(const QString &text);
};
