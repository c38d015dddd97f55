#pragma once

// Whether the user changed what an editor's inputs hold, so that closing it without saving asks
// first and closing it untouched does not. An input counts from the moment the user reaches for
// it (a key, a click, a wheel turn): what it held just before is kept, and it is changed while it
// holds something else. What the program fills in (defaults, answers arriving later) is not the
// user's change. Lists whose rows the user edits are compared with their rows when watched.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QAbstractItemModel;
class QWidget;

class FormEdits : public QObject
{
    Q_OBJECT

public:
    // Watches the inputs under the window, which becomes the parent.
    explicit FormEdits(QWidget *window);

    // Watches the inputs under a part of the window built after the watching began.
    void watch(QWidget *root);
    // Watches the rows of a list from what it holds now.
    void watchModel(const QAbstractItemModel *model);
    // Watches what a list holds through a copy that costs nothing to keep (reading a long list
    // whole at every opening would cost more than the opening): `keep` keeps it now and at
    // reset(), and gives the test whether the list reads otherwise since. Asked while `list` lives.
    using ChangedSince = std::function<bool()>;
    void watchKept(const QObject *list, const std::function<ChangedSince()> &keep);
    // The rows of a list as the user reads them, cell by cell: what watching a list compares.
    static QString rowsText(const QAbstractItemModel *model);

    bool changed() const;
    // What the inputs and lists hold now counts as unchanged (after saving).
    void reset();

    // True when nothing changed, or when the user, asked, chooses to close without saving; `place`
    // names where the changes are ("retseptil").
    bool mayClose(const QString &place) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Touched
    {
        QPointer<QWidget> input;
        QString before;
    };
    struct Rows
    {
        QPointer<const QAbstractItemModel> model;
        QString before;
    };
    struct Kept
    {
        QPointer<const QObject> list;
        std::function<ChangedSince()> keep;
        ChangedSince changed;
    };
    QWidget *inputOf(QWidget *widget) const;

    QWidget *m_window;
    QVector<Touched> m_touched;
    QVector<Rows> m_models;
    QVector<Kept> m_kept;
};
