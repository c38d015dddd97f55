#include "client/src/tooth/sidefacts.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace SideFacts {

namespace {

// A date label's date; "puudub" or any other text counts as older than every picture.
QDate shownDate(const QLabel *label)
{
    const QDate date = QDate::fromString(label->text(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date : QDate(1, 1, 1);
}

} // namespace

void apply(const Data::QuestionList *answers, const QWidget *form, QWidget *sideMenu)
{
    if (!sideMenu)
        return;
    const auto list = [sideMenu](const char *name) { return sideMenu->findChild<QListWidget *>(QLatin1String(name)); };
    const auto label = [sideMenu](const char *name) { return sideMenu->findChild<QLabel *>(QLatin1String(name)); };
    for (const char *name : {"illnessList", "medicationsList", "sensitivityList"})
        if (QListWidget *items = list(name))
            items->clear();
    const auto add = [&list](const char *name, const QString &text) {
        if (QListWidget *items = list(name); items && !text.trimmed().isEmpty())
            items->addItem(text.trimmed());
    };
    if (answers && form) {
        if (QLabel *language = label("labelLanguageValue"))
            language->hide();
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
            for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
                const QString key = QString::fromUtf8(it.key());
                QWidget *widget = box->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly);
                if (!widget)
                    continue;
                const QVariant value = it.value();
                if (auto *check = qobject_cast<QCheckBox *>(widget)) {
                    QString text;
                    const QString caption = check->property("label").toString();
                    if (const auto *captionLabel = caption.isEmpty() ? nullptr : box->findChild<QLabel *>(caption))
                        text = captionLabel->text() + QStringLiteral(": ");
                    text += check->text();
                    if (options.contains(it.key() + "_d"))
                        text += QLatin1Char(' ') + options.value(it.key() + "_d").toDate().toString(QStringLiteral("dd.MM.yyyy"));
                    if (options.contains(it.key() + "_s")) {
                        text += QLatin1Char(' ') + options.value(it.key() + "_s").toString()
                            + (question.questionId() == "q_11" ? QObject::tr(" korda päevas.") : QStringLiteral("."));
                        if (const auto *trailing = box->findChild<QLabel *>(key + QStringLiteral("_s2")))
                            text += QLatin1Char(' ') + trailing->text();
                    }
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
                    if (key == QLatin1String("a_30_1") || key == QLatin1String("a_30_2")) {
                        if (QLabel *language = label("labelLanguageValue")) {
                            language->setText(radio->text());
                            language->show();
                        }
                    }
                } else if (qobject_cast<QLineEdit *>(widget)) {
                    QString text = value.toString();
                    if (options.contains(it.key() + "_d"))
                        text += QStringLiteral(": ") + options.value(it.key() + "_d").toDate().toString(QStringLiteral("dd.MM.yyyy"));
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
        for (const auto &[taken, date, name] :
             {std::make_tuple(panoTaken, pano, "lastPanoLabel"), std::make_tuple(threeDTaken, threeD, "last3DLabel")}) {
            QLabel *shown = label(name);
            if (taken && date > never && shown && shownDate(shown) < date)
                shown->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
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
