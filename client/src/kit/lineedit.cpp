/*
 * Implements the kit's line, spin box and time edits, which check or correct what is entered.
 * LineEdit is driven by its kind: setType picks icon, validator and clean-up pattern, fixup runs
 * at each text change, and a click on the icon leads to invokeUrl and, for the week number,
 * through the calendar to calClose. The number and postal code edits rely on validators, while
 * SpinBox and TimeEdit override Qt's own checking and stepping. selectAllOnFocus works from
 * outside through an event filter and so fits a plain QLineEdit too.
 */
#include "client/src/kit/lineedit.h"
#include "client/src/kit/kitresources.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QDesktopServices>
#include <QIntValidator>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QStyle>
#include <QUrl>

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent)
{
    initKitResources();
    setType(0);
    connect(this, &QLineEdit::textChanged, this, &LineEdit::fixup);
}

LineEdit::~LineEdit()
{
    // The calendar is a window without parent, so an open one has to be deleted here.
    delete m_calendar;
}

void LineEdit::setType(int kind)
{
    if (m_margins.isNull())
        m_margins = textMargins();
    m_kind = kind;

    QString icon;
    QString validator;
    // Kinds that set no pattern leave the one of an earlier kind in m_cleanUp. It has no effect,
    // since they have no validator either and fixup then returns at once.
    switch (kind) {
    case Phone:
        icon = QStringLiteral(":/images/images/telephone_16x16.png");
        break;
    case Email:
        icon = QStringLiteral(":/images/images/mail_16x16.png");
        m_cleanUp.setPattern(QStringLiteral("[<>,:\\s]"));
        validator = QStringLiteral("[^<>,:\\s@]+@[\\w-.]+");
        break;
    case WebPage:
        icon = QStringLiteral(":/images/images/book_open_16x16.png");
        break;
    case Mobile:
        icon = QStringLiteral(":/images/images/mobilephone_16x16.png");
        m_cleanUp.setPattern(QStringLiteral("[^0-9]"));
        validator = QStringLiteral("[\\d*]+");
        break;
    case WeekNumber:
        icon = QStringLiteral(":/images/images/calendar_16x16.png");
        break;
    case PhoneList:
        icon = QStringLiteral(":/images/images/telephone_16x16.png");
        m_cleanUp.setPattern(QStringLiteral("[^0-9,]"));
        validator = QStringLiteral("[0-9,*]+");
        break;
    default:
        break;
    }
    m_icon = icon.isEmpty() ? QPixmap() : QPixmap(icon);

    QRegExpValidator *old = m_validator;
    m_validator = nullptr;
    if (!validator.isEmpty())
        m_validator = new QRegExpValidator(QRegExp(validator, Qt::CaseSensitive, QRegExp::RegExp), this);
    setValidator(m_validator);
    // Deleted only after the edit has been given its new validator or none.
    delete old;

    QMargins margins = m_margins;
    margins.setRight(margins.right() + m_icon.width());
    setTextMargins(margins);
    update();
}

void LineEdit::fixup()
{
    if (!m_validator || m_cleanUp.pattern().isEmpty())
        return;
    QString text = this->text();
    int position = cursorPosition();
    // Unfinished input counts as intermediate, not invalid, so a half-typed mail address is left
    // alone.
    if (m_validator->validate(text, position) != QValidator::Invalid)
        return;
    // Read again because validate may have moved the position it was given.
    const int cursor = cursorPosition();
    const QString before = this->text().left(cursor).remove(m_cleanUp);
    const QString after = this->text().mid(cursor).remove(m_cleanUp);
    // For a mobile number, "0171/23 45" becomes "01712345", and a cursor at the end moves from 10
    // to 8. Cleaning the parts before and after the cursor separately keeps it between the same
    // characters. setText calls this slot again through textChanged; that ends because a text
    // which no longer changes emits nothing.
    setText(before + after);
    setCursorPosition(before.size());
}

QRect LineEdit::iconArea() const { return QRect(width() - 22, -2, 16, height()); }

void LineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && iconArea().contains(event->pos())) {
        // The base class doesn't see this press, so the cursor stays where it is.
        m_iconPressed = true;
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void LineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = m_iconPressed;
    m_iconPressed = false;
    // Press and release must both hit the icon, so dragging off it cancels the click. An empty
    // text has nothing to open, except for the week number, where the calendar is what fills the
    // field.
    if (pressed && event->button() == Qt::LeftButton && iconArea().contains(event->pos())
        && (!text().isEmpty() || m_kind == WeekNumber)) {
        invokeUrl();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEdit::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(iconArea().contains(event->pos()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QLineEdit::mouseMoveEvent(event);
}

void LineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    style()->drawItemPixmap(&painter, rect().adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, m_icon);
}

void LineEdit::invokeUrl()
{
    QString url;
    switch (m_kind) {
    case Phone:
    case Mobile:
        url = QStringLiteral("callto://") + text();
        break;
    case Email:
        url = QStringLiteral("mailto:") + text();
        break;
    case WebPage:
        url = QStringLiteral("http://") + text();
        break;
    case WeekNumber: {
        // A second click replaces a calendar that is still there, as only one is tracked.
        if (m_calendar)
            m_calendar->deleteLater();
        m_calendar = new QCalendarWidget;
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setWindowModality(Qt::ApplicationModal);
        // The picker is a window of its own, so it goes where the edit is on the screen.
        m_calendar->move(mapToGlobal(QPoint(0, 0)));
        connect(m_calendar, &QCalendarWidget::clicked, this, &LineEdit::calClose);
        m_calendar->show();
        return;
    }
    // Plain edits and phone lists have no action.
    default:
        return;
    }
    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

void LineEdit::calClose()
{
    if (!m_calendar)
        return;
    // weekNumber counts ISO weeks, so the first days of January can give 52 or 53.
    setText(QString::number(m_calendar->selectedDate().weekNumber()));
    // The calendar is still emitting clicked, so its deletion has to wait for the event loop.
    m_calendar->deleteLater();
    m_calendar = nullptr;
}

LineEditDot::LineEditDot(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegExpValidator(QRegExp(QStringLiteral("([-]{0,1}[0-9]*[,.%]{0,1}[0-9]*[%]{0,1})")), this));
    // textEdited is emitted for the user's input only, so the setText in commaDot doesn't call it
    // again, and a text set by the program keeps its comma.
    connect(this, &QLineEdit::textEdited, this, &LineEditDot::commaDot);
}

void LineEditDot::commaDot(const QString &text)
{
    if (text.trimmed().isEmpty() || !text.contains(QLatin1Char(',')))
        return;
    const int cursor = cursorPosition();
    setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    // One character replaces one, so the old cursor position still fits: "-12,5%" becomes
    // "-12.5%".
    setCursorPosition(cursor);
}

LineEditZip::LineEditZip(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(5);
    setValidator(new QIntValidator(10000, 99999, this));
}

void LineEditZip::setCountry(quint8 country)
{
    const QValidator *old = validator();
    if (country == 49) {
        // Cuts a longer text already in the field down to five characters.
        setMaxLength(5);
        setValidator(new QIntValidator(10000, 99999, this));
    } else {
        setMaxLength(32);
        setValidator(nullptr);
    }
    // Deletes whatever validator was set, so one that is shared with other widgets must not be
    // installed here.
    delete old;
}

SpinBox::SpinBox(QWidget *parent) : QSpinBox(parent) {}

QValidator::State SpinBox::validate(QString &input, int &) const
{
    const QString suffix = this->suffix();
    if (!suffix.isEmpty())
        input.remove(suffix);
    const int step = singleStep();
    QValidator::State state = QValidator::Acceptable;
    if (correctionMode() == QAbstractSpinBox::CorrectToNearestValue && step != 0) {
        const int value = input.toInt();
        // Intermediate rather than invalid, so that typing can go on: with a step of 15, the "1"
        // of "15" has to pass. When editing ends, fixup deals with what is still no multiple.
        if (value % step != 0)
            state = QValidator::Intermediate;
    }
    input += suffix;
    return state;
}

void SpinBox::fixup(QString &input) const
{
    const QString suffix = this->suffix();
    if (!suffix.isEmpty())
        input.remove(suffix);
    const int step = singleStep();
    if (correctionMode() == QAbstractSpinBox::CorrectToNearestValue && step != 0) {
        const int value = input.toInt();
        // With a step of 5, 12 becomes 10. Integer division cuts towards zero, so -12 becomes -10.
        if (value % step != 0)
            input = QString::number(step * (value / step));
    }
    input += suffix;
    QSpinBox::fixup(input);
}

TimeEdit::TimeEdit(QWidget *parent) : QTimeEdit(parent) {}

void TimeEdit::setStep(const QTime &step) { m_step = step; }

namespace {

// Brings `low` into 0..59, carrying whole sixties into `high` (a borrow when below 0).
void carry(int &low, int &high)
{
    int over = low / 60;
    // Division rounds towards zero, so a negative rest needs one more borrow: -15 gives over = -1
    // and low = 45. 75 gives 1 and 15, and -60 gives -1 and 0.
    if (low % 60 < 0)
        --over;
    high += over;
    low -= over * 60;
}

} // namespace

void TimeEdit::stepBy(int steps)
{
    if (m_step.isNull() || !m_step.isValid()) {
        QTimeEdit::stepBy(steps);
        return;
    }
    const QTime now = time();
    int hours = now.hour() + steps * m_step.hour();
    int minutes = now.minute() + steps * m_step.minute();
    int seconds = now.second() + steps * m_step.second();
    // Seconds go first, since their carry can push the minutes past 59. From 10:50, one step of 15
    // minutes makes 65 minutes and so 11:05.
    carry(seconds, minutes);
    carry(minutes, hours);
    hours = qBound(0, hours, 24);
    const QTime next(hours, minutes, seconds, 0);
    // Hour 24 is no valid time, so a step past midnight is dropped: 23:50 plus 15 minutes stays at
    // 23:50.
    if (next.isValid())
        setTime(next);
}

namespace {

// Watches one edit and selects its text at the right moment, without swallowing an event. It is a
// child of the edit and is deleted with it.
class FocusSelection : public QObject
{
public:
    explicit FocusSelection(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Selecting now would be undone by the mouse press that follows, so a click is only
            // noted here and handled at the release.
            m_clickFocus = reason == Qt::MouseFocusReason;
            if (reason == Qt::OtherFocusReason)
                m_edit->selectAll();
            break;
        }
        case QEvent::FocusOut:
            m_clickFocus = false;
            break;
        case QEvent::MouseButtonRelease:
            // The press placed the cursor where it landed; a drag chose its own selection.
            if (m_clickFocus && !m_edit->hasSelectedText())
                m_edit->selectAll();
            // Cleared after the first release, so the next click into the focused edit places the
            // cursor.
            m_clickFocus = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
    bool m_clickFocus = false;
};

} // namespace

void selectAllOnFocus(QLineEdit *edit)
{
    if (edit)
        edit->installEventFilter(new FocusSelection(edit));
}
