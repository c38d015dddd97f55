#pragma once

// The choice of the requested service out of a catalogue: a filter line over the services'
// names; Down moves into the list, Up from its first row back to the filter, Enter chooses.

#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/referralrecords.h"

#include <optional>

class QSortFilterProxyModel;
class QStringListModel;

namespace Ui {
class ServicePicker;
}

namespace Zuvelo {

class ServicePicker : public PersistentDialog
{
    Q_OBJECT

public:
    explicit ServicePicker(QWidget *parent = nullptr);
    ~ServicePicker() override;

    // Forgets the earlier choice.
    void setServices(const QList<MedicalService> &services);
    QList<MedicalService> services() const { return m_services; }
    std::optional<MedicalService> chosenService() const { return m_chosen; }
    QString chosenServiceName() const;
    // The name a service is listed by: its first qualifier's, else its own.
    static QString serviceName(const MedicalService &service);

    void chooseCurrentService();

signals:
    void choiceChanged(const Zuvelo::MedicalService &service);

protected:
    void showEvent(QShowEvent *event) override;
    // The referral window gets the keyboard back for the fields typed next.
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::ServicePicker *ui;
    QStringListModel *m_names;
    QSortFilterProxyModel *m_filter;
    QList<MedicalService> m_services;
    std::optional<MedicalService> m_chosen;
};

} // namespace Zuvelo

Q_DECLARE_METATYPE(Zuvelo::MedicalService)
