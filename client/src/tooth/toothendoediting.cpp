// The treatment card's root-canal editor: a click on the endodontic picture of the open entry's
// tooth opens it in place of the entry editor; what it writes into the tooth is a chart change
// of the entry, sent with the entry's save.

#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/chart/endowidget.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "ui_toothdialog.h"

#include <QToolBox>

void ToothDialog::installEndoEditing()
{
    m_endo = new EndoWidget(ui->visitPage);
    m_endo->setObjectName(QStringLiteral("endoWidget"));
    ui->visitLayout->addWidget(m_endo, 1);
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
    m_endo->setVisible(show);
    m_editor->setVisible(!show);
    ui->toothMenuStack->setEnabled(!show);
    // The other pages would load another chart under the open tooth.
    for (int page = 0; page < ui->toothToolBox->count(); ++page)
        ui->toothToolBox->setItemEnabled(page, !show || page == ui->toothToolBox->currentIndex());
    if (show) {
        m_endo->showWidget(tooth);
    } else {
        // The side menu's small picture shows what was saved.
        ui->toothMenuStack->updateEndoScene();
    }
}
