/*
 * Edits one work-schedule profile in a dialog and sends it to the server, or deletes it there. The
 * pattern lives in m_days, keyed by weekday with 0 for the general day, while the widgets hold one
 * day at a time. Moving the weekday combo stores the shown day under m_currentDay and then loads
 * the next one, so fields reach m_days through storeDay. Saving stores the last shown day,
 * completes m_days and the description, copies everything into m_profile and sends one request per
 * doctor. The answers are counted off in m_waiting: the dialog closes when all succeed and is
 * enabled again when one is refused.
 */
#include "client/src/cache/sqlplaceholders.h"
#include "client/src/schedules/workprofile.h"

#include "ui_workprofile.h"

#include "client/src/cache/model.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/schedulepictures.h"
#include "client/src/link/linktexts.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {


// Reads a time of the signed-in user's preset; key "WorkProfile/presetStart_" with preset 2 asks
// for "WorkProfile/presetStart_2". The text is parsed in Qt's default form HH:mm:ss, which is also
// what QTime::toString() writes when on_saveProfile_clicked stores it.
QTime presetTime(const char *key, int preset, const char *defaultText)
{
    const QByteArray name = QByteArray(key) + QByteArray::number(preset);
    return QTime::fromString(Socket::value(name, Data::UserLevel, QString::fromLatin1(defaultText)).toString());
}

// Without a Socket instance the value is dropped silently; a preset is a convenience and does not
// hold up the save.
void storeSetting(const QByteArray &key, const QVariant &value)
{
    if (Socket *link = Socket::instance())
        link->setValue(key, Data::UserLevel, value);
}

// Returns a reference to a function-local static, so the setter writes through it and the new
// value holds for all dialogs of the process.
int &answerTimeoutMs()
{
    static int ms = 30000;
    return ms;
}

// Used as the step of the minute spin boxes, both the form's own and those of added rows; 15 when
// the firm has set nothing.
int firmInterval()
{
    return Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
}

} // namespace

// The order matters: the letters must exist before loadPattern marks used days, and m_profile
// before mayWrite reads its doctors. The change signals are connected after initForm, so filling
// the form does not count as an edit.
WorkProfile::WorkProfile(const Data::WorkScheduleProfile &profile, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::WorkProfile)
{
    initScheduleResources();
    // setupUi also connects the on_<object>_<signal> slots by name, so they already run while
    // initForm fills the widgets. Renaming a widget or such a slot drops the link without a
    // compile error.
    ui->setupUi(this);
    // The empty first entry lets the weekday number serve as the index: 1 gives "E", 7 gives "P".
    m_weekdayLetters = QStringList{QString()} + QStringList{QStringLiteral("E"), QStringLiteral("T"), QStringLiteral("K"),
                                                             QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("L"),
                                                             QStringLiteral("P")};
    m_profile = profile;
    updateEnabledState();
    if (!m_profile.pattern().isNull() && m_days.isEmpty())
        loadPattern();
    initForm();
    connectChangeSignals();
    // "*" stands for the general pattern; otherwise the letters are listed in weekday order, since
    // m_usedDays is a map keyed by day, for example "E, K" for days 1 and 3.
    if (ui->defaultPattern->isChecked()) {
        ui->daysAffected->setText(QStringLiteral("*"));
    } else if (!m_usedDays.isEmpty()) {
        ui->daysAffected->setText(QStringList(m_usedDays.values()).join(QStringLiteral(", ")));
    }
    // Set last: until now storeDay did nothing, so the slots fired by filling the form could not
    // overwrite the loaded pattern with blank fields.
    m_initialised = true;
}

WorkProfile::~WorkProfile()
{
    delete ui;
}

int WorkProfile::answerTimeout()
{
    return answerTimeoutMs();
}

void WorkProfile::setAnswerTimeout(int ms)
{
    answerTimeoutMs() = ms;
}

// ---- the pattern ----

bool WorkProfile::hasWork(const Day &day)
{
    // One usable block is enough, but hours alone are not: 08:00 to 17:00 without a block is no
    // work, and neither is a block in a day whose start equals its end.
    bool block = false;
    for (const Line &line : day.lines)
        block = block || (line.type != 0 && line.duration != 0);
    return block && day.dayStart < day.dayEnd;
}

