#include "client/src/app/walkprobe.h"
#include "client/src/chart/toothsides.h"
#include "data/records/tooth.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// The text a user reads on it: without the mnemonic's ampersand.
QString probeShownText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text.trimmed();
}

QJsonArray probeRectJson(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// What the widget shows as its own text (a caption, a title) and what a field holds.
QString probeCaptionOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return probeShownText(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return probeShownText(label->textFormat() == Qt::RichText ? QString() : label->text());
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return probeShownText(group->title());
    return QString();
}

QJsonValue probeValueOf(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->toPlainText();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->text();
    if (const auto *bar = qobject_cast<const QProgressBar *>(widget))
        return bar->value();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isCheckable() ? QJsonValue(button->isChecked()) : QJsonValue(probeShownText(button->text()));
    return QJsonValue();
}

// The part of a widget's rectangle (its own coordinates) that its window shows, on the screen:
// clipped by every ancestor (a scroll area's viewport cuts what is scrolled away) and by the
// screen. Children do not cut it: a list's rows lie on its viewport.
QRect probeShownPart(const QWidget *widget, const QRect &local)
{
    QRect visible = local.intersected(widget->rect());
    const QWidget *at = widget;
    while (!visible.isEmpty() && !at->isWindow() && at->parentWidget()) {
        visible.translate(at->pos());
        at = at->parentWidget();
        visible = visible.intersected(at->rect());
    }
    if (visible.isEmpty())
        return QRect();
    visible.moveTopLeft(at->mapToGlobal(visible.topLeft()));
    if (const QScreen *screen = at->screen())
        visible = visible.intersected(screen->geometry());
    return visible;
}

bool probeShown(const QWidget *widget)
{
    return widget->isVisible() && !probeShownPart(widget, widget->rect()).isEmpty();
}

// Whether the window manager puts a frame with a title bar round the window: a popup, a tool tip
// or a window that asks for no title (the login window) stays bare.
bool probeDecorated(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop
           && !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
           && (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowTitleHint));
}

QJsonObject probeWindowJson(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return {{QStringLiteral("title"), window->windowTitle()},
            // The window system has shown it and the program has drawn it.
            {QStringLiteral("visible"), window->isVisible()},
            {QStringLiteral("exposed"), handle && handle->isExposed()},
            {QStringLiteral("decorated"), probeDecorated(window)},
            {QStringLiteral("id"), QString::number(window->internalWinId())},
            {QStringLiteral("name"), window->objectName()},
            {QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className())},
            // The window system's own frame: the widget's copy of it is kept from before the
            // window manager framed the window until the window next moves.
            {QStringLiteral("frame"), probeRectJson(handle ? handle->frameGeometry() : window->frameGeometry())},
            {QStringLiteral("geometry"), probeRectJson(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()))},
            {QStringLiteral("active"), window->isActiveWindow()},
            {QStringLiteral("modal"), window->isModal()},
            {QStringLiteral("popup"), window->windowType() == Qt::Popup}};
}

// The shown windows, those that take input first: the open popup, the modal window, the active one.
QList<QWidget *> probeWindowsInOrder()
{
    QList<QWidget *> windows;
    const auto add = [&windows](QWidget *window) {
        if (window && window->isVisible() && !window->isMinimized() && !windows.contains(window))
            windows.append(window);
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(QApplication::activeWindow());
    for (QWidget *window : QApplication::topLevelWidgets())
        add(window);
    return windows;
}

struct ProbeMatch
{
    const QWidget *widget = nullptr;
    QRect rect; // the widget's or the item's, in the widget's coordinates
    QString text;
};

// The items of a widget that a user reads and presses one by one: tabs, menu entries, the rows
// of a list or table, the sections of a header.
void probeItemsOf(const QWidget *widget, const std::function<void(const QRect &, const QString &)> &each,
             int role = Qt::DisplayRole)
{
    if (role != Qt::DisplayRole && !qobject_cast<const QAbstractItemView *>(widget))
        return;
    if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                each(tabs->tabRect(i), probeShownText(tabs->tabText(i)));
        return;
    }
    if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
        for (QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                each(menu->actionGeometry(action), probeShownText(action->text()));
        return;
    }
    if (const auto *bar = qobject_cast<const QMenuBar *>(widget)) {
        for (QAction *action : bar->actions())
            if (action->isVisible() && !action->isSeparator())
                each(bar->actionGeometry(action), probeShownText(action->text()));
        return;
    }
    if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
        if (role != Qt::DisplayRole)
            return;
        const QAbstractItemModel *model = header->model();
        if (!model)
            return;
        const int count = header->count();
        for (int i = 0; i < count; ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int at = header->sectionViewportPosition(i);
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(at, 0, header->sectionSize(i), header->height())
                                      : QRect(0, at, header->width(), header->sectionSize(i));
            each(section.translated(header->viewport()->pos()),
                 model->headerData(i, header->orientation()).toString().trimmed());
        }
        return;
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QRect viewport = view->viewport()->rect();
        const QPoint offset = view->viewport()->pos();
        int cells = 0;
        for (int row = 0; row < model->rowCount(view->rootIndex()) && cells < 20000; ++row) {
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column, ++cells) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QRect rect = view->visualRect(index).intersected(viewport);
                if (!rect.isEmpty())
                    each(rect.translated(offset), index.data(role).toString().trimmed());
            }
        }
    }
}

