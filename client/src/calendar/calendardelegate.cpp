#include "client/src/calendar/calendardelegate.h"

#include "client/src/cache/regionmodel.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/personalcode.h"
#include "data/records/appoint.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>

namespace {

const QColor FrameColour(141, 163, 90);

QPen framePen(bool selected)
{
    return QPen(QBrush(FrameColour), selected ? 4 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QString firmText(const QByteArray &key)
{
    return Socket::value(key, Data::FirmLevel).toString();
}

} // namespace

QString calendarSlotText(const Data::WorkScheduleTimeSlot &slot)
{
    if (slot.slotRoom().isEmpty())
        return slot.slotDesc();
    return QStringLiteral("%1%2%3").arg(slot.slotRoom(), slot.slotDesc().isEmpty() ? QString() : QStringLiteral(" - "),
                                        slot.slotDesc());
}

QString calendarStatusColor(int statusCode, const QString &defaultColour)
{
    const QString name = firmText(QByteArray("Cal/calColor") + QByteArray::number(statusCode));
    return !name.isEmpty() && QColor::isValidColor(name) ? name : defaultColour;
}

CalendarDelegate::CalendarDelegate(bool waitingListMode, QWidget *parent, QAbstractTableModel *model)
    : QItemDelegate(parent), m_waitingList(waitingListMode),
      m_namesBold(Socket::value("Settings/namesBold", Data::UserLevel, false).toBool()),
      m_model(qobject_cast<CalendarModel *>(model))
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT `code`,`desc3` FROM appStatus"))) {
        while (query.next()) {
            const int code = quint8(query.value(0).toInt());
            m_statusColors.insert(code, QColor(calendarStatusColor(code, query.value(1).toString())));
        }
    }
    std::fill(std::begin(m_switches), std::end(m_switches), true);
}

QColor CalendarDelegate::statusColor(int status) const
{
    return m_statusColors.value(status, QColor(Qt::lightGray));
}

void CalendarDelegate::beginPaintPass()
{
    static const char *const keys[SwitchCount] = {"Calendar/icon_missing", "Calendar/icon_kid",   "Calendar/icon_disc",
                                                  "Calendar/icon_web",     "Calendar/icon_ortho", "Calendar/icon_prosth",
                                                  "Calendar/icon_sms",     "Calendar/icon_addl",  "Calendar/icon_first",
                                                  "Calendar/icon_cont"};
    for (int i = 0; i < SwitchCount; ++i)
        m_switches[i] = Socket::value(keys[i], Data::FirmLevel, true).toBool();
    m_tags.resize(15);
    for (int i = 0; i < 15; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QString colour = firmText("Tags/color" + n);
        m_tags[i] = Tag{colour.isEmpty() ? QColor() : QColor(colour), firmText("Tags/icon" + n), firmText("Tags/letter" + n)};
    }
    m_passRead = true;
}

const QPixmap &CalendarDelegate::tagPicture(const QString &name) const
{
    auto it = m_tagPictures.find(name);
    if (it == m_tagPictures.end()) {
        QPixmap picture(QStringLiteral(":/images/images/") + name);
        if (!picture.isNull())
            picture = picture.scaled(13, 13, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        it = m_tagPictures.insert(name, picture);
    }
    return *it;
}

QSize CalendarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 40);
}

void CalendarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() < 0) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    if (!m_passRead)
        const_cast<CalendarDelegate *>(this)->beginPaintPass();
    painter->save();
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    const QVariant value = index.data(Qt::UserRole);
    const QModelIndex above = index.model() && index.row() > 0 ? index.sibling(index.row() - 1, index.column()) : QModelIndex();
    if (value.isNull()) {
        QItemDelegate::paint(painter, option, index);
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const int type = value.userType();
    if (type == qMetaTypeId<Data::WorkScheduleTimeSlot>())
        paintSlot(painter, option, index, value, above.isValid() ? above.data(Qt::UserRole) : QVariant(), above);
    else if (type == qMetaTypeId<Data::WorkScheduleTimeSlotNote>())
        paintNote(painter, option, value);
    else if (type == qMetaTypeId<Data::WorkScheduleItem>())
        paintWork(painter, option, value);
    else
        paintVisit(painter, option, index, value.value<Data::Appoint>());
    painter->restore();
}

