#pragma once

// The least of the feature models that the shared registry hands out before their own windows
// exist: the documents of a visit, the price-list checks of the fund's codes and the
// online-booking reasons.

#include "data/records/image.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <functional>

// A table model over a copy of the clinic's document templates: id, kind, title and text; the
// user role of any cell holds the whole template.
class DocumentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DocumentsModel(const Data::DocumentList &documents, QObject *parent = nullptr);

    void setDocuments(const Data::DocumentList &documents);
    // The templates of one kind (Data::documentTypeText names them), in list order; -1: all.
    Data::DocumentList documents(int kind = -1) const;
    bool hasType(int kind) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Only the user role: the value replaces the row's template.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // New templates: id 0, kind 0, titled "Pealkiri".
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    Data::DocumentList m_documents;
};

// The codes that may be entered for one visit type on one date, with their price, fund code and
// description (columns code, price, fund code, name, group name, side count, the code's visit
// types of the work group, quantity); and the tests of the Fund's codes under its current master.
class PriceListVisitModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    // The price a code costs in a clinic on a date when the list gives none (the price lists
    // register theirs); without one such codes read 0.00.
    using ClinicPriceLookup = std::function<QString(const QByteArray &code, quint8 clinicId, const QDate &date)>;
    static void setClinicPriceLookup(const ClinicPriceLookup &lookup);
    static bool hasClinicPriceLookup();
    // The registered rule's price of the code in the clinic on the date; empty without one.
    static QString clinicPrice(const QByteArray &code, quint8 clinicId, const QDate &date);

    explicit PriceListVisitModel(QObject *parent = nullptr);

    // 1 clinic prices; 2 the Fund's prices of codes with HKType bit 2; else the Fund's prices.
    int priceMode = 0;

    // A new date takes the master valid on it and lists nothing until the visit type is set again.
    void setDate(const QDate &date);
    void setVisitType(quint8 visitType);
    quint8 visitType() const { return m_visitType; }
    quint8 masterId() const { return m_masterId; }
    QDate date() const { return m_date; }
    // The visit types of the type's work group, the type included.
    static QList<int> visitTypeGroupList(quint8 visitType);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The code's sub-code when that is a code of HKType 5 in the current master; empty otherwise.
    QByteArray hkSubCode(const QByteArray &code) const;
    // HKType 0 to 3.
    bool isHkPriceCode(const QByteArray &code) const;
    bool hasHkTypeBit2(const QByteArray &code) const;
    bool hasHkTypeBits1Or4(const QByteArray &code) const;

private:
    int hkType(const QByteArray &code) const;

    quint8 m_visitType = 0;
    quint8 m_masterId = 0;
    QDate m_date;
    // The clinic-price fallback by code and date, for painting without a query per cell.
    mutable QHash<QPair<QString, qint64>, QString> m_fallback;
};

// The online-booking reasons over the cache's table. Changes stay in the model (a doctor's own
// lengths while the manager edits them); the nominal duration (column 6) is editable when asked.
class HPAppReasonModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit HPAppReasonModel(bool durationEditable, QObject *parent = nullptr);

    // Display texts of the flag, length, notification and price-code columns; the user role
    // gives the stored value, the edit role too.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // On: only the practice's own reasons (column "global" holds the local flag, 1).
    void setHideGlobal(bool hide);
    // The table is the cache's temporary one: its columns (and their titles) come with the
    // first select that finds it; later titles set by a view stay.
    bool select() override;

private:
    bool m_durationEditable;
    bool m_titled = false;
};