bool probeWidgetMatches(const QWidget *widget, const QJsonObject &what)
{
    if (what.contains(QLatin1String("name")) && widget->objectName() != what.value(QLatin1String("name")).toString())
        return false;
    if (what.contains(QLatin1String("accessible"))
        && widget->accessibleName() != what.value(QLatin1String("accessible")).toString())
        return false;
    if (what.contains(QLatin1String("class"))
        && !widget->inherits(what.value(QLatin1String("class")).toString().toLatin1().constData()))
        return false;
    if (what.contains(QLatin1String("text")) && probeCaptionOf(widget) != what.value(QLatin1String("text")).toString())
        return false;
    return true;
}

QList<ProbeMatch> probeMatches(const QJsonObject &what)
{
    const QString title = what.value(QLatin1String("window")).toString();
    const bool anyWindow = !what.contains(QLatin1String("window"));
    const bool byText = what.contains(QLatin1String("text"));
    const bool byWidget = what.contains(QLatin1String("name")) || what.contains(QLatin1String("accessible"))
                          || what.contains(QLatin1String("class"));
    QList<ProbeMatch> found;
    for (QWidget *window : probeWindowsInOrder()) {
        if (!anyWindow && window->windowTitle() != title && window->objectName() != title)
            continue;
        QList<QWidget *> widgets{window};
        widgets += window->findChildren<QWidget *>();
        for (const QWidget *widget : qAsConst(widgets)) {
            if (!widget->isVisible() || widget->window() != window)
                continue;
            // A widget scrolled out of view is found, with nothing shown: the walk scrolls to it.
            if ((byText || byWidget) && probeWidgetMatches(widget, what))
                found.append({widget, widget->rect(), probeCaptionOf(widget)});
            if (!probeShown(widget))
                continue;
            // An item (a tab, a menu entry, a row) by its text alone, or a cell by its place.
            if (byText && !byWidget) {
                const QString text = what.value(QLatin1String("text")).toString();
                probeItemsOf(widget, [&](const QRect &rect, const QString &itemText) {
                    if (itemText == text)
                        found.append({widget, rect, itemText});
                });
            }
            // An item by the start of a line of what its tool tip tells (a calendar's visit by its
            // patient).
            if (what.contains(QLatin1String("tip"))) {
                const QString start = what.value(QLatin1String("tip")).toString();
                probeItemsOf(widget, [&](const QRect &rect, const QString &tip) {
                    const QStringList lines = tip.split(QLatin1Char('\n'));
                    if (std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(start); }))
                        found.append({widget, rect, tip});
                }, Qt::ToolTipRole);
            }
        }
    }
    // A cell of a found view by its row and column.
    if (what.contains(QLatin1String("row"))) {
        QList<ProbeMatch> cells;
        const int row = what.value(QLatin1String("row")).toInt();
        const int column = what.value(QLatin1String("column")).toInt();
        for (const ProbeMatch &match : qAsConst(found)) {
            const auto *view = qobject_cast<const QAbstractItemView *>(match.widget);
            if (!view || !view->model())
                continue;
            const QModelIndex index = view->model()->index(row, column, view->rootIndex());
            const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
            if (index.isValid())
                cells.append({view, rect.translated(view->viewport()->pos()), index.data().toString()});
        }
        return cells;
    }
    return found;
}

