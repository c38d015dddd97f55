#include "client/src/diagnoses/rhkcompleter.h"

#include "client/src/cache/model.h"
#include "client/src/diagnoses/rhkmodel.h"

#include <QAbstractProxyModel>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeView>

namespace {

void fetchAll(QAbstractItemModel *model)
{
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
}

// The completer's popup. In the unfiltered popup the completer shows every row of its model in
// the model's own order and only moves the current row, yet it resets its completion model at
// every keystroke; a tree view forgets its rows at a reset and lays out every one of the
// catalogue's thousands again, which took more than half of a keystroke's time. This view keeps
// its rows through a reset that changed none of them: the same completion model over the same
// source, unfiltered now and at its last layout, the same number of rows, no row or column of
// the source inserted, removed, moved or reset since, and the view idle at its root (no editor,
// no drag). Any other reset lays out as ever.
class RhkPopupView : public QTreeView
{
public:
    RhkPopupView(const QCompleter *completer, QWidget *parent) : QTreeView(parent), m_completer(completer) {}

    void setModel(QAbstractItemModel *model) override
    {
        if (model == this->model())
            return;
        if (this->model())
            disconnect(this->model(), &QAbstractItemModel::modelAboutToBeReset, this, nullptr);
        forget();
        QTreeView::setModel(model);
        // The tree view drops its rows as soon as a reset is announced; this view does so only
        // when the reset changes them. Without that slot of the tree view (another Qt) every
        // reset lays out again.
        // By name: the tree view's private slot, which Qt gives no typed form.
        if (model && metaObject()->indexOfSlot("_q_modelAboutToBeReset()") >= 0
            && disconnect(model, SIGNAL(modelAboutToBeReset()), this, SLOT(_q_modelAboutToBeReset())))
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RhkPopupView::aboutToReset);
    }

    void reset() override
    {
        const bool keep = m_keeping && model() && model()->rowCount() == m_rows;
        m_keeping = false;
        if (keep) {
            // The rows are the same; what they say may not be.
            viewport()->update();
#ifndef QT_NO_ACCESSIBILITY
            if (QAccessible::isActive()) {
                QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
                QAccessible::updateAccessibility(&event);
            }
#endif
            return;
        }
        QTreeView::reset();
        remember();
    }

private:
    QAbstractItemModel *source() const
    {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model());
        return proxy ? proxy->sourceModel() : nullptr;
    }

    bool unfiltered() const { return m_completer && m_completer->completionMode() == QCompleter::UnfilteredPopupCompletion; }

    void aboutToReset()
    {
        m_keeping = m_rows >= 0 && !m_sourceMoved && m_source && m_source == source() && unfiltered()
                    && !rootIndex().isValid() && state() == NoState;
        // By name: the tree view's private slot, which Qt gives no typed form.
        if (!m_keeping)
            QMetaObject::invokeMethod(this, "_q_modelAboutToBeReset", Qt::DirectConnection);
    }

    void forget()
    {
        m_rows = -1;
        m_keeping = false;
        m_sourceMoved = true;
    }

    // What was laid out: rows kept through later resets must be these.
    void remember()
    {
        QAbstractItemModel *now = source();
        if (now != m_source) {
            for (const QMetaObject::Connection &connection : qAsConst(m_sourceWatch))
                disconnect(connection);
            m_sourceWatch.clear();
            m_source = now;
            if (now) {
                const auto moved = [this] { m_sourceMoved = true; };
                m_sourceWatch << connect(now, &QAbstractItemModel::modelAboutToBeReset, this, moved)
                              << connect(now, &QAbstractItemModel::layoutAboutToBeChanged, this, moved)
                              << connect(now, &QAbstractItemModel::rowsAboutToBeInserted, this, moved)
                              << connect(now, &QAbstractItemModel::rowsAboutToBeRemoved, this, moved)
                              << connect(now, &QAbstractItemModel::rowsAboutToBeMoved, this, moved)
                              << connect(now, &QAbstractItemModel::columnsAboutToBeInserted, this, moved)
                              << connect(now, &QAbstractItemModel::columnsAboutToBeRemoved, this, moved)
                              << connect(now, &QAbstractItemModel::columnsAboutToBeMoved, this, moved);
            }
        }
        m_sourceMoved = false;
        m_rows = model() && now && unfiltered() ? model()->rowCount() : -1;
    }

    QPointer<const QCompleter> m_completer;
    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_sourceWatch;
    int m_rows = -1;
    bool m_sourceMoved = true;
    bool m_keeping = false;
};

} // namespace

