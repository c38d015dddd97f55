#pragma once

// The pick fields of the prescription editor: an active ingredient, a medicinal product, a
// medical device or a device group, found by typing part of its name. Each owns the completer of
// its kind over the shared catalogue list and reports the entry current in the list as a drug of
// its kind. They differ only in that completer and kind.

#include "data/records/drug.h"

#include <QLineEdit>

class DrugsCompleter;

class DrugsEdit : public QLineEdit
{
    Q_OBJECT

public:
    int kind() const { return m_kind; }

signals:
    void drugSelected(const Data::Drug &drug);

public slots:
    // Runs when the text changes and when the list's current row changes: the row's catalogue
    // entry, while the field holds text and a row is current.
    void textChanged();
    // The list under the field with the rows of the text last typed (all before any typing);
    // stays closed when none match.
    void showList();
    // Opens the list; the text cursor and the selection stay as they are.
    void mousePressEvent(QMouseEvent *event) override;

protected:
    DrugsEdit(int kind, QWidget *parent);
    void install(DrugsCompleter *completer);

private:
    int m_kind;
};

class DrugsAgentEdit : public DrugsEdit
{
    Q_OBJECT
public:
    explicit DrugsAgentEdit(QWidget *parent = nullptr);
};

class DrugsDrugEdit : public DrugsEdit
{
    Q_OBJECT
public:
    explicit DrugsDrugEdit(QWidget *parent = nullptr);
};

class DrugsDeviceEdit : public DrugsEdit
{
    Q_OBJECT
public:
    explicit DrugsDeviceEdit(QWidget *parent = nullptr);
};

class DrugsDeviceGroupEdit : public DrugsEdit
{
    Q_OBJECT
public:
    explicit DrugsDeviceGroupEdit(QWidget *parent = nullptr);
};
