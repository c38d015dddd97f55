/*
 * Fills the widgets below a root widget from stored settings and writes their states back. A
 * widget takes part when its settingsKey property is not empty, and its class decides how the
 * value is converted. Loading and storing walk the same descendants at the same level, so a new
 * widget type needs a branch in both. A spin box may also name a check box that switches it off,
 * which is stored as 0.
 */
#include "client/src/kit/settingswidgethelper.h"

#include "client/src/kit/multicombobox.h"
#include "client/src/link/socket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtDebug>

namespace {

// A widget without the property gives an empty key, which both loops skip. That also passes over
// inner children, such as the line edit inside a spin box.
QByteArray keyOf(const QWidget *widget)
{
    return widget->property("settingsKey").toString().toUtf8();
}

// Null when the spin box names no check box or none of that name lies below the root; the spin box
// then stands alone.
QCheckBox *switchOf(QWidget *root, const QSpinBox *spin)
{
    const QString name = spin->property("zeroIfUnchecked").toString();
    if (name.isEmpty())
        return nullptr;
    return root->findChild<QCheckBox *>(name);
}

} // namespace

SettingsWidgetHelper::SettingsWidgetHelper(QWidget *widget) : QObject(widget), m_widget(widget) {}

void SettingsWidgetHelper::load()
{
    const QList<QWidget *> widgets = m_widget->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QByteArray key = keyOf(widget);
        if (key.isEmpty())
            continue;
        const QVariant value = Socket::value(key, m_level);
        if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            spin->setValue(value.toInt());
            // The switch has no value of its own here: it is derived from the number, so 0
            // unchecks it and 15 checks it.
            if (QCheckBox *box = switchOf(m_widget, spin))
                box->setChecked(value.toInt() != 0);
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            // Class tests run in order and the first match wins, so a multi-select box is tried
            // before the plain combo box.
            box->setChecked(value.toBool());
        } else if (auto *multi = qobject_cast<MultiComboBox *>(widget)) {
            QList<quint32> keys;
            // Empty parts are dropped: "3,,7" selects 3 and 7, and an empty value clears the
            // selection.
            for (const QString &part : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                keys << part.toUInt(nullptr, 10);
            multi->setSelected(keys);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            const QAbstractItemModel *model = combo->model();
            for (int row = 0; row < model->rowCount(combo->rootModelIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, combo->rootModelIndex());
                // An unset value also converts to 0, so without the validity test it would select
                // a row whose number is 0. When no row matches, the current choice stays.
                if (index.data(Qt::EditRole).toInt() == value.toInt() && value.isValid()) {
                    combo->setCurrentIndex(row);
                    break;
                }
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            group->setChecked(value.toBool());
        } else if (auto *time = qobject_cast<QTimeEdit *>(widget)) {
            // An unset time shows as 10:00. A value that cannot be read as a time, directly or as
            // "hh:mm" text, leaves the editor as it was.
            if (!value.isValid()) {
                time->setTime(QTime(10, 0));
            } else {
                QTime read = value.toTime();
                if (!read.isValid())
                    read = QTime::fromString(value.toString(), QStringLiteral("hh:mm"));
                if (read.isValid())
                    time->setTime(read);
            }
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->setText(value.toString());
        }
    }
}

void SettingsWidgetHelper::store()
{
    Socket *socket = Socket::instance();
    const QList<QWidget *> widgets = m_widget->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QByteArray key = keyOf(widget);
        if (key.isEmpty())
            continue;
        QVariant value;
        if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            const QCheckBox *box = switchOf(m_widget, spin);
            // An unchecked switch overrides the number: 15 with the box off is stored as 0, and
            // the next load shows the box off and the 15 gone.
            value = box && !box->isChecked() ? 0 : spin->value();
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            value = box->isChecked() ? 1 : 0;
        } else if (auto *multi = qobject_cast<MultiComboBox *>(widget)) {
            // The comma-joined form is the one load() splits again.
            value = multi->selectedKeyStrings().join(QLatin1Char(','));
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            const QModelIndex index = combo->model()->index(combo->currentIndex(), 0, combo->rootModelIndex());
            value = index.data(Qt::DisplayRole).toString().toInt();
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            value = group->isChecked() ? 1 : 0;
        } else if (auto *time = qobject_cast<QTimeEdit *>(widget)) {
            // Kept to the minute, in the format load() falls back to; seconds are dropped.
            value = time->time().toString(QStringLiteral("hh:mm"));
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            value = line->text();
        } else {
            // A keyed widget of another class is reported and skipped, and the rest are still
            // stored. load() passes over such a widget silently.
            qWarning("Cannot save settings value %s, QWidget is of an unknown type", key.constData());
            continue;
        }
        // Without a socket the loop still runs, but nothing is written.
        if (socket)
            socket->setValue(key, m_level, value);
    }
}
