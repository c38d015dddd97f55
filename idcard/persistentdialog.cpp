/*
 * Restores a dialog's geometry on its first show and writes it back when the dialog closes or
 * finishes, so size and position carry over to the next run.
 */
#include "idcard/persistentdialog.h"

#include <QCloseEvent>
#include <QSettings>

PersistentDialog::PersistentDialog(QWidget *parent) : QDialog(parent) {}

void PersistentDialog::setKeyPrefix(const QString &prefix) { m_prefix = prefix; }

QString PersistentDialog::key() const
{
    // metaObject() is virtual, so without a prefix a subclass with Q_OBJECT gets its own key.
    const QString prefix = m_prefix.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_prefix;
    return prefix + QStringLiteral("/geometry");
}

void PersistentDialog::showEvent(QShowEvent *event)
{
    if (!m_restored) {
        m_restored = true;
        const QByteArray geometry = QSettings().value(key()).toByteArray();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    }
    QDialog::showEvent(event);
}

void PersistentDialog::closeEvent(QCloseEvent *event)
{
    saveGeometry();
    QDialog::closeEvent(event);
}

void PersistentDialog::done(int result)
{
    saveGeometry();
    QDialog::done(result);
}

// The qualified call reaches Qt's method; unqualified, this one would call itself.
void PersistentDialog::saveGeometry() { QSettings().setValue(key(), QDialog::saveGeometry()); }
