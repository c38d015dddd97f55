// The treatment card's side of visit editing: the editor takes the diary's place while an entry
// is open, and the visit blocks' change, deletion and assistant change reach it.

#include "client/src/chart/toothmenu.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "data/records/setting.h"
#include "ui_toothdialog.h"

#include <QLabel>
#include <QPushButton>

void ToothDialog::installVisitEditing()
{
    ToothVisitEditor::Card card;
    card.blocks = [this] { return visitWidgets(); };
    card.reloaded = [this](const Data::Response &answer) { setToothVisitList(answer); };
    m_editor = new ToothVisitEditor(m_appoint, ui->toothMenuStack, &m_teeth, card, ui->visitPage);
    m_editor->hide();
    ui->visitLayout->addWidget(m_editor, 1);
    auto *add = new QPushButton(tr("LISA uus kanne"), ui->visitPage);
    add->setObjectName(QStringLiteral("visitAddButton"));
    add->setEnabled(m_editMode);
    ui->visitFilterBar->insertWidget(0, add);
    connect(add, &QPushButton::clicked, this, &ToothDialog::addVisit);
    m_billing = new VisitBilling(this, m_appoint, m_editor, [this] {
        auto *dmf = ui->toothMenuStack->findChild<QLabel *>(QStringLiteral("formula_DMF"));
        return dmf ? dmf->text() : QString();
    });
    connect(m_editor, &ToothVisitEditor::saved, this, [this](bool another) {
        if (another)
            return;
        showVisitEditor(false);
        if (!m_editor->visitList().isEmpty() && Socket::value("Bills/visitBill", Data::SettingLevels(0), true).toBool()) {
            m_billing->setVisits(m_editor->visitList(), m_editor->activeAppoint());
            m_billing->startBillCheck(true);
        }
    });
}

void ToothDialog::updateAppBill()
{
    if (m_appoint.appId() != 0)
        m_billing->setCalendarVisitStatus(5);
}

void ToothDialog::showVisitEditor(bool show)
{
    m_editor->setVisible(show);
    ui->visitScroll->setVisible(!show);
    if (auto *add = findChild<QPushButton *>(QStringLiteral("visitAddButton")))
        add->setEnabled(!show && m_editMode);
    ui->toothMenuStack->setMenuReadOnly(!show);
    if (show) {
        lockView(2);
        ui->toothMenuStack->setActiveView(2, true);
    } else {
        releaseView(2);
    }
}

void ToothDialog::addVisit()
{
    if (ui->toothToolBox->currentIndex() != 2)
        ui->toothToolBox->setCurrentIndex(2);
    m_editor->addVisit();
    showVisitEditor(true);
}

void ToothDialog::visitChangeClicked(const QList<Data::ToothVisit> &entries)
{
    if (ui->toothToolBox->currentIndex() != 2)
        ui->toothToolBox->setCurrentIndex(2);
    m_editor->visitChangeClicked(entries);
    showVisitEditor(true);
}

void ToothDialog::visitDeleteClicked(const QList<Data::ToothVisit> &entries)
{
    m_editor->visitDeleteClicked(entries);
}

void ToothDialog::setAssistantsToAppoint(int appointId, int assistantId, int technicianId)
{
    m_editor->setAssistantsToAppoint(appointId, assistantId, technicianId);
}
