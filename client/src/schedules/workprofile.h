#pragma once

// A doctor's work-schedule profile: a period, which of its dates count, and a day pattern (one
// general day or one per weekday) of working hours, a lunch break and time blocks of slot types.
// Saving sends the profile to the server once per doctor of its list; the server stores it and
// makes the doctors' schedules from it. The opener builds the profile and connects refreshView.

#include "client/src/kit/persistentdialog.h"
#include "data/records/workschedule.h"
#include "data/stream/response.h"

#include <QMap>
#include <QSet>
#include <QTime>

namespace Ui {
class WorkProfile;
}
class QComboBox;
class QLabel;
class QSpinBox;

class WorkProfile : public PersistentDialog
{
    Q_OBJECT

public:
    // One time block of a day.
    struct Line
    {
        qint16 type = 0;     // position of the slot type in the row's list; 0 the blank entry
        qint16 duration = 0; // minutes
        QVariant data;       // the entry's item data: "<desc2>,<desc3>" of appSlotTypes
    };
    // The pattern of one weekday (1 Monday .. 7 Sunday) or of the general case (0).
    struct Day
    {
        qint16 day = 0;
        qint16 breakDur = 0;
        QTime dayStart{0, 0};
        QTime dayEnd{0, 0};
        QTime breakStart{0, 0};
        QList<Line> lines;
    };
    using Days = QMap<qint16, Day>;

    WorkProfile(const Data::WorkScheduleProfile &profile, QWidget *parent = nullptr);
    ~WorkProfile() override;

    // The pattern's XML text and back; a text that does not parse gives no days.
    static QString patternText(const Days &days);
    static Days readPattern(const QString &text);
    // Work: a block with a type and a length, and a start before the end.
    static bool hasWork(const Day &day);

    QVariant buildPattern() const;
    void loadPattern();

    Data::WorkScheduleProfile profile() const { return m_profile; }
    Days days() const { return m_days; }
    QMap<int, QString> usedDays() const { return m_usedDays; }
    QList<int> removedDays() const { return m_removedDays; }
    QString description() const { return m_desc; }
    bool isChanged() const { return m_changed; }
    Ui::WorkProfile *form() const { return ui; }
    // How long a save or a delete waits for each answer (30000 ms; tests shorten it).
    static int answerTimeout();
    static void setAnswerTimeout(int ms);

signals:
    void refreshView();

public slots:
    void on_saveProfile_clicked();
    void on_cancelProfile_clicked();
    void on_deleteProfile_clicked();
    void changedEvent();
    void on_weekdayCombo_currentIndexChanged(int index);
    void refreshCallBack(Data::Response response);
    void on_rdioAllDay_clicked();
    void on_rdioMorning_clicked();
    void on_rdioNight_clicked();
    void on_fromDate_dateTimeChanged();
    void on_toDate_dateChanged();
    void on_fromDate_dateChanged();
    void on_defaultPattern_stateChanged();
    void on_exclude_sun_stateChanged();
    void on_exclude_sat_stateChanged();
    void on_resetDay_clicked();
    void on_addRow_clicked();
    void saveFinished(Data::Response data);
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // True when nothing typed is lost by closing, or the user agreed to lose it.
    bool mayDiscard();
    void updateEnabledState();
    // Whether the signed-in user may write this profile for every doctor it names.
    bool mayWrite() const;
    void initForm();
    QMap<QString, QString> displayNames(int doctorId, int clinicId) const;
    static void fillTypeCombo(QComboBox *combo);
    static QStringList weekdayNames();
    void updateWeekdayCombo();
    void connectChangeSignals();
    void validateDay();
    void storeDay();
    void loadDay();
    void clearDay();
    void buildProfile();
    void showWaitLabel();
    void markUsed(const Day &day);
    void loadPreset(int preset);
    QList<QWidget *> rows() const;
    // The answers of one save or delete; the dialog closes once all of them succeeded.
    void answered(quint32 doctor, const Data::Response &response, bool deleting);
    void failed(const QString &text);

    Ui::WorkProfile *ui;
    Data::WorkScheduleProfile m_profile;
    bool m_changed = false;
    // Closing loses nothing more: saved, deleted, or the loss agreed to.
    bool m_discard = false;
    bool m_initialised = false;
    quint8 m_currentDay = 0;
    Days m_days;
    QLabel *m_waitLabel = nullptr;
    int m_rowCount = 3;
    QMap<int, QString> m_usedDays;
    QStringList m_weekdayLetters;
    QList<int> m_removedDays;
    QString m_desc;
    int m_preset = 0;
    // The doctors whose answers a save or delete still waits for, and those refused.
    QSet<quint32> m_waiting;
    QList<quint32> m_refused;
    int m_round = 0;
};
