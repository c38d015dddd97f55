#pragma once

// The table in which the rows of one bill are edited: columns laid out by the kind of bill,
// the cells that may be opened, the check of a code or a coefficient when its editor closes
// and the move on to the quantity, and adding and deleting rows.

#include "client/src/kit/hooktable.h"
#include <QItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include <functional>

class BillsRowModel;

// A line edit whose shown value is continued, not replaced, by typing.
class BLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void showEvent(QShowEvent *event) override;
};

// The tooth formula's editor (and, until the price lists register theirs, the code's).
class BillsRowEdit : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;
    ~BillsRowEdit() override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
};

// The cash discount's editor: a number, a comma read as a point, an optional percent sign; it
// shows the cell's value as the plain editor does.
class BillsRowDotEdit : public BillsRowEdit
{
    Q_OBJECT

public:
    using BillsRowEdit::BillsRowEdit;
    ~BillsRowDotEdit() override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class BillsRowView : public QTreeView
{
    Q_OBJECT

public:
    // Makes the delegate of the code column (searchColumn 0) or the description column (2) for a
    // Fund bill or not and a sales bill or not; a price list's delegate has its chosen code
    // connected to setCode. The price lists register theirs; until then a line edit.
    using CodeEditorFactory = std::function<QAbstractItemDelegate *(int searchColumn, bool fund, bool sales, QObject *parent)>;
    static void setCodeEditorFactory(const CodeEditorFactory &factory);
    // What the session says of itself: specialty mode and an Estonian firm. The application
    // sets its own (the wiring check names a missing one); unset, they are read from the firm's
    // settings and its company row.
    static void setSessionFacts(const std::function<bool()> &specialtiesEnabled, const std::function<bool()> &isEstonian);

    explicit BillsRowView(QWidget *parent = nullptr);
    ~BillsRowView() override;

    using QTreeView::edit;
    void setRowModel(BillsRowModel *model);
    BillsRowModel *rowModel() const { return m_model; }

public slots:
    void addRow();
    void deleteRow();
    void setCode(const QString &code);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void openCell(int row, int column);
    void commitOpenEditor();

    QPointer<BillsRowModel> m_model;
    // The cell last opened: kept as numbers, as every edit resets the model.
    int m_editedRow = -1;
    int m_editedColumn = -1;
};
