#pragma once

#include "data/records/appoint.h"
#include "data/records/tooth.h"
#include "data/records/toothvisit.h"
#include "data/stream/response.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Ui {
class ToothVisitWidget;
}
class LoadingOverlay;
class QAbstractButton;
class QButtonGroup;
class QDialog;
class QMenu;
class QMessageBox;
class QPushButton;
class ToothRenderer;
class VisitScene;

// What a visit block asks of the treatment card that holds it. The card implements it; the block
// finds it as its parent.
class ToothVisitHost
{
public:
    virtual ~ToothVisitHost();
    // Stores the assistant and technician in the card's entries of the appointment and pushes them.
    virtual void setAssistantsToAppoint(int appointId, int assistantId, int technicianId) = 0;
    // Loads the entries into the card's visit editor.
    virtual void visitChangeClicked(const QList<Data::ToothVisit> &entries) = 0;
    virtual void visitDeleteClicked(const QList<Data::ToothVisit> &entries) = 0;
    // A change was stored: the card rebuilds its blocks.
    virtual void visitSaved() = 0;
    // The entries whose server id ("id") or e-health document id ("xteeId") is listed lost their
    // e-health document.
    virtual void updateAfterEtervisNullify(const QString &field, const QStringList &idList) = 0;
    virtual void visitBillButtonClicked(QAbstractButton *button) = 0;
    // Whether the card carries out a block's change, deletion and assistant change; a block of a
    // card that does not offers none of them.
    virtual bool editsVisits() const { return true; }
};

// The block of one visit (one appointment and one doctor) on the treatment card: its entries'
// teeth, diagnoses, work codes, materials, notes and chart pictures, its menu of changes for
// managers and the e-health cancellation of its document.
class ToothVisitWidget : public QWidget
{
    Q_OBJECT

public:
    ToothVisitWidget(const Data::Appoint &appoint, int tmpId, const QMap<quint8, Data::Tooth *> &chartTeeth,
                     ToothRenderer *renderer, QWidget *parent = nullptr);
    // A block made straight into the diary's list: its card is named, its parent is the list.
    ToothVisitWidget(const Data::Appoint &appoint, int tmpId, const QMap<quint8, Data::Tooth *> &chartTeeth,
                     ToothRenderer *renderer, ToothVisitHost *host, QWidget *parent);
    ~ToothVisitWidget() override;

    Ui::ToothVisitWidget *form() const { return ui; }
    QList<Data::ToothVisit> entries() const { return m_entries; }
    bool isGrouped() const { return m_grouped; }
    // The tooth numbers of the block's entries, in the order they were added.
    QStringList toothNumbers() const { return m_toothNumbers; }

    void addEntry(int tmpId);
    void updateEditButtons(quint8 index = 255);
    // False when the block's card cannot carry out its change, deletion or assistant change.
    bool hostEditsVisits() const;
    void hideActionButtons();
    void addBillButton(QPushButton *button);
    void removeBillButtons(const QString &text);

    // A later block of its visit: the visit's own buttons stay with the first block; `same` is
    // whether its diagnosis is the previous block's (then the diary may hide its header).
    void setFollowingEntry(bool same);
    // Whether the block's tooth carries surface or tooth marks of the chart.
    bool hasChartMarks() const;

    // Kept for the card: whether the block's entries share the previous block's diagnosis.
    bool sameDiagnosis() const { return m_sameDiagnosis; }
    void setSameDiagnosis(bool same) { m_sameDiagnosis = same; }

    // Tests answer the block's modal steps: the menu (the chosen action or none), an action's
    // editor box (its result; the editors are children of the box) and the tooth picker.
    using MenuRun = std::function<QAction *(QMenu *menu)>;
    using EditorRun = std::function<int(QMessageBox *box, int code)>;
    using PickerRun = std::function<void(QDialog *picker)>;
    static void setMenuRun(const MenuRun &run);
    static void setEditorRun(const EditorRun &run);
    static void setPickerRun(const PickerRun &run);
    // How long the e-health cancellation and the confirming re-read of a change wait.
    static void setTimeouts(int cancelMs, int confirmMs);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void on_btnChange_clicked();
    void on_btnDelete_clicked();
    void nullifyCallBack(Data::Response response);
    void on_btnEtervis_clicked();

signals:
    void visitChangeClicked(QList<Data::ToothVisit> entries);
    void visitDeleteClicked(QList<Data::ToothVisit> entries);
    void visitSaved();
    void updateAfterEtervisNullify(QString field, QStringList idList);
    void visitBillButtonClicked(QAbstractButton *button);
    void setAssistantsToAppointSig(int appointId, int assistantId, int technicianId);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initVisit(quint8 index, int tmpId);
    void loadEntry(quint8 index, int tmpId);
    void fillContent(quint8 index);
    void fillNotes(quint8 index);
    void fillPictures();
    // The chart pictures are drawn only once the block is on screen.
    void makeScenes();
    void surfacesLine();
    void runAction(int code);
    void runToothPicker();
    // Pushes every entry (138) and emits visitSaved once a re-read shows the change.
    void pushEntries();
    void writeLog();
    void cancelTimedOut();

    Ui::ToothVisitWidget *ui;
    Data::Appoint m_appoint;
    int m_tmpId;
    QList<Data::ToothVisit> m_entries;
    ToothRenderer *m_renderer;
    Data::Tooth *m_tooth = nullptr;
    bool m_grouped = false;
    bool m_sameDiagnosis = false;
    QHash<QByteArray, QString> m_workDescriptions;
    QHash<QByteArray, QString> m_materialDescriptions;
    QStringList m_toothNumbers;
    QMap<quint8, Data::Tooth *> m_chartTeeth;
    quint8 m_currentIndex = 255;
    LoadingOverlay *m_overlay = nullptr;
    QButtonGroup *m_billButtons;
    VisitScene *m_toothScene = nullptr;
    VisitScene *m_sideScene = nullptr;
    bool m_wantsToothScene = false;
    bool m_wantsSideScene = false;
    bool m_wantsEndoScene = false;
    QTimer m_cancelTimeout;
    QByteArray m_pendingCancel;
    bool m_confirming = false;
    // The card the block was made for; a layout may give the block another parent widget.
    ToothVisitHost *m_host = nullptr;
};