void CalendarDelegate::paintSlot(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &,
                                 const QVariant &value, const QVariant &aboveValue, const QModelIndex &above) const
{
    const Data::WorkScheduleTimeSlot slot = value.value<Data::WorkScheduleTimeSlot>();
    const int type = int(slot.slotType());
    if (type == 0 || type == 1)
        return;
    const QRect r = option.rect;
    if (!(option.state & QStyle::State_Selected)) {
        const QColor colour = slotTypeColor(type);
        if (colour.isValid())
            painter->fillRect(r, colour);
    }
    bool blockStart = !above.isValid() || aboveValue.userType() != qMetaTypeId<Data::WorkScheduleTimeSlot>();
    if (!blockStart && m_model) {
        blockStart = m_model->appointAt(above, false, QDate(), 0).appId() != 0 || m_model->slotNoteAt(above).id() != 0;
    }
    if (!blockStart) {
        const Data::WorkScheduleTimeSlot prior = aboveValue.value<Data::WorkScheduleTimeSlot>();
        blockStart = int(prior.slotType()) != type || prior.slotDesc() != slot.slotDesc()
                     || prior.slotStartTime() != slot.slotStartTime();
    }
    if (!blockStart)
        return;
    const QPixmap *picture = Pixmaps::instance().getSlotTypeImg_v3(slot.slotType());
    const bool drawn = picture && !picture->isNull();
    if (drawn)
        painter->drawPixmap(r.left() + 5, r.top() + 3, *picture);
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
    painter->drawText(QPoint(r.left() + (drawn ? 25 : 5), r.top() + 14), calendarSlotText(slot));
}

void CalendarDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QVariant &value) const
{
    const Data::WorkScheduleTimeSlotNote note = value.value<Data::WorkScheduleTimeSlotNote>();
    const int interval = qMax(1, Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt());
    const int rows = note.slotStartTime().msecsTo(note.slotEndTime()) / 60000 / interval;
    const QRect r = option.rect;
    const QPen kept = painter->pen();
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(r.left() + 2, r.top() + 2), QPointF(r.right() - 2, r.bottom() - 2)), 0, 0);
    painter->strokePath(path, framePen(option.state & QStyle::State_Selected));
    painter->fillPath(path, workTypeColor(6));
    painter->setPen(kept);
    const QPixmap &pin = Pixmaps::instance().pin();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int width = r.right() - r.left();
    const int height = r.bottom() - r.top();
    if (!pin.isNull() && rows > 1) {
        painter->drawPixmap(r.left() + 8, r.top() + 5, pin);
        painter->drawText(QRect(r.left() + 8, r.top() + 22, width - 16, height - 9), flags, note.note());
    } else if (!pin.isNull()) {
        painter->drawPixmap(r.left() + 5, r.top() + 3, pin);
        painter->drawText(QRect(r.left() + 20, r.top() + 2, width - 40, height + 1), flags, note.note());
    } else {
        painter->drawText(QRect(r.left() + 8, r.top() + 5, width - 16, height - 9), flags, note.note());
    }
}

void CalendarDelegate::paintWork(QPainter *painter, const QStyleOptionViewItem &option, const QVariant &value) const
{
    const Data::WorkScheduleItem item = value.value<Data::WorkScheduleItem>();
    const int type = int(item.type());
    if (type == 0 || type == 1)
        return;
    const QRect r = option.rect;
    if (!(option.state & QStyle::State_Selected)) {
        const QColor colour = workTypeColor(type);
        if (colour.isValid())
            painter->fillRect(r, colour);
    }
    const bool v2 = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    if ((type == 2 || type == 4) && !item.text().isEmpty() && v2)
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
    const Pixmaps &pixmaps = Pixmaps::instance();
    const QPixmap *picture = nullptr;
    switch (type) {
    case 3: picture = &pixmaps.apple(); break;
    case 4: picture = &pixmaps.firstAid(); break;
    case 5: picture = &pixmaps.palmTree(); break;
    case 6: picture = &pixmaps.pin(); break;
    case 7: picture = &pixmaps.earthTime(); break;
    default: break;
    }
    if (v2 && item.text().isEmpty() && (type == 4 || type == 7))
        picture = nullptr;
    const bool drawn = picture && !picture->isNull();
    if (drawn)
        painter->drawPixmap(r.left() + 5, r.top(), *picture);
    painter->drawText(QPoint(r.left() + (drawn ? 25 : 5), r.top() + 14), item.text());
}

