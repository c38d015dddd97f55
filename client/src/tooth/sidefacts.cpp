/*
 * Turns the answers of a health questionnaire into short texts and fills a side menu with them.
 * apply() walks the answers, finds the form widget that belongs to each option by its object name,
 * and lets the kind of widget and the question's title decide where the answer goes. answerText()
 * builds the wording from the widget's own caption and the option's value, as HTML or plain text.
 * The form supplies the captions and the answers supply the values, so the option keys must match
 * the form's object names.
 */
#include "client/src/tooth/sidefacts.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace SideFacts {

namespace {

// A date label's date; "puudub" or any other text counts as older than every picture.
QDate shownDate(const QLabel *label)
{
    const QDate date = QDate::fromString(label->text(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date : QDate(1, 1, 1);
}

// Captions and typed answers pass through here. With html set they are escaped, so that the tags
// added by answerText() are the only markup in the result.
QString htmlOrPlain(const QString &text, bool html)
{
    return html ? text.toHtmlEscaped() : text;
}

} // namespace

// The wording depends on the kind of widget; a kind not handled below gives an empty text. The box
// must be the group box of the question, since the labels are searched inside it.
QString answerText(const QGroupBox *box, const Data::Question &question, const QByteArray &key, const QWidget *widget,
                   bool html)
{
    const QMap<QByteArray, QVariant> options = question.options();
    const QString name = QString::fromUtf8(key);
    // The guard is needed because findChild() takes a null name as a match for any label: a widget
    // without the "label" property would get some unrelated caption.
    const auto label = [box](const QString &labelName) {
        return labelName.isEmpty() ? nullptr : box->findChild<QLabel *>(labelName);
    };
    // Extras of an option are stored under its key with a suffix: for "a_2_5" the date is
    // "a_2_5_d" and the number "a_2_5_s".
    const QByteArray dateKey = key + "_d";
    const QByteArray numberKey = key + "_s";
    const auto date = [&options, &dateKey] { return options.value(dateKey).toDate().toString(QStringLiteral("dd.MM.yyyy")); };
    const auto trailing = [&] {
        const QLabel *after = label(name + QStringLiteral("_s2"));
        return after ? QLatin1Char(' ') + htmlOrPlain(after->text(), html) : QString();
    };
    QString text;
    if (const auto *check = qobject_cast<const QCheckBox *>(widget)) {
        if (const QLabel *caption = label(check->property("label").toString()))
            text = (html ? QStringLiteral("<br />* ") : QString()) + htmlOrPlain(caption->text(), html) + QStringLiteral(": ");
        text += htmlOrPlain(check->text(), html);
        if (options.contains(dateKey))
            text += QLatin1Char(' ') + date();
        // A number of 3 becomes " 3 korda päevas." (times a day) for question q_11 and " 3." for
        // the others, followed by the text of the "_s2" label if the form has one.
        if (options.contains(numberKey))
            text += QLatin1Char(' ') + htmlOrPlain(options.value(numberKey).toString(), html)
                + (question.questionId() == "q_11" ? QObject::tr(" korda päevas.") : QStringLiteral(".")) + trailing();
    } else if (const auto *radio = qobject_cast<const QRadioButton *>(widget)) {
        // The buttons of a group share one caption, named like the key with its last character
        // replaced by the letter l: "a_30_1" and "a_30_2" both lead to "a_30_l".
        if (const QLabel *caption = label(name.left(name.size() - 1) + QLatin1Char('l')))
            text = (html ? QStringLiteral("<BR>") : QString()) + htmlOrPlain(caption->text(), html) + QLatin1Char(' ');
        text += htmlOrPlain(radio->text(), html);
        if (options.contains(numberKey))
            text += QStringLiteral(", ") + htmlOrPlain(options.value(numberKey).toString(), html) + QLatin1Char('.') + trailing();
    } else if (qobject_cast<const QLineEdit *>(widget)) {
        text = htmlOrPlain(options.value(key).toString(), html);
        if (options.contains(dateKey))
            text += QStringLiteral(": ") + date();
    } else if (const auto *spin = qobject_cast<const QSpinBox *>(widget)) {
        // The number is shown together with its caption; without a caption the text stays empty.
        if (const QLabel *caption = label(spin->property("label").toString()))
            text = htmlOrPlain(caption->text(), html) + QStringLiteral(": ") + QString::number(options.value(key).toInt());
    } else if (qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)) {
        text = htmlOrPlain(options.value(key).toString(), html);
    }
    return text;
}

// Rebuilds the three lists from scratch, so it can be called again whenever the answers change.
// Widgets missing from the menu are skipped. Without answers or a form the lists stay empty and
// their groups are hidden at the end.
void apply(const Data::QuestionList *answers, const QWidget *form, QWidget *sideMenu)
{
    if (!sideMenu)
        return;
    const auto list = [sideMenu](const char *name) { return sideMenu->findChild<QListWidget *>(QLatin1String(name)); };
    const auto label = [sideMenu](const char *name) { return sideMenu->findChild<QLabel *>(QLatin1String(name)); };
    for (const char *name : {"illnessList", "medicationsList", "sensitivityList"})
        if (QListWidget *items = list(name))
            items->clear();
    // Blank entries are dropped, so a typed "A, ,B" adds two items, not three.
    const auto add = [&list](const char *name, const QString &text) {
        if (QListWidget *items = list(name); items && !text.trimmed().isEmpty())
            items->addItem(text.trimmed());
    };
    if (answers && form) {
        if (QLabel *language = label("labelLanguageValue"))
            language->hide();
        // Stands for "no date given" and is also the lower limit: a picture date counts when it is
        // later than 1 January 2000.
        const QDate never(2000, 1, 1);
        QDate pano = never, threeD = never;
        bool panoTaken = false, threeDTaken = false;
        for (const Data::Question &question : *answers) {
            if (question.pageId() != 1)
                continue;
            const auto *box = form->findChild<QGroupBox *>(QString::fromUtf8(question.questionId()));
            if (!box)
                continue;
            const QString title = box->title();
            const auto options = question.options();
            // A tick and its date are separate options, each with its own widget, so the pictures'
            // ticks and dates are gathered here and joined after the loop.
            for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
                const QString key = QString::fromUtf8(it.key());
                // An option without a widget of that name directly in the box is passed over.
                QWidget *widget = box->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly);
                if (!widget)
                    continue;
                const QVariant value = it.value();
                if (qobject_cast<QCheckBox *>(widget)) {
                    const QString text = answerText(box, question, it.key(), widget, false);
                    // The question's number at the start of the title selects the target. The two
                    // picture keys are reached only when the title has none of these four numbers.
                    if (title.startsWith(QLatin1String("9."))) {
                        if (QLabel *pregnancy = label("pregnancyLabel")) {
                            pregnancy->setText(text);
                            pregnancy->show();
                        }
                        if (QLabel *companion = label("pregnancyTitleLabel"))
                            companion->show();
                    } else if (title.startsWith(QLatin1String("3."))) {
                        add("illnessList", text);
                    } else if (title.startsWith(QLatin1String("5."))) {
                        add("medicationsList", text);
                    } else if (title.startsWith(QLatin1String("4."))) {
                        add("sensitivityList", text);
                    } else if (key == QLatin1String("a_2_5")) {
                        panoTaken = true;
                    } else if (key == QLatin1String("a_2_6")) {
                        threeDTaken = true;
                    }
                } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
                    // The first two language choices show the button's own text; the third is
                    // typed by hand and comes from the line edit "a_30_3_o" below.
                    if (key == QLatin1String("a_30_1") || key == QLatin1String("a_30_2")) {
                        if (QLabel *language = label("labelLanguageValue")) {
                            language->setText(radio->text());
                            language->show();
                        }
                    }
                } else if (qobject_cast<QLineEdit *>(widget)) {
                    const QString text = answerText(box, question, it.key(), widget, false);
                    if (key == QLatin1String("a_30_3_o")) {
                        if (QLabel *language = label("labelLanguageValue")) {
                            language->setText(value.toString());
                            language->show();
                        }
                    } else if (title.startsWith(QLatin1String("3."))) {
                        add("illnessList", text);
                    }
                    // Several medications or sensitivities typed in one line, separated by commas.
                    if (title.startsWith(QLatin1String("5.")))
                        for (const QString &part : text.split(QLatin1Char(',')))
                            add("medicationsList", part);
                    else if (title.startsWith(QLatin1String("4.")))
                        for (const QString &part : text.split(QLatin1Char(',')))
                            add("sensitivityList", part);
                } else if (qobject_cast<QDateEdit *>(widget)) {
                    const QDate date = value.toDate();
                    if (key == QLatin1String("a_2_5_d") && date > never)
                        pano = date;
                    else if (key == QLatin1String("a_2_6_d") && date > never)
                        threeD = date;
                }
            }
        }
        // A picture date replaces the shown one only if the picture was ticked and the date is
        // newer. With "05.03.2021" shown, an answer of 10.02.2020 changes nothing and one of
        // 01.06.2022 is taken over.
        for (const auto &[taken, date, name] :
             {std::make_tuple(panoTaken, pano, "lastPanoLabel"), std::make_tuple(threeDTaken, threeD, "last3DLabel")}) {
            QLabel *shown = label(name);
            if (taken && date > never && shown && shownDate(shown) < date)
                shown->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // Outside the check for answers, so that groups left empty by the clearing above are hidden as
    // well.
    for (const auto &[group, items] : {std::make_pair("illnessGroup", "illnessList"),
                                       std::make_pair("medicationsGroup", "medicationsList"),
                                       std::make_pair("sensitivityGroup", "sensitivityList")}) {
        QWidget *box = sideMenu->findChild<QGroupBox *>(QLatin1String(group));
        QListWidget *entries = list(items);
        if (box && entries)
            box->setVisible(entries->count() > 0);
    }
}

} // namespace SideFacts
