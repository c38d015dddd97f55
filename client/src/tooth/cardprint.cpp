/*
 * Gathers what the card's printout needs: the chart's actions by tooth, the filled-in answers of
 * the anamnesis form, and the pictures as files on disk. The functions share no state, but files
 * made by fetchPictures() stay on disk until removeFiles() is called with the list it returned.
 */
#include "client/src/tooth/cardprint.h"

#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QTreeWidget>

namespace CardPrint {

QVariantMap chartActions(const ToothDataList &teeth, const SharedToothData &catalogue)
{
    // Maps each tooth's id to its labels, and each label to the side texts it applies to, with "0"
    // for a comment.
    QVariantMap result;
    // The missing tooth (group 3, action 3) is all a tooth's line says.
    const QString missing = QStringLiteral("%1: %2").arg(catalogue.groupName(3), catalogue.action(3, 3).desc());
    for (auto tooth = teeth.cbegin(); tooth != teeth.cend(); ++tooth) {
        const Data::Tooth *record = tooth.value();
        if (!record)
            continue;
        QVariantMap labels;
        const QMap<quint16, quint8> actions = record->sideActions();
        for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
            // The key packs the group in the high byte and the side in the low one: 770 is 0x0302,
            // so group 3, side 2.
            const quint8 group = quint8(it.key() >> 8);
            const quint8 side = quint8(it.key() & 0xff);
            const quint8 action = it.value();
            if (group == 0 && side == 0)
                continue;
            // For these groups action 0 gives no line; other groups below 20, apart from group 3,
            // still print theirs.
            if (QList<int>{1, 6, 7, 13, 14, 15, 19, 60, 81}.contains(group) && action == 0)
                continue;
            if (group == 3 && (action == 0 || action == 4))
                continue;
            // From 20 up only groups 60 and 81 are printed, and their action 0 has already been
            // dropped above.
            if (group >= 20 && !QList<int>{60, 81}.contains(group))
                continue;
            const QString sideText = Data::toothSideText(side);
            const QString desc = catalogue.action(group, action).desc();
            // Without a side the group's name leads the label; with one the description stands
            // alone and the side goes into the value. Equal descriptions therefore share a line
            // even across groups, and sides a and b become "a, b".
            const QString label = sideText == QLatin1String("0") || sideText.isEmpty()
                                    ? QStringLiteral("%1: %2").arg(catalogue.groupName(group), desc)
                                    : desc;
            if (!labels.contains(label)) {
                labels.insert(label, sideText);
                // Checked after every new label, so the order of the actions does not matter:
                // whatever was collected before or comes later is thrown out again.
                if (labels.contains(missing))
                    labels = QVariantMap{{missing, QStringLiteral("0")}};
            } else {
                labels.insert(label, labels.value(label).toString() + QStringLiteral(", ") + sideText);
            }
            // Inserted after the reduction above, so a missing tooth keeps its comment. Repeating
            // it for each action only overwrites the same key.
            const QString comment = record->additionalValue("comment").toString();
            if (!comment.isEmpty())
                labels.insert(QStringLiteral("%1: %2").arg(QObject::tr("Märkus"), comment), QStringLiteral("0"));
        }
        if (!labels.isEmpty())
            result.insert(QString::number(record->toothId()), labels);
    }
    return result;
}