// Writes one "day" element per map entry in ascending key order, times as attributes cut to
// minutes, and one "line" child per block. Element and attribute names must match those in
// readPattern.
QString WorkProfile::patternText(const Days &days)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("workschedule"));
    for (auto it = days.constBegin(); it != days.constEnd(); ++it) {
        const Day &day = it.value();
        writer.writeStartElement(QStringLiteral("day"));
        // The number comes from the map key, not from Day::day, so a blank Day() inserted under 6
        // is still written as day 6.
        writer.writeAttribute(QStringLiteral("day"), QString::number(it.key()));
        writer.writeAttribute(QStringLiteral("dayStart"), day.dayStart.toString(QStringLiteral("HH:mm")));
        writer.writeAttribute(QStringLiteral("dayEnd"), day.dayEnd.toString(QStringLiteral("HH:mm")));
        writer.writeAttribute(QStringLiteral("breakStart"), day.breakStart.toString(QStringLiteral("HH:mm")));
        writer.writeAttribute(QStringLiteral("breakDur"), QString::number(day.breakDur));
        for (const Line &line : day.lines) {
            writer.writeStartElement(QStringLiteral("line"));
            writer.writeTextElement(QStringLiteral("duration"), QString::number(line.duration));
            writer.writeTextElement(QStringLiteral("type"), QString::number(line.type));
            writer.writeTextElement(QStringLiteral("data"), line.data.toString());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// The reverse of patternText. Missing attributes fall back to 00:00 or 0, and a later "day"
// element with the same number replaces the earlier one in the map.
WorkProfile::Days WorkProfile::readPattern(const QString &text)
{
    Days days;
    QDomDocument document;
    if (!document.setContent(text))
        return days;
    const QDomNodeList dayNodes = document.elementsByTagName(QStringLiteral("day"));
    for (int i = 0; i < dayNodes.size(); ++i) {
        const QDomElement element = dayNodes.at(i).toElement();
        Day day;
        // Without a "day" attribute the element's position is its number, counted from 0, so the
        // first one would be read as the general day.
        day.day = qint16(element.attribute(QStringLiteral("day"), QString::number(i)).toInt());
        day.dayStart = QTime::fromString(element.attribute(QStringLiteral("dayStart"), QStringLiteral("00:00")), QStringLiteral("HH:mm"));
        day.dayEnd = QTime::fromString(element.attribute(QStringLiteral("dayEnd"), QStringLiteral("00:00")), QStringLiteral("HH:mm"));
        day.breakStart = QTime::fromString(element.attribute(QStringLiteral("breakStart"), QStringLiteral("00:00")), QStringLiteral("HH:mm"));
        day.breakDur = qint16(element.attribute(QStringLiteral("breakDur"), QStringLiteral("0")).toInt());
        const QDomNodeList lineNodes = element.elementsByTagName(QStringLiteral("line"));
        for (int l = 0; l < lineNodes.size(); ++l) {
            const QDomElement lineElement = lineNodes.at(l).toElement();
            Line line;
            line.type = qint16(lineElement.firstChildElement(QStringLiteral("type")).text().toInt());
            line.duration = qint16(lineElement.firstChildElement(QStringLiteral("duration")).text().toInt());
            // The item data comes back as text, the same form fillTypeCombo gives its entries,
            // which lets loadDay find the entry again.
            line.data = lineElement.firstChildElement(QStringLiteral("data")).text();
            day.lines << line;
        }
        days.insert(day.day, day);
    }
    return days;
}

// Takes m_days as it stands, so edits still in the widgets must have gone through storeDay first.
QVariant WorkProfile::buildPattern() const
{
    return patternText(m_days);
}

// Records the weekday's letter for the list of used days. Days without work and days in
// m_removedDays are passed over, and a day already listed is left as it is.
void WorkProfile::markUsed(const Day &day)
{
    // Only a hand-made pattern holds a weekday outside 1..7; it marks nothing.
    if (!hasWork(day) || day.day < 1 || day.day > 7 || m_removedDays.contains(day.day) || m_usedDays.contains(day.day))
        return;
    m_usedDays.insert(day.day, m_weekdayLetters.value(day.day));
}

// Replaces m_days as a whole; a text that does not parse leaves it empty and marks no day.
void WorkProfile::loadPattern()
{
    m_days = readPattern(m_profile.pattern().toString());
    for (const Day &day : qAsConst(m_days))
        markUsed(day);
}

// ---- the form ----

// A doctor's own profiles, any for a manager or an administrator; the server applies the same
// rule to whatever is sent.
bool WorkProfile::mayWrite() const
{
    const Data::Rights::Writer writer = Data::Rights::writerOf(Socket::user());
    // A profile for several doctors names them in its list; an empty list means the single doctor
    // field counts. The fallback also keeps all_of from seeing an empty list, for which it would
    // return true.
    QList<qint32> doctors = m_profile.multidoc();
    if (doctors.isEmpty())
        doctors << qint32(m_profile.doctor());
    // One doctor the user may not write for is enough to refuse the whole profile.
    return std::all_of(doctors.cbegin(), doctors.cend(),
                       [&writer](qint32 doctor) { return Data::Rights::mayWriteWorkProfile(writer, quint32(doctor)); });
}

// Runs when the dialog is built and again after each change. A stored profile keeps its period,
// day parity and general or weekday kind fixed, while a new one has nothing to delete.
void WorkProfile::updateEnabledState()
{
    ui->fromDate->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    ui->toDate->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    if (m_profile.id() != 0) {
        // The casts give the braced list a single element type, without which the range-for does
        // not compile.
        for (QWidget *widget : {static_cast<QWidget *>(ui->fromDate), static_cast<QWidget *>(ui->toDate),
                                static_cast<QWidget *>(ui->evenDays), static_cast<QWidget *>(ui->oddDays),
                                static_cast<QWidget *>(ui->defaultPattern)})
            widget->setEnabled(false);
    } else {
        ui->deleteProfile->setEnabled(false);
    }
    const bool writable = mayWrite();
    ui->saveProfile->setEnabled(writable);
    // Comes after the id check so that a stored profile, whose delete button was left enabled
    // above, loses it when the user may not write.
    if (!writable)
        ui->deleteProfile->setEnabled(false);
    if (m_changed)
        ui->cancelProfile->setText(tr("Tühista"));
}

// Fills the type lists first, then the fields from m_profile, and builds the weekday list last
// because it depends on the dates and the exclusion boxes.
void WorkProfile::initForm()
{
    const int interval = firmInterval();
    for (QComboBox *combo : ui->patternGroup->findChildren<QComboBox *>())
        fillTypeCombo(combo);
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        spin->setSingleStep(interval);
    const QMap<QString, QString> names = displayNames(int(m_profile.doctor()), int(m_profile.clinic()));
    ui->clinicFld->setText(names.value(QStringLiteral("clinic")));
    ui->doctorFld->setText(names.value(QStringLiteral("doctor")));
    ui->defaultPattern->setChecked(m_profile.defaultPattern());
    ui->fromDate->setDate(m_profile.from());
    ui->toDate->setDate(m_profile.to());
    ui->oddDays->setChecked(m_profile.oddDays());
    ui->evenDays->setChecked(m_profile.evenDays());
    // The exclusion boxes are read from the parameters of a stored profile; for a new one they
    // stay as the form sets them. buildProfile writes them as "1" or "0".
    if (m_profile.id() != 0) {
        ui->exclude_holidays->setChecked(m_profile.parameter(QStringLiteral("exclude_holidays")).toInt() != 0);
        ui->exclude_sat->setChecked(m_profile.parameter(QStringLiteral("exclude_sat")).toInt() != 0);
        ui->exclude_sun->setChecked(m_profile.parameter(QStringLiteral("exclude_sun")).toInt() != 0);
    }
    updateWeekdayCombo();
}

QMap<QString, QString> WorkProfile::displayNames(int doctorId, int clinicId) const
{
    QMap<QString, QString> names;
    // The ids go in first; the clinic's id remains as its shown name when ClinicList has no row
    // for it.
    names.insert(QStringLiteral("doctor"), QString::number(doctorId));
    names.insert(QStringLiteral("clinic"), QString::number(clinicId));
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT c.name  FROM ClinicList c WHERE c.id=? LIMIT 1"));
    query.bindValue(0, clinicId);
    if (query.exec() && query.next())
        names.insert(QStringLiteral("clinic"), query.value(0).toString());
    QList<qint32> doctors = m_profile.multidoc();
    if (doctors.isEmpty())
        doctors << doctorId;
    // The IN list is built for the number of doctors, and the loop below binds one id to each
    // place. The two counts must agree.
    const QString marks = sqlPlaceholders(int(doctors.size()));
    QStringList found;
    query.prepare(QStringLiteral("SELECT substr(d.firstName,1,1), d.lastName FROM DoctorList d WHERE d.id IN (%1)")
                      .arg(marks));
    for (int i = 0; i < doctors.size(); ++i)
        query.bindValue(i, doctors.at(i));
    if (query.exec()) {
        // Each doctor shows as the first letter of the first name, a dot and the last name;
        // several are joined by commas.
        while (query.next())
            found << query.value(0).toString() + QStringLiteral(". ") + query.value(1).toString();
    }
    names.insert(QStringLiteral("doctor"), found.join(QStringLiteral(", ")));
    return names;
}

// Gives each block row the same list in the same order, since storeDay keeps the chosen position
// as the line's type.
void WorkProfile::fillTypeCombo(QComboBox *combo)
{
    // The blank entry must stay at position 0: storeDay takes index 0 as no type and drops the
    // row. It is also the one entry left when the query fails.
    combo->addItem(QString(), QStringLiteral("0,"));
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT code,desc1 AS 'name',desc2 AS 'type', desc3 AS 'text' FROM appSlotTypes "
                                   "ORDER BY CAST(desc4 AS int)")))
        return;
    // The item data joins the two columns with a comma: desc2 "2" and desc3 "abc" become "2,abc".
    // loadDay searches by this text.
    while (query.next())
        combo->addItem(query.value(1).toString(),
                       QStringLiteral("%1,%2").arg(query.value(2).toString(), query.value(3).toString()));
}

