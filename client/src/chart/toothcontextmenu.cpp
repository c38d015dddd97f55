/*
 * Builds the menu of one tooth and side from the action catalogue and writes the chosen action
 * into the tooth records. A click runs through menuItemClicked and applyAction to applyRules,
 * which also adjusts other groups and the neighbouring teeth. The writes go through record, which
 * gathers them until the outermost action ends and changesRecorded is emitted. Submenus are
 * objects of the same class that work on the same records and pass their signals to the parent.
 * After building, updateStates sets the ticks and, in menu 2, picks the groups that fit the
 * tooth's present state.
 */
#include "client/src/chart/toothcontextmenu.h"

#include "client/src/kit/kitresources.h"

#include <QActionGroup>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionMenuItem>
#include <QStylePainter>

namespace {

Data::ToothActions actionOf(const QAction *a)
{
    return a ? a->data().value<Data::ToothActions>() : Data::ToothActions();
}

bool isCatalogueEntry(const QAction *a)
{
    // The exact type is compared because the title carries an int and headings and submenu entries
    // carry nothing; canConvert alone would also accept a type that merely has a converter.
    return a && a->data().canConvert<Data::ToothActions>() && a->data().userType() == qMetaTypeId<Data::ToothActions>();
}

bool inFirstHalf(const Data::Tooth *tooth)
{
    return tooth->half() == 1;
}

} // namespace

QIcon toothActionIcon(const Data::ToothActions &action)
{
    // Without an image the icon is a 12 by 12 square in the action's colour. Otherwise the image
    // bytes are part of a file name: "x" gives toothmenu_x_16x16.png.
    if (action.image().isNull()) {
        QPixmap swatch(12, 12);
        swatch.fill(toothActionColor(action));
        return QIcon(swatch);
    }
    initChartResources();
    return QIcon(QStringLiteral(":/images/images/toothmenu_%1_16x16.png").arg(QString::fromLatin1(action.image())));
}

ToothContextMenu::ToothContextMenu(int menuId, const ToothDataList &teeth, Data::Tooth *tooth, quint8 side, bool visit,
                                   QWidget *parent)
    : QMenu(parent),
      m_isSubmenu(qobject_cast<ToothContextMenu *>(parent) != nullptr),
      m_visit(visit),
      m_side(side),
      m_menuId(menuId),
      m_tooth(tooth),
      m_teeth(teeth)
{
    qRegisterMetaType<ToothChanges>();
    connect(this, &QMenu::triggered, this, &ToothContextMenu::menuItemClicked);
    // A submenu is built here at once and passes its signals up, so listeners need to connect to
    // the top menu alone; that one is built in showAtCursor.
    if (auto *parentMenu = qobject_cast<ToothContextMenu *>(parent)) {
        connect(this, &ToothContextMenu::changesRecorded, parentMenu, &ToothContextMenu::changesRecorded);
        connect(this, &ToothContextMenu::redraw, parentMenu, &ToothContextMenu::redraw);
        connect(this, &ToothContextMenu::triggerDiagnoses, parentMenu, &ToothContextMenu::triggerDiagnoses);
        build();
    }
}

ToothContextMenu::~ToothContextMenu() = default;

void ToothContextMenu::showAtCursor()
{
    build();
    // With the pointer at (500, 300) the menu opens at (540, 220); exec returns when it closes.
    exec(QCursor::pos() + QPoint(40, -80));
}

