/*
 * Shows what is left of a patient's dental benefits and fetches it in two stages. setPatient()
 * loads the patient record and eligible() keeps the code; getList() then asks the server for
 * earlier answers, and receivedList() stores them in the model and takes the amounts from fresh
 * rows. When none is fresh, checkLimit() can send a live query through MispXteeDialog, and
 * receivedResponse() comes back to getList(), so the label is filled from the server's list in
 * both cases. Answers arrive later than they are asked for, so m_request and m_ssid decide whether
 * one still belongs to the current patient.
 */
#include "client/src/ehealth/hkprotees.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/wiring.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "data/core/stringmap.h"
#include "data/core/xmlpath.h"
#include "data/records/patient.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>

namespace {

const char BenefitTitle[] = "Hüvitise jäägi päring";

// The session's facts as the application tells them; a program without it (a window's test)
// reads them from the first clinic's country and the firm's settings.
Wiring::StaticHook<std::function<bool()>> benefitEstonianHook("HKProtees", "isEstonian");
Wiring::StaticHook<std::function<bool()>> benefitSpecialtiesHook("HKProtees", "specialtiesEnabled");

bool benefitEstonian()
{
    // An empty std::function tests as false, so the clinic list decides until setSessionFacts()
    // has stored a callable.
    return *benefitEstonianHook ? (*benefitEstonianHook)() : ClinicListModel::isEstonianFirm();
}

bool benefitSpecialties()
{
    if (*benefitSpecialtiesHook)
        return (*benefitSpecialtiesHook)();
    return Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool();
}

bool benefitSetting(const char *key)
{
    return Socket::value(QByteArray(key), Data::UserLevel, false).toBool();
}

// The check time as the server writes it.
QDateTime benefitTime(const QVariant &value)
{
    if (value.type() == QVariant::DateTime)
        return value.toDateTime();
    const QString text = value.toString();
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time;
}

QString benefitAmount(qint64 cents)
{
    return Money::text(cents).remove(QLatin1Char(' '));
}

} // namespace

// ---- the model ----

HKProteesModel::HKProteesModel(const QByteArray &ssid, QObject *parent) : QSqlTableModel(parent, QSqlDatabase::database())
{
    QSqlQuery query(database());
    // A temporary table belongs to its database connection, so it is created through the model's
    // own one. IF NOT EXISTS lets a later model on that connection reuse the table with its rows.
    // The seven columns are addressed by position, 0 to 6, in setList(), data() and
    // receivedList(); a change of order here has to be made there too.
    query.exec(QStringLiteral("\nCREATE TEMPORARY TABLE IF NOT EXISTS HKProtees(\n`ssid` char ,\n`date` datetime DEFAULT "
                              "NULL,\n`limit` DOUBLE DEFAULT NULL,\n`type` char,\n`amountType` char,\n`startPeriod` DATE "
                              "DEFAULT NULL,\n`endPeriod` DATE DEFAULT NULL\n)\n"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ssid ON HKProtees(ssid)"));
    // setTable() reads the columns from the database, so the table must exist by now.
    setTable(QStringLiteral("HKProtees"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Newest check first: receivedList() relies on it when it takes row 0 as the latest result.
    setSort(1, Qt::DescendingOrder);
    setSsid(ssid);
    const QStringList headers{QString(), tr("Kontrollitud"), tr("Jääk"), tr("Tüüp"), QString(), tr("Algus"), tr("Lõpp")};
    for (int column = 0; column < headers.size(); ++column)
        setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
}

void HKProteesModel::setSsid(const QByteArray &ssid)
{
    m_ssid = ssid;
    // Only a personal code goes into the filter: eleven digits, nothing to quote.
    static const QRegularExpression code(QStringLiteral("^[0-9]{11}$"));
    const QString text = QString::fromLatin1(ssid);
    // setFilter() runs the query again once the model has been selected, so a change of patient
    // swaps the rows at once. In the constructor it just stores the filter, and the first rows
    // come with the select() in setList().
    if (code.match(text).hasMatch())
        setFilter(QStringLiteral("ssid='%1'").arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))));
    else
        setFilter(QStringLiteral("0"));
}

void HKProteesModel::setList(const QByteArray &data)
{
    // Rows of other codes stay in the table; an empty answer leaves this code with none.
    QSqlQuery remove(database());
    remove.prepare(QStringLiteral("DELETE FROM HKProtees WHERE ssid=?"));
    remove.addBindValue(QString::fromLatin1(m_ssid));
    remove.exec();
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral("INSERT INTO HKProtees VALUES(?,?,?,?,?,?,?)"));
    const Data::StringMap entries(data);
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        // The key holds time and type, the value amount, amount type and period. For example
        // "2024-05-02 10:15:00|HKj22kRavi" with "35.50|TAVA|2024-01-01|2024-12-31" fills one row.
        // QStringList::value() gives an empty string for a part that is not there, so a short
        // entry is stored with blanks instead of reading past the end.
        const QStringList key = it.key().split(QLatin1Char('|'));
        const QStringList value = it.value().split(QLatin1Char('|'));
        insert.bindValue(0, QString::fromLatin1(m_ssid));
        insert.bindValue(1, key.value(0));
        insert.bindValue(2, value.value(0));
        insert.bindValue(3, key.value(1));
        insert.bindValue(4, value.value(1));
        insert.bindValue(5, value.value(2));
        insert.bindValue(6, value.value(3));
        insert.exec();
    }
    // The rows were written by plain queries behind the model's back, so it has to read the table
    // again.
    select();
}

