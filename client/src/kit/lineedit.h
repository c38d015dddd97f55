#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>

class QCalendarWidget;
class QRegExpValidator;

// A one-line edit of a chosen kind; the kind gives an icon at the right end, a validator, the
// characters that are cleaned from text set by the program, and what a click on the icon does.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum Kind { Plain = 0, Phone = 1, Email = 2, WebPage = 3, Mobile = 4, WeekNumber = 5, PhoneList = 6 };

    explicit LineEdit(QWidget *parent = nullptr);
    ~LineEdit() override;

    void setType(int kind);
    int type() const { return m_kind; }

public slots:
    // Cleans text that the validator refuses (text set by the program).
    void fixup();
    // Calls, writes, opens the page or opens the week picker, by kind.
    void invokeUrl();
    void calClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect iconArea() const;

    int m_kind = 0;
    QRegularExpression m_cleanUp;
    QRegExpValidator *m_validator = nullptr;
    QPixmap m_icon;
    bool m_iconPressed = false;
    QMargins m_margins;
    QPointer<QCalendarWidget> m_calendar;
};

// A number edit: an optional minus, digits, one decimal separator and an optional percent sign;
// a typed comma becomes a point.
class LineEditDot : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditDot(QWidget *parent = nullptr);

public slots:
    void commaDot(const QString &text);
};

// A postal code edit: five digits for the country whose identifier is 49, free text elsewhere.
class LineEditZip : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditZip(QWidget *parent = nullptr);

    void setCountry(quint8 country);
};

// Makes the edit select its whole text when a click or the program (a field handing the focus on)
// brings the focus, as the Tab key does, so that a prefilled default the user is expected to
// replace is replaced by what is typed, not added to. A click into an edit that has the focus, or
// a drag, places the cursor as usual; coming back to the window keeps the cursor where it was.
void selectAllOnFocus(QLineEdit *edit);

// An integer spin box that, when correcting to the nearest value, takes typed values only as
// multiples of its single step and corrects the others down.
class SpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit SpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

// A time edit whose arrows step by a set time (such as 15 minutes); a null step restores the
// platform's stepping by the field under the cursor.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TimeEdit(QWidget *parent = nullptr);

    void setStep(const QTime &step);
    QTime step() const { return m_step; }

    void stepBy(int steps) override;

private:
    QTime m_step;
};