// A point of the screen inside an outline (the viewport's coordinates) near its middle, where a
// click lands on it; a null point when the outline holds none of its grid's points.
QPoint probeInside(const QWidget *viewport, const QPolygon &outline)
{
    const QRect bounds = outline.boundingRect();
    QPoint best;
    qint64 nearest = -1;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const QPoint at(x, y);
            // The point and its four neighbours within: not on the outline's edge.
            if (!outline.containsPoint(at, Qt::OddEvenFill) || !outline.containsPoint(at + QPoint(2, 0), Qt::OddEvenFill)
                || !outline.containsPoint(at - QPoint(2, 0), Qt::OddEvenFill) || !outline.containsPoint(at + QPoint(0, 2), Qt::OddEvenFill)
                || !outline.containsPoint(at - QPoint(0, 2), Qt::OddEvenFill))
                continue;
            const QPoint off = at - bounds.center();
            const qint64 distance = qint64(off.x()) * off.x() + qint64(off.y()) * off.y();
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                best = at;
            }
        }
    }
    return best.isNull() ? QPoint() : viewport->mapToGlobal(best);
}

// The parts of a picture that a user presses one by one, with their names: a tooth's surfaces
// (named as the tooth's menu names them), each with its place on the screen and a point inside.
QJsonArray probePartsOf(const QGraphicsView *view)
{
    QJsonArray parts;
    if (!view->scene())
        return parts;
    const QWidget *viewport = view->viewport();
    for (const QGraphicsItem *item : view->scene()->items()) {
        const auto *sides = dynamic_cast<const GraphicsToothSides *>(item);
        if (!sides || !sides->isVisible())
            continue;
        const QHash<quint8, QPainterPath> paths = sides->sides();
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            const QPolygon outline = view->mapFromScene(sides->sceneTransform().map(it.value()).toFillPolygon());
            const QRect shown = outline.boundingRect().intersected(viewport->rect());
            if (shown.isEmpty())
                continue;
            const QPoint inside = probeInside(viewport, outline.intersected(QPolygon(viewport->rect())));
            QJsonObject part{{QStringLiteral("name"), Data::toothSideText(it.key())},
                             {QStringLiteral("rect"), probeRectJson(QRect(viewport->mapToGlobal(shown.topLeft()), shown.size()))}};
            if (!inside.isNull())
                part.insert(QStringLiteral("inside"), QJsonArray{inside.x(), inside.y()});
            parts.append(part);
        }
    }
    return parts;
}

QJsonObject probeDescribe(const ProbeMatch &match)
{
    const QWidget *widget = match.widget;
    const QRect global(widget->mapToGlobal(match.rect.topLeft()), match.rect.size());
    QJsonObject answer{{QStringLiteral("found"), true},
                       {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
                       {QStringLiteral("name"), widget->objectName()},
                       {QStringLiteral("text"), match.text},
                       {QStringLiteral("rect"), probeRectJson(global)},
                       {QStringLiteral("visible"), probeRectJson(probeShownPart(widget, match.rect))},
                       {QStringLiteral("enabled"), widget->isEnabled()},
                       {QStringLiteral("hint"), QJsonArray{widget->sizeHint().width(), widget->sizeHint().height()}},
                       {QStringLiteral("focus"), widget->hasFocus()},
                       {QStringLiteral("window"), probeWindowJson(widget->window())}};
    // Where the wheel scrolls what is cut: the shown part of the nearest scroll area around it
    // (for an item, its own view).
    const QWidget *first = match.rect == widget->rect() ? widget->parentWidget() : widget;
    for (const QWidget *at = first; at && !at->isWindow(); at = at->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(at)) {
            answer.insert(QStringLiteral("scroller"), probeRectJson(probeShownPart(area->viewport(), area->viewport()->rect())));
            break;
        }
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        answer.insert(QStringLiteral("items"), combo->count());
    else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        answer.insert(QStringLiteral("items"), view->model() ? view->model()->rowCount(view->rootIndex()) : 0);
        // What the window will act on is its view's selection, which a re-read can clear
        // without a sum beside it moving: the rows that hold a chosen cell, in order.
        QJsonArray chosen;
        if (const QItemSelectionModel *selection = view->selectionModel()) {
            QList<int> rows;
            for (const QModelIndex &index : selection->selectedIndexes())
                if (index.parent() == view->rootIndex() && !rows.contains(index.row()))
                    rows.append(index.row());
            std::sort(rows.begin(), rows.end());
            for (int row : qAsConst(rows))
                chosen.append(row);
        }
        answer.insert(QStringLiteral("chosen"), chosen);
    }
    if (const auto *picture = qobject_cast<const QGraphicsView *>(widget))
        answer.insert(QStringLiteral("parts"), probePartsOf(picture));
    const QJsonValue value = probeValueOf(widget);
    if (!value.isUndefined() && match.rect == widget->rect())
        answer.insert(QStringLiteral("value"), value);
    return answer;
}

