/*
 * Declares the working halves of four dialogs: each is a QObject with a pointer back to its
 * dialog, the generated form, the overlay and the models, so that signals and server answers can
 * arrive at its slots. The add and edit halves run one save at a time, from saveResource() to
 * either the response slot or the cancel slot. The settings and doctors halves also hold the
 * future of a list request.
 */
#pragma once

// The private parts of the e-booking resource dialogs, and what they share: every call is
// request 94 carrying the issuing clinic's register code in "clinic2".

#include "client/lib/future/future.h"
#include "data/records/etervis.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QObject>
#include <QPointer>

class EtervisResourceAddDialog;
class EtervisResourceEditDialog;
class EtervisResourceSettingsDialog;
class EtervisResourceDoctorsDialog;
class LoadingOverlay;
class QDialog;
class QStandardItemModel;
class SqlQueryComboBoxModel;

namespace Ui {
// The forms are only declared here, so a destructor that deletes one has to be written where the
// generated header is included and the type is complete.
class EtervisResourceAdd;
class EtervisResourceEdit;
class EtervisResourceSettings;
class EtervisResourceDoctors;
} // namespace Ui

namespace EtervisResources {

// Speciality codes of the cache compared and sent with their ASCII letters and digits only.
QString reducedCode(const QString &code);
// A request 94 of the action, with "clinic2" worked out now.
Data::Request request(int action);
// The failure text, a blank line and the answer's text after a tab.
QString failureText(const QString &failure, const Data::Response &response);

} // namespace EtervisResources

// Holds no record of its own: a save reads the widgets directly. The clinic choice decides the
// specialities, and the speciality choice decides the services.
class EtervisResourceAddDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit EtervisResourceAddDialogPrivate(EtervisResourceAddDialog *dialog);
    ~EtervisResourceAddDialogPrivate() override;

    EtervisResourceAddDialog *dialog;
    // Deleted by the destructor, whereas the overlay and the two models below are children of the
    // dialog and go with it.
    Ui::EtervisResourceAdd *ui;
    LoadingOverlay *overlay;
    SqlQueryComboBoxModel *specialities;
    SqlQueryComboBoxModel *services;

public slots:
    void saveResource();
    void receiveSaveResponse(Data::Response response);
    // A cancelled request brings no response, so the warning shown from here has no server text.
    void receiveSaveCancel();
    void updateSpecialitiesModel();
    void updateServicesModel();
};

// Works on a held record instead of loose widgets: the form is filled from it, and a save writes
// the form back into it and sends it whole.
class EtervisResourceEditDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit EtervisResourceEditDialogPrivate(EtervisResourceEditDialog *dialog);
    ~EtervisResourceEditDialogPrivate() override;

    Ui::EtervisResourceEdit *ui;
    EtervisResourceEditDialog *dialog;
    LoadingOverlay *overlay;
    SqlQueryComboBoxModel *services;
    // Has to be set before updateServicesModel(), which takes the speciality from it.
    Data::EtervisResource resource;

public slots:
    void saveResource();
    void receiveSaveResponse(Data::Response response);
    void receiveSaveCancel();
    void updateServicesModel();
};

class EtervisResourceSettingsDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit EtervisResourceSettingsDialogPrivate(EtervisResourceSettingsDialog *dialog);
    ~EtervisResourceSettingsDialogPrivate() override;

    EtervisResourceSettingsDialog *dialog;
    Ui::EtervisResourceSettings *ui;
    LoadingOverlay *overlay;
    QStandardItemModel *model;
    // Kept as a member so that the slots can reach the same list request.
    Future<Data::Response> pendingList;

    uint chosenClinicId() const;
    Data::EtervisResource selectedResource() const;

public slots:
    void requestList();
    void requestListCancel();
    void addResource();
    void editResource();
    void deleteResource();
    void assocDoctor();
    void receiveListResponse(Data::Response response);
    void receiveDeleteResourceResponse(Data::Response response);
    void receiveAssocResourceResponse(Data::Response response);
    void showDoctorsDialog();
    void resourceSelectionChanged();
    void clinicSelectionChanged();
};

class EtervisResourceDoctorsDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit EtervisResourceDoctorsDialogPrivate(EtervisResourceDoctorsDialog *dialog);
    ~EtervisResourceDoctorsDialogPrivate() override;

    EtervisResourceDoctorsDialog *dialog;
    Ui::EtervisResourceDoctors *ui;
    Data::EtervisResource resource;
    QStandardItemModel *model;
    LoadingOverlay *overlay;
    Future<Data::Response> pendingList;

    Data::OidId selectedDoctorId() const;

public slots:
    // The parameter hides the member of the same name, so the body needs this-> to reach the
    // member.
    void requestList(Data::EtervisResource resource);
    void requestListCancel();
    void deleteDoctor();
    void receiveListResponse(Data::Response response);
    void receiveDeleteResponse(Data::Response response);
    void selectionChanged();
};