void ToothContextMenu::build()
{
    clear();
    // clear() does not remove the QActionGroup objects, so they are deleted here. The entry
    // pointers are reset before the early return, so none from a former build is left.
    qDeleteAll(m_groups);
    m_groups.clear();
    m_sixthSurface = m_seventhSurface = m_attrition = m_abrasion = m_erosion = nullptr;
    SharedToothData *shared = SharedToothData::instance();
    if (!m_tooth || !shared)
        return;

    QString title = QString::number(m_tooth->toothId());
    if (m_side != 0)
        title += QStringLiteral(" - ") + Data::toothSideText(m_side);
    m_title = addAction(title);
    // The int 1 marks the title, by which menuItemClicked knows to ignore it.
    m_title->setData(1);
    QFont bold = m_title->font();
    bold.setWeight(75);
    m_title->setFont(bold);
    if (!m_isSubmenu) {
        initKitResources();
        m_title->setIcon(QIcon(QStringLiteral(":/images/images/close.png")));
    }

    // A two-digit side is reduced to its first digit: 63 gives 6, while 3 stays 3.
    const int d = m_side >= 10 ? m_side / 10 : m_side;
    for (const Data::ToothActions &action : shared->actions()) {
        const quint8 g = action.actionGroup(), i = action.actionId();
        bool shown = action.menuId() == m_menuId;
        // These ids of group 6 ignore their catalogue menu and are spread over the submenus: 1 to
        // 3 go to 61, 7 to 9 to 62 and 10 to 12 to 63. Id 8 thus shows in menu 62 alone, while id
        // 5 follows its own menuId.
        if (g == 6 && ((i >= 1 && i <= 3) || (i >= 7 && i <= 12)))
            shown = (m_menuId == 61 && i >= 1 && i <= 3) || (m_menuId == 62 && i >= 7 && i <= 9)
                    || (m_menuId == 63 && i >= 10 && i <= 12);
        if (!shown)
            continue;
        // The first entry of a group creates its heading. Entries are appended at the end of the
        // menu, so the catalogue must deliver a group's actions together or they land under
        // another heading.
        QActionGroup *group = m_groups.value(g);
        if (!group) {
            QAction *separator = addSeparator();
            separator->setText(shared->groupName(g));
            separator->setFont(bold);
            group = new QActionGroup(this);
            // In an exclusive group a click could not untick the current entry, which is how an
            // action is taken back.
            group->setExclusive(false);
            // The heading belongs to the group so that hiding the group hides it too.
            group->addAction(separator);
            m_groups.insert(g, group);
            // Runs once, when group 6 is first met, so the submenus appear only if menu 2 shows an
            // entry of that group itself.
            if (g == 6 && m_menuId == 2) {
                const struct { const char *text; int menu; QAction **entry; } subs[] = {
                    {QT_TR_NOOP("Atritsioon"), 62, &m_attrition},
                    {QT_TR_NOOP("Abrasioon"), 63, &m_abrasion},
                    {QT_TR_NOOP("Erosioon"), 61, &m_erosion}};
                for (const auto &sub : subs) {
                    auto *menu = new ToothContextMenu(sub.menu, m_teeth, m_tooth, quint8(d), m_visit, this);
                    menu->setTitle(tr(sub.text));
                    QAction *entry = addMenu(menu);
                    entry->setFont(bold);
                    group->addAction(entry);
                    *sub.entry = entry;
                }
            }
        }
        // Name "A1" with description "Text" reads "Text (A1)". Both are filled in by one arg call,
        // so a percent sign in the name is not taken for a placeholder.
        const QString text = action.name().isEmpty() ? action.desc()
                                                     : QStringLiteral("%2 (%1)").arg(action.name(), action.desc());
        QAction *entry = addAction(toothActionIcon(action), text);
        entry->setCheckable(true);
        entry->setIconVisibleInMenu(true);
        // Action 0 means no action and is reached by unticking, so it stays hidden except in group
        // 11.
        entry->setVisible(i != 0 || g == 11);
        entry->setChecked(i == 0);
        entry->setData(QVariant::fromValue(action));
        group->addAction(entry);
    }
    // Side 3 gets submenus for sides 63 and 73. They use menu id 1 again and build themselves in
    // the constructor, so without the submenu test each would create further ones without end.
    if (m_menuId == 1 && !m_isSubmenu && d != 1) {
        const struct { const char *text; int side; QAction **entry; } subs[] = {
            {QT_TR_NOOP("6. pind"), 60 + d, &m_sixthSurface}, {QT_TR_NOOP("7. pind"), 70 + d, &m_seventhSurface}};
        for (const auto &sub : subs) {
            auto *menu = new ToothContextMenu(1, m_teeth, m_tooth, quint8(sub.side), m_visit, this);
            menu->setTitle(tr(sub.text));
            QAction *entry = addMenu(menu);
            entry->setFont(bold);
            *sub.entry = entry;
        }
    }
    updateStates();
}

