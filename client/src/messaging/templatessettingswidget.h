#pragma once

// The communication window's "Seadistused" page: the practice-wide settings of the automatic
// notifications (on or off, the sending hour, the clinics, the defaults of new patients and, for
// SMS and e-mail, each kind with its days and template), bound to their keys, and the times the
// server's reminder runs last ran today.

#include "data/stream/response.h"

#include <QList>
#include <QWidget>

namespace Ui {
class TemplatesSettingsWidget;
}
class QSpinBox;
class QSqlQueryModel;
class SettingsWidgetHelper;
class Socket;
class WidgetHighlight;

class TemplatesSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatesSettingsWidget(QWidget *parent = nullptr);
    ~TemplatesSettingsWidget() override;

    Q_INVOKABLE void ensureLoaded();
    bool isLoaded() const { return ui != nullptr; }
    Ui::TemplatesSettingsWidget *form() const { return ui; }
    // Only the enabled boxes of the group take part; equal values are framed in red and refused.
    bool checkUniqueValues(const QList<QSpinBox *> &group);
    int highlightCount() const { return m_highlights.size(); }
    void setLink(Socket *link) { m_link = link; }

public slots:
    void update();
    void on_buttonCancel_clicked();
    void on_buttonSave_clicked();
    void comboboxChanged(int ix);
    void generalChangeEvent();
    void on_resetReminderClinicCombo_clicked();
    void updateSmsServiceStatus(const Data::Response &resp);

private:
    void clearHighlights();
    void load();

    Ui::TemplatesSettingsWidget *ui = nullptr;
    QSqlQueryModel *m_templates = nullptr;
    SettingsWidgetHelper *m_helper = nullptr;
    QList<WidgetHighlight *> m_highlights;
    Socket *m_link = nullptr;
};