QVariant HKProteesModel::data(const QModelIndex &index, int role) const
{
    // The edit role stays raw; receivedList() needs it, as the displayed time has lost its seconds
    // and the displayed amount carries a currency sign.
    if (role != Qt::DisplayRole)
        return QSqlTableModel::data(index, role);
    const QVariant value = QSqlTableModel::data(index, role);
    switch (index.column()) {
    case 1:
        return benefitTime(value).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case 2:
        // The hidden column 4 of the same row holds the amount type; with "TASUTA" the word
        // replaces the number.
        if (QSqlTableModel::data(index.sibling(index.row(), 4)).toString() == QLatin1String("TASUTA"))
            return tr("TASUTA");
        return QStringLiteral("%1 €").arg(benefitAmount(Money::toCents(value.toDouble())));
    case 3:
        // Any type other than "HKj22kRavi" counts as prosthetics, by the same rule as in
        // receivedList().
        return value.toString() == QLatin1String("HKj22kRavi") ? tr("Ravi") : tr("Protees");
    case 5:
    case 6:
        return QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value;
    }
}

// ---- the widget ----

HKProtees::HKProtees(QWidget *parent) : QFrame(parent)
{
    initKitResources();
    // Resources linked in from a static library are not registered by themselves, and the macro
    // must be used outside a namespace.
    Q_INIT_RESOURCE(ehealth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    m_icon = new QLabel(this);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/images/images/piggy_bank_32x32.png"))
                          .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_label = new QLabel(tr("hüvitis"), this);
    m_label->setObjectName(QStringLiteral("benefitLabel"));
    m_label->setTextFormat(Qt::RichText);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    setToolTip(tr("Täiskasvanute hambaravihüvitise ja proteesihüvitise pärimine"));
    // The selector matches by object name, so the frame gets this look once placeInto() has named
    // the widget "protees".
    setStyleSheet(QStringLiteral("#protees { background-color: #F8FAF2; border-style: outset; border-width: 2px; "
                                 "border-radius: 6px; border-color: #9FA58E; }"));
    connect(this, &HKProtees::clicked, this, &HKProtees::showList);
    // Stays hidden until eligible() finds that one of the two benefits applies.
    hide();
}

HKProtees::~HKProtees() = default;

// The hooks are shared by the whole program, so this changes the facts for widgets that already
// exist too. An empty function brings the fallback back.
void HKProtees::setSessionFacts(const std::function<bool()> &isEstonian, const std::function<bool()> &specialtiesEnabled)
{
    *benefitEstonianHook = isEstonian;
    *benefitSpecialtiesHook = specialtiesEnabled;
}

bool HKProtees::isEstonianFirm()
{
    return benefitEstonian();
}

std::function<void(const QString &code, bool protEntitled)> HKProtees::placeInto(QFrame *frame, const Limits &limits)
{
    auto *widget = new HKProtees(frame);
    widget->setObjectName(QStringLiteral("protees"));
    auto *layout = frame->layout();
    if (!layout) {
        layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(widget);
    widget->setLimits(limits);
    // The host may keep the returned function longer than the frame lives; the frame deletes its
    // child widget, the pointer turns null and the call does nothing.
    QPointer<HKProtees> guard(widget);
    return [guard](const QString &code, bool protEntitled) {
        if (guard)
            guard->setPatient(code.toLatin1(), protEntitled, true);
    };
}

void HKProtees::reloadIn(QFrame *frame)
{
    auto *widget = frame ? frame->findChild<HKProtees *>() : nullptr;
    // An empty code means that eligible() has not accepted a patient yet, so there is nothing to
    // ask for.
    if (widget && !widget->m_ssid.isEmpty())
        widget->getList();
}

void HKProtees::recheckIn(QFrame *frame)
{
    auto *widget = frame ? frame->findChild<HKProtees *>() : nullptr;
    // Unlike reloadIn() this goes straight to the live query, past the test for a fresh result.
    if (widget && !widget->m_ssid.isEmpty())
        widget->checkLimit(true);
}

void HKProtees::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}

void HKProtees::setPatient(const QByteArray &ssid, bool protEntitled, bool autoCheck)
{
    if (!benefitEstonian() || ssid.isEmpty() || benefitSpecialties())
        return;
    PatientListModel *patients = PatientListModel::shared();
    if (!patients)
        return;
    const int request = ++m_request;
    QPointer<HKProtees> self(this);
    // The record may have to come from the server; the host does not wait for it.
    patients->patientFutureByCode(ssid, 2).then(this, [self, request, ssid, protEntitled, autoCheck](const Data::Patient &patient) {
        // The pointer is tested before m_request is read through it. With two quick calls,
        // numbered 1 and 2, the record for 1 is dropped even if it arrives last.
        if (!self || request != self->m_request || patient.isComp())
            return;
        // At 19 the patient counts as an adult, at 18 not, and neither does one without a valid
        // birth date.
        const bool adult = patient.birthDate().isValid() && patient.age() >= 19;
        self->eligible(ssid, protEntitled, autoCheck, adult && benefitSetting("Company/HKHyvitis"));
    });
}

void HKProtees::eligible(const QByteArray &ssid, bool protEntitled, bool autoCheck, bool adultDental)
{
    if (!protEntitled && !adultDental)
        return;
    show();
    m_ssid = ssid;
    m_adultDental = adultDental;
    // The model comes into being with the list window; when it is made later, makeList() hands it
    // the code.
    if (m_model)
        m_model->setSsid(ssid);
    // Without this setting the flag keeps the value it had, which is false from the start, and so
    // an entitled patient does not lead to a prosthetics query.
    if (benefitSetting("Company/HKPHyvitis"))
        m_protEntitled = protEntitled;
    // Must be set before getList(), because receivedList() reads it to decide on a live query.
    m_autoCheck = autoCheck;
    if (autoCheck)
        getList();
}

void HKProtees::loadList()
{
    makeList();
    getList();
}

void HKProtees::getList()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::HKProteesListType, QString());
    request.setParameter(QStringLiteral("ssid"), QVariant(m_ssid));
    // A late answer for the patient before is not stored under the current one's code.
    QPointer<HKProtees> self(this);
    const QByteArray asked = m_ssid;
    link->send(request).then(this, [self, asked](const Data::Response &resp) {
        if (self && self->m_ssid == asked)
            self->receivedList(resp);
    });
}