QJsonObject probeFind(const QJsonObject &what)
{
    const QList<ProbeMatch> found = probeMatches(what);
    const int index = what.value(QLatin1String("index")).toInt();
    if (index < 0 || index >= found.size())
        return {{QStringLiteral("found"), false}, {QStringLiteral("count"), found.size()}};
    QJsonObject answer = probeDescribe(found.at(index));
    answer.insert(QStringLiteral("count"), found.size());
    return answer;
}

QJsonObject probeFocus()
{
    QJsonObject answer;
    if (const QWidget *window = QApplication::activeWindow())
        answer.insert(QStringLiteral("window"), probeWindowJson(window));
    if (const QWindow *window = QGuiApplication::focusWindow())
        answer.insert(QStringLiteral("focusWindow"), window->title());
    if (const QWidget *widget = QApplication::focusWidget()) {
        answer.insert(QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className()));
        answer.insert(QStringLiteral("name"), widget->objectName());
        answer.insert(QStringLiteral("widgetWindow"), widget->window()->windowTitle());
    }
    if (const QWidget *modal = QApplication::activeModalWidget())
        answer.insert(QStringLiteral("modal"), probeWindowJson(modal));
    return answer;
}

QJsonObject probeDump(const QString &title)
{
    QJsonArray widgets;
    for (QWidget *window : probeWindowsInOrder()) {
        if (window->windowTitle() != title && window->objectName() != title)
            continue;
        QList<QWidget *> all{window};
        all += window->findChildren<QWidget *>();
        for (const QWidget *widget : qAsConst(all)) {
            if (!widget->isVisible() || widget->window() != window)
                continue;
            QJsonObject entry = probeDescribe({widget, widget->rect(), probeCaptionOf(widget)});
            entry.remove(QStringLiteral("window"));
            entry.remove(QStringLiteral("found"));
            widgets.append(entry);
        }
    }
    return {{QStringLiteral("widgets"), widgets}};
}

// A window's picture as the program paints it, into a file: the X server of a walk can leave a
// window black on its screen that the program has painted.
QJsonObject probeGrab(const QString &id, const QString &file)
{
    for (QWidget *window : probeWindowsInOrder()) {
        if (QString::number(window->internalWinId()) == id)
            return {{QStringLiteral("saved"), !file.isEmpty() && window->grab().save(file, "PNG")}};
    }
    return {{QStringLiteral("saved"), false}};
}

} // namespace

WalkProbe::WalkProbe(QObject *owner) : QObject(owner), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection())
            serve(peer);
    });
}

void WalkProbe::startFromEnvironment(QObject *owner)
{
    const QString path = QString::fromLocal8Bit(qgetenv("ZUVELO_WALK_PROBE"));
    if (path.isEmpty())
        return;
    auto *probe = new WalkProbe(owner);
    if (!probe->listen(path)) {
        qWarning("The walk probe cannot listen on %s", qPrintable(path));
        delete probe;
    }
}

bool WalkProbe::listen(const QString &path)
{
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void WalkProbe::serve(QLocalSocket *peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, peer, [peer] {
        while (peer->canReadLine())
            peer->write(answer(peer->readLine().trimmed()) + '\n');
    });
}

QByteArray WalkProbe::answer(const QByteArray &question)
{
    QJsonParseError error{};
    const QJsonObject asked = QJsonDocument::fromJson(question, &error).object();
    QJsonObject answer;
    if (error.error != QJsonParseError::NoError)
        answer = {{QStringLiteral("error"), error.errorString()}};
    else if (asked.contains(QLatin1String("find")))
        answer = probeFind(asked.value(QLatin1String("find")).toObject());
    else if (asked.contains(QLatin1String("windows"))) {
        QJsonArray windows;
        for (const QWidget *window : probeWindowsInOrder())
            windows.append(probeWindowJson(window));
        answer = {{QStringLiteral("windows"), windows}};
    } else if (asked.contains(QLatin1String("focus")))
        answer = probeFocus();
    else if (asked.contains(QLatin1String("grab")))
        answer = probeGrab(asked.value(QLatin1String("grab")).toString(), asked.value(QLatin1String("file")).toString());
    else if (asked.contains(QLatin1String("dump")))
        answer = probeDump(asked.value(QLatin1String("dump")).toString());
    else
        answer = {{QStringLiteral("error"), QStringLiteral("unknown question")}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}
