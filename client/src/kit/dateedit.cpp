#include "client/src/kit/dateedit.h"

#include "client/src/link/socket.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QRegularExpression>

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent)
{
    // Free typing has no fixed sections: the date edit's section selection on every cursor move
    // would take back the first character typed into an empty field.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
}

QDate DateEdit::nullDate() { return QDate(1752, 9, 14); }

void DateEdit::focusInEvent(QFocusEvent *event)
{
    // The date edit's own focus-in selects its first section by the display format's positions,
    // which free-typed text does not keep; a field entered by Tab is selected whole instead.
    QAbstractSpinBox::focusInEvent(event);
}

QValidator::State DateEdit::validate(QString &input, int &) const
{
    static const QRegularExpression runOfDigits(QStringLiteral("^\\d{5,}$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{1,2}|\\d{4})\\D(\\d{1,2})\\D(\\d{1,2}|\\d{4})$"));
    if (runOfDigits.match(input).hasMatch() || input.size() > 10)
        return QValidator::Invalid;
    if (input.isEmpty() || date.match(input).hasMatch())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

QDateTime DateEdit::dateTimeFromText(const QString &text) const
{
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    const QStringList parts = text.split(nonDigit);
    if (parts.size() != 3)
        return QDateTime(nullDate(), QTime(0, 0));
    auto outer = [](int length) {
        switch (length) {
        case 1: return QStringLiteral("d");
        case 2: return QStringLiteral("dd");
        case 4: return QStringLiteral("yyyy");
        default: return QString();
        }
    };
    QString format = outer(parts.at(0).size());
    if (!format.isEmpty())
        format += QLatin1Char('.');
    format += parts.at(1).size() == 1 ? QStringLiteral("M.") : QStringLiteral("MM.");
    format += outer(parts.at(2).size());
    const QDate date = QDate::fromString(parts.join(QLatin1Char('.')), format);
    return QDateTime(date.isValid() ? date : nullDate(), QTime(0, 0));
}

QString DateEdit::textFromDateTime(const QDateTime &dateTime) const
{
    if (dateTime.date() == nullDate())
        return QString();
    return dateTime.date().toString(QStringLiteral("dd.MM.yyyy"));
}

DateEditUi::DateEditUi(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

void DateEditUi::mousePressEvent(QMouseEvent *event)
{
    // A calendar costs milliseconds and most fields are never opened: it is built when the
    // pop-up is first asked for, unless a caller has already taken (and set up) the edit's own.
    if (calendarPopup() && !findChild<QCalendarWidget *>()) {
        auto *calendar = new QCalendarWidget(this);
        calendar->setFirstDayOfWeek(Qt::Monday);
        setCalendarWidget(calendar);
    }
    QDateEdit::mousePressEvent(event);
}

bool DateEditUi::isCurrentDate() const { return date() == Socket::dateTime().date(); }

void DateEditUi::setCurrentDate(bool current) { setDate(current ? Socket::dateTime().date() : QDate()); }

namespace {

void applyLock(QDateEdit *edit, const QByteArray &key)
{
    const QDate lock = Socket::value(key, Data::FirmLevel, QVariant()).toDate();
    if (lock.isValid() && lock >= QDate(100, 1, 1))
        edit->setMinimumDate(lock);
}

} // namespace

DateEditBill::DateEditBill(QWidget *parent) : DateEditUi(parent) { applyLock(this, "Bills/filterDateLock"); }

DateEditBillHK::DateEditBillHK(QWidget *parent) : DateEditUi(parent) { applyLock(this, "Bills/filterDateLockHK"); }
