#pragma once

// The firm's clinics in the local cache: ClinicList (row 1 is the company, clinics have ids
// above 1), their bank accounts in ClinicAccounts (clinic id 0: the firm-wide accounts) and
// their parameters in ClinicParams.

#include "data/records/clinic.h"
#include "data/stream/response.h"

#include <QMap>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>

class ClinicListModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit ClinicListModel(QObject *parent = nullptr);

    // Refills the three tables from a variant holding a Data::ClinicList; the firm-wide
    // accounts stay. No model is re-selected.
    static void setClinics(const QVariant &data);
    // The same from an answer of the clinic list; one that did not succeed carries no list and
    // leaves the tables. False then.
    static bool updateClinics(const Data::Response &response);
    // Replaces the firm-wide accounts by those of a Data::ClinicBankAccountList.
    static void addZeroBanks(const QVariant &data);

    // The folder the logo files are written to: the per-user temporary folder of the login.
    // Without one no logo file is written.
    static void setLogoFolder(const QString &folder);
    static QString logoFolder();

    // An empty clinic (id 0) when the row is missing; 1 gives the company.
    static Data::Clinic clinic(uint id);
    // Whether the firm is an Estonian one (what the Fund's pieces are offered to): the company's
    // row is in the home country. The one rule; the first form for a company row found elsewhere.
    static bool isEstonianFirm(const Data::Clinic &company);
    static bool isEstonianFirm();
    // The clinic (id above 1) with that registry code; an empty clinic when there is none.
    static Data::Clinic clinicByRegNo(const QString &regNo);
    // The name of the firm's bank account with that IBAN; empty when there is none.
    static QString bankNameByIban(const QString &iban);
    // The id in decimal digits when the row is missing.
    static QString clinicName(quint16 id);
    // Every row, the company included.
    static QMap<quint16, QString> clinicNames();
    static Data::Clinic clinicFromRecord(const QSqlRecord &record);

    Data::Clinic clinicAt(int row) const;
    QModelIndex indexOfClinic(uint id) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The editable bank accounts of one clinic.
class ClinicBankModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit ClinicBankModel(uint clinicId, QObject *parent = nullptr);

    void setClinicId(uint clinicId);
    uint clinicId() const { return m_clinicId; }

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    uint m_clinicId = 0;
};

// A choice list of the firm-wide accounts below a blank row.
class ClinicZeroBankModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit ClinicZeroBankModel(QObject *parent = nullptr);

    void refresh();
    // The name of the firm-wide account with that IBAN, or an empty text.
    static QString bankName(const QString &iban);
};
