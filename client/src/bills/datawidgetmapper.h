#pragma once

// A QDataWidgetMapper that is given its model when it is made and reads any column of the record
// it is positioned on, as the model holds it (not as a mapped widget shows it).

#include <QDataWidgetMapper>

class DataWidgetMapper : public QDataWidgetMapper
{
    Q_OBJECT

public:
    DataWidgetMapper(QAbstractItemModel *model, QObject *parent = nullptr);
    ~DataWidgetMapper() override;

    QVariant data(int column, int role = Qt::DisplayRole) const;
};