// Monday comes first, so weekday n is at index n - 1.
QStringList WorkProfile::weekdayNames()
{
    return {QCoreApplication::translate("Calendar", "Esmaspäev"), QCoreApplication::translate("Calendar", "Teisipäev"),
            QCoreApplication::translate("Calendar", "Kolmapäev"), QCoreApplication::translate("Calendar", "Neljapäev"),
            QCoreApplication::translate("Calendar", "Reede"), QCoreApplication::translate("Calendar", "Laupäev"),
            QCoreApplication::translate("Calendar", "Pühapäev")};
}

// Rebuilds the choice of weekdays from the period and the exclusion boxes, and leaves those not on
// offer in m_removedDays.
void WorkProfile::updateWeekdayCombo()
{
    // Emptying the list changes its current index, which runs on_weekdayCombo_currentIndexChanged:
    // the day being edited is stored under m_currentDay before its entry disappears, and
    // m_currentDay becomes 0.
    ui->weekdayCombo->clear();
    // The general pattern has a single entry whose data is 0, the key of the general day in
    // m_days.
    if (ui->defaultPattern->isChecked()) {
        ui->weekdayCombo->addItem(tr("Üldgraafik"), 0);
        return;
    }
    ui->weekdayCombo->addItem(QStringLiteral("<Vali nädalapäev>"), 0);
    const QStringList names = weekdayNames();
    for (int day = 1; day <= 7; ++day)
        ui->weekdayCombo->addItem(names.at(day - 1), day);
    // Starts with all weekdays and strikes out those the period meets. Friday to Sunday strikes 5,
    // 6 and 7 and leaves 1 to 4 missing; seven steps suffice, as a longer period meets every
    // weekday.
    QList<int> missing = {1, 2, 3, 4, 5, 6, 7};
    QDate date = ui->fromDate->date();
    const QDate last = ui->toDate->date();
    for (int walked = 0; walked < 7; ++walked) {
        missing.removeAll(date.dayOfWeek());
        date = date.addDays(1);
        if (date > last)
            break;
    }
    // An excluded Saturday or Sunday counts as missing even if the period contains it; the
    // contains test avoids listing it twice.
    if (ui->exclude_sat->isChecked() && !missing.contains(6))
        missing << 6;
    if (ui->exclude_sun->isChecked() && !missing.contains(7))
        missing << 7;
    for (int day : qAsConst(missing)) {
        // Entries are found by weekday number, because each removal shifts the positions of those
        // after it.
        const int position = ui->weekdayCombo->findData(day, Qt::UserRole, Qt::MatchExactly);
        if (position >= 0)
            ui->weekdayCombo->removeItem(position);
    }
    // From here on markUsed passes over these weekdays.
    m_removedDays = missing;
    ui->weekdayCombo->setCurrentIndex(0);
}

