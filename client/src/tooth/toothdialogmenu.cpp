// The treatment card's side menu and the charts beside it: a tooth clicked on a chart opens its
// page in the menu, a diagnosis picked from a tooth's context menu lands on that tooth, the
// indices follow every change of a finding, and what the menu writes reaches the status being
// edited or the open entry. The status texts are stored with their status.

#include "client/src/anamnesis/questionswidget.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothstatusview.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_toothdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBox>

namespace {

// The general questionnaire keeps the answers it was last given: another date's answers start
// from an empty form, or answers of the earlier date would show and be saved with it.
void clearAnswerForm(QWidget *form)
{
    const auto boxes = form->findChildren<QGroupBox *>();
    for (QGroupBox *box : boxes) {
        const auto widgets = box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *widget : widgets) {
            if (auto *check = qobject_cast<QCheckBox *>(widget)) {
                check->setChecked(false);
            } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
                const bool exclusive = radio->autoExclusive();
                radio->setAutoExclusive(false);
                radio->setChecked(false);
                radio->setAutoExclusive(exclusive);
            } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
                line->clear();
            } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
                text->clear();
            } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
                plain->clear();
            } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
                spin->setValue(spin->minimum());
            }
        }
    }
}

} // namespace

void ToothDialog::installToothMenu()
{
    ToothMenu *menu = ui->toothMenuStack;
    ToothStatusView *charts = ui->tabWidget;
    // A tooth clicked on a status chart opens its page; the menu's page follows the chart's tab
    // and the card's view.
    connect(charts, &ToothStatusView::activateObject, menu, &ToothMenu::setActiveTooth);
    connect(charts, &ToothStatusView::triggerDiagnoses, menu, &ToothMenu::setMainDiag);
    connect(charts, &ToothStatusView::actionGroupChanged, menu, &ToothMenu::calcStatus);
    connect(charts, &ToothStatusView::actionGroupsChanged, menu, &ToothMenu::calcIndices);
    // The tooth page lists what the tooth has after every chart action (a crown taken by marking
    // the tooth missing leaves its legend line).
    connect(charts, &ToothStatusView::dataChanged, menu, &ToothMenu::refreshToothLists);
    connect(charts, &QTabWidget::currentChanged, menu, &ToothMenu::setActiveTab);
    connect(ui->toothToolBox, &QToolBox::currentChanged, menu, [menu](int view) { menu->setActiveView(view, false); });
    menu->setActiveTab(charts->currentIndex());
    menu->setActiveView(ui->toothToolBox->currentIndex(), false);

    // The menu's status fields and orthodontic measurements are part of the status.
    connect(menu, &ToothMenu::updateAdditional, charts,
            [charts](uchar object, const QByteArray &key, const QString &value) {
                charts->updateAdditionalData(object, key, value);
            });
    connect(menu, QOverload<uchar, uchar, uchar>::of(&ToothMenu::statusDataChanged), charts,
            &ToothStatusView::updateStatusData);
    connect(menu, &ToothMenu::updateOrtoScene, charts, &ToothStatusView::updateScenes);

    // The visit page's teeth, sides and comments belong to the open entry.
    connect(menu, &ToothMenu::dataChanged, this, &ToothDialog::updateVisitData);
    connect(menu, &ToothMenu::visitChangesRecorded, this, &ToothDialog::updateVisitChanges);
    connect(menu, &ToothMenu::updateVisitAdditional, this,
            [this](uchar object, const QByteArray &, const QString &) { updateVisitData(object, 0, 0); });

    // The general questionnaire's "Intaktne hammaskond" is not wired here; the endodontic view's
    // click (updateEndoWidget) is the endodontic editor's.
}

void ToothDialog::wireVisitScene()
{
    if (!m_visitScene)
        return;
    ToothMenu *menu = ui->toothMenuStack;
    connect(m_visitScene, &AbstractToothScene::activateObject, menu, &ToothMenu::setActiveStatusTooth);
    connect(m_visitScene, &AbstractToothScene::triggerDiagnoses, menu, &ToothMenu::setMainDiag);
    connect(m_visitScene, &AbstractToothScene::changesRecorded, this, &ToothDialog::updateVisitChanges);
    // Its tooth's page follows the diary chart's actions as it follows the status chart's.
    connect(m_visitScene, &AbstractToothScene::changesRecorded, menu, &ToothMenu::refreshToothLists);
}

void ToothDialog::updateVisitChanges(const ToothChanges &changes)
{
    if (m_editor && !m_editor->isHidden())
        for (const ToothChange &change : changes)
            m_editor->markChanged(change.objectId);
    for (const ToothChange &change : changes)
        ui->toothMenuStack->followVisitTooth(change.objectId);
    ui->toothMenuStack->calcIndices(changedGroups(changes));
}

void ToothDialog::updateVisitData(uchar objectId, uchar actionGroupId, uchar sideId)
{
    Q_UNUSED(sideId)
    if (m_editor && !m_editor->isHidden())
        m_editor->markChanged(objectId);
    ui->toothMenuStack->followVisitTooth(objectId);
    if (actionGroupId != 0)
        ui->toothMenuStack->calcStatus(actionGroupId);
}

void ToothDialog::requestStatusQuestions()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    const Data::Appoint shown = m_activeAppoint.appId() != 0 && m_activeAppoint.patientId() != 0 ? m_activeAppoint : m_appoint;
    Data::Request questions(Data::QuestionType, QString());
    questions.setParameter(QStringLiteral("patientId"), quint32(shown.patientId()));
    questions.setParameter(QStringLiteral("appointDate"), shown.appDate().addDays(1));
    if (shown.appId() != 0)
        questions.setParameter(QStringLiteral("appId"), shown.appId());
    clearAnswerForm(m_questions);
    link->sendTo(questions, this, &ToothDialog::createQuestionList);
}

void ToothDialog::startNewStatus()
{
    // Recorded at the card's appointment, from the chart of today with the visits' work: a tooth
    // filled or taken out since the last status is so in the new one, and an old finding on it
    // is not written again after the work.
    m_activeAppoint = m_appoint;
    updateScenes(2);
    // The periodontal values and plaque sides belong to one examination: the new status stores
    // them as cleared (0), so that a re-read does not bring the old ones back.
    for (auto it = m_teeth.cbegin(); it != m_teeth.cend(); ++it) {
        Data::Tooth *tooth = it.value();
        if (!tooth)
            continue;
        for (const quint8 group : {20, 21, 22, 23, 27}) {
            for (quint8 side = 2; side <= 5; ++side) {
                if (tooth->sideAction(group, side) == 0)
                    continue;
                tooth->setSideAction(group, side, 0);
                ui->tabWidget->updateStatusData(it.key(), group, side);
            }
        }
    }
    ui->tabWidget->updateScenes();
}
