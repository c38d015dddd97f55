#pragma once

// The communication window's "Mallid" page: the practice's message templates (a short name and,
// in five languages, a subject for e-mails and a text with marks), added, changed and deleted.
// A template in use by an automatic notification cannot be deleted.

#include "data/stream/response.h"

#include <QModelIndex>
#include <QWidget>

namespace Ui {
class TemplatesWidget;
class TemplatesTabItemWidget;
}
class QLineEdit;
class QPlainTextEdit;
class MultipleSortFilterProxyModel;
class Socket;

// One language of the template editor: its subject and its text.
class TemplatesTabItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatesTabItemWidget(QWidget *parent = nullptr);
    ~TemplatesTabItemWidget() override;

    QLineEdit *titleEdit() const;
    QPlainTextEdit *textEdit() const;
    void clear();

private:
    Ui::TemplatesTabItemWidget *ui;
};

class TemplatesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatesWidget(QWidget *parent = nullptr);
    ~TemplatesWidget() override;

    Q_INVOKABLE void ensureLoaded();
    void setEditMode(bool editing);
    Ui::TemplatesWidget *form() const { return ui; }
    // The tab of a language in tab order (0 Estonian ... 4 Swedish).
    TemplatesTabItemWidget *languageTab(int language) const;
    void setLink(Socket *link) { m_link = link; }

public slots:
    void on_buttonAdd_clicked();
    void on_buttonCancel_clicked();
    void on_buttonChange_clicked();
    void on_buttonDelete_clicked();
    void on_buttonSave_clicked();
    void on_markerLabel_linkActivated(const QString &link);
    void on_view_clicked(const QModelIndex &i);
    void on_tabs_currentChanged(int);
    void setList(const Data::Response &r);
    void updateCharCount();

signals:
    void messagesChanged();

private:
    bool push(const QVariant &messageTemplate);

    Ui::TemplatesWidget *ui = nullptr;
    MultipleSortFilterProxyModel *m_proxy = nullptr;
    Socket *m_link = nullptr;
    bool m_changeMode = false;
};
