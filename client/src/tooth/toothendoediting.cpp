// The treatment card's root-canal editor: a click on the endodontic picture of the open entry's
// tooth opens it in place of the entry editor; what it writes into the tooth is a chart change
// of the entry, sent with the entry's save.
//
// The editor's picture is drawn at its full size, the canals' tips at its foot, and its save and
// cancel stand below the canal table. Inside the diary's page it would get what the chart and the
// pages' titles leave (about 200 pixels on a 768-pixel screen) and scroll; so while it is open it
// takes the place of the chart and the pages, which it puts out of use anyway.

#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/chart/endowidget.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "ui_toothdialog.h"

#include <QStackedWidget>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

void ToothDialog::installEndoEditing()
{
    m_endo = new EndoWidget(ui->rightPane);
    m_endo->setObjectName(QStringLiteral("endoWidget"));
    // At its own height below the card's buttons; the room left over stays below it.
    ui->rightLayout->insertWidget(ui->rightLayout->indexOf(ui->toothToolBox) + 1, m_endo, 3, Qt::AlignTop);
    m_endo->hide();
    connect(ui->toothMenuStack, &ToothMenu::updateEndoWidget, this, &ToothDialog::showEndoWidget);
    connect(m_endo, &EndoWidget::updateEndoWidget, this, &ToothDialog::showEndoWidget);
    // Each written canal value belongs to the open entry: its save stores the tooth under the visit.
    connect(m_endo, &EndoWidget::dataChanged, this, [this](uchar objectId, uchar, uchar) {
        if (m_editor)
            m_editor->markChanged(objectId);
    });
    // While the editor is open the entry editor is out of sight; both hold the entry's work.
    m_closeGuard.addSource([this] {
        if (!m_endo->isVisible())
            return QString();
        const bool endoChanged = m_endo->scene()->isModified() || m_endo->model()->isModified();
        return endoChanged || (m_editor && m_editor->hasChanges()) ? QStringLiteral("ravikandel") : QString();
    });
}

void ToothDialog::showEndoWidget()
{
    const bool show = m_endo->isHidden();
    Data::Tooth *tooth = ui->toothMenuStack->activeTooth();
    // Only an open entry with one tooth chosen has canals to edit.
    if (show && (!m_editor || m_editor->isHidden() || !tooth))
        return;
    if (show) {
        m_chartBeforeEndo = !ui->sceneStack->isHidden();
        m_chartButtonBeforeEndo = ui->tableExpandButton->isEnabled();
        ui->sceneStack->hide();
        ui->toothToolBox->hide();
        ui->tableExpandButton->setEnabled(false);
    }
    m_endo->setVisible(show);
    m_editor->setVisible(!show);
    ui->toothMenuStack->setEnabled(!show);
    // The other pages would load another chart under the open tooth.
    for (int page = 0; page < ui->toothToolBox->count(); ++page)
        ui->toothToolBox->setItemEnabled(page, !show || page == ui->toothToolBox->currentIndex());
    if (show) {
        m_endo->showWidget(tooth);
    } else {
        ui->tableExpandButton->setEnabled(m_chartButtonBeforeEndo);
        ui->sceneStack->setVisible(m_chartBeforeEndo);
        // The open picture strip keeps the room below the chart it had.
        const PicturesWidget *strip = pictureStrip();
        hideTreatmentStack(strip && strip->isExpanded());
        fitChart();
        // The side menu's small picture shows what was saved.
        ui->toothMenuStack->updateEndoScene();
    }
}
