#pragma once

// The treatment card's two date lists of a patient, from the per-login tables: the dates on
// which the chart was recorded, and the saved visits (one row per appointment and doctor).

#include <QSqlQueryModel>

class ToothDateListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    // `sqliteVersion`: the library's version text; empty: the one the cache database reports.
    ToothDateListModel(QObject *parent, int patientId, const QString &sqliteVersion = QString());

    // Releases before 3.28 have no window functions and read the grouping statement.
    static bool usesGroupingStatement(const QString &sqliteVersion);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class VisitDateListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit VisitDateListModel(unsigned patientId, QObject *parent = nullptr);

    void refresh();
    // A saved, not deleted visit of this patient by the doctor in the appointment.
    bool hasVisit(quint16 doctorId, quint32 appointmentId) const;

private:
    unsigned m_patientId;
};