// Reaches the widgets that exist now; the rows added later connect their own combo and spin box in
// on_addRow_clicked.
void WorkProfile::connectChangeSignals()
{
    for (QDateEdit *edit : findChildren<QDateEdit *>())
        connect(edit, &QDateEdit::dateChanged, this, &WorkProfile::changedEvent);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::stateChanged, this, &WorkProfile::changedEvent);
    for (QTimeEdit *edit : findChildren<QTimeEdit *>())
        connect(edit, &QTimeEdit::timeChanged, this, &WorkProfile::changedEvent);
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &WorkProfile::changedEvent);
    for (QComboBox *combo : ui->patternGroup->findChildren<QComboBox *>())
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &WorkProfile::changedEvent);
}

void WorkProfile::changedEvent()
{
    // The flag stays up for the dialog's life; closing after a save gets past the question through
    // m_discard instead.
    m_changed = true;
    updateEnabledState();
}

QList<QWidget *> WorkProfile::rows() const
{
    // Direct children are the row widgets themselves; a recursive search would also return the
    // labels, combos and spin boxes inside them.
    return ui->widgetForRows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// ---- the day editor ----

void WorkProfile::on_weekdayCombo_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    const int day = ui->weekdayCombo->currentData().toInt();
    // The combo already stands on the new day while m_currentDay still names the old one. Going
    // from Monday to Tuesday, storeDay writes the fields under 1, loadDay reads day 2, and then
    // m_currentDay becomes 2. Updating it earlier would store Monday's hours as Tuesday's.
    validateDay();
    storeDay();
    loadDay();
    m_currentDay = quint8(day);
}

// Corrects the fields after a warning instead of refusing, so its callers go on with the adjusted
// values.
void WorkProfile::validateDay()
{
    // The limit is the distance between the two dates, so with 180 a period from 1 January may run
    // to 30 June in a common year; a later end is pulled back to that day.
    const int limit = Socket::value("WorkSchedule/v2DateRangeLimit", Data::FirmLevel, 180).toInt();
    if (ui->fromDate->date().daysTo(ui->toDate->date()) > limit) {
        Notifier::warning(nullptr, QString(), tr("Graafikut ei saa teha pikemale perioodile kui %1 päeva!").arg(limit));
        ui->toDate->setDate(ui->fromDate->date().addDays(limit));
    }
    // A period ending before it begins would make an empty schedule without a word.
    if (m_initialised && ui->toDate->date() < ui->fromDate->date()) {
        // Checked once the form is ready, since initForm sets the start date before the end date
        // and the two may be out of order in between.
        Notifier::warning(nullptr, QString(), tr("Perioodi lõpp ei tohi olla varasem kui algus!"));
        ui->toDate->setDate(ui->fromDate->date());
    }
    // Equal times pass: 00:00 to 00:00 is how an empty day looks, and hasWork treats it as no
    // work. An end of 07:59 against a start of 08:00 gives -1 and is raised to 08:00.
    if (ui->dayStart->time().secsTo(ui->dayEnd->time()) / 60 < 0) {
        Notifier::warning(nullptr, QString(), tr("Päeva lõpu aeg ei tohi olla varasem, kui päeva algus!"));
        ui->dayEnd->setTime(ui->dayStart->time());
    }
}

