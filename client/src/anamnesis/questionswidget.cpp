/*
 * Fills a scroll area with a form whose object names double as storage keys, and turns the form's
 * state into question records. The constructor wires three things: answers that enable their
 * detail inputs, the anamnesisChanged signal, and the on_..._toggled slots bound by name. Reading
 * goes the other way: questionList() walks the group boxes through the static collect(), which
 * works on whatever root it is given. Renaming a widget in the form therefore changes both the
 * stored key and the wiring.
 */
#include "client/src/anamnesis/questionswidget.h"

#include "client/src/link/socket.h"
#include "ui_questionswidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// The earliest date that counts as answered is the day after this one.
const QDate NoDate(2008, 1, 1);
const int IntactDentition = 17858;

// Keys the value by the widget's object name, so two inputs of one name inside a box would leave
// just the later value in the map.
template <class T>
void put(QMap<QByteArray, QVariant> &options, const T *widget, const QVariant &value)
{
    options.insert(widget->objectName().toLatin1(), value);
}

} // namespace

QuestionsWidget::QuestionsWidget(QWidget *parent) : QScrollArea(parent), ui(new Ui::QuestionsWidget)
{
    // The form is built on a separate content widget. setWidget() makes that widget a descendant
    // of this one, and the findChild() lookups and connectSlotsByName(this) below find the inputs
    // only after that.
    setObjectName(QStringLiteral("QuestionsWidget"));
    auto *content = new QWidget;
    ui->setupUi(content);
    setWidget(content);
    setWidgetResizable(true);

    enableWhileChecked("a_9_1", {QStringLiteral("a_9_1_s")});
    // Each answer here has one detail input named after it, for example a_11_1 enables a_11_1_s.
    for (const char *answer : {"a_11_1", "a_11_2", "a_11_4", "a_11_5", "a_11_7"})
        enableWhileChecked(answer, {QLatin1String(answer) + QLatin1String("_s")});
    enableWhileChecked("a_11_6", {QStringLiteral("a_11_6_s"), QStringLiteral("a_11_6_o")});
    enableWhileChecked("a_12_a_2", {QStringLiteral("a_12_a_2_o")});
    enableWhileChecked("a_12_b_1", {QStringLiteral("a_12_b_1_s")});
    enableWhileChecked("a_12_c_1", {QStringLiteral("a_12_c_1_s")});
    enableWhileChecked("a_30_3", {QStringLiteral("a_30_3_o")});

    connectChanges(content, this, [this] { emit anamnesisChanged(); });
    // setupUi() binds slots by name on the content widget, which has none of these; this call
    // binds the on_..._toggled slots declared in this class.
    QMetaObject::connectSlotsByName(this);
}

QuestionsWidget::~QuestionsWidget()
{
    delete ui;
}

// Reacts to changes only: the enabled state before the first toggle is the one set in the form. An
// unknown answer name connects nothing.
void QuestionsWidget::enableWhileChecked(const char *answer, const QStringList &dependents)
{
    auto *button = findChild<QAbstractButton *>(QLatin1String(answer));
    if (!button)
        return;
    connect(button, &QAbstractButton::toggled, this, [this, dependents](bool checked) {
        // Dependents are looked up by name at each toggle, and a name without a widget is skipped.
        for (const QString &name : dependents) {
            if (QWidget *widget = findChild<QWidget *>(name))
                widget->setEnabled(checked);
        }
    });
}

void QuestionsWidget::connectChanges(QWidget *root, QObject *receiver, const std::function<void()> &changed)
{
    const auto tell = [changed] { changed(); };
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // clicked is not emitted by setChecked(), so restoring check boxes and radio buttons from
        // code does not report a change.
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            QObject::connect(button, &QAbstractButton::clicked, receiver, tell);
    }
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // Spin boxes and date edits contain an inner line edit that Qt names qt_spinbox_lineedit;
        // it is not an answer of its own.
        if (!edit->objectName().startsWith(QLatin1String("qt_spinbox")))
            QObject::connect(edit, &QLineEdit::textChanged, receiver, tell);
    }
    for (QTextEdit *edit : root->findChildren<QTextEdit *>())
        QObject::connect(edit, &QTextEdit::textChanged, receiver, tell);
}

QList<Data::Question> QuestionsWidget::questionList() const
{
    return collect(widget(), 1, false);
}

