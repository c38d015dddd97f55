#include "client/src/cache/keptchoice.h"

#include <QAbstractItemModel>
#include <QComboBox>

KeptChoice *KeptChoice::keep(QComboBox *box, int role)
{
    return new KeptChoice(box, role);
}

KeptChoice::KeptChoice(QComboBox *box, int role) : QObject(box), m_box(box), m_model(box->model()), m_role(role)
{
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &KeptChoice::remember);
    // Queued: the box reacts to the reset itself first, and a chain of boxes (country, county,
    // parish) may still be re-rooting its lower boxes.
    connect(m_model, &QAbstractItemModel::modelReset, this, &KeptChoice::restore, Qt::QueuedConnection);
    // Rows fetched after the reset (large lists come in pages) may hold the key.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &KeptChoice::restore, Qt::QueuedConnection);
    // What the user picks wins over what the refill took away.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { m_pending = QVariant(); });
}

void KeptChoice::remember()
{
    if (!m_box || m_box->model() != m_model || m_pending.isValid())
        return;
    if (m_box->currentIndex() >= 0)
        m_pending = m_box->currentData(m_role);
}

void KeptChoice::restore()
{
    if (!m_box || !m_pending.isValid() || m_box->model() != m_model)
        return;
    const int row = m_box->findData(m_pending, m_role, Qt::MatchExactly);
    if (row < 0)
        return;
    m_pending = QVariant();
    m_box->setCurrentIndex(row);
}