void WorkProfile::storeDay()
{
    // While the form is being filled the widgets do not show a day of m_days yet, and storing them
    // would replace the loaded one.
    if (!m_initialised)
        return;
    Day day;
    day.day = m_currentDay;
    day.dayStart = ui->dayStart->time();
    day.dayEnd = ui->dayEnd->time();
    day.breakStart = ui->breakStart->time();
    day.breakDur = qint16(ui->breakDur->value());
    for (QWidget *row : rows()) {
        auto *combo = row->findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
        auto *spin = row->findChild<QSpinBox *>(QString(), Qt::FindDirectChildrenOnly);
        if (!combo || !spin)
            continue;
        Line line;
        // The position in the list is kept as the type, which is what hasWork tests; the data
        // beside it identifies the entry when the day is shown again.
        line.type = qint16(combo->currentIndex());
        line.duration = qint16(spin->value());
        line.data = combo->currentData();
        // Rows without a type or a length are left out, so the remaining blocks close up: a blank
        // first row and 30 minutes in the second come back with the 30 minutes in the first row.
        if (line.type != 0 && line.duration != 0)
            day.lines << line;
    }
    if (hasWork(day))
        markUsed(day);
    // Written even when the day is empty, so a day the user has cleared replaces its earlier
    // pattern.
    m_days.insert(m_currentDay, day);
}

void WorkProfile::loadDay()
{
    // Clearing first blanks the rows beyond this day's blocks, which would otherwise still show
    // those of the previous day.
    clearDay();
    // Position 0 is the prompt to choose a weekday, except with the general pattern, where it is
    // the one entry and is editable.
    if (ui->weekdayCombo->currentIndex() > 0 || ui->defaultPattern->isChecked()) {
        ui->patternGroup->setTitle(tr("Valitud: ") + ui->weekdayCombo->currentText());
        ui->patternGroup->setEnabled(true);
        // A weekday not in m_days gives a default Day: 00:00 throughout and no blocks.
        const Day day = m_days.value(qint16(ui->weekdayCombo->currentData().toInt()));
        ui->dayStart->setTime(day.dayStart);
        ui->dayEnd->setTime(day.dayEnd);
        ui->breakStart->setTime(day.breakStart);
        ui->breakDur->setValue(day.breakDur);
        if (!day.lines.isEmpty()) {
            // on_addRow_clicked raises m_rowCount, which ends the loop: five blocks with three
            // rows add two. Rows stay once added and are blank for shorter days.
            while (m_rowCount < day.lines.size())
                on_addRow_clicked();
            const QList<QWidget *> shown = rows();
            for (int i = 0; i < day.lines.size() && i < shown.size(); ++i) {
                auto *combo = shown.at(i)->findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
                auto *spin = shown.at(i)->findChild<QSpinBox *>(QString(), Qt::FindDirectChildrenOnly);
                if (!combo || !spin)
                    continue;
                // The entry is looked up by its data rather than the stored position, because the
                // list follows the table's sort order and positions can shift.
                combo->setCurrentIndex(combo->findData(day.lines.at(i).data, Qt::UserRole, Qt::MatchExactly));
                spin->setValue(day.lines.at(i).duration);
            }
        }
    } else {
        ui->patternGroup->setTitle(tr("Nädalapäeva graafik"));
        ui->patternGroup->setEnabled(false);
    }
}

void WorkProfile::clearDay()
{
    for (QSpinBox *spin : ui->patternGroup->findChildren<QSpinBox *>())
        spin->setValue(0);
    for (QComboBox *combo : ui->patternGroup->findChildren<QComboBox *>())
        combo->setCurrentIndex(0);
    ui->dayStart->setTime(QTime(0, 0));
    ui->dayEnd->setTime(QTime(0, 0));
    ui->breakStart->setTime(QTime(0, 0));
}

void WorkProfile::on_resetDay_clicked()
{
    // Clears the widgets; m_days keeps the day's earlier pattern until storeDay next runs.
    clearDay();
}