void CalendarDelegate::askForPatient(uint id) const
{
    PatientListModel *patients = PatientListModel::shared();
    if (!patients || m_patientsAsked.contains(id))
        return;
    m_patientsAsked.insert(id);
    QPointer<QWidget> view = qobject_cast<QWidget *>(parent());
    patients->patientFuture(id, Data::Patient::FullFetch).then(const_cast<CalendarDelegate *>(this), [this, id, view](const Data::Patient &) {
        m_patientsAsked.remove(id);
        if (auto *items = qobject_cast<QAbstractItemView *>(view.data()))
            items->viewport()->update();
        else if (view)
            view->update();
    });
}

QString CalendarDelegate::title(const Data::Appoint &appoint, const QFontMetrics &metrics, int room) const
{
    const auto fits = [&metrics, room](const QString &text) { return metrics.horizontalAdvance(text) <= room; };
    const Data::Patient patient = appoint.appPat();
    if (patient.id() == 0) {
        const int reserved = appoint.parameter(QStringLiteral("reserv")).toInt();
        const int reservedFor = appoint.parameter(QStringLiteral("patient")).toInt();
        if (reserved < 1) {
            const QString text = tr("Visiit lisamisel");
            return fits(text) ? text : tr("V lisamisel");
        }
        if (reservedFor >= 1) {
            PatientListModel *patients = PatientListModel::shared();
            const Data::Patient holder = patients ? patients->cached(uint(reservedFor)) : Data::Patient();
            if (holder.id() != 0) {
                const QString text = QStringLiteral("%1 (%2 %3)").arg(tr("Reserveeritud"), holder.firstName(), holder.lastName());
                return fits(text) ? text
                                  : QStringLiteral("%1 (%2. %3)").arg(tr("R."), holder.firstName().trimmed().left(1), holder.lastName());
            }
            // Nothing waits while painting: the name comes with a later repaint.
            askForPatient(uint(reservedFor));
        }
        const QString text = tr("Reserveeritud");
        return fits(text) ? text : tr("Reserv");
    }
    if (m_conceal)
        return tr("(varjatud)");
    const QString type = appoint.parameter(QStringLiteral("type"));
    const QString prefix = type.isEmpty() ? QString() : QStringLiteral("%1 -").arg(type);
    const QString text = QStringLiteral("%1 %2").arg(prefix, patient.fullName(false));
    if (fits(text))
        return text;
    return QStringLiteral("%1%2. %3").arg(prefix, patient.firstName().left(1), patient.lastName());
}