// Appends a record for each box even when nothing in it is answered. The search is recursive, so
// inputs of a nested box appear in the outer box's record as well as in their own.
QList<Data::Question> QuestionsWidget::collect(QWidget *root, quint8 pageId, bool disabledCount)
{
    QList<Data::Question> list;
    if (!root)
        return list;
    for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
        Data::Question question;
        question.setQuestionId(box->objectName().toLatin1());
        question.setPageId(pageId);
        QMap<QByteArray, QVariant> options;
        // A checkable box is itself an answer, stored under the same name as the question.
        if (box->isCheckable() && box->isChecked())
            put(options, box, 1);
        for (QCheckBox *check : box->findChildren<QCheckBox *>()) {
            if (check->isChecked())
                put(options, check, 1);
        }
        for (QRadioButton *radio : box->findChildren<QRadioButton *>()) {
            if (radio->isChecked())
                put(options, radio, 1);
        }
        for (QLineEdit *edit : box->findChildren<QLineEdit *>()) {
            if (!edit->text().isEmpty() && !edit->objectName().startsWith(QLatin1String("qt_spinbox")))
                put(options, edit, edit->text());
        }
        for (QDateEdit *edit : box->findChildren<QDateEdit *>()) {
            // With disabledCount false a disabled date is left out although it still holds a
            // value. 1 January 2008 counts as unanswered, 2 January 2008 is stored.
            if ((disabledCount || edit->isEnabled()) && edit->date() > NoDate)
                put(options, edit, edit->date());
        }
        for (QSpinBox *edit : box->findChildren<QSpinBox *>()) {
            // Zero stands for no answer, so a number is stored from 1 upwards.
            if ((disabledCount || edit->isEnabled()) && edit->value() > 0)
                put(options, edit, edit->value());
        }
        for (QPlainTextEdit *edit : box->findChildren<QPlainTextEdit *>()) {
            if ((disabledCount || edit->isEnabled()) && !edit->toPlainText().isEmpty())
                put(options, edit, edit->toPlainText());
        }
        for (QTextEdit *edit : box->findChildren<QTextEdit *>()) {
            if ((disabledCount || edit->isEnabled()) && !edit->toPlainText().isEmpty())
                put(options, edit, edit->toPlainText());
        }
        question.setOptions(options);
        list << question;
    }
    return list;
}

// Works from the name: a_2_1 leads to the date a_2_1_d and the text a_2_1_o. Unchecking only
// disables them; questionList() then skips their values because it does not count disabled inputs.
void QuestionsWidget::lastVisitToggled(const QString &answer, bool checked, bool withText)
{
    if (auto *date = findChild<QDateEdit *>(answer + QLatin1String("_d"))) {
        date->setEnabled(checked);
        // Every check replaces the date with the current one from Socket, including a date entered
        // before the answer was unchecked.
        if (checked)
            date->setDate(Socket::dateTime().date());
    }
    if (!withText)
        return;
    if (auto *text = findChild<QPlainTextEdit *>(answer + QLatin1String("_o")))
        text->setEnabled(checked);
}

void QuestionsWidget::on_a_2_1_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_1"), checked, true);
}

void QuestionsWidget::on_a_2_2_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_2"), checked, true);
}

void QuestionsWidget::on_a_2_3_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_3"), checked, true);
}

void QuestionsWidget::on_a_2_4_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_4"), checked, true);
}

void QuestionsWidget::on_a_2_5_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_5"), checked, false);
}

void QuestionsWidget::on_a_2_6_toggled(bool checked)
{
    lastVisitToggled(QStringLiteral("a_2_6"), checked, false);
}

void QuestionsWidget::on_a_12_a_1_toggled(bool checked)
{
    // Drops the text that belongs to the answer a_12_a_2, so it does not stay behind when a_12_a_1
    // is chosen.
    if (checked)
        ui->a_12_a_2_o->clear();
}

void QuestionsWidget::on_a_1_11_toggled(bool checked)
{
    emit intactTeeth(checked ? IntactDentition : 0);
}

void QuestionsWidget::on_a_30_1_toggled(bool checked)
{
    if (checked)
        ui->a_30_3_o->clear();
}

void QuestionsWidget::on_a_30_2_toggled(bool checked)
{
    if (checked)
        ui->a_30_3_o->clear();
}
