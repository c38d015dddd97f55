#pragma once

#include <QRegExp>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QSortFilterProxyModel>

#include <functional>

// A filter that searches several columns at once: a row stays when any filter column matches
// and every row filter lets it pass.
class MultipleSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MultipleSortFilterProxyModel(QObject *parent = nullptr);

    void setFilterColumn(int column);
    void addFilterColumn(int column);
    // A test of the source row (row, parent) that a row must pass besides the text.
    using RowFilter = std::function<bool(int sourceRow, const QModelIndex &sourceParent)>;
    void addRowFilter(const RowFilter &filter);
    // Runs the row filters again, after what they read (a search field) changed.
    void refilter();
    // The standard setter, applied as one layout change (see the source).
    void setFilterFixedString(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // The filter's pattern as the row test reads it.
    struct Pattern {
        Pattern() = default;
        explicit Pattern(const QSortFilterProxyModel &proxy);
        QRegExp regExp;
        QRegularExpression expression;
        bool useExpression = false;
        bool fixed = false;
        QString fixedText;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    };

    // The filter columns in order, each once: a row test walks them for every row.
    QVector<int> m_columns;
    bool m_holdRows = false;
    // While rows are held: which top-level source rows are shown.
    QVector<bool> m_heldRows;
    // While the text setter filters the top level: the pattern, read once.
    Pattern m_pattern;
    bool m_patternKnown = false;
    QList<RowFilter> m_rowFilters;
};