void ToothContextMenu::updateStates()
{
    m_repeatable.clear();
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        const quint8 g = it.key();
        const quint8 cur = m_tooth->sideAction(g, m_side);
        for (QAction *a : it.value()->actions())
            if (a->isCheckable() && isCatalogueEntry(a))
                a->setChecked(actionOf(a).actionId() == cur);
        // Action 255 repeats the present one and is offered in a visit for these three pairs only.
        // showGroup holds the same pairs, so a change here has to be made there as well.
        if (m_visit && ((g == 2 && cur == 1) || (g == 4 && cur == 5) || (g == 18 && cur == 2)))
            m_repeatable.insert(g);
    }
    for (QAction *a : actions())
        if (isCatalogueEntry(a) && actionOf(a).actionId() == 255)
            a->setVisible(m_repeatable.contains(actionOf(a).actionGroup()));
    if (m_menuId != 2)
        return;

    // Starts from group 3 alone; the branches below bring back what the tooth's state allows.
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it)
        if (it.key() != 3)
            it.value()->setVisible(false);
    const Data::Tooth *t = m_tooth;
    const quint8 st = t->groupAction(3);
    const int p = t->objectId();
    // Positions 1, 2, 31 and 32 end a row and have a neighbour on one side only.
    const bool inner = p >= 3 && p <= 30;
    if (st == 3 || st == 4) {
        showGroup(4);
        showGroup(13);
        showGroup(7);
        return;
    }
    showGroup(60);
    showGroup(10);
    // Stops with groups 3, 60 and 10 on show.
    if (t->groupAction(9) == 2 && t->groupAction(10) == 0)
        return;
    // The first group that is set decides, in the order 7, 13, 4. A tooth with an action in group
    // 13 is offered 13, 15 and, away from the row ends, 14; with none of the three set it may
    // start any of them or group 6.
    if (t->groupAction(7) != 0) {
        showGroup(7);
    } else if (t->groupAction(13) != 0) {
        showGroup(13);
        if (inner)
            showGroup(14);
        showGroup(15);
    } else if (t->groupAction(4) != 0) {
        showGroup(4);
        // At the end of a row only ids 6 and 8 are offered, the ones applyRules accepts there
        // besides 0.
        if (inner)
            showGroup(5);
        else
            showGroup(5, {6, 8});
        if (t->groupAction(5) == 0) {
            if (inner)
                showGroup(14);
            showGroup(15);
        }
    } else {
        showGroup(4);
        showGroup(13);
        showGroup(6);
        showGroup(7);
    }
}

void ToothContextMenu::showGroup(quint8 group, const QList<quint8> &ids)
{
    QActionGroup *actionGroup = m_groups.value(group);
    if (!actionGroup)
        return;
    // Shows the whole group with its heading first; the loop below then hides single entries. In
    // the other order the filter would be undone.
    actionGroup->setVisible(true);
    const quint8 repeatId = group == 2 ? 1 : group == 4 ? 5 : group == 18 ? 2 : 0;
    // Relies on the ticks, so updateStates has to set them before this is called.
    bool repeatChecked = false;
    for (QAction *a : actionGroup->actions())
        if (isCatalogueEntry(a) && repeatId != 0 && actionOf(a).actionId() == repeatId && a->isChecked())
            repeatChecked = true;
    for (QAction *a : actionGroup->actions()) {
        if (!isCatalogueEntry(a))
            continue;
        const quint8 id = actionOf(a).actionId();
        if (id == 255)
            a->setVisible(m_visit && repeatChecked);
        else
            a->setVisible(id != 0 && (ids.isEmpty() || ids.contains(id)));
    }
}

