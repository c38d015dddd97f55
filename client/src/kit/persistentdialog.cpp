#include "client/src/kit/persistentdialog.h"

#include <QCloseEvent>
#include <QSettings>
#include <QSplitter>

PersistentDialog::PersistentDialog(QWidget *parent) : QDialog(parent), m_settings(new QSettings)
{
    connect(this, &QDialog::accepted, this, &PersistentDialog::saveShownLayout);
    connect(this, &QDialog::rejected, this, &PersistentDialog::saveShownLayout);
}

PersistentDialog::~PersistentDialog() = default;

QString PersistentDialog::geometryKey() const
{
    return QStringLiteral("%1/geometry").arg(QString::fromLatin1(metaObject()->className()));
}

void PersistentDialog::saveLayout()
{
    const QString key = geometryKey();
    m_settings->setValue(key, saveGeometry());
    for (const QSplitter *splitter : findChildren<QSplitter *>()) {
        if (!splitter->objectName().isEmpty())
            m_settings->setValue(QStringLiteral("%1/%2_state").arg(key, splitter->objectName()), splitter->saveState());
    }
}

void PersistentDialog::saveShownLayout()
{
    // The size and place of a window never shown would replace the ones the user gave the last
    // window of its class.
    if (m_shown)
        saveLayout();
}

void PersistentDialog::restoreLayout()
{
    const QString key = geometryKey();
    const QByteArray geometry = m_settings->value(key).toByteArray();
    // A window shown maximized or full screen keeps that state: the kept geometry would undo it.
    if (!geometry.isEmpty() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        restoreGeometry(geometry);
    for (QSplitter *splitter : findChildren<QSplitter *>()) {
        if (splitter->objectName().isEmpty())
            continue;
        const QByteArray state =
            m_settings->value(QStringLiteral("%1/%2_state").arg(key, splitter->objectName())).toByteArray();
        if (!state.isEmpty())
            splitter->restoreState(state);
    }
}

void PersistentDialog::closeEvent(QCloseEvent *event)
{
    saveShownLayout();
    QDialog::closeEvent(event);
}

void PersistentDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_shown = true;
    restoreLayout();
}
