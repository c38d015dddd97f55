#pragma once

#include <QLineEdit>
#include <QVariant>

class QCompleter;
class QStringListModel;

// A field that searches a fixed list (entries containing the typed text, any case) and gives the
// datum paired with the one matching entry; a text that matches none or several turns yellow.
class LineEditSearch : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditSearch(QWidget *parent = nullptr);
    ~LineEditSearch() override;

    // userData[i] belongs to list[i]; an empty or mismatched userData keeps the earlier data.
    void setSearchList(QStringList &list, QList<QVariant> &userData);
    // True when exactly one entry contains the text; setText puts that entry's full text in.
    bool updateMatch(bool setText);
    // Invalid when no entry, or several, match.
    QVariant getSelectionUserData();
    void showFullList();

public slots:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void lineEdited();
    void lineEditingFinished();

private:
    void setHighlighted(bool highlighted);

    QCompleter *m_completer = nullptr;
    QStringListModel *m_model = nullptr;
    QList<QVariant> m_userData;
    bool m_matched = false;
    int m_matchedRow = -1;
    QString m_matchedText;
    bool m_highlighted = false;
};
