#pragma once

#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QMainWindow>
#include <QModelIndex>

class PatientListView;
class PicturesWidget;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The main window of the X-ray room: the client comes referred by a doctor of the clinic (one
// of the doctor's visits of the day) or walks in (found by code or names, or added with the
// names of the insured-status register); the picture strip below works for that client.
class PictureWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PictureWindow(QWidget *parent = nullptr);

    // Once after construction: the doctors and the day's visits.
    void initModels();
    // After every login.
    void setupSession();
    int sessionLoads() const { return m_sessionLoads; }

    // The form, by the names of its widgets.
    QStackedWidget *visitStack = nullptr;
    QTreeView *doctorView = nullptr;
    QTreeView *visitView = nullptr;
    QGroupBox *patientBox = nullptr;
    QLineEdit *patientSS = nullptr;
    QLineEdit *patientLast = nullptr;
    QLineEdit *patientFirst = nullptr;
    QComboBox *patientAddressCountry = nullptr;
    QComboBox *patientAddressState = nullptr;
    QComboBox *patientAddressCity = nullptr;
    QLineEdit *patientAddress = nullptr;
    QLabel *labelInjured = nullptr;
    QToolButton *btnSave = nullptr;
    PicturesWidget *pictureWidget = nullptr;
    QButtonGroup *visitTypes = nullptr;
    PatientListView *searchList = nullptr;

    // The patient the walk-in form would add: its birth date and gender follow the code.
    Data::Patient newPatient() const;

public slots:
    void doctorSelected(const QModelIndex &index);
    void handleSearch();
    void on_btnSave_clicked();
    void setAppointData(const Data::Response &data);
    void setInjuredStatus(const Data::Response &response);
    void setPatient(const Data::Patient &p);
    void visitSelected(const QModelIndex &index);
    void visitTypeChanged(int id);

private:
    void selectCode(QComboBox *box, int code);

    int m_sessionLoads = 0;
};
