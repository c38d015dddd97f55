#pragma once

// The RHK-10 code fields: a line edit that checks the form of the code, capitalises its first
// letter, completes it from the catalogue (favourites first) and keeps it on leaving only when
// the catalogue knows it; its external-cause variant; the shortened description beside it; and
// the code cell of a diagnosis list.

#include <QItemDelegate>
#include <QLineEdit>

class RhkCompleter;

class PlainDiagnoseEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PlainDiagnoseEdit(QWidget *parent = nullptr);

    // "[a-zA-Z][0-9][0-9abAB]\.?[0-9a-zA-Z]{0,4}"
    static QString codePattern();

    int rhkId() const { return m_rhkId; }
    QString description() const { return m_description; }
    // A stored diagnosis shown again: its id and description come with it, not from the list.
    void setRhkId(int rhkId) { m_rhkId = rhkId; }
    void setDescription(const QString &description) { m_description = description; }

signals:
    void descriptionChanged(QString txt);

public slots:
    void rhkSelected();
    void textChanged(const QString &text);
    virtual void showList();
    void mousePressEvent(QMouseEvent *e) override;
    void validateField();
    void setCapital(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    // A typed character is inserted as an edit, which brings the completer up to date once.
    void keyPressEvent(QKeyEvent *event) override;
    virtual void createCompleter();
    // Connects the completer's list request and its popup's selection to the field.
    void connectCompleter(RhkCompleter *completer);

    int m_rhkId = 0;
    QString m_description;
};

// Only external causes (X, W, V, Z, Y), with completer models of its own.
class OtherDiagnoseEdit : public PlainDiagnoseEdit
{
    Q_OBJECT

public:
    explicit OtherDiagnoseEdit(QWidget *parent = nullptr);

public slots:
    void showList() override;

protected:
    void createCompleter() override;
};

// The read-out beside a code field: at most 20 characters and "...", the whole text as tip.
class PlainDiagnoseDescEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PlainDiagnoseDescEdit(QWidget *parent = nullptr);

public slots:
    void setDescText(const QString &txt);
};

// The editor of a diagnosis list's code cell: a click opens the completer's list.
class DiagnoseRowEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DiagnoseRowEdit(QWidget *parent = nullptr);

public slots:
    void mousePressEvent(QMouseEvent *e) override;
};

// Writes the code and description of the row chosen in the completer into columns 0 and 1;
// a typed text that no row stands behind is never stored.
class DiagnoseRowDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit DiagnoseRowDelegate(QWidget *parent = nullptr);

    RhkCompleter *completer() const { return m_completer; }
    QString highlightedCode() const { return m_code; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    void userSelectedDiagnose(QLineEdit *editor);
    void clearSelection();

private:
    RhkCompleter *m_completer;
    QString m_code;
    QString m_description;
};