void ToothContextMenu::menuItemClicked(QAction *a)
{
    if (!a || (a->data().type() == QVariant::Int && a->data().toInt() == 1))
        return;
    // QMenu emits triggered in the parent menu too when an entry of a submenu is clicked. The
    // submenu handles the click and sets the parent's flag, so the second arrival is dropped and
    // the action is applied once.
    if (m_suppressNext) {
        m_suppressNext = false;
        return;
    }
    if (!isCatalogueEntry(a))
        return;
    if (auto *parentMenu = qobject_cast<ToothContextMenu *>(parentWidget()))
        parentMenu->m_suppressNext = true;
    SharedToothData *shared = SharedToothData::instance();
    Data::ToothActions action = actionOf(a);
    if (a->isCheckable() && !a->isChecked()) {
        // Unticked: the group and side go back to no action, also when the catalogue has no
        // action 0 for the group.
        action = shared ? shared->action(action.actionGroup(), 0) : Data::ToothActions();
        if (action.actionGroup() == 0 && action.actionId() == 0) {
            const quint8 g = actionOf(a).actionGroup();
            action.setActionGroup(g);
        }
    }
    const quint8 g = action.actionGroup();
    // Groups 5, 14 and 15 build on an action of group 4 or 13. If none has been picked here, the
    // one already on the tooth is put in front: with action 5 of group 4 present, picking action 1
    // of group 5 makes the selection 4/5, 5/1. The order matters because the selection is applied
    // from first to last.
    if (shared && (g == 5 || g == 14 || g == 15)) {
        bool hasCrown = false;
        for (const Data::ToothActions &picked : qAsConst(m_picked))
            if ((picked.actionGroup() == 4 || picked.actionGroup() == 13) && picked.actionId() != 0)
                hasCrown = true;
        if (!hasCrown) {
            Data::ToothActions crown = shared->toothAction(m_tooth, 4, 0);
            if (crown.actionId() == 0)
                crown = shared->toothAction(m_tooth, 13, 0);
            if (crown.actionId() != 0)
                m_picked << crown;
        }
    }
    m_picked << action;
    SharedToothData::setActiveSelection(quint8(m_menuId), m_picked);
    applyAction(action, m_tooth, false);
    emit redraw();
    // A choice in group 4 changes which groups fit, so the menu is refreshed and then opened again
    // in the same place for the next pick.
    if (g == 4) {
        updateStates();
        popup(pos());
    }
}

Data::Tooth *ToothContextMenu::neighbour(const Data::Tooth *tooth, int step) const
{
    // Steps of 2 stay in the same row: from 15 they lead to 13 and 17. Past either end the result
    // is null, as for 2 with -2 or 31 with 2.
    const int p = tooth->objectId() + step;
    if ((step < 0 && tooth->objectId() <= 2) || (step > 0 && tooth->objectId() >= 31))
        return nullptr;
    return m_teeth.value(quint8(p), nullptr);
}

void ToothContextMenu::record(Data::Tooth *tooth, quint8 group, quint8 side, quint8 action)
{
    // The tooth must not be null. The pending change names position, group and side but no value,
    // so a listener reads the value from the record, which is already written. Outside a running
    // action the pair below announces the change at once.
    tooth->setSideAction(group, side, action);
    beginAction();
    m_pending << ToothChange{tooth->objectId(), group, side};
    endAction();
}

// Announced when the outermost action ends: the chart, its indices and the card hear a whole-row
// prosthesis once, not once per tooth and side it touched.
void ToothContextMenu::endAction()
{
    if (--m_actionDepth > 0 || m_pending.isEmpty())
        return;
    // Copied and cleared before the signal, so a slot that starts another action finds an empty
    // list.
    const ToothChanges changes = m_pending;
    m_pending.clear();
    emit changesRecorded(changes);
}

void ToothContextMenu::clearSide(Data::Tooth *tooth, quint8 group, quint8 side)
{
    // Null is accepted because neighbours may be missing, and a side already at 0 records no
    // change.
    if (tooth && tooth->sideAction(group, side) != 0)
        record(tooth, group, side, 0);
}

void ToothContextMenu::setSideActionIfChanged(Data::Tooth *tooth, quint8 group, quint8 side, quint8 action)
{
    if (tooth && tooth->sideAction(group, side) != action)
        record(tooth, group, side, action);
}

void ToothContextMenu::applyCatalogueAction(quint8 group, quint8 id, Data::Tooth *tooth)
{
    SharedToothData *shared = SharedToothData::instance();
    if (!shared)
        return;
    // The catalogue must hold the pair: for an unknown one the lookup returns a default action
    // that does not name the wanted group.
    applyAction(shared->action(group, id), tooth, true);
}