void HKProtees::receivedList(Data::Response resp)
{
    // A failed request leaves the rows and amounts as they were.
    if (resp.status() == Data::StatusFailed)
        return;
    // m_model is null until the list window has been made, which may not have happened if the user
    // has not clicked yet.
    makeList();
    m_model->setList(resp.data().toByteArray());
    m_ravi = -1;
    m_prot = -1;
    const QDateTime now = Socket::dateTime();
    const auto age = [&now](const QDateTime &checked) { return checked.secsTo(now); };
    // Row 0 is the latest check. With a limit of 1800 seconds, one made 1799 seconds ago passes
    // and one made 1800 seconds ago does not.
    const bool fresh = m_model->rowCount() > 0 && age(benefitTime(m_model->index(0, 1).data(Qt::EditRole))) < FreshSeconds;
    if (!fresh) {
        if (m_autoCheck && MispXteeDialog::directXteeMode()) {
            // Cleared before the query, because its answer leads through getList() back to here;
            // if the list still had no fresh row, the queries would otherwise go round without
            // end.
            m_autoCheck = false;
            checkLimit(true);
        }
        return;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (age(benefitTime(m_model->index(row, 1).data(Qt::EditRole))) > FreshSeconds)
            continue;
        const QString type = m_model->index(row, 3).data(Qt::EditRole).toString();
        const qint64 cents = Money::toCents(m_model->index(row, 2).data(Qt::EditRole).toDouble());
        // Rows come newest first, so the first fresh one of a kind wins and -1 marks a kind not
        // found yet. With prosthetics 5 minutes old, treatment 10 and treatment 20 minutes old,
        // the first two are taken.
        if (m_ravi == -1 && type == QLatin1String("HKj22kRavi")) {
            m_ravi = cents;
            m_raviType = m_model->index(row, 4).data(Qt::EditRole).toString().toLatin1();
        } else if (m_prot == -1 && type != QLatin1String("HKj22kRavi")) {
            m_prot = cents;
        }
    }
    updateLabel();
    // Listeners get whole currency units, 3550 cents as 35.5, while -1 stays -1.0 and is not
    // divided, so that it still means "no value".
    const double ravi = m_ravi == -1 ? -1.0 : double(m_ravi) / 100.0;
    const double prot = m_prot == -1 ? -1.0 : double(m_prot) / 100.0;
    emit HKlimit(ravi, prot, m_raviType);
    if (m_limits)
        m_limits(ravi, prot, m_raviType);
}

