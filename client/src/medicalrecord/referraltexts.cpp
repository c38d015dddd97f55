/*
 * Turns coded values into wire texts and captions, answers questions about the current user's
 * rights, and ties referral tables to sortable views. The type functions look up arrays by the
 * numeric kind and report a number outside them as an error. The view functions belong together:
 * attachSortProxy puts a proxy between view and model, so selectedSourceRow and chooseAgain
 * translate between the rows seen and the rows of the model.
 */
#include "client/src/medicalrecord/referraltexts.h"

#include "data/records/rights.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace Zuvelo {

namespace {

// Indexed by the ReferralType values, so the order must follow that enum. Position 0 has no wire
// name, and referralTypeName refuses 0 before it reaches the null entry.
const char *const TypeNames[] = {nullptr,
                                 "eConsultationReferral",
                                 "ambulatoryReferral",
                                 "hospitalReferral",
                                 "analysisReferral",
                                 "examinationReferral",
                                 "procedureReferral"};
const char *const TypeCaptions[] = {
    QT_TRANSLATE_NOOP("QObject", "(määramata)"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri e-konsultatsioonile"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri ambulatoorsele vastuvõtule"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri haiglaravile"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri analüüsile"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri uuringule"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri protseduurile"),
};

QString unexpectedType(int type)
{
    return QStringLiteral("Referral type value '%1' is unexpected").arg(type);
}

} // namespace

Checked<QString> referralTypeName(int type)
{
    if (type < 1 || type > 6)
        return {QString(), unexpectedType(type)};
    return {QLatin1String(TypeNames[type]), QString()};
}

Checked<QString> referralTypeText(int type)
{
    if (type < 0 || type > 6)
        return {QString(), unexpectedType(type)};
    // The context "QObject" must match the one in the QT_TRANSLATE_NOOP entries, or the
    // translation isn't found and the source text is shown.
    return {QCoreApplication::translate("QObject", TypeCaptions[type]), QString()};
}

QString triStateText(int status)
{
    // The numbers match InfectionNegative (1) and InfectionPositive (2); InfectionUnknown falls to
    // the default.
    switch (status) {
    case 1:
        return QStringLiteral("false");
    case 2:
        return QStringLiteral("true");
    default:
        return QStringLiteral("undefined");
    }
}

QString genderText(int gender)
{
    return gender == 0 ? QStringLiteral("male") : QStringLiteral("female");
}

QString fieldText(const QByteArray &bytes)
{
    // A field without a zero byte is used whole, and one that starts with a zero byte gives an
    // empty text.
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString licenceCode(const Data::User &user)
{
    return fieldText(user.license());
}

QString lastQueryTimeText()
{
    return QLocale().toString(Socket::dateTime(), QLocale::ShortFormat);
}

bool isResident(const Data::User &user)
{
    // A missing or non-numeric parameter converts to 0 and so means "not a resident".
    return user.param(QStringLiteral("residentDoctor")).toUInt() != 0;
}

bool canSubmitReferrals(const Data::User &user)
{
    // The setting defaults to false, so a firm that never set it doesn't forbid residents.
    return Data::Rights::maySubmitReferrals(Data::Rights::writerOf(user), isResident(user),
                                            Socket::value("Disable/ReferralSubmissionForResident", Data::FirmLevel, false).toBool());
}

void resolveResidentDoctor(Data::User &user)
{
    const uint doctorId = user.param(QStringLiteral("residentDoctor")).toUInt();
    if (doctorId == 0)
        return;
    // The whole record is replaced, licence and parameters included. Afterwards isResident and
    // canSubmitReferrals answer for the doctor, so ask them first if the resident is meant.
    user = Model::doctor(quint16(doctorId), true);
}

void attachSortProxy(QTableView *view, QAbstractItemModel *model)
{
    // The view becomes the proxy's parent and deletes it; the source model's ownership doesn't
    // change.
    auto *proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(model);
    // Setting a model gives the view a new selection model, so connections to selection signals
    // must be made after this function.
    view->setModel(proxy);
    view->setSortingEnabled(true);
}

std::optional<int> selectedSourceRow(QTableView *view)
{
    if (!view->selectionModel())
        return std::nullopt;
    // Only rows selected across all their columns count, so a single selected cell yields no row.
    const QModelIndexList rows = view->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return std::nullopt;
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    // After sorting, view row 0 may be source row 4, and callers index their list by the source
    // row. A view without a proxy already shows source rows.
    return proxy ? proxy->mapToSource(rows.first()).row() : rows.first().row();
}

void chooseAgain(QTableView *view, const std::optional<ReferralListItem> &chosen, const QList<ReferralListItem> &listed)
{
    if (!chosen || !view->selectionModel() || !view->model())
        return;
    // The position in `listed` is used as the source row, so the model must already hold this same
    // list in this same order.
    for (int row = 0; row < listed.size(); ++row) {
        if (!(listed.at(row).referralId == chosen->referralId))
            continue;
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
        const QModelIndex at = proxy ? proxy->mapFromSource(proxy->sourceModel()->index(row, 0)) : view->model()->index(row, 0);
        // Whole-row selection is needed for selectedSourceRow to find the row again, and
        // ClearAndSelect drops any other choice.
        if (at.isValid())
            view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
}

} // namespace Zuvelo
