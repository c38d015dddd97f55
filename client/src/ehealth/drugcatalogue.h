#pragma once

// The national drug catalogue (the local DrugsList) as the prescription editor picks from it:
// one read-only model per kind of pick, the completers that show them under the pick fields,
// and the look-up of one catalogue row as a prescribed drug.

#include "data/records/drug.h"

#include <QCompleter>
#include <QSqlQueryModel>

class QLineEdit;
class QTreeView;

// The statements run once, when Model first hands the model out; their rows stay for the run.
class DrugsAgentModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DrugsAgentModel(QObject *parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class DrugsDrugModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DrugsDrugModel(QObject *parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class DrugsDeviceModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DrugsDeviceModel(QObject *parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class DrugsDeviceGroupModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DrugsDeviceGroupModel(QObject *parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// A pick list under one of the editor's pick fields: rows whose completion column contains the
// typed text anywhere, in any case. Every change of the list's current row is announced, so that
// the field can hand on the row's catalogue entry.
class DrugsCompleter : public QCompleter
{
    Q_OBJECT

public:
    QTreeView *popupView() const { return m_popup; }
    int kind() const { return m_kind; }
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void listRowChanged();

private slots:
    void fitPopupHeight();

protected:
    struct Layout
    {
        int completionColumn;
        QList<int> hiddenColumns;
        QList<QPair<int, int>> widths;
        QSize popupSize;
    };
    DrugsCompleter(QLineEdit *edit, QAbstractItemModel *model, int kind, const Layout &layout);

private:
    QTreeView *m_popup;
    int m_kind;
};

class DrugsAgentCompleter : public DrugsCompleter
{
    Q_OBJECT
public:
    explicit DrugsAgentCompleter(QLineEdit *edit);
};

class DrugsDrugCompleter : public DrugsCompleter
{
    Q_OBJECT
public:
    explicit DrugsDrugCompleter(QLineEdit *edit);
};

class DrugsDeviceCompleter : public DrugsCompleter
{
    Q_OBJECT
public:
    explicit DrugsDeviceCompleter(QLineEdit *edit);
};

class DrugsDeviceGroupCompleter : public DrugsCompleter
{
    Q_OBJECT
public:
    explicit DrugsDeviceGroupCompleter(QLineEdit *edit);
};

// The catalogue row `id` as a drug of `type` (1 ingredient, 2 product, 3 device, 5 device
// group); a row that is not there gives a drug with only its type set.
Data::Drug drugFromDrugsList(quint32 id, int type);
