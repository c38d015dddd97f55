#pragma once

// The rows of the action log as the viewer shows them: who, from where, when, which patient,
// which kind of record and id, what was done. One selected document's other rows are shown green,
// rows of other kinds grey.

#include "data/records/setting.h"

#include <QAbstractTableModel>

class QAbstractItemView;
class QJsonObject;

// Writes what the user did in the reports or the log (log kind 16) to the action log.
void writeReportLog(const QString &dataClass, const QJsonObject &content);

class LogDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, UserColumn, AddressColumn, TimeColumn, PatientColumn, TypeColumn, DocumentColumn, ActionColumn };

    explicit LogDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces the rows and clears the highlight.
    void setRows(const Data::LogDataRowList &rows);
    Data::LogDataRow row(int row) const { return m_rows.value(row); }
    // Highlights the rows of one document (its "Tüüp" text and "Dokumendi ID"); an empty type
    // highlights nothing. Repaints the rows the view shows.
    void setHighlight(const QByteArray &type, int id, QAbstractItemView *view);

    // The text of an action code ("Muu toiming" for codes without one).
    static QString actionText(int action);
    // The codes the viewer's filter offers, in its order.
    static QList<int> offeredActions();

private:
    // A cell's text is made when a view asks for it: a view sizing its columns reads a bounded
    // number of rows, and painting reads the rows in sight, so that a long log shows as soon as it
    // is handed over, its rows kept as they came.
    QString cellText(const Data::LogDataRow &row, int column) const;
    Data::LogDataRowList m_rows;
    QByteArray m_highlightType;
    int m_highlightId = 0;
};