void HKProtees::updateLabel()
{
    QStringList lines;
    if (m_ravi != -1) {
        const QString amount = benefitAmount(m_ravi);
        // The bounds are in cents: type "TAVA" turns red below 40.00 and "KORGE" below 85.00, so
        // 39.99 is red for the first and 40.00 is not.
        if ((m_raviType == "TAVA" && m_ravi < 4000) || (m_raviType == "KORGE" && m_ravi < 8500))
            lines << tr("<font style='color:red;font-weight: bold;'>ravi: %1</font>").arg(amount);
        else if (m_raviType == "TASUTA")
            lines << tr("<font style='color:blue;font-weight: bold;'>TASUTA</font>");
        else
            lines << tr("ravi: %1").arg(amount);
    }
    if (m_prot != -1) {
        const QString amount = benefitAmount(m_prot);
        // Red below 260.00; exactly 260.00 is shown plain.
        if (m_prot < 26000)
            lines << tr("<font style='color:red;font-weight: bold;'>prot: %1</font>").arg(amount);
        else
            lines << tr("prot: %1").arg(amount);
    }
    m_label->setText(lines.join(QStringLiteral("<br />")));
}

QString HKProtees::summary() const
{
    return m_label->text();
}

void HKProtees::makeList()
{
    // View and model are made together and once, so a view that exists means that m_model can be
    // used.
    if (m_view)
        return;
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("benefitList"));
    m_model = new HKProteesModel(m_ssid, m_view);
    m_view->setModel(m_model);
    m_view->setMinimumWidth(370);
    m_view->setRootIsDecorated(false);
    m_view->hideColumn(0);
    m_view->setColumnWidth(1, 100);
    m_view->setColumnWidth(2, 55);
    m_view->setColumnWidth(3, 70);
    m_view->hideColumn(4);
    // Turns the child into a window of its own that is still deleted with the widget. It stays
    // hidden until showList() shows it.
    m_view->setWindowFlags(Qt::Tool);
    m_view->setWindowTitle(tr("Hüvitis"));
    m_view->setWindowIcon(QIcon(QStringLiteral(":/images/images/piggy_bank_32x32.png")));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (MispXteeDialog::queriesPossible()) {
        auto *check = new QToolButton(m_view);
        check->setObjectName(QStringLiteral("checkBenefit"));
        check->setText(tr("Kontrolli jääki"));
        check->move(280, 0);
        connect(check, &QToolButton::clicked, this, [this] { checkLimit(false); });
    }
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void HKProtees::showList()
{
    makeList();
    // The answer comes later, so the window opens with the rows at hand and is refilled when
    // receivedList() runs.
    getList();
    m_view->move(mapToGlobal(QPoint(0, 0)));
    m_view->show();
    // Wide enough for its columns once they took their contents' width.
    m_view->resize(qMax(370, m_view->header()->length() + 2 * m_view->frameWidth() + 4), m_view->height());
}

void HKProtees::showError(const QString &text)
{
    Notifier::warning(window(), tr("Proteesihüvitise jäägi päring"), tr("Jäägi päring ebaõnnestus:\n%1").arg(text));
}

void HKProtees::checkLimit(bool silent)
{
    // Kept for receivedResponse(), which has to know later whether to announce the result.
    m_silent = silent;
    if (!m_dialog) {
        // Made once and used again for later queries, so the signal is connected a single time.
        m_dialog = new MispXteeDialog(tr(BenefitTitle), m_view ? static_cast<QWidget *>(m_view) : this);
        connect(m_dialog, &MispXteeDialog::receivedResponse, this, &HKProtees::receivedResponse);
    }
    // An error left in the dialog ends this attempt. Clearing it lets the next call go on to the
    // query.
    if (!m_dialog->errorText().isEmpty()) {
        if (!silent)
            showError(m_dialog->errorText());
        m_dialog->clearQueryError();
        return;
    }
    // A patient with both benefits is asked about treatment first; receivedResponse() sends the
    // prosthetics query after it.
    const bool dental = m_adultDental;
    if (!dental && !m_protEntitled)
        return;
    if (!silent)
        m_dialog->show();
    if (dental)
        m_dialog->setService(MispXteeDialog::Query::FundTreatmentBenefit, m_ssid, QVariant());
    else
        m_dialog->setService(MispXteeDialog::Query::FundProsthesis, m_ssid, QVariant());
    m_dialog->sendRequest(true);
}

