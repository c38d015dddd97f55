#pragma once

// Combo-box models of the national e-booking service: the resources that offer one health
// service, and the doctors of one resource. Each load empties the model and asks the practice
// server (request 94, actions 26 and 29); the answer fills it, sorted by the shown text. An
// answer to a load that a later load or clear() replaced is dropped.

#include "data/records/etervis.h"
#include "data/stream/response.h"

#include <QAbstractItemModel>

class EtervisComboModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: the row's text; user role: its Data::OidId.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void clear();

signals:
    // An answer reported failure; its data's text.
    void error(QString message);

protected:
    explicit EtervisComboModel(QObject *parent);
    virtual QString displayText(const Data::OidId &id) const = 0;
    virtual void forget() = 0;
    // Sends the query; the answer goes to `receive` unless a later load or clear() came first.
    void ask(int action, const QVariantMap &parameters, const std::function<void(const Data::Response &)> &receive);
    // Replaces the rows by these identifiers, ordered by their shown text.
    void setRows(Data::OidIdList ids);

    Data::OidIdList m_ids;
    QObject *m_context;

private:
    quint64 m_generation = 0;
};

class EtervisResourcesComboBoxModel : public EtervisComboModel
{
    Q_OBJECT

public:
    explicit EtervisResourcesComboBoxModel(QObject *parent = nullptr);
    ~EtervisResourcesComboBoxModel() override;

    void load(const QString &serviceCode, const QString &serviceName);
    Data::EtervisResource resource(const Data::OidId &id) const;
    // "%1: %2, %3": the location (else the company), its address on one line, the name.
    static QString displayTextOf(const Data::EtervisResource &resource);

protected:
    QString displayText(const Data::OidId &id) const override;
    void forget() override { m_resources.clear(); }

private:
    void receiveResources(const Data::Response &response);
    QHash<Data::OidId, Data::EtervisResource> m_resources;
};

class EtervisResourceDoctorsComboBoxModel : public EtervisComboModel
{
    Q_OBJECT

public:
    explicit EtervisResourceDoctorsComboBoxModel(QObject *parent = nullptr);
    ~EtervisResourceDoctorsComboBoxModel() override;

    void load(const Data::EtervisResource &resource);
    Data::EtervisResourceDoctor doctor(const Data::OidId &id) const;

protected:
    QString displayText(const Data::OidId &id) const override;
    void forget() override { m_doctors.clear(); }

private:
    void receiveDoctors(const Data::Response &response);
    QHash<Data::OidId, Data::EtervisResourceDoctor> m_doctors;
};
