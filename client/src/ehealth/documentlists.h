#pragma once

// The patient's e-health documents as the documents panel lists them: referrals held in memory,
// sick-leave certificates, attendance certificates and prescriptions read from the login's
// temporary tables (tvls, proofs, recipes), each with the tree view that shows its columns.

#include "data/records/appoint.h"
#include "data/records/directive.h"

#include <QAbstractItemModel>
#include <QSqlTableModel>
#include <QTreeView>

class DirectiveModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit DirectiveModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void clear();
    // Listed oldest first.
    void setDirectives(const Data::DirectiveList &directives);

private:
    QString text(const Data::Directive &directive, int column) const;

    Data::DirectiveList m_directives;
};

// The rows of the appointment's patient, read once when made; nothing is written back.
class DocumentTableModel : public QSqlTableModel
{
    Q_OBJECT

protected:
    DocumentTableModel(QObject *parent, const Data::Appoint &appoint, const QString &table, int sortColumn,
                       const QList<QPair<int, QString>> &labels);
    // Julian day number as "dd.MM.yy".
    static QString dayText(const QVariant &julianDay);
    QVariant raw(const QModelIndex &index, int column) const;
};

class DisabilityModel : public DocumentTableModel
{
    Q_OBJECT

public:
    DisabilityModel(QObject *parent, const Data::Appoint &appoint);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class ProofModel : public DocumentTableModel
{
    Q_OBJECT

public:
    ProofModel(QObject *parent, const Data::Appoint &appoint);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class RecipesModel : public DocumentTableModel
{
    Q_OBJECT

public:
    RecipesModel(QObject *parent, const Data::Appoint &appoint);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class DirectiveView : public QTreeView
{
    Q_OBJECT
public:
    explicit DirectiveView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};

class DisabilityView : public QTreeView
{
    Q_OBJECT
public:
    explicit DisabilityView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};

class ProofView : public QTreeView
{
    Q_OBJECT
public:
    explicit ProofView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};

class RecipesView : public QTreeView
{
    Q_OBJECT
public:
    explicit RecipesView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};
