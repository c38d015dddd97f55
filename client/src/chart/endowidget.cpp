/*
 * Ties together the detailed tooth chart and the canal table, each editing its own working copy of
 * one tooth. showWidget() gives both the same tooth, and their change signals leave through the
 * panel's dataChanged(). Saving writes the scene first and the table second; cancelling asks only
 * when one of them was modified, then clears the marks without writing the record.
 */
#include "client/src/chart/endowidget.h"

#include "client/src/kit/kitresources.h"

#include "client/src/chart/chartbase.h"
#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"

#include "ui_endowidget.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

EndoWidget::EndoWidget(QWidget *parent) : QWidget(parent), ui(new Ui::EndoWidget)
{
    initKitResources();
    ui->setupUi(this);

    m_model = new EndoModel(ui->endoTable);
    ui->endoTable->setModel(m_model);
    connect(m_model, &EndoModel::toothChanged, this, &EndoWidget::dataChanged);
    ui->endoTable->setItemDelegate(new EndoDelegate(ui->endoTable));
    ui->endoTable->horizontalHeader()->setStretchLastSection(false);
    ui->endoTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // An explicitly hidden child stays hidden when its parent is shown, so the panel appears only
    // when a caller shows it.
    hide();

    m_scene = new EndoScene(ui->endoView);
    ui->endoView->setScene(m_scene);
    connect(m_scene, &EndoScene::dataChanged, this, &EndoWidget::dataChanged);
    connect(m_scene, &EndoScene::warning, this, &EndoWidget::showWarning);
    // idClicked comes only from a user's click, so the starting action is set directly. The button
    // ids below are the action numbers the scene receives.
    m_scene->setAction(1);

    auto *tools = new QButtonGroup(this);
    tools->setExclusive(true);
    tools->addButton(ui->refToolButton, 1);
    tools->addButton(ui->comToolButton, 2);
    tools->addButton(ui->delToolButton, 3);
    connect(tools, &QButtonGroup::idClicked, m_scene, &EndoScene::setAction);
}

EndoWidget::~EndoWidget()
{
    delete ui;
}

void EndoWidget::showWidget(Data::Tooth *tooth)
{
    m_scene->setTooth(tooth);
    m_model->setTooth(tooth);
    // Measured last, when the model already holds the new tooth's rows.
    fitTable();
}

void EndoWidget::fitTable()
{
    // The table has no scroll bars: it is as high as its header and rows in the font it is drawn
    // with, so that no canal's lower field is cut off out of reach.
    QTableView *table = ui->endoTable;
    // An invalid size hint has height -1, which counts here as no header. With a frame of 1, a
    // header of 24 and rows totalling 120, the table becomes 146 high.
    const int header = qMax(0, table->horizontalHeader()->sizeHint().height());
    table->setFixedHeight(2 * table->frameWidth() + header + table->verticalHeader()->length());
}

void EndoWidget::on_buttonSave_clicked()
{
    m_scene->save();
    // The table's canal values come after the scene's writes, so they win over the same keys.
    if (m_model->isModified() && m_model->tooth()) {
        Data::Tooth *tooth = m_model->tooth();
        const QMap<quint16, quint8> values = m_model->values();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Group in the high byte, side in the low one: key 15877 is 62 * 256 + 5, so group 62,
            // side 5.
            const quint8 group = quint8(it.key() >> 8);
            if (group != 62 && group != 63)
                continue;
            const quint8 side = quint8(it.key() & 0xff);
            tooth->setSideAction(group, side, it.value());
            emit m_model->toothChanged(tooth->objectId(), group, side);
        }
    }
    // The record is written even while the panel is hidden; only this signal depends on
    // visibility.
    if (isVisible())
        emit updateEndoWidget();
    m_scene->removeMarks();
}

void EndoWidget::on_buttonCancel_clicked()
{
    if (m_scene->isModified() || m_model->isModified()) {
        const auto answer = Questions::ask(
            this, tr("Kas soovite väljuda endo režiimist?"),
            tr("Olete muutnud andmeid endokaardil. Kas soovite väljuda ilma muudatusi salvestamata?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    leave();
}

void EndoWidget::leave()
{
    emit updateEndoWidget();
    m_scene->removeMarks();
}

void EndoWidget::keyPressEvent(QKeyEvent *event)
{
    if (!takeUnhandledReturn(event))
        QWidget::keyPressEvent(event);
}

void EndoWidget::showWarning(const QString &msg)
{
    Notifier::warning(this, QStringLiteral("Zuvelo"), msg);
}
