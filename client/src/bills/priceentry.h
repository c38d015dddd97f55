#pragma once

// Typing a service code or a goods name into a cell or a search box: a completer over the
// shared code lists with a small table popup, the bill rows' cell delegate that turns a chosen
// entry into a code, and the line edit that opens the completion by itself.

#include <QCompleter>
#include <QItemDelegate>
#include <QLineEdit>

class QTreeView;

class PriceListCompleter : public QCompleter
{
    Q_OBJECT

public:
    // `fund` completes from the Fund's codes and wins over `goods`; otherwise the clinics' codes.
    PriceListCompleter(int column, bool fund, bool goods, QObject *parent = nullptr);

    QString pathFromIndex(const QModelIndex &index) const override;
    QTreeView *popupView() const { return m_popupView; }

public slots:
    // Takes the shared list again and, when asked, completes the current text.
    void changeModel(bool show = true);

private:
    QTreeView *m_popupView;
    bool m_goods;
    bool m_fund;
    int m_column;
};

class PriceLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    PriceLineEdit(bool fund, bool goods, QWidget *parent = nullptr);

protected:
    // Types the last character again (or the code start of an empty editor), so that the popup
    // opens for what the cell holds.
    void showEvent(QShowEvent *event) override;

private:
    bool m_fund;
    bool m_goods;
};

class PriceListItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    PriceListItemDelegate(int column, bool fund, bool storesText, bool goods, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

    PriceListCompleter *completer() const { return m_completer; }

signals:
    void codeSelected(const QString &code);

public slots:
    void activated(const QString &text);

private:
    // The completer list's first row whose value in the column equals the text; -1 when none.
    int findRow(int column, const QString &text) const;

    PriceListCompleter *m_completer;
    bool m_storesText;
    bool m_fund;
    bool m_goods;
    int m_column;
};

// The bill rows' code and name cells edit through PriceListItemDelegate.
void registerPriceEntry();
