#pragma once

// The side menu beside the treatment card's chart: the summary and indices of the whole chart,
// the active tooth's page, the automatic treatment-plan options, the visit page and the
// periodontal and orthodontic pages. It writes the user's edits into the card's tooth records
// and announces them; the card turns the announcements into changed records to save.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/sharedtoothdata.h"
#include "data/records/patient.h"
#include "data/records/toothvisit.h"

#include <QHash>
#include <QVariantMap>
#include <QWidget>

class EndoScene;
class QLineEdit;
class VisitScene;

namespace Ui {
class ToothMenu;
}

// FDI number -> (legend line -> side texts, "0" for a whole-tooth line) of every tooth that
// carries picture actions.
QVariantMap toothLegendMap(const QMap<quint8, Data::Tooth *> &teeth);

class ToothMenu : public QWidget
{
    Q_OBJECT

public:
    explicit ToothMenu(QWidget *parent = nullptr);
    ~ToothMenu() override;

    void init(const QMap<quint8, Data::Tooth *> &teeth, QObject *renderer);
    void setPatient(const Data::Patient &patient) { m_patient = patient; }

    void loadStatusData(Data::Tooth *mouth);
    void saveStatusData(Data::Tooth *mouth);
    // Whether the status fields hold edits not stored with a status yet: typed into the fields,
    // or written into the chart's records since the status texts were last loaded.
    bool hasUnsavedStatusData() const;
    // The card stored the status: what the records hold now counts as saved.
    void markStatusDataSaved() { m_statusWritten = false; }
    void setVisitData(const QList<Data::ToothVisit> &visits);
    void updateEndoScene();
    EndoScene *endoScene() const { return m_endoScene; }

    Ui::ToothMenu *form() const { return ui; }
    Data::Tooth *activeTooth() const { return m_activeTooth; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // Enter ends the input of the menu's fields (the measurements are typed one after another);
    // it never reaches a default button of the window the menu sits in.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    void updateAdditional(uchar objectId, QByteArray key, QString value);
    void updateVisitAdditional(uchar objectId, QByteArray key, QString value);
    void dataChanged(uchar objectId, uchar actionGroupId, uchar sideId);
    void statusDataChanged(uchar objectId, uchar actionGroupId, uchar sideId);
    // What one action changed on the visit's side or group chart, once.
    void visitChangesRecorded(const ToothChanges &changes);
    void statusDataChanged();
    void updateEndoWidget();
    void updateOrtoScene();

public slots:
    void setActiveTooth(Data::Tooth *data = nullptr);
    void setActiveStatusTooth(Data::Tooth *data = nullptr);
    void setActiveView(int index, bool showSinglePage = false);
    void setActiveTab(int index);
    void setMainDiag(int rhkId);
    void setMenuReadOnly(bool readOnly);
    void setStatusMultiDiagDesc();
    void setParoDiagDesc();
    void setOrtoDiagDesc();
    void saveTab();
    void setStatusSingleDiagDesc();
    void calcStatus(uchar actionGroup);
    // The indices that depend on any of the groups, each worked out once.
    void calcIndices(const QVector<quint8> &groups);
    void calcFormulas(int actionGroup = 0);
    void calcStatusFormulas(bool clear = false, bool visit = false);
    // The caries indices of another chart than the menu's (the patient's status while the card
    // shows another view).
    void showStatusFormulas(const QMap<quint8, Data::Tooth *> &teeth);
    void saveOrtoModelData(const QString &item);
    void setVisitTooth(bool multiVisit = false);
    void loadTypeImage(int index);
    void saveToothCommentFromVisit();
    // A chart action changed the tooth at the position while an entry is recorded.
    void followVisitTooth(uchar objectId);
    // The tooth page's lists of surfaces, legend and canals again from the active tooth, after a
    // chart action changed it (its typed diagnosis and comment stay as they are).
    void refreshToothLists();

private:
    void showStatusPage();
    void showToothPage();
    void fillToothLists();
    // Writes the single-tooth page's diagnosis and comment into the tooth the page was filled
    // from (the page keeps its edits in its fields until then).
    void commitToothPage();
    bool toothPageDiffers() const;
    void showPage(QWidget *page);
    // What the visit view (2) shows: the overview, the visit page, the visit page or the
    // tooth's page when a tooth is active (the overview otherwise).
    enum class View2Page { Overview, Visit, VisitWithTooth, ToothWithTooth };
    // The page of the active view, chart tab and tooth.
    void choosePage(View2Page inView2);
    void storeMainDiag(class PlainDiagnoseEdit *field, const QByteArray &textKey, const QByteArray &descKey,
                       const QByteArray &idKey);
    void connectCommentSignals(bool on);
    void loadOrtoModel();
    void calcOrtoModelLengths();
    void calcOrtoModelSums();

    Ui::ToothMenu *ui;
    Data::Tooth *m_activeTooth = nullptr;
    Data::Tooth *m_previousTooth = nullptr;
    // The tooth whose diagnosis and comment the single-tooth page's fields show.
    Data::Tooth *m_pageTooth = nullptr;
    bool m_statusWritten = false;
    int m_activeView = 0;
    int m_activeTab = 0;
    QMap<quint8, Data::Tooth *> m_teeth;
    EndoScene *m_endoScene = nullptr;
    VisitScene *m_visitSideScene = nullptr;
    VisitScene *m_visitGroupScene = nullptr;
    QHash<int, QLineEdit *> m_lengthFields;
    QHash<int, QLineEdit *> m_widthFields;
    Data::Patient m_patient;
    bool m_severityEnabled = false;
};