void ToothContextMenu::applyActions(const QList<Data::ToothActions> &actions, Data::Tooth *tooth, bool nested)
{
    beginAction();
    for (const Data::ToothActions &action : actions)
        applyAction(action, tooth, nested);
    endAction();
}

void ToothContextMenu::applyAction(const Data::ToothActions &action, Data::Tooth *t, bool nested)
{
    if (!t)
        return;
    // The pair stands outside applyRules, so its early returns cannot leave the depth raised.
    beginAction();
    applyRules(action, t, nested);
    endAction();
}

void ToothContextMenu::applyRules(const Data::ToothActions &action, Data::Tooth *t, bool nested)
{
    // The rules of the group run first, then the clearing common to all groups, and the action
    // itself is written last. The side is the menu's own, also when the call is for another tooth.
    // nested is true for calls made by the rules themselves and keeps them from spreading further.
    const quint8 g = action.actionGroup(), i = action.actionId(), s = m_side;
    if (i == 255) {
        // Repeating records the side as 0 and then as its old value, so a 5 yields two changes and
        // ends as 5. A plain write of the same value would record nothing.
        const quint8 v = t->sideAction(g, s);
        if (v != 0) {
            record(t, g, s, 0);
            record(t, g, s, v);
        }
        return;
    }
    if (i != 0 && action.rhk() != 0)
        emit triggerDiagnoses(action.rhk());
    Data::Tooth *P = neighbour(t, -2);
    Data::Tooth *N = neighbour(t, 2);

    switch (g) {
    case 2:
        if (m_visit)
            clearSide(t, 1, s);
        break;
    case 3:
        if (i == 3 || i == 4) {
            // Empties the tooth except for group 3, then sets the three cells of groups 28 and 29
            // to 4; clearTooth does not touch those two groups.
            clearTooth(t, 3);
            for (quint8 group : {quint8(28), quint8(29)})
                for (quint8 cell = 0; cell <= 2; ++cell)
                    if (t->sideAction(group, cell) != 4)
                        record(t, group, cell, 4);
        }
        break;
    case 4:
    case 13:
        if (i != 0) {
            // Id 9 of group 4 is the one action here that leaves group 6 in place.
            if (g == 13 || i != 9)
                clearSide(t, 6, 0);
            if (t->groupAction(9) == 2)
                clearSide(t, 9, 0);
            // Groups 4 and 13 exclude each other. The call passes id 0, so it takes the other
            // branch and the two cannot call each other endlessly.
            applyCatalogueAction(g == 4 ? 13 : 4, 0, t);
        } else {
            if (g == 4)
                applyCatalogueAction(5, 0, t);
            if (!m_tooth || (m_tooth->groupAction(4) == 0 && m_tooth->groupAction(13) == 0)) {
                applyCatalogueAction(14, 0, t);
                applyCatalogueAction(15, 0, t);
            }
        }
        break;
    case 5: {
        const int p = t->objectId();
        // Returns before the final write, so at the end of a row the tooth keeps its former value.
        if (i != 0 && i != 6 && i != 8 && (p < 3 || p > 30))
            return;
        // vP and vN are the marks for the previous and next tooth; cP and cN are the group 4
        // action each takes over, with 0 for none.
        quint8 vP = i, vN = i;
        quint8 cP = t->groupAction(4), cN = cP;
        const int q = t->quadrant();
        const bool q14 = q == 1 || q == 4;
        if (i == 6 || i == 8) {
            // Ids 6 and 8 reach one neighbour: in quadrants 1 and 4 the next tooth, in the others
            // the previous one. Id 6 in quadrant 1 gives vP = cP = 0 and vN = 6, with cN the
            // tooth's own group 4 action. Id 7 is the mirror image, id 5 serves both sides fully,
            // and other ids above 0 mark both without passing on group 4.
            if (q14)
                vP = cP = 0;
            else
                vN = cN = 0;
        } else if (i == 7) {
            if (q14)
                vN = cN = 0;
            else
                vP = cP = 0;
        } else if (i != 0 && i != 5) {
            cP = cN = 0;
        }
        // With id 0 both marks are 0, which removes them, and the test on i keeps the neighbours'
        // group 4 as it is.
        if (P) {
            setSideActionIfChanged(P, inFirstHalf(P) ? 90 : 91, 0, vP);
            if (i != 0 && cP != 0)
                applyCatalogueAction(4, cP, P);
        }
        if (N) {
            setSideActionIfChanged(N, inFirstHalf(N) ? 91 : 90, 0, vN);
            if (i != 0 && cN != 0)
                applyCatalogueAction(4, cN, N);
        }
        if (!nested) {
            applyCatalogueAction(14, 0, t);
            applyCatalogueAction(15, 0, t);
        }
        break;
    }
    case 7:
        if (i == 3) {
            clearTooth(t, 7);
        } else {
            clearSide(t, 6, 0);
            if (i == 4) {
                // Spreads the action over the row: 1, 3, 5 to 31 for an upper tooth, 2, 4, 6 to 32
                // for a lower one. Passing nested as true stops each of them from starting the row
                // again.
                if (!nested) {
                    for (int p = t->isUpper() ? 1 : 2; p <= 32; p += 2)
                        if (Data::Tooth *other = m_teeth.value(quint8(p), nullptr))
                            applyAction(action, other, true);
                }
                clearTooth(t, 7);
            } else if (i != 0) {
                clearTooth(t, 7);
            }
        }
        break;
    case 14:
    case 15: {
        // A break, not a return: the tooth still gets its own value, only the neighbour is left
        // alone.
        if (t->isDeciduous())
            break;
        const int p = t->objectId();
        // Positions 15 to 18 are the middle pair of each row. For a first-half tooth, group 15 at
        // position 13 sets group 94 on 15, at position 15 it sets 95 on 17, and group 14 at 13
        // sets 95 on 11.
        const quint8 target = (g == 15 && (p < 15 || p > 18)) ? 94 : 95;
        Data::Tooth *other = g == 14 ? (inFirstHalf(t) ? P : N) : (inFirstHalf(t) ? N : P);
        if (other)
            setSideActionIfChanged(other, target, 0, i);
        break;
    }
    case 18:
        // Group 18 does not go with action 1 of group 19, so that becomes 2; the next case covers
        // the other direction and drops group 18.
        if (i != 0 && t->groupAction(19) == 1)
            setSideActionIfChanged(t, 19, 0, 2);
        break;
    case 19:
        if (t->groupAction(18) != 0 && i != 2)
            clearSide(t, 18, 0);
        break;
    default:
        break;
    }

    // Value 3 of group 9 and anything in group 11 give way to every action that gets here. If the
    // action is itself one of these, the write at the end puts it back.
    if (t->groupAction(9) == 3)
        clearSide(t, 9, 0);
    clearSide(t, 11, 0);
    if (P)
        clearSide(P, inFirstHalf(P) ? 92 : 93, 0);
    if (N)
        clearSide(N, inFirstHalf(N) ? 93 : 92, 0);
    if (t->groupAction(3) != 0 && (g == 4 || g == 7 || g == 9 || g == 13))
        clearSide(t, 3, 0);
    // Has to stay last, since the clearing above may have emptied this very side.
    if (t->sideAction(g, s) != i)
        record(t, g, s, i);
}