void CalendarDelegate::paintVisit(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                  const Data::Appoint &appoint) const
{
    const QRect r = option.rect;
    const int left = r.left();
    const int top = r.top();
    const int right = r.right();
    const int bottom = r.bottom();
    const Data::StringMap parameters = appoint.parameters();
    const auto parameter = [&parameters](const QString &key) { return parameters.value(key); };

    // Card: frame, status fill, tag band.
    const QPen kept = painter->pen();
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(left + 2, top + 2), QPointF(right - 2, bottom - 2)), 5, 5);
    painter->strokePath(card, framePen(option.state & QStyle::State_Selected));
    painter->fillPath(card, statusColor(m_waitingList ? 1 : appoint.appStatusId()));
    if (!m_waitingList && appoint.appLength() > 1 && appoint.appStatusId() == 1) {
        QVector<QColor> colours;
        for (int i = 0; i < 15; ++i) {
            const QString n = QString::number(i);
            if (!parameter(QStringLiteral("ill") + n).trimmed().isEmpty() || !parameter(QStringLiteral("ili") + n).trimmed().isEmpty()) {
                if (!m_tags.value(i).color.isValid() && firmText("Tags/color" + n.toLatin1()).isEmpty())
                    continue;
                colours << m_tags.value(i).color;
            }
        }
        if (!colours.isEmpty()) {
            const QRect band = r.adjusted(2, (bottom - top + 1) / appoint.appLength(), -2, -2);
            QPainterPath path;
            path.addRoundedRect(band, 5, 5);
            QLinearGradient gradient(band.left(), band.top(), band.right(), band.top());
            for (int k = 0; k < colours.size(); ++k)
                gradient.setColorAt(colours.size() == 1 ? 0.0 : double(k) / (colours.size() - 1), colours.at(k));
            if (colours.size() == 1)
                gradient.setColorAt(1.0, colours.first());
            painter->save();
            painter->fillPath(path, gradient);
            painter->restore();
        }
    }
    painter->setPen(kept);

    // Markers on the left.
    const Pixmaps &pixmaps = Pixmaps::instance();
    const Data::Patient patient = appoint.appPat();
    int x = left + 6;
    int w = right - left + 1;
    const QByteArray code = patient.patientCode();
    const bool missingCode = code.startsWith('!')
                             || (patient.country() == RegionModel::HomeCountry && patient.est()
                                 && (code.isEmpty() || !isValidPersonalCode(QString::fromLatin1(code))));
    if (m_switches[Missing] && missingCode) {
        painter->drawPixmap(x, top + 3, pixmaps.exclamation());
        x += 15;
        w -= 15;
    } else if (m_switches[Kid] && qint8(patient.age()) >= 0 && patient.age() <= 18 && patient.birthDate().isValid()) {
        painter->drawPixmap(x, top + 3, pixmaps.usersFamily());
        x += 20;
    }

    // Markers on the right.
    int rx = right;
    const auto marker = [&](const QPixmap &picture, int step = 17) {
        rx -= step;
        painter->drawPixmap(rx, top + 3, picture);
        w -= 20;
    };
    if (appoint.appStatusId() == 0)
        marker(pixmaps.clock());
    if (m_switches[Discount] && patient.discount() > 0)
        marker(pixmaps.percent());
    if (m_switches[Web]) {
        if (parameter(QStringLiteral("src")) == QLatin1String("dr") || parameter(QStringLiteral("xTeeS")).toInt() == 1)
            marker(pixmaps.eHealth());
        else if (parameter(QStringLiteral("hp")).toInt() % 2 == 1)
            marker(pixmaps.earthTime());
    }
    bool ortho = false;
    if (m_switches[Ortho] && appoint.appProfile() == "A68") {
        marker(pixmaps.smile());
        ortho = true;
    }
    if (!ortho && m_switches[Prosthesis] && appoint.appProfile() == "A67")
        marker(pixmaps.toothProsthesis());
    if (m_switches[Sms]) {
        const int result = appoint.smsResult();
        if (result == 0) {
            if (appoint.remind() && appoint.appStatusId() == 1)
                marker(pixmaps.mobilePhoneClock(), 15);
        } else if (appoint.smsType() == 1) {
            marker(result == 99 ? pixmaps.mailClock() : pixmaps.mailOk(), 15);
        } else {
            marker(result == 99 ? pixmaps.mobilePhoneClock() : result == 404 ? pixmaps.mobilePhone() : pixmaps.mobilePhoneWarning(), 15);
        }
    }
    if (m_switches[Notes] && patient.hasNotes())
        marker(pixmaps.about());
    if (m_switches[First] && parameter(QStringLiteral("first")) == QLatin1String("1"))
        marker(pixmaps.calendarOne());
    if (m_switches[Case] && parameter(QStringLiteral("case")) == QLatin1String("1"))
        marker(pixmaps.briefcase());
    for (int i = 0; i < 15 && w > 10; ++i) {
        const QString n = QString::number(i);
        const Tag tag = m_tags.value(i);
        if (!parameter(QStringLiteral("ili") + n).trimmed().isEmpty()) {
            rx -= 17;
            painter->drawPixmap(rx, top + 3, tagPicture(tag.icon));
            w -= 20;
        }
        if (!parameter(QStringLiteral("ill") + n).trimmed().isEmpty()) {
            rx -= 17;
            painter->drawText(QRect(rx, top + 3, 13, 13), Qt::AlignCenter, tag.letter);
            w -= 20;
        }
    }

    // Title, comment, room. The room sits at the end of the card's last line: the text that
    // reaches it (the title of a one-row visit, the comment) leaves its width free, so neither is
    // drawn through it. A card too narrow to keep a readable text beside it leaves the room out;
    // the hint and the tool tip still name it.
    painter->setFont(option.font);
    const bool oneRow = appoint.appLength() <= 1;
    const int lineRight = oneRow ? rx - 3 : right - 3;
    QString roomText;
    if (m_model && !m_waitingList) {
        const QString room = m_model->timeSlotAt(index).slotRoom();
        if (!room.isEmpty())
            roomText = tr("RUUM: %1").arg(room);
    }
    int roomWidth = roomText.isEmpty() ? 0 : painter->fontMetrics().horizontalAdvance(roomText) + 6;
    // About eight letters of text.
    const int readable = painter->fontMetrics().averageCharWidth() * 8;
    if (roomWidth > 0 && lineRight - (oneRow ? x : left + 10) - roomWidth < readable) {
        roomText.clear();
        roomWidth = 0;
    }
    const int titleWidth = w - (x - left) - 4 - (oneRow ? roomWidth : 0);
    const QString text = title(appoint, painter->fontMetrics(), titleWidth);
    QFont font = option.font;
    if (m_namesBold) {
        font.setWeight(75);
        painter->setFont(font);
    }
    // The shortest form of a title can still be too long for a narrow card.
    painter->drawText(QPoint(x, top + 15), painter->fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, titleWidth)));
    if (!m_waitingList) {
        if (!appoint.appComment().isEmpty()) {
            int y = top + 18;
            if (appoint.appLength() > 1) {
                painter->save();
                painter->setPen(QPen(QColor(0, 0, 0, 90), 1));
                painter->drawLine(left + 6, y, right - 6, y);
                painter->restore();
            } else {
                y = top + 16;
            }
            painter->drawText(QRect(left + 10, y + 1, right - left - 10 - roomWidth, bottom - top - 19),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, appoint.appComment());
        }
        if (!roomText.isEmpty())
            painter->drawText(QRect(left, top, lineRight - left + 1, bottom - top + 1), Qt::AlignRight | Qt::AlignBottom,
                              roomText);
        return;
    }
    painter->save();
    QString doctorText;
    if (appoint.appDoc() != 0) {
        const Data::User doctor = Model::doctor(appoint.appDoc(), false);
        doctorText = QStringLiteral("%1.%2").arg(doctor.firstName().left(1), doctor.lastName());
    }
    QString dateText;
    if (appoint.appDate().isValid()) {
        // The year is left out for the server's current year, not the workstation's.
        const bool thisYear = appoint.appDate().year() == Socket::dateTime().date().year();
        dateText = appoint.appDate().toString(thisYear ? QStringLiteral("dd.MM") : QStringLiteral("dd.MM.yyyy"));
        if (appoint.appStart().isValid())
            dateText += QStringLiteral(", ") + appoint.appStart().toString(QStringLiteral("HH:mm"));
    }
    painter->setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter->drawLine(left + 5, top + 19, right - 5, top + 19);
    painter->setPen(QColor(0x55, 0x55, 0x55));
    QFont small = painter->font();
    small.setPointSize(qMax(1, small.pointSize() - 1));
    painter->setFont(small);
    const QRect details(QPoint(left + 6, top + 21), QPoint(right - 6, bottom));
    if (appoint.appDoc() != 0)
        painter->drawText(details, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, doctorText);
    painter->drawText(details, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, dateText);
    if (!appoint.appComment().isEmpty() && appoint.appDoc() == 0 && dateText.isEmpty())
        painter->drawText(QRect(left + 10, top + 22, right - left - 10, bottom - top - 19), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          appoint.appComment());
    painter->restore();
}
