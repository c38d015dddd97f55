// The treatment card's side of visit editing: the editor takes the diary's place while an entry
// is open, and the visit blocks' change, deletion and assistant change reach it.

#include "client/src/chart/toothmenu.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/cardheader.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "ui_toothvisitwidget.h"
#include "client/src/tooth/toothcardcache.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "ui_toothdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>

void ToothDialog::installVisitEditing()
{
    ToothVisitEditor::Card card;
    card.blocks = [this] { return visitWidgets(); };
    card.reloaded = [this](const Data::Response &answer) { setToothVisitList(answer); };
    card.marked = [this](const ToothChanges &changes) {
        updateVisitChanges(changes);
        if (m_visitScene)
            m_visitScene->update();
    };
    m_editor = new ToothVisitEditor(m_appoint, ui->toothMenuStack, &m_teeth, card, ui->visitPage);
    m_editor->hide();
    ui->visitLayout->addWidget(m_editor, 1);
    m_editor->picker()->loadVisitFee(m_appoint.appPat());
    auto *add = new QPushButton(tr("LISA uus kanne"), ui->visitPage);
    add->setObjectName(QStringLiteral("visitAddButton"));
    // Off until the diary is read: only the diary tells whether the doctor's entry of the visit is there.
    add->setEnabled(false);
    ui->visitFilterBar->insertWidget(0, add);
    connect(add, &QPushButton::clicked, this, &ToothDialog::addVisit);
    m_billing = new VisitBilling(this, m_appoint, m_editor, [this] {
        auto *dmf = ui->toothMenuStack->findChild<QLineEdit *>(QStringLiteral("formula_DMF"));
        return dmf ? dmf->text() : QString();
    });
    m_billing->blocks = [this] { return visitWidgets(); };
    // The Fund's benefits are the insured patient's: the picker asks their remainders, which
    // choose the benefit's codes, the visit type and the bill's kind. The status may come before
    // or after an entry opens; the picker takes it only for an open entry.
    if (auto *header = findChild<ToothCardHeader *>(QStringLiteral("cardHeader"))) {
        connect(header, &ToothCardHeader::insuredStatus, this, [this](const QByteArray &ssid, bool pensioner) {
            m_insuredCode = ssid;
            m_insuredPensioner = pensioner;
            if (m_editor->isVisible())
                m_editor->picker()->setInsuredStatus(QString::fromLatin1(ssid), pensioner);
        });
    }
    connect(m_editor, &ToothVisitEditor::undoRequested, this, &ToothDialog::undoVisit);
    connect(m_editor, &ToothVisitEditor::saved, this, [this](bool another) {
        if (another)
            return;
        showVisitEditor(false);
        if (!m_editor->visitList().isEmpty() && Socket::value("Bills/visitBill", Data::FirmLevel, true).toBool()) {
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

void ToothDialog::reloadBills()
{
    m_billing->requestBillList();
}

void ToothDialog::visitBillsPaid(const Data::Appoint &, const QList<int> &)
{
    updateAppBill();
}

void ToothDialog::showVisitEditor(bool show)
{
    m_editor->setVisible(show);
    ui->visitScroll->setVisible(!show);
    enableButton(findChild<QPushButton *>(QStringLiteral("visitAddButton")), !show && !m_ownEntryInVisit);
    setReadOnly(!show);
    // An open entry counts as unsaved work only once something in it changed (the close guard
    // asks the editor).
    if (show) {
        ui->toothMenuStack->setActiveView(2, true);
        // The switch of the menu's view forgets its tooth: the entry's one chosen tooth is the
        // active one again (its comment, picture and root canals belong to it).
        ui->toothMenuStack->setVisitTooth(m_editor->visitList().size() > 1);
        // Without the chart an entry names no tooth: the menu's row of teeth has nothing to offer.
        if (!m_chartEnabled) {
            if (auto *teeth = ui->toothMenuStack->findChild<QWidget *>(QStringLiteral("visitAddTeethGroupBox")))
                teeth->hide();
        }
        if (!m_insuredCode.isEmpty())
            m_editor->picker()->setInsuredStatus(QString::fromLatin1(m_insuredCode), m_insuredPensioner);
    }
}

void ToothDialog::undoVisit()
{
    if (Socket *link = Socket::instance()) {
        Data::Request log(Data::LogMessageType, QString());
        log.setParameter(QStringLiteral("msg"), QStringLiteral("Undo ToothDialog visitList"));
        link->write(log.toVariant());
    }
    // Always asked, also for an entry merely opened: a stray click must not throw away an entry the
    // doctor meant to fill. Only an explicit No keeps it.
    if (Questions::ask(this, tr("Visiidi tühistamine?"), tr("Kas soovite katkestada visiidi täitmise?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    // The entry's marks leave the chart: it is read again as the diary shows it.
    m_editor->takeMarkedTeeth();
    if (auto *comments = ui->toothMenuStack->findChild<QTextEdit *>(QStringLiteral("visitAddComments")))
        comments->clear();
    showVisitEditor(false);
    updateScenes(2);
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
    if (!m_editor->visitDeleteClicked(entries))
        return;
    // The deleted work leaves the chart of today with the entries.
    ToothCardCache::removeEntriesWork(quint32(m_appoint.patientId()), entries);
    updateScenes(2);
}

void ToothDialog::setAssistantsToAppoint(int appointId, int assistantId, int technicianId)
{
    m_editor->setAssistantsToAppoint(appointId, assistantId, technicianId);
}

void ToothDialog::wireVisitEditing(ToothVisitWidget *block, const Data::Appoint &visit)
{
    Ui::ToothVisitWidget *form = block->form();
    const quint32 appId = visit.appId();
    form->visitAddBill->setObjectName(QStringLiteral("BillAddButton_%1_%2").arg(appId).arg(visit.appDoc()));
    form->visitAddBill->setEnabled(m_editMode);
    // A further tooth of a listed visit.
    connect(form->visitAddTooth, &QAbstractButton::clicked, this, [this, appId] {
        if (ui->toothToolBox->currentIndex() != 2)
            ui->toothToolBox->setCurrentIndex(2);
        m_editor->visitAddTooth(appId);
        showVisitEditor(true);
    });
    form->visitAddTooth->setEnabled(m_editMode && appId != 0);
}

void ToothDialog::visitBillButtonClicked(QAbstractButton *button)
{
    m_billing->visitBillButtonClicked(button);
}

void ToothDialog::on_billAddButton_clicked()
{
    BillDialog dialog(m_appoint, Data::Bill(), true, true, this);
    dialog.exec();
    if (dialog.bill().action() != Data::BillNoAction)
        m_billing->updateCalendarFromBill(dialog.bill());
}

void ToothDialog::on_billsView_clicked(const QModelIndex &index)
{
    const uint billId = index.siblingAtColumn(0).data(Qt::UserRole).toUInt();
    if (billId == 0)
        return;
    const Data::Bill edited = m_billing->openBill(billId, 3000);
    if (edited.action() != Data::BillNoAction) {
        m_billing->updateCalendarFromBill(edited);
        if (edited.action() == Data::BillDeletedAction)
            m_billing->requestBillList();
    }
    ui->billsView->clearSelection();
}

void ToothDialog::showBillDialogById(uint billId)
{
    m_billing->openBill(billId, 3000);
}