void ToothContextMenu::clearTooth(Data::Tooth *t, quint8 keepGroup)
{
    beginAction();
    clearToothSides(t, keepGroup);
    endAction();
}

void ToothContextMenu::clearToothSides(Data::Tooth *t, quint8 keepGroup)
{
    // Iterates over a local copy because clearSide changes the tooth. The key has the group in its
    // high byte and the side in the low one: 0x0403 is group 4, side 3.
    const QMap<quint16, quint8> sideActions = t->sideActions();
    for (auto it = sideActions.constBegin(); it != sideActions.constEnd(); ++it) {
        const quint8 group = Data::highByte(it.key());
        if ((group <= 19 || group == 81) && group != keepGroup)
            clearSide(t, group, Data::lowByte(it.key()));
    }
    // Group 60 lies outside the range above; other groups from 20 up, except 81, are kept.
    clearSide(t, 60, 0);
    Data::Tooth *P = neighbour(t, -2);
    Data::Tooth *N = neighbour(t, 2);
    // The rules keep marks of this tooth on its neighbours in these groups, so they go with it.
    for (quint8 group = 90; group <= 95; ++group) {
        clearSide(N, group, 0);
        clearSide(P, group, 0);
    }
}

void ToothContextMenu::paintEvent(QPaintEvent *)
{
    // Draws the entries itself at the places QMenu has laid out; the base class is not called.
    QPainter p(this);
    const QList<QAction *> entries = actions();
    for (QAction *a : entries) {
        if (!a->isVisible())
            continue;
        const QRect r = actionGeometry(a);
        if (r.isEmpty())
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, a);
        const bool selected = a == activeAction() && a->isEnabled();
        if (selected) {
            const QColor highlight = option.palette.highlight().color();
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, highlight.lighter(105));
            gradient.setColorAt(1, highlight.darker(110));
            p.fillRect(r, gradient);
            p.setPen(highlight.lighter(110));
            p.drawLine(r.topLeft(), r.topRight());
            p.setPen(highlight.darker(115));
            p.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            p.fillRect(r, option.palette.window().color().lighter(103));
        }
        p.setFont(a->font());
        if (a->isSeparator()) {
            if (!a->text().isEmpty()) {
                const QRect textRect = r.adjusted(5, 0, -5, 0);
                p.setPen(option.palette.text().color());
                p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, a->text());
                // The rule starts 4 pixels after the heading text and runs to 5 pixels before the
                // right edge.
                const int textEnd = textRect.left() + p.fontMetrics().horizontalAdvance(a->text()) + 4;
                p.drawLine(textEnd, r.center().y(), r.right() - 5, r.center().y());
            }
            continue;
        }
        if (a->isCheckable() && a->isChecked()) {
            QStyleOption check = option;
            check.rect = QRect(r.left() + 6, r.center().y() - 6, 13, 13);
            check.state = QStyle::State_On | QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, &p, this);
        }
        const bool title = a == m_title;
        const int iconColumn = qMax(20, option.maxIconWidth);
        if (!a->icon().isNull()) {
            const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
            const QIcon::Mode mode = !a->isEnabled() ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
            const QPixmap pixmap = a->icon().pixmap(size, mode, a->isChecked() ? QIcon::On : QIcon::Off);
            QRect iconRect(0, 0, pixmap.width(), pixmap.height());
            iconRect.moveCenter(QRect(r.left(), r.top(), iconColumn, r.height()).center());
            // The title has its close icon at the right edge; a ticked entry's icon moves one
            // pixel right and down.
            if (title)
                iconRect.moveLeft(r.left() + r.width() - 20);
            else if (a->isCheckable() && a->isChecked())
                iconRect.translate(20, 1);
            else
                iconRect.translate(19, 0);
            p.drawPixmap(iconRect.topLeft(), pixmap);
        }
        // With a 20 pixel icon column text starts 41 pixels in; the title has no icon on the left
        // and starts at 9.
        const int textLeft = r.left() + iconColumn + 21 - (title ? 32 : 0);
        QRect textRect(textLeft, r.top(), r.right() - textLeft - 5, r.height());
        QString text = a->text();
        // Text after a tab is the shortcut and is drawn at the right; the rest follows as the
        // label.
        const int tab = text.indexOf(QLatin1Char('\t'));
        p.setPen(a->isEnabled() ? option.palette.text().color() : option.palette.color(QPalette::Disabled, QPalette::Text));
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine
                          | (style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
        if (tab >= 0) {
            p.drawText(textRect, flags | Qt::AlignRight, text.mid(tab + 1));
            text = text.left(tab);
        }
        p.drawText(textRect, flags | Qt::AlignLeft, text);
        if (a->menu()) {
            QStyleOption arrow = option;
            arrow.rect = QRect(r.right() - 12, r.center().y() - 4, 8, 8);
            style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &p, this);
        }
    }
}
