#pragma once

// The planned visits of a graphic plan's variant: reordered by dragging, grown by dropping a
// tooth of the chart. Every change reaches the views as a model reset.

#include "data/records/tooth.h"
#include "data/records/toothvisit.h"

#include <QAbstractListModel>

class TreatmentViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int InsertRole = Qt::UserRole;
    static const QString VisitFormat;
    static const QString ToothFormat;

    explicit TreatmentViewModel(QObject *parent = nullptr);

    void setVisits(const Data::ToothVisitList &visits);
    void prependVisit(const Data::ToothVisit &visit);
    Data::ToothVisitList visits() const { return m_visits; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The planned visits a tooth with recorded actions stands for: one per extraction, crown,
    // bridge part or implant, then one for its fillings and root treatment together. May change
    // the tooth (an implant becomes its crown's base).
    static Data::ToothVisitList visitsFromTooth(Data::Tooth &tooth);

signals:
    void refresh();

private:
    Data::ToothVisitList m_visits;
};