void WorkProfile::on_addRow_clicked()
{
    const int interval = firmInterval();
    // Numbers the row for its object names; counting starts from 3, so the first added row gets
    // "type4", "type4Lbl" and so on.
    const int n = ++m_rowCount;
    // As a child of widgetForRows the row is found by rows(), and Qt deletes it with the dialog.
    // The combo and the spin box must be direct children of the row, since storeDay and loadDay
    // search no deeper.
    auto *row = new QWidget(ui->widgetForRows);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *typeLabel = new QLabel(tr("Tüüp"), row);
    typeLabel->setObjectName(QStringLiteral("type%1Lbl").arg(n));
    auto *combo = new QComboBox(row);
    combo->setObjectName(QStringLiteral("type%1").arg(n));
    combo->setMinimumWidth(200);
    fillTypeCombo(combo);
    auto *durationLabel = new QLabel(tr("Kestus"), row);
    durationLabel->setObjectName(QStringLiteral("dur%1Lbl").arg(n));
    auto *spin = new QSpinBox(row);
    spin->setSingleStep(interval);
    spin->setMaximum(120);
    auto *minutes = new QLabel(tr("min"), row);
    minutes->setObjectName(QStringLiteral("minLbl%1").arg(n));
    for (QWidget *widget : {static_cast<QWidget *>(typeLabel), static_cast<QWidget *>(combo),
                            static_cast<QWidget *>(durationLabel), static_cast<QWidget *>(spin),
                            static_cast<QWidget *>(minutes)})
        layout->addWidget(widget);
    layout->addStretch();
    ui->layoutForRows->addWidget(row);
    // Edits in an added row are changes like any other: cancelling asks before they are lost.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &WorkProfile::changedEvent);
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &WorkProfile::changedEvent);
}

void WorkProfile::loadPreset(int preset)
{
    // Remembered so that saving can write the times, as the user has adjusted them, back to this
    // preset.
    m_preset = preset;
    // Without stored settings preset 1 gives 08:00 to 17:00, preset 2 gives 08:00 to 12:00 and
    // preset 3 gives 12:00 to 17:00.
    const QTime start = presetTime("WorkProfile/presetStart_", preset, preset == 3 ? "12:00:00" : "08:00:00");
    const QTime end = presetTime("WorkProfile/presetEnd_", preset, preset == 2 ? "12:00:00" : "17:00:00");
    const QTime breakStart = presetTime("WorkProfile/presetBreakStart_", preset, "00:00:00");
    const int breakDur = Socket::value("WorkProfile/presetBreakDur_" + QByteArray::number(preset), Data::UserLevel, 0).toInt();
    ui->breakStart->setTime(breakStart);
    ui->breakDur->setValue(breakDur);
    ui->dayStart->setTime(start);
    ui->dayEnd->setTime(end);
}

void WorkProfile::on_rdioAllDay_clicked() { loadPreset(1); }
void WorkProfile::on_rdioMorning_clicked() { loadPreset(2); }
void WorkProfile::on_rdioNight_clicked() { loadPreset(3); }
void WorkProfile::on_fromDate_dateTimeChanged() {}
// A new date can add or remove weekdays, so the list is rebuilt; the same holds for the start
// date.
void WorkProfile::on_toDate_dateChanged() { updateWeekdayCombo(); }
void WorkProfile::on_fromDate_dateChanged() { updateWeekdayCombo(); }

void WorkProfile::on_defaultPattern_stateChanged()
{
    // Rebuilding the list stores the day that was open; loadDay then brings the fields, the
    // group's title and its enabled state in line with the entry now current.
    updateWeekdayCombo();
    loadDay();
}

void WorkProfile::on_exclude_sun_stateChanged()
{
    updateWeekdayCombo();
    loadDay();
}

void WorkProfile::on_exclude_sat_stateChanged()
{
    updateWeekdayCombo();
    loadDay();
}

// ---- saving and deleting ----