// Only answered questions get a key, and a widget the form lacks counts as unanswered.
QVariantMap ortoAnamnesis(const QWidget *form)
{
    QVariantMap map;
    if (!form)
        return map;
    const auto text = [form](const char *name) { return form->findChild<QTextEdit *>(QLatin1String(name)); };
    const auto box = [form](const char *name) { return form->findChild<QCheckBox *>(QLatin1String(name)); };
    const auto checked = [&box](const char *name) {
        QCheckBox *check = box(name);
        return check && check->isChecked();
    };
    // The text is read only after checked() has found the box, so a missing one gives an empty
    // text and no null access.
    const auto label = [&box, &checked](const char *name) {
        return checked(name) ? box(name)->text() : QString();
    };
    for (const auto &[key, name] : {std::make_pair("mainreason", "q2MainR"), std::make_pair("otherreason", "q2Other"),
                                    std::make_pair("q2notes", "q2Notes")}) {
        // Tested as plain text because toHtml() returns a whole document even for an empty edit.
        QTextEdit *edit = text(name);
        if (edit && !edit->toPlainText().isEmpty())
            map.insert(QLatin1String(key), edit->toHtml());
    }
    QStringList motivation;
    for (const char *name : {"a_mot_1", "a_mot_2", "a_mot_3"})
        if (checked(name))
            motivation << box(name)->text();
    if (auto *other = form->findChild<QLineEdit *>(QStringLiteral("a_mot_o")); other && !other->text().isEmpty())
        motivation << other->text();
    if (!motivation.isEmpty())
        map.insert(QStringLiteral("motivation"), motivation);
    QStringList joint;
    // One ticked box is enough for the line; the other's place is then left empty.
    if (checked("a_jnt_1") || checked("a_jnt_2"))
        joint << QObject::tr("Helid: %1 %2").arg(label("a_jnt_1"), label("a_jnt_2"));
    if (checked("a_jnt_3") || checked("a_jnt_4"))
        joint << QObject::tr("Valud: %1 %2").arg(label("a_jnt_3"), label("a_jnt_4"));
    if (!joint.isEmpty())
        map.insert(QStringLiteral("liiges"), joint);
    for (const auto &[key, name] :
         {std::make_pair("intraoralis", "ortoIntraOralis"), std::make_pair("extraoralis", "ortoExtraOralis")}) {
        auto *tree = form->findChild<QTreeWidget *>(QLatin1String(name));
        if (!tree || tree->topLevelItemCount() == 0)
            continue;
        QStringList lines;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            lines << QStringLiteral("%1: %2").arg(tree->topLevelItem(i)->text(0), tree->topLevelItem(i)->text(1));
        map.insert(QLatin1String(key), lines);
    }
    return map;
}

// Returns only the pictures that could be fetched and stored, as copies with their file path set.
// The timeout is passed for each picture, not for the whole list.
Data::ImageList fetchPictures(const Data::ImageList &images, int timeoutMs,
                              const std::function<bool(int, int)> &progress)
{
    Data::ImageList fetched;
    Socket *link = Socket::instance();
    if (!link)
        return fetched;
    // QTemporaryFile does not create folders, so opening the files below would fail without this
    // one.
    QDir().mkpath(QDir::tempPath() + QStringLiteral("/zuvelo_client"));
    Data::Request request(Data::ImageType, QString());
    request.setParameter(QStringLiteral("thumbnail"), false);
    int done = 0;
    for (Data::Image image : images) {
        // Returning false stops the loop, and the pictures fetched so far are still returned.
        if (progress && !progress(done, images.size()))
            break;
        // Counted before the request, so failures move the progress too: with the second of three
        // failing, the calls still run 0, 1, 2, 3 while two pictures come back.
        ++done;
        request.setParameter(QStringLiteral("id"), image.id());
        const Data::Response answer = link->wait(request, timeoutMs);
        if (answer.status() == Data::StatusFailed)
            continue;
        const QByteArray bytes = answer.data().toByteArray();
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zuvelo_client/thumb-XXXXXX"));
        // Otherwise the file would vanish at the end of each pass, when the object goes out of
        // scope.
        file.setAutoRemove(false);
        if (!file.open())
            continue;
        const qint64 written = file.write(bytes);
        file.close();
        // An empty answer writes 0 bytes and ends here as well; with automatic removal off, the
        // file has to be deleted by hand.
        if (written <= 0) {
            QFile::remove(file.fileName());
            continue;
        }
        image.setImagePath(file.fileName());
        fetched << image;
    }
    if (progress)
        progress(done, images.size());
    return fetched;
}

// Deletes whatever file an image's path names, so pass the list from fetchPictures() and not
// images whose paths point to files that must stay.
void removeFiles(const Data::ImageList &images)
{
    for (const Data::Image &image : images)
        if (!image.imagePath().isEmpty())
            QFile::remove(image.imagePath());
}

} // namespace CardPrint
