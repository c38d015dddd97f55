#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QLabel>

class QGraphicsScene;

// A graphics view that keeps several scenes under integer indexes and shows one at a time. The
// scenes are not owned.
class StackedGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit StackedGraphicsView(QWidget *parent = nullptr);

    // The first scene added becomes current; returns the index.
    int addScene(int index, QGraphicsScene *scene);
    int currentIndex() const { return m_current; }

public slots:
    // An index without scene leaves the view empty.
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

private:
    int m_current = -1;
    QHash<int, QGraphicsScene *> m_scenes;
};

// A label showing rows (lines) of cells (tab-separated) as a table. Cell texts are shown as
// plain text.
class TabularLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TabularLabel(QWidget *parent = nullptr);

public slots:
    void setText(const QString &text);
};
