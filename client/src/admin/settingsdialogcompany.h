#pragma once

#include "data/records/clinic.h"
#include "data/stream/response.h"

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsDialogCompany;
}

// The settings page "Firma andmed": the firm's record (the clinic with id 1) with its requisites,
// logo and bank accounts, and the firm's Health Insurance Fund switches. View mode shows, "Muuda"
// edits, "Salvesta" checks and stores; while editing, and while no company exists, the other
// pages are locked.
class SettingsDialogCompany : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogCompany(QWidget *parent = nullptr);
    ~SettingsDialogCompany() override;

    void loadPage();
    // What the logo chooser does with the file the user picked: a copy of it becomes the logo.
    void chooseLogo(const QString &path);
    void showCompany();
    void setEditMode(bool on);
    bool isEditing() const;
    Ui::SettingsDialogCompany *form() const { return ui.get(); }
    Data::Clinic company() const { return m_company; }
    QString logoPath() const { return m_logoPath; }

signals:
    void enableTab(bool enable);
    void refreshClinics();

public slots:
    void clinicsArrived(const Data::Response &response);

private slots:
    void on_buttonCompanyBankAdd_clicked();
    void on_buttonCompanyBankDelete_clicked();
    void on_buttonCompanyChange_clicked();
    void on_buttonCompanyCancel_clicked();
    void on_inputCompanyAddLogo_clicked();
    void on_inputCompanyDeleteLogo_clicked();
    void on_inputCompanyCountry_currentIndexChanged(int index);

private:
    bool saveCompany(const Data::Clinic &company, int action);
    bool checkAndWarn(bool condition, const QString &message, QWidget *field);
    void save();
    void requestClinics();
    void showLogo();

    std::unique_ptr<Ui::SettingsDialogCompany> ui;
    Data::Clinic m_company;
    QString m_logoPath;
};