void HKProtees::receivedResponse(Data::Response resp)
{
    if (m_dialog)
        m_dialog->hide();
    const QString error = m_dialog ? m_dialog->errorText() : QString();
    if (resp.status() != Data::StatusSuccess || !error.isEmpty()) {
        showError(error.isEmpty() ? resp.data().toString() : error);
        return;
    }
    // What the Fund said; an answer that cannot be read is a failure, not a remainder of 0.00.
    QByteArray content = resp.parameter(QStringLiteral("content")).toByteArray();
    // The content may carry a zero byte with more behind it; the text is cut there, since the XML
    // parser would reject the rest.
    const int zero = content.indexOf('\0');
    if (zero >= 0)
        content.truncate(zero);
    QDomDocument document;
    QDomElement answer;
    if (document.setContent(QString::fromUtf8(content))) {
        // The answer is looked for in "keha" first and in "response" when there is none.
        answer = document.elementsByTagName(QStringLiteral("keha")).item(0).toElement();
        if (answer.isNull())
            answer = document.elementsByTagName(QStringLiteral("response")).item(0).toElement();
    }
    const QString right = answer.isNull() ? QString() : Data::xmlPathText(answer, QStringLiteral("oigus_hyvitisele"));
    const QString fault = answer.isNull() ? QString() : Data::xmlPathText(answer, QStringLiteral("faultCode"));
    const QString rest = answer.isNull() ? QString() : Data::xmlPathText(answer, QStringLiteral("jaak_summa"));
    // A missing "oigus_hyvitisele" counts as entitled; a text other than "true" means no, and the
    // amount then stays 0.00 without a period.
    const bool entitled = right.isEmpty() || right == QLatin1String("true");
    // An entitled answer must bring either a fault code or an amount to count as readable.
    if (answer.isNull() || (entitled && fault.isEmpty() && rest.isEmpty())) {
        showError(tr("Tervisekassa vastust ei õnnestunud lugeda."));
        return;
    }
    // The amount read below serves the message alone; label and listeners get theirs from the list
    // asked for here.
    getList();
    QString amount = QStringLiteral("0.00");
    QDate start, end;
    if (entitled) {
        if (fault.isEmpty()) {
            // Commas are dropped as group marks: "1,234.50" becomes "1234.50".
            amount = QString(rest).remove(QLatin1Char(',')).trimmed();
        } else if (fault == QLatin1String("998") || fault == QLatin1String("899")) {
            // These two fault codes are not reported as errors but give a fixed amount.
            amount = QStringLiteral("260.00");
        } else {
            showError(Data::xmlPathText(answer, QStringLiteral("faultString")));
        }
        start = QDate::fromString(Data::xmlPathText(answer, QStringLiteral("alg_limit_periood")), QStringLiteral("yyyy-MM-dd"));
        end = QDate::fromString(Data::xmlPathText(answer, QStringLiteral("lopp_limit_periood")), QStringLiteral("yyyy-MM-dd"));
    }
    // A remainder made up of commas or blanks is empty after the clean-up above.
    if (amount.isEmpty())
        amount = QStringLiteral("0.00");
    const bool dental = resp.parameter(QStringLiteral("list")).toByteArray() == "HKj22kRavi";
    if (!m_silent) {
        QString message = dental ? tr("Hambaravi hüvitise jääk on: %1").arg(amount)
                                 : tr("Hambaproteesi hüvitise jääk on: %1").arg(amount);
        // A date that is missing or not in the expected form is invalid, and the period line is
        // then left out.
        if (start.isValid() && end.isValid())
            message += QStringLiteral("\nPeriood: %1 - %2")
                           .arg(start.toString(QStringLiteral("dd.MM.yyyy")), end.toString(QStringLiteral("dd.MM.yyyy")));
        Notifier::information(window(), tr(BenefitTitle), message);
    }
    // The second step for a patient with both benefits. The answer to the prosthetics query is not
    // marked "HKj22kRavi", so the chain ends there; m_silent holds for both steps.
    if (m_protEntitled && dental && m_dialog) {
        m_dialog->setService(MispXteeDialog::Query::FundProsthesis, m_ssid, QVariant());
        m_dialog->sendRequest(true);
    }
}
