#pragma once

// NOMESCO procedure codes: the shared model over NomescoList, its completer and the code field
// of the bill editor, which reports the row the user settles on.

#include "data/records/price.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSqlQueryModel>

class QTreeView;
class NomescoEdit;

class NomescoModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit NomescoModel(QObject *parent = nullptr);

    void refresh();
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class NomescoCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit NomescoCompleter(NomescoEdit *edit);

    QTreeView *popupView() const { return m_popup; }

private:
    QTreeView *m_popup;
};

class NomescoEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NomescoEdit(QWidget *parent = nullptr);

signals:
    void nomescoSelected(Data::Nomesco nomesco);

public slots:
    void textChanged();
    void showList();
    void mousePressEvent(QMouseEvent *e) override;

protected:
    void focusInEvent(QFocusEvent *e) override;

private:
    void ensureCompleter();
};
