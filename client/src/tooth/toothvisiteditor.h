#pragma once

// The treatment card's editor of one visit's entries: a new entry or the entries of a visit
// block opened for change, with the profile, visit type, notes, assistants and the work picker;
// their checks and their save to the practice server, and the deletion of a block's entries.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/sharedtoothdata.h"
#include "data/records/appoint.h"
#include "data/records/toothvisit.h"
#include "data/stream/response.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QMessageBox;
class QPushButton;
class QTextEdit;
class ToothMenu;
class ToothVisitWidget;
class WorkMaterialsView;

class ToothVisitEditor : public QWidget
{
    Q_OBJECT

public:
    // What the editor needs of its card.
    struct Card
    {
        // The diary's blocks, newest first.
        std::function<QList<ToothVisitWidget *>()> blocks;
        // The reloaded entries of the patient (request 17's answer): the card rewrites its cache.
        std::function<void(const Data::Response &answer)> reloaded;
        // The chart marks the picked work set or cleared: the card's chart and indices follow.
        std::function<void(const ToothChanges &changes)> marked;
    };

    ToothVisitEditor(const Data::Appoint &appoint, ToothMenu *menu, ToothDataList *teeth, const Card &card,
                     QWidget *parent = nullptr);
    ~ToothVisitEditor() override;

    QList<Data::ToothVisit> visitList() const { return m_visitList; }
    Data::Appoint activeAppoint() const { return m_activeAppoint; }
    WorkMaterialsView *picker() const { return m_picker; }
    bool saving() const { return m_saving; }
    // The chart objects the entry's codes marked since the entry was started; emptied.
    ToothDataList takeMarkedTeeth();
    // What the entry's codes marked, by position, and the same put back on a chart loaded again meanwhile.
    QHash<int, QMap<quint16, quint8>> markedActions() const;
    // A chart object the doctor changed for the entry (the visit chart, the side menu's visit page).
    void markChanged(int position) { m_marked.insert(position); }
    void restoreMarkedActions(const QHash<int, QMap<quint16, quint8>> &marked);

    // Starts a new entry of the card's appointment.
    void addVisit();
    // Starts a new entry for a further tooth of a listed visit.
    void visitAddTooth(quint32 appId);
    // Opens a block's entries for change.
    void visitChangeClicked(const QList<Data::ToothVisit> &visits);
    // Deletes a block's entries: they stay until the server's list shows them gone.
    bool visitDeleteClicked(const QList<Data::ToothVisit> &visits);
    // Every entry of the appointment gets the assistant and technician (push 138).
    void setAssistantsToAppoint(int appointId, int assistantId, int technicianId);
    // Runs the checks and the save; false when nothing was saved (the input stays).
    bool saveVisitList();
    // Whether the open entry differs from what it was when it was opened or last saved: what the
    // save would send (texts, profile and type, work codes and their quantities, materials,
    // assistants, the entry's diagnoses and teeth in the side menu).
    bool hasChanges() const;
    // A chart position written by an editor beside the entry (the root canals): stored with the
    // entry's chart marks when it is saved, and unsaved work until then.
    void markChanged(quint8 position);
    // A value of the first record under edit (the digital referral made from the entry, "refId").
    void setFirstEntryValue(const QString &key, const QString &value);

    // The diagnoses of the newest listed entry of a doctor: (code, description, additional) x 4.
    struct Diagnosis
    {
        QString code;
        QString description;
        QString additional;
    };
    QList<Diagnosis> previousDiagnoses(quint16 userId) const;
    // The visit types an age leaves out (the age read as a signed byte).
    static QStringList excludedVisitTypes(quint8 age);
    // The chart marks of picked and dropped work codes on the chosen positions.
    static void markChart(ToothDataList &teeth, const QSet<int> &chosen, const QStringList &selected,
                          const QStringList &deselected);
    // Both non-empty and some non-empty text of l2 in l1.
    static bool listContains(const QStringList &l1, const QStringList &l2);

    // Tests answer the question about forbidden characters (true: remove them).
    static void setRemovalQuestion(const std::function<bool(QMessageBox *box)> &ask);
    // How long the save waits for the appointment and the reloaded entries.
    static void setTimeouts(int appointMs, int reloadMs);

signals:
    // A save went through: the card shows its diary again (and may ask about the bill).
    void saved(bool addAnother);
    void deleted();
    // "Tühista": the card decides whether the entry goes.
    void undoRequested();

public slots:
    void saveVisit();
    void saveAddVisit();
    void visitCodesView_changed(uchar group, const QStringList &selectedCodes, const QStringList &deselectedCodes);
    void on_visitProfile_currentIndexChanged(int idx);
    void on_visitType_currentIndexChanged(int idx);
    void assistantModelFilter();

private:
    void modifyVisit(const Data::Appoint &appoint);
    void warn(const QString &text);
    bool guardedSave(bool addAnother);
    QByteArray currentProfile() const;
    int currentType() const;
    void setProfile(const QByteArray &profile);
    void setType(int type);
    QMap<quint8, quint8> chosenTeeth() const;
    // (assistant, technician) of the list's selection; false when two of a kind are selected.
    bool selectedAssistants(quint16 *assistant, quint16 *technician) const;
    // Whether the server's list holds what was pushed.
    static bool reloadHolds(const Data::ToothVisitList &pushed, const Data::ToothVisitList &stored);
    void markChart(const QStringList &selected, const QStringList &deselected);
    // The form as the save reads it, for telling a change from an entry only opened.
    QByteArray formState() const;
    void markOpened();

    Data::Appoint m_appoint;
    Data::Appoint m_activeAppoint;
    QList<Data::ToothVisit> m_visitList;
    ToothMenu *m_menu;
    ToothDataList *m_teeth;
    Card m_card;
    bool m_saving = false;
    QSet<int> m_marked;
    bool m_sideEdited = false;
    QByteArray m_openedState;

    QComboBox *m_profile;
    QComboBox *m_type;
    QCheckBox *m_well;
    QTextEdit *m_comment;
    QTextEdit *m_commentC;
    QCheckBox *m_commentCRights;
    QTextEdit *m_anamnesis;
    QTextEdit *m_objective;
    QLabel *m_assistantLabel;
    QListView *m_assistants;
    QCheckBox *m_assistantsAss;
    QCheckBox *m_assistantsTe;
    WorkMaterialsView *m_picker;
    QPushButton *m_save;
    QPushButton *m_saveAdd;
    QPushButton *m_undo;
};
