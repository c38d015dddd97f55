#pragma once

#include <QDateEdit>

// A date edit for free typing (birth dates): day, month and year in any of the usual orders and
// separators. A field that names no date holds the null date, the platform's minimum
// 14 September 1752, and shows empty.
class DateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    static QDate nullDate();

    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QString textFromDateTime(const QDateTime &dateTime) const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// The designer's date edit: a calendar popup starting on Monday, dates as dd.MM.yyyy.
class DateEditUi : public QDateEdit
{
    Q_OBJECT
    // True opens the edit on the session's current date (the server's when known).
    Q_PROPERTY(bool currentDate READ isCurrentDate WRITE setCurrentDate)

public:
    explicit DateEditUi(QWidget *parent = nullptr);

    bool isCurrentDate() const;
    void setCurrentDate(bool current);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The date fields of list filters: no date before the firm's bill lock date
// ("Bills/filterDateLock") can be chosen or typed.
class DateEditBill : public DateEditUi
{
    Q_OBJECT

public:
    explicit DateEditBill(QWidget *parent = nullptr);
};

// As DateEditBill, under the lock of the health-insurance bills ("Bills/filterDateLockHK").
class DateEditBillHK : public DateEditUi
{
    Q_OBJECT

public:
    explicit DateEditBillHK(QWidget *parent = nullptr);
};