void WorkProfile::buildProfile()
{
    // Copies the form, the pattern and the description into m_profile. It runs after
    // on_saveProfile_clicked has finished m_days and m_desc, as later changes to them would not be
    // sent.
    m_profile.setFrom(ui->fromDate->date());
    m_profile.setTo(ui->toDate->date());
    m_profile.setOddDays(ui->oddDays->isChecked());
    m_profile.setEvenDays(ui->evenDays->isChecked());
    m_profile.setDefaultPattern(ui->defaultPattern->isChecked());
    m_profile.setPattern(buildPattern());
    m_profile.setCBy(Socket::user().id());
    m_profile.setCTime(Socket::dateTime());
    m_profile.setParameter(QStringLiteral("exclude_sat"), ui->exclude_sat->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_profile.setParameter(QStringLiteral("exclude_sun"), ui->exclude_sun->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_profile.setParameter(QStringLiteral("exclude_holidays"),
                           ui->exclude_holidays->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The fixed list ends with 2026; a period reaching past it takes the calendar rule's holidays.
    QStringList holidays = publicHolidays();
    // Starts at the later of the period's start and 1 January 2027, so a period from 20 December
    // 2026 to 10 January 2027 checks the ten January days, and one ending in 2026 checks none. A
    // date is added in the form "1.1.27".
    for (QDate date = qMax(m_profile.from(), QDate(2027, 1, 1)); date.isValid() && date <= m_profile.to(); date = date.addDays(1)) {
        if (isPublicHoliday(date))
            holidays << date.toString(QStringLiteral("d.M.yy"));
    }
    // The list goes along whether or not holidays are excluded; exclude_holidays carries that
    // choice.
    m_profile.setParameter(QStringLiteral("holidays"), holidays.join(QLatin1Char(',')));
    m_profile.setParameter(QStringLiteral("desc"), m_desc);
}

void WorkProfile::on_saveProfile_clicked()
{
    // Keeps the user from editing or saving again while answers are awaited. failed() enables the
    // dialog again; success closes it.
    setEnabled(false);
    validateDay();
    // The shown day exists in the widgets alone until this call, so it must precede the use of
    // m_days and m_usedDays below.
    storeDay();
    // A start of 00:00 is taken as a cleared field and leaves the stored preset as it was; the end
    // time has its own test below for the same reason.
    if (m_preset != 0 && ui->dayStart->time() > QTime(0, 0)) {
        const QByteArray n = QByteArray::number(m_preset);
        storeSetting("WorkProfile/presetStart_" + n, ui->dayStart->time().toString());
        storeSetting("WorkProfile/presetBreakStart_" + n, ui->breakStart->time().toString());
        storeSetting("WorkProfile/presetBreakDur_" + n, ui->breakDur->value());
    }
    if (m_preset != 0 && ui->dayEnd->time() > QTime(0, 0))
        storeSetting("WorkProfile/presetEnd_" + QByteArray::number(m_preset), ui->dayEnd->time().toString());
    m_desc.clear();
    // The general day is spread over all seven weekdays, and the copy under 0 stays, so that the
    // dialog can show it when the profile is opened again.
    if (ui->defaultPattern->isChecked()) {
        const Day general = m_days.value(0);
        for (qint16 day = 1; day <= 7; ++day) {
            Day copy = general;
            copy.day = day;
            m_days.insert(day, copy);
        }
        m_desc = QStringLiteral("Üldgraafik");
    } else {
        // For work on Monday and Wednesday this gives "Päevapõhine [E, K]".
        m_desc = QStringLiteral("Päevapõhine [%1]").arg(QStringList(m_usedDays.values()).join(QStringLiteral(", ")));
    }
    QString excluded;
    if (ui->exclude_sat->isChecked()) {
        // Must follow the copying of the general day, which would fill Saturday again; Sunday is
        // emptied in the same way below.
        m_days.insert(6, Day());
        excluded += QStringLiteral("L, ");
    }
    if (ui->exclude_sun->isChecked()) {
        m_days.insert(7, Day());
        excluded += QStringLiteral("P, ");
    }
    if (ui->exclude_holidays->isChecked())
        excluded += QStringLiteral("RP, ");
    if (!ui->evenDays->isChecked())
        excluded += QStringLiteral("paaris, ");
    if (!ui->oddDays->isChecked())
        excluded += QStringLiteral("paaritud, ");
    // Each part ends in a comma and a space: trimming takes the space and chop the comma, so "L,
    // RP, " becomes "L, RP" and the description reads "Üldgraafik (Va. L, RP)".
    excluded = excluded.trimmed();
    excluded.chop(1);
    m_desc += QStringLiteral(" (Va. %1)").arg(excluded);
    buildProfile();

    Socket *link = Socket::instance();
    // Checked after the profile is built; without a link the dialog becomes usable again with
    // everything typed still in place.
    if (!link || link->linkState() != Socket::Connected) {
        failed(LinkTexts::linkDown());
        return;
    }
    showWaitLabel();
    QList<qint32> doctors = m_profile.multidoc();
    if (doctors.isEmpty())
        doctors << qint32(m_profile.doctor());
    // An id of 0 marks a profile not stored yet, which is added; any other id is changed.
    const int action = m_profile.id() != 0 ? Data::ChangeAction : Data::AddAction;
    // Each save or delete gets its own number, and the handlers drop an answer whose number is no
    // longer current.
    const int round = ++m_round;
    m_waiting.clear();
    m_refused.clear();
    // The set is complete before the first request goes out: answered() finishes once it is empty,
    // so filling it between sends could end the save after the first answer.
    for (qint32 doctor : doctors)
        m_waiting.insert(quint32(doctor));
    for (qint32 doctor : doctors) {
        // One profile object serves all requests. The doctor is set just before fromValue copies
        // it, so each request carries its own.
        if (!m_profile.multidoc().isEmpty())
            m_profile.setDoctor(quint32(doctor));
        Data::Request request(Data::WorkScheduleProfileListType, action, QVariant::fromValue(m_profile), QString());
        link->send(request, answerTimeout()).then(this, [this, round, doctor](const Data::Response &response) {
            if (round == m_round)
                answered(quint32(doctor), response, false);
        });
    }
}

void WorkProfile::saveFinished(Data::Response data)
{
    answered(m_profile.doctor(), data, false);
}

void WorkProfile::answered(quint32 doctor, const Data::Response &response, bool deleting)
{
    // An answer for a doctor not waited for, or a second one for the same doctor, ends here and
    // cannot finish the save twice.
    if (!m_waiting.remove(doctor))
        return;
    if (response.status() != Data::StatusSuccess)
        m_refused << doctor;
    // Refusals are collected until the last answer is in, so the user gets one message naming all
    // of them. With doctors 3 and 5, a refusal for 5 is reported once 3 has answered too.
    if (!m_waiting.isEmpty())
        return;
    if (m_waitLabel)
        m_waitLabel->hide();
    if (!m_refused.isEmpty()) {
        QStringList names;
        for (quint32 id : qAsConst(m_refused)) {
            const Data::User user = Model::doctor(quint16(id), true);
            names << QStringLiteral("%1 %2").arg(user.firstName(), user.lastName()).trimmed();
        }
        // Some doctors may have been saved: the list behind the dialog is refreshed either way.
        emit refreshView();
        failed((deleting ? tr("Profiili kustutamine ebaõnnestus: %1") : tr("Profiili salvestamine ebaõnnestus: %1"))
                   .arg(names.join(QStringLiteral(", "))));
        return;
    }
    emit refreshView();
    // Set before close(), because closeEvent asks mayDiscard and m_changed is still true after the
    // edits just saved.
    m_discard = true;
    close();
}

// The common way out for a missing link and for refusals: the dialog stays open with its values,
// and m_changed is untouched, so cancelling still asks.
void WorkProfile::failed(const QString &text)
{
    if (m_waitLabel)
        m_waitLabel->hide();
    setEnabled(true);
    Notifier::warning(this, tr("Viga"), text);
}

void WorkProfile::refreshCallBack(Data::Response response)
{
    Q_UNUSED(response)
    emit refreshView();
    // As after a save, this keeps closeEvent from asking about edits; the response's status is not
    // looked at.
    m_discard = true;
    close();
}

void WorkProfile::on_deleteProfile_clicked()
{
    // A new profile has nothing on the server to delete.
    if (m_profile.id() == 0)
        return;
    setEnabled(false);
    Socket *link = Socket::instance();
    if (!link || link->linkState() != Socket::Connected) {
        failed(LinkTexts::linkDown());
        return;
    }
    showWaitLabel();
    const int round = ++m_round;
    // A delete is one request under the profile's doctor field, unlike a save, which sends one for
    // each doctor of the list.
    m_waiting = {m_profile.doctor()};
    m_refused.clear();
    Data::Request request(Data::WorkScheduleProfileListType, Data::DeleteAction, QVariant::fromValue(m_profile), QString());
    // Here the response is the return value of call(), so answered() runs directly, with the flag
    // that selects the deletion message.
    const Data::Response response = link->call(this, request, answerTimeout());
    if (round == m_round)
        answered(m_profile.doctor(), response, true);
}

void WorkProfile::on_cancelProfile_clicked()
{
    // Goes through closeEvent, which asks about unsaved changes, so no question is needed here.
    close();
}

bool WorkProfile::mayDiscard()
{
    if (!m_changed || m_discard)
        return true;
    const auto answer = Questions::ask(nullptr, QString(), tr("Kas oled kindel, et soovid tühistada muudatused?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The consent is remembered, so a close that passes through both closeEvent and reject asks
    // once. After No the flag stays false and the next attempt asks again.
    m_discard = answer != QMessageBox::No;
    return m_discard;
}

// Esc and the title bar's close lose typed changes as the cancel button would: they ask the same.
void WorkProfile::reject()
{
    if (mayDiscard())
        PersistentDialog::reject();
}

void WorkProfile::closeEvent(QCloseEvent *event)
{
    if (!mayDiscard()) {
        // Ignoring the event keeps the window open with the edits intact.
        event->ignore();
        return;
    }
    PersistentDialog::closeEvent(event);
}

void WorkProfile::showWaitLabel()
{
    // Created at first use and then reused; as a child of the dialog it is deleted with it.
    if (!m_waitLabel) {
        m_waitLabel = new QLabel(tr("Salvestan ja rakendan muudatusi.\nPalun oodake..."), this);
        m_waitLabel->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
        m_waitLabel->resize(300, 80);
        // The label is in no layout, so it is centred by hand: a dialog of 900 by 600 puts it at
        // 300, 260. A dialog no larger than the label gets 0, 0.
        const int x = (width() > 301 || height() > 81) ? (width() - 300) / 2 : 0;
        const int y = (width() > 301 || height() > 81) ? (height() - 80) / 2 : 0;
        m_waitLabel->move(x, y);
    }
    m_waitLabel->show();
    // Brings the label above its sibling widgets, rows added since its creation included.
    m_waitLabel->raise();
}
