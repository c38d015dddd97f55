#pragma once

// Paints the calendar's cells (and, in waiting-list mode, the waiting list's rows) from what the
// model gives under Qt::UserRole: a time slot, a slot note, a work entry or a visit card with its
// status colour, tag band, markers, title, comment and room.

#include <QColor>
#include <QHash>
#include <QItemDelegate>
#include <QPixmap>
#include <QSet>
#include <QVector>

class QAbstractTableModel;
class CalendarModel;

namespace Data {
class Appoint;
class WorkScheduleTimeSlot;
}

// A slot's heading: its room, " - " and its description, or the description alone.
QString calendarSlotText(const Data::WorkScheduleTimeSlot &slot);

// The colour name of a visit status: the firm's "Cal/calColor<code>" when it names a colour,
// else the default.
QString calendarStatusColor(int statusCode, const QString &defaultColour);

class CalendarDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    CalendarDelegate(bool waitingListMode, QWidget *parent, QAbstractTableModel *model);

    void setConcealPatients(bool conceal) { m_conceal = conceal; }
    bool concealsPatients() const { return m_conceal; }
    // Reads the marker switches and the tag settings for the paint pass that follows; the view
    // calls it once per paint event. Tag pictures are kept by name.
    void beginPaintPass();
    // The fill of a status; grey for a status the table does not know.
    QColor statusColor(int status) const;

    // The card's title in the room left by the markers, shortened when it does not fit.
    QString title(const Data::Appoint &appoint, const QFontMetrics &metrics, int room) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Tag
    {
        QColor color;
        QString icon;
        QString letter;
    };
    enum Switch { Missing, Kid, Discount, Web, Ortho, Prosthesis, Sms, Notes, First, Case, SwitchCount };

    void paintSlot(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QVariant &value,
                   const QVariant &aboveValue, const QModelIndex &above) const;
    void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QVariant &value) const;
    void paintWork(QPainter *painter, const QStyleOptionViewItem &option, const QVariant &value) const;
    void paintVisit(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const Data::Appoint &appoint) const;
    const QPixmap &tagPicture(const QString &name) const;
    void askForPatient(uint id) const;

    bool m_waitingList;
    bool m_namesBold;
    bool m_conceal = false;
    CalendarModel *m_model;
    QHash<int, QColor> m_statusColors;
    bool m_passRead = false;
    bool m_switches[SwitchCount];
    QVector<Tag> m_tags;
    mutable QHash<QString, QPixmap> m_tagPictures;
    mutable QSet<uint> m_patientsAsked;
};
