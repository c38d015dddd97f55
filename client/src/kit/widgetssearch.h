#pragma once

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>

class QWidget;

// Finds the widgets of a large dialog whose captions hold the words of a phrase, in order.
class WidgetsSearch : public QObject
{
    Q_OBJECT

public:
    explicit WidgetsSearch(QObject *parent = nullptr);

    void addWidgets(const QList<QWidget *> &roots);
    void search(const QString &phrase);
    QList<QWidget *> results() const { return m_found; }
    QString phrase() const { return m_phrase; }
    QRegularExpression pattern() const { return m_pattern; }

    // Labels, check boxes and radio buttons by their text, group boxes by their title.
    static QString widgetText(const QWidget *widget);

private:
    void searchUnder(QWidget *widget);

    QString m_phrase;
    QRegularExpression m_pattern;
    QList<QWidget *> m_found;
    QList<QWidget *> m_roots;
};