RhkCompleter::RhkCompleter(QWidget *parent) : QCompleter(parent)
{
    m_popup = new RhkPopupView(this, parent);
    m_popup->setStyleSheet(QStringLiteral("padding-top: 23px;"));
    m_popup->setRootIsDecorated(false);
    m_popup->setAlternatingRowColors(true);
    m_popup->header()->hide();
    // The catalogue holds thousands of rows: a popup that measures each one would lag behind the typing.
    m_popup->setUniformRowHeights(true);
    setPopup(m_popup);

    m_checkBox = new QCheckBox(tr("Näita ainult lemmikdiagnoose"), m_popup);
    m_checkBox->setChecked(false);
    connect(m_checkBox, &QCheckBox::stateChanged, this, &RhkCompleter::changeModel);
    // The popup keeps a strip of 23 pixels at its top for the box; the box itself must not
    // take over the popup's padding, or its text would fall into the first row.
    m_checkBox->setStyleSheet(QStringLiteral("padding-top: 0px;"));
    m_checkBox->adjustSize();
    m_checkBox->move(6, 2);
    m_checkBox->show();
    m_checkBox->setFocusPolicy(Qt::NoFocus);

    setCompletionColumn(1);
    setCaseSensitivity(Qt::CaseInsensitive);
    // rhkView keeps its codes in code order, so a typed code is found by halving the list
    // instead of reading every row at each keystroke.
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_popup->setFixedSize(400, 250);
}

RhkCompleter::~RhkCompleter()
{
    delete m_checkBox;
}

bool RhkCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // The popup holds the pointer while it is open. A press outside it closes it, and where the
    // window system does not hand that press on (X11 does not), the field the user clicked would
    // not get the focus: what he then typed for it went into this code field instead.
    if (watched == m_popup && event->type() == QEvent::MouseButtonPress && m_popup->isVisible()) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        if (!m_popup->rect().contains(m_popup->mapFromGlobal(global))) {
            m_popup->hide();
            QWidget *target = QApplication::widgetAt(global);
            while (target && !(target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus)) && !target->isWindow())
                target = target->parentWidget();
            // Only within the field's own window: another one may be blocked by a modal dialog.
            if (target && widget() && target->window() == widget()->window() && target->isEnabled()
                && (target->focusPolicy() & Qt::ClickFocus))
                target->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QCompleter::eventFilter(watched, event);
}

void RhkCompleter::changeModel(int change)
{
    setModelType(change == 0, true);
}

void RhkCompleter::showModel(QAbstractItemModel *model, bool showCompleter)
{
    setModel(model);
    m_popup->setColumnHidden(0, true);
    m_popup->setColumnHidden(3, true);
    m_popup->setColumnWidth(1, 60);
    if (showCompleter)
        complete();
}

void RhkCompleter::setModelType(bool allItems, bool showCompleter)
{
    Model *registry = Model::instance();
    if (!registry)
        return;
    UserRhkModel *favourites = registry->userRhkModel();
    if (!allItems && favourites->rowCount() > 0) {
        if (!m_favoritesActive)
            showModel(favourites, showCompleter);
        m_favoritesActive = true;
        // Comes back through changeModel with the favourites already active: no change.
        m_checkBox->setChecked(true);
        return;
    }
    if (!model() || model()->rowCount() == 0)
        m_favoritesActive = true;
    if (m_favoritesActive)
        showModel(registry->rhkModel(), showCompleter);
    m_favoritesActive = false;
}

OtherRhkCompleter::OtherRhkCompleter(QWidget *parent) : RhkCompleter(parent)
{
    auto *all = new RhkModel(this);
    auto *favourites = new UserRhkModel(this);
    fetchAll(all);
    fetchAll(favourites);
    m_allProxy.setSourceModel(all);
    m_favoritesProxy.setSourceModel(favourites);
    const QRegularExpression externalCause(QStringLiteral("^[XWVZY]"));
    for (QSortFilterProxyModel *proxy : {&m_allProxy, &m_favoritesProxy}) {
        proxy->setFilterKeyColumn(1);
        proxy->setFilterRegularExpression(externalCause);
    }
}

void OtherRhkCompleter::changeModel(int change)
{
    RhkCompleter::changeModel(change);
}

void OtherRhkCompleter::setModelType(bool allItems, bool showCompleter)
{
    const bool favourites = !allItems && m_favoritesProxy.rowCount() > 0;
    m_favoritesActive = favourites;
    showModel(favourites ? static_cast<QAbstractItemModel *>(&m_favoritesProxy) : &m_allProxy, showCompleter);
    if (m_checkBox->isChecked() != favourites) {
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(favourites);
    }
}
